/*
 * Checks that LayoutChart turns a TCustomChart into a TChartLayout inside fixed bounds, that
 * HitTestChart and CalcClickedPart map points back to chart parts, and that ToImage paints what
 * the layout places. The layout carries shapes, line runs, axis scales, legend items and marks. A
 * fixture builds two series over the same three categories, and small helpers find one point's
 * shape by series pointer and point index. A layout is a value computed from the chart when Layout
 * is called, so each test changes the chart first and lays it out again after each change.
 */
#include "platform/chart/ChartLayout.h"

#include <QDir>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

// Every layout and image here uses these bounds, so pixel positions from a layout can be read
// straight off an image of kBounds' size.
const QRectF kBounds(0, 0, 480, 300);

// A chart of two series over three categories, "Norte", "Sur" and "Centro".
template <class Series = TBarSeries>
struct TwoSeriesChart {
    // Owns both series once AddSeries takes them; A and B only point into it.
    TCustomChart Chart;
    TChartSeries *A, *B;
    // Each vector must hold at least three values, since the loop reads indices 0 to 2 unchecked.
    // With the defaults, A's value beats B's in every category (10 over 5, 20 over 15, 30 over
    // 25).
    explicit TwoSeriesChart(std::vector<double> AValues = {10, 20, 30}, std::vector<double> BValues = {5, 15, 25})
    {
        // The order of adding fixes each series' index and so its palette colour: A gets colour 0
        // and B colour 1, which the legend and painting tests rely on.
        A = Chart.AddSeries(std::make_unique<Series>());
        B = Chart.AddSeries(std::make_unique<Series>());
        A->SetTitle(QStringLiteral("Importe"));
        B->SetTitle(QStringLiteral("Cantidad"));
        const QStringList labels{QStringLiteral("Norte"), QStringLiteral("Sur"), QStringLiteral("Centro")};
        for (int i = 0; i < 3; ++i) {
            A->AddY(AValues[size_t(i)], labels[i]);
            B->AddY(BValues[size_t(i)], labels[i]);
        }
    }
    // Only meaningful for the default bar series, and it sets both series so they stack together.
    void Stack(TMultiBar AMode)
    {
        static_cast<TCustomBarSeries *>(A)->SetMultiBar(AMode);
        static_cast<TCustomBarSeries *>(B)->SetMultiBar(AMode);
    }
    TChartLayout Layout() const { return LayoutChart(Chart, kBounds); }
};

// Linear scan that returns the first matching shape, or nullptr where a point has no shape, as for
// a null point. The pointer lives only as long as L.
const TChartShape *shapeOf(const TChartLayout &L, const TChartSeries *S, int APoint)
{
    for (const TChartShape &s : L.Shapes)
        if (s.Series == S && s.PointIndex == APoint)
            return &s;
    return nullptr;
}

// A missing shape gives an empty QRectF, so a later comparison reads zeros instead of
// dereferencing null.
QRectF barOf(const TChartLayout &L, const TChartSeries *S, int APoint)
{
    const TChartShape *s = shapeOf(L, S, APoint);
    return s ? s->Path.boundingRect() : QRectF();
}

QStringList labelTexts(const TChartScale &AScale)
{
    QStringList out;
    for (const auto &l : AScale.Labels)
        out << l.Text;
    return out;
}

} // namespace

// Two series times three points gives six bars. Within each category A's bar sits flush against
// B's, in series order.
TEST(ChartLayout, SideBySideBarsShareEachCategoryInSeriesOrder)
{
    TwoSeriesChart<> c;
    const TChartLayout L = c.Layout();
    ASSERT_EQ(L.Shapes.size(), 6u);
    EXPECT_TRUE(L.HasAxes);
    EXPECT_EQ(labelTexts(L.Bottom), (QStringList{"Norte", "Sur", "Centro"}));
    for (int i = 0; i < 3; ++i) {
        const QRectF a = barOf(L, c.A, i), b = barOf(L, c.B, i);
        EXPECT_NEAR(a.right(), b.left(), 0.01);
        EXPECT_NEAR(a.width(), b.width(), 0.01);
        // The value axis starts at zero, so every bar stands on the plot's bottom edge.
        EXPECT_NEAR(a.bottom(), L.PlotRect.bottom(), 0.5); // from zero
        EXPECT_LT(a.top(), b.top());                       // 10 over 5 and so on
    }
    EXPECT_LT(barOf(L, c.A, 0).left(), barOf(L, c.A, 1).left());
    // Values run from zero up to a whole step above the largest.
    EXPECT_EQ(L.Left.Min, 0);
    EXPECT_GE(L.Left.Max, 30);
    EXPECT_EQ(L.Left.Labels.front().Text, "0");
}

