#include "app/ReportPreviewForm.h"

#include "platform/report/Report.h"

TReportPreview::TReportPreview(TUiPort &ui, TrpxReport &report)
    : TAppForm(QStringLiteral("rpxPreview"), QStringLiteral("Vista previa")), ui_(ui), report_(report)
{
    PdfOptions.Subject = QStringLiteral("Análisis OLAP");
    PdfOptions.Author = QStringLiteral("Análisis Quelva");
    PdfOptions.Creator = QStringLiteral("Análisis Quelva");
}

void TReportPreview::ExportPdfClick()
{
    TFileDialogRequest request;
    request.Filter = QStringLiteral("Archivo PDF (*.pdf)|*.pdf");
    request.DefaultExt = QStringLiteral("pdf");
    if (ui_.SaveDialog(request))
        rpxExportToPdf(report_, request.FileName, PdfOptions);
}

void TReportPreview::ExportJpegClick()
{
    TFileDialogRequest request;
    request.Filter = QStringLiteral("Imagen JPEG (*.jpg)|*.jpg");
    request.DefaultExt = QStringLiteral("jpg");
    if (ui_.SaveDialog(request))
        rpxExportToJpeg(report_, request.FileName, JpegQuality);
}
