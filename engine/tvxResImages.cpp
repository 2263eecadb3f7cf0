// The engine's bitmap resources, drawn in code: strips of square cells on
// fuchsia, which the image lists take as transparent. Drawn without
// antialiasing, so that no edge pixel blends into the transparent colour.
#include "engine/tvxRes.h"

#include "platform/graphics/Bitmap.h"
#include "platform/rtl/ProcessObjects.h"

#include <QPainter>
#include <QPainterPath>
#include <QTransform>

#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

namespace {

// The background of every strip. drawButtonImages tests for exactly this colour, and the image
// lists treat fuchsia as transparent, so any glyph pixel of this colour would disappear.
const QColor kFuchsia(255, 0, 255);
const QColor kDark(64, 64, 64), kGrey(128, 128, 128), kLight(200, 200, 200), kWhite(255, 255, 255);
const QColor kBlue(30, 80, 180), kGreen(30, 150, 40), kRed(200, 30, 30), kYellow(235, 190, 20);
const QColor kOrange(230, 120, 20), kPurple(130, 60, 160), kPaper(250, 250, 235), kFolder(240, 200, 80);

// Drawing one cell at a time, in the cell's own coordinates.
class Cell {
public:
    // Holds the strip's painter, already moved to this cell and clipped to it, and the cell's
    // size; glyphs that ignore s assume 16-pixel cells.
    Cell(QPainter &APainter, int ASize) : p(APainter), s(ASize) {}

