// The page viewer of the print preview after "Buscar" found a text: the program's grid
// template printing the twelve sales records, the memos that hold "South" marked.
#include "tools/common/ToolProviders.h"
#include "tools/qvsnapshot/SalesCube.h"
#include "tools/qvsnapshot/Scenes.h"

#include "report/tvxpRegistration.h"

#include "platform/report/Report.h"
#include "platform/report/ReportPreview.h"

namespace {

QImage ReportPreviewFoundScene()
{
    tvxpRegisterReportObjects();
    TSalesCube pivot;
    LayOutRegionsByYear(pivot.slice, true);
    TToolProviders providers(&pivot.slice);
    TrpxReport report;
    report.LoadFromFile(QStringLiteral(QUELVA_SOURCE_DIR "/resources/Reportes/RepGrid.rp3"));
    report.SetVariable(QStringLiteral("CUBO"), QStringLiteral("'Ventas'"));
    report.Prepare();
    const int page = report.PreparedPages().FindText(QStringLiteral("south"), 0);
    TrpxPageView view(report);
    view.resize(840, 520);
    view.ShowFound(page, QStringLiteral("south"));
    return RenderWidget(&view);
}

TSceneRegistrar reportPreviewFound("report-preview-found", ReportPreviewFoundScene);

} // namespace
