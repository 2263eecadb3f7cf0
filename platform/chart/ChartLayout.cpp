/*
 * Computes where every part of a chart goes, without painting anything. Layouter starts from the
 * bounds less a margin and carves first the title, then the legend, off this free rectangle. It
 * then fits the axis scales and their labels around the plot, turns the axis series into bars,
 * area bands, polylines and vertex squares, and finally turns the first pie into wedges. Each
 * recorded shape and mark carries its series and point, so one TChartLayout serves both painting
 * and hit-testing. BarStacks is built separately in rangesOf and in PlaceAxisSeries; both walk the
 * series and points in the same order, so the stacked extents that set the scale match the drawn
 * bars.
 */
#include "platform/chart/ChartLayout.h"

#include "platform/rtl/Format.h"

#include <QFontMetricsF>
#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace {

constexpr double kMargin = 6;      // around the whole chart
constexpr double kGap = 8;         // between title, legend and plot
constexpr double kTick = 4;        // axis tick length
constexpr double kVertexHit = 9;   // the side of a vertex's hit square
constexpr double kPointer = 7;     // the side of a drawn pointer
// Caps the labels any scale makes, so a huge range over a tiny step cannot build an endless list.
constexpr int kMaxLabels = 200;    // ticks on one axis, whatever the range

// --- scales ---

double niceStep(double ARange, int AMaxTicks)
{
    // A zero, negative or NaN range falls back to a step of 1.
    if (!(ARange > 0))
        return 1;
    const double raw = ARange / std::max(1, AMaxTicks);
    // Picks the smallest of 1, 2 or 5 times the power of ten below raw that reaches raw. A range
    // of 37 over 5 ticks gives raw 7.4 and step 10; a range of 12 gives raw 2.4 and step 5.
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 5.0})
        if (m * magnitude >= raw)
            return m * magnitude;
    return 10 * magnitude;
}

QString tickText(double AValue, double AStep, bool ADateTime)
{
    if (ADateTime)
        return AStep >= 1 ? DateToStr(AValue) : DateTimeToStr(AValue);
    if (std::abs(AValue) < AStep * 1e-9)
        AValue = 0; // no "-0" from rounding
    return FormatFloat(QStringLiteral("#,##0.###"), AValue);
}

// Ticks of a linear scale: AExtend rounds the ends out to whole steps.
void linearTicks(TChartScale &AScale, int AMaxTicks, bool AExtend, bool ADateTime)
{
    AScale.Labels.clear();
    const double step = niceStep(AScale.Max - AScale.Min, AMaxTicks);
    if (AExtend) {
        // Extending rounds both ends out to multiples of the step: 3 to 37 with step 10 becomes 0
        // to 40, labelled 0, 10, 20, 30 and 40.
        AScale.Min = std::floor(AScale.Min / step) * step;
        AScale.Max = std::ceil(AScale.Max / step) * step;
    }
    // The 1e-9 tolerances keep a tick at a bound that is a step multiple only up to rounding.
    // Without extending, -0.5 to 4.5 with step 1 gives ticks 0 through 4.
    const double first = std::ceil(AScale.Min / step - 1e-9) * step;
    for (int k = 0; k < kMaxLabels; ++k) {
        const double v = first + k * step;
        if (v > AScale.Max + step * 1e-9)
            break;
        AScale.Labels.push_back({v, tickText(v, step, ADateTime), {}, true});
    }
}

void logTicks(TChartScale &AScale)
{
    AScale.Labels.clear();
    // Both ends go out to whole powers of ten: Min 3 and Max 250 give 1 to 1000 with ticks at 1,
    // 10, 100 and 1000. Equal powers get one more decade. Min must be positive, which PlaceAxes
    // checks before choosing a logarithmic scale.
    const double low = std::floor(std::log10(AScale.Min));
    double high = std::ceil(std::log10(AScale.Max));
    if (high <= low)
        high = low + 1;
    AScale.Min = std::pow(10.0, low);
    AScale.Max = std::pow(10.0, high);
    for (double e = low; e <= high && AScale.Labels.size() < size_t(kMaxLabels); e += 1) {
        const double v = std::pow(10.0, e);
        AScale.Labels.push_back({v, FormatFloat(QStringLiteral("#,##0.###"), v), {}, true});
    }
}

struct Range {
    double Low = 0, High = 0;
    bool Any = false;
    void Add(double V)
    {
        // Non-finite values are ignored. Any stays false until a finite value arrives, and until
        // then Low and High mean nothing.
        if (!std::isfinite(V))
            return;
        Low = Any ? std::min(Low, V) : V;
        High = Any ? std::max(High, V) : V;
        Any = true;
    }
};

// --- the series that use axes ---

struct AxisSeries {
    std::vector<TChartSeries *> All;  // every series drawn against the axes, in chart order
    std::vector<TChartSeries *> Bars; // the bar kinds among them
    TMultiBar Stacking = mbSide;      // as the first bar series says
    bool Horizontal = false;          // as the first series says

