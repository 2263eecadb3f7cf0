/*
 * Tests FillGradientRect's numbered gradient kinds on a 100 x 50 image. fill() paints a
 * red-to-blue gradient over the whole image through a canvas and fails the test if the call
 * returns false. distance() sums the per-channel differences between a pixel and an expected
 * colour. Each sample checks one kind at one point within a tolerance, and checks that
 * GradientColorAt, which needs no drawing, matches the painted pixel exactly. Kind 13 and an empty
 * rectangle are refused.
 */
#include "platform/graphics/GraphUtil.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

QImage fill(int kind, TColor c1, TColor c2, int w = 100, int h = 50)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::black);
    QPainter p(&img);
    TCanvas canvas(&p);
    // EXPECT rather than ASSERT: a refused fill still returns the black image, so later checks
    // show what was left.
    EXPECT_TRUE(FillGradientRect(canvas, TRect(0, 0, w, h), c1, c2, kind));
    p.end();
    return img;
}

int distance(QRgb a, QColor b)
{
    // Manhattan distance over the three channels: (252,0,2) against (255,0,0) gives 3+0+2 = 5.
    return std::abs(qRed(a) - b.red()) + std::abs(qGreen(a) - b.green()) + std::abs(qBlue(a) - b.blue());
}

} // namespace

TEST(FillGradientRect, CentreKindHasSecondColourInTheMiddle)
{
    // Kind 12 puts the second colour at the centre (50,25) and the first at the corners; three
    // corners may differ by up to 20.
    const QImage img = fill(12, clRed, clBlue);
    EXPECT_EQ(QColor(img.pixel(50, 25)), QColor(0, 0, 255));
    EXPECT_EQ(QColor(img.pixel(0, 0)), QColor(255, 0, 0));
    for (QPoint corner : {QPoint(99, 0), QPoint(0, 49), QPoint(99, 49)})
        EXPECT_LE(distance(img.pixel(corner), QColor(255, 0, 0)), 20) << corner.x() << "," << corner.y();
}

TEST(FillGradientRect, KindsTable)
{
    const QColor c1(255, 0, 0), c2(0, 0, 255);
    // Samples sit at the ends of each kind. Kind 0, for example, starts at c1 at x = 0 but reaches
    // only (2,0,252) at x = 99, not pure c2.
    struct Sample {
        int kind;
        QPoint at;
        QColor expected;
    } samples[] = {
        {0, {0, 25}, c1},  {0, {99, 25}, QColor(2, 0, 252)}, {1, {50, 0}, c1},     {2, {0, 10}, c1},
        {2, {50, 10}, c2}, {3, {10, 25}, c2},                {4, {0, 0}, c1},      {5, {99, 0}, c1},
        {6, {0, 49}, c2},  {8, {0, 0}, c1},                  {9, {99, 0}, QColor(252, 0, 2)},
        {11, {0, 49}, QColor(252, 0, 2)},
    };
    for (const Sample &s : samples) {
        const QImage img = fill(s.kind, clRed, clBlue);
        EXPECT_LE(distance(img.pixel(s.at), s.expected), 16) << "kind " << s.kind;
        // GradientColorAt must give exactly the colour the fill painted at that point, with no
        // tolerance.
        EXPECT_EQ(GradientColorAt(TRect(0, 0, 100, 50), clRed, clBlue, s.kind, s.at.x(), s.at.y()),
                  QColor(img.pixel(s.at)));
    }
}

TEST(FillGradientRect, RefusesKindsOutsideTheTable)
{
    QImage img(10, 10, QImage::Format_RGB32);
    QPainter p(&img);
    TCanvas canvas(&p);
    // 13 is past the last kind, and a rectangle of zero width is refused even for kind 0.
    EXPECT_FALSE(FillGradientRect(canvas, TRect(0, 0, 10, 10), clRed, clBlue, 13));
    EXPECT_FALSE(FillGradientRect(canvas, TRect(0, 0, 0, 10), clRed, clBlue, 0));
}
