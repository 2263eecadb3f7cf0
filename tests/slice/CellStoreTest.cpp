/*
 * Checks TtvxMeasureCells, the store that Build fills from two node hierarchies, a list of
 * measures and the records' cube numbers. GetCell, the detail record accessors, ForEachCell and
 * the additional total getters then read it by level pair and node pair. Level -1 is an axis's
 * grand total, and Parents is indexed by level plus one, mapping each node to its parent's index.
 * Twelve sales records are checked against a grouping recomputed in the test. Four sparse records
 * leave most node pairs empty, which shows which cells calculated measures create.
 */
#include "slice/tvxMeasureCells.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// Base axis: region (A, B). Second axis: year (2023, 2024) > month (2023: 1, 2; 2024: 1).
// Twelve sales records; record r is cube record 100 + r.
struct twelveSalesRecords {
    TtvxCellAxis Base, Second;
    // Abs is what the detail record accessors return for record r, so the tests subtract 100 to
    // get r back.
    std::vector<qint32> Abs;
    std::vector<Variant> Amount;

    twelveSalesRecords()
    {
        Base.LevelCount = 1;
        // Parents[0] is the single grand total node; Parents[1] gives the two regions, both under
        // node 0 of the level above.
        Base.Parents = {{-1}, {0, 0}};
        Second.LevelCount = 2;
        // Three months: months 0 and 1 belong to year 0, month 2 to year 1.
        Second.Parents = {{-1}, {0, 0}, {0, 0, 1}};
        const int region[12] = {0, 1, 0, 0, 1, 1, 0, 1, 0, 0, 1, 0};
        const int month[12] = {0, 1, 2, 0, 0, 2, 1, 1, 2, 0, 0, 0};
        // Record 3's amount is Null, which Sum and Count skip but the detail record lists still
        // include.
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
        // UVOfRecord maps record r to its dictionary entry, here entry r itself.
        for (int r = 0; r < 12; ++r)
            m.UVOfRecord.push_back(r);
        return m;
    }

    // Walks a leaf up one level at a time until ALevel is reached; on the month axis leaf 2 goes
    // to year 1 and then to grand total node 0 for ALevel -1, and the loop does not run when
    // ALevel is the leaf level.
    static qint32 Ancestor(const TtvxCellAxis &AAxis, int ALevel, qint32 ALeaf)
    {
        qint32 n = ALeaf;
        for (int l = AAxis.LeafLevel(); l > ALevel; --l)
            n = AAxis.Parents[size_t(l + 1)][size_t(n)];
        return n;
    }
};

