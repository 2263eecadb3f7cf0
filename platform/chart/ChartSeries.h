#pragma once
// Series of a chart: each owns its points (x, y, label, null flag, colour) and knows
// how it is drawn (bars, lines, areas, points, pies). Series kinds are found by
// class name through a registry, so stored settings can name them.

#include "platform/graphics/Color.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Object.h"

#include <QString>
#include <memory>
#include <vector>

QUELVA_DECLARE_EXCEPTION(EClassNotFound, Exception) // a class name that no one registered

class TCustomChart;
class TChartSeries;

// Stores AValue in AField; true when that changed it (the caller then repaints).
template <class T>
bool AssignChanged(T &AField, const T &AValue)
{
    if (AField == AValue)
        return false;
    AField = AValue;
    return true;
}

// Series style flags, kept as bits.
enum TSeriesStyleFlag : quint32 {
    tssIsTemplate = 0x1, tssDenyChangeType = 0x2, tssDenyDelete = 0x4, tssDenyClone = 0x8,
    tssIsPersistent = 0x10, tssHideDataSource = 0x20
};
using TSeriesStyle = quint32;

// What the mark of a point says.
enum TSeriesMarksStyle : quint8 {
    smsValue, smsPercent, smsLabel, smsLabelPercent, smsLabelValue, smsLegend, smsPercentTotal,
    smsLabelPercentTotal, smsXValue, smsXY, smsSeriesTitle, smsPointIndex, smsPercentRelative
};
constexpr int SeriesMarksStyleCount = 13;
extern const char *const SeriesMarksStyleNames[SeriesMarksStyleCount];

// How the bar series of one chart share a category.
enum TMultiBar : quint8 { mbNone, mbSide, mbStacked, mbStacked100, mbSideAll, mbSelfStack };
constexpr int MultiBarCount = 6;
extern const char *const MultiBarNames[MultiBarCount];

// A point's colour when the series (or, for pies, the palette) decides.
constexpr TColor clAutomatic = clDefault;

struct TChartPoint {
    double X = 0;
    double Y = 0;
    QString Label;
    bool Null = false;
    TColor Color = clAutomatic;
};

// The class of a series kind: its name, its parent kind and how to make one.
class TChartSeriesClass {
public:
    using Factory = std::unique_ptr<TChartSeries> (*)();
    TChartSeriesClass(const char *AName, const TChartSeriesClass *AParent, Factory ACreate)
        : FName(QString::fromLatin1(AName)), FParent(AParent), FCreate(ACreate) {}
    const QString &Name() const { return FName; }
    const TChartSeriesClass *Parent() const { return FParent; }
    // True for this class and every class derived from ABase.
    bool InheritsFrom(const TChartSeriesClass &ABase) const;
    // Raises EAbstractError for a kind that only serves as a base.
    std::unique_ptr<TChartSeries> Create() const;

private:
    QString FName;
    const TChartSeriesClass *FParent; // nullptr for the root
    Factory FCreate;                  // nullptr for an abstract base
};

// The registry of series kinds; the six standard kinds are always registered.
void RegisterSeriesClass(const TChartSeriesClass &AClass);
const TChartSeriesClass *FindSeriesClass(const QString &AName); // any case; nullptr when unknown
const TChartSeriesClass &GetSeriesClass(const QString &AName);  // raises EClassNotFound

struct TChartValueList {
    bool DateTime = false; // values are days since 1899-12-30
};

class TSeriesMarks {
public:
    explicit TSeriesMarks(TChartSeries *ASeries) : FSeries(ASeries) {}
    bool Visible() const { return FVisible; }
    void SetVisible(bool Value);
    TSeriesMarksStyle Style() const { return FStyle; }
    void SetStyle(TSeriesMarksStyle Value);

private:
    TChartSeries *FSeries;
    bool FVisible = false;
    TSeriesMarksStyle FStyle = smsLabel;
};

class TSeriesPointer {
public:
    explicit TSeriesPointer(TChartSeries *ASeries) : FSeries(ASeries) {}
    bool Visible() const { return FVisible; }
    void SetVisible(bool Value);

private:
    TChartSeries *FSeries;
    bool FVisible = false;
};

#define QUELVA_SERIES_CLASS(ClassId)                                                   \
public:                                                                             \
    static const TChartSeriesClass &StaticClass();                                  \
    const TChartSeriesClass &ClassType() const override { return StaticClass(); }   \
    QString ClassName() const override { return StaticClass().Name(); }

