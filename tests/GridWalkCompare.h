#pragma once
// The grid walk's check of a slice against its own layout: a fresh slice on the same cube
// takes every setting of the live one, loads the live one's saved layout (filters too) and
// must show the same grid.
//
// Cells are matched by their header texts (with the keys of the nodes behind them, so that
// two values of one caption stay apart), never by position, and every cell the two share
// must show the same value and text. The two must have the same columns and rows in the same
// order, except where the layout does not say what the live slice shows:
// - a node's own fold or hide mark (a layout keeps each field's folding, not each node's);
//   a level whose nodes are all folded or all open has a field that says so, and a difference
//   there is a fault;
// - an axis sorted by values whose key differs: the live slice keeps the key it recorded, a
//   loaded layout takes it from the saved selection. Sorted alike by the same key, the two
//   must show one order; and each axis's sort type and each field's direction must be the
//   same in both (a layout that loses one fails even where the order happens to agree).
// Each comparison that such a cause explained is counted per cause.
//
// Where a level is folded whole while a value filter leaves values out, the layout must hold
// the fold whatever the filters do next: a fresh slice opened from it with its filters and then
// cleared of them shows the same rows and columns as one opened from it without them.

#include <QString>
#include <QStringList>

class TtvxCube;
class TtvxSlice;
struct TGridWalkResult;

// Compares LIVE with a fresh slice of CUBE; the fault found, or an empty text. Adds the
// comparison, its cells and its explained differences to RESULT.
QString CompareWithFreshSlice(TtvxSlice &live, TtvxCube &cube, TGridWalkResult &result);

// The ids of a grid's columns and rows and the text of each cell, to compare a grid with what
// it showed before a step.
struct TGridPicture {
    QStringList Columns, Rows;
    QStringList Texts; // row by row
};
TGridPicture PictureOf(const TtvxSlice &slice);
// The fault when AFTER is not BEFORE with its columns and rows swapped, or an empty text.
QString CompareTransposed(const TGridPicture &before, const TGridPicture &after);
