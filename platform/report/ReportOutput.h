#pragma once
// What a prepared report becomes: a PDF document, JPEG pictures of its pages, a
// printed document, or page images for the preview.

#include <QImage>
#include <QString>

class QPrinter;
class TrpxReport;

// What a reader of the PDF may do with it.
enum TrpxPdfProtection { ppPrint = 1, ppModify = 2, ppCopy = 4, ppAnnotate = 8 };
constexpr int rpxPdfAllowAll = ppPrint | ppModify | ppCopy | ppAnnotate;

struct TrpxPdfOptions {
    QString Title;  // the report's title when empty
    QString Author;
    QString Subject;
    QString Creator;
    int Quality = 95;                      // JPEG quality of the pictures it holds
    int ProtectionFlags = rpxPdfAllowAll;  // the document is written unencrypted: every use allowed
    bool HTMLTags = true;                  // memos' tags are kept as they print
};

// Renders one prepared page at ADpi (96: one pixel per report unit), on white paper.
QImage rpxRenderPage(const TrpxReport &AReport, int APage, double ADpi = 96);
// Writes every prepared page into a PDF document; raises ERpxError when the file cannot be written.
void rpxExportToPdf(const TrpxReport &AReport, const QString &AFileName, const TrpxPdfOptions &AOptions = {});
// One JPEG per page: the file name for page 1, then "name_2.jpg" and so on.
void rpxExportToJpeg(const TrpxReport &AReport, const QString &AFileName, int AQuality = 95, double ADpi = 96);
// Prints every prepared page on the printer.
void rpxPrint(const TrpxReport &AReport, QPrinter &APrinter);