enum TSeriesDrawKind { sdkBar, sdkLine, sdkArea, sdkPoint, sdkPie };

class TChartSeries : public TObject {
public:
    TChartSeries();
    ~TChartSeries() override;
    TChartSeries(const TChartSeries &) = delete;
    TChartSeries &operator=(const TChartSeries &) = delete;

    static const TChartSeriesClass &StaticClass();
    virtual const TChartSeriesClass &ClassType() const { return StaticClass(); }
    QString ClassName() const override { return StaticClass().Name(); }
    virtual TSeriesDrawKind DrawKind() const = 0;
    // The values run along the bottom axis and the categories up the left one.
    virtual bool Horizontal() const { return false; }
    bool UsesAxes() const { return DrawKind() != sdkPie; }

    TCustomChart *ParentChart() const { return FParentChart; }

    QString Identifier;
    TSeriesStyle Style = 0;
    QString Title() const { return FTitle; }
    void SetTitle(const QString &Value);
    TColor SeriesColor() const { return FSeriesColor; }
    void SetSeriesColor(TColor Value);
    TSeriesMarks &Marks() { return FMarks; }
    const TSeriesMarks &Marks() const { return FMarks; }
    TChartValueList XValues, YValues;

    // --- points ---
    int Count() const { return int(FPoints.size()); }
    const TChartPoint &Point(int AIndex) const { return FPoints[size_t(AIndex)]; }
    // The next category position with the value on the value axis.
    int AddY(double AY, const QString &ALabel = QString(), TColor AColor = clAutomatic);
    int AddX(double AX, const QString &ALabel = QString(), TColor AColor = clAutomatic);
    int AddXY(double AX, double AY, const QString &ALabel = QString(), TColor AColor = clAutomatic);
    // A point with no value at the next category position.
    int AddNull(const QString &ALabel = QString());
    void Clear();
    // The value of a point as its kind reads it (X for horizontal bars, else Y).
    double ValueOf(int AIndex) const;
    double CategoryOf(int AIndex) const;
    // The colour a point is drawn in.
    TColor PointColor(int AIndex) const;
    // The text of a point's mark, as the marks' style says.
    QString MarkText(int AIndex) const;
    // Legend and mark texts of values and x values.
    QString ValueText(double AValue, bool ADateTime) const;

    void Changed();

private:
    friend class TCustomChart;
    int Append(TChartPoint APoint);

    TCustomChart *FParentChart = nullptr; // set while the chart holds the series
    QString FTitle;
    TColor FSeriesColor = clAutomatic;
    TSeriesMarks FMarks{this};
    std::vector<TChartPoint> FPoints;
};

// The base of bar kinds: they share a category with the chart's other bars as MultiBar says.
class TCustomBarSeries : public TChartSeries {
    QUELVA_SERIES_CLASS(TCustomBarSeries)
    TSeriesDrawKind DrawKind() const override { return sdkBar; }
    TMultiBar MultiBar() const { return FMultiBar; }
    void SetMultiBar(TMultiBar Value);

private:
    TMultiBar FMultiBar = mbSide;
};

class TBarSeries : public TCustomBarSeries {
    QUELVA_SERIES_CLASS(TBarSeries)
};

class THorizBarSeries : public TCustomBarSeries {
    QUELVA_SERIES_CLASS(THorizBarSeries)
    bool Horizontal() const override { return true; }
};

// The base of kinds drawn through their points: lines, areas and points.
class TCustomSeries : public TChartSeries {
    QUELVA_SERIES_CLASS(TCustomSeries)
    TSeriesPointer &Pointer() { return FPointer; }
    const TSeriesPointer &Pointer() const { return FPointer; }

private:
    TSeriesPointer FPointer{this};
};

class TLineSeries : public TCustomSeries {
    QUELVA_SERIES_CLASS(TLineSeries)
    TSeriesDrawKind DrawKind() const override { return sdkLine; }
};

class TAreaSeries : public TCustomSeries {
    QUELVA_SERIES_CLASS(TAreaSeries)
    TSeriesDrawKind DrawKind() const override { return sdkArea; }
};

class TPointSeries : public TCustomSeries {
    QUELVA_SERIES_CLASS(TPointSeries)
public:
    TPointSeries() { Pointer().SetVisible(true); }
    TSeriesDrawKind DrawKind() const override { return sdkPoint; }
};

class TPieSeries : public TChartSeries {
    QUELVA_SERIES_CLASS(TPieSeries)
    TSeriesDrawKind DrawKind() const override { return sdkPie; }
};