    // The series' position in Bars, which orders side-by-side bars and places self-stacked ones. A
    // series not among the bars gives Bars.size().
    int BarIndex(const TChartSeries *ASeries) const
    {
        return int(std::find(Bars.begin(), Bars.end(), ASeries) - Bars.begin());
    }
    // The category a point sits at: self-stacked bars sit at their series' place.
    double CategoryOf(const TChartSeries *ASeries, int APoint) const
    {
        if (Stacking == mbSelfStack && ASeries->DrawKind() == sdkBar)
            return BarIndex(ASeries);
        return ASeries->CategoryOf(APoint);
    }
    // Self-stacking counts as stacked, because the bars of one series pile up at a single
    // category.
    bool Stacked() const { return Stacking == mbStacked || Stacking == mbStacked100 || Stacking == mbSelfStack; }
};

// Only series that use axes take part. The first of them decides the orientation and the first bar
// series decides the stacking, whatever later series say.
AxisSeries axisSeriesOf(const TCustomChart &AChart)
{
    AxisSeries a;
    for (int s = 0; s < AChart.SeriesCount(); ++s) {
        TChartSeries *series = AChart.Series(s);
        if (!series->UsesAxes())
            continue;
        if (a.All.empty())
            a.Horizontal = series->Horizontal();
        a.All.push_back(series);
        if (auto *bar = dynamic_cast<TCustomBarSeries *>(series)) {
            if (a.Bars.empty())
                a.Stacking = bar->MultiBar();
            a.Bars.push_back(series);
        }
    }
    return a;
}

// Where a bar starts and ends on the value axis: bars of a stack pile up from the
// previous ones, positives and negatives apart.
class BarStacks {
public:
    BarStacks(const AxisSeries &AAxis) : FAxis(AAxis)
    {
        // Totals are needed only for the percent stack: for each category, the sum of the absolute
        // values of its non-null bar points.
        if (FAxis.Stacking != mbStacked100)
            return;
        for (TChartSeries *s : FAxis.Bars)
            for (int i = 0; i < s->Count(); ++i)
                if (!s->Point(i).Null)
                    FTotals[FAxis.CategoryOf(s, i)] += std::abs(s->ValueOf(i));
    }
    // The extent of the next bar of ASeries at APoint.
    std::pair<double, double> Next(const TChartSeries *ASeries, int APoint)
    {
        double v = ASeries->ValueOf(APoint);
        // Unstacked bars run from 0 to their value and leave the piles untouched.
        if (!FAxis.Stacked())
            return {0, v};
        const double c = FAxis.CategoryOf(ASeries, APoint);
        if (FAxis.Stacking == mbStacked100) {
            const double total = FTotals[c];
            // In a percent stack each value becomes its share of the category total. With a total
            // of 50, a value of 20 gives 40, and -10 gives -20, which piles downward separately. A
            // zero total gives 0.
            v = total == 0 ? 0 : 100.0 * v / total;
        }
        // Each call moves that pile's top, so Next must run exactly once per bar point, in one
        // fixed order. A second call for the same point would stack it twice.
        double &top = v >= 0 ? FPositive[c] : FNegative[c];
        const double base = top;
        top += v;
        return {base, top};
    }

private:
    const AxisSeries &FAxis;
    // Keyed by category value. The piles start at 0 because map's operator[] value-initialises new
    // entries.
    std::map<double, double> FTotals, FPositive, FNegative;
};

struct Ranges {
    Range Category, Value;
    double MinGap = 0; // smallest distance between two categories, 0 with one
};

Ranges rangesOf(const AxisSeries &AAxis)
{
    Ranges r;
    std::set<double> categories;
    BarStacks stacks(AAxis);
    for (TChartSeries *s : AAxis.All) {
        const bool bar = s->DrawKind() == sdkBar;
        for (int i = 0; i < s->Count(); ++i) {
            const double c = AAxis.CategoryOf(s, i);
            // Every point's category counts, null points included, so a null point still reserves
            // its place on the category axis.
            r.Category.Add(c);
            categories.insert(c);
            if (s->Point(i).Null)
                continue;
            if (bar) {
                const auto [from, to] = stacks.Next(s, i);
                r.Value.Add(from);
                r.Value.Add(to);
            } else {
                r.Value.Add(s->ValueOf(i));
                // Areas fill down to zero, so zero joins their value range.
                if (s->DrawKind() == sdkArea)
                    r.Value.Add(0);
            }
        }
    }
    double previous = 0;
    bool first = true;
    // categories is a set, so its values come sorted and distinct. Categories 1, 2 and 4 give gaps
    // of 1 and 2, so MinGap is 1.
    for (double c : categories) {
        if (!first && (r.MinGap == 0 || c - previous < r.MinGap))
            r.MinGap = c - previous;
        previous = c;
        first = false;
    }
    return r;
}

