// The chart toolbar's images, drawn in code at 16 x 16.
#include "views/tvxChartToolBar.h"

#include "platform/graphics/ImageList.h"

#include <QPainter>
#include <QPainterPath>
#include <functional>

namespace {

// The palette shared by the images; kPaper also fills the page shapes and the disk's label.
const QColor kInk(0x30, 0x30, 0x30);
const QColor kRed(0xE0, 0x3C, 0x31);
const QColor kBlue(0x2E, 0x86, 0xC1);
const QColor kGreen(0x27, 0xAE, 0x60);
const QColor kOrange(0xF3, 0x9C, 0x12);
const QColor kPaper(0xFF, 0xFF, 0xFF);

// Draws three bars in red, blue and green with an axis line in ink. Vertically, bar i stands on
// row 13 at x = 2 + 4i with height heights[i], so bar 1 is the rect (6, 3, 3, 11). Horizontally,
// bar i lies on rows 2 + 4i with length heights[i] + 1 from x = 2, against the axis at x = 1.
void bars(QPainter &P, bool AHorizontal)
{
    const int heights[] = {6, 11, 8};
    const QColor colours[] = {kRed, kBlue, kGreen};
    for (int i = 0; i < 3; ++i) {
        const QRect r = AHorizontal ? QRect(2, 2 + i * 4, heights[i] + 1, 3) : QRect(2 + i * 4, 14 - heights[i], 3, heights[i]);
        P.fillRect(r, colours[i]);
    }
    P.setPen(kInk);
    if (AHorizontal)
        P.drawLine(1, 1, 1, 14);
    else
        P.drawLine(1, 14, 14, 14);
}

// Leaves the ink pen and the white brush set, so lines the caller draws after it, such as the grid
// in image 4, come out in ink.
void page(QPainter &P, const QRect &ARect)
{
    P.setPen(kInk);
    P.setBrush(kPaper);
    P.drawRect(ARect);
}

// An entry's position is its index in the image list, and the toolbar items use those indexes as
// image numbers (7 to 11 and 13 for the chart styles), so new entries belong at the end.
const std::function<void(QPainter &)> kImages[] = {
    // 0 save: a disk
    [](QPainter &P) {
        P.setPen(kInk);
        P.setBrush(kBlue);
        P.drawRect(1, 1, 13, 13);
        P.fillRect(4, 2, 8, 5, kPaper);
        P.fillRect(5, 10, 6, 4, QColor(0xD0, 0xD0, 0xD0));
    },
    // 1 open: a folder
    [](QPainter &P) {
        P.setPen(kInk);
        P.setBrush(kOrange);
        P.drawPolygon(QPolygon({QPoint(1, 3), QPoint(6, 3), QPoint(7, 5), QPoint(14, 5), QPoint(14, 13), QPoint(1, 13)}));
    },
    // 2 legend: a box of coloured rows
    [](QPainter &P) {
        page(P, QRect(1, 1, 13, 13));
        const QColor colours[] = {kRed, kBlue, kGreen};
        for (int i = 0; i < 3; ++i) {
            P.fillRect(3, 3 + i * 4, 3, 3, colours[i]);
            P.fillRect(7, 4 + i * 4, 6, 1, kInk);
        }
    },
    // 3 marks: a label over a bar
    [](QPainter &P) {
        P.fillRect(6, 9, 4, 6, kRed);
        P.setPen(kInk);
        P.setBrush(QColor(0xFF, 0xFF, 0xE1));
        P.drawRect(2, 1, 11, 6);
        P.drawLine(8, 7, 8, 9);
    },
    // 4 data manager: a grid
    [](QPainter &P) {
        page(P, QRect(1, 1, 13, 13));
        P.fillRect(2, 2, 12, 3, QColor(0xC8, 0xD0, 0xD4));
        for (int x : {5, 10})
            P.drawLine(x, 1, x, 14);
        for (int y : {5, 9})
            P.drawLine(1, y, 14, y);
    },
    // 5 frozen: a snowflake
    [](QPainter &P) {
        // A two-pixel pen; the image is three crossing strokes, one vertical and two diagonal.
        P.setPen(QPen(kBlue, 2));
        P.drawLine(8, 1, 8, 15);
        P.drawLine(2, 4, 14, 12);
        P.drawLine(2, 12, 14, 4);
    },
    // 6 data properties: a sheet with lines and a bar
    [](QPainter &P) {
        page(P, QRect(2, 1, 11, 13));
        for (int y : {4, 7, 10})
            P.fillRect(4, y, 7, 1, kInk);
        P.fillRect(10, 9, 3, 5, kGreen);
    },
    // 7 bar
    [](QPainter &P) { bars(P, false); },
    // 8 line
    [](QPainter &P) {
        P.setRenderHint(QPainter::Antialiasing);
        P.setPen(QPen(kRed, 2));
        P.drawPolyline(QPolygon({QPoint(1, 12), QPoint(5, 6), QPoint(9, 9), QPoint(14, 2)}));
    },
    // 9 point
    [](QPainter &P) {
        const QPoint points[] = {QPoint(3, 11), QPoint(6, 5), QPoint(10, 9), QPoint(12, 3)};
        for (const QPoint &p : points)
            P.fillRect(p.x() - 1, p.y() - 1, 3, 3, kBlue);
    },
    // 10 area
    [](QPainter &P) {
        P.setPen(kInk);
        P.setBrush(kGreen);
        P.drawPolygon(QPolygon({QPoint(1, 14), QPoint(1, 9), QPoint(5, 5), QPoint(9, 8), QPoint(14, 3), QPoint(14, 14)}));
    },
    // 11 pie
    [](QPainter &P) {
        P.setRenderHint(QPainter::Antialiasing);
        P.setPen(kInk);
        P.setBrush(kBlue);
        P.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        P.setBrush(kRed);
        // Qt measures these angles in sixteenths of a degree: the slice starts at twelve o'clock
        // and the negative span turns 120 degrees clockwise, over the blue disc.
        P.drawPie(QRectF(1.5, 1.5, 13, 13), 90 * 16, -120 * 16);
    },
    // 12 copy: two pages
    [](QPainter &P) {
        page(P, QRect(1, 1, 8, 10));
        page(P, QRect(6, 4, 8, 10));
    },
    // 13 horizontal bar
    [](QPainter &P) { bars(P, true); },
    // 14 stacking: stacked bars
    [](QPainter &P) {
        for (int i = 0; i < 3; ++i) {
            // Both parts grow with i. For i = 2 the red part fills rows 7 to 13 at x = 10, and the
            // blue part, five rows high, sits on top of it from row 2.
            const int x = 2 + i * 4, low = 5 + i, high = 3 + i;
            P.fillRect(x, 14 - low, 3, low, kRed);
            P.fillRect(x, 14 - low - high, 3, high, kBlue);
        }
        P.setPen(kInk);
        P.drawLine(1, 14, 14, 14);
    },
};

} // namespace

void DrawChartImages(TImageList &AList)
{
    // Every image is drawn at 16 x 16 onto a transparent ARGB image, in the order of kImages.
    AList.SetSize(16, 16);
    for (const auto &draw : kImages) {
        QImage image(16, 16, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter p(&image);
        draw(p);
        // The painter is ended before the image goes to the list, so all drawing has reached the
        // image.
        p.end();
        AList.AddImage(image);
    }
}
