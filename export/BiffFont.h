#pragma once

#include "export/BiffObject.h"

#include <QString>

enum TBiffFontEscapement : quint16 { feNone, feSuperScript, feSubScript };
enum TBiffFontFamily : quint8 { ffNone, ffRoman, ffSwiss, ffModern, ffScript, ffDecorative };

struct TBiffFontData {
    quint16 Height = 240;  // twips
    quint16 Options = 0;   // 2 italic, 8 strike-out
    quint16 Color = 0;     // palette index
    quint16 Weight = 400;
    TBiffFontEscapement Esc = feNone;
    quint8 Underline = 0;
    TBiffFontFamily Family = ffNone;
    quint8 Charset = 0;
    bool operator==(const TBiffFontData &) const = default;
};

class TBiffFont : public TBiffObject {
public:
    TBiffFontData Data;
    QString Name = QStringLiteral("Arial");
    int FontIndex = -1;
    qint64 NextSame = -1; // next font of the list with the same hash

    // One-at-a-time hash of the data followed by the UTF-16 bytes of the name.
    quint32 GetHashCode() const;
    bool Equals(const TBiffFont &other) const { return Data == other.Data && Name == other.Name; }
    void Flush(TBiffStream &stream) override;
};