// Category labels from the points' own labels, the first label at a place winning.
std::map<double, QString> pointLabels(const AxisSeries &AAxis)
{
    std::map<double, QString> labels;
    // When every axis series is a self-stacked bar, the categories are bar indexes, and each is
    // labelled with its series' title.
    if (AAxis.Stacking == mbSelfStack && !AAxis.Bars.empty() && AAxis.Bars.size() == AAxis.All.size()) {
        for (size_t b = 0; b < AAxis.Bars.size(); ++b)
            labels.emplace(double(b), AAxis.Bars[b]->Title());
        return labels;
    }
    for (TChartSeries *s : AAxis.All)
        for (int i = 0; i < s->Count(); ++i)
            if (!s->Point(i).Label.isEmpty())
                labels.emplace(AAxis.CategoryOf(s, i), s->Point(i).Label);
    return labels;
}

// --- the layout, step by step ---

class Layouter {
public:
    Layouter(const TCustomChart &AChart, const QRectF &ABounds, QPaintDevice *ADevice)
        : FChart(AChart), FMetrics(AChart.ChartFont().ToQFont(), ADevice)
    {
        L.Bounds = ABounds;
        L.Font = AChart.ChartFont().ToQFont();
        L.LineHeight = FMetrics.height();
        // FFree shrinks as each part is placed; what remains is the room for the plot.
        FFree = ABounds.adjusted(kMargin, kMargin, -kMargin, -kMargin);
    }

    TChartLayout Run()
    {
        // The order matters. The title and legend take their room from FFree before the axes
        // measure it, and the pie comes last because it uses the plot the axes left or the
        // remaining free area.
        PlaceTitle();
        PlaceLegend();
        const AxisSeries axis = axisSeriesOf(FChart);
        if (!axis.All.empty())
            PlaceAxes(axis);
        else
            L.PlotRect = FFree;
        if (!axis.All.empty())
            PlaceAxisSeries(axis);
        PlacePie();
        return std::move(L);
    }

private:
    double TextWidth(const QString &AText) const { return FMetrics.horizontalAdvance(AText); }

    // A label left of the plot at height AAt, elided to the room beside the ticks.
    void PlaceLeftLabel(const TChartScale &AScale, TChartScale::Label &ALabel, double AAt) const
    {
        // The width is the text's, capped to the left area less the tick and 2 pixels. The label
        // is right-aligned against the plot's left edge less the tick and 3 pixels, and centred
        // vertically on AAt.
        const double w = std::max(0.0, std::min(TextWidth(ALabel.Text), AScale.Area.width() - kTick - 2));
        ALabel.Text = FMetrics.elidedText(ALabel.Text, Qt::ElideRight, w);
        ALabel.Rect = QRectF(L.PlotRect.left() - kTick - 3 - w, AAt - L.LineHeight / 2, w, L.LineHeight);
    }

    void PlaceTitle()
    {
        const TChartTitle &title = FChart.Title();
        if (!title.Visible() || title.Text().isEmpty())
            return;
        L.TitleLines = title.Text();
        // The title takes one line height per line plus 4 pixels; FFree loses that height and half
        // a gap.
        const double h = L.TitleLines.size() * L.LineHeight + 4;
        L.TitleRect = QRectF(FFree.left(), FFree.top(), FFree.width(), h);
        FFree.setTop(FFree.top() + h + kGap / 2);
    }

    std::vector<TChartLegendItem> LegendEntries() const
    {
        std::vector<TChartLegendItem> items;
        for (int s = 0; s < FChart.SeriesCount(); ++s) {
            TChartSeries *series = FChart.Series(s);
            // The first pie ends the list. Entries for series before it stay, its slices follow
            // (labelled by their own label or their formatted value), and series after it get no
            // entries.
            if (series->DrawKind() == sdkPie) {
                // A pie's legend lists its slices.
                for (int i = 0; i < series->Count(); ++i) {
                    const TChartPoint &p = series->Point(i);
                    const QString text = p.Label.isEmpty() ? series->ValueText(p.Y, series->YValues.DateTime) : p.Label;
                    items.push_back({{}, {}, text, series->PointColor(i), series, i});
                }
                return items;
            }
            // Untitled series are named after their 1-based place in the chart.
            const QString text = series->Title().isEmpty() ? QStringLiteral("Series %1").arg(s + 1) : series->Title();
            items.push_back({{}, {}, text, SeriesColorOf(series), series, -1});
        }
        return items;
    }

