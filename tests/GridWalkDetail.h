#pragma once
// The grid walk's check of the window that lists a data cell's records (tests/GridWalk.h): it
// lists the cell the user double-clicked, and its rows, read as the user reads them, are the
// records of that cell computed from the cube (tests/GridWalkOracle.h), each once.

#include <QPoint>
#include <QString>

class QDialog;
class TtvxCube;
class TtvxDetailGrid;
class TtvxSlice;
struct TGridWalkResult;

// The grid of DIALOG when it is the window of a cell's records, else nullptr.
const TtvxDetailGrid *DetailGridOf(const QDialog &dialog);

// The fault found in DIALOG, or an empty text; nothing when DIALOG is another window. CELL: the
// column and row of the cell double-clicked, or (-1, -1) when the walk did not aim at one (the
// window's own cell is read then). Counts the window in RESULT.
QString CheckDetailWindow(QDialog &dialog, const TtvxSlice &slice, TtvxCube &cube, QPoint cell,
                          TGridWalkResult &result);
