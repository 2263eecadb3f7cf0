#pragma once
// Shared types of the report layer. Report units are 1/96 inch (screen pixels),
// so that sizes set in a grid carry over unchanged; pages are sized in millimetres.

#include "platform/graphics/Color.h"
#include "platform/rtl/Exception.h"

#include <QtGlobal>

constexpr double rpxUnitsPerInch = 96.0;
constexpr double rpxUnitsPerMm = rpxUnitsPerInch / 25.4;

enum TrpxHAlign : quint8 { haLeft, haRight, haCenter, haBlock };
enum TrpxVAlign : quint8 { vaTop, vaBottom, vaCenter };

// Frame sides, or-ed into TrpxFrame::Typ; 15 is a full frame.
enum TrpxFrameLine : quint8 { ftLeft = 1, ftRight = 2, ftTop = 4, ftBottom = 8, ftAll = 15 };
enum TrpxFrameStyle : quint8 { frsSolid, frsDot };

struct TrpxFrame {
    quint8 Typ = 0;
    TColor Color = clBlack;
    double Width = 1;
    TrpxFrameStyle Style = frsSolid;
    bool operator==(const TrpxFrame &) const = default;
};

enum TrpxStretchMode : quint8 { smDontStretch, smActualHeight, smMaxHeight };

// Designer restrictions of an object, or-ed.
enum TrpxRestriction : quint8 { rfDontMove = 1, rfDontSize = 2, rfDontEdit = 4, rfDontDelete = 8 };

// The edges of its band a view keeps its place against, or-ed, when the page is wider
// or narrower than the band was designed: the left edge alone (the default) keeps it
// where it is, the right edge alone moves it with that edge, both stretch it.
enum TrpxAnchor : quint8 { akLeft = 1, akRight = 2 };

// What the prepared pages do when the engine asks for a new page.
enum TrpxAddPageAction : quint8 { apWriteOver, apAdd };

struct TrpxPoint {
    double X = 0, Y = 0;
    bool operator==(const TrpxPoint &) const = default;
};

// A report file or a report value that cannot be read, or a report that cannot be prepared.
QUELVA_DECLARE_EXCEPTION(ERpxError, Exception)