    void PlaceLegend()
    {
        if (!FChart.Legend().Visible())
            return;
        std::vector<TChartLegendItem> items = LegendEntries();
        if (items.empty())
            return;
        const double symbol = std::round(L.LineHeight * 0.75);
        const double itemH = L.LineHeight + 3;
        const TLegendAlignment align = FChart.Legend().Alignment();
        if (align == laLeft || align == laRight) {
            double textW = 0;
            for (const auto &it : items)
                textW = std::max(textW, TextWidth(it.Text));
            // A side legend is as wide as its widest text plus symbol and padding, at most a third
            // of the free width. Items that do not fit the height are dropped: 200 pixels with an
            // item height of 18 hold int(192 / 18) = 10 items.
            const double w = std::min(8 + symbol + 5 + textW + 8, FFree.width() / 3);
            const int fit = std::max(0, int((FFree.height() - 8) / itemH));
            items.resize(std::min(items.size(), size_t(fit)));
            if (items.empty())
                return;
            const double x = align == laLeft ? FFree.left() : FFree.right() - w;
            L.LegendRect = QRectF(x, FFree.top(), w, items.size() * itemH + 8);
            double y = L.LegendRect.top() + 4;
            for (auto &it : items) {
                it.Rect = QRectF(x + 2, y, w - 4, itemH);
                y += itemH;
            }
            if (align == laLeft)
                FFree.setLeft(x + w + kGap);
            else
                FFree.setRight(x - kGap);
        } else {
            // Rows of items that wrap at the chart's width, at most a third of its height.
            const double maxRows = std::max(1.0, std::floor((FFree.height() / 3 - 8) / itemH));
            std::vector<double> widths;
            double rowW = 0, widest = 0;
            int rows = 1;
            size_t kept = 0;
            for (auto &it : items) {
                const double w = std::min(4 + symbol + 5 + TextWidth(it.Text) + 10, FFree.width() - 8);
                // An item starts a new row when it would pass the free width, unless it is first
                // in its row. Once maxRows rows are full, that item and every later one are
                // dropped.
                if (rowW > 0 && rowW + w > FFree.width() - 8) {
                    if (rows == int(maxRows))
                        break;
                    ++rows;
                    rowW = 0;
                }
                // Item positions are relative to the legend's top-left until the legend's size is
                // known; the translate below moves them into place.
                it.Rect = QRectF(rowW, (rows - 1) * itemH, w, itemH); // relative for now
                rowW += w;
                widest = std::max(widest, rowW);
                ++kept;
            }
            items.resize(kept);
            const double h = rows * itemH + 8;
            const double y = align == laTop ? FFree.top() : FFree.bottom() - h;
            // The legend is centred horizontally over the free area.
            const double x = FFree.left() + (FFree.width() - widest - 8) / 2;
            L.LegendRect = QRectF(x, y, widest + 8, h);
            for (auto &it : items)
                it.Rect.translate(x + 4, y + 4);
            if (align == laTop)
                FFree.setTop(y + h + kGap);
            else
                FFree.setBottom(y - kGap);
        }
        for (auto &it : items) {
            // The symbol square sits at the item's left, centred vertically, and the text is
            // elided to the room right of it.
            it.Symbol = QRectF(it.Rect.left() + 2, it.Rect.center().y() - symbol / 2, symbol, symbol);
            const double room = it.Rect.right() - it.Symbol.right() - 5;
            it.Text = FMetrics.elidedText(it.Text, Qt::ElideRight, std::max(0.0, room));
        }
        L.LegendItems = std::move(items);
    }

    // The value and category scales, and the plot inside their labels.
    void PlaceAxes(const AxisSeries &AAxis)
    {
        L.Horizontal = AAxis.Horizontal;
        L.HasAxes = FChart.AxisVisible();
        // A horizontal chart swaps the roles: values run along the bottom scale and categories up
        // the left one.
        TChartScale &values = L.Horizontal ? L.Bottom : L.Left;
        TChartScale &categories = L.Horizontal ? L.Left : L.Bottom;
        const TChartSeries *first = AAxis.All.front();
        // Whether either axis shows dates is decided by the first axis series alone.
        const bool valueDates = L.Horizontal ? first->XValues.DateTime : first->YValues.DateTime;
        const bool categoryDates = L.Horizontal ? first->YValues.DateTime : first->XValues.DateTime;
        const Ranges ranges = rangesOf(AAxis);
        const std::map<double, QString> labels = pointLabels(AAxis);

        // Values: the range of every value, zero included for bars, rounded out to whole steps.
        const TChartAxis &valueAxis = L.Horizontal ? FChart.BottomAxis() : FChart.LeftAxis();
        Range v = ranges.Value;
        if (!v.Any)
            v.Add(0);
        if (!AAxis.Bars.empty()) {
            v.Add(0);
        }
        // A logarithmic value scale needs a positive value. Its Min is then the smallest positive
        // non-null value, not the range's low end, which may be zero or negative.
        values.Logarithmic = valueAxis.Logarithmic() && v.High > 0;
        if (values.Logarithmic) {
            double low = v.High;
            for (TChartSeries *s : AAxis.All)
                for (int i = 0; i < s->Count(); ++i)
                    if (!s->Point(i).Null && s->ValueOf(i) > 0)
                        low = std::min(low, s->ValueOf(i));
            values.Min = low;
            values.Max = v.High;
        } else {
            values.Min = v.Low;
            // A flat range gets a span of one, so values all equal to 5 give a scale from 5 to 6.
            values.Max = v.High == v.Low ? v.Low + 1 : v.High;
        }

        // Categories: half a gap of room at each end so that bars fit.
        const TChartAxis &categoryAxis = L.Horizontal ? FChart.LeftAxis() : FChart.BottomAxis();
        Range c = ranges.Category;
        if (!c.Any)
            c.Add(0);
        // Point labels force a linear category scale, and so do categories at or below zero.
        categories.Logarithmic = categoryAxis.Logarithmic() && labels.empty() && c.Low > 0;
        // Half the smallest gap pads each end so the outer bars fit: categories 1, 2 and 3 give a
        // scale from 0.5 to 3.5. A lone category is padded by 0.5.
        const double pad = ranges.MinGap > 0 ? ranges.MinGap / 2 : 0.5;
        categories.Min = categories.Logarithmic ? c.Low : c.Low - pad;
        categories.Max = categories.Logarithmic ? c.High : c.High + pad;

        // Room for the labels: a first guess of the plot gives the ticks, whose widths give the plot.
        QRectF plot = FFree;
        // The first guess keeps half a line above the plot for the top label, and a line, a tick
        // and 4 pixels below it for the bottom labels.
        if (L.HasAxes)
            plot.adjust(0, L.LineHeight / 2, -4, -(L.LineHeight + kTick + 4));
        // Two passes are needed because the ticks depend on the plot's length, and the plot's left
        // edge depends on the widest left label. The second pass redoes the ticks for the narrowed
        // plot. Left labels take at most a third of the free width.
        for (int pass = 0; pass < 2; ++pass) {
            MakeTicks(values, L.Horizontal ? plot.width() : plot.height(), L.Horizontal, valueDates, true);
            if (labels.empty())
                MakeTicks(categories, L.Horizontal ? plot.height() : plot.width(), !L.Horizontal, categoryDates,
                          false);
            else
                LabelTicks(categories, labels);
            // Without visible axes no room is kept for labels, so one pass is enough.
            if (!L.HasAxes)
                break;
            double leftW = 0;
            for (const auto &label : L.Left.Labels)
                leftW = std::max(leftW, TextWidth(label.Text));
            plot.setLeft(FFree.left() + std::min(leftW, FFree.width() / 3) + kTick + 4);
        }
        L.PlotRect = plot;
        if (L.HasAxes)
            PlaceLabels();
    }

