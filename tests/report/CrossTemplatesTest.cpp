// The cross-tab's templates follow its slice: their counts, the data-cell matrix,
// the style names of its cells and the captions of the corner memos.
#include "ReportTestSupport.h"

#include <gtest/gtest.h>

namespace {

// A cross-tab whose own slice is laid out on the sales cube: every layout change reaches
// the cross-tab as a slice alert.
struct OwnSliceCross {
    SalesSlice Sales{3, 4};
    TtvxpCrossView Cross;
    OwnSliceCross() { Cross.OwnSlice()->SetCube(&Sales.Cube); }
    void Layout(const QStringList &ARows, const QStringList &ACols, const QStringList &AMeasures,
                const QString &AMeasuresAxis)
    {
        SalesSlice::LayOut(*Cross.OwnSlice(), ARows, ACols, AMeasures, AMeasuresAxis);
    }
};

} // namespace

TEST(CrossTemplates, ListsFollowTheSlice)
{
    const struct {
        const char *Why;
        QStringList Rows, Cols, Measures;
        QString MeasuresAxis;
        int Place, ColumnPairs, RowPairs, Corners, A, B, CellHeaders;
    } cases[] = {
        {"measures on no axis", {"Customer"}, {"Year", "Product"}, {"Amount"}, "", -1, 2, 1, 3, 3, 2, 0},
        {"two measures on columns", {"Customer"}, {"Year", "Product"}, {"Amount", "Year"}, "cols", 0, 2, 1, 3, 6, 2, 6},
        {"two measures on rows", {"Customer", "Product"}, {"Year"}, {"Amount", "Year"}, "rows", 1, 1, 2, 5, 2, 6, 6},
        {"no column fields", {"Customer"}, {}, {"Amount"}, "", -1, 0, 1, 3, 1, 2, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Why);
        OwnSliceCross o;
        o.Layout(c.Rows, c.Cols, c.Measures, c.MeasuresAxis);
        const TtvxpCrossView &x = o.Cross;
        EXPECT_EQ(x.MeasurePlace(), c.Place);
        EXPECT_EQ(x.ColumnMemoCount(), c.ColumnPairs);
        EXPECT_EQ(x.RowMemoCount(), c.RowPairs);
        EXPECT_EQ(x.CornerMemoCount(), c.Corners);
        EXPECT_EQ(x.TemplateColumns(), c.A);
        EXPECT_EQ(x.TemplateRows(), c.B);
        EXPECT_EQ(x.CellMemoCount(), c.A * c.B);
        EXPECT_EQ(x.CellHeaderMemoCount(), c.CellHeaders);
    }
}

TEST(CrossTemplates, AnEmptySliceHasTwoCornersAndOneCell)
{
    TtvxpCrossView cross;
    EXPECT_EQ(cross.ColumnMemoCount(), 0);
    EXPECT_EQ(cross.RowMemoCount(), 0);
    EXPECT_EQ(cross.CornerMemoCount(), 2);
    EXPECT_EQ(cross.CellMemoCount(), 1);
    EXPECT_EQ(cross.CellHeaderMemoCount(), 0);
}

TEST(CrossTemplates, StyleNamesOfTheDataCells)
{
    // Two measures on the column axis after Year and Product: ColumnLevels 3, a = 6. Columns 0-1
    // are data, 2-3 the Year subtotal, 4-5 the grand total (the subtotal's second measure keeps
    // the subtotal style).
    OwnSliceCross o;
    o.Layout({"Customer"}, {"Year", "Product"}, {"Amount", "Year"}, "cols");
    const TtvxpCrossView &x = o.Cross;
    ASSERT_EQ(x.TemplateColumns(), 6);
    const QStringList row0 = {"cell", "cell", "cellcoltotal", "cellcoltotal", "cellcolgrand", "cellcolgrand"};
    for (int c = 0; c < 6; ++c)
        EXPECT_EQ(x.CellStyleName(c), row0[c]) << c;
    EXPECT_EQ(x.CellStyleName(6), "cellrowgrand");
    EXPECT_EQ(x.CellStyleName(8), "cellrowgrandcoltotal");
    EXPECT_EQ(x.CellStyleName(10), "cellfullgrand");
}

TEST(CrossTemplates, CornerTextsNameTheLevels)
{
    OwnSliceCross o;
    o.Layout({"Customer", "Product"}, {"Year"}, {"Amount", "Year"}, "cols");
    const TtvxpCrossView &x = o.Cross;
    EXPECT_EQ(x.GetCornerMemos(0)->Text(), QString());
    EXPECT_EQ(x.GetCornerMemos(1)->Text(), QStringLiteral("Year, Resúmenes"));
    EXPECT_EQ(x.GetCornerMemos(2)->Text(), QStringLiteral("Customer"));
    EXPECT_EQ(x.GetCornerMemos(3)->Text(), QStringLiteral("Product"));
    // A level without caption leaves no stray separator.
    o.Cross.OwnSlice()->MeasuresContainer()->SetCaption(QString());
    o.Cross.UpdateMemoLists();
    EXPECT_EQ(x.GetCornerMemos(1)->Text(), QStringLiteral("Year"));
}

TEST(CrossTemplates, StylesApplyAndAreReadBack)
{
    OwnSliceCross o;
    o.Layout({"Customer"}, {"Product"}, {"Amount"}, "");
    TrpxStyle style{QStringLiteral("Test"), {}};
    TrpxStyleItem &cell = style.FindOrAdd(QStringLiteral("cell"));
    cell.Color = 0x00FF00;
    TrpxStyleItem &grand = style.FindOrAdd(QStringLiteral("colgrand"));
    grand.Color = 0x0000FF;
    grand.FontStyle = fsBold;
    o.Cross.ApplyStyle(style);
    EXPECT_EQ(o.Cross.GetCellMemos(0)->Color(), TColor(0x00FF00));
    EXPECT_EQ(o.Cross.GetColumnTotalMemos(0)->Color(), TColor(0x0000FF));
    TrpxStyle back;
    o.Cross.GetStyle(back);
    ASSERT_NE(back.Find(QStringLiteral("colgrand")), nullptr);
    EXPECT_EQ(back.Find(QStringLiteral("colgrand"))->Color, TColor(0x0000FF));
    EXPECT_EQ(back.Find(QStringLiteral("cell"))->Color, TColor(0x00FF00));
}
