#pragma once
// The preview of a prepared report: one page at a time, with page navigation,
// zoom, printing and PDF export. The page viewer stands alone, so that windows of
// the program can show prepared pages with buttons of their own.

#include "platform/report/ReportOutput.h"

#include <QDialog>
#include <QScrollArea>

class QLabel;
class TrpxReport;

// A prepared page of a report, rendered at the zoom, in a scrolling area.
class TrpxPageView : public QScrollArea {
    Q_OBJECT
public:
    TrpxPageView(const TrpxReport &AReport, QWidget *AParent = nullptr);

    int CurrentPage() const { return FPage; }
    int PageCount() const;
    // Clamped to the pages there are.
    void ShowPage(int APage);
    double Zoom() const { return FZoom; }
    // Clamped to 0.25 .. 4.
    void SetZoom(double Value);
    // "Página n de m".
    QString PageText() const;
    // Shows the page with the memos that hold the text marked, the first of them scrolled
    // into view; the marks stay on every page shown until another text is found.
    void ShowFound(int APage, const QString &AText);
    QString FoundText() const { return FFound; }
    // What a click on the page does: nothing, drag the page (the hand), or zoom in and,
    // with the right button, out (the magnifier).
    enum TTool { ptNone, ptHand, ptZoom };
    TTool Tool() const { return FTool; }
    void SetTool(TTool Value);

signals:
    void PageShown();

protected:
    void mousePressEvent(QMouseEvent *AEvent) override;
    void mouseMoveEvent(QMouseEvent *AEvent) override;

private:
    void Redraw();
    // The page at the zoom, the found text marked.
    QImage MarkedPage() const;

    TTool FTool = ptNone;
    QPoint FDragFrom; // the hand's last position

    const TrpxReport &FReport;
    QLabel *FPageView;
    QString FFound; // the text marked
    int FPage = 0;
    double FZoom = 1;
};

class TrpxPreviewForm : public QDialog {
    Q_OBJECT
public:
    TrpxPreviewForm(TrpxReport &AReport, QWidget *AParent = nullptr);

    int CurrentPage() const { return FPages->CurrentPage(); }
    void ShowPage(int APage) { FPages->ShowPage(APage); }
    double Zoom() const { return FPages->Zoom(); }
    void SetZoom(double Value) { FPages->SetZoom(Value); }
    // What the PDF button writes into the document's information.
    TrpxPdfOptions PdfOptions;

    void PrintReport();
    void ExportPdf();

private:
    TrpxReport &FReport;
    TrpxPageView *FPages;
    QLabel *FPageLabel;
};

// Asks for a printer in the print dialog and prints every prepared page on it.
void rpxPrintWithDialog(const TrpxReport &AReport, QWidget *AParent = nullptr);
// Prepares the report when it has no pages yet and shows the preview modally.
void rpxShowPreview(TrpxReport &AReport, QWidget *AParent = nullptr, const TrpxPdfOptions &APdfOptions = {});
