/*
 * Checks how highlight rules on the Amount measure change what the slice grid draws. It covers a
 * continuous rule as a colour scale, as data bars and as an icon set; range rules that restyle
 * matched cells; bounds read back from XML that are not finite; and bars on cells that have no
 * value. Each test adjusts a rule and repaints through the fixture. It then compares the fills the
 * recording painter saw, or pixels sampled from the rendered image at offsets inside a cell.
 */
#include "SliceGridFixture.h"

#include "slice/tvxContinuousHighlight.h"
#include "slice/tvxMeasureField.h"

#include "engine/tvxRange.h"
#include "engine/tvxXml.h"

#include <gtest/gtest.h>

namespace {

// Regions by their amount: North 34.75, South 22, the null region 22.
struct HighlightedRegions : ::testing::Test {
    SliceGridScene s;
    TtvxContinuousHighlight *Rule = nullptr;
    void SetUp() override
    {
        // One row per region and no column fields, so the data column holds the three region sums
        // and the grand total.
        s.layout({"Region"}, {}, {"Amount"});
        // The rule sits on the first and only measure. SetUp keeps a pointer to it so each test
        // can change its kind and colours.
        Rule = s.slice.MeasuresContainer()->GetMeasure(0)->Highlights()->Add<TtvxContinuousHighlight>();
        // Bounds from the other regions of the column.
        Rule->SetMinValueType(chvBoundByCol);
        Rule->SetMaxValueType(chvBoundByCol);
        s.show();
    }
    // Matches by prefix because the drawn text is formatted. "22" finds whichever of South or the
    // null region is drawn first, and both hold the column minimum.
    const DrawnCell *Cell(const char *APrefix)
    {
        for (const DrawnCell &c : s.grid.painter->data)
            if (c.Text.startsWith(QLatin1String(APrefix)))
                return &c;
        return nullptr;
    }
    std::vector<TColor> Fills() const
    {
        std::vector<TColor> fills;
        for (const DrawnCell &c : s.grid.painter->data)
            fills.push_back(c.Fill);
        return fills;
    }
    // AX is counted from the cell's left edge, and the row is the cell's vertical middle. The cell
    // rectangle is in data-zone client coordinates and is shifted into grid pixels.
    QColor Pixel(const QImage &AImage, const DrawnCell *ACell, int AX)
    {
        const QPoint p = SliceGridScene::at(s.grid.DataZone(), TPoint(ACell->Rect.Left + AX,
                                                                      (ACell->Rect.Top + ACell->Rect.Bottom) / 2));
        return AImage.pixelColor(p);
    }
};

} // namespace

TEST_F(HighlightedRegions, AColourScaleFillsEachCellByItsPlaceInTheColumn)
{
    s.paint();
    // 34.75 is the largest region sum, so it takes the maximum colour; 22 is the smallest and
    // takes the minimum colour.
    const DrawnCell *north = Cell("34");
    ASSERT_NE(north, nullptr);
    EXPECT_EQ(north->Fill, Rule->MaxValueColor());
    const DrawnCell *least = Cell("22");
    ASSERT_NE(least, nullptr);
    EXPECT_EQ(least->Fill, Rule->MinValueColor());
}

TEST_F(HighlightedRegions, DataBarsAreDrawnIntoTheCells)
{
    // No gradient and no frame make every bar pixel exactly the minimum colour, blue, so pixels
    // can be compared for equality.
    Rule->BeginUpdate();
    Rule->SetKind(chkBarChart);
    Rule->SetGradientDraw(false);
    Rule->SetFrameColor(clNone);
    Rule->SetMinValueColor(clBlue);
    Rule->EndUpdate();
    const QImage image = s.paint();
    const DrawnCell *north = Cell("34"), *least = Cell("22");
    ASSERT_NE(north, nullptr);
    ASSERT_NE(least, nullptr);
    // The largest region's bar fills its cell; the smallest keeps a tenth of it.
    const int w = north->Rect.Right - north->Rect.Left;
    // A third of the width lies inside the full bar of the 34.75 cell but past the short bar of a
    // 22 cell. Three pixels in lies inside both bars.
    EXPECT_EQ(Pixel(image, north, w / 3), QColor(Qt::blue));
    EXPECT_EQ(Pixel(image, least, 3), QColor(Qt::blue));
    EXPECT_NE(Pixel(image, least, w / 3), QColor(Qt::blue));
    // Style rules leave the fill alone: the bar's cell keeps the grid's own background.
    EXPECT_EQ(least->Fill, north->Fill);
}

TEST_F(HighlightedRegions, RangeRulesMergeTheirStyleIntoTheMatchedCellsOnly)
{
    // Both rules test Greater. 34.75 passes both 30 and 34, while 22 passes neither, so only the
    // North cell takes a range style.
    auto *big = s.slice.MeasuresContainer()->GetMeasure(0)->Highlights()->Add<TtvxRangeHighlight>();
    big->Range()->SetValueCondition(rvcGreater);
    big->Range()->SetLowRange(30);
    big->Style()->SetFillColor(clYellow);
    big->Style()->SetTextColor(clRed);
    auto *later = s.slice.MeasuresContainer()->GetMeasure(0)->Highlights()->Add<TtvxRangeHighlight>();
    later->Range()->SetValueCondition(rvcGreater);
    later->Range()->SetLowRange(34);
    later->Style()->SetFillColor(clAqua);
    Rule->SetKind(chkBarChart); // drawn in the cell: leaves the fill to the ranges
    s.paint();
    const DrawnCell *north = Cell("34"), *least = Cell("22");
    ASSERT_NE(north, nullptr);
    ASSERT_NE(least, nullptr);
    EXPECT_EQ(north->Fill, clAqua); // the later rule wins where both match
    EXPECT_NE(least->Fill, clYellow);
    EXPECT_NE(least->Fill, clAqua);
}

