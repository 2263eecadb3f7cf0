// Painting and hit-testing of a laid-out chart.
#include "platform/chart/ChartLayout.h"

#include <QPainter>

namespace {

// Fixed colours for the plot wall, the frames, the grid lines and the mark boxes; they do not
// follow the chart's own colour.
const QColor kWall(0xF6, 0xF6, 0xF6);
const QColor kFrame(0x80, 0x80, 0x80);
const QColor kGrid(0xD0, 0xD0, 0xD0);
const QColor kMarkFill(0xFF, 0xFF, 0xE1);

void paintAxes(const TChartLayout &L, bool AWalls, QPainter &P)
{
    const QRectF &plot = L.PlotRect;
    if (AWalls) {
        P.fillRect(plot, kWall);
        P.setPen(QPen(kFrame, 1));
        P.drawRect(plot);
    }
    // Grid lines across the plot at the value ticks.
    P.setPen(QPen(kGrid, 1, Qt::DotLine));
    // With horizontal bars the values run along the bottom scale, so the grid lines become
    // vertical; otherwise they are horizontal across the left scale.
    const TChartScale &values = L.Horizontal ? L.Bottom : L.Left;
    for (const auto &label : values.Labels) {
        const double at = values.Fraction(label.Value);
        // Labels within 0.1% of either end are skipped, e.g. Fraction 0 at Min or 1 at Max, where
        // the frame or an axis line already lies.
        if (!label.Grid || at <= 0.001 || at >= 0.999)
            continue; // the frame is there already
        if (L.Horizontal) {
            const double x = plot.left() + at * plot.width();
            P.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
        } else {
            const double y = plot.bottom() - at * plot.height();
            P.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        }
    }
    P.setPen(QPen(Qt::black, 1));
    P.drawLine(plot.bottomLeft(), plot.topLeft());
    P.drawLine(plot.bottomLeft(), plot.bottomRight());
    // Each label gets a 4-pixel tick outside the plot at its rect's centre; the text position
    // comes entirely from the layout's Rect.
    for (const auto &label : L.Left.Labels) {
        const double y = label.Rect.center().y();
        P.drawLine(QPointF(plot.left() - 4, y), QPointF(plot.left(), y));
        P.drawText(label.Rect, Qt::AlignRight | Qt::AlignVCenter, label.Text);
    }
    for (const auto &label : L.Bottom.Labels) {
        const double x = label.Rect.center().x();
        P.drawLine(QPointF(x, plot.bottom()), QPointF(x, plot.bottom() + 4));
        P.drawText(label.Rect, Qt::AlignHCenter | Qt::AlignTop, label.Text);
    }
}

void paintSeries(const TChartLayout &L, QPainter &P)
{
    // First pass: filled shapes only. Vertices are left for paintPointers so they land over the
    // polylines, and unpainted hit areas are never drawn.
    for (const TChartShape &s : L.Shapes) {
        if (!s.Painted || s.Vertex)
            continue;
        const QColor fill = ToQColor(s.Color);
        const bool smooth = s.Series->DrawKind() == sdkPie || s.Series->DrawKind() == sdkArea;
        P.setRenderHint(QPainter::Antialiasing, smooth);
        P.setBrush(fill);
        // Area bands get no outline here; their polyline later draws the darker edge.
        P.setPen(s.Series->DrawKind() == sdkArea ? Qt::NoPen : QPen(fill.darker(150), 1));
        P.drawPath(s.Path);
    }
    P.setBrush(Qt::NoBrush);
    P.setRenderHint(QPainter::Antialiasing, true);
    for (const TChartPolyline &line : L.Polylines) {
        const QColor color = ToQColor(line.Color);
        P.setPen(QPen(line.Series->DrawKind() == sdkArea ? color.darker(150) : color, 2));
        // A run of one point, isolated between nulls, is drawn as a dot because a polyline needs
        // two points.
        for (const auto &run : line.Runs)
            if (run.size() == 1)
                P.drawPoint(run.front());
            else
                P.drawPolyline(run.data(), int(run.size()));
    }
    // Antialiasing is switched off again so the pointers, marks and legend painted afterwards are
    // drawn without it.
    P.setRenderHint(QPainter::Antialiasing, false);
}

// Pointers over the lines; a pointer on the plot's edge shows whole.
void paintPointers(const TChartLayout &L, QPainter &P)
{
    for (const TChartShape &s : L.Shapes)
        if (s.Painted && s.Vertex) {
            P.setBrush(ToQColor(s.Color));
            P.setPen(QPen(Qt::black, 1));
            P.drawPath(s.Path);
        }
}

void paintMarks(const TChartLayout &L, QPainter &P)
{
    // The leader line from the point goes down first; the filled box then covers its inner end, so
    // the line stops at the box edge.
    for (const TChartMark &m : L.Marks) {
        P.setPen(QPen(kFrame, 1));
        P.drawLine(m.Anchor, m.Rect.center());
        P.setBrush(kMarkFill);
        P.drawRect(m.Rect);
        P.setPen(Qt::black);
        P.drawText(m.Rect, Qt::AlignCenter, m.Text);
    }
}

void paintLegend(const TChartLayout &L, QPainter &P)
{
    // With no items the legend frame is skipped too, whatever LegendRect holds.
    if (L.LegendItems.empty())
        return;
    P.setBrush(Qt::white);
    P.setPen(QPen(kFrame, 1));
    P.drawRect(L.LegendRect);
    for (const TChartLegendItem &it : L.LegendItems) {
        P.setBrush(ToQColor(it.Color));
        P.setPen(QPen(Qt::black, 1));
        P.drawRect(it.Symbol);
        // The text takes the rest of the item, starting 5 pixels right of the colour box.
        const QRectF text(it.Symbol.right() + 5, it.Rect.top(), it.Rect.right() - it.Symbol.right() - 5,
                          it.Rect.height());
        P.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, it.Text);
    }
}

} // namespace

