#pragma once
// A chart free of widgets: its series, title, legend, axes and 3D options, drawn by
// one renderer on any painter. The layout that places title, legend, plot and the
// series' shapes serves painting and hit-testing alike (ChartLayout.h). A widget or
// a report object that shows the chart reports changes through ChartChanged.

#include "platform/chart/ChartSeries.h"
#include "platform/graphics/Font.h"

#include <QImage>
#include <QRect>
#include <QStringList>
#include <memory>
#include <vector>

class QPainter;
class TCustomChart;

enum TLegendAlignment : quint8 { laLeft, laRight, laTop, laBottom };

class TChartLegend {
public:
    explicit TChartLegend(TCustomChart *AChart) : FChart(AChart) {}
    bool Visible() const { return FVisible; }
    void SetVisible(bool Value);
    TLegendAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TLegendAlignment Value);

private:
    TCustomChart *FChart;
    bool FVisible = true;
    TLegendAlignment FAlignment = laRight;
};

class TChartTitle {
public:
    explicit TChartTitle(TCustomChart *AChart) : FChart(AChart) {}
    const QStringList &Text() const { return FText; }
    void SetText(const QStringList &Value);
    void Clear() { SetText({}); }
    bool Visible() const { return FVisible; }
    void SetVisible(bool Value);

private:
    TCustomChart *FChart;
    QStringList FText;
    bool FVisible = true;
};

class TChartAxis {
public:
    explicit TChartAxis(TCustomChart *AChart) : FChart(AChart) {}
    bool Logarithmic() const { return FLogarithmic; }
    void SetLogarithmic(bool Value);

private:
    TCustomChart *FChart;
    bool FLogarithmic = false;
};

// Kept and stored for the 3D look; the renderer draws flat.
struct TView3DOptions {
    int Elevation = 345;
    int HorizOffset = 0;
    int VertOffset = 0;
    bool Orthogonal = true;
    int Perspective = 15;
    int Rotation = 345;
    int Tilt = 0;
    int Zoom = 100;
};

enum TChartClickedPartStyle { cpNone, cpLegend, cpAxis, cpSeries, cpTitle, cpChartRect };

struct TChartClickedPart {
    TChartClickedPartStyle Part = cpNone;
    TChartSeries *ASeries = nullptr; // the series under the point (cpSeries; cpLegend on a series item)
    int PointIndex = -1;             // its point (cpSeries; cpLegend on a pie item)
    const TChartAxis *AAxis = nullptr; // cpAxis
};

class TCustomChart {
public:
    TCustomChart();
    virtual ~TCustomChart();
    TCustomChart(const TCustomChart &) = delete;
    TCustomChart &operator=(const TCustomChart &) = delete;

    // --- series ---
    int SeriesCount() const { return int(FSeries.size()); }
    TChartSeries *Series(int AIndex) const { return FSeries[size_t(AIndex)].get(); }
    int SeriesIndexOf(const TChartSeries *ASeries) const;
    // Takes the series; one without a colour of its own gets the next palette colour.
    TChartSeries *AddSeries(std::unique_ptr<TChartSeries> ASeries);
    void FreeSeries(int AIndex);
    void FreeAllSeries();

    // --- settings ---
    TChartTitle &Title() { return FTitle; }
    const TChartTitle &Title() const { return FTitle; }
    TChartLegend &Legend() { return FLegend; }
    const TChartLegend &Legend() const { return FLegend; }
    TChartAxis &LeftAxis() { return FLeftAxis; }
    const TChartAxis &LeftAxis() const { return FLeftAxis; }
    TChartAxis &BottomAxis() { return FBottomAxis; }
    const TChartAxis &BottomAxis() const { return FBottomAxis; }
    bool AxisVisible() const { return FAxisVisible; }
    void SetAxisVisible(bool Value);
    bool View3D() const { return FView3D; }
    void SetView3D(bool Value);
    bool View3DWalls() const { return FView3DWalls; }
    void SetView3DWalls(bool Value);
    int Chart3DPercent() const { return FChart3DPercent; }
    void SetChart3DPercent(int Value);
    TView3DOptions &View3DOptions() { return FView3DOptions; }
    const TView3DOptions &View3DOptions() const { return FView3DOptions; }
    TColor Color() const { return FColor; }
    void SetColor(TColor Value);
    TFont &ChartFont() { return FFont; }
    const TFont &ChartFont() const { return FFont; }
    // While set, a mouse press is not looked at by the chart.
    bool CancelMouse = false;

    // --- drawing ---
    // The fixed series palette; it repeats past its end.
    static TColor PaletteColor(int AIndex);
    static int PaletteSize();
    void Draw(QPainter &APainter, const QRect &ARect) const;
    QImage ToImage(const QSize &ASize) const;
    // The part of the chart drawn at (X, Y) of ChartBounds.
    TChartClickedPart CalcClickedPart(int X, int Y) const;
    // Puts the chart, as drawn in ChartBounds, on the clipboard as a bitmap.
    void CopyToClipboardBitmap() const;

    // Where the chart is shown; a widget answers its client area.
    virtual QRect ChartBounds() const { return QRect(0, 0, 400, 250); }
    // Something drawn changed; a widget repaints.
    virtual void ChartChanged() {}

private:
    std::vector<std::unique_ptr<TChartSeries>> FSeries;
    TChartTitle FTitle{this};
    TChartLegend FLegend{this};
    TChartAxis FLeftAxis{this};
    TChartAxis FBottomAxis{this};
    bool FAxisVisible = true;
    bool FView3D = true;
    bool FView3DWalls = true;
    int FChart3DPercent = 15;
    TView3DOptions FView3DOptions;
    TColor FColor = clWhite;
    TFont FFont;
};
