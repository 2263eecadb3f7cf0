// The report designer with the program's grid-and-chart template open, its cross-tab
// chosen in the object inspector; the providers offer the twelve sales records.
#include "tools/common/ToolProviders.h"
#include "tools/qvsnapshot/SalesCube.h"
#include "tools/qvsnapshot/Scenes.h"

#include "report/tvxpRegistration.h"

#include "platform/report/DesignerPage.h"
#include "platform/report/ReportDesigner.h"
#include "platform/report/Report.h"

#include <QCoreApplication>

namespace {

QImage ReportDesignerScene()
{
    tvxpRegisterReportObjects();
    TSalesCube pivot;
    TtvxSlice &slice = pivot.slice;
    slice.BeginUpdate();
    slice.YAxisContainer()->InsertFieldAtPos(slice.GetSliceFieldByName(QStringLiteral("Region")), 0);
    slice.XAxisContainer()->InsertFieldAtPos(slice.GetSliceFieldByName(QStringLiteral("Year")), 0);
    slice.MeasuresContainer()->AddMeasure(slice.GetSliceFieldByName(QStringLiteral("Amount")), QStringLiteral("Amount"),
                                          af_Sum);
    slice.EndUpdate();
    TToolProviders providers(&slice);

    TrpxReport report;
    report.LoadFromFile(QStringLiteral(QUELVA_SOURCE_DIR "/resources/Reportes/RepGridGrafica.rp3"));
    report.SetVariable(QStringLiteral("CUBO"), QStringLiteral("'Ventas'"));
    TrpxDesigner designer;
    TrpxDesignerForm form(report, designer);
    form.resize(1200, 850);
    if (TrpxDesignerPage *page = form.DesignPage(0)) {
        page->Select(report.FindObject(QStringLiteral("Cross1")));
        // The cross-tab fits its table when first drawn; the inspector follows.
        page->grab();
        QCoreApplication::processEvents();
    }
    return RenderWidget(&form);
}

TSceneRegistrar reportDesigner("report-designer", ReportDesignerScene);

} // namespace
