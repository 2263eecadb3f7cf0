// The report designer with the program's grid-and-chart template open, its cross-tab
// chosen in the object inspector; the providers offer the twelve sales records. And
// a cross-tab on a report cube of those records, its data cell's template chosen on
// the page: filled in yellow, bold, with a before-print procedure (the red marker)
// and a memo dropped into it.
#include "tools/common/ToolProviders.h"
#include "tools/qvsnapshot/SalesCube.h"
#include "tools/qvsnapshot/Scenes.h"

#include "report/tvxpCrossView.h"
#include "report/tvxpCube.h"
#include "report/tvxpRegistration.h"

#include "platform/report/DesignerPage.h"
#include "platform/report/MemoView.h"
#include "platform/report/ReportDesigner.h"
#include "platform/report/Report.h"
#include "platform/report/ReportPage.h"

#include <QCoreApplication>

namespace {

QImage ReportDesignerScene()
{
    tvxpRegisterReportObjects();
    TSalesCube pivot;
    TtvxSlice &slice = pivot.slice;
    LayOutRegionsByYear(slice, false);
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

QImage ReportDesignerTemplateScene()
{
    tvxpRegisterReportObjects();
    TSalesCube pivot;
    TrpxReport report;
    TrpxDesigner designer;
    designer.PrepareReport(report);
    TrpxReportPage *page = report.Pages().front();
    TrpxBand *band = page->Bands().front();
    band->SetHeight(200);
    auto *cube = new TtvxpCube(page);
    cube->SetName(QStringLiteral("Cube1"));
    cube->SetCube(&pivot.cube);
    auto *cross = new TtvxpCrossView(band);
    cross->SetName(QStringLiteral("Cross1"));
    cross->SetBounds(10, 10, 200, 100);
    cross->SetCube(cube);
    LayOutRegionsByYear(*cross->OwnSlice(), true);
    TtvxpMemoView *cell = cross->GetCellMemos(0);
    cell->SetColor(0x00FFFF);
    cell->Font().SetStyle(fsBold);
    cell->SetOnBeforePrint(QStringLiteral("CeldaAntesDeImprimir"));
    auto *inner = new TrpxMemoView(band);
    inner->SetBounds(0, 0, 12, 8);
    inner->SetColor(0x0000FF);
    TrpxDesignerForm form(report, designer);
    TrpxDesignerPage *designPage = form.DesignPage(0);
    if (!designPage)
        return {};
    // Drawn once, so that the templates lie where the page shows them.
    designPage->grab();
    inner->SetLeft(cell->Left() + 50 - band->Left());
    inner->SetTop(cell->Top() + 4 - band->Top());
    cross->ContainerAdd(inner);
    designPage->grab();
    designPage->Select(cell);
    QCoreApplication::processEvents();
    return RenderWidget(&form);
}

TSceneRegistrar reportDesignerTemplate("report-designer-template", ReportDesignerTemplateScene);

} // namespace
