// The sizes of a printed cross-tab under each size style.
#include "ReportTestSupport.h"

#include <gtest/gtest.h>

namespace {

const QString longName = QStringLiteral("A product with a very long name indeed");

// Two customers by two products, one of them with a long name; the measure on the columns.
struct SizedCross {
    SalesSlice Sales{QByteArray("Customer:string,Product:string,Amount:float\n"
                                "c1,short,1\nc1,") + longName.toUtf8() + "," + QByteArray("2\nc2,short,3\n")};
    TtvxpCrossView Cross;
    SizedCross(TtvxpCrossAutoSizeStyle AStyle)
    {
        Cross.OwnSlice()->SetCube(&Sales.Cube);
        SalesSlice::LayOut(*Cross.OwnSlice(), {"Customer"}, {"Product"}, {"Amount"}, "cols");
        Cross.PaintSizes()->SetAutoSizeStyle(AStyle);
        Cross.CalcSizes();
    }
    // The visible column whose header is the long product name.
    int LongColumn()
    {
        TtvxSlice &s = *Cross.OwnSlice();
        for (int c = 0; c < s.ColCount(); ++c) {
            TtvxMeasureCell cell;
            s.GetMeasureCell(c, 1, cell);
            if (cell.StrValue == QLatin1String("2.00"))
                return c;
        }
        return -1;
    }
    double TextWidth(const QString &AText)
    {
        TrpxMemoView m;
        m.SetText(AText);
        return m.CalcWidth();
    }
};

} // namespace

TEST(CrossSizes, DefaultSizesAreTheSettings)
{
    SizedCross s(ssDefault);
    for (int c = 0; c < s.Cross.OwnSlice()->ColCount(); ++c)
        EXPECT_EQ(s.Cross.GetColWidth(c), 80);
    EXPECT_EQ(s.Cross.GetRowHeight(0), 18);
    EXPECT_EQ(s.Cross.RowHeaderWidth(), 80);
    // Names row plus the Product and measures levels.
    EXPECT_EQ(s.Cross.ColumnHeaderHeight(), 3 * 18);
    s.Cross.SetShowColumnHeader(false);
    EXPECT_EQ(s.Cross.ColumnHeaderHeight(), 0);
    EXPECT_EQ(s.Cross.NamesHeight(), 0);
}

TEST(CrossSizes, BySliceTakesTheGridSizes)
{
    SizedCross s(ssBySlice);
    TtvxSlice &slice = *s.Cross.OwnSlice();
    slice.XAxisContainer()->SetCellSize(1, 123);
    slice.YAxisContainer()->SetCellSize(2, 31);
    s.Cross.CalcSizes();
    EXPECT_EQ(s.Cross.GetColWidth(1), 123);
    EXPECT_EQ(s.Cross.GetColWidth(0), slice.XAxisContainer()->GetCellSize(0));
    EXPECT_EQ(s.Cross.GetRowHeight(2), 31);
    EXPECT_EQ(s.Cross.DefaultColWidthInternal(), slice.DefaultColWidth());
}

TEST(CrossSizes, AutoWidthHoldsTheLongestText)
{
    SizedCross s(ssAutoColWidth);
    const int c = s.LongColumn();
    ASSERT_GE(c, 0);
    EXPECT_GE(s.Cross.GetColWidth(c), s.TextWidth(longName) - 1);
    // Texts are not wrapped: the header levels stay one line high.
    EXPECT_LT(s.Cross.ColumnHeaderHeight(), 3 * 30);
}

TEST(CrossSizes, RestrictedWidthWrapsLongTexts)
{
    SizedCross wide(ssAutoColWidth);
    SizedCross s(ssAutoColWidthRestrict);
    const int c = s.LongColumn();
    ASSERT_GE(c, 0);
    EXPECT_LE(s.Cross.GetColWidth(c), 80);
    EXPECT_GT(s.Cross.ColumnHeaderHeight(), wide.Cross.ColumnHeaderHeight());
}

TEST(CrossSizes, AutoRowHeightKeepsWidthsAndGrowsHeights)
{
    SizedCross s(ssAutoRowHeight);
    SizedCross plain(ssDefault);
    const int c = s.LongColumn();
    EXPECT_EQ(s.Cross.GetColWidth(c), 80);
    EXPECT_GT(s.Cross.ColumnHeaderHeight(), plain.Cross.ColumnHeaderHeight());
}

TEST(CrossSizes, ByMemoSizeTakesTheTemplateSizes)
{
    SizedCross s(ssByMemoSize);
    // Data cells of the leaf columns use template 0; the grand total column the last of row 0.
    s.Cross.GetCellMemos(0)->SetWidth(111);
    s.Cross.GetCellMemos(0)->SetHeight(27);
    s.Cross.CalcSizes();
    const int c = s.LongColumn();
    EXPECT_EQ(s.Cross.GetColWidth(c), 111);
    EXPECT_EQ(s.Cross.GetRowHeight(1), 27);
}
