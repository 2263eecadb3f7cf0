/*
 * Paints each tool-bar picture by index onto a transparent, antialiased 32 by 32 pixmap, combining
 * a printer with a grid or bar-chart mark, a cloud with or without an arrow, or a circle around a
 * bar chart; an index without a case comes back fully transparent.
 */
#include "app/MainToolImages.h"

#include <QPainter>
#include <QPainterPath>

namespace {

void drawPrinter(QPainter &p)
{
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(QColor(235, 235, 235));
    p.drawRect(5, 14, 22, 10);           // body
    p.setBrush(Qt::white);
    p.drawRect(9, 4, 14, 10);            // paper in
    p.drawRect(9, 22, 14, 7);            // paper out
}

void drawGridMark(QPainter &p, const QRect &r)
{
    p.setPen(QPen(QColor(0, 0, 128), 1));
    // Steps by a third of the width and half the height: for QRect(10, 5, 12, 8) the vertical
    // lines fall at x 10, 14 and 18 and the horizontal ones at y 5 and 9.
    for (int x = r.left(); x <= r.right(); x += r.width() / 3)
        p.drawLine(x, r.top(), x, r.bottom());
    for (int y = r.top(); y <= r.bottom(); y += r.height() / 2)
        p.drawLine(r.left(), y, r.right(), y);
}

void drawChartMark(QPainter &p, const QRect &r)
{
    p.setPen(Qt::NoPen);
    const QColor colours[] = {QColor(200, 40, 40), QColor(40, 140, 40), QColor(40, 80, 200)};
    const int heights[] = {4, 8, 6};
    const int w = r.width() / 3;
    for (int i = 0; i < 3; ++i) {
        p.setBrush(colours[i]);
        // The fixed bar heights 4, 8 and 6 stand on the bottom edge, each bar one pixel narrower
        // than its third to leave a gap.
        p.drawRect(r.left() + i * w, r.bottom() - heights[i], w - 1, heights[i]);
    }
}

void drawCloud(QPainter &p, const QColor &fill, bool arrow)
{
    QPainterPath cloud;
    cloud.addEllipse(4, 12, 12, 12);
    cloud.addEllipse(10, 6, 14, 14);
    cloud.addEllipse(17, 12, 11, 11);
    cloud.addRect(10, 16, 12, 8);
    p.setPen(QPen(fill.darker(150), 1));
    p.setBrush(fill);
    // simplified merges the overlapping shapes into one outline, so no inner arcs are stroked.
    p.drawPath(cloud.simplified());
    if (arrow) {
        p.setPen(QPen(Qt::white, 2));
        p.drawLine(16, 22, 16, 12);
        p.drawLine(16, 12, 12, 16);
        p.drawLine(16, 12, 20, 16);
    }
}

} // namespace

QPixmap MainToolImage(int index)
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    switch (index) {
    case 14: drawPrinter(p); drawGridMark(p, QRect(10, 5, 12, 8)); break;
    case 15: drawPrinter(p); drawChartMark(p, QRect(10, 4, 12, 9)); break;
    case 16:
        drawPrinter(p);
        drawGridMark(p, QRect(10, 5, 6, 8));
        drawChartMark(p, QRect(16, 4, 6, 9));
        break;
    case 17: drawCloud(p, QColor(70, 130, 220), true); break;
    case 18:
        p.setPen(QPen(QColor(0, 0, 128), 2));
        p.setBrush(QColor(210, 230, 255));
        p.drawEllipse(4, 4, 24, 24);
        drawChartMark(p, QRect(9, 10, 14, 12));
        break;
    case 19: drawCloud(p, QColor(170, 170, 170), false); break;
    default: break;
    }
    return pixmap;
}
