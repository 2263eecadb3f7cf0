#include "platform/report/ReportPreview.h"

#include "platform/report/Report.h"

#include "platform/vcl/Dialogs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

TrpxPreviewForm::TrpxPreviewForm(TrpxReport &AReport, QWidget *AParent) : QDialog(AParent), FReport(AReport)
{
    setWindowTitle(AReport.Title().isEmpty() ? QStringLiteral("Vista previa") : AReport.Title());
    auto *layout = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    auto button = [&](const QString &AText, auto ASlot) {
        auto *b = new QPushButton(AText, this);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, ASlot);
        bar->addWidget(b);
        return b;
    };
    button(QStringLiteral("Imprimir..."), [this] { PrintReport(); });
    button(QStringLiteral("Exportar a PDF..."), [this] { ExportPdf(); });
    button(QStringLiteral("<"), [this] { ShowPage(FPage - 1); });
    FPageLabel = new QLabel(this);
    bar->addWidget(FPageLabel);
    button(QStringLiteral(">"), [this] { ShowPage(FPage + 1); });
    button(QStringLiteral("-"), [this] { SetZoom(FZoom / 1.25); });
    button(QStringLiteral("+"), [this] { SetZoom(FZoom * 1.25); });
    bar->addStretch();
    button(QStringLiteral("Cerrar"), [this] { accept(); });
    layout->addLayout(bar);
    FScroll = new QScrollArea(this);
    FScroll->setAlignment(Qt::AlignCenter);
    FScroll->setBackgroundRole(QPalette::Dark);
    FPageView = new QLabel;
    FScroll->setWidget(FPageView);
    layout->addWidget(FScroll);
    resize(900, 1000);
    ShowPage(0);
}

void TrpxPreviewForm::ShowPage(int APage)
{
    const int count = FReport.PreparedPages().Count();
    FPage = count == 0 ? 0 : std::clamp(APage, 0, count - 1);
    FPageLabel->setText(QStringLiteral("Página %1 de %2").arg(count == 0 ? 0 : FPage + 1).arg(count));
    Redraw();
}

void TrpxPreviewForm::SetZoom(double Value)
{
    FZoom = std::clamp(Value, 0.25, 4.0);
    Redraw();
}

void TrpxPreviewForm::Redraw()
{
    if (FReport.PreparedPages().Count() == 0) {
        FPageView->clear();
        return;
    }
    FPageView->setPixmap(QPixmap::fromImage(rpxRenderPage(FReport, FPage, 96 * FZoom)));
    FPageView->adjustSize();
}

void TrpxPreviewForm::PrintReport()
{
    QPrinter printer;
    QPrintDialog dialog(&printer, this);
    if (ExecModal(&dialog) == QDialog::Accepted)
        rpxPrint(FReport, printer);
}

void TrpxPreviewForm::ExportPdf()
{
    TFileDialogRequest request;
    request.Filter = QStringLiteral("PDF (*.pdf)|*.pdf");
    request.DefaultExt = QStringLiteral("pdf");
    if (Dialogs().SaveDialog(request))
        rpxExportToPdf(FReport, request.FileName, PdfOptions);
}

void rpxShowPreview(TrpxReport &AReport, QWidget *AParent, const TrpxPdfOptions &APdfOptions)
{
    if (AReport.PreparedPages().Count() == 0)
        AReport.Prepare();
    TrpxPreviewForm form(AReport, AParent);
    form.PdfOptions = APdfOptions;
    ExecModal(&form);
}
