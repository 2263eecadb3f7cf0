#include "ReadsTestSupport.h"
#include "SliceLayoutBuilder.h"

#include "slice/tvxCellRanks.h"
#include "slice/tvxCellStatistics.h"

#include <gtest/gtest.h>

namespace {

const Variant N = Variant::Null();

// Stores (rows) by month (columns), one record per cell:
//        M1  M2  M3  M4
//   S1    7   9   9   4
//   S2    5   5   3   .
//   S3    .   1   .   .
//   S4 null   3   .   .
//   S5    3   1   4   2
std::vector<TArrayFieldData> monthRecords()
{
    return {
        {"Store", {"S1", "S2", "S3", "S4", "S5"}, {0, 0, 0, 0, 1, 1, 1, 2, 3, 3, 4, 4, 4, 4}, {}, {}},
        {"Month", {"M1", "M2", "M3", "M4"}, {0, 1, 2, 3, 0, 1, 2, 1, 0, 1, 0, 1, 2, 3}, {}, {}},
    };
}

struct CellRanksOnStores : ::testing::Test, TFieldByName<CellRanksOnStores> {
    TAmountSource Source{monthRecords(), {7, 9, 9, 4, 5, 5, 3, 1, N, 3, 3, 1, 4, 2}};
    TtvxSlice Slice;
    TtvxMeasuresContainer *MC = nullptr;
    bool StoresAcross = false; // stores on the columns, months on the rows
    void SetUp() override
    {
        Slice.SetSource(&Source);
        MC = Slice.MeasuresContainer();
        LayOut(Slice, {.Rows = {StoresAcross ? "Month" : "Store"},
                       .Cols = {StoresAcross ? "Store" : "Month"},
                       .Measures = {{"Amount", "Amount", af_Sum}},
                       .MeasuresOnCols = true});
    }
    int Col(const QString &APath) const { return ColumnOfPath(Slice, APath); }
    int Row(const QString &APath) const { return RowOfPath(Slice, APath); }
    // The texts of a row (or a column) of cells, "." where a cell is missing.
    QStringList Texts(const QString &ARow, const QStringList &ACols)
    {
        QStringList out;
        for (const QString &c : ACols) {
            TtvxMeasureCell cell;
            Slice.GetMeasureCell(Col(c), Row(ARow), cell);
            out << (cell.Value.IsNull() ? QStringLiteral(".") : cell.StrValue);
        }
        return out;
    }
    // The statistics record of the group that a cell belongs to by row (its sibling columns) or by column.
    const TtvxCellStatisticsRecord *Group(const QString &ACol, const QString &ARow, bool AByRow)
    {
        qint16 b, s;
        qint32 bi, si;
        if (!Slice.ColRowToDataCellPos(Col(ACol), Row(ARow), b, s, bi, si))
            return nullptr;
        const bool alongBase = AByRow == MC->BaseAxisIsX();
        return alongBase ? GetBaseGroupStatistics(MC, 0, b, s, bi, si) : GetSecondGroupStatistics(MC, 0, b, s, bi, si);
    }
    // Min and max of a group as the record keeps them for that axis.
    std::pair<double, double> Bounds(const QString &ACol, const QString &ARow, bool AByRow)
    {
        const TtvxCellStatisticsRecord *r = Group(ACol, ARow, AByRow);
        if (!r)
            return {-1, -1};
        return AByRow == MC->BaseAxisIsX() ? std::pair(r->BaseMin, r->BaseMax) : std::pair(r->SecondMin, r->SecondMax);
    }
    std::vector<double> Percentiles(const QString &ACol, const QString &ARow, bool AByRow)
    {
        const TtvxCellStatisticsRecord *r = Group(ACol, ARow, AByRow);
        if (!r)
            return {};
        return AByRow == MC->BaseAxisIsX() ? r->BasePercentiles : r->SecondPercentiles;
    }
};

const QStringList months{"M1", "M2", "M3", "M4", "Grand total"};

TEST_F(CellRanksOnStores, RanksByRowAreDenseWithinSiblingColumns)
{
    MC->GetMeasure(0)->SetDisplayAs(da_RowRank);
    EXPECT_NE(MC->GetMeasure(0)->Ranks(), nullptr); // chosen with built cells: computed at once
    struct Case {
        const char *Row;
        QStringList Expected;
    };
    const Case cases[] = {
        {"S1", {"2", "1", "1", "3", "0"}}, // ties share a rank; the row total has no sibling columns
        {"S2", {"1", "1", "2", ".", "0"}}, // a missing cell is ranked among no one
        {"S3", {".", "1", ".", ".", "0"}}, // a group of one
        {"S4", {".", "1", ".", ".", "0"}}, // null is the smallest value and shows no text
        {"S5", {"2", "4", "1", "3", "0"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Texts(c.Row, months), c.Expected) << c.Row;
    // The null cell still has its rank, read directly.
    qint16 b, s;
    qint32 bi, si;
    ASSERT_TRUE(Slice.ColRowToDataCellPos(Col("M1"), Row("S4"), b, s, bi, si));
    EXPECT_EQ(GetCellRanks(MC, b, s, bi, si, 0, true), 2);
    EXPECT_EQ(GetCellRanks(MC, b, s, bi, si, 0, false), 4);
}

TEST_F(CellRanksOnStores, RanksByColumnAreDenseWithinSiblingRows)
{
    MC->GetMeasure(0)->SetDisplayAs(da_ColRank);
    EXPECT_EQ(Texts("S1", months), (QStringList{"1", "1", "1", "1", "1"}));
    EXPECT_EQ(Texts("S2", months), (QStringList{"2", "2", "3", ".", "2"}));
    EXPECT_EQ(Texts("S5", months), (QStringList{"3", "4", "2", "2", "3"})); // M2: 9 5 3 1 1
    EXPECT_EQ(Texts("Grand total", months), (QStringList{"0", "0", "0", "0", "0"}));
}

TEST_F(CellRanksOnStores, RanksFollowTheCellsOfTheNextBuild)
{
    MC->GetMeasure(0)->SetDisplayAs(da_RowRank);
    ASSERT_EQ(Texts("S1", months), (QStringList{"2", "1", "1", "3", "0"}));
    // Without the 9 of S1 in M2 the other 9 stands alone on top.
    std::vector<bool> pass(14, true);
    pass[1] = false;
    Source.SetPassing(pass);
    Slice.SourceChanged(true);
    EXPECT_EQ(Texts("S1", months), (QStringList{"2", ".", "1", "3", "0"}));
    // Caption reads give the same texts.
    EXPECT_EQ(Slice.GetMeasureValueCaption(Col("M4"), Row("S1")), QStringLiteral("3"));
}

TEST_F(CellRanksOnStores, BoundsTreatNullAsZero)
{
    ComputeCellBounds(MC, 0);
    using B = std::pair<double, double>;
    EXPECT_EQ(Bounds("M1", "S1", true), B(4, 9));
    EXPECT_EQ(Bounds("M2", "S3", true), B(1, 1)); // a group of one
    EXPECT_EQ(Bounds("M2", "S4", true), B(0, 3));
    EXPECT_EQ(Bounds("M1", "S1", false), B(0, 7)); // M1: 7, 5, null, 3
    EXPECT_EQ(Bounds("Grand total", "S1", false), B(1, 29));
    // The totals of an axis have no group along it.
    EXPECT_EQ(Group("Grand total", "S1", true), nullptr);
    EXPECT_EQ(Group("M1", "Grand total", false), nullptr);
}

TEST_F(CellRanksOnStores, PercentilesOfEveryGroup)
{
    AddPercentile(MC, 0, 50);
    AddPercentile(MC, 0, 30);
    AddPercentile(MC, 0, 50); // already there: nothing more
    AddPercentile(MC, 0, 0);
    AddPercentile(MC, 0, 100);
    const TtvxCellStatistics *stats = MC->GetMeasure(0)->CellStatistics();
    ASSERT_NE(stats, nullptr);
    ASSERT_EQ(stats->PercentilesCount(), 4);
    EXPECT_EQ(stats->IndexOfPercentile(30), 1);
    struct Case {
        const char *Row;
        std::vector<double> Expected; // at 50, 30, 0 and 100 percent
    };
    const Case cases[] = {
        {"S5", {2.5, 2, 1, 4}}, // 1 2 3 4
        {"S1", {8, 7, 4, 9}},   // 4 7 9 9
        {"S3", {1, 1, 1, 1}},   // a group of one
        {"S4", {1.5, 0, 0, 3}}, // null counts as 0: 0 3
    };
    for (const Case &c : cases)
        EXPECT_EQ(Percentiles("M2", c.Row, true), c.Expected) << c.Row;
}

TEST_F(CellRanksOnStores, StatisticsAreFreedWithTheMeasure)
{
    ComputeCellBounds(MC, 0);
    MC->GetMeasure(0)->SetDisplayAs(da_RowRank);
    EXPECT_NE(MC->GetMeasure(0)->CellStatistics(), nullptr);
    MC->GetMeasure(0)->FreeCellStatistics();
    MC->GetMeasure(0)->FreeRanks();
    EXPECT_EQ(MC->GetMeasure(0)->CellStatistics(), nullptr);
    EXPECT_EQ(Group("M1", "S1", true), nullptr);
    // Ranks come back on the next read.
    EXPECT_EQ(Texts("S1", {"M1"}), QStringList{"2"});
}

// The same cells with the axes swapped: the base axis changes sides, ranks by row stay ranks by row.
struct CellRanksOnStoresAcross : CellRanksOnStores {
    CellRanksOnStoresAcross() { StoresAcross = true; }
};

TEST_F(CellRanksOnStoresAcross, RanksFollowTheAxesWhicheverIsTheBase)
{
    ASSERT_FALSE(MC->BaseAxisIsX());
    const QStringList stores{"S1", "S2", "S3", "S4", "S5"};
    MC->GetMeasure(0)->SetDisplayAs(da_RowRank);
    EXPECT_EQ(Texts("M1", stores), (QStringList{"1", "2", ".", ".", "3"})); // null shows no text; its rank is 4
    EXPECT_EQ(Texts("M2", stores), (QStringList{"1", "2", "4", "3", "4"}));
    MC->GetMeasure(0)->SetDisplayAs(da_ColRank);
    EXPECT_EQ(Texts("M1", {"S1", "S5"}), (QStringList{"2", "2"}));
    EXPECT_EQ(Texts("M2", {"S1", "S5"}), (QStringList{"1", "4"}));
    ComputeCellBounds(MC, 0);
    EXPECT_EQ(Bounds("S1", "M1", false), std::pair(4.0, 9.0)); // a store's months are now a column
}

} // namespace
