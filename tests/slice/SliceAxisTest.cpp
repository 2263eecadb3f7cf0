/*
 * Tests the row axis of a slice: how its source tree orders nodes, groups and leaf records, how
 * filtering, total positions, layouts, collapsing and hiding change the visible rows, how cells
 * are numbered, and how measures and value, total or selection sorts are placed and ordered. Most
 * tests use the twelve-record fixture through AxisOnTwelve, which reads visible rows as "level,
 * tab, caption path" lines and dumps source-tree nodes as "key:type" pairs. Two standalone tests
 * check the sort value comparison rule table and compare the source tree with a naive std::map
 * grouping of 500 random records. Many tests change the layout, then read Rows() again to see the
 * rebuilt axis.
 */
#include "TwelveSalesSlice.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <map>
#include <random>

namespace {
// Adds two readers over the row axis Y to the twelve-record fixture.
struct AxisOnTwelve : TTwelveSalesSlice {
    // Each line is the tree level (-1 for the grand total), a tab, then the caption path joined
    // with " | ", as the expected lists below show.
    QStringList Rows() { return AxisVisibleLines(Y()); }
    // "key:type" of every node of a source level, in stored order.
    QStringList Nodes(int ALevel)
    {
        // Key and NodeType are parallel arrays over the level's nodes, so "0:1" reads as key 0 of
        // type 1, which is group 0.
        const TtvxSourceTreeLevel &l = Y()->AxisSourceTree()->Level(ALevel);
        QStringList s;
        for (int i = 0; i < l.NodeCount(); ++i)
            s << QStringLiteral("%1:%2").arg(l.Key[size_t(i)]).arg(l.NodeType[size_t(i)]);
        return s;
    }
};
} // namespace

TEST_F(AxisOnTwelve, SourceTreeHasNullFirstAndGroupsFirst)
{
    // Product carries groups, so its tree level becomes a group level while Region's does not.
    Y()->InsertFieldAtPos(F("Region"), 0);
    Y()->InsertFieldAtPos(F("Product"), 1);
    const TtvxAxisSourceTree *st = Y()->AxisSourceTree();
    ASSERT_EQ(st->LevelCount(), 2);
    EXPECT_EQ(st->Level(1).FLevelType, tvATLT_HasGroup);
    // Regions: the null value (index 0) first.
    EXPECT_EQ(Nodes(0), (QStringList{"0:0", "1:0", "2:0"}));
    // Under each region: the group "Soft" (group 0, type 1) before the ungrouped values by value index.
    EXPECT_EQ(Nodes(1), (QStringList{"0:1", "0:0", "2:0",          // null: Plum; Apple; Pear
                                     "0:1", "0:0", "2:0",          // North: Plum, Kiwi; Apple; Pear
                                     "0:1", "0:0", "2:0"}));       // South: Kiwi; Apple; Pear
    // Leaf records ascending, leaves in tree order.
    EXPECT_EQ(st->Records(), (std::vector<qint32>{6, 2, 11, 3, 10, 0, 8, 5, 7, 4, 1, 9}));
    // Records per node, in the node order above: null has Soft 1, Apple 1, Pear 1; North has Soft
    // 2, Apple 2, Pear 1; South has Soft 1, Apple 1, Pear 2; the counts add up to 12.
    EXPECT_EQ(st->Level(1).Count, (std::vector<qint32>{1, 1, 1, 2, 2, 1, 1, 1, 2}));
    // With no filter every node is good: all 3 regions and all 9 region-product nodes.
    EXPECT_EQ(st->Level(0).FGoodNodeCount, 3);
    EXPECT_EQ(st->Level(1).FGoodNodeCount, 9);
    EXPECT_EQ(Rows().first(), "-1\tGrand total");
    EXPECT_TRUE(Rows().contains("1\tNorth | Soft"));
}

