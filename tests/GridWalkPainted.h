#pragma once
// What the slice grid paints, read from its painting (tests/GridWalk.h): the grid is rendered onto
// a device that keeps each text drawn and where it stands, and every visible data cell must show
// the text the slice gives it, every visible header cell its caption. A text too wide for its
// column is cut short with an ellipsis; a cell too narrow or too low for any letter, one cut off at
// the zone's edge, and one whose rule draws a bar or icons in place of the value may show none; a
// header too low for every line of its caption shows its first lines.

#include <QRect>
#include <QString>

#include <vector>

class TtvxSliceDataZone;
class TtvxSliceGrid;
struct TGridWalkResult;

// A visible data cell: its column and row and where the grid paints it, in the grid's coordinates.
struct TDataCellPlace {
    int Col = -1, Row = -1;
    QRect Rect;
};

// The visible cells of ZONE, from the first visible row and column on, each as tall and wide as
// its row and column, from the top left corner of the zone's client area.
std::vector<TDataCellPlace> VisibleDataCells(const TtvxSliceDataZone &zone);

// The fault found, or an empty text; counts the cells and captions read in RESULT.
QString CheckPaintedCells(TtvxSliceGrid &grid, TGridWalkResult &result);