    void MakeTicks(TChartScale &AScale, double ALength, bool AHorizontalText, bool ADates, bool AExtend)
    {
        if (AScale.Logarithmic) {
            logTicks(AScale);
            return;
        }
        // Across, ticks are spaced by a sample number's width plus 10 pixels; upward, by 2.5
        // lines. A 300-pixel length with 60-pixel spacing asks for 5 ticks.
        const double spacing = AHorizontalText ? TextWidth(QStringLiteral("000,000.00")) + 10 : L.LineHeight * 2.5;
        linearTicks(AScale, std::max(1, int(ALength / spacing)), AExtend, ADates);
    }

    static void LabelTicks(TChartScale &AScale, const std::map<double, QString> &ALabels)
    {
        // Labelled categories get exactly one tick per label, at the label's category value.
        AScale.Labels.clear();
        for (const auto &[at, text] : ALabels)
            AScale.Labels.push_back({at, text, {}, false});
    }

    // Label rectangles beside the plot. Category labels are spaced evenly (every one, or
    // every second, third... when they cannot all have room) and elided to their room;
    // a value label that would overlap the one before it is left out.
    void PlaceLabels()
    {
        const QRectF &p = L.PlotRect;
        L.Left.Area = QRectF(FFree.left(), p.top(), p.left() - FFree.left(), p.height());
        L.Bottom.Area = QRectF(p.left(), p.bottom(), p.width(), FFree.bottom() - p.bottom());
        if (L.Horizontal)
            PlaceCategoryLabels(L.Left, false);
        else
            PlaceValueLabels(L.Left);
        if (L.Horizontal)
            PlaceValueLabels(L.Bottom);
        else
            PlaceCategoryLabels(L.Bottom, true);
    }

    // Where a label of AScale stands along its side of the plot.
    double LabelPosition(const TChartScale &AScale, const TChartScale::Label &ALabel) const
    {
        const QRectF &p = L.PlotRect;
        // The scale is identified by address: the bottom scale runs left to right, and the other
        // one runs bottom to top.
        if (&AScale == &L.Bottom)
            return p.left() + AScale.Fraction(ALabel.Value) * p.width();
        return p.bottom() - AScale.Fraction(ALabel.Value) * p.height();
    }

    void PlaceValueLabels(TChartScale &AScale)
    {
        const QRectF &p = L.PlotRect;
        const bool bottom = &AScale == &L.Bottom;
        std::vector<TChartScale::Label> kept;
        QRectF last;
        for (auto &label : AScale.Labels) {
            const double at = LabelPosition(AScale, label);
            if (bottom) {
                const double w = TextWidth(label.Text);
                label.Rect = QRectF(at - w / 2, p.bottom() + kTick + 2, w, L.LineHeight);
            } else {
                PlaceLeftLabel(AScale, label, at);
            }
            // Labels more than half a pixel beyond the plot are dropped, as is any label
            // overlapping the last one kept. Bottom labels count 3 pixels of extra space on each
            // side for the overlap test.
            const bool outside = bottom ? at < p.left() - 0.5 || at > p.right() + 0.5
                                        : at < p.top() - 0.5 || at > p.bottom() + 0.5;
            const QRectF spaced = bottom ? label.Rect.adjusted(-3, 0, 3, 0) : label.Rect;
            if (outside || (!last.isNull() && spaced.intersects(last)))
                continue;
            last = label.Rect;
            kept.push_back(label);
        }
        AScale.Labels = std::move(kept);
    }