// B's bar starts where A's ends. The tallest pile is 30 + 25 = 55, so the axis must reach at least
// that.
TEST(ChartLayout, StackedBarsPileUpAndStacked100ReachesTheTop)
{
    TwoSeriesChart<> c;
    c.Stack(mbStacked);
    TChartLayout L = c.Layout();
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(barOf(L, c.B, i).bottom(), barOf(L, c.A, i).top(), 0.01);
        EXPECT_NEAR(barOf(L, c.B, i).left(), barOf(L, c.A, i).left(), 0.01);
    }
    EXPECT_GE(L.Left.Max, 55);

    // Stack changes the series after the first layout, so a fresh layout is needed. In 100 % mode
    // each category sums to the whole, so the last series tops out at the plot's top.
    c.Stack(mbStacked100);
    L = c.Layout();
    EXPECT_EQ(L.Left.Max, 100);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(barOf(L, c.B, i).top(), L.PlotRect.top(), 0.01);
}

// Each series becomes one bar of its own points piled up, with the series titles as categories.
// A's pile is 10 + 20 + 30 = 60, and point 1 sits on point 0.
TEST(ChartLayout, SelfStackedBarsStandOnePerSeries)
{
    TwoSeriesChart<> c;
    c.Stack(mbSelfStack);
    const TChartLayout L = c.Layout();
    EXPECT_EQ(labelTexts(L.Bottom), (QStringList{"Importe", "Cantidad"}));
    EXPECT_NEAR(barOf(L, c.A, 1).bottom(), barOf(L, c.A, 0).top(), 0.01);
    EXPECT_GE(L.Left.Max, 60);
}

// The null at index 1 leaves the bar series without a shape there. It breaks the line into a run
// holding point 0 alone and a run holding points 2 and 3.
TEST(ChartLayout, NullPointsLeaveGaps)
{
    TCustomChart chart;
    TChartSeries *bars = chart.AddSeries(std::make_unique<TBarSeries>());
    TChartSeries *line = chart.AddSeries(std::make_unique<TLineSeries>());
    for (TChartSeries *s : {bars, line}) {
        s->AddY(1, QStringLiteral("a"));
        s->AddNull(QStringLiteral("b"));
        s->AddY(3, QStringLiteral("c"));
        s->AddY(2, QStringLiteral("d"));
    }
    const TChartLayout L = LayoutChart(chart, kBounds);
    EXPECT_EQ(shapeOf(L, bars, 1), nullptr);
    EXPECT_NE(shapeOf(L, bars, 2), nullptr);
    ASSERT_EQ(L.Polylines.size(), 1u);
    ASSERT_EQ(L.Polylines[0].Runs.size(), 2u);
    EXPECT_EQ(L.Polylines[0].Runs[0].size(), 1u);
    EXPECT_EQ(L.Polylines[0].Runs[1].size(), 2u);
}

