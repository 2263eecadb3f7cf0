/*
 * Declares the unpacked data of a cell-format record and the record object that writes it.
 * TBiffXfData holds the fields with their defaults. TBiffXF::Body packs them into 20 bytes,
 * GetHashCode hashes those bytes plus some raw fields, and Equals compares whole structs, so equal
 * data always gives an equal hash.
 */
#pragma once

#include "export/BiffObject.h"

enum TBiffXFHAlign : quint8 { xfhaGeneral, xfhaLeft, xfhaCentered, xfhaRight, xfhaFilled, xfhaJustified, xfhaCAS, xfhaDistributed };
enum TBiffXFVAlign : quint8 { xfvaTop, xfvaCentered, xfvaBottom, xfvaJustified, xfvaDistributed };
enum TBiffXFTextDir : quint8 { xftdAuto, xftdLTR, xftdRTL };
enum TBiffLineStyle : quint8 {
    lsNone, lsThin, lsMedium, lsDashed, lsDotted, lsThick, lsDouble, lsHair, lsMediumDashed,
    lsThinDashDotted, lsMediumDashDotted, lsThinDashDotDotted, lsMediumDashDotDotted, lsSlantedMediumDashDotted
};

struct TBiffLine {
    TBiffLineStyle Style = lsNone;
    quint8 Color = 0; // palette index
    bool operator==(const TBiffLine &) const = default;
};

struct TBiffXfData {
    quint16 Font = 0;
    quint16 Format = 0;
    quint8 Prot = 1;        // 1 locked, 2 hidden, 4 style XF
    // Body keeps only 12 bits of Parent, and 4095 is the largest value they hold.
    quint16 Parent = 4095;
    TBiffXFHAlign HAlign = xfhaLeft;
    bool WordWrap = true;
    TBiffXFVAlign VAlign = xfvaTop;
    bool Justify = false;
    quint8 Rotation = 0;
    quint8 Indent = 0;
    bool Shrink = false;
    TBiffXFTextDir Direction = xftdAuto;
    quint8 UsedAttrs = 0;   // attribute groups this XF sets
    TBiffLine L, T, R, B, D;
    bool LTRB = false, LBRT = false;
    quint8 Patt = 0;
    quint8 PattColor = 0;
    quint8 PattBgColor = 0;
    // Compares every field, including bits that Body masks away, so Equals can tell apart two
    // records whose bodies match.
    bool operator==(const TBiffXfData &) const = default;
};

class TBiffXF : public TBiffObject {
public:
    TBiffXfData Data;
    int XfIndex = -1;
    qint64 NextSame = -1; // next XF of the list with the same hash

    // The 20 bytes of the XF record.
    QByteArray Body() const;
    quint32 GetHashCode() const;
    bool Equals(const TBiffXF &other) const { return Data == other.Data; }
    void Flush(TBiffStream &stream) override;
};