// For every level pair, grand totals included, each node pair is checked against a grouping
// recomputed here: a cell exists exactly when its group has records, Sum and Count ignore Nulls,
// and both detail accessors list the group's records.
TEST(MeasureCellsStore, EveryLevelPairHoldsTheGroupsOfItsRecords)
{
    twelveSalesRecords f;
    TtvxMeasureCells cells;
    cells.Build(f.Base, f.Second, {f.Measure(af_Sum), f.Measure(af_Count)}, f.Abs, true);
    for (int b = -1; b <= 0; ++b)
        for (int s = -1; s <= 1; ++s) {
            // The naive grouping: records per (base node, second node) in record order.
            std::map<std::pair<int, int>, std::vector<int>> groups;
            // Record 8 (region A, month 2) falls in node pair (0,1) at level pair (0,0) and in
            // (0,0) at level pair (-1,-1).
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
                    // Count's existence is not asserted again, since it was just tied to the Sum
                    // measure's.
                    cells.GetCell(b, s, i, j, 1, count);
                    if (it == groups.end()) {
                        EXPECT_EQ(cells.GetDetailRecordsCount(b, s, i, j), 0);
                        // Asking for index 0 of an empty cell yields -1, not a record.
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
                    // Indexed access and the callback must agree on order; against the naive group
                    // only the set is compared, because a total lists its records child by child.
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
    // Month 1's records come before month 2's record 6, although 6 precedes 9 and 11 in record
    // order, so a total concatenates its children instead of sorting.
    EXPECT_EQ(total, (std::vector<int>{0, 3, 9, 11, 6}));
}

TEST(MeasureCellsStore, FirstAndLastFollowRecordOrderInTotals)
{
    twelveSalesRecords f;
    TtvxMeasureCells cells;
    cells.Build(f.Base, f.Second, {f.Measure(af_FirstValue), f.Measure(af_LastValue)}, f.Abs, true);
    Variant first, last;
    // The grand total's first and last are taken in record order: record 0's 10 and record 11's 1.
    cells.GetCell(-1, -1, 0, 0, 0, first);
    cells.GetCell(-1, -1, 0, 0, 1, last);
    EXPECT_EQ(first, Variant(10));
    EXPECT_EQ(last, Variant(1));
}

TEST(MeasureCellsStore, ACountOverOnlyNullValuesIsZeroNotEmpty)
{
    twelveSalesRecords f;
    for (int r : {0, 3, 9, 11}) // every record of region A in month 1 of 2023
        f.Amount[size_t(r)] = Variant::Null();
    TtvxMeasureCells cells;
    cells.Build(f.Base, f.Second, {f.Measure(af_Count)}, f.Abs, true);
    Variant count;
    ASSERT_TRUE(cells.GetCell(0, 1, 0, 0, 0, count));
    // A leaf holding only Nulls still has a cell, and it holds integer 0 rather than an empty
    // value.
    EXPECT_EQ(count.VarType(), varInteger);
    EXPECT_EQ(count.AsInt64(), 0);
    ASSERT_TRUE(cells.GetCell(0, -1, 0, 0, 0, count));
    EXPECT_EQ(count.AsInt64(), 3); // region A: seven records, four of them Null
    ASSERT_TRUE(cells.GetCell(-1, -1, 0, 0, 0, count));
    // Twelve records less four Nulls (records 0, 3, 9 and 11) give 8.
    EXPECT_EQ(count.AsInt64(), 8);
}

TEST(MeasureCellsStore, TotalsOnTotalsAverageTheSubTotals)
{
    twelveSalesRecords f;
    TtvxCellMeasure avg = f.Measure(af_Avg);
    avg.CalcTotalsOnTotals = true;
    TtvxMeasureCells cells;
    // Only the first measure averages its children's averages; the second averages region B's
    // records directly and gives 7.7.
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
    // AdditionalTotals is indexed by second-axis level plus one: Max on the grand total, Count and
    // Min on the years, none on the months.
    f.Second.AdditionalTotals = {{af_Max}, {af_Count, af_Min}, {}};
    TtvxMeasureCells cells;
    cells.Build(f.Base, f.Second, {f.Measure(af_Sum)}, f.Abs, true);
    Variant v;
    ASSERT_TRUE(cells.GetSecondAdditionalTotalCell(0, 0, 0, 0, 0, 0, v)); // region A, 2023: count
    // Region A in 2023 holds records 0, 3, 6, 9 and 11, with record 3 Null, so the count is 4 and
    // the minimum is record 11's 1.
    EXPECT_EQ(v, Variant(4));
    ASSERT_TRUE(cells.GetSecondAdditionalTotalCell(0, 0, 0, 0, 0, 1, v)); // min
    EXPECT_EQ(v, Variant(1));
    ASSERT_TRUE(cells.GetSecondAdditionalTotalCell(-1, -1, 0, 0, 0, 0, v)); // grand max
    EXPECT_EQ(v, Variant(20));
    EXPECT_FALSE(cells.GetSecondAdditionalTotalCell(0, 1, 0, 0, 0, 0, v)); // leaf level: none
    // Level 0's entry at index 1 is the Min configured above.
    EXPECT_EQ(cells.SecondAdditionalTotalFunction(0, 1), af_Min);
}

TEST(MeasureCellsStore, NoRecordsNoCells)
{
    TtvxCellAxis base, second;
    TtvxMeasureCells cells;
    TtvxCellMeasure counter;
    counter.AgrFunc = af_Count;
    // With empty axes and no records, a Count measure creates no cell, not even at the grand
    // total.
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
    // Dropping measure 0 moves Max to index 0, and its grand total still reads record 1's 20.
    cells.FreeMeasureCells(0);
    Variant v;
    ASSERT_TRUE(cells.GetCell(-1, -1, 0, 0, 0, v));
    EXPECT_EQ(v, Variant(20));
}

} // namespace

namespace {

// Base: three leaves under one parent each side of a split (0, 1 | 2). Second: year > month
// (year 0: months 0, 1; year 1: month 2). Records only at (0, 0), (1, 2), (2, 1), (2, 1).
struct sparseRecords {
    TtvxCellAxis Base, Second;
    // Cube numbers equal the record indexes here.
    std::vector<qint32> Abs{0, 1, 2, 3};

    sparseRecords()
    {
        Base.LevelCount = 2;
        // Level 1 has three leaves: 0 and 1 under level-0 node 0, and 2 under node 1; Second has
        // the same shape as years and months.
        Base.Parents = {{-1}, {0, 0}, {0, 0, 1}};
        Base.LeafOfRecord = {0, 1, 2, 2};
        Second.LevelCount = 2;
        Second.Parents = {{-1}, {0, 0}, {0, 0, 1}};
        // Records 2 and 3 share base leaf 2 and month 1, so that cell holds two records.
        Second.LeafOfRecord = {0, 2, 1, 1};
    }
    static TtvxCellMeasure Amount()
    {
        TtvxCellMeasure m;
        m.HasSource = true;
        // Records 2 and 3 both point at entry 2, 4.0.
        m.UVValues = {Variant(1.5), Variant(2.5), Variant(4.0)};
        m.UVOfRecord = {0, 1, 2, 2};
        return m;
    }
    // An af_Func measure without a source, whose flags choose whether the leaf pair and the total
    // pairs get a cell for every node combination; the cases below show that without
    // ADifferentTotals the leaf flag governs the totals too.
    static TtvxCellMeasure Calculated(bool AAll, bool AAllForTotals = false, bool ADifferentTotals = false)
    {
        TtvxCellMeasure m;
        m.AgrFunc = m.AgrFuncForTotals = af_Func;
        m.CreateAllCells = AAll;
        m.CreateAllCellsForTotals = AAllForTotals;
        m.UseDifferentAggForTotals = ADifferentTotals;
        return m;
    }
};

// Writes i*10+j into every listed cell of measure 1; returns the cells listed per pair.
std::map<std::pair<int, int>, int> WriteEveryListedCell(TtvxMeasureCells &ACells)
{
    std::map<std::pair<int, int>, int> listed;
    // Level pairs run from -1 to each axis's last level; each listed cell of measure 1 gets i*10+j
    // at its position c, so reading that value later proves the cell was listed under the right
    // node pair.
    for (int b = -1; b < ACells.BaseLevelCount(); ++b)
        for (int s = -1; s < ACells.SecondLevelCount(); ++s)
            ACells.ForEachCell(b, s, [&](qint32 i, qint32 j, qint32 c) {
                ++listed[{b, s}];
                ACells.SetCellValueAt(1, b, s, c, Variant(i * 10 + j));
            });
    return listed;
}

} // namespace

TEST(MeasureCellsAllCells, ACalculatedMeasureGetsEveryNodeCombination)
{
    sparseRecords f;
    // Node counts of levels -1, 0 and 1, the same on both axes, indexed by level plus one.
    const int nodes[3] = {1, 2, 3};
    // CreateAllCells counts only for a calculated aggregate.
    TtvxCellMeasure summed = sparseRecords::Amount();
    summed.CreateAllCells = true;
    struct Case {
        const char *Name;
        TtvxCellMeasure Measure;
        bool AllOnLeafPair, AllOnTotals;
    } cases[] = {
        {"all cells", sparseRecords::Calculated(true), true, true},
        {"cells with records", sparseRecords::Calculated(false), false, false},
        {"all cells of totals only", sparseRecords::Calculated(false, true, true), false, true},
        {"all cells of the leaf pair only", sparseRecords::Calculated(true, false, true), true, false},
        {"not calculated", summed, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TtvxMeasureCells cells;
        cells.Build(f.Base, f.Second, {sparseRecords::Amount(), c.Measure}, f.Abs, true);
        const auto listed = WriteEveryListedCell(cells);
        for (int b = -1; b <= 1; ++b)
            for (int s = -1; s <= 1; ++s) {
                // Only level pair (1,1) is the leaf pair; every other pair counts as totals.
                const bool all = b == 1 && s == 1 ? c.AllOnLeafPair : c.AllOnTotals;
                int withRecords = 0;
                for (qint32 i = 0; i < nodes[b + 1]; ++i)
                    for (qint32 j = 0; j < nodes[s + 1]; ++j) {
                        SCOPED_TRACE(testing::Message() << "pair " << b << "," << s << " cell " << i << "," << j);
                        Variant amount, calc;
                        const bool records = cells.GetCell(b, s, i, j, 0, amount);
                        qint32 position;
                        EXPECT_EQ(cells.FindCellInLevel(b, s, i, j, position), records);
                        EXPECT_EQ(cells.GetDetailRecordsCount(b, s, i, j) > 0, records);
                        withRecords += records ? 1 : 0;
                        const bool exists = cells.GetCell(b, s, i, j, 1, calc);
                        // The calculated measure has a cell wherever Amount has records, and at
                        // every other combination where all cells were asked for.
                        EXPECT_EQ(exists, all || records);
                        if (exists && c.Measure.AgrFunc == af_Func) {
                            EXPECT_EQ(calc, Variant(i * 10 + j));
                        }
                    }
                // Pairs holding every combination list them all for the scripts.
                const bool dense = all && c.Measure.AgrFunc == af_Func;
                // Only a dense calculated pair lists every combination; otherwise, the summed
                // measure with CreateAllCells included, only the pairs with records are listed,
                // for example 3 of the 9 leaf pairs.
                EXPECT_EQ(listed.at({b, s}), dense ? nodes[b + 1] * nodes[s + 1] : withRecords);
            }
        Variant leafSum;
        // Records 2 and 3 at leaf pair (2,1) each hold 4.0, so Amount reads 8.0 whatever the
        // second measure is.
        ASSERT_TRUE(cells.GetCell(1, 1, 2, 1, 0, leafSum));
        EXPECT_EQ(leafSum, Variant(8.0));
    }
}

TEST(MeasureCellsAllCells, AdditionalTotalsOfAllCellsMeasuresCoverEveryCombination)
{
    sparseRecords f;
    // Func on the grand total, Func then Max on the years, none on the months.
    f.Second.AdditionalTotals = {{af_Func}, {af_Func, af_Max}, {}};
    TtvxMeasureCells cells;
    cells.Build(f.Base, f.Second, {sparseRecords::Amount(), sparseRecords::Calculated(true)}, f.Abs, true);
    // Base node 1 at level 0 and year 1: no records there.
    cells.ForEachCell(0, 0, [&](qint32 i, qint32 j, qint32 c) {
        // Every cell of the all-cells measure at level pair (0,0) gets i+j+100 as its first
        // additional total, node pair (1,1) included.
        cells.SetAdditionalTotalValueAt(false, 1, 0, 0, c, 0, Variant(i + j + 100));
    });
    Variant v;
    // Amount has no cell at (1,1), so its Max is absent there, while measure 1's first additional
    // total exists and reads 1+1+100.
    EXPECT_FALSE(cells.GetSecondAdditionalTotalCell(0, 0, 1, 1, 0, 1, v));
    ASSERT_TRUE(cells.GetSecondAdditionalTotalCell(0, 0, 1, 1, 1, 0, v));
    EXPECT_EQ(v, Variant(102));
    ASSERT_TRUE(cells.GetSecondAdditionalTotalCell(0, 0, 1, 0, 0, 1, v));
    // Base node 1 in year 0 holds records 2 and 3, both 4.0.
    EXPECT_EQ(v, Variant(4.0));
}

TEST(MeasureCellsAllCells, WithoutRecordsTheCellsOfAllCellsMeasuresStillExist)
{
    TtvxCellAxis base, second;
    TtvxMeasureCells cells;
    cells.Build(base, second, {sparseRecords::Calculated(true), sparseRecords::Calculated(false)}, {}, true);
    Variant v(5);
    EXPECT_TRUE(cells.GetCell(-1, -1, 0, 0, 0, v));
    // The existing but unfilled cell overwrites the 5 with an empty value.
    EXPECT_TRUE(v.IsEmpty());
    EXPECT_FALSE(cells.GetCell(-1, -1, 0, 0, 1, v));
    EXPECT_EQ(cells.GetDetailRecordsCount(-1, -1, 0, 0), 0);
}

// Builds once, makes the detail lists, then builds again with the axes swapped; every value,
// detail list and indexed detail record must match a store built only in the second layout.
TEST(MeasureCellsStore, ARebuildInAnotherLayoutReadsLikeAFreshStore)
{
    twelveSalesRecords f;
    const std::vector<TtvxCellMeasure> measures{f.Measure(af_Sum), f.Measure(af_Count), f.Measure(af_ListOfUnique)};
    TtvxMeasureCells reused, fresh;
    reused.Build(f.Base, f.Second, measures, f.Abs, true);
    reused.ForEachDetailRecord(0, 0, 0, 0, [](int) {}); // the record lists of the first layout get made
    reused.Build(f.Second, f.Base, measures, f.Abs, false);
    fresh.Build(f.Second, f.Base, measures, f.Abs, false);
    for (int b = -1; b < fresh.BaseLevelCount(); ++b)
        for (int s = -1; s < fresh.SecondLevelCount(); ++s)
            for (qint32 i = 0; i < f.Second.NodeCount(b); ++i)
                for (qint32 j = 0; j < f.Base.NodeCount(s); ++j) {
                    SCOPED_TRACE(testing::Message() << "pair " << b << "," << s << " cell " << i << "," << j);
                    for (int m = 0; m < 3; ++m) {
                        Variant a, e;
                        EXPECT_EQ(reused.GetCell(b, s, i, j, m, a), fresh.GetCell(b, s, i, j, m, e));
                        EXPECT_EQ(a, e);
                    }
                    std::vector<int> a, e;
                    reused.ForEachDetailRecord(b, s, i, j, [&](int r) { a.push_back(r); });
                    fresh.ForEachDetailRecord(b, s, i, j, [&](int r) { e.push_back(r); });
                    EXPECT_EQ(a, e);
                    const int n = fresh.GetDetailRecordsCount(b, s, i, j);
                    ASSERT_EQ(reused.GetDetailRecordsCount(b, s, i, j), n);
                    for (int k = 0; k < n; ++k)
                        EXPECT_EQ(reused.GetDetailRecords(b, s, i, j, k), fresh.GetDetailRecords(b, s, i, j, k));
                }
}