TEST_F(HighlightedRegions, IconsStandAtTheCellsLeftEdgeByTheirThresholds)
{
    Rule->SetKind(chkIconSet);
    // Percent thresholds by column tie each icon to the cell's place between the column's smallest
    // and largest value.
    for (int i = 0; i < Rule->ImageCount(); ++i)
        Rule->SetImageValueType(i, chvPercentByCol);
    // This picture is taken with the rule applied to nothing, giving the same cells without icons
    // as a baseline.
    const QImage plain = [&] {
        Rule->SetApplyTo({});
        return s.paint();
    }();
    Rule->SetApplyTo({hatCells});
    const QImage icons = s.paint();
    const DrawnCell *north = Cell("34"), *least = Cell("22");
    ASSERT_NE(north, nullptr);
    ASSERT_NE(least, nullptr);
    // Somewhere in the first 16 pixels of each cell an icon changed the picture, and the top
    // and the bottom icon differ.
    auto iconPixels = [&](const DrawnCell *ACell) {
        QList<QRgb> changed;
        // Only pixels 1 to 15 are compared, where an icon at the left edge falls; a change
        // anywhere there counts.
        for (int x = 1; x < 16; ++x)
            if (Pixel(icons, ACell, x) != Pixel(plain, ACell, x))
                changed << Pixel(icons, ACell, x).rgb();
        return changed;
    };
    const QList<QRgb> top = iconPixels(north), bottom = iconPixels(least);
    EXPECT_FALSE(top.isEmpty());
    EXPECT_FALSE(bottom.isEmpty());
    EXPECT_NE(top, bottom);
}

// A layout whose scale bounds are no finite numbers paints the grid as bounds of 0 do.
TEST_F(HighlightedRegions, ScaleBoundsThatAreNoNumbersPaintAsZero)
{
    for (const TtvxContinuousHighlightKind kind : {chkTwoColorScale, chkThreeColorScale, chkBarChart}) {
        Rule->BeginUpdate();
        Rule->SetKind(kind);
        Rule->SetMinValueType(chvNumber);
        Rule->SetMaxValueType(chvNumber);
        Rule->SetMidValueType(chvPercentileByCol);
        Rule->SetMinValue(0);
        Rule->SetMaxValue(0);
        Rule->SetMidValue(0);
        Rule->EndUpdate();
        // A paint with every bound at 0 gives the reference picture and fills.
        const QImage zero = s.paint();
        const std::vector<TColor> zeroFills = Fills();

        TtvxXMLItem element;
        Rule->SaveToXML(&element);
        // The saved element keeps every other property of the rule; only the three bounds are
        // overwritten with non-finite text.
        element.SetProp(QStringLiteral("MinValue"), QStringLiteral("-INF"));
        element.SetProp(QStringLiteral("MaxValue"), QStringLiteral("INF"));
        element.SetProp(QStringLiteral("MidValue"), QStringLiteral("NAN"));
        // Setting other values first shows that loading really replaces them. If the bounds were
        // skipped they would stay 30, 40 and 50, and the checks below would fail.
        Rule->SetMinValue(30);
        Rule->SetMaxValue(40);
        Rule->SetMidValue(50);
        Rule->LoadFromXML(&element);
        EXPECT_EQ(Rule->MinValue(), 0.0);
        EXPECT_EQ(Rule->MaxValue(), 0.0);
        EXPECT_EQ(Rule->MidValue(), 0.0);
        // Repainting must give exactly the image and fills that the zero bounds gave.
        EXPECT_TRUE(s.paint() == zero) << kind;
        EXPECT_EQ(Fills(), zeroFills) << kind;
    }
}

// Products by region leave two cells without records: Plum in the South, Kiwi in no region.
TEST(SliceGridHighlights, CellsWithoutAValueGetNoBar)
{
    // Region rows and Product columns. North has all four products, South has no Plum and the null
    // region has no Kiwi, so two of the twelve product cells are empty, while every total holds a
    // value.
    SliceGridScene s;
    s.layout({"Region"}, {"Product"}, {"Amount"});
    auto *bar = s.slice.MeasuresContainer()->GetMeasure(0)->Highlights()->Add<TtvxContinuousHighlight>();
    bar->SetKind(chkBarChart);
    bar->SetGradientDraw(false);
    bar->SetFrameColor(clNone);
    bar->SetMinValueColor(clBlue);
    // Totals are included so that every cell with a value, not only the inner ones, should show a
    // bar.
    bar->SetApplyTo({hatCells, hatTotals, hatGrandTotal});
    s.show();
    const QImage image = s.paint();
    int empty = 0, filled = 0;
    for (const DrawnCell &c : s.grid.painter->data) {
        // Three pixels in is where the earlier bar test found even the smallest bar, so blue there
        // marks a drawn bar.
        const QPoint p = SliceGridScene::at(s.grid.DataZone(), TPoint(c.Rect.Left + 3, (c.Rect.Top + c.Rect.Bottom) / 2));
        const bool blue = image.pixelColor(p) == QColor(Qt::blue);
        EXPECT_EQ(blue, !c.Text.isEmpty()) << qPrintable(c.Text);
        // Picks the counter by reference and increments it.
        ++(c.Text.isEmpty() ? empty : filled);
    }
    EXPECT_EQ(empty, 2);
    // Ten inner cells have text, and the row, column and grand totals add more.
    EXPECT_GT(filled, 10);
}
