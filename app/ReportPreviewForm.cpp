#include "app/ReportPreviewForm.h"

#include "platform/report/Report.h"
#include "platform/report/ReportRegistry.h"

TReportPreview::TReportPreview(TUiPort &ui, TrpxReport &report)
    : TAppForm(QStringLiteral("rpxPreview"), QStringLiteral("Vista previa")), ui_(ui), report_(report)
{
    PdfOptions.Subject = QStringLiteral("Análisis OLAP");
    PdfOptions.Author = QStringLiteral("Análisis Quelva");
    PdfOptions.Creator = QStringLiteral("Análisis Quelva");
}

bool TReportPreview::ChooseFile(const QString &filter, const QString &extension, QString &fileName)
{
    TFileDialogRequest request;
    request.Filter = filter;
    request.DefaultExt = extension;
    if (!ui_.SaveDialog(request))
        return false;
    fileName = request.FileName;
    return true;
}

void TReportPreview::ExportPdfClick()
{
    QString file;
    if (ChooseFile(QStringLiteral("Archivo PDF (*.pdf)|*.pdf"), QStringLiteral("pdf"), file))
        rpxExportToPdf(report_, file, PdfOptions);
}

void TReportPreview::ExportJpegClick()
{
    QString file;
    if (ChooseFile(QStringLiteral("Imagen JPEG (*.jpg)|*.jpg"), QStringLiteral("jpg"), file))
        rpxExportToJpeg(report_, file, JpegQuality);
}

std::vector<TrpxComponent *> TReportPreview::EditableObjects() const
{
    std::vector<TrpxComponent *> all, editable;
    report_.AllObjects(all);
    for (TrpxComponent *o : all)
        if (rpx::HasEditor(o->ClassName()))
            editable.push_back(o);
    return editable;
}

bool TReportPreview::EditClick(TrpxComponent *object, QWidget *owner)
{
    if (!object)
        return false;
    const bool accepted = rpx::EditObject(object, owner);
    // Editors change their object at once, also when cancelled: the pages follow it either way.
    report_.Prepare();
    return accepted;
}

bool TReportPreview::DesignClick(QWidget *owner)
{
    const bool changed = rpxDesigner1.ShowModal(report_, owner);
    report_.Prepare();
    return changed;
}
