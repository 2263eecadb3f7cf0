#pragma once
// Where everything of a chart goes inside a rectangle: title, legend and its items,
// the plot, the axis scales with their labels, and the shape of every point of
// every series. Painting draws what the layout says; hit-testing looks it up, so
// the two never disagree.

#include "platform/chart/Chart.h"

#include <QFont>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <vector>

class QPaintDevice;

// One axis: the value range it maps onto its side of the plot, and its labels.
struct TChartScale {
    double Min = 0;
    double Max = 1;
    bool Logarithmic = false;
    struct Label {
        double Value = 0;
        QString Text;
        QRectF Rect;   // where the text is drawn
        bool Grid = true; // a grid line runs across the plot at Value
    };
    std::vector<Label> Labels;
    QRectF Area;       // the strip beside the plot that holds the labels

    // The position of AValue between 0 (Min) and 1 (Max); values at or below 0 on a
    // logarithmic scale sit at the low end.
    double Fraction(double AValue) const;
};

struct TChartLegendItem {
    QRectF Rect;       // the whole item
    QRectF Symbol;     // its colour box
    QString Text;
    TColor Color = clBlack;
    TChartSeries *Series = nullptr;
    int PointIndex = -1; // a pie's point, else -1
};

// The drawn shape of one point of a series.
struct TChartShape {
    TChartSeries *Series = nullptr;
    int PointIndex = -1;
    TColor Color = clBlack;
    bool Vertex = false;  // a line's, area's or point series' point, drawn over the lines
    bool Painted = true;  // false for the hit area of a vertex of a line without pointers
    QPainterPath Path; // bar rectangle, pie wedge, area band or pointer square
    QPointF Anchor;    // where the value sits: the line vertex, the bar's end, the wedge's edge
};

struct TChartMark {
    QRectF Rect;
    QString Text;
    QPointF Anchor; // the point the mark belongs to
};

// A line series' vertices, broken into runs at its null points.
struct TChartPolyline {
    TChartSeries *Series = nullptr;
    TColor Color = clBlack;
    std::vector<std::vector<QPointF>> Runs;
};

struct TChartLayout {
    QRectF Bounds;
    QRectF TitleRect;     // empty without a title
    QStringList TitleLines;
    QRectF LegendRect;    // empty without a legend
    std::vector<TChartLegendItem> LegendItems;
    QRectF PlotRect;      // inside the axes
    bool HasAxes = false; // the series use axes and the chart shows them
    bool Horizontal = false; // categories run up the left axis (horizontal bars)
    TChartScale Bottom, Left;
    std::vector<TChartShape> Shapes;       // in drawing order
    std::vector<TChartPolyline> Polylines; // lines over the shapes
    std::vector<TChartMark> Marks;
    QFont Font;
    double LineHeight = 12;
};

// Lays the chart out in ABounds, measuring text for ADevice (nullptr: the screen).
TChartLayout LayoutChart(const TCustomChart &AChart, const QRectF &ABounds, QPaintDevice *ADevice = nullptr);
// Paints a laid-out chart.
void PaintChart(const TCustomChart &AChart, const TChartLayout &ALayout, QPainter &APainter);
// The part of a laid-out chart at APoint.
TChartClickedPart HitTestChart(const TCustomChart &AChart, const TChartLayout &ALayout, const QPointF &APoint);
