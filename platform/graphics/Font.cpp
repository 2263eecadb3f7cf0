#include "platform/graphics/Font.h"

#include "platform/graphics/Rect.h"

TFont::TFont() : m_name(QStringLiteral("Tahoma")), m_height(-11), m_color(clWindowText) {}

TFont::TFont(const TFont &other)
    : m_name(other.m_name), m_height(other.m_height), m_style(other.m_style), m_color(other.m_color),
      m_charset(other.m_charset), m_pitch(other.m_pitch)
{
}

TFont &TFont::operator=(const TFont &other)
{
    Assign(other);
    return *this;
}

void TFont::Assign(const TFont &other)
{
    if (this == &other)
        return;
    const bool same = m_name == other.m_name && m_height == other.m_height && m_style == other.m_style
                      && m_color == other.m_color && m_charset == other.m_charset && m_pitch == other.m_pitch;
    m_name = other.m_name;
    m_height = other.m_height;
    m_style = other.m_style;
    m_color = other.m_color;
    m_charset = other.m_charset;
    m_pitch = other.m_pitch;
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
    if (v != m_name) {
        m_name = v;
        Changed();
    }
}

void TFont::SetHeight(int v)
{
    if (v != m_height) {
        m_height = v;
        Changed();
    }
}

int TFont::Size() const
{
    return -MulDiv(m_height, 72, ScreenPixelsPerInch);
}

void TFont::SetSize(int points)
{
    SetHeight(-MulDiv(points, ScreenPixelsPerInch, 72));
}

void TFont::SetStyle(TFontStyles v)
{
    if (v != m_style) {
        m_style = v;
        Changed();
    }
}

void TFont::SetColor(TColor v)
{
    if (v != m_color) {
        m_color = v;
        Changed();
    }
}

void TFont::SetCharset(TFontCharset v)
{
    if (v != m_charset) {
        m_charset = v;
        Changed();
    }
}

void TFont::SetPitch(TFontPitch v)
{
    if (v != m_pitch) {
        m_pitch = v;
        Changed();
    }
}

QFont TFont::ToQFont() const
{
    QFont f(m_name.isEmpty() ? QStringLiteral("Tahoma") : m_name);
    // A positive height counts the internal leading as well; take the usual share for the glyphs.
    int px = m_height < 0 ? -m_height : (m_height * 4 + 2) / 5;
    if (px <= 0)
        px = 11;
    f.setPixelSize(px);
    f.setBold(m_style & fsBold);
    f.setItalic(m_style & fsItalic);
    f.setUnderline(m_style & fsUnderline);
    f.setStrikeOut(m_style & fsStrikeOut);
    if (m_pitch == fpFixed)
        f.setFixedPitch(true);
    f.setStyleStrategy(QFont::NoAntialias);
    return f;
}
