// Scenes of the report objects' editor windows over the twelve sales records, as the
// designer opens them: the cross-tab editor on its options page (the miniature of the
// templates beside the print options) and the chart editor on its chart page.

#include "tools/common/ToolProviders.h"
#include "tools/qvsnapshot/SalesCube.h"
#include "tools/qvsnapshot/Scenes.h"

#include "report/tvxpChartEditor.h"
#include "report/tvxpChartView.h"
#include "report/tvxpCrossEditor.h"
#include "report/tvxpCrossView.h"
#include "report/tvxpCube.h"
#include "report/tvxpRegistration.h"

#include "platform/report/Band.h"
#include "platform/report/Report.h"
#include "platform/report/ReportPage.h"

#include <QCoreApplication>
#include <QPainter>
#include <QTabWidget>

namespace {

// A report whose first page holds the report cube "Cube1" over the sales cube, and a
// master-data band for the edited object.
struct TEditedReport {
    TSalesCube sales;
    TrpxReport report;
    TrpxReportPage *page = new TrpxReportPage(&report);
    TrpxBand *data = new TrpxBand(page, bkMasterData);
    TtvxpCube *cube = new TtvxpCube(page);

    TEditedReport()
    {
        tvxpRegisterReportObjects();
        page->SetName(QStringLiteral("Page1"));
        data->SetName(QStringLiteral("MasterData1"));
        cube->SetName(QStringLiteral("Cube1"));
        cube->SetCube(&sales.cube);
    }
};

// Region down, years across, the summed amount on the columns.
void LayOutCross(TtvxSlice &slice)
{
    slice.BeginUpdate();
    slice.YAxisContainer()->InsertFieldAtPos(slice.GetSliceFieldByName(QStringLiteral("Region")), 0);
    slice.XAxisContainer()->InsertFieldAtPos(slice.GetSliceFieldByName(QStringLiteral("Year")), 0);
    slice.MeasuresContainer()->AddMeasure(slice.GetSliceFieldByName(QStringLiteral("Amount")),
                                          QStringLiteral("Amount"), af_Sum);
    slice.XAxisContainer()->InsertMeasuresFieldAtPos(slice.XAxisContainer()->Fields()->Count());
    slice.EndUpdate();
}

// Shows a form at the size it opens with, on the page `page` of its tabs, and renders it.
QImage RenderForm(QDialog &form, int page)
{
    if (auto *tabs = form.findChild<QTabWidget *>())
        tabs->setCurrentIndex(page);
    form.show();
    QCoreApplication::processEvents();
    QImage image = RenderWidget(&form);
    form.hide();
    return image;
}

// The cross-tab of a report cube, and the one of the shipped templates, which prints the
// main window's grid through its provider (printed once, as the preview's edit button
// finds it); side by side.
QImage CrossEditorScene()
{
    std::vector<QImage> pictures;
    {
        TEditedReport r;
        auto *cross = new TtvxpCrossView(r.data);
        cross->SetName(QStringLiteral("Cross1"));
        cross->SetCube(r.cube);
        LayOutCross(*cross->OwnSlice());
        TtvxpCrossEditorForm form;
        form.SetCross(cross);
        form.FormShow();
        pictures.push_back(RenderForm(form, 1));
    }
    {
        TEditedReport r;
        LayOutCross(r.sales.slice);
        TToolProviders providers(&r.sales.slice);
        auto *cross = new TtvxpCrossView(r.data);
        cross->SetName(QStringLiteral("Cross1"));
        cross->SetSliceGridProvider(&providers.gridProvider);
        r.report.Prepare();
        TtvxpCrossEditorForm form;
        form.SetCross(cross);
        form.FormShow();
        pictures.push_back(RenderForm(form, 1));
    }
    QImage all(pictures[0].width() + pictures[1].width(), std::max(pictures[0].height(), pictures[1].height()),
               QImage::Format_RGB32);
    all.fill(Qt::white);
    QPainter p(&all);
    p.drawImage(0, 0, pictures[0]);
    p.drawImage(pictures[0].width(), 0, pictures[1]);
    return all;
}

QImage ChartEditorScene()
{
    TEditedReport r;
    auto *chart = new TtvxpChartView(r.data);
    chart->SetName(QStringLiteral("Chart1"));
    chart->SetCube(r.cube);
    TtvxSlice &slice = *chart->Slice();
    slice.BeginUpdate();
    slice.YAxisContainer()->InsertFieldAtPos(slice.GetSliceFieldByName(QStringLiteral("Product")), 0);
    slice.MeasuresContainer()->AddMeasure(slice.GetSliceFieldByName(QStringLiteral("Amount")),
                                          QStringLiteral("Amount"), af_Sum);
    slice.EndUpdate();
    TtvxpChartEditorForm form;
    form.SetChart(chart);
    form.FormShow();
    return RenderForm(form, 1);
}

TSceneRegistrar crossEditor("cross-editor", CrossEditorScene);
TSceneRegistrar chartEditor("chart-editor", ChartEditorScene);

} // namespace