// Each case pairs an alignment with a test that the legend rect lies wholly on that side of the
// plot. The same chart is reused, and each pass lays it out again after setting the alignment.
TEST(ChartLayout, TheLegendStandsWhereItsAlignmentSays)
{
    TwoSeriesChart<> c;
    struct Case {
        TLegendAlignment align;
        bool (*beside)(const QRectF &legend, const QRectF &plot);
    } cases[] = {
        {laLeft, [](const QRectF &l, const QRectF &p) { return l.right() < p.left(); }},
        {laRight, [](const QRectF &l, const QRectF &p) { return l.left() > p.right(); }},
        {laTop, [](const QRectF &l, const QRectF &p) { return l.bottom() < p.top(); }},
        {laBottom, [](const QRectF &l, const QRectF &p) { return l.top() > p.bottom(); }},
    };
    for (const Case &k : cases) {
        c.Chart.Legend().SetAlignment(k.align);
        const TChartLayout L = c.Layout();
        ASSERT_EQ(L.LegendItems.size(), 2u);
        EXPECT_EQ(L.LegendItems[0].Text, "Importe");
        // B has no colour of its own, so its legend entry carries palette colour 1.
        EXPECT_EQ(L.LegendItems[1].Color, TCustomChart::PaletteColor(1));
        EXPECT_TRUE(k.beside(L.LegendRect, L.PlotRect)) << int(k.align);
    }
    c.Chart.Legend().SetVisible(false);
    EXPECT_TRUE(c.Layout().LegendRect.isEmpty());
}

// A's values span 1 to 900, so the log scale runs over whole decades from 1 to 1,000, labelled
// with a thousands separator.
TEST(ChartLayout, LogarithmicAxesCountInDecades)
{
    TwoSeriesChart<TLineSeries> c({1, 50, 900}, {2, 3, 4});
    c.Chart.LeftAxis().SetLogarithmic(true);
    const TChartLayout L = c.Layout();
    EXPECT_TRUE(L.Left.Logarithmic);
    EXPECT_EQ(labelTexts(L.Left), (QStringList{"1", "10", "100", "1,000"}));
    // Equal ratios, equal distances.
    EXPECT_NEAR(L.Left.Fraction(10) - L.Left.Fraction(1), L.Left.Fraction(1000) - L.Left.Fraction(100), 1e-9);
}

TEST(ChartLayout, HorizontalBarsPutTheCategoriesUpTheLeft)
{
    TwoSeriesChart<THorizBarSeries> c;
    // Horizontal kinds take their points with AddX; the fixture's AddY puts the values on Y.
    for (TChartSeries *s : {c.A, c.B}) {
        // Clear drops the three points the fixture put on Y before adding the horizontal points.
        s->Clear();
        s->AddX(10, QStringLiteral("Norte"));
        s->AddX(30, QStringLiteral("Sur"));
    }
    const TChartLayout L = c.Layout();
    EXPECT_TRUE(L.Horizontal);
    EXPECT_EQ(labelTexts(L.Left), (QStringList{"Norte", "Sur"}));
    const QRectF a = barOf(L, c.A, 1);
    EXPECT_NEAR(a.left(), L.PlotRect.left(), 0.5);
    // Bars grow from the plot's left edge, so width follows value: 30 against 10 is three times,
    // above the 2.5 asserted.
    EXPECT_GT(a.width(), barOf(L, c.A, 0).width() * 2.5);
}

// One bar series over the given categories, in a chart of kBounds.
TChartLayout barsOver(TCustomChart &AChart, const QStringList &ACategories)
{
    // Values 10, 11, 12 and so on give each category a distinct bar.
    TChartSeries *s = AChart.AddSeries(std::make_unique<TBarSeries>());
    for (int i = 0; i < ACategories.size(); ++i)
        s->AddY(10 + i, ACategories[i]);
    return LayoutChart(AChart, kBounds);
}

// The category labels stand apart, inside the chart, at equal distances.
void expectEvenLabelsInside(const TChartScale &AScale)
{
    // A default QRectF intersects nothing, so the first label passes the overlap check.
    QRectF last;
    for (size_t i = 0; i < AScale.Labels.size(); ++i) {
        const QRectF r = AScale.Labels[i].Rect;
        EXPECT_TRUE(kBounds.contains(r)) << qPrintable(AScale.Labels[i].Text);
        EXPECT_FALSE(r.intersects(last)) << qPrintable(AScale.Labels[i].Text);
        // From the third label on, the gap between centres must match the previous gap within half
        // a pixel. Only x is compared, so this suits the bottom axis.
        if (i >= 2) {
            EXPECT_NEAR(r.center().x() - last.center().x(),
                        last.center().x() - AScale.Labels[i - 2].Rect.center().x(), 0.5);
        }
        last = r;
    }
}

