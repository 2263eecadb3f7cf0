/*
 * Implements chart series: name tables for mark styles and multi-bar modes, a process-wide
 * registry of series classes found by name, and each series' point storage. Every class record
 * links to its parent's, which gives the inheritance checks. Setters on a series and on its marks
 * and pointer call Changed, which reaches the parent chart only while one holds the series. Points
 * take their default positions from Count, and values, categories, colours and mark texts are read
 * back as Horizontal and DrawKind decide.
 */
#include "platform/chart/ChartSeries.h"

#include "platform/chart/Chart.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/ProcessObjects.h"

#include <algorithm>
#include <cmath>

// Listed in enum order, so a TSeriesMarksStyle value indexes its name directly.
const char *const SeriesMarksStyleNames[SeriesMarksStyleCount] = {
    "smsValue",         "smsPercent",           "smsLabel", "smsLabelPercent", "smsLabelValue",
    "smsLegend",        "smsPercentTotal",      "smsLabelPercentTotal", "smsXValue", "smsXY",
    "smsSeriesTitle",   "smsPointIndex",        "smsPercentRelative"};

const char *const MultiBarNames[MultiBarCount] = {"mbNone", "mbSide", "mbStacked", "mbStacked100", "mbSideAll",
                                                  "mbSelfStack"};

// --- classes and their registry ---

bool TChartSeriesClass::InheritsFrom(const TChartSeriesClass &ABase) const
{
    // Walks the parent chain starting at this class, so a class counts as inheriting from itself.
    for (const TChartSeriesClass *c = this; c; c = c->FParent)
        if (c == &ABase)
            return true;
    return false;
}

std::unique_ptr<TChartSeries> TChartSeriesClass::Create() const
{
    // Abstract bases are defined with a null factory, so asking one for an instance raises instead
    // of returning nothing.
    if (!FCreate)
        throw EAbstractError(QStringLiteral("Abstract series class %1").arg(FName));
    return FCreate();
}

namespace {
template <class T>
std::unique_ptr<TChartSeries> make()
{
    return std::make_unique<T>();
}

// The series classes charts may name: the built-in ones and those registered after them.
struct TSeriesClassRegistry {
    // Built once per process through TProcessObjects, so every chart searches and extends the same
    // list.
    std::vector<const TChartSeriesClass *> FClasses{
        &TBarSeries::StaticClass(),  &THorizBarSeries::StaticClass(), &TLineSeries::StaticClass(),
        &TAreaSeries::StaticClass(), &TPointSeries::StaticClass(),    &TPieSeries::StaticClass()};
};

std::vector<const TChartSeriesClass *> &registry()
{
    return TProcessObjects::Get<TSeriesClassRegistry>().FClasses;
}
} // namespace

void RegisterSeriesClass(const TChartSeriesClass &AClass)
{
    // Names are compared without case, so a class whose name matches one already registered is
    // silently skipped and the first keeps it.
    if (!FindSeriesClass(AClass.Name()))
        registry().push_back(&AClass);
}

const TChartSeriesClass *FindSeriesClass(const QString &AName)
{
    for (const TChartSeriesClass *c : registry())
        if (c->Name().compare(AName, Qt::CaseInsensitive) == 0)
            return c;
    return nullptr;
}

const TChartSeriesClass &GetSeriesClass(const QString &AName)
{
    if (const TChartSeriesClass *c = FindSeriesClass(AName))
        return *c;
    throw EClassNotFound(QStringLiteral("Class %1 not found").arg(AName));
}