void PaintChart(const TCustomChart &AChart, const TChartLayout &ALayout, QPainter &APainter)
{
    QPainter &P = APainter;
    // The outer save and restore give the caller back its painter state; everything is clipped to
    // Bounds.
    P.save();
    P.setClipRect(ALayout.Bounds);
    P.fillRect(ALayout.Bounds, ToQColor(AChart.Color()));
    P.setFont(ALayout.Font);
    P.setPen(Qt::black);
    // Title lines are stacked LineHeight apart, starting 2 pixels below the top of TitleRect.
    for (int i = 0; i < ALayout.TitleLines.size(); ++i)
        P.drawText(QRectF(ALayout.TitleRect.left(), ALayout.TitleRect.top() + 2 + i * ALayout.LineHeight,
                          ALayout.TitleRect.width(), ALayout.LineHeight),
                   Qt::AlignHCenter | Qt::AlignVCenter, ALayout.TitleLines[i]);
    if (ALayout.HasAxes)
        paintAxes(ALayout, AChart.View3DWalls(), P);
    P.save();
    // Series are clipped to the plot widened by 1 pixel, intersected with the Bounds clip, so
    // strokes on the frame still show.
    P.setClipRect(ALayout.PlotRect.adjusted(-1, -1, 1, 1), Qt::IntersectClip);
    paintSeries(ALayout, P);
    P.restore();
    // Called after the restore, so pointers are clipped only by Bounds.
    paintPointers(ALayout, P);
    paintMarks(ALayout, P);
    paintLegend(ALayout, P);
    P.restore();
}

// The order of checks decides overlaps: legend, then shapes, axis strips, title and plot; a point
// in none of them keeps the default part.
TChartClickedPart HitTestChart(const TCustomChart &AChart, const TChartLayout &ALayout, const QPointF &APoint)
{
    TChartClickedPart part;
    if (ALayout.LegendRect.contains(APoint)) {
        part.Part = cpLegend;
        // The loop does not stop early, so the last item containing the point wins; outside every
        // item the part stays cpLegend with no series.
        for (const TChartLegendItem &it : ALayout.LegendItems)
            if (it.Rect.contains(APoint)) {
                part.ASeries = it.Series;
                part.PointIndex = it.PointIndex;
            }
        return part;
    }
    // Shapes are walked in reverse so the topmost drawn one wins; unpainted vertex hit areas take
    // part, and points outside the 1-pixel-widened plot are ignored, matching the paint clip.
    for (auto it = ALayout.Shapes.rbegin(); it != ALayout.Shapes.rend(); ++it)
        if (it->Path.contains(APoint) && ALayout.PlotRect.adjusted(-1, -1, 1, 1).contains(APoint)) {
            part.Part = cpSeries;
            part.ASeries = it->Series;
            part.PointIndex = it->PointIndex;
            return part;
        }
    // The axis strips count only with HasAxes; the left strip is tested first, so it wins where
    // the two overlap.
    if (ALayout.HasAxes && ALayout.Left.Area.contains(APoint)) {
        part.Part = cpAxis;
        part.AAxis = &AChart.LeftAxis();
    } else if (ALayout.HasAxes && ALayout.Bottom.Area.contains(APoint)) {
        part.Part = cpAxis;
        part.AAxis = &AChart.BottomAxis();
    } else if (ALayout.TitleRect.contains(APoint)) {
        part.Part = cpTitle;
    } else if (ALayout.PlotRect.contains(APoint)) {
        part.Part = cpChartRect;
    }
    return part;
}