// Both cases have seven categories. In the second, the long caption at index 3 must be cut to a
// non-empty beginning plus an ellipsis rather than dropped or allowed to overlap.
TEST(ChartLayout, EveryCategoryGetsALabelAndALongOneIsElided)
{
    const QString longCaption = QStringLiteral("Productos de limpieza industrial para hospitales y oficinas");
    const QStringList cases[] = {
        {"Abarrotes", "Bebidas", "Carnes frías", "Dulces", "Enlatados", "Farmacia", "Gourmet"},
        {"Abarrotes", "Bebidas", "Carnes frías", longCaption, "Enlatados", "Farmacia", "Gourmet"},
    };
    for (const QStringList &categories : cases) {
        TCustomChart chart;
        const TChartLayout L = barsOver(chart, categories);
        ASSERT_EQ(L.Bottom.Labels.size(), 7u);
        expectEvenLabelsInside(L.Bottom);
        for (int i = 0; i < 7; ++i) {
            const QString text = L.Bottom.Labels[size_t(i)].Text;
            // Whole, or its beginning and an ellipsis.
            EXPECT_TRUE(text == categories[i] || (text.endsWith(QChar(0x2026)) && text.size() > 1 &&
                                                  categories[i].startsWith(text.chopped(1))))
                << qPrintable(text);
        }
    }
}

// Ninety labels cannot all fit, so the layout shows at least three but fewer than 90, still evenly
// spaced. The first keeps at least its "Suc" beginning.
TEST(ChartLayout, TooManyCategoriesGetEveryNthLabelEvenly)
{
    QStringList categories;
    for (int i = 0; i < 90; ++i)
        categories << QStringLiteral("Sucursal %1").arg(i);
    TCustomChart chart;
    const TChartLayout L = barsOver(chart, categories);
    ASSERT_GE(L.Bottom.Labels.size(), 3u);
    EXPECT_LT(L.Bottom.Labels.size(), 90u);
    EXPECT_EQ(L.Bottom.Labels.front().Text.left(3), "Suc");
    expectEvenLabelsInside(L.Bottom);
}

// The null slice gets no wedge, so two shapes remain. Their colours are palette 0 and 2, following
// the point index, while the legend still lists all three points.
TEST(ChartLayout, APieFillsThePlotWithOneWedgePerValueAndNoAxes)
{
    TCustomChart chart;
    chart.SetAxisVisible(false);
    TChartSeries *pie = chart.AddSeries(std::make_unique<TPieSeries>());
    pie->AddY(1, QStringLiteral("a"));
    pie->AddNull(QStringLiteral("b"));
    pie->AddY(3, QStringLiteral("c"));
    const TChartLayout L = LayoutChart(chart, kBounds);
    EXPECT_FALSE(L.HasAxes);
    ASSERT_EQ(L.Shapes.size(), 2u);
    EXPECT_EQ(L.Shapes[0].Color, TCustomChart::PaletteColor(0));
    EXPECT_EQ(L.Shapes[1].Color, TCustomChart::PaletteColor(2));
    // The legend lists the slices.
    ASSERT_EQ(L.LegendItems.size(), 3u);
    EXPECT_EQ(L.LegendItems[2].Text, "c");
    EXPECT_EQ(L.LegendItems[2].PointIndex, 2);
}

// Only A shows marks, so three marks exist. Point 2's value is 30, and its mark stands wholly
// above its bar.
TEST(ChartLayout, MarksSitAboveTheirPoints)
{
    TwoSeriesChart<> c;
    c.A->Marks().SetVisible(true);
    c.A->Marks().SetStyle(smsValue);
    const TChartLayout L = c.Layout();
    ASSERT_EQ(L.Marks.size(), 3u);
    EXPECT_EQ(L.Marks[2].Text, "30");
    EXPECT_LT(L.Marks[2].Rect.bottom(), barOf(L, c.A, 2).top());
}