// Each StaticClass returns a function-local static built on its first call, and its parent is
// reached through the parent's own StaticClass.
#define QUELVA_DEFINE_SERIES_CLASS(ClassId, Parent, Factory)               \
    const TChartSeriesClass &ClassId::StaticClass()                         \
    {                                                                       \
        static const TChartSeriesClass c(#ClassId, Parent, Factory);       \
        return c;                                                           \
    }

// The root and both custom bases get no factory, so Create raises EAbstractError for them.
QUELVA_DEFINE_SERIES_CLASS(TChartSeries, nullptr, nullptr)
QUELVA_DEFINE_SERIES_CLASS(TCustomBarSeries, &TChartSeries::StaticClass(), nullptr)
QUELVA_DEFINE_SERIES_CLASS(TBarSeries, &TCustomBarSeries::StaticClass(), &make<TBarSeries>)
QUELVA_DEFINE_SERIES_CLASS(THorizBarSeries, &TCustomBarSeries::StaticClass(), &make<THorizBarSeries>)
QUELVA_DEFINE_SERIES_CLASS(TCustomSeries, &TChartSeries::StaticClass(), nullptr)
QUELVA_DEFINE_SERIES_CLASS(TLineSeries, &TCustomSeries::StaticClass(), &make<TLineSeries>)
QUELVA_DEFINE_SERIES_CLASS(TAreaSeries, &TCustomSeries::StaticClass(), &make<TAreaSeries>)
QUELVA_DEFINE_SERIES_CLASS(TPointSeries, &TCustomSeries::StaticClass(), &make<TPointSeries>)
QUELVA_DEFINE_SERIES_CLASS(TPieSeries, &TChartSeries::StaticClass(), &make<TPieSeries>)

// --- parts ---

void TSeriesMarks::SetVisible(bool Value)
{
    // Only a real change notifies the chart; SetTitle and SetSeriesColor below notify even when
    // the value is unchanged.
    if (AssignChanged(FVisible, Value))
        FSeries->Changed();
}

void TSeriesMarks::SetStyle(TSeriesMarksStyle Value)
{
    if (AssignChanged(FStyle, Value))
        FSeries->Changed();
}

void TSeriesPointer::SetVisible(bool Value)
{
    if (AssignChanged(FVisible, Value))
        FSeries->Changed();
}

void TCustomBarSeries::SetMultiBar(TMultiBar Value)
{
    if (AssignChanged(FMultiBar, Value))
        Changed();
}

// --- series ---

TChartSeries::TChartSeries() = default;
TChartSeries::~TChartSeries() = default;

void TChartSeries::SetTitle(const QString &Value)
{
    FTitle = Value;
    Changed();
}

void TChartSeries::SetSeriesColor(TColor Value)
{
    FSeriesColor = Value;
    Changed();
}

void TChartSeries::Changed()
{
    if (FParentChart)
        FParentChart->ChartChanged();
}

int TChartSeries::Append(TChartPoint APoint)
{
    FPoints.push_back(std::move(APoint));
    Changed();
    // The new point is always last, so its index is the count minus one.
    return Count() - 1;
}

int TChartSeries::AddY(double AY, const QString &ALabel, TColor AColor)
{
    // The point's index becomes its category, so the third point added gets X = 2.
    return Append({double(Count()), AY, ALabel, false, AColor});
}

int TChartSeries::AddX(double AX, const QString &ALabel, TColor AColor)
{
    // The mirror of AddY: the index goes into Y, the category of horizontal series.
    return Append({AX, double(Count()), ALabel, false, AColor});
}

int TChartSeries::AddXY(double AX, double AY, const QString &ALabel, TColor AColor)
{
    return Append({AX, AY, ALabel, false, AColor});
}

int TChartSeries::AddNull(const QString &ALabel)
{
    const double position = Count();
    // The null point sits at the next category position, which is Y for horizontal series and X
    // otherwise; its value stays 0.
    return Horizontal() ? Append({0, position, ALabel, true, clAutomatic})
                        : Append({position, 0, ALabel, true, clAutomatic});
}

void TChartSeries::Clear()
{
    FPoints.clear();
    Changed();
}

double TChartSeries::ValueOf(int AIndex) const
{
    return Horizontal() ? Point(AIndex).X : Point(AIndex).Y;
}

double TChartSeries::CategoryOf(int AIndex) const
{
    return Horizontal() ? Point(AIndex).Y : Point(AIndex).X;
}

TColor TChartSeries::PointColor(int AIndex) const
{
    const TColor own = Point(AIndex).Color;
    if (own != clAutomatic)
        return own;
    // Pies colour by point index, so each slice differs even when the series has one colour.
    if (DrawKind() == sdkPie)
        return TCustomChart::PaletteColor(AIndex);
    if (FSeriesColor == clAutomatic)
        return TCustomChart::PaletteColor(FParentChart ? FParentChart->SeriesIndexOf(this) : 0);
    return FSeriesColor;
}

QString TChartSeries::ValueText(double AValue, bool ADateTime) const
{
    if (ADateTime)
        return DateTimeToStr(AValue);
    return FormatFloat(QStringLiteral("#,##0.###"), AValue);
}

QString TChartSeries::MarkText(int AIndex) const
{
    const TChartPoint &p = Point(AIndex);
    const bool horizontal = Horizontal();
    const double value = ValueOf(AIndex);
    const QString valueText = ValueText(value, horizontal ? XValues.DateTime : YValues.DateTime);
    // Sums and maxima use absolute values of non-null points: values 2, -3, 5 give total 10 and
    // largest 5, so the -3 point reads 30 % of the total and 60 % relative.
    double total = 0, largest = 0;
    for (int i = 0; i < Count(); ++i)
        if (!Point(i).Null) {
            total += std::abs(ValueOf(i));
            largest = std::max(largest, std::abs(ValueOf(i)));
        }
    auto percentOf = [&](double ABase) {
        // A zero base, such as all points null or zero, shows 0 % instead of dividing by zero.
        return FormatFloat(QStringLiteral("##0.## %"), ABase == 0 ? 0 : 100.0 * std::abs(value) / ABase);
    };
    const QString percent = percentOf(total);
    const QString label = p.Label.isEmpty() ? valueText : p.Label;
    const QString ofTotal = QStringLiteral("%1 of %2").arg(percent, ValueText(total, false));
    // The category text uses the category axis's own date-time flag, the opposite list from the
    // value's.
    const QString xText = ValueText(horizontal ? p.Y : p.X, horizontal ? YValues.DateTime : XValues.DateTime);
    switch (Marks().Style()) {
    case smsValue: return valueText;
    case smsPercent: return percent;
    case smsLabel: case smsLegend: return label;
    case smsLabelPercent: return label + QLatin1Char(' ') + percent;
    case smsLabelValue: return label + QLatin1Char(' ') + valueText;
    case smsPercentTotal: return ofTotal;
    case smsLabelPercentTotal: return label + QLatin1Char(' ') + ofTotal;
    case smsXValue: return xText;
    case smsXY: return xText + QLatin1Char(' ') + valueText;
    case smsSeriesTitle: return Title();
    case smsPointIndex: return QString::number(AIndex);
    case smsPercentRelative: return percentOf(largest);
    }
    // Reached only for a style value outside the enum, which falls back to the plain value.
    return valueText;
}