    void PlaceCategoryLabels(TChartScale &AScale, bool ABottom)
    {
        const QRectF &p = L.PlotRect;
        std::vector<TChartScale::Label> inside;
        for (const auto &label : AScale.Labels) {
            const double at = LabelPosition(AScale, label);
            if (ABottom ? at >= p.left() - 0.5 && at <= p.right() + 0.5 : at >= p.top() - 0.5 && at <= p.bottom() + 0.5)
                inside.push_back(label);
        }
        // The room of one label: the closest distance between two neighbours.
        double slot = ABottom ? p.width() : p.height();
        for (size_t i = 1; i < inside.size(); ++i)
            slot = std::min(slot, std::abs(LabelPosition(AScale, inside[i]) - LabelPosition(AScale, inside[i - 1])));
        double widest = 0;
        for (const auto &label : inside)
            widest = std::max(widest, TextWidth(label.Text));
        // A label needs its text, or at least three letters and the ellipsis.
        const double need = ABottom ? std::min(widest, TextWidth(QStringLiteral("Abc…"))) + 4 : L.LineHeight;
        // step is how many slots one label needs, rounded up. A slot of 20 and a need of 50 give
        // 3, so every third label is kept; the tolerance keeps an exact 40 / 20 at 2.
        const int step = slot > 0 ? std::max(1, int(std::ceil(need / slot - 1e-9))) : 1;
        std::vector<TChartScale::Label> kept;
        for (size_t i = 0; i < inside.size(); i += size_t(step)) {
            TChartScale::Label label = inside[i];
            const double at = LabelPosition(AScale, label);
            if (ABottom) {
                // Centred under its place, within its room and the chart's edges.
                const double half = std::min({step * slot / 2 - 2, at - L.Bounds.left(), L.Bounds.right() - at});
                // Half the label's room is also capped by its distance to the chart's left and
                // right edges, so the elided text stays within the bounds.
                label.Text = FMetrics.elidedText(label.Text, Qt::ElideRight, std::max(0.0, 2 * half));
                const double w = TextWidth(label.Text);
                label.Rect = QRectF(at - w / 2, p.bottom() + kTick + 2, w, L.LineHeight);
            } else {
                PlaceLeftLabel(AScale, label, at);
            }
            kept.push_back(label);
        }
        AScale.Labels = std::move(kept);
    }

    // Maps a category and a value to a pixel. Screen y grows downward, so higher fractions sit
    // nearer the plot's top.
    QPointF At(double ACategory, double AValue) const
    {
        const QRectF &p = L.PlotRect;
        const TChartScale &categories = L.Horizontal ? L.Left : L.Bottom;
        const TChartScale &values = L.Horizontal ? L.Bottom : L.Left;
        if (L.Horizontal)
            return {p.left() + values.Fraction(AValue) * p.width(), p.bottom() - categories.Fraction(ACategory) * p.height()};
        return {p.left() + categories.Fraction(ACategory) * p.width(), p.bottom() - values.Fraction(AValue) * p.height()};
    }

    // The width of one category's room in pixels.
    double CategorySpacing(const AxisSeries &AAxis) const
    {
        // Only bar points give positions; with no bars, the spacing is the whole plot length.
        std::set<double> positions;
        for (TChartSeries *s : AAxis.Bars)
            for (int i = 0; i < s->Count(); ++i) {
                const QPointF at = At(AAxis.CategoryOf(s, i), 0);
                positions.insert(L.Horizontal ? at.y() : at.x());
            }
        double gap = L.Horizontal ? L.PlotRect.height() : L.PlotRect.width();
        double previous = 0;
        bool first = true;
        for (double p : positions) {
            // Positions less than half a pixel apart count as one. A lone position halves the plot
            // length, so a single bar does not fill the whole plot.
            if (!first && p - previous > 0.5)
                gap = std::min(gap, p - previous);
            previous = p;
            first = false;
        }
        if (positions.size() == 1)
            gap /= 2;
        return gap;
    }

