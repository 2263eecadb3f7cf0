/*
 * Holds a font's attributes and turns them into a QFont with a pixel size. OnChange is called
 * whenever a setter or Assign actually changes something; setting the current value stays silent.
 */
#include "platform/graphics/Font.h"

#include "platform/graphics/Rect.h"

TFont::TFont() : FName(QStringLiteral("Tahoma")), FHeight(-11), FColor(clWindowText) {}

// OnChange is not copied, so a copy starts with no listener.
TFont::TFont(const TFont &other)
    : FName(other.FName), FHeight(other.FHeight), FStyle(other.FStyle), FColor(other.FColor),
      FCharset(other.FCharset), FPitch(other.FPitch)
{
}

TFont &TFont::operator=(const TFont &other)
{
    // Assignment goes through Assign, so it may fire this object's OnChange, which it keeps.
    Assign(other);
    return *this;
}

void TFont::Assign(const TFont &other)
{
    if (this == &other)
        return;
    // Equality is taken before overwriting, so one notification covers the whole assignment and
    // none fires when nothing differs.
    const bool same = FName == other.FName && FHeight == other.FHeight && FStyle == other.FStyle
                      && FColor == other.FColor && FCharset == other.FCharset && FPitch == other.FPitch;
    FName = other.FName;
    FHeight = other.FHeight;
    FStyle = other.FStyle;
    FColor = other.FColor;
    FCharset = other.FCharset;
    FPitch = other.FPitch;
    if (!same)
        Changed();
}

void TFont::Changed()
{
    if (OnChange)
        OnChange(this);
}

void TFont::SetName(const QString &v)
{
    if (v != FName) {
        FName = v;
        Changed();
    }
}

void TFont::SetHeight(int v)
{
    if (v != FHeight) {
        FHeight = v;
        Changed();
    }
}

int TFont::Size() const
{
    // At the fixed 96 pixels per inch, a height of -16 gives 12 points, and SetSize(12) gives a
    // height of -16.
    return -MulDiv(FHeight, 72, ScreenPixelsPerInch);
}

void TFont::SetSize(int points)
{
    SetHeight(-MulDiv(points, ScreenPixelsPerInch, 72));
}

void TFont::SetStyle(TFontStyles v)
{
    if (v != FStyle) {
        FStyle = v;
        Changed();
    }
}

void TFont::SetColor(TColor v)
{
    if (v != FColor) {
        FColor = v;
        Changed();
    }
}

void TFont::SetCharset(TFontCharset v)
{
    if (v != FCharset) {
        FCharset = v;
        Changed();
    }
}

void TFont::SetPitch(TFontPitch v)
{
    if (v != FPitch) {
        FPitch = v;
        Changed();
    }
}

QFont TFont::ToQFont() const
{
    QFont f(FName.isEmpty() ? QStringLiteral("Tahoma") : FName);
    // A positive height counts the internal leading as well; take the usual share for the glyphs.
    int px = FHeight < 0 ? -FHeight : (FHeight * 4 + 2) / 5;
    if (px <= 0)
        px = 11;
    f.setPixelSize(px);
    f.setBold(FStyle & fsBold);
    f.setItalic(FStyle & fsItalic);
    f.setUnderline(FStyle & fsUnderline);
    f.setStrikeOut(FStyle & fsStrikeOut);
    if (FPitch == fpFixed)
        f.setFixedPitch(true);
    // Antialiasing is off to match the canvas's pixel-exact text.
    f.setStyleStrategy(QFont::NoAntialias);
    return f;
}
