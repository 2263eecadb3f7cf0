// The sizes of a printed cross-tab under each size style.
#include "ReportTestSupport.h"

#include <gtest/gtest.h>

namespace {

const QString longName = QStringLiteral("A product with a very long name indeed");

QByteArray twoProducts()
{
    return QByteArray("Customer:string,Product:string,Amount:float\n"
                      "c1,short,1\nc1,") + longName.toUtf8() + "," + QByteArray("2\nc2,short,3\n");
}

// Amounts in the billions, a customer of several words and a product of one long word.
QByteArray billions()
{
    return QStringLiteral("Customer:string,Product:string,Amount:float\n"
                          "María Ángeles Pérez,short,6490567690\n"
                          "María Ángeles Pérez,Electrodomésticos,6490567.69\n"
                          "c2,short,1\n")
        .toUtf8();
}

const QString typeNames[] = {"ssDefault", "ssBySlice", "ssAutoColWidth", "ssAutoColWidthRestrict", "ssAutoRowHeight",
                             "ssByMemoSize"};

// Two customers by two products, one of them with a long name; the measure on the columns.
struct SizedCross {
    SalesSlice Sales;
    TtvxpCrossView Cross;
    SizedCross(TtvxpCrossAutoSizeStyle AStyle, const QByteArray &ACsv = twoProducts()) : Sales(ACsv)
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
    // The height of a text wrapped in a width, and on one line.
    static double Wrapped(const QString &AText, double AWidth, bool AWrap = true)
    {
        TrpxMemoView m;
        m.SetText(AText);
        m.SetWidth(AWidth);
        m.SetWordWrap(AWrap);
        return m.CalcHeight();
    }
    // The row whose cell in some column prints AValue; -1 when none does.
    int RowOf(const QString &AValue)
    {
        TtvxSlice &s = *Cross.OwnSlice();
        TtvxMeasureCell cell;
        for (int c = 0; c < s.ColCount(); ++c)
            for (int r = 0; r < s.RowCount(); ++r) {
                s.GetMeasureCell(c, r, cell);
                if (cell.StrValue == AValue)
                    return r;
            }
        return -1;
    }
};

} // namespace