    void PlaceAxisSeries(const AxisSeries &AAxis)
    {
        const TChartScale &values = L.Horizontal ? L.Bottom : L.Left;
        // A logarithmic scale cannot place 0, so unstacked bars start at its Min instead.
        const double baseline = values.Logarithmic ? values.Min : 0;
        const double spacing = CategorySpacing(AAxis);
        const int bars = int(AAxis.Bars.size());
        BarStacks stacks(AAxis);
        for (TChartSeries *s : AAxis.All) {
            if (s->DrawKind() == sdkBar) {
                const int b = AAxis.BarIndex(s);
                // Side-by-side bars share 70 percent of the category spacing (90 percent for
                // mbSideAll), split evenly and centred. With 3 bars, bar 0 shifts by -1 width, bar
                // 1 by 0 and bar 2 by +1.
                double width = spacing * (AAxis.Stacking == mbSideAll ? 0.9 : 0.7);
                double offset = 0;
                if (AAxis.Stacking == mbSide || AAxis.Stacking == mbSideAll) {
                    width /= bars;
                    offset = (b - (bars - 1) / 2.0) * width;
                }
                for (int i = 0; i < s->Count(); ++i) {
                    if (s->Point(i).Null)
                        continue;
                    // Next runs for every non-null bar point, stacked or not, which keeps the call
                    // order identical to the one in rangesOf.
                    auto [from, to] = stacks.Next(s, i);
                    if (!AAxis.Stacked())
                        from = baseline;
                    const double c = AAxis.CategoryOf(s, i);
                    QPointF a = At(c, from), z = At(c, to);
                    QRectF r = L.Horizontal ? QRectF(QPointF(std::min(a.x(), z.x()), a.y() - width / 2 - offset),
                                                     QPointF(std::max(a.x(), z.x()), a.y() + width / 2 - offset))
                                            : QRectF(QPointF(a.x() - width / 2 + offset, std::min(a.y(), z.y())),
                                                     QPointF(a.x() + width / 2 + offset, std::max(a.y(), z.y())));
                    QPainterPath path;
                    path.addRect(r.normalized());
                    // The bar's mark anchor is at its value end, centred across the bar.
                    const QPointF tip = L.Horizontal ? QPointF(z.x(), r.center().y()) : QPointF(r.center().x(), z.y());
                    AddShape(s, i, path, tip, false, true);
                }
                continue;
            }
            PlacePointSeries(s, baseline);
        }
    }

    void PlacePointSeries(TChartSeries *ASeries, double ABaseline)
    {
        const auto *custom = dynamic_cast<const TCustomSeries *>(ASeries);
        const bool pointer = custom && custom->Pointer().Visible();
        TChartPolyline line{ASeries, SeriesColorOf(ASeries), {}};
        std::vector<QPointF> run;
        std::vector<int> runPoints;
        // A run is a stretch of non-null points. A null point ends the run, so lines and area
        // bands break at gaps instead of bridging them.
        auto closeRun = [&] {
            if (run.empty())
                return;
            if (ASeries->DrawKind() == sdkArea) {
                QPainterPath band;
                // Each area band starts and ends on the baseline, below the first and last
                // categories of its run.
                band.moveTo(At(ASeries->CategoryOf(runPoints.front()), ABaseline));
                for (const QPointF &v : run)
                    band.lineTo(v);
                band.lineTo(At(ASeries->CategoryOf(runPoints.back()), ABaseline));
                band.closeSubpath();
                AddShape(ASeries, runPoints.front(), band, run.front(), false, true);
            }
            line.Runs.push_back(run);
            run.clear();
            runPoints.clear();
        };
        for (int i = 0; i < ASeries->Count(); ++i) {
            if (ASeries->Point(i).Null) {
                closeRun();
                continue;
            }
            run.push_back(At(ASeries->CategoryOf(i), ASeries->ValueOf(i)));
            runPoints.push_back(i);
        }
        closeRun();
        // Point series keep their vertex shapes but get no polyline.
        if (ASeries->DrawKind() != sdkPoint)
            L.Polylines.push_back(line);
        // Vertices: a drawn pointer, or an undrawn square that hit-testing finds.
        for (int i = 0; i < ASeries->Count(); ++i) {
            if (ASeries->Point(i).Null)
                continue;
            const QPointF v = At(ASeries->CategoryOf(i), ASeries->ValueOf(i));
            // A visible pointer is painted at 7 pixels. Otherwise a 9-pixel square is recorded
            // unpainted, so hit-testing can still find the vertex.
            const double side = pointer ? kPointer : kVertexHit;
            QPainterPath square;
            square.addRect(QRectF(v.x() - side / 2, v.y() - side / 2, side, side));
            AddShape(ASeries, i, square, v, true, pointer);
        }
    }

    TColor SeriesColorOf(const TChartSeries *ASeries) const
    {
        return ASeries->SeriesColor() == clAutomatic ? TCustomChart::PaletteColor(FChart.SeriesIndexOf(ASeries))
                                                     : ASeries->SeriesColor();
    }

