#pragma once
// The cube of twelve sales records that several scenes show, with an empty slice on it;
// the source is declared before the cube it feeds.

#include "tools/common/CsvCube.h"
#include "tools/qvsnapshot/Scenes.h"

#include "slice/tvxSlice.h"
#include "views/tvxSliceGrid.h"

#include <QFile>
#include <QTemporaryDir>

struct TSalesCube {
    QTemporaryDir dir;
    TCsvCubeSource source;
    TtvxCube cube;
    TtvxSlice slice;

    TSalesCube()
    {
        const QString path = dir.filePath(QStringLiteral("sales.csv"));
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write("Region:string,Product:string,Year:integer,Amount:float\n"
                    "North,Apple,2020,10.5\nSouth,Pear,2021,3\n,Apple,2020,7\nNorth,Plum,2021,2.25\n"
                    "South,Apple,2020,8\nNorth,Pear,2020,1\n,Plum,2021,4\nSouth,Kiwi,2021,6\n"
                    "North,Apple,2021,9\nSouth,Pear,2020,5\nNorth,Kiwi,2020,12\n,Pear,2021,11\n");
        f.close();
        cube.SetCaption(QStringLiteral("Ventas"));
        slice.SetCube(&cube);
        source.OpenCube(cube, path);
    }

    // The slice in a real grid of the given size.
    QImage RenderGrid(int width, int height)
    {
        TtvxSliceGrid grid;
        grid.resize(width, height);
        grid.SetSlice(&slice);
        const QImage img = RenderWidget(&grid);
        grid.SetSlice(nullptr);
        return img;
    }
};

// Regions down and years across with the summed amount, the measures on the columns
// when measuresAcross is set (on no axis otherwise).
inline void LayOutRegionsByYear(TtvxSlice &slice, bool measuresAcross)
{
    slice.BeginUpdate();
    slice.YAxisContainer()->InsertFieldAtPos(slice.GetSliceFieldByName(QStringLiteral("Region")), 0);
    slice.XAxisContainer()->InsertFieldAtPos(slice.GetSliceFieldByName(QStringLiteral("Year")), 0);
    slice.MeasuresContainer()->AddMeasure(slice.GetSliceFieldByName(QStringLiteral("Amount")), QStringLiteral("Amount"),
                                          af_Sum);
    if (measuresAcross)
        slice.XAxisContainer()->InsertMeasuresFieldAtPos(slice.XAxisContainer()->Fields()->Count());
    slice.EndUpdate();
}
