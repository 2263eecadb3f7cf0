/*
 * Checks the colour helpers. TColor keeps red in its low byte, and system colours such as
 * clBtnFace, also written as 0x8000000F, resolve to fixed values. The HLS conversions are checked
 * for round trips within 2 per channel and for zero saturation on grey. LighterBy and DarkerBy are
 * checked to shift luminance, stopping at the ends of the range.
 */
#include "platform/graphics/Color.h"
#include "platform/graphics/GraphUtil.h"

#include <gtest/gtest.h>

TEST(ColorToRGB, ResolvesNamedAndSystemColours)
{
    // Expected values are in TColor byte order: clRed gives 0x0000FF with red in the low byte.
    // 0x8000000F resolves like clBtnFace, and a plain value such as 0x00EBFFFF passes through
    // unchanged.
    struct Case {
        TColor color;
        quint32 rgb;
    } cases[] = {
        {clRed, 0x0000FF},       {clBlue, 0xFF0000},        {clWhite, 0xFFFFFF},
        {clBtnFace, 0xC8D0D4},   {0x8000000F, 0xC8D0D4},    {clHighlight, 0x6A240A},
        {clHighlightText, 0xFFFFFF}, {clWindow, 0xFFFFFF},  {clBtnShadow, 0x808080},
        {0x00EBFFFF, 0xEBFFFF},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ColorToRGB(c.color), c.rgb) << std::hex << c.color;
}

TEST(ColorToRGB, SplitsRedFromTheLowByte)
{
    int r, g, b;
    // RGBToColor and SplitRGB undo each other, with red going into and coming out of the low byte.
    SplitRGB(RGBToColor(10, 20, 30), r, g, b);
    EXPECT_EQ(r, 10);
    EXPECT_EQ(g, 20);
    EXPECT_EQ(b, 30);
    EXPECT_EQ(ToQColor(clRed), QColor(255, 0, 0));
    // ToQColor reorders the channels: the stored 0xC8D0D4 becomes red D4, green D0, blue C8.
    EXPECT_EQ(ToQColor(clBtnFace), QColor(0xD4, 0xD0, 0xC8));
}

TEST(ColorHLS, RoundTripsAndShiftsLuminance)
{
    // HLS is kept in integers and loses precision, so each channel may come back up to 2 off.
    for (quint32 rgb : {0x000000u, 0xFFFFFFu, 0x0000FFu, 0x336699u, 0xC8D0D4u}) {
        int h, l, s;
        ColorRGBToHLS(rgb, h, l, s);
        const quint32 back = ColorHLSToRGB(h, l, s);
        int r1, g1, b1, r2, g2, b2;
        SplitRGB(rgb, r1, g1, b1);
        SplitRGB(back, r2, g2, b2);
        EXPECT_NEAR(r1, r2, 2) << std::hex << rgb;
        EXPECT_NEAR(g1, g2, 2);
        EXPECT_NEAR(b1, b2, 2);
    }
    int h, l, s;
    ColorRGBToHLS(0x808080, h, l, s);
    EXPECT_EQ(s, 0);
    EXPECT_EQ(LighterBy(clWhite, 40), clWhite);  // luminance stops at 240
    EXPECT_EQ(DarkerBy(clBlack, 40), clBlack);
    int h2, l2, s2;
    // Darkening the grey by 50 lowers the luminance l read for 0x808080 by exactly 50, since the
    // middle of the range needs no clamping.
    ColorRGBToHLS(ColorToRGB(DarkerBy(0x808080, 50)), h2, l2, s2);
    EXPECT_EQ(l2, l - 50);
}
