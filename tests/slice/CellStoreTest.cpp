#include "slice/tvxMeasureCells.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// Base axis: region (A, B). Second axis: year (2023, 2024) > month (2023: 1, 2; 2024: 1).
// Twelve sales records; record r is cube record 100 + r.
struct twelveSalesRecords {
    TtvxCellAxis Base, Second;
    std::vector<qint32> Abs;
    std::vector<Variant> Amount;

    twelveSalesRecords()
    {
        Base.LevelCount = 1;
        Base.Parents = {{-1}, {0, 0}};
        Second.LevelCount = 2;
        Second.Parents = {{-1}, {0, 0}, {0, 0, 1}};
        const int region[12] = {0, 1, 0, 0, 1, 1, 0, 1, 0, 0, 1, 0};
        const int month[12] = {0, 1, 2, 0, 0, 2, 1, 1, 2, 0, 0, 0};
        const Variant amount[12] = {10, 20, 5, Variant::Null(), 7, 1.5, 3, 4, 2, 8, 6, 1};
        for (int r = 0; r < 12; ++r) {
            Base.LeafOfRecord.push_back(region[r]);
            Second.LeafOfRecord.push_back(month[r]);
            Abs.push_back(100 + r);
            Amount.push_back(amount[r]);
        }
    }

    TtvxCellMeasure Measure(TtvxAgrFunc AFunc) const
    {
        TtvxCellMeasure m;
        m.AgrFunc = m.AgrFuncForTotals = AFunc;
        m.HasSource = true;
        m.UVValues = Amount; // one dictionary entry per record keeps the test simple
        for (int r = 0; r < 12; ++r)
            m.UVOfRecord.push_back(r);
        return m;
    }

    static qint32 Ancestor(const TtvxCellAxis &AAxis, int ALevel, qint32 ALeaf)
    {
        qint32 n = ALeaf;
        for (int l = AAxis.LeafLevel(); l > ALevel; --l)
            n = AAxis.Parents[size_t(l + 1)][size_t(n)];
        return n;
    }
};

TEST(MeasureCellsStore, EveryLevelPairHoldsTheGroupsOfItsRecords)
{
    twelveSalesRecords f;
    TtvxMeasureCells cells;
    cells.Build(f.Base, f.Second, {f.Measure(af_Sum), f.Measure(af_Count)}, f.Abs, true);
    for (int b = -1; b <= 0; ++b)
        for (int s = -1; s <= 1; ++s) {
            // The naive grouping: records per (base node, second node) in record order.
            std::map<std::pair<int, int>, std::vector<int>> groups;
            for (int r = 0; r < 12; ++r)
                groups[{twelveSalesRecords::Ancestor(f.Base, b, f.Base.LeafOfRecord[size_t(r)]),
                        twelveSalesRecords::Ancestor(f.Second, s, f.Second.LeafOfRecord[size_t(r)])}]
                    .push_back(r);
            for (int i = 0; i < f.Base.NodeCount(b); ++i)
                for (int j = 0; j < f.Second.NodeCount(s); ++j) {
                    SCOPED_TRACE(testing::Message() << "pair " << b << "," << s << " cell " << i << "," << j);
                    const auto it = groups.find({i, j});
                    Variant sum, count;
                    ASSERT_EQ(cells.GetCell(b, s, i, j, 0, sum), it != groups.end());
                    cells.GetCell(b, s, i, j, 1, count);
                    if (it == groups.end()) {
                        EXPECT_EQ(cells.GetDetailRecordsCount(b, s, i, j), 0);
                        EXPECT_EQ(cells.GetDetailRecords(b, s, i, j, 0), -1);
                        continue;
                    }
                    double expected = 0;
                    int n = 0;
                    for (int r : it->second)
                        if (!f.Amount[size_t(r)].IsNull()) {
                            expected += f.Amount[size_t(r)].AsDouble();
                            ++n;
                        }
                    EXPECT_DOUBLE_EQ(sum.AsDouble(), expected);
                    EXPECT_EQ(count, Variant(n));
                    const int records = cells.GetDetailRecordsCount(b, s, i, j);
                    ASSERT_EQ(records, int(it->second.size()));
                    std::vector<int> got, listed;
                    for (int k = 0; k < records; ++k)
                        got.push_back(cells.GetDetailRecords(b, s, i, j, k) - 100);
                    cells.ForEachDetailRecord(b, s, i, j, [&](int ARecord) { listed.push_back(ARecord - 100); });
                    EXPECT_EQ(got, listed);
                    std::vector<int> sorted = got;
                    std::sort(sorted.begin(), sorted.end());
                    EXPECT_EQ(sorted, it->second);
                }
        }
}

