/*
 * Builds a live cube, slice and grid around a temporary typed CSV, and swaps the grid's painter
 * for one that records each data and axis cell it is asked to draw. SliceGridScene owns the whole
 * chain: the constructor writes the file, attaches the slice to the cube and opens it. layout
 * arranges the fields, show binds the grid and paints once, and paint renders again after clearing
 * the records. Tests then find cells by their text or rectangle and map those rectangles into grid
 * pixels with at.
 */
#pragma once
// A real cube from a typed CSV, a slice on it and a slice grid showing it offscreen, plus a
// painter that records what the grid draws where.

#include "views/tvxPainterLooks.h"
#include "views/tvxSliceGrid.h"

#include "tools/common/CsvCube.h"

#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

// The twelve sales records of the slice tests.
inline const char *twelveSalesCsv()
{
    // Three rows leave Region empty, so grouping by region gives a third, null region beside North
    // and South.
    return "Region:string,Product:string,Year:integer,Amount:float\n"
           "North,Apple,2020,10.5\nSouth,Pear,2021,3\n,Apple,2020,7\nNorth,Plum,2021,2.25\n"
           "South,Apple,2020,8\nNorth,Pear,2020,1\n,Plum,2021,4\nSouth,Kiwi,2021,6\n"
           "North,Apple,2021,9\nSouth,Pear,2020,5\nNorth,Kiwi,2020,12\n,Pear,2021,11\n";
}

// What DrawDataCell and DrawAxisCell were asked to draw.
struct DrawnCell {
    TRect Rect;
    QString Text;
    TtvxThemeCellStates States = 0;
    TColor Fill = clNone;
    TtvxThemeState State = tsNormal;
};

class RecordingPainter : public TtvxStandardGridPainter {
public:
    std::vector<DrawnCell> data, axis;
    void DrawDataCell(TCanvas &ACanvas, const TRect &ARect, const QString &AText, TAlignment AAlignment,
                      TtvxThemeCellStates AStates, const TtvxCustomThemeStyle *AStyle, int AScale,
                      const TImageList *AImages, int AImageIndex, const TDrawDataCellHookProc &HookProc,
                      void *HookData) override
    {
        // The fill is read from the style before the base painter draws, so a test sees the colour
        // the grid chose even where a highlight later paints over part of the cell.
        data.push_back({ARect, AText, AStates, AStyle->FillColor(), tsNormal});
        TtvxStandardGridPainter::DrawDataCell(ACanvas, ARect, AText, AAlignment, AStates, AStyle, AScale, AImages,
                                              AImageIndex, HookProc, HookData);
    }
    void DrawAxisCell(TCanvas &ACanvas, const TRect &ARect, const QString &AText,
                      TtvxPaintCellAxisProperties ACellProperties, TAlignment AAlignment, TtvxThemeState AState,
                      const TtvxCustomThemeStyle *AStyle, int AScale, TPoint &TreeButtonPos, TPoint &HierButtonPos,
                      const TImageList *AImages, int AImageIndex, bool ShowEllipsis) override
    {
        // Axis cells get no cell states here, so States stays 0 and the theme state is kept in
        // State instead.
        axis.push_back({ARect, AText, 0, AStyle->FillColor(), AState});
        TtvxStandardGridPainter::DrawAxisCell(ACanvas, ARect, AText, ACellProperties, AAlignment, AState, AStyle,
                                              AScale, TreeButtonPos, HierButtonPos, AImages, AImageIndex,
                                              ShowEllipsis);
    }
    // Returns the first recorded data cell whose text matches exactly, or null. The pointer points
    // into the vector and is usable only until paint clears it.
    const DrawnCell *dataText(const QString &AText) const
    {
        for (const DrawnCell &c : data)
            if (c.Text == AText)
                return &c;
        return nullptr;
    }
    const DrawnCell *axisText(const QString &AText) const
    {
        for (const DrawnCell &c : axis)
            if (c.Text == AText)
                return &c;
        return nullptr;
    }
};

