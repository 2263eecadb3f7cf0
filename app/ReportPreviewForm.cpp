/*
 * Implements the preview's commands over one report, choosing files through the UI port. The
 * export, save and load commands ask for a file and give up quietly when the dialog is cancelled.
 * Page setup, object editing and the designer all end in PrepareReport, so the pages shown follow
 * the change, and any notices from the preparation reach the user as one warning.
 */
#include "app/ReportPreviewForm.h"

#include "platform/report/PreparedReportFile.h"
#include "platform/report/Report.h"
#include "platform/report/ReportPage.h"
#include "platform/report/ReportRegistry.h"

#include <QFileInfo>

namespace {

// Shared by save and load, so both dialogs list the same .qrp files.
const QString kPreparedFilter = QStringLiteral("Reporte preparado (*.qrp)|*.qrp");

} // namespace

TReportPreview::TReportPreview(TUiPort &ui, TrpxReport &report)
    : TAppForm(QStringLiteral("rpxPreview"), QStringLiteral("Vista previa")), ui_(ui), report_(report)
{
    PdfOptions.Subject = QStringLiteral("Análisis OLAP");
    PdfOptions.Author = QStringLiteral("Análisis Quelva");
    PdfOptions.Creator = QStringLiteral("Análisis Quelva");
    PdfOptions.Quality = 95;
    PdfOptions.ProtectionFlags = ppPrint | ppModify | ppCopy | ppAnnotate;
    PdfOptions.HTMLTags = true;
}

void TReportPreview::PrepareReport()
{
    report_.Prepare();
    // Each notice takes one line of a single warning; with no notices, no dialog appears.
    if (!report_.Notices().isEmpty())
        ui_.MessageDlg(report_.Notices().join(QLatin1Char('\n')), mtWarning, mbOK);
}

bool TReportPreview::ChooseFile(const QString &filter, const QString &extension, QString &fileName,
                                bool askBeforeOverwrite)
{
    TFileDialogRequest request;
    request.Filter = filter;
    request.DefaultExt = extension;
    request.OverwritePrompt = askBeforeOverwrite;
    if (!ui_.SaveDialog(request))
        return false;
    // The dialog fills FileName, which is read only after a confirmed choice.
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

void TReportPreview::QuickExportClick()
{
    TFileDialogRequest request;
    request.Filter = QStringLiteral("Archivo PDF (*.pdf)|*.pdf");
    request.DefaultExt = QStringLiteral("pdf");
    request.OverwritePrompt = false;
    const QFileInfo source(report_.FileName());
    // With a template path such as "C:/r/ventas.mes.rpx", the dialog opens in "C:/r" proposing
    // "ventas.mes.pdf"; completeBaseName drops only the last suffix. Without a template, the
    // dialog's defaults apply.
    if (!report_.FileName().isEmpty()) {
        request.InitialDir = source.absolutePath();
        request.FileName = source.completeBaseName() + QStringLiteral(".pdf");
    }
    if (ui_.SaveDialog(request))
        rpxExportToPdf(report_, request.FileName, PdfOptions);
}

void TReportPreview::SaveClick()
{
    QString file;
    // The only file choice here that asks before writing over an existing file.
    if (ChooseFile(kPreparedFilter, QStringLiteral("qrp"), file, true))
        rpxSavePreparedReport(report_, file);
}

void TReportPreview::LoadClick()
{
    TFileDialogRequest request;
    request.Filter = kPreparedFilter;
    request.DefaultExt = QStringLiteral("qrp");
    if (ui_.OpenDialog(request))
        rpxLoadPreparedReport(report_, request.FileName);
}

int TReportPreview::FindClick(const QString &text, int fromPage)
{
    const int page = report_.PreparedPages().FindText(text, fromPage);
    // An empty search text gives no message, only the result.
    if (page < 0 && !text.isEmpty())
        ui_.ShowMessage(QStringLiteral("No se encontró el texto \"%1\".").arg(text));
    return page;
}

TReportPreview::TPageSetup TReportPreview::PageSetup() const
{
    const std::vector<TrpxReportPage *> pages = report_.Pages();
    // The first page's format stands for the whole report; a report without pages gives a default
    // format.
    return pages.empty() ? TPageSetup() : pages.front()->Format();
}

void TReportPreview::PageSetupClick(const TPageSetup &setup)
{
    // Checked against the current format and thrown before the loop, so a refused format leaves
    // every page as it was.
    if (const QString fault = setup.Fault(PageSetup()); !fault.isEmpty())
        throw ERpxError(fault);
    for (TrpxReportPage *p : report_.Pages())
        p->SetFormat(setup);
    PrepareReport();
}

QStringList TReportPreview::Outline() const
{
    QStringList entries;
    // One entry per prepared page, numbered from 1: three pages give "Página 1" to "Página 3".
    for (int i = 0; i < report_.PreparedPages().Count(); ++i)
        entries << QStringLiteral("Página %1").arg(i + 1);
    return entries;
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
    // A null object opens nothing and leaves the pages unprepared.
    if (!object)
        return false;
    const bool accepted = rpx::EditObject(object, owner);
    // Editors change their object at once, also when cancelled: the pages follow it either way.
    PrepareReport();
    return accepted;
}

bool TReportPreview::DesignClick(QWidget *owner)
{
    const bool changed = rpxDesigner1.ShowModal(report_, owner);
    // Prepared again whether or not the designer reports a change.
    PrepareReport();
    return changed;
}
