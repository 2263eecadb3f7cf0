#pragma once
// Shared types of the report layer. Report units are 1/96 inch (screen pixels),
// so that sizes set in a grid carry over unchanged; pages are sized in millimetres.

#include "platform/graphics/Color.h"
#include "platform/rtl/Exception.h"

#include <QString>
#include <QtGlobal>

constexpr double rpxUnitsPerInch = 96.0;
constexpr double rpxUnitsPerMm = rpxUnitsPerInch / 25.4;

// A report file or a report value that cannot be read, or a report that cannot be prepared.
QUELVA_DECLARE_EXCEPTION(ERpxError, Exception)

// The largest number a report property holds either way; a file's number beyond it (or one
// that is not finite) is no number the reader takes.
constexpr double rpxMaxNumber = 1e9;

// The values a numeric property of a report object takes, from Min to Max. A checked
// property has one range, and whatever sets it (the report reader, the designer's inspector,
// code) checks a value against it before the object stores it: a value one of them refuses
// never reaches a template that another would then refuse to read.
struct TrpxRange {
    double Min = -rpxMaxNumber, Max = rpxMaxNumber;

    bool Holds(double AValue) const { return AValue >= Min && AValue <= Max; } // not NaN
    // Raises ERpxError naming the property and the values it takes, for a value outside.
    void Check(const QString &AProperty, double AValue) const;
    // Stores AValue in AField once the range holds it; raises as Check does, AField unchanged.
    template <class T>
    void Store(const QString &AProperty, T &AField, T AValue) const
    {
        Check(AProperty, double(AValue));
        AField = AValue;
    }
};

// Why a report file cannot hold the property AProperty as AText, in the inspector's words;
// empty when it can. An XML file carries no control character below U+0020 but tab, line
// feed and carriage return, neither U+FFFE nor U+FFFF, and no half of a surrogate pair: the
// writer would drop them. A name (AName) holds no control character and no non-character
// at all. The message names the character and shows each one refused as "<U+000B>".
QString rpxCharacterFault(const QString &AProperty, const QString &AText, bool AName);
// The same refusal of what AWhat names ("El nombre de estilo"): "AWhat no acepta '...': lleva
// ...", or empty when a report file holds AText.
QString rpxTextFault(const QString &AWhat, const QString &AText, bool AName);

// The place and size of a report view, in report units.
constexpr TrpxRange rpxPositions{-rpxMaxNumber, rpxMaxNumber};

enum TrpxHAlign : quint8 { haLeft, haRight, haCenter, haBlock };
enum TrpxVAlign : quint8 { vaTop, vaBottom, vaCenter };

// Frame sides, or-ed into TrpxFrame::Typ; 15 is a full frame.
enum TrpxFrameLine : quint8 { ftLeft = 1, ftRight = 2, ftTop = 4, ftBottom = 8, ftAll = 15 };
enum TrpxFrameStyle : quint8 { frsSolid, frsDot };

// The sides a frame draws, its line widths in report units and its styles.
constexpr TrpxRange rpxFrameSides{0, ftAll};
constexpr TrpxRange rpxFrameWidths{0, 100};
constexpr TrpxRange rpxFrameStyles{frsSolid, frsDot};

struct TrpxFrame {
    quint8 Typ = 0;
    TColor Color = clBlack;
    double Width = 1;
    TrpxFrameStyle Style = frsSolid;
    bool operator==(const TrpxFrame &) const = default;
    // Raises ERpxError, naming the part as APrefix + ".Width" and so on, for sides, a width
    // or a style outside their ranges.
    void Check(const QString &APrefix) const;
};

enum TrpxStretchMode : quint8 { smDontStretch, smActualHeight, smMaxHeight };

// Designer restrictions of an object, or-ed.
enum TrpxRestriction : quint8 { rfDontMove = 1, rfDontSize = 2, rfDontEdit = 4, rfDontDelete = 8 };

// The edges of its band a view keeps its place against, or-ed, when the page is wider
// or narrower than the band was designed: the left edge alone (the default) keeps it
// where it is, the right edge alone moves it with that edge, both stretch it.
enum TrpxAnchor : quint8 { akLeft = 1, akRight = 2 };
constexpr TrpxRange rpxAnchors{akLeft, akLeft | akRight};

// What the prepared pages do when the engine asks for a new page.
enum TrpxAddPageAction : quint8 { apWriteOver, apAdd };

struct TrpxPoint {
    double X = 0, Y = 0;
    bool operator==(const TrpxPoint &) const = default;
};
