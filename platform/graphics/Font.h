#pragma once
// Font, pen and brush of a canvas: the drawing attributes the views set.

#include "platform/graphics/Color.h"

#include <QFont>
#include <QString>
#include <functional>

// Font style flags, stored as bits: bold 1, italic 2, underline 4, strike-out 8.
enum TFontStyle : quint8 { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };
using TFontStyles = quint8;
enum TFontPitch : quint8 { fpDefault = 0, fpVariable = 1, fpFixed = 2 };
using TFontCharset = quint8;
constexpr TFontCharset DEFAULT_CHARSET = 1;

// Screen resolution used for point sizes; fixed so that output never depends on the desktop.
constexpr int ScreenPixelsPerInch = 96;

class TFont {
public:
    TFont();
    TFont(const TFont &other);
    TFont &operator=(const TFont &other);

    void Assign(const TFont &other);

    QString Name() const { return FName; }
    void SetName(const QString &v);
    // Height in pixels: negative for the character height, the platform convention.
    int Height() const { return FHeight; }
    void SetHeight(int v);
    int Size() const;
    void SetSize(int points);
    TFontStyles Style() const { return FStyle; }
    void SetStyle(TFontStyles v);
    TColor Color() const { return FColor; }
    void SetColor(TColor v);
    TFontCharset Charset() const { return FCharset; }
    void SetCharset(TFontCharset v);
    TFontPitch Pitch() const { return FPitch; }
    void SetPitch(TFontPitch v);

    QFont ToQFont() const;

    // Fired after every effective change.
    std::function<void(TFont *)> OnChange;

private:
    void Changed();

    QString FName;
    int FHeight;
    TFontStyles FStyle = 0;
    TColor FColor;
    TFontCharset FCharset = DEFAULT_CHARSET;
    TFontPitch FPitch = fpDefault;
};

enum TPenStyle : quint8 { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear };
enum TPenMode : quint8 { pmCopy, pmXor, pmNot, pmNotXor };

struct TPen {
    TColor Color = clBlack;
    int Width = 1;
    TPenStyle Style = psSolid;
    TPenMode Mode = pmCopy;
};

enum TBrushStyle : quint8 { bsSolid, bsClear };

struct TBrush {
    TColor Color = clWhite;
    TBrushStyle Style = bsSolid;
};
