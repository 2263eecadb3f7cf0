// Scenes over a real cube of twelve sales records: the pivot grid under its toolbar, the
// raw-records grid and the information window.

#include "tools/qvsnapshot/Scenes.h"
#include "tools/common/CsvCube.h"

#include "views/tvxCubeGrid.h"
#include "views/tvxInfoForm.h"
#include "views/tvxSliceGrid.h"
#include "views/tvxSliceGridToolbar.h"

#include "platform/vcl/Dialogs.h"

#include <QCoreApplication>
#include <QDialog>
#include <QFile>
#include <QTemporaryDir>
#include <QVBoxLayout>

namespace {

const char kSales[] = "Region:string,Product:string,Year:integer,Amount:float\n"
                      "North,Apple,2020,10.5\nSouth,Pear,2021,3\n,Apple,2020,7\nNorth,Plum,2021,2.25\n"
                      "South,Apple,2020,8\nNorth,Pear,2020,1\n,Plum,2021,4\nSouth,Kiwi,2021,6\n"
                      "North,Apple,2021,9\nSouth,Pear,2020,5\nNorth,Kiwi,2020,12\n,Pear,2021,11\n";

// The cube of the twelve records with regions on the rows, years on the columns and the
// sum of the amounts; the source is declared before the cube it feeds.
struct SalesPivot {
    QTemporaryDir dir;
    TCsvCubeSource source;
    TtvxCube cube;
    TtvxSlice slice;

    SalesPivot()
    {
        const QString path = dir.filePath(QStringLiteral("sales.csv"));
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(kSales);
        f.close();
        cube.SetCaption(QStringLiteral("Ventas"));
        slice.SetCube(&cube);
        source.OpenCube(cube, path);
        slice.BeginUpdate();
        slice.YAxisContainer()->InsertFieldAtPos(slice.GetSliceFieldByName(QStringLiteral("Region")), 0);
        slice.XAxisContainer()->InsertFieldAtPos(slice.GetSliceFieldByName(QStringLiteral("Year")), 0);
        slice.MeasuresContainer()->AddMeasure(slice.GetSliceFieldByName(QStringLiteral("Amount")),
                                              QStringLiteral("Amount"), af_Sum);
        slice.XAxisContainer()->InsertMeasuresFieldAtPos(1);
        slice.EndUpdate();
    }
};

QImage toolbarScene()
{
    SalesPivot pivot;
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

QImage rawGridScene()
{
    SalesPivot pivot;
    TtvxCubeGrid grid;
    grid.resize(520, 300);
    grid.SetCube(&pivot.cube);
    grid.DataZone()->SelectCell(1, 2, false);
    return RenderWidget(&grid);
}

QImage informationScene()
{
    SalesPivot pivot;
    pivot.cube.TimeStat()->FullTime = 1234;
    pivot.cube.TimeStat()->DBGetDataTime = 560;
    QImage img;
    SetModalHook([&](QDialog *AForm) {
        img = RenderWidget(AForm);
        return mrOk;
    });
    (new TtvxInfoForm)->ShowInfo(&pivot.slice);  // frees itself
    SetModalHook(nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return img;
}

SceneRegistrar toolbar("toolbar", toolbarScene);
SceneRegistrar rawGrid("raw-grid", rawGridScene);
SceneRegistrar information("information", informationScene);

} // namespace