TEST(MeasureCellsStore, DetailRecordsOfALeafCellKeepRecordOrder)
{
    twelveSalesRecords f;
    TtvxMeasureCells cells;
    cells.Build(f.Base, f.Second, {f.Measure(af_Sum)}, f.Abs, true);
    // Region A, month 2023-1: records 0, 3, 9, 11. Region A over year 2023: months 1 then 2.
    std::vector<int> leaf, total;
    cells.ForEachDetailRecord(0, 1, 0, 0, [&](int r) { leaf.push_back(r - 100); });
    cells.ForEachDetailRecord(0, 0, 0, 0, [&](int r) { total.push_back(r - 100); });
    EXPECT_EQ(leaf, (std::vector<int>{0, 3, 9, 11}));
    EXPECT_EQ(total, (std::vector<int>{0, 3, 9, 11, 6}));
}

TEST(MeasureCellsStore, FirstAndLastFollowRecordOrderInTotals)
{
    twelveSalesRecords f;
    TtvxMeasureCells cells;
    cells.Build(f.Base, f.Second, {f.Measure(af_FirstValue), f.Measure(af_LastValue)}, f.Abs, true);
    Variant first, last;
    cells.GetCell(-1, -1, 0, 0, 0, first);
    cells.GetCell(-1, -1, 0, 0, 1, last);
    EXPECT_EQ(first, Variant(10));
    EXPECT_EQ(last, Variant(1));
}

TEST(MeasureCellsStore, TotalsOnTotalsAverageTheSubTotals)
{
    twelveSalesRecords f;
    TtvxCellMeasure avg = f.Measure(af_Avg);
    avg.CalcTotalsOnTotals = true;
    TtvxMeasureCells cells;
    cells.Build(f.Base, f.Second, {avg, f.Measure(af_Avg)}, f.Abs, true);
    // Region B: months 2023-1 (7, 6) 6.5, 2023-2 (20, 4) 12, 2024-1 1.5; years 9.25 and 1.5; total 5.375.
    Variant onTotals, fromRecords;
    cells.GetCell(0, -1, 1, 0, 0, onTotals);
    cells.GetCell(0, -1, 1, 0, 1, fromRecords);
    EXPECT_DOUBLE_EQ(onTotals.AsDouble(), 5.375);
    EXPECT_DOUBLE_EQ(fromRecords.AsDouble(), (20 + 7 + 1.5 + 4 + 6) / 5.0);
}

TEST(MeasureCellsStore, AdditionalTotalsAggregateTheRecordsWithTheirOwnFunction)
{
    twelveSalesRecords f;
    f.Second.AdditionalTotals = {{af_Max}, {af_Count, af_Min}, {}};
    TtvxMeasureCells cells;
    cells.Build(f.Base, f.Second, {f.Measure(af_Sum)}, f.Abs, true);
    Variant v;
    ASSERT_TRUE(cells.GetSecondAdditionalTotalCell(0, 0, 0, 0, 0, 0, v)); // region A, 2023: count
    EXPECT_EQ(v, Variant(4));
    ASSERT_TRUE(cells.GetSecondAdditionalTotalCell(0, 0, 0, 0, 0, 1, v)); // min
    EXPECT_EQ(v, Variant(1));
    ASSERT_TRUE(cells.GetSecondAdditionalTotalCell(-1, -1, 0, 0, 0, 0, v)); // grand max
    EXPECT_EQ(v, Variant(20));
    EXPECT_FALSE(cells.GetSecondAdditionalTotalCell(0, 1, 0, 0, 0, 0, v)); // leaf level: none
    EXPECT_EQ(cells.SecondAdditionalTotalFunction(0, 1), af_Min);
}

TEST(MeasureCellsStore, NoRecordsNoCells)
{
    TtvxCellAxis base, second;
    TtvxMeasureCells cells;
    TtvxCellMeasure counter;
    counter.AgrFunc = af_Count;
    cells.Build(base, second, {counter}, {}, true);
    Variant v;
    EXPECT_FALSE(cells.GetCell(-1, -1, 0, 0, 0, v));
    EXPECT_EQ(cells.GetDetailRecordsCount(-1, -1, 0, 0), 0);
}

TEST(MeasureCellsStore, FreeingAMeasureKeepsTheOthersAtTheirNewIndex)
{
    twelveSalesRecords f;
    TtvxMeasureCells cells;
    cells.Build(f.Base, f.Second, {f.Measure(af_Sum), f.Measure(af_Max)}, f.Abs, true);
    cells.FreeMeasureCells(0);
    Variant v;
    ASSERT_TRUE(cells.GetCell(-1, -1, 0, 0, 0, v));
    EXPECT_EQ(v, Variant(20));
}

} // namespace
