#pragma once
// The preview of a prepared report: one page at a time, with page navigation,
// zoom, printing and PDF export.

#include "platform/report/ReportOutput.h"

#include <QDialog>

class QLabel;
class QScrollArea;
class TrpxReport;

class TrpxPreviewForm : public QDialog {
    Q_OBJECT
public:
    TrpxPreviewForm(TrpxReport &AReport, QWidget *AParent = nullptr);

    int CurrentPage() const { return FPage; }
    void ShowPage(int APage);
    double Zoom() const { return FZoom; }
    void SetZoom(double Value);
    // What the PDF button writes into the document's information.
    TrpxPdfOptions PdfOptions;

    void PrintReport();
    void ExportPdf();

private:
    void Redraw();

    TrpxReport &FReport;
    QScrollArea *FScroll;
    QLabel *FPageLabel;
    QLabel *FPageView;
    int FPage = 0;
    double FZoom = 1;
};

// Prepares the report when it has no pages yet and shows the preview modally.
void rpxShowPreview(TrpxReport &AReport, QWidget *AParent = nullptr, const TrpxPdfOptions &APdfOptions = {});
