// The report designer with the program's grid-and-chart template open, its cross-tab
// chosen in the object inspector; the providers offer the twelve sales records.
#include "tools/qvsnapshot/SalesCube.h"
#include "tools/qvsnapshot/Scenes.h"

#include "report/tvxpProviders.h"
#include "report/tvxpRegistration.h"

#include "views/tvxChart.h"
#include "views/tvxGridStyles.h"

#include "platform/report/DesignerPage.h"
#include "platform/report/ReportDesigner.h"
#include "platform/report/Report.h"

namespace {

// The grid the providers offer, without a window.
class TSceneGrid : public ItvxpSliceGrid {
public:
    explicit TSceneGrid(TtvxSlice *slice) : slice_(slice) {}
    TtvxSlice *GridSlice() const override { return slice_; }
    const TtvxSliceGridStyles *GridStyles() const override { return styles_.get(); }

private:
    TtvxSlice *slice_;
    std::unique_ptr<TtvxSliceGridStyles> styles_ = TtvxCustomThemeStyles::Create<TtvxSliceGridStyles>(nullptr);
};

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
    TSceneGrid grid(&slice);
    TtvxpSliceGridProvider provider;
    provider.SetName(QStringLiteral("tvxpSliceGridProvider1"));
    provider.SetSliceGrid(&grid);
    TtvxChart chart;
    chart.SetSlice(&slice);
    chart.SetActive(true);
    TtvxpChartProvider chartProvider;
    chartProvider.SetName(QStringLiteral("tvxpChartProvider1"));
    chartProvider.SetChart(&chart);

    TrpxReport report;
    report.LoadFromFile(QStringLiteral(QUELVA_SOURCE_DIR "/resources/Reportes/RepGridGrafica.rp3"));
    report.SetVariable(QStringLiteral("CUBO"), QStringLiteral("'Ventas'"));
    TrpxDesigner designer;
    TrpxDesignerForm form(report, designer);
    form.resize(1200, 850);
    if (TrpxDesignerPage *page = form.DesignPage(0))
        page->Select(report.FindObject(QStringLiteral("Cross1")));
    return RenderWidget(&form);
}

TSceneRegistrar reportDesigner("report-designer", ReportDesignerScene);

} // namespace
