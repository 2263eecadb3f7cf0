// Scenes over a real cube of twelve sales records: the pivot grid under its toolbar, the
// raw-records grid, the records of a cell and the information window.

#include "tools/qvsnapshot/Scenes.h"
#include "tools/qvsnapshot/SalesCube.h"

#include "views/tvxCubeGrid.h"
#include "views/tvxDetailGrid.h"
#include "views/tvxInfoForm.h"
#include "views/tvxSliceGrid.h"
#include "views/tvxSliceGridToolbar.h"

#include "platform/widgets/Dialogs.h"

#include <QCoreApplication>
#include <QDialog>
#include <QFile>
#include <QTemporaryDir>
#include <QVBoxLayout>

namespace {

// Regions on the rows, years on the columns and the sum of the amounts.
struct TSalesPivot : TSalesCube {
    TSalesPivot()
    {
        slice.BeginUpdate();
        slice.YAxisContainer()->InsertFieldAtPos(slice.GetSliceFieldByName(QStringLiteral("Region")), 0);
        slice.XAxisContainer()->InsertFieldAtPos(slice.GetSliceFieldByName(QStringLiteral("Year")), 0);
        slice.MeasuresContainer()->AddMeasure(slice.GetSliceFieldByName(QStringLiteral("Amount")),
                                              QStringLiteral("Amount"), af_Sum);
        slice.XAxisContainer()->InsertMeasuresFieldAtPos(1);
        slice.EndUpdate();
    }
};

QImage ToolbarScene()
{
    TSalesPivot pivot;
    QWidget window;
    window.resize(640, 320);
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *toolbar = new TtvxSliceGridToolbar(&window);
    auto *grid = new TtvxSliceGrid(&window);
    layout->addWidget(toolbar);
    layout->addWidget(grid, 1);
    grid->SetSlice(&pivot.slice);
    toolbar->SetSliceGrid(grid);
    pivot.slice.SetHideRowZeros(true);  // one check button down
    const QImage img = RenderWidget(&window);
    grid->SetSlice(nullptr);
    return img;
}

QImage RawGridScene()
{
    TSalesPivot pivot;
    TtvxCubeGrid grid;
    grid.resize(520, 300);
    grid.SetCube(&pivot.cube);
    grid.DataZone()->SelectCell(1, 2, false);
    return RenderWidget(&grid);
}

// The window of the grand total's records (all twelve), as it opens.
QImage CellDetailsScene()
{
    TSalesPivot pivot;
    std::unique_ptr<QDialog> form = CreateCellDetailsForm(&pivot.slice, psFlat, TPoint(0, 0));
    return RenderWidget(form.get());
}

QImage InformationScene()
{
    TSalesPivot pivot;
    pivot.cube.TimeStat()->FullTime = 1234;
    pivot.cube.TimeStat()->DBGetDataTime = 560;
    QImage img;
    SetModalHook([&](QDialog *form) {
        img = RenderWidget(form);
        return mrOk;
    });
    (new TtvxInfoForm)->ShowInfo(&pivot.slice);  // frees itself
    SetModalHook(nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return img;
}

TSceneRegistrar toolbar("toolbar", ToolbarScene);
TSceneRegistrar rawGrid("raw-grid", RawGridScene);
TSceneRegistrar information("information", InformationScene);
TSceneRegistrar cellDetails("cell-details", CellDetailsScene);

} // namespace
