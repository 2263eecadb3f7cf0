/*
 * Converts between the platform's packed colour values, plain RGB and QColor, and between colour
 * values and their names. System colours resolve through a fixed table indexed by their low byte,
 * so results never depend on the desktop. The two specials map to fixed values. One list of names
 * serves both directions: by value for printing and by case-insensitive name for parsing.
 */
#include "platform/graphics/Color.h"

#include <array>

namespace {

// Classic default desktop scheme, as RGB values ($00BBGGRR); indexed by system colour number.
constexpr std::array<quint32, 31> kSystemColors = {
    0xC8D0D4, // 0 scroll bar
    0xA56E3A, // 1 desktop
    0x6A240A, // 2 active caption
    0x808080, // 3 inactive caption
    0xC8D0D4, // 4 menu
    0xFFFFFF, // 5 window
    0x000000, // 6 window frame
    0x000000, // 7 menu text
    0x000000, // 8 window text
    0xFFFFFF, // 9 caption text
    0xC8D0D4, // 10 active border
    0xC8D0D4, // 11 inactive border
    0x808080, // 12 application work space
    0x6A240A, // 13 highlight
    0xFFFFFF, // 14 highlight text
    0xC8D0D4, // 15 button face
    0x808080, // 16 button shadow
    0x808080, // 17 grey text
    0x000000, // 18 button text
    0xC8D0D4, // 19 inactive caption text
    0xFFFFFF, // 20 button highlight
    0x404040, // 21 3D dark shadow
    0xC8D0D4, // 22 3D light
    0x000000, // 23 info text
    0xE1FFFF, // 24 info background
    0xB5B5B5, // 25 (unnamed)
    0x800000, // 26 hot light
    0xF0CAA6, // 27 gradient active caption
    0xC0C0C0, // 28 gradient inactive caption
    0x6A240A, // 29 menu highlight
    0xC8D0D4, // 30 menu bar
};

struct NamedColor {
    TColor value;
    const char *name;
};

// clLtGray and clDkGray share values with clSilver and clGray, so they print under those names.
constexpr NamedColor kNames[] = {
    {clBlack, "clBlack"}, {clMaroon, "clMaroon"}, {clGreen, "clGreen"}, {clOlive, "clOlive"},
    {clNavy, "clNavy"}, {clPurple, "clPurple"}, {clTeal, "clTeal"}, {clGray, "clGray"},
    {clSilver, "clSilver"}, {clRed, "clRed"}, {clLime, "clLime"}, {clYellow, "clYellow"},
    {clBlue, "clBlue"}, {clFuchsia, "clFuchsia"}, {clAqua, "clAqua"}, {clWhite, "clWhite"},
    {clMoneyGreen, "clMoneyGreen"}, {clSkyBlue, "clSkyBlue"}, {clCream, "clCream"},
    {clMedGray, "clMedGray"},
    {clScrollBar, "clScrollBar"}, {clBackground, "clBackground"},
    {clActiveCaption, "clActiveCaption"}, {clInactiveCaption, "clInactiveCaption"},
    {clMenu, "clMenu"}, {clWindow, "clWindow"}, {clWindowFrame, "clWindowFrame"},
    {clMenuText, "clMenuText"}, {clWindowText, "clWindowText"}, {clCaptionText, "clCaptionText"},
    {clActiveBorder, "clActiveBorder"}, {clInactiveBorder, "clInactiveBorder"},
    {clAppWorkSpace, "clAppWorkSpace"}, {clHighlight, "clHighlight"},
    {clHighlightText, "clHighlightText"}, {clBtnFace, "clBtnFace"}, {clBtnShadow, "clBtnShadow"},
    {clGrayText, "clGrayText"}, {clBtnText, "clBtnText"},
    {clInactiveCaptionText, "clInactiveCaptionText"}, {clBtnHighlight, "clBtnHighlight"},
    {cl3DDkShadow, "cl3DDkShadow"}, {cl3DLight, "cl3DLight"}, {clInfoText, "clInfoText"},
    {clInfoBk, "clInfoBk"}, {clHotLight, "clHotLight"},
    {clGradientActiveCaption, "clGradientActiveCaption"},
    {clGradientInactiveCaption, "clGradientInactiveCaption"},
    {clMenuHighlight, "clMenuHighlight"}, {clMenuBar, "clMenuBar"},
    {clNone, "clNone"}, {clDefault, "clDefault"},
};

} // namespace

bool IsSystemColor(TColor c)
{
    // Only the top byte decides: clBtnFace ($FF00000F) and $8000000F are both system colours,
    // while clNone ($1FFFFFFF) and clDefault ($20000000) are not.
    const quint32 high = c & 0xFF000000u;
    return high == 0xFF000000u || high == 0x80000000u;
}

quint32 ColorToRGB(TColor c)
{
    if (IsSystemColor(c)) {
        // The low byte picks the entry, so clBtnFace gives index 15. Numbers past the table's 31
        // entries resolve to black.
        const quint32 index = c & 0xFFu;
        return index < kSystemColors.size() ? kSystemColors[index] : 0;
    }
    // These checks come after the system test, which neither special passes.
    if (c == clDefault)
        return kSystemColors[5];
    if (c == clNone)
        return 0;
    // A plain colour just drops its top byte.
    return c & 0x00FFFFFFu;
}

TColor RGBToColor(int r, int g, int b)
{
    // Each component is cut to 8 bits, so 256 gives 0 and -1 gives 255. RGBToColor(255, 0, 0) is
    // $0000FF, which is clRed.
    return TColor(r & 0xFF) | (TColor(g & 0xFF) << 8) | (TColor(b & 0xFF) << 16);
}

void SplitRGB(TColor c, int &r, int &g, int &b)
{
    const quint32 rgb = ColorToRGB(c);
    // Red is the low byte of $00BBGGRR.
    r = int(rgb & 0xFF);
    g = int((rgb >> 8) & 0xFF);
    b = int((rgb >> 16) & 0xFF);
}

QColor ToQColor(TColor c)
{
    int r, g, b;
    SplitRGB(c, r, g, b);
    return QColor(r, g, b);
}

TColor FromQColor(const QColor &c)
{
    // Alpha is dropped.
    return RGBToColor(c.red(), c.green(), c.blue());
}

QString ColorToString(TColor c)
{
    for (const NamedColor &n : kNames)
        if (n.value == c)
            return QString::fromLatin1(n.name);
    // The fallback is "$" followed by eight uppercase hex digits: $123456 prints as $00123456.
    return QLatin1Char('$') + QStringLiteral("%1").arg(c, 8, 16, QLatin1Char('0')).toUpper();
}

bool IdentToColor(const QString &name, TColor &c)
{
    // Matching ignores case, so "CLRED" is found. When nothing matches, c is left untouched.
    for (const NamedColor &n : kNames)
        if (name.compare(QLatin1String(n.name), Qt::CaseInsensitive) == 0) {
            c = n.value;
            return true;
        }
    return false;
}
