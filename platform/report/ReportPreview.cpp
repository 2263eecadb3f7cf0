/*
 * Shows prepared pages on screen. TrpxPageView renders the current page at its zoom into a label
 * inside the scroll area. It redraws the whole picture whenever the page, the zoom or the found
 * text changes, and emits PageShown after each redraw. TrpxPreviewForm builds a row of buttons
 * around one view and keeps its page label current from that signal; printing and PDF export pass
 * the report to the output functions. rpxShowPreview prepares a report that has no pages before
 * opening the form.
 */
#include "platform/report/ReportPreview.h"

#include "platform/report/PreparedPages.h"
#include "platform/report/Report.h"

#include "platform/widgets/Dialogs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

// --- the page viewer ---

TrpxPageView::TrpxPageView(const TrpxReport &AReport, QWidget *AParent) : QScrollArea(AParent), FReport(AReport)
{
    setAlignment(Qt::AlignCenter);
    setBackgroundRole(QPalette::Dark);
    FPageView = new QLabel;
    setWidget(FPageView);
    // Shows the first page at once, so the view does not start blank when pages exist.
    ShowPage(0);
}

int TrpxPageView::PageCount() const
{
    return FReport.PreparedPages().Count();
}

void TrpxPageView::ShowPage(int APage)
{
    const int count = PageCount();
    // With no pages FPage stays 0 rather than clamping to -1.
    FPage = count == 0 ? 0 : std::clamp(APage, 0, count - 1);
    Redraw();
}

void TrpxPageView::SetZoom(double Value)
{
    // From 1, six presses of + give about 3.81 and the seventh stops at 4.
    FZoom = std::clamp(Value, 0.25, 4.0);
    Redraw();
}

QString TrpxPageView::PageText() const
{
    const int count = PageCount();
    // With no pages it reads page 0 of 0.
    return QStringLiteral("Página %1 de %2").arg(count == 0 ? 0 : FPage + 1).arg(count);
}

void TrpxPageView::ShowFound(int APage, const QString &AText)
{
    FFound = AText;
    ShowPage(APage);
    // The rectangles are sought on FPage after clamping, not on APage as asked.
    const std::vector<QRectF> found = FReport.PreparedPages().TextRects(FPage, FFound);
    if (!found.empty()) {
        const QRect r = QRectF(found.front().topLeft() * FZoom, found.front().size() * FZoom).toAlignedRect();
        // Margins of half the rectangle plus 20 pixels keep the whole first match, and a little
        // space around it, in view.
        ensureVisible(r.center().x(), r.center().y(), r.width() / 2 + 20, r.height() / 2 + 20);
    }
}

void TrpxPageView::SetTool(TTool Value)
{
    FTool = Value;
    viewport()->setCursor(Value == ptHand ? Qt::OpenHandCursor : Value == ptZoom ? Qt::CrossCursor : Qt::ArrowCursor);
}

void TrpxPageView::mousePressEvent(QMouseEvent *AEvent)
{
    // Recorded on every press, so a hand drag measures from where the button went down.
    FDragFrom = AEvent->pos();
    if (FTool == ptZoom)
        SetZoom(AEvent->button() == Qt::RightButton ? FZoom / 1.25 : FZoom * 1.25);
    QScrollArea::mousePressEvent(AEvent);
}

void TrpxPageView::mouseMoveEvent(QMouseEvent *AEvent)
{
    if (FTool == ptHand && (AEvent->buttons() & Qt::LeftButton)) {
        // The scroll bars move against the mouse so the page follows it. FDragFrom moves along, so
        // each event adds only its latest step.
        const QPoint delta = AEvent->pos() - FDragFrom;
        FDragFrom = AEvent->pos();
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() - delta.x());
        verticalScrollBar()->setValue(verticalScrollBar()->value() - delta.y());
    }
    QScrollArea::mouseMoveEvent(AEvent);
}