    void Box(int x, int y, int w, int h, const QColor &AFill, const QColor &APen) const
    {
        // The frame is drawn at w - 1 and h - 1 because a non-antialiased rectangle of width w
        // covers w + 1 pixels; Box(1, 1, 14, 14) fills and frames pixels 1 to 14.
        p.fillRect(x, y, w, h, AFill);
        p.setPen(APen);
        p.setBrush(Qt::NoBrush);
        p.drawRect(x, y, w - 1, h - 1);
    }
    void Fill(int x, int y, int w, int h, const QColor &AColor) const { p.fillRect(x, y, w, h, AColor); }
    void Line(int x1, int y1, int x2, int y2, const QColor &AColor, int AWidth = 1) const
    {
        // Square caps extend each end by half the pen width, so a line fully covers its end
        // points.
        p.setPen(QPen(AColor, AWidth, Qt::SolidLine, Qt::SquareCap));
        p.drawLine(x1, y1, x2, y2);
    }
    void Polygon(const QPolygonF &APoints, const QColor &AFill, const QColor &APen) const
    {
        p.setPen(APen);
        p.setBrush(AFill);
        p.drawPolygon(APoints);
    }
    void Disc(int x, int y, int d, const QColor &AFill, const QColor &APen) const
    {
        p.setPen(APen);
        p.setBrush(AFill);
        // Size d - 1 for the same reason as Box, so Disc(1, 1, 14) stays within pixels 1 to 14.
        p.drawEllipse(x, y, d - 1, d - 1);
    }
    void Polyline(const QPolygonF &APoints, const QColor &AColor, int AWidth) const
    {
        p.setPen(QPen(AColor, AWidth, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(APoints);
    }

    // Composite glyphs, scaled to the cell where it matters.
    void Check(const QColor &AColor) const
    {
        // The points sit on a 16-pixel grid scaled by k. In a 12-pixel cell k is 0.75, so the tick
        // runs from (2.25, 6) through (4.5, 8.25) to (9, 3).
        const double k = s / 16.0;
        Polyline(QPolygonF() << QPointF(3 * k, 8 * k) << QPointF(6 * k, 11 * k) << QPointF(12 * k, 4 * k), AColor, 2);
    }
    void Cross(const QColor &AColor) const
    {
        // A quarter of the cell is left on each side: size 16 gives a = 4 and b = 11, size 12
        // gives a = 3 and b = 8.
        const int a = s / 4, b = s - 1 - s / 4;
        Line(a, a, b, b, AColor, 2);
        Line(a, b, b, a, AColor, 2);
    }
    void Plus(const QColor &AColor) const
    {
        // Two 3-pixel bars centred on m; at 16 they run from 4 to 11 (8 pixels) on rows and
        // columns 7 to 9.
        const int m = s / 2, a = s / 4, b = s - 1 - s / 4;
        Fill(a, m - 1, b - a + 1, 3, AColor);
        Fill(m - 1, a, 3, b - a + 1, AColor);
    }
    // A block arrow pointing right, turned by ADegrees (counter-clockwise).
    void Arrow(double ADegrees, const QColor &AFill, const QColor &APen) const
    {
        const double k = s / 16.0;
        QPolygonF arrow;
        // The outline, on a 16 grid centred on (8, 8).
        arrow << QPointF(2, 6) << QPointF(8, 6) << QPointF(8, 2) << QPointF(14, 8) << QPointF(8, 14)
              << QPointF(8, 10) << QPointF(2, 10);
        QTransform t;
        // Read right to left: (8, 8) is moved to the origin, the outline is scaled to the cell,
        // turned, then moved to the cell's centre. The angle is negated because y grows downwards,
        // so 90 points up and -90 down.
        t.translate(8 * k, 8 * k).rotate(-ADegrees).scale(k, k).translate(-8, -8);
        Polygon(t.map(arrow), AFill, APen);
    }
    void Triangle(bool AUp, const QColor &AFill, const QColor &APen) const
    {
        // At 16: a = 2, b = 13, m = 8. Base and apex are pulled in by a further s / 8, so an
        // upward triangle has its base on row 11 and its apex on row 4.
        const int a = s / 8, b = s - 1 - s / 8, m = s / 2;
        QPolygonF t;
        if (AUp)
            t << QPointF(a, b - s / 8) << QPointF(b, b - s / 8) << QPointF(m, a + s / 8);
        else
            t << QPointF(a, a + s / 8) << QPointF(b, a + s / 8) << QPointF(m, b - s / 8);
        Polygon(t, AFill, APen);
    }
    void Page(int x, int y, int w, int h) const
    {
        Box(x, y, w, h, kPaper, kDark);
        // Rules every second row, leaving two pixels clear inside the frame; Page(1, 1, 10, 14)
        // rules rows 4, 6, 8, 10 and 12.
        for (int ly = y + 3; ly < y + h - 2; ly += 2)
            Line(x + 2, ly, x + w - 3, ly, kLight);
    }
    void Floppy() const
    {
        // Fixed 16-pixel coordinates, as in every picture below that does not use s.
        Box(1, 1, 14, 14, kBlue, kDark);
        Fill(4, 2, 8, 5, kWhite);
        Fill(5, 10, 6, 4, kLight);
        Fill(9, 11, 1, 2, kDark);
    }
    void OpenFolder() const
    {
        // The back of the folder is darker, so the front flap drawn next stands apart from it.
        Polygon(QPolygonF() << QPointF(1, 4) << QPointF(5, 4) << QPointF(6, 5) << QPointF(12, 5) << QPointF(12, 13)
                            << QPointF(1, 13),
                kFolder.darker(115), kDark);
        Polygon(QPolygonF() << QPointF(3, 7) << QPointF(15, 7) << QPointF(12, 13) << QPointF(1, 13), kFolder, kDark);
    }
    void Folder() const
    {
        Polygon(QPolygonF() << QPointF(1, 3) << QPointF(6, 3) << QPointF(7, 5) << QPointF(14, 5) << QPointF(14, 13)
                            << QPointF(1, 13),
                kFolder, kDark);
        Line(2, 6, 13, 6, kFolder.lighter(120));
    }
    void Pages() const
    {
        Page(1, 1, 9, 11);
        Page(6, 4, 9, 11);
    }
    void Grid(int x, int y, int w, int h, int ACols, int ARows) const
    {
        Box(x, y, w, h, kWhite, kDark);
        // Dividers fall at c * (w - 1) / ACols with integer division: w = 14 with three columns
        // puts them at x + 4 and x + 8.
        for (int c = 1; c < ACols; ++c)
            Line(x + c * (w - 1) / ACols, y, x + c * (w - 1) / ACols, y + h - 1, kGrey);
        for (int r = 1; r < ARows; ++r)
            Line(x, y + r * (h - 1) / ARows, x + w - 1, y + r * (h - 1) / ARows, kGrey);
    }
    void Percent(int x, int y, const QColor &AColor) const
    {
        // Two 3-pixel squares joined by a diagonal make a percent sign 8 pixels square from (x,
        // y).
        Box(x, y, 3, 3, AColor, AColor);
        Box(x + 5, y + 5, 3, 3, AColor, AColor);
        Line(x + 7, y, x, y + 7, AColor);
    }
    void AlignedLines(int AAlign) const // 0 left, 1 centre, 2 right
    {
        const int widths[] = {12, 8, 12, 6, 10};
        for (int i = 0; i < 5; ++i) {
            // Left lines start at 2, right ones end at 13, and centred ones start at (16 - w) / 2:
            // 2 for a 12-wide line, 4 for an 8-wide one.
            const int w = widths[i], x = AAlign == 0 ? 2 : (AAlign == 1 ? (16 - w) / 2 : 14 - w);
            Line(x, 3 + 2 * i, x + w - 1, 3 + 2 * i, kDark);
        }
    }
    void Bars(bool AHorizontal, const QColor &AColor) const
    {
        const int lengths[] = {6, 11, 8, 13};
        for (int i = 0; i < 4; ++i) {
            // Offsets 1 + 3i + i / 2 give 1, 4, 8 and 11, leaving a gap after the second bar;
            // vertical bars all end on row 14.
            if (AHorizontal)
                Box(1, 1 + 3 * i + i / 2, lengths[i], 3, AColor, kDark);
            else
                Box(1 + 3 * i + i / 2, 15 - lengths[i], 3, lengths[i], AColor, kDark);
        }
    }
    void Cube() const
    {
        // Top face, then right face, then the front square drawn over their shared edges.
        Polygon(QPolygonF() << QPointF(2, 5) << QPointF(6, 1) << QPointF(14, 1) << QPointF(10, 5), kBlue.lighter(160), kDark);
        Polygon(QPolygonF() << QPointF(10, 5) << QPointF(14, 1) << QPointF(14, 10) << QPointF(10, 14), kBlue, kDark);
        Box(2, 5, 9, 10, kBlue.lighter(130), kDark);
    }
    void Star(double AFilled) const // the share filled from the left: 0, 0.5 or 1
    {
        const double k = s / 16.0;
        QPolygonF star;
        for (int i = 0; i < 10; ++i) {
            // Ten points alternate between radius 7 and 3, starting at the top and stepping 36
            // degrees, which makes a five-pointed star centred at (7.5, 8) on the 16 grid.
            const double r = (i % 2 == 0 ? 7.0 : 3.0) * k, a = -std::numbers::pi / 2 + i * std::numbers::pi / 5;
            star << QPointF(7.5 * k + r * std::cos(a), 8 * k + r * std::sin(a));
        }
        Polygon(star, kWhite, kDark);
        // The white star is drawn first; the yellow one is clipped to the left share of the cell,
        // e.g. 8 pixels of 16 for 0.5. Restore brings back the cell's own clip afterwards.
        if (AFilled > 0) {
            p.save();
            p.setClipRect(QRectF(0, 0, s * AFilled, s));
            Polygon(star, kYellow, kDark);
            p.restore();
        }
    }

    // Public so glyphs can call the painter directly, as the pie glyphs do.
    QPainter &p;
    int s;
};

using Glyph = std::function<void(const Cell &)>;

// A strip of cells of size ASize, one per glyph, in order.
QImage strip(int ASize, const std::vector<Glyph> &AGlyphs)
{
    // One row of square cells; RGB32 keeps no transparency, so the fuchsia fill alone marks the
    // background.
    QImage img(ASize * int(AGlyphs.size()), ASize, QImage::Format_RGB32);
    img.fill(kFuchsia);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, false);
    for (size_t i = 0; i < AGlyphs.size(); ++i) {
        // Each glyph gets its own translation and clip, undone by restore, so drawing past its
        // cell cannot mark the next one.
        p.save();
        p.translate(int(i) * ASize, 0);
        p.setClipRect(0, 0, ASize, ASize);
        AGlyphs[i](Cell(p, ASize));
        p.restore();
    }
    return img;
}

// --- the slice-grid tool images ---

QImage drawToolImages()
{
    // Twenty-five glyphs make a 400 x 16 strip; a glyph's place in the list is its cell index.
    return strip(16, {
        [](const Cell &c) { c.Floppy(); },                                    // 0 save
        [](const Cell &c) { c.OpenFolder(); },                                // 1 open
        [](const Cell &c) { c.Cross(kRed); },                                 // 2 clear, cancel
        [](const Cell &c) {                                                   // 3 export
            c.Page(1, 1, 10, 14);
            c.Arrow(0, kGreen, kDark);
        },
        [](const Cell &c) {                                                   // 4 transpose
            c.Grid(1, 1, 8, 8, 2, 2);
            // An L-shaped path from below the grid round to its right side; the head drawn next
            // points back at the grid.
            c.Polyline(QPolygonF() << QPointF(5, 11) << QPointF(5, 13) << QPointF(13, 13) << QPointF(13, 5)
                                   << QPointF(11, 5), kBlue, 1);
            c.Polygon(QPolygonF() << QPointF(11, 3) << QPointF(11, 7) << QPointF(9, 5), kBlue, kBlue);
        },
        [](const Cell &c) {                                                   // 5 hide zero rows
            c.Grid(1, 1, 14, 14, 1, 4);
            c.Fill(2, 8, 12, 3, kRed);
        },
        [](const Cell &c) {                                                   // 6 hide zero columns
            c.Grid(1, 1, 14, 14, 4, 1);
            c.Fill(8, 2, 3, 12, kRed);
        },
        [](const Cell &c) {                                                   // 7 sort the rows
            c.Bars(true, kBlue.lighter(150));
            c.Line(13, 1, 13, 13, kDark);
            c.Polygon(QPolygonF() << QPointF(10, 11) << QPointF(15, 11) << QPointF(13, 14), kDark, kDark);
        },
        [](const Cell &c) {                                                   // 8 sort the columns
            c.Bars(false, kBlue.lighter(150));
            c.Line(1, 2, 13, 2, kDark);
            c.Polygon(QPolygonF() << QPointF(11, 0) << QPointF(11, 4) << QPointF(14, 2), kDark, kDark);
        },
        [](const Cell &c) {                                                   // 9 edit the measures: a sum sign
            // The sum sign is one 2-pixel polyline, with both ends turned inwards.
            c.Polyline(QPolygonF() << QPointF(12, 3) << QPointF(12, 2) << QPointF(3, 2) << QPointF(8, 8)
                                   << QPointF(3, 13) << QPointF(12, 13) << QPointF(12, 12), kDark, 2);
        },
        [](const Cell &c) {                                                   // 10 data marker
            c.Grid(1, 1, 14, 14, 3, 3);
            c.Fill(6, 6, 4, 4, kYellow);
            c.Fill(10, 10, 4, 4, kRed);
        },
        [](const Cell &c) {                                                   // 11 display format
            c.Box(1, 3, 14, 10, kWhite, kDark);
            c.Line(4, 5, 4, 10, kBlue);
            c.Fill(7, 9, 2, 2, kBlue);
            c.Box(10, 5, 3, 6, kWhite, kBlue);
        },
        [](const Cell &c) {                                                   // 12 field list
            c.Box(1, 1, 14, 14, kWhite, kDark);
            for (int i = 0; i < 3; ++i) {
                c.Box(3, 3 + 4 * i, 3, 3, kBlue, kBlue);
                c.Line(8, 4 + 4 * i, 12, 4 + 4 * i, kDark);
            }
        },
        [](const Cell &c) {                                                   // 13 information
            c.Disc(1, 1, 14, kBlue, kBlue);
            c.Fill(7, 3, 2, 2, kWhite);
            c.Fill(7, 6, 2, 6, kWhite);
        },
        [](const Cell &c) { c.AlignedLines(0); },                             // 14 align left
        [](const Cell &c) { c.AlignedLines(1); },                             // 15 centre
        [](const Cell &c) { c.AlignedLines(2); },                             // 16 align right
        [](const Cell &c) {                                                   // 17 the value as it is
            c.Box(1, 3, 14, 10, kWhite, kDark);
            c.Fill(4, 6, 8, 1, kDark);
            c.Fill(4, 9, 8, 1, kDark);
        },
        [](const Cell &c) {                                                   // 18 percent of the row
            c.Percent(1, 1, kDark);
            c.Line(1, 13, 14, 13, kBlue, 2);
        },
        [](const Cell &c) {                                                   // 19 percent of the column
            c.Percent(1, 1, kDark);
            c.Line(13, 1, 13, 14, kBlue, 2);
        },
        [](const Cell &c) {                                                   // 20 percent of the grand total
            c.Box(0, 0, 16, 16, kWhite, kBlue);
            c.Percent(4, 4, kDark);
        },
        [](const Cell &c) {                                                   // 21 rank in the row
            for (int i = 0; i < 4; ++i)
                c.Box(1 + 3 * i, 12 - 3 * i, 3, 3 + 3 * i, kGreen, kDark);
            c.Line(1, 15, 14, 15, kBlue);
        },
        [](const Cell &c) {                                                   // 22 rank in the column
            for (int i = 0; i < 4; ++i)
                c.Box(1, 1 + 3 * i, 3 + 3 * i, 3, kGreen, kDark);
            c.Line(15, 1, 15, 14, kBlue);
        },
        [](const Cell &c) { c.Check(kGreen); },                               // 23 check the script
        [](const Cell &c) { c.Pages(); },                                     // 24 copy
    });
}

// --- the chart's images ---

QImage drawChartImages()
{
    // The lambdas below capture this by reference; strip calls them all before this function
    // returns.
    const QColor second = kOrange;
    return strip(16, {
        [](const Cell &c) { c.Floppy(); },                                    // 0 save a template
        [](const Cell &c) { c.OpenFolder(); },                                // 1 open a template
        [&](const Cell &c) {                                                  // 2 legend
            c.Box(1, 2, 14, 12, kWhite, kDark);
            c.Fill(3, 4, 3, 3, kBlue);
            c.Fill(3, 9, 3, 3, second);
            c.Line(8, 5, 12, 5, kDark);
            c.Line(8, 10, 12, 10, kDark);
        },
        [](const Cell &c) {                                                   // 3 marks
            c.Box(5, 7, 5, 8, kBlue, kDark);
            c.Box(2, 1, 12, 5, kPaper, kDark);
            c.Line(4, 3, 11, 3, kDark);
        },
        [](const Cell &c) { c.Grid(1, 1, 14, 14, 3, 4); },                    // 4 data manager
        [](const Cell &c) {                                                   // 5 frozen: a snowflake
            c.Line(8, 1, 8, 14, kBlue);
            c.Line(2, 4, 13, 11, kBlue);
            c.Line(2, 11, 13, 4, kBlue);
        },
        [](const Cell &c) {                                                   // 6 data properties
            c.Page(1, 1, 11, 14);
            c.Box(8, 8, 7, 7, kBlue, kDark);
        },
        [&](const Cell &c) {                                                  // 7 bars
            c.Box(2, 7, 4, 8, kBlue, kDark);
            c.Box(7, 3, 4, 12, second, kDark);
            c.Box(12, 9, 3, 6, kGreen, kDark);
        },
        [](const Cell &c) {                                                   // 8 lines
            c.Polyline(QPolygonF() << QPointF(1, 12) << QPointF(5, 6) << QPointF(9, 9) << QPointF(14, 2), kBlue, 2);
        },
        [&](const Cell &c) {                                                  // 9 points
            c.Box(2, 9, 3, 3, kBlue, kBlue);
            c.Box(6, 4, 3, 3, second, second);
            c.Box(11, 7, 3, 3, kGreen, kGreen);
        },
        [](const Cell &c) {                                                   // 10 area
            c.Polygon(QPolygonF() << QPointF(1, 14) << QPointF(1, 9) << QPointF(6, 4) << QPointF(10, 8)
                                  << QPointF(14, 3) << QPointF(14, 14),
                      kBlue, kDark);
        },
        [&](const Cell &c) {                                                  // 11 pie
            c.Disc(1, 1, 14, kBlue, kDark);
            c.p.setBrush(second);
            // Angles are in sixteenths of a degree: a quarter from three o'clock
            // counter-clockwise, drawn over the blue disc.
            c.p.drawPie(1, 1, 13, 13, 0, 90 * 16);
        },
        [](const Cell &c) { c.Pages(); },                                     // 12 copy
        [&](const Cell &c) {                                                  // 13 horizontal bars
            c.Box(1, 2, 8, 4, kBlue, kDark);
            c.Box(1, 7, 13, 4, second, kDark);
            c.Box(1, 12, 5, 3, kGreen, kDark);
        },
        [&](const Cell &c) {                                                  // 14 stacking
            for (int i = 0; i < 3; ++i) {
                // Each stack's blue base grows by 2 to the right, and its orange top, drawn over
                // the base's first row, shrinks by 1.
                c.Box(1 + 5 * i, 9 - 2 * i, 4, 6 + 2 * i, kBlue, kDark);
                c.Box(1 + 5 * i, 4 - i, 4, 6 - i, second, kDark);
            }
        },
    });
}

// --- fields, report designer, highlight rules ---

QImage drawFieldsImages()
{
    return strip(16, {
        [](const Cell &c) { c.Cube(); },                                      // 0 the cube
        [](const Cell &c) { c.Folder(); },                                    // 1 a group of fields
        [](const Cell &c) {                                                   // 2 a field
            c.Box(1, 4, 14, 8, kWhite, kDark);
            c.Fill(3, 6, 10, 4, kBlue.lighter(150));
        },
    });
}

QImage drawReportImages()
{
    return strip(16, {
        [](const Cell &c) {                                                   // 0 the engine's category
            c.Page(2, 1, 12, 14);
            c.Fill(4, 3, 8, 2, kBlue);
        },
        [](const Cell &c) { c.Cube(); },                                      // 1 the report's cube
        [](const Cell &c) {                                                   // 2 a cross-table
            c.Grid(1, 1, 14, 14, 3, 3);
            c.Fill(2, 2, 12, 4, kBlue.lighter(160));
            c.Fill(2, 2, 4, 12, kBlue.lighter(160));
        },
        [](const Cell &c) {                                                   // 3 a chart
            c.Box(2, 7, 4, 8, kBlue, kDark);
            c.Box(7, 3, 4, 12, kOrange, kDark);
            c.Box(12, 9, 3, 6, kGreen, kDark);
        },
    });
}

QImage drawPopupUtilImages()
{
    // 12-pixel cells: only glyphs built on s, such as Check, Cross and Triangle, scale down; the
    // boxes here are sized for 12.
    return strip(12, {
        [](const Cell &c) {                                                   // 0 select all
            c.Box(0, 0, 12, 12, kWhite, kDark);
            c.Check(kDark);
        },
        [](const Cell &c) { c.Box(0, 0, 12, 12, kWhite, kDark); },            // 1 clear all
        [](const Cell &c) {                                                   // 2 inverse
            c.Box(0, 0, 12, 12, kWhite, kDark);
            // Fills the top-left half and leaves the bottom-right white.
            c.Polygon(QPolygonF() << QPointF(1, 1) << QPointF(10, 1) << QPointF(1, 10), kDark, kDark);
        },
        [](const Cell &c) { c.Check(kGreen); },                               // 3 OK
        [](const Cell &c) { c.Cross(kRed); },                                 // 4 cancel
        [](const Cell &c) { c.Triangle(true, kDark, kDark); },                // 5 move up
        [](const Cell &c) { c.Triangle(false, kDark, kDark); },               // 6 move down
        [](const Cell &c) {                                                   // 7 show the available values
            c.Polygon(QPolygonF() << QPointF(0, 1) << QPointF(11, 1) << QPointF(7, 6) << QPointF(7, 10)
                                  << QPointF(4, 10) << QPointF(4, 6),
                      kWhite, kDark);
            c.Fill(5, 3, 2, 2, kGreen);
        },
    });
}

QImage drawHighlightImages()
{
    return strip(16, {
        [](const Cell &c) { c.Plus(kGreen); },                                // 0 add
        [](const Cell &c) { c.Cross(kRed); },                                 // 1 delete
        [](const Cell &c) { c.Arrow(90, kBlue, kDark); },                     // 2 up
        [](const Cell &c) { c.Arrow(-90, kBlue, kDark); },                    // 3 down
        [](const Cell &c) {                                                   // 4 edit: a pencil
            c.Polygon(QPolygonF() << QPointF(2, 14) << QPointF(3, 10) << QPointF(11, 2) << QPointF(14, 5)
                                  << QPointF(6, 13),
                      kYellow, kDark);
            // A one-pixel dot at the pencil's tip.
            c.Line(3, 13, 3, 13, kDark);
        },
    });
}

// --- the icon sets of the continuous highlight rules ---

QImage drawIconSetImages()
{
    // The sections below add 52 glyphs in the order their comments give, making an 832 x 16 strip.
    std::vector<Glyph> g;
    // 0 .. 4 coloured arrows, 5 .. 9 grey ones: up, down, right, up-right, down-right.
    const QColor arrowColours[] = {kGreen, kRed, kYellow, kYellow.darker(110), kOrange};
    // Angles for Arrow: 90 up, -90 down, 0 right, 45 up-right, -45 down-right.
    const double turns[] = {90, -90, 0, 45, -45};
    for (int grey = 0; grey < 2; ++grey)
        for (int i = 0; i < 5; ++i) {
            // The second pass draws the same five directions in grey, so cell i + 5 is the grey
            // form of cell i.
            const QColor fill = grey ? kGrey : arrowColours[i];
            const double turn = turns[i];
            // The colour and the angle are captured by value, since these locals are gone by the
            // time strip runs the glyph.
            g.push_back([fill, turn](const Cell &c) { c.Arrow(turn, fill, fill.darker(140)); });
        }
    // 10 .. 13 red to black.
    for (const QColor &fill : {kRed, QColor(240, 150, 150), kGrey, QColor(0, 0, 0)})
        g.push_back([fill](const Cell &c) { c.Disc(1, 1, 14, fill, kDark); });
    // 14 .. 17 quarters: three quarters, half, one quarter, none.
    for (int quarters : {3, 2, 1, 0})
        g.push_back([quarters](const Cell &c) {
            c.Disc(1, 1, 14, kWhite, kDark);
            // The pie starts at twelve o'clock and runs clockwise, because the span is negative:
            // three quarters cover 270 degrees. With none, only the white disc remains.
            c.p.setBrush(QColor(0, 0, 0));
            if (quarters > 0)
                c.p.drawPie(1, 1, 13, 13, 90 * 16, -quarters * 90 * 16);
        });
    // 18 .. 22 ratings: four bars down to none.
    for (int bars : {4, 3, 2, 1, 0})
        g.push_back([bars](const Cell &c) {
            for (int i = 0; i < 4; ++i)
                c.Box(1 + 4 * i, 12 - 3 * i, 3, 3 + 3 * i, i < bars ? kBlue : kLight, i < bars ? kBlue.darker(130) : kGrey);
        });
    // 23 .. 27 boxes: four filled quarters down to none.
    for (int filled : {4, 3, 2, 1, 0})
        g.push_back([filled](const Cell &c) {
            // Quarters fill clockwise, starting at the top left.
            const int order[4][2] = {{1, 1}, {8, 1}, {8, 8}, {1, 8}};
            for (int i = 0; i < 4; ++i)
                c.Box(order[i][0], order[i][1], 7, 7, i < filled ? kBlue : kWhite, kDark);
        });
    // 28 .. 31 traffic lights: green, yellow, red, black.
    for (const QColor &fill : {kGreen, kYellow, kRed, QColor(0, 0, 0)})
        g.push_back([fill](const Cell &c) { c.Disc(1, 1, 14, fill, fill.darker(140)); });
    // 32 a yellow triangle, 33 a red diamond.
    g.push_back([](const Cell &c) { c.Triangle(true, kYellow, kYellow.darker(150)); });
    g.push_back([](const Cell &c) {
        // A diamond that touches the middle of each edge.
        c.Polygon(QPolygonF() << QPointF(8, 1) << QPointF(15, 8) << QPointF(8, 15) << QPointF(1, 8), kRed, kRed.darker(140));
    });
    // 34 .. 36 flags: green, yellow, red.
    for (const QColor &fill : {kGreen, kYellow, kRed})
        g.push_back([fill](const Cell &c) {
            c.Line(3, 1, 3, 14, kDark);
            // A pennant on a pole at column 3.
            c.Polygon(QPolygonF() << QPointF(4, 2) << QPointF(14, 5) << QPointF(4, 9), fill, fill.darker(140));
        });
    // 37 .. 39 traffic lights in a rim: green, yellow, red.
    for (const QColor &fill : {kGreen, kYellow, kRed})
        g.push_back([fill](const Cell &c) {
            // A dark square fills the whole cell as the rim, with the light set 2 pixels in.
            c.Box(0, 0, 16, 16, kDark, kDark);
            c.Disc(2, 2, 12, fill, fill.darker(140));
        });
    // 40 .. 42 circled symbols, 43 .. 45 plain ones: a check, an exclamation mark, a cross.
    for (int circled = 1; circled >= 0; --circled)
        for (int k = 0; k < 3; ++k)
            g.push_back([circled, k](const Cell &c) {
                const QColor colour = k == 0 ? kGreen : (k == 1 ? kYellow : kRed);
                // On a coloured disc the mark is white; plain marks take the colour itself, with
                // yellow darkened by 130.
                const QColor mark = circled ? kWhite : colour.darker(k == 1 ? 130 : 100);
                if (circled)
                    c.Disc(0, 0, 16, colour, colour.darker(140));
                if (k == 0)
                    c.Check(mark);
                else if (k == 1) {
                    // The exclamation mark: a 7-row stroke with a 2-row dot below it.
                    c.Fill(7, 3, 3, 7, mark);
                    c.Fill(7, 11, 3, 2, mark);
                } else
                    c.Cross(mark);
            });
    // 46 .. 48 stars: full, half, empty.
    for (double share : {1.0, 0.5, 0.0})
        g.push_back([share](const Cell &c) { c.Star(share); });
    // 49 a green triangle up, 50 a yellow bar, 51 a red triangle down.
    g.push_back([](const Cell &c) { c.Triangle(true, kGreen, kGreen.darker(140)); });
    g.push_back([](const Cell &c) { c.Box(2, 6, 12, 4, kYellow, kYellow.darker(150)); });
    g.push_back([](const Cell &c) { c.Triangle(false, kRed, kRed.darker(140)); });
    return strip(16, g);
}

// --- the button strip of the script editor's trees ---

// A button picture; the pictures the program shows have a glyph of their own,
// the others a plain button face.
void drawButton(const Cell &c, int AIndex)
{
    // Only six indexes have a picture of their own; every other index gets the plain face.
    switch (AIndex) {
    case 66: c.Folder(); break;                                               // a group of items
    case 73:                                                                  // a property
        c.Box(2, 4, 12, 8, kWhite, kBlue);
        c.Fill(4, 6, 8, 4, kBlue);
        break;
    case 74:                                                                  // a method
        c.Polygon(QPolygonF() << QPointF(8, 2) << QPointF(14, 8) << QPointF(8, 14) << QPointF(2, 8), kPurple,
                  kPurple.darker(140));
        break;
    case 78: c.Cube(); break;                                                 // a class
    case 79:                                                                  // an event
        c.Polygon(QPolygonF() << QPointF(9, 1) << QPointF(3, 9) << QPointF(8, 9) << QPointF(6, 15) << QPointF(13, 6)
                              << QPointF(8, 6),
                  kYellow, kDark);
        break;
    case 80: c.Disc(2, 2, 12, kGreen, kGreen.darker(140)); break;             // a function
    default: c.Box(2, 2, 12, 12, kLight, kGrey); break;
    }
}

// 320 x 160: ten rows of ten pairs, each a picture and its disabled form (grey).
QImage drawButtonImages()
{
    constexpr int cell = 16, pairsPerRow = 10, rows = 10;
    // 320 x 160 pixels: each of the ten rows holds ten pairs of 16-pixel cells.
    QImage img(2 * pairsPerRow * cell, rows * cell, QImage::Format_RGB32);
    img.fill(kFuchsia);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, false);
    for (int k = 0; k < pairsPerRow * rows; ++k) {
        p.save();
        // Picture k goes to the even cell 2 * (k % 10) of row k / 10, and the odd cell beside it
        // is left for its grey form. For example, k = 66 lands in row 6 at x = 192, which
        // forEachButtonCell counts as cell 132: image 66 of the main list.
        p.translate(2 * (k % pairsPerRow) * cell, (k / pairsPerRow) * cell);
        p.setClipRect(0, 0, cell, cell);
        drawButton(Cell(p, cell), k);
        p.restore();
    }
    // The painter is ended before the pixels are read and written directly.
    p.end();
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); x += 2 * cell)
            for (int dx = 0; dx < cell; ++dx) {
                const QRgb c = img.pixel(x + dx, y);
                // The grey is pulled towards 192: black gives 128 and white gives 213.
                const int g = (qGray(c) + 2 * 192) / 3;
                // The alpha byte is masked off before the comparison, so background pixels are
                // copied unchanged and stay transparent in the disabled list.
                img.setPixel(x + cell + dx, y, (c & 0xFFFFFF) == 0xFF00FF ? c : qRgb(g, g, g));
            }
    return img;
}

} // namespace