// A bar hit reports the series and point, a legend item reports its series, and an axis hit
// reports the axis object.
TEST(ChartHitTest, FindsBarsLegendItemsTitleAndAxes)
{
    TwoSeriesChart<> c;
    c.Chart.Title().SetText({QStringLiteral("Ventas")});
    const TChartLayout L = c.Layout();
    auto hit = [&](const QPointF &p) { return HitTestChart(c.Chart, L, p); };

    const TChartClickedPart bar = hit(barOf(L, c.B, 2).center());
    EXPECT_EQ(bar.Part, cpSeries);
    EXPECT_EQ(bar.ASeries, c.B);
    EXPECT_EQ(bar.PointIndex, 2);

    const TChartClickedPart legend = hit(L.LegendItems[1].Rect.center());
    EXPECT_EQ(legend.Part, cpLegend);
    EXPECT_EQ(legend.ASeries, c.B);

    EXPECT_EQ(hit(L.TitleRect.center()).Part, cpTitle);
    const TChartClickedPart axis = hit(L.Left.Area.center());
    EXPECT_EQ(axis.Part, cpAxis);
    EXPECT_EQ(axis.AAxis, &c.Chart.LeftAxis());
    // Just inside the plot's top-left corner no bar reaches, since the axis goes above the largest
    // value, so the hit falls to the chart rect.
    EXPECT_EQ(hit(QPointF(L.PlotRect.left() + 2, L.PlotRect.top() + 2)).Part, cpChartRect);
    EXPECT_EQ(hit(QPointF(1, 1)).Part, cpNone);
}

// The layout uses the chart's own bounds so its coordinates match those CalcClickedPart works in.
// Truncating the centre to int still lands inside the bar.
TEST(ChartHitTest, ChartAndLayoutAgreeOnTheClickedPart)
{
    TwoSeriesChart<> c;
    const TChartLayout L = LayoutChart(c.Chart, QRectF(c.Chart.ChartBounds()));
    const QPointF centre = barOf(L, c.A, 1).center();
    const TChartClickedPart part = c.Chart.CalcClickedPart(int(centre.x()), int(centre.y()));
    EXPECT_EQ(part.Part, cpSeries);
    EXPECT_EQ(part.PointIndex, 1);
}

// The image is also saved under the build directory's test-artifacts folder; mkpath creates it
// first so the save can succeed.
TEST(ChartPainting, DrawsEachBarInItsSeriesColour)
{
    TwoSeriesChart<> c;
    const QImage image = c.Chart.ToImage(kBounds.size().toSize());
    QDir().mkpath(QStringLiteral(QUELVA_BINARY_DIR "/test-artifacts"));
    image.save(QStringLiteral(QUELVA_BINARY_DIR "/test-artifacts/platform-chart-bars.png"));
    const TChartLayout L = c.Layout();
    for (auto [series, colour] : {std::pair{c.A, 0}, std::pair{c.B, 1}})
        for (int i = 0; i < 3; ++i) {
            const QPoint centre = barOf(L, series, i).center().toPoint();
            EXPECT_EQ(image.pixelColor(centre), ToQColor(TCustomChart::PaletteColor(colour)));
        }
    // The legend's boxes carry the same colours.
    EXPECT_EQ(image.pixelColor(L.LegendItems[1].Symbol.center().toPoint()), ToQColor(TCustomChart::PaletteColor(1)));
}

// A's point 2 holds 30, the largest value, so its pointer straddles the plot's top edge. The test
// needs the part above the edge to be painted too.
TEST(ChartPainting, APointerAtTheMaximumShowsWhole)
{
    TwoSeriesChart<TPointSeries> c;
    const TChartLayout L = c.Layout();
    const QImage image = c.Chart.ToImage(kBounds.size().toSize());
    const TChartShape *top = nullptr;
    for (const TChartShape &s : L.Shapes)
        if (s.Vertex && s.Series == c.A && s.PointIndex == 2)
            top = &s;
    ASSERT_NE(top, nullptr);
    const QRectF pointer = top->Path.boundingRect();
    // Needs at least two rows of the pointer above the plot, or the probed row would fall inside
    // the plot.
    ASSERT_LT(pointer.top() + 1, L.PlotRect.top() - 1) << "the maximum stands on the plot's top edge";
    // The pointer's row above the plot is drawn: its black outline, then its colour.
    const QPoint above(int(pointer.center().x()), int(pointer.top()) + 1);
    EXPECT_EQ(image.pixelColor(above), ToQColor(TCustomChart::PaletteColor(0))) << above.x() << "," << above.y();
}