QImage TrpxPageView::MarkedPage() const
{
    // 96 dpi times the zoom: at zoom 1 the page renders at one pixel per report unit.
    QImage image = rpxRenderPage(FReport, FPage, 96 * FZoom);
    const std::vector<QRectF> found = FReport.PreparedPages().TextRects(FPage, FFound);
    if (found.empty())
        return image;
    // The found memos under a see-through yellow, framed in orange.
    QPainter p(&image);
    const double scale = 96 * FZoom / rpxUnitsPerInch;
    for (const QRectF &r : found) {
        const QRectF at(r.topLeft() * scale, r.size() * scale);
        // An alpha of 110 out of 255 leaves the text readable under the yellow.
        p.fillRect(at, QColor(255, 230, 0, 110));
        p.setPen(QPen(QColor(255, 128, 0), 2));
        // Inset by one pixel so the 2-pixel frame stays inside the found rectangle.
        p.drawRect(at.adjusted(1, 1, -1, -1));
    }
    return image;
}

void TrpxPageView::Redraw()
{
    if (PageCount() == 0)
        FPageView->clear();
    else
        FPageView->setPixmap(QPixmap::fromImage(MarkedPage()));
    // The label resizes to the new picture, so the scroll area's ranges follow the page and the
    // zoom.
    FPageView->adjustSize();
    // Emitted on every redraw, zoom changes included, which is how the form's page label stays
    // current.
    emit PageShown();
}

// --- the preview window ---

TrpxPreviewForm::TrpxPreviewForm(TrpxReport &AReport, QWidget *AParent) : QDialog(AParent), FReport(AReport)
{
    setWindowTitle(AReport.Title().isEmpty() ? QStringLiteral("Vista previa") : AReport.Title());
    auto *layout = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    FPages = new TrpxPageView(AReport, this);
    // Adds a button to the bar in call order, so the bar reads left to right in the order of the
    // calls below.
    auto button = [&](const QString &AText, auto ASlot) {
        auto *b = new QPushButton(AText, this);
        // Not auto-default, so Enter in the dialog does not press the first button, which prints.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, ASlot);
        bar->addWidget(b);
        return b;
    };
    button(QStringLiteral("Imprimir..."), [this] { PrintReport(); });
    button(QStringLiteral("Exportar a PDF..."), [this] { ExportPdf(); });
    button(QStringLiteral("<"), [this] { ShowPage(CurrentPage() - 1); });
    // Set here because the view showed its first page before the PageShown connection below
    // existed.
    FPageLabel = new QLabel(FPages->PageText(), this);
    bar->addWidget(FPageLabel);
    button(QStringLiteral(">"), [this] { ShowPage(CurrentPage() + 1); });
    button(QStringLiteral("-"), [this] { SetZoom(Zoom() / 1.25); });
    button(QStringLiteral("+"), [this] { SetZoom(Zoom() * 1.25); });
    bar->addStretch();
    button(QStringLiteral("Cerrar"), [this] { accept(); });
    connect(FPages, &TrpxPageView::PageShown, this, [this] { FPageLabel->setText(FPages->PageText()); });
    layout->addLayout(bar);
    layout->addWidget(FPages);
    resize(900, 1000);
}

void TrpxPreviewForm::PrintReport()
{
    rpxPrintWithDialog(FReport, this);
}

void TrpxPreviewForm::ExportPdf()
{
    TFileDialogRequest request;
    request.Filter = QStringLiteral("PDF (*.pdf)|*.pdf");
    request.DefaultExt = QStringLiteral("pdf");
    // Writes only when the dialog gives a file; the options set on the form go into the document.
    if (Dialogs().SaveDialog(request))
        rpxExportToPdf(FReport, request.FileName, PdfOptions);
}

void rpxPrintWithDialog(const TrpxReport &AReport, QWidget *AParent)
{
    QPrinter printer;
    QPrintDialog dialog(&printer, AParent);
    // Prints only when the dialog is accepted, on the printer as set up there.
    if (ExecModal(&dialog) == QDialog::Accepted)
        rpxPrint(AReport, printer);
}

void rpxShowPreview(TrpxReport &AReport, QWidget *AParent, const TrpxPdfOptions &APdfOptions)
{
    // An already prepared report is shown as it is; only one without pages is prepared here.
    if (AReport.PreparedPages().Count() == 0) {
        AReport.Prepare();
        // What the print left out.
        if (!AReport.Notices().isEmpty())
            MessageDlg(AReport.Notices().join(QLatin1Char('\n')), mtWarning, mbOK);
    }
    TrpxPreviewForm form(AReport, AParent);
    form.PdfOptions = APdfOptions;
    ExecModal(&form);
}
