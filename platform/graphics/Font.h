#pragma once
// Font, pen and brush of a canvas, in the original platform's terms.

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

    QString Name() const { return m_name; }
    void SetName(const QString &v);
    // Height in pixels: negative for the character height, the platform convention.
    int Height() const { return m_height; }
    void SetHeight(int v);
    int Size() const;
    void SetSize(int points);
    TFontStyles Style() const { return m_style; }
    void SetStyle(TFontStyles v);
    TColor Color() const { return m_color; }
    void SetColor(TColor v);
    TFontCharset Charset() const { return m_charset; }
    void SetCharset(TFontCharset v);
    TFontPitch Pitch() const { return m_pitch; }
    void SetPitch(TFontPitch v);

    QFont ToQFont() const;

    // Fired after every effective change.
    std::function<void(TFont *)> OnChange;

private:
    void Changed();

    QString m_name;
    int m_height;
    TFontStyles m_style = 0;
    TColor m_color;
    TFontCharset m_charset = DEFAULT_CHARSET;
    TFontPitch m_pitch = fpDefault;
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