TEST_F(AxisOnTwelve, FilteredOutValuesStayInTheTreeButLeaveTheAxis)
{
    // Lays out Region, then Year, on the rows.
    RowsRegionYear();
    // Only North passes.
    std::vector<bool> pass(12);
    for (int r : {0, 3, 5, 8, 10})
        pass[size_t(r)] = true;
    Source.SetPassing(pass);
    // The tree has to re-read which records pass after SetPassing; the true argument is passed as
    // the other tests do.
    Slice.SourceChanged(true);
    const TtvxAxisSourceTree *st = Y()->AxisSourceTree();
    // The full count keeps all three regions in the tree; the good count keeps only North.
    EXPECT_EQ(st->Level(0).FFullNodeCount, 3);
    EXPECT_EQ(st->Level(0).FGoodNodeCount, 1);
    // The grand total has a single member left, so the grid shows no grand total.
    EXPECT_EQ(Rows(), (QStringList{"0\tNorth | Total", "1\tNorth | 2020", "1\tNorth | 2021"}));
    // Good records in tree order: 2020 holds 0, 5, 10; 2021 holds 3, 8.
    EXPECT_EQ(st->SourceOrderIndexes(), (std::vector<qint32>{0, 3, 1, 4, 2}));
    // In tree order the three 2020 records take 0 and the two 2021 records take 1.
    EXPECT_EQ(Y()->Coordinate(), (std::vector<qint32>{0, 0, 0, 1, 1}));
}

TEST_F(AxisOnTwelve, VisibleCellsForEachTotalPositionAndLayout)
{
    RowsRegionYear();
    const QStringList before{"-1\tGrand total",  "0\t(null) | Total", "1\t(null) | 2020", "1\t(null) | 2021",
                             "0\tNorth | Total", "1\tNorth | 2020",   "1\tNorth | 2021",   "0\tSouth | Total",
                             "1\tSouth | 2020",  "1\tSouth | 2021"};
    EXPECT_EQ(Rows(), before);

    // Both changes are batched, so the rows are rebuilt once after EndUpdate.
    Slice.BeginUpdate();
    Y()->SetGrandTotalPosition(tvtp_After);
    Y()->Fields()->GetItem(0)->SetTotalPosition(tvtp_After);
    Slice.EndUpdate();
    EXPECT_EQ(Rows(), (QStringList{"1\t(null) | 2020", "1\t(null) | 2021", "0\t(null) | Total", "1\tNorth | 2020",
                                   "1\tNorth | 2021", "0\tNorth | Total", "1\tSouth | 2020", "1\tSouth | 2021",
                                   "0\tSouth | Total", "-1\tGrand total"}));

    Slice.BeginUpdate();
    Y()->SetGrandTotalPosition(tvtp_Hide);
    Y()->Fields()->GetItem(0)->SetTotalPosition(tvtp_Hide);
    Slice.EndUpdate();
    EXPECT_EQ(Rows(), (QStringList{"1\t(null) | 2020", "1\t(null) | 2021", "1\tNorth | 2020", "1\tNorth | 2021",
                                   "1\tSouth | 2020", "1\tSouth | 2021"}));

    // The tree layout puts every node's row first, whatever the total position.
    Y()->SetAxisType(at_Tree);
    EXPECT_EQ(Rows(), before);

    // Descending regions.
    Y()->SetAxisType(at_Standard);
    // Totals are still hidden from the step above, so the first row after sorting descending is a
    // leaf of South.
    Y()->Fields()->GetItem(0)->SetSortDirection(tvsd_Desc);
    EXPECT_EQ(Rows().first(), "1\tSouth | 2020");
}

TEST_F(AxisOnTwelve, ASingleValueShowsNoSubtotalInTheGrid)
{
    RowsRegionYear();
    std::vector<bool> pass(12);
    // Each region keeps one year, so every region subtotal covers a single value.
    for (int r : {0, 2, 4, 5, 9, 10}) // 2020 only
        pass[size_t(r)] = true;
    Source.SetPassing(pass);
    Slice.SourceChanged(true);
    // The grid hides the region subtotals, but keeps the grand total because it still spans three
    // regions.
    const QStringList grid{"-1\tGrand total", "1\t(null) | 2020", "1\tNorth | 2020", "1\tSouth | 2020"};
    EXPECT_EQ(Rows(), grid);
    Slice.SetHideTotalForSingleValue(false);
    // Seven rows: the grand total, three region totals and three 2020 rows.
    EXPECT_EQ(Rows().size(), 7);
    Slice.SetHideTotalForSingleValue(true);
    // The tree layout keeps the subtotals even with the hide flag set.
    Y()->SetAxisType(at_Tree);
    EXPECT_EQ(Rows().size(), 7);
    // With an additional total the subtotal stays too.
    Y()->SetAxisType(at_Standard);
    Y()->Fields()->GetItem(0)->SetAdditionalTotalFunctions({af_Max});
    // Each region now shows its plain total, its Max total and its 2020 row, plus one grand total:
    // 1 + 3 * 3.
    EXPECT_EQ(Rows().size(), 1 + 3 * 3);
    EXPECT_EQ(Rows().filter(QRegularExpression(QStringLiteral("^0\tNorth \\| Total"))).size(), 2);
}

