#pragma once
// The grid walk's checks of the live grid against itself and against the cube's records
// (tests/GridWalk.h), with no other slice beside it:
// - marks: a node the user hid shows in no column or row; a folded node shows none of its
//   children (an empty member stands for its folded parent);
// - order: the children of every node come in the order the axis's sort type and each
//   level's sort direction give: their own order, or the values of the other axis's grand
//   total or of its recorded cell, computed from the records (tests/GridWalkOracle.h), ties
//   and cells without records as the sort takes them;
// - shown nodes and totals (tests/GridWalkPlaces.h): the rows and columns that show are those the
//   marks and the records leave, and each total stands where its settings put it;
// - captions (tests/GridWalkCaptions.h): every header reads the caption of its member, total or
//   measure;
// - cells: every visible cell shows the value its records give (a calculated measure of the
//   walk's start: its formula over them) and reads the text that value gives: the percentage
//   or rank its records give, or the value as its format writes it; or it is counted with the
//   reason why it cannot be computed apart from the slice.

#include <QString>

class TtvxCube;
class TtvxSlice;
struct TGridWalkResult;
struct TWalkFormulas;

// The fault found, or an empty text; adds the cells and orders checked to RESULT. FORMULAS: the
// calculated measures of the walk's start, nullptr for none.
QString CheckLiveGrid(const TtvxSlice &live, TtvxCube &cube, TGridWalkResult &result,
                      const TWalkFormulas *formulas = nullptr);