// A grid whose painter records.
class RecordingGrid : public TtvxSliceGrid {
public:
    RecordingGrid()
    {
        // The raw pointer is taken before ownership moves into the grid's FPainter, so tests can
        // read the records while the grid keeps the painter alive.
        auto p = std::make_unique<RecordingPainter>();
        painter = p.get();
        FPainter = std::move(p);
    }
    RecordingPainter *painter;
};

// A listener that counts the alerts a grid passes on.
class ProbeListener : public TComponent, public ItvxListener {
public:
    int alerts = 0;
    // Counts every action handed on, whatever its kind, and reports it as handled.
    bool ExecuteAction(TtvxAction *) override
    {
        ++alerts;
        return true;
    }
};

// Members are built in declaration order, so the folder and source exist before the cube, and the
// cube before the slice that uses it. The grid comes last.
struct SliceGridScene {
    QTemporaryDir dir;
    TCsvCubeSource source;
    TtvxCube cube;
    TtvxSlice slice;
    RecordingGrid grid;

    explicit SliceGridScene(const char *ACsv = twelveSalesCsv(), int AWidth = 600, int AHeight = 320)
    {
        const QString path = dir.filePath(QStringLiteral("data.csv"));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(ACsv);
        f.close();
        slice.SetCube(&cube);
        source.OpenCube(cube, path);
        grid.resize(AWidth, AHeight);
    }
    // Unbinds the grid while the slice and cube still live, before any member is destroyed.
    ~SliceGridScene() { grid.SetSlice(nullptr); }
    TtvxSliceField *field(const char *AName) { return slice.GetSliceFieldByName(QString::fromLatin1(AName)); }
    // Rows, columns and Sum measures by field name; every total shows.
    void layout(QStringList ARows, QStringList ACols, QStringList AMeasures)
    {
        // Batching the edits lets the slice report them together at EndUpdate. Passing Count as
        // the position appends each field after those already on the axis.
        slice.BeginUpdate();
        slice.SetHideTotalForSingleValue(false);
        for (const QString &r : ARows)
            slice.YAxisContainer()->InsertFieldAtPos(slice.GetSliceFieldByName(r),
                                                     slice.YAxisContainer()->Fields()->Count());
        for (const QString &c : ACols)
            slice.XAxisContainer()->InsertFieldAtPos(slice.GetSliceFieldByName(c),
                                                     slice.XAxisContainer()->Fields()->Count());
        for (const QString &m : AMeasures)
            slice.MeasuresContainer()->AddMeasure(slice.GetSliceFieldByName(m), m, af_Sum);
        // The measures show as the columns' last level.
        if (!AMeasures.isEmpty())
            slice.XAxisContainer()->InsertMeasuresFieldAtPos(slice.XAxisContainer()->Fields()->Count());
        slice.EndUpdate();
    }
    void show()
    {
        grid.SetSlice(&slice);
        grid.show();
        paint();
    }
    // Paints the grid once (laying the headers out) and returns the picture.
    QImage paint()
    {
        // Clearing first keeps only this render's cells. The background colour is a marker that
        // stays wherever the grid fails to draw, which the tests count.
        grid.painter->data.clear();
        grid.painter->axis.clear();
        QImage img(grid.size(), QImage::Format_RGB32);
        img.fill(QColor(255, 0, 255));
        grid.render(&img);
        return img;
    }
    // A point of a zone's client area in grid coordinates.
    static QPoint at(const TZone *AZone, TPoint AClient)
    {
        // Shifts a zone-client point by the zone's client origin. With ClientBounds starting at
        // (120, 40), the client point (3, 9) lands at (123, 49) in the grid.
        const TRect cb = AZone->ClientBounds();
        return QPoint(cb.Left + AClient.X, cb.Top + AClient.Y);
    }
};