TEST_F(AxisOnTwelve, CollapsingANodeShowsItOnce)
{
    RowsRegionYear();
    // North is node 1 of level 0.
    Y()->SetExpanded(0, 1, 0, false);
    EXPECT_EQ(Rows(), (QStringList{"-1\tGrand total", "0\t(null) | Total", "1\t(null) | 2020", "1\t(null) | 2021",
                                   "0\tNorth", "0\tSouth | Total", "1\tSouth | 2020", "1\tSouth | 2021"}));
    // Collapsing one node leaves the field's own flag unset.
    EXPECT_FALSE(F("Region")->Collapsed());
    // Collapsing the whole level brings the field's flag in line.
    Y()->SetExpandedLevel(0, false);
    EXPECT_TRUE(F("Region")->Collapsed());
    EXPECT_EQ(Rows(), (QStringList{"-1\tGrand total", "0\t(null)", "0\tNorth", "0\tSouth"}));
    // The flag outlives a rebuild of the axis.
    Y()->InsertFieldAtPos(F("Product"), 2);
    EXPECT_EQ(Rows(), (QStringList{"-1\tGrand total", "0\t(null)", "0\tNorth", "0\tSouth"}));
    F("Region")->SetCollapsed(false);
    // A fresh slice with the same three fields must match once the flag is cleared, so clearing it
    // expands every node again.
    TtvxSlice fresh;
    fresh.SetSource(&Source);
    for (const char *n : {"Region", "Year", "Product"})
        fresh.YAxisContainer()->InsertFieldAtPos(fresh.GetSliceFieldByName(QString::fromLatin1(n)),
                                                 fresh.YAxisContainer()->Fields()->Count());
    EXPECT_EQ(Rows(), AxisVisibleLines(fresh.YAxisContainer()));
}

TEST_F(AxisOnTwelve, HiddenNodesAndTotals)
{
    RowsRegionYear();
    // With false the whole null region leaves the axis; with true below, only South's total goes
    // and its years stay.
    Y()->SetHidden(0, 0, -1, false, -1); // the null region
    Y()->SetHidden(0, 2, -1, true, -1);  // South's total
    EXPECT_EQ(Rows(), (QStringList{"-1\tGrand total", "0\tNorth | Total", "1\tNorth | 2020", "1\tNorth | 2021",
                                   "1\tSouth | 2020", "1\tSouth | 2021"}));
    // Each of the two calls counts as one hidden entry.
    EXPECT_EQ(Y()->HiddenCount(), 2);
    Y()->ShowAllHidden();
    EXPECT_EQ(Rows().size(), 10);
    EXPECT_EQ(Y()->HiddenCount(), 0);
}

TEST_F(AxisOnTwelve, CellsAreNumberedDepthFirst)
{
    RowsRegionYear();
    // Pre-order: 0 grand total, 1 null, 2-3 its years, 4 North, 5-6, 7 South, 8-9.
    EXPECT_EQ(Y()->CellsCount(), 10);
    // Pairs of a cell index and its level; the grand total is on level -1.
    const std::pair<int, int> levelOf[] = {{0, -1}, {1, 0}, {2, 1}, {4, 0}, {6, 1}, {7, 0}, {9, 1}};
    for (const auto &[cell, level] : levelOf)
        EXPECT_EQ(Y()->LevelOfCell(cell), level) << cell;
    // Cell 6 is North's 2021 row, whose parent is North at cell 4.
    EXPECT_EQ(Y()->IndexOfParent(6), 4);
    // Cell 9 is South's 2021 row: its level-0 total is South at cell 7, and level -1 gives the
    // grand total at cell 0.
    EXPECT_EQ(Y()->GetIndexOfTotalInLevel(9, 0), 7);
    EXPECT_EQ(Y()->GetIndexOfTotalInLevel(9, -1), 0);
    // Every cell is visible here, so cell 4 keeps index 4 among the visible rows.
    EXPECT_EQ(Y()->VisibleAxisNodes()->GetVisibleIndex(4, -1, -1), 4);
}