    // A shape of a point; its mark, when the series shows marks, goes with the bar, the wedge or the vertex.
    void AddShape(TChartSeries *ASeries, int APoint, const QPainterPath &APath, const QPointF &AAnchor, bool AVertex,
                  bool APainted)
    {
        TColor color = ASeries->Point(APoint).Color;
        // A point's own colour wins. Otherwise pie slices take palette colours by point index, and
        // other series take their series colour.
        if (color == clAutomatic)
            color = ASeries->DrawKind() == sdkPie ? TCustomChart::PaletteColor(APoint) : SeriesColorOf(ASeries);
        L.Shapes.push_back({ASeries, APoint, color, AVertex, APainted, APath, AAnchor});
        const bool drawnByVertices = dynamic_cast<const TCustomSeries *>(ASeries) != nullptr;
        // A mark goes with one kind of shape per series: vertices for TCustomSeries, bars and
        // wedges for all others. Area bands therefore get no mark of their own.
        if (!ASeries->Marks().Visible() || AVertex != drawnByVertices)
            return;
        const QString text = ASeries->MarkText(APoint);
        if (text.isEmpty())
            return;
        const double w = TextWidth(text) + 6, h = L.LineHeight + 2;
        QPointF c = AAnchor;
        if (ASeries->DrawKind() == sdkPie) {
            const QPointF centre = L.PlotRect.center();
            const QPointF d = AAnchor - centre;
            const double len = std::hypot(d.x(), d.y());
            // Pie marks move outward along the radius, by three quarters of the mark's height plus
            // part of its half width, depending on how sideways the direction is. A mark straight
            // right of the centre moves by h * 0.75 + w / 2.
            if (len > 0)
                c = AAnchor + d / len * (h * 0.75 + std::abs(d.x() / len) * w / 2);
        } else if (L.Horizontal) {
            const bool negative = ASeries->ValueOf(APoint) < 0;
            // On horizontal charts, marks sit right of the value, or left of it for negative
            // values.
            c += QPointF(negative ? -(w / 2 + 3) : w / 2 + 3, 0);
        } else {
            // On vertical charts, marks sit above the value; only negative bars put their mark
            // below.
            const bool negative = ASeries->ValueOf(APoint) < 0 && ASeries->DrawKind() == sdkBar;
            c += QPointF(0, negative ? h / 2 + 3 : -(h / 2 + 3));
        }
        L.Marks.push_back({QRectF(c.x() - w / 2, c.y() - h / 2, w, h), text, AAnchor});
    }

    // The first pie with points fills the plot, leaving room for its marks.
    void PlacePie()
    {
        for (int s = 0; s < FChart.SeriesCount(); ++s) {
            TChartSeries *pie = FChart.Series(s);
            if (pie->DrawKind() != sdkPie || pie->Count() == 0)
                continue;
            // The pie fills the plot when axes are shown; otherwise it fills the free area, which
            // becomes the plot. Visible marks reserve 5 lines on each side and 2 above and below.
            QRectF area = L.HasAxes ? L.PlotRect : FFree;
            if (!L.HasAxes)
                L.PlotRect = area;
            if (pie->Marks().Visible())
                area.adjust(L.LineHeight * 5, L.LineHeight * 2, -L.LineHeight * 5, -L.LineHeight * 2);
            const double d = std::max(0.0, std::min(area.width(), area.height()));
            const QRectF circle(area.center().x() - d / 2, area.center().y() - d / 2, d, d);
            double total = 0;
            for (int i = 0; i < pie->Count(); ++i)
                if (!pie->Point(i).Null)
                    total += std::abs(pie->Point(i).Y);
            // A pie whose non-null points sum to zero gets no wedges.
            if (total <= 0)
                return;
            double angle = 90; // from the top, clockwise
            for (int i = 0; i < pie->Count(); ++i) {
                const TChartPoint &p = pie->Point(i);
                if (p.Null || p.Y == 0)
                    continue;
                // Each slice sweeps its share of 360 degrees by absolute value. Qt measures arc
                // angles counter-clockwise, so the negative sweep runs clockwise, starting at 90
                // degrees.
                const double sweep = 360.0 * std::abs(p.Y) / total;
                QPainterPath wedge;
                wedge.moveTo(circle.center());
                wedge.arcTo(circle, angle, -sweep);
                wedge.closeSubpath();
                // The mark anchor lies on the rim at the slice's middle angle, with the sine
                // negated because y grows downward. Two equal slices get middle angles of 0 and
                // 180 degrees, at the right and left edges.
                const double mid = (angle - sweep / 2) * M_PI / 180;
                const QPointF edge = circle.center() + QPointF(std::cos(mid), -std::sin(mid)) * d / 2;
                AddShape(pie, i, wedge, edge, false, true);
                angle -= sweep;
            }
            // Only the first pie with points is laid out.
            return;
        }
    }

    const TCustomChart &FChart;
    QFontMetricsF FMetrics;
    QRectF FFree; // what is left for the plot
    TChartLayout L;
};

} // namespace

// A logarithmic scale maps non-positive values, or a non-positive Min, to 0; Min 1, Max 1000 and
// value 10 give 1/3. A linear scale from 0 to 40 puts 10 at 0.25. Equal bounds give 0 in both
// cases.
double TChartScale::Fraction(double AValue) const
{
    if (Logarithmic) {
        if (!(AValue > 0) || !(Min > 0))
            return 0;
        const double low = std::log10(Min), high = std::log10(Max);
        return high == low ? 0 : (std::log10(AValue) - low) / (high - low);
    }
    return Max == Min ? 0 : (AValue - Min) / (Max - Min);
}

TChartLayout LayoutChart(const TCustomChart &AChart, const QRectF &ABounds, QPaintDevice *ADevice)
{
    // Each call builds a fresh Layouter. Its Run moves the layout out, so each Layouter serves a
    // single run.
    return Layouter(AChart, ABounds, ADevice).Run();
}
