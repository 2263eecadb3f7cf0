#pragma once
// The grid walk's checks of which rows and columns an axis shows and where its totals stand
// (tests/GridWalk.h), read from the visible cells in their order against the cube's records
// (tests/GridWalkOracle.h) and the slice's settings:
// - shown nodes: a node of the last level, or a node folded into one cell, shows when the user
//   did not hide it, no folded node holds it and, while the axis hides zeros, neither it nor a
//   node above it is empty or zero in every visible measure's records (each measure apart where
//   the measures stand on the axis); and no row or column that shows is so;
// - totals: where a node shows cells below it, its total stands before all of them or after
//   all of them as its field (or the measure, where the field takes the place from the measure)
//   says, with its additional totals; it stands nowhere when the field hides totals, when the
//   user hid it, when it stands for a single value of the level below and the slice hides
//   those, or when it is zero and zeros are hidden.

#include <QString>

class TAxisView;
class TRecordOracle;
class TtvxSlice;
struct TGridWalkResult;

// The fault found on the axis of VIEW, or an empty text; each adds what it checked to RESULT.
QString CheckShownNodes(const TtvxSlice &slice, const TAxisView &view, const TRecordOracle &oracle,
                        TGridWalkResult &result);
QString CheckTotalPlaces(const TtvxSlice &slice, const TAxisView &view, const TRecordOracle &oracle,
                         TGridWalkResult &result);