namespace {
// Registers the engine's bitmaps once for the process objects' lifetime.
struct TtvxEngineBitmaps {
    TtvxEngineBitmaps()
    {
        // Each name here is one that Loaded or MainButtonImages asks for, mapped to the function
        // that draws its strip.
        RegisterResourceBitmap(QStringLiteral("TVXGRID"), &drawToolImages);
        RegisterResourceBitmap(QStringLiteral("TVXCHART"), &drawChartImages);
        RegisterResourceBitmap(QStringLiteral("TVXFIELDS"), &drawFieldsImages);
        RegisterResourceBitmap(QStringLiteral("TVXFRIMAGES"), &drawReportImages);
        RegisterResourceBitmap(QStringLiteral("tvxPopupUtils"), &drawPopupUtilImages);
        RegisterResourceBitmap(QStringLiteral("TVXHIGHLIGHTS"), &drawHighlightImages);
        RegisterResourceBitmap(QStringLiteral("TVXIMAGEHIGHLIGHT"), &drawIconSetImages);
        RegisterResourceBitmap(QStringLiteral("TVXBUTTONS"), &drawButtonImages);
    }
};
} // namespace

void tvxRegisterBitmapResources()
{
    // Getting the object is all that is needed, because its constructor does the registering.
    // TtvxResources calls this in its own constructor, before any list is loaded.
    TProcessObjects::Get<TtvxEngineBitmaps>();
}