TEST(CrossSizes, DefaultSizesAreTheSettings)
{
    SizedCross s(ssDefault);
    for (int c = 0; c < s.Cross.OwnSlice()->ColCount(); ++c)
        EXPECT_EQ(s.Cross.GetColWidth(c), 80);
    // A customer's row (its caption on one line).
    EXPECT_EQ(s.Cross.GetRowHeight(s.RowOf(QStringLiteral("1.00"))), 18);
    EXPECT_EQ(s.Cross.RowHeaderWidth(), 80);
    // Names row plus the Product and measures levels; the Product level as high as the long
    // name wrapped in its column.
    const double level = s.Cross.ColumnHeaderHeight() - 2 * 18;
    EXPECT_GT(level, 18);
    TtvxpMemoView header;
    header.Assign(s.Cross.GetColumnMemos(0));
    header.SetWidth(80);
    EXPECT_TRUE(header.ShowsWhole(longName, level)) << level;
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
    const int c = s.LongColumn();
    EXPECT_EQ(s.Cross.GetColWidth(c), 80);
    // The long name wraps in its column: its level grows past one line.
    EXPECT_GT(s.Cross.ColumnHeaderHeight(), 3 * 18);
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

TEST(CrossSizes, ValuesStayWholeOnOneLineInEveryStyle)
{
    for (int style = ssDefault; style <= ssByMemoSize; ++style) {
        SCOPED_TRACE(typeNames[style].toStdString());
        SizedCross s(TtvxpCrossAutoSizeStyle(style), billions());
        TtvxSlice &slice = *s.Cross.OwnSlice();
        TtvxMeasureCell cell;
        int checked = 0;
        for (int c = 0; c < slice.ColCount(); ++c)
            for (int r = 0; r < slice.RowCount(); ++r) {
                slice.GetMeasureCell(c, r, cell);
                if (cell.StrValue.isEmpty())
                    continue;
                ++checked;
                // In its column's width the value takes no more room than on one line.
                const double width = s.Cross.GetColWidth(c);
                EXPECT_EQ(SizedCross::Wrapped(cell.StrValue, width), SizedCross::Wrapped(cell.StrValue, width, false))
                    << cell.StrValue.toStdString() << " in " << width;
            }
        EXPECT_GT(checked, 6);
        ASSERT_GE(s.RowOf(QStringLiteral("6,490,567,690.00")), 0);
    }
}

TEST(CrossSizes, CaptionsWrapBetweenWordsAndTheirRowsGrow)
{
    SizedCross s(ssAutoColWidthRestrict, billions());
    const QString name = QStringLiteral("María Ángeles Pérez");
    // The customer level keeps to the limit of 80, wide enough for the longest word.
    const double level = s.Cross.RowHeaderWidth();
    EXPECT_LE(level, 80);
    EXPECT_GE(level, s.TextWidth(QStringLiteral("Ángeles")));
    EXPECT_LT(level, s.TextWidth(name));
    // The customer's row grows to the lines of the wrapped name.
    const int row = s.RowOf(QStringLiteral("6,490,567,690.00"));
    ASSERT_GE(row, 0);
    EXPECT_GE(s.Cross.GetRowHeight(row), SizedCross::Wrapped(name, level));
    EXPECT_GT(SizedCross::Wrapped(name, level), SizedCross::Wrapped(name, level, false));
    // A one-word product wider than the limit keeps its column to the limit, or to the
    // widest figure below it: the word breaks inside, its level growing to the lines.
    const int c = [&] {
        TtvxMeasureCell cell;
        for (int col = 0; col < s.Cross.OwnSlice()->ColCount(); ++col) {
            s.Cross.OwnSlice()->GetMeasureCell(col, row, cell);
            if (cell.StrValue == QLatin1String("6,490,567.69"))
                return col;
        }
        return -1;
    }();
    ASSERT_GE(c, 0);
    const double width = s.Cross.GetColWidth(c);
    EXPECT_LE(width, std::max(80.0, s.TextWidth(QStringLiteral("6,490,567.69"))));
    EXPECT_LT(width, s.TextWidth(QStringLiteral("Electrodomésticos")));
    EXPECT_GT(SizedCross::Wrapped(QStringLiteral("Electrodomésticos"), width),
              SizedCross::Wrapped(QStringLiteral("Electrodomésticos"), width, false));
}

TEST(CrossSizes, RestrictedTextsWrapAtTheLimitAndFiguresStayWhole)
{
    // One customer's list of every product bought: a text far wider than the limit.
    QByteArray csv = "Customer:string,Product:string,Amount:float\n";
    for (int p = 1; p <= 30; ++p)
        csv += QStringLiteral("c1,Producto %1,%2\n").arg(p).arg(1000000.0 * p, 0, 'f', 2).toUtf8();
    SalesSlice sales(csv);
    TtvxpCrossView cross;
    cross.OwnSlice()->SetCube(&sales.Cube);
    TtvxSlice &slice = *cross.OwnSlice();
    SalesSlice::LayOut(slice, {"Customer"}, {}, {}, QString());
    slice.MeasuresContainer()->AddMeasure(slice.GetSliceFieldByName(QStringLiteral("Product")),
                                          QStringLiteral("Product"), af_ListOfUnique);
    slice.MeasuresContainer()->AddMeasure(slice.GetSliceFieldByName(QStringLiteral("Amount")),
                                          QStringLiteral("Amount"), af_Sum);
    slice.XAxisContainer()->InsertMeasuresFieldAtPos(0);
    cross.PaintSizes()->SetAutoSizeStyle(ssAutoColWidthRestrict);
    cross.PaintSizes()->SetMaxColWidth(100);
    cross.CalcSizes();
    TtvxMeasureCell cell;
    int lists = 0, figures = 0;
    for (int c = 0; c < slice.ColCount(); ++c)
        for (int r = 0; r < slice.RowCount(); ++r) {
            slice.GetMeasureCell(c, r, cell);
            const double width = cross.GetColWidth(c);
            if (cell.StrValue.startsWith(QLatin1String("Producto"))) {
                ++lists;
                // The list wraps at the limit; its row holds every line.
                EXPECT_EQ(width, 100);
                EXPECT_GE(cross.GetRowHeight(r) + 1, SizedCross::Wrapped(cell.StrValue, width));
                EXPECT_GT(SizedCross::Wrapped(cell.StrValue, width), 5 * SizedCross::Wrapped(cell.StrValue, width, false));
            } else if (!cell.StrValue.isEmpty()) {
                ++figures;
                EXPECT_EQ(SizedCross::Wrapped(cell.StrValue, width), SizedCross::Wrapped(cell.StrValue, width, false))
                    << cell.StrValue.toStdString();
            }
        }
    EXPECT_GE(lists, 1);
    EXPECT_GE(figures, 1);
}

TEST(CrossSizes, AColumnHoldsTheLongestWordOfTheNamesAboveIt)
{
    // One column of small values under the measures' caption, a single long word.
    SalesSlice sales(QByteArray("Customer:string,Amount:float\nc1,1\nc2,2\n"));
    TtvxpCrossView cross;
    cross.OwnSlice()->SetCube(&sales.Cube);
    SalesSlice::LayOut(*cross.OwnSlice(), {"Customer"}, {}, {"Amount"}, "cols");
    cross.PaintSizes()->SetAutoSizeStyle(ssAutoColWidthRestrict);
    cross.CalcSizes();
    const QString names = cross.GetCornerMemos(1)->Text();
    ASSERT_FALSE(names.isEmpty());
    ASSERT_FALSE(names.contains(QLatin1Char(' ')));
    EXPECT_EQ(SizedCross::Wrapped(names, cross.GetColWidth(0)), SizedCross::Wrapped(names, cross.GetColWidth(0), false));
}
