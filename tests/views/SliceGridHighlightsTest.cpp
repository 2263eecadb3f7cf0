#include "SliceGridFixture.h"

#include "slice/tvxContinuousHighlight.h"
#include "slice/tvxMeasureField.h"

#include <gtest/gtest.h>

namespace {

// Regions by their amount: North 34.75, South 22, the null region 22.
struct HighlightedRegions : ::testing::Test {
    SliceGridScene s;
    TtvxContinuousHighlight *Rule = nullptr;
    void SetUp() override
    {
        s.layout({"Region"}, {}, {"Amount"});
        Rule = s.slice.MeasuresContainer()->GetMeasure(0)->Highlights()->Add<TtvxContinuousHighlight>();
        // Bounds from the other regions of the column.
        Rule->SetMinValueType(chvBoundByCol);
        Rule->SetMaxValueType(chvBoundByCol);
        s.show();
    }
    const DrawnCell *Cell(const char *APrefix)
    {
        for (const DrawnCell &c : s.grid.painter->data)
            if (c.Text.startsWith(QLatin1String(APrefix)))
                return &c;
        return nullptr;
    }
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
    const DrawnCell *north = Cell("34");
    ASSERT_NE(north, nullptr);
    EXPECT_EQ(north->Fill, Rule->MaxValueColor());
    const DrawnCell *least = Cell("22");
    ASSERT_NE(least, nullptr);
    EXPECT_EQ(least->Fill, Rule->MinValueColor());
}

TEST_F(HighlightedRegions, DataBarsAreDrawnIntoTheCells)
{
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
    EXPECT_EQ(Pixel(image, north, w / 3), QColor(Qt::blue));
    EXPECT_EQ(Pixel(image, least, 3), QColor(Qt::blue));
    EXPECT_NE(Pixel(image, least, w / 3), QColor(Qt::blue));
    // Style rules leave the fill alone: the bar's cell keeps the grid's own background.
    EXPECT_EQ(least->Fill, north->Fill);
}
