#pragma once
// The grid walk's checks of which rows and columns an axis shows (tests/GridWalk.h), read from
// the visible cells against the cube's records (tests/GridWalkOracle.h) and the nodes' marks: a
// node of the last level, or a node folded into one cell, shows when the user did not hide it,
// no folded node holds it and, while the axis hides zeros, neither it nor a node above it is
// empty or zero in every visible measure's records (each measure apart where the measures stand
// on the axis); and no row or column that shows is so.

#include <QString>

class TAxisView;
class TRecordOracle;
class TtvxSlice;
struct TGridWalkResult;

// The fault found on the axis of VIEW, or an empty text; adds the nodes checked to RESULT.
QString CheckShownNodes(const TtvxSlice &slice, const TAxisView &view, const TRecordOracle &oracle,
                        TGridWalkResult &result);
