/*
 * Tests the canvas drawing through a QPainter on an image, with rectangles whose right and bottom
 * edges are outside. Fills, lines and outlines are checked pixel by pixel on the edges where that
 * convention shows. Surface prepares a white 40 x 20 image with a canvas on it. done() detaches
 * the canvas and ends the painter before the picture is read, and isBlack compares only the RGB
 * bits. A canvas without a painter still measures text.
 */
#include "platform/graphics/Canvas.h"
#include "platform/graphics/GraphUtil.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

// A white 40 x 20 picture with a canvas on it.
struct Surface {
    QImage image{40, 20, QImage::Format_RGB32};
    QPainter painter;
    TCanvas canvas;
    Surface()
    {
        image.fill(Qt::white);
        painter.begin(&image);
        canvas.SetPainter(&painter);
    }
    QImage done()
    {
        // The canvas is detached first so it never holds a painter that has ended.
        canvas.SetPainter(nullptr);
        painter.end();
        return image;
    }
};

// The mask drops the alpha byte, so only pure black counts as black.
bool isBlack(const QImage &img, int x, int y) { return (img.pixel(x, y) & 0xFFFFFF) == 0; }

} // namespace

TEST(TRect, RightAndBottomAreOutside)
{
    // TRect takes left, top, right and bottom. (2,3,12,8) is 10 wide and 5 tall, and x = 12 or y =
    // 8 lies outside.
    const TRect r(2, 3, 12, 8);
    EXPECT_EQ(r.Width(), 10);
    EXPECT_TRUE(r.Contains(TPoint(2, 3)));
    EXPECT_FALSE(r.Contains(TPoint(12, 3)));
    EXPECT_FALSE(r.Contains(TPoint(2, 8)));
    EXPECT_EQ(r.ToQRect(), QRect(2, 3, 10, 5));
    EXPECT_EQ(TRect::FromQRect(QRect(2, 3, 10, 5)), r);
    // MulDiv rounds to nearest: 8*96/72 = 10.67 gives 11, and -11*72/96 = -8.25 gives -8.
    EXPECT_EQ(MulDiv(8, 96, 72), 11);
    EXPECT_EQ(MulDiv(-11, 72, 96), -8);
}

TEST(TCanvas, FillsExactlyTheRectangle)
{
    Surface s;
    s.canvas.Brush().Color = clBlack;
    // The fill covers x 5..9 and y 5..7. The checks at x = 10 and y = 8 show the right and bottom
    // edges stay unpainted.
    s.canvas.FillRect(TRect(5, 5, 10, 8));
    const QImage img = s.done();
    EXPECT_TRUE(isBlack(img, 5, 5));
    EXPECT_TRUE(isBlack(img, 9, 7));
    EXPECT_FALSE(isBlack(img, 10, 7));
    EXPECT_FALSE(isBlack(img, 9, 8));
}

TEST(TCanvas, LinesLeaveOutTheirLastPixel)
{
    Surface s;
    s.canvas.Pen().Color = clBlack;
    // Each LineTo paints from the current point up to its end point without including it, so (2,2)
    // to (10,2) is black through x = 9.
    s.canvas.MoveTo(2, 2);
    s.canvas.LineTo(10, 2);   // horizontal
    s.canvas.MoveTo(2, 5);
    s.canvas.LineTo(2, 9);    // vertical
    s.canvas.MoveTo(20, 2);
    s.canvas.LineTo(25, 7);   // diagonal
    const QImage img = s.done();
    EXPECT_TRUE(isBlack(img, 9, 2));
    EXPECT_FALSE(isBlack(img, 10, 2));
    EXPECT_TRUE(isBlack(img, 2, 8));
    EXPECT_FALSE(isBlack(img, 2, 9));
    // The diagonal from (20,2) to (25,7) stops one pixel short, at (24,6).
    EXPECT_TRUE(isBlack(img, 24, 6));
    EXPECT_FALSE(isBlack(img, 25, 7));
}

TEST(TCanvas, RectangleOutlineStaysInside)
{
    Surface s;
    s.canvas.Pen().Color = clBlack;
    s.canvas.Brush().Color = clRed;
    // The pen outline stays inside the rectangle, so its last pixel is (5,5), and the interior at
    // (3,3) is brush red.
    s.canvas.Rectangle(TRect(1, 1, 6, 6));
    const QImage img = s.done();
    EXPECT_TRUE(isBlack(img, 5, 5));
    EXPECT_FALSE(isBlack(img, 6, 6));
    EXPECT_EQ(QColor(img.pixel(3, 3)), QColor(255, 0, 0));
}

TEST(TCanvas, WindowOriginAndClip)
{
    Surface s;
    s.canvas.SetWindowOrg(TPoint(-10, -5));  // logical (0, 0) at device (10, 5)
    // The clip is given in logical units, so it covers device x 10..13 and y 5..8, and the large
    // fill is cut to exactly that.
    s.canvas.IntersectClipRect(TRect(0, 0, 4, 4));
    s.canvas.Brush().Color = clBlack;
    s.canvas.FillRect(TRect(0, 0, 20, 20));
    const QImage img = s.done();
    EXPECT_TRUE(isBlack(img, 10, 5));
    EXPECT_TRUE(isBlack(img, 13, 8));
    EXPECT_FALSE(isBlack(img, 14, 8));
    EXPECT_FALSE(isBlack(img, 9, 5));
}

TEST(TCanvas, DrawTextMeasuresAndHandlesPrefixes)
{
    TCanvas c;  // no painter: measuring only
    TRect withPrefix(0, 0, 0, 0), plain(0, 0, 0, 0);
    // DT_CALCRECT only measures and sets the rectangle's size. Without DT_NOPREFIX the "&" is a
    // mnemonic marker and takes no width.
    c.DrawText(QStringLiteral("Smith & Sons"), withPrefix, DT_CALCRECT | DT_SINGLELINE);
    c.DrawText(QStringLiteral("Smith & Sons"), plain, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    EXPECT_LT(withPrefix.Width(), plain.Width());  // the "&" disappears without DT_NOPREFIX
    // "&&" stands for a literal ampersand, and a single "&" is dropped.
    EXPECT_EQ(StripMnemonic(QStringLiteral("&Abrir && cerrar")), QStringLiteral("Abrir & cerrar"));
    TRect wrapped(0, 0, 60, 0);
    // The 60-wide rectangle forces the words to wrap. The returned height is then more than one
    // line and equals the rectangle's new height.
    const int h = c.DrawText(QStringLiteral("uno dos tres cuatro cinco"), wrapped, DT_CALCRECT | DT_WORDBREAK);
    EXPECT_GT(h, c.TextHeight(QStringLiteral("X")));
    EXPECT_EQ(wrapped.Height(), h);
}
