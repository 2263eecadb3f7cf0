#pragma once
// The grid walk's check of the header captions (tests/GridWalk.h): every header cell of an axis
// reads the caption of what it stands for, told apart from the slice (tests/GridWalkOracle.h): a
// member's (its value as its records give it, a date or time part read off their own date, a
// group's, Other's); a total's (the text of totals, its member's caption, or both, as the axis
// shows its totals, and the aggregate of an additional total); the grand total's and a measure's.

#include <QString>

class TAxisView;
class TRecordOracle;
class TtvxSlice;
struct TGridWalkResult;

// The fault found on the axis of VIEW, or an empty text; adds the captions read to RESULT.
QString CheckCaptions(const TtvxSlice &slice, const TAxisView &view, const TRecordOracle &oracle,
                      TGridWalkResult &result);