TEST_F(AxisOnTwelve, AnAxisWithoutRecordsOrFields)
{
    // With no fields, the axis holds only the grand total.
    EXPECT_EQ(Rows(), QStringList{"-1\tGrand total"});
    Source.SetPassing(std::vector<bool>(12, false));
    Slice.SourceChanged(true);
    EXPECT_TRUE(Rows().isEmpty());
    RowsRegionYear();
    EXPECT_TRUE(Rows().isEmpty());
    // Even with every record filtered out, the grand-total level still counts one good node.
    EXPECT_EQ(Y()->AxisSourceTree()->Level(-1).FGoodNodeCount, 1);
}

TEST(SliceAxisSort, ValueRuleTable)
{
    // HasA and HasB say whether each side has a value at all; Expected is the comparison result,
    // -1 or 1.
    struct Case {
        bool HasA;
        Variant A;
        bool HasB;
        Variant B;
        int Expected;
    };
    const Case cases[] = {
        {false, {}, false, {}, -1},                         // both missing: by index (1 < 2)
        {false, {}, true, Variant(5), -1},                  // missing first
        {true, Variant(5), false, {}, 1},
        {true, Variant(5), true, Variant(5.0), -1},         // equal values keep the axis order
        {true, Variant(7), true, Variant(5), 1},
        {true, Variant::Null(), true, Variant(5), -1},      // null before numbers
        {true, Variant(QStringLiteral("a")), true, Variant(5), 1}, // texts after numbers, no error
        {true, Variant(QStringLiteral("b")), true, Variant(QStringLiteral("a")), 1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CompareSortValues(c.HasA, c.A, c.HasB, c.B, 1, 2), c.Expected);
    // Swapping the indexes to 2 and 1 turns an equal-value tie into 1.
    EXPECT_EQ(CompareSortValues(true, Variant(3), true, Variant(3), 2, 1), 1);
}

TEST(SliceAxisSourceTree, MatchesANaiveGroupingOnRandomRecords)
{
    // A fixed seed keeps the records, and so the expected order, the same on every run.
    std::mt19937 rng(7);
    const int n = 500;
    std::vector<TArrayFieldData> fields;
    for (int f = 0; f < 3; ++f) {
        TArrayFieldData s;
        s.Name = QStringLiteral("F%1").arg(f);
        // F0, F1 and F2 get 2, 5 and 8 values.
        const int k = 2 + f * 3;
        for (int v = 0; v < k; ++v)
            s.Captions << QStringLiteral("v%1").arg(v);
        for (int r = 0; r < n; ++r)
            s.Column.push_back(int(rng() % unsigned(k)));
        if (f == 1) { // groups 0 and 1 over some values
            s.GroupCaptions = {"g0", "g1"};
            for (int v = 0; v < k; ++v)
                s.GroupOf.push_back(v % 3 == 0 ? 0 : v % 3 == 1 ? -1 : 1);
        }
        fields.push_back(s);
    }
    TArraySource source(fields, n);
    TtvxSlice slice;
    slice.SetSource(&source);
    for (int f = 0; f < 3; ++f)
        slice.YAxisContainer()->InsertFieldAtPos(slice.GetSliceFieldByName(QStringLiteral("F%1").arg(f)), qint16(f));
    // Naive: sort key per record, groups before values.
    std::map<std::vector<int>, std::vector<int>> leaves;
    for (int r = 0; r < n; ++r) {
        std::vector<int> key;
        for (int f = 0; f < 3; ++f) {
            const int v = fields[size_t(f)].Column[size_t(r)];
            const int g = f == 1 ? fields[1].GroupOf[size_t(v)] : -1;
            // A grouped value keys by its group index; an ungrouped F1 value keys by 2 + v, so it
            // sorts after both groups; the other fields key by value. std::map then orders the
            // keys lexicographically, and r rises, so records within a leaf stay ascending.
            key.push_back(g >= 0 ? g : 2 * (f == 1) + v);
        }
        leaves[key].push_back(r);
    }
    std::vector<qint32> expected;
    for (const auto &[key, recs] : leaves)
        expected.insert(expected.end(), recs.begin(), recs.end());
    const TtvxAxisSourceTree *st = slice.YAxisContainer()->AxisSourceTree();
    EXPECT_EQ(st->Records(), expected);
    // Every distinct key is one leaf at level 2.
    EXPECT_EQ(st->Level(2).NodeCount(), int(leaves.size()));
}

TEST_F(AxisOnTwelve, MeasuresOnTheAxisInnermostAndOutermost)
{
    Y()->InsertFieldAtPos(F("Region"), 0);
    CountsAAndBOnRows();
    // CountsAAndBOnRows puts measures A and B on the rows after Region, at level 1.
    ASSERT_EQ(Y()->MeasuresLevel(), 1);
    EXPECT_EQ(Rows(), (QStringList{"-1\tGrand total | A", "-1\tGrand total | B", "0\t(null) | A", "0\t(null) | B",
                                   "0\tNorth | A", "0\tNorth | B", "0\tSouth | A", "0\tSouth | B"}));
    // With the measures outermost, each measure repeats the whole region list.
    Y()->InsertMeasuresField(0);
    ASSERT_EQ(Y()->MeasuresLevel(), 0);
    EXPECT_EQ(Rows(), (QStringList{"-1\tGrand total | A", "0\t(null) | A", "0\tNorth | A", "0\tSouth | A",
                                   "-1\tGrand total | B", "0\t(null) | B", "0\tNorth | B", "0\tSouth | B"}));
    // An axis with the measures only: one entry per visible measure.
    Y()->DeleteField(0);
    EXPECT_EQ(Rows(), (QStringList{"-1\tGrand total | A", "-1\tGrand total | B"}));
}

TEST_F(AxisOnTwelve, SortingByTotalValueKeepsTiesInAxisOrder)
{
    Y()->InsertFieldAtPos(F("Region"), 0);
    X()->InsertFieldAtPos(F("Year"), 0);
    // Counts Year records per cell of Region by Year.
    Slice.MeasuresContainer()->AddMeasure(F("Year"), QStringLiteral("N"), af_Count, QStringLiteral("N"));
    // Records per region: null 3, North 5, South 4.
    Y()->SetDefaultTypeSort(md_tsa_ByTotalValue);
    EXPECT_EQ(Rows(), (QStringList{"-1\tGrand total", "0\t(null)", "0\tSouth", "0\tNorth"}));
    Y()->Fields()->GetItem(0)->SetSortDirection(tvsd_Desc);
    EXPECT_EQ(Rows(), (QStringList{"-1\tGrand total", "0\tNorth", "0\tSouth", "0\t(null)"}));
    // Years: 6 records each, a tie: axis order stays.
    X()->SetDefaultTypeSort(md_tsa_ByTotalValue);
    EXPECT_EQ(AxisVisibleLines(X()), (QStringList{"-1\tGrand total", "0\t2020", "0\t2021"}));
    // Back to the axis order.
    Y()->Fields()->GetItem(0)->SetSortDirection(tvsd_Asc);
    Y()->SetDefaultTypeSort(md_tsa_ByAxisValue);
    EXPECT_EQ(Rows(), (QStringList{"-1\tGrand total", "0\t(null)", "0\tNorth", "0\tSouth"}));
}

// Sorting by a selected additional-total column used to read the plain cell there.
TEST_F(AxisOnTwelve, SortingBySelectionReadsTheSelectedAdditionalTotal)
{
    Slice.BeginUpdate();
    Y()->InsertFieldAtPos(F("Region"), 0);
    X()->InsertFieldAtPos(F("Year"), 0);
    Slice.MeasuresContainer()->AddMeasure(F("Product"), QStringLiteral("N"), af_Count, QStringLiteral("N"));
    X()->SetAdditionalGrandTotalFunctions(TtvxSetAgrFunc{af_Max});
    Slice.EndUpdate();
    // The grand-total column's Max: null Plum, North Plum, South Pear (plain counts: 3, 5, 4).
    Slice.InternalSetSelected(0, 0, -1, 0, -1);
    Y()->SetDefaultTypeSort(md_tsa_BySelected);
    EXPECT_EQ(Rows(), (QStringList{"-1\tGrand total", "0\tSouth", "0\t(null)", "0\tNorth"}));
    // The plain grand-total column sorts by the counts.
    Slice.InternalSetSelected(0, 0, -1, -1, -1);
    Y()->SetDefaultTypeSort(md_tsa_BySelected);
    EXPECT_EQ(Rows(), (QStringList{"-1\tGrand total", "0\t(null)", "0\tSouth", "0\tNorth"}));
}
