#include "ReadsTestSupport.h"

#include "slice/tvxMeasureField.h"
#include "slice/tvxTopNs.h"

#include "engine/tvxTree.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <random>
#include <set>
#include <tuple>

namespace {

QString RowValues(TtvxSlice &ASlice)
{
    QStringList out;
    for (int r = 0; r < ASlice.RowCount(); ++r)
        out << AxisCellPath(ASlice.YAxisContainer(), r) + QLatin1Char('=') + VarToStr(ASlice.GetMeasureValue(0, r));
    return out.join(QStringLiteral(", "));
}

// Sales by zone and vendor, one amount per record:
//   Z1: A 30, B 15 + 5, C 20, D 10      (by sum: 30, 20, 20, 10)
//   Z2: A 5, B 50, E 40                 (by sum: 5, 50, 40)
std::vector<TArrayFieldData> zoneVendorRecords()
{
    return {
        {"Zone", {"Z1", "Z2"}, {0, 0, 0, 0, 0, 1, 1, 1}, {}, {}},
        {"Vendor", {"A", "B", "C", "D", "E"}, {0, 1, 1, 2, 3, 0, 1, 4}, {}, {}},
    };
}

struct TopNOnVendors : ::testing::Test {
    TAmountSource Source{zoneVendorRecords(), {30, 15, 5, 20, 10, 5, 50, 40}};
    TtvxSlice Slice;
    void SetUp() override
    {
        Slice.SetSource(&Source);
        Slice.BeginUpdate();
        Y()->InsertFieldAtPos(F("Zone"), 0);
        Y()->InsertFieldAtPos(F("Vendor"), 1);
        MC()->AddMeasure(F("Amount"), "Amount", af_Sum);
        Slice.XAxisContainer()->AddMeasuresField();
        Slice.SetHideTotalForSingleValue(false);
        Slice.EndUpdate();
    }
    TtvxSliceField *F(const char *AName) { return Slice.GetSliceFieldByName(QString::fromLatin1(AName)); }
    TtvxAxisContainer *Y() { return Slice.YAxisContainer(); }
    TtvxMeasuresContainer *MC() { return Slice.MeasuresContainer(); }
    TtvxTopNs *TopNs() { return Slice.TopNs(); }
    TtvxAxisField *Vendor() { return Y()->Fields()->GetItem(1); }
    void Rule(int AN, bool AOthers, TtvxTopType AType = ttMax, int AMeasure = 0)
    {
        TopNs()->SetTopN(Vendor(), MC()->GetMeasure(AMeasure), AOthers, AN, AType);
    }
    // Every row as "path=value" of the first measure, in one line.
    QString Rows() { return RowValues(Slice); }
};

} // namespace

TEST_F(TopNOnVendors, DenseRanksKeepTiesAndRestartUnderEveryParent)
{
    Rule(2, true);
    EXPECT_EQ(TopNs()->ActiveCount(), 1);
    EXPECT_FALSE(TopNs()->AsFilter());
    // Z1: 30, 20, 20 share ranks 1, 2, 2; Z2 keeps its own two best.
    EXPECT_EQ(Rows(), QStringLiteral("Grand total=175, Z1 | Total=80, Z1 | A=30, Z1 | B=20, "
                                     "Z1 | C=20, Z1 | Other=10, Z2 | Total=95, Z2 | B=50, Z2 | E=40, "
                                     "Z2 | Other=5"));
}

TEST_F(TopNOnVendors, LeastKeepsTheSmallest)
{
    Rule(1, true, ttMin);
    EXPECT_EQ(Rows(), QStringLiteral("Grand total=175, Z1 | Total=80, Z1 | D=10, Z1 | Other=70, "
                                     "Z2 | Total=95, Z2 | A=5, Z2 | Other=90"));
}

TEST_F(TopNOnVendors, TheOtherNodeAveragesItsRecords)
{
    MC()->AddMeasure(F("Amount"), "Average", af_Avg);
    Rule(1, true);
    // Z1's Other holds B (15, 5), C (20) and D (10): 50 / 4 records, not the mean 13.33 of the vendors.
    const int row = RowOfPath(Slice, "Z1 | Other");
    ASSERT_GE(row, 0);
    qint16 b, s, m, bat, sat;
    qint32 bi, si;
    ASSERT_TRUE(Slice.ColRowToDataCellPos(0, row, b, s, bi, si, m, bat, sat));
    EXPECT_EQ(VarToStr(Slice.GetMeasureValueBS(b, s, bi, si, 1, -1, -1)), "12.5");
    EXPECT_EQ(Slice.GetDetailRecordsCount(0, row), 4);
}

TEST_F(TopNOnVendors, AFilterLeavesOnlyTheKeptRecordsInEveryCell)
{
    Rule(2, false);
    EXPECT_TRUE(TopNs()->AsFilter());
    EXPECT_EQ(TopNs()->FilterTopN(), Vendor()->TopNProcessor());
    EXPECT_EQ(TopNs()->GoodRecCount(), 6);
    EXPECT_EQ(Rows(), QStringLiteral("Grand total=160, Z1 | Total=70, Z1 | A=30, Z1 | B=20, "
                                     "Z1 | C=20, Z2 | Total=90, Z2 | B=50, Z2 | E=40"));
    // The grand total's records are cube records: D (4) and Z2's A (5) are left out.
    std::vector<int> records;
    for (int i = 0; i < Slice.GetDetailRecordsCount(0, 0); ++i)
        records.push_back(Slice.GetDetailRecords(0, 0, i));
    std::sort(records.begin(), records.end());
    EXPECT_EQ(records, (std::vector<int>{0, 1, 2, 3, 6, 7}));
}

TEST_F(TopNOnVendors, AFilterRemapsOnTopOfTheFilterManager)
{
    // Record 0 (Z1 A 30) does not pass: Z1 ranks C 20, B 20, D 10, so N = 1 keeps B and C.
    std::vector<bool> pass(8, true);
    pass[0] = false;
    Source.SetPassing(pass);
    Slice.SourceChanged(true);
    Rule(1, false);
    EXPECT_EQ(Rows(), QStringLiteral("Grand total=90, Z1 | Total=40, Z1 | B=20, Z1 | C=20, "
                                     "Z2 | Total=50, Z2 | B=50"));
    EXPECT_EQ(TopNs()->GetGoodIndex(0), 0);  // B's first record: filter-good index 0
    EXPECT_EQ(TopNs()->GetGoodTopNRec(3), -1); // D is not kept
    EXPECT_EQ(TopNs()->GetGoodIndex(-2), -2);
}

// A measure added or deleted under a filtering rule: the rule ranks all the records again, as
// it did before (the axes had been indexed on the kept records alone).
TEST_F(TopNOnVendors, AFilterStaysThroughMeasureChanges)
{
    for (bool onTotals : {true, false}) {
        TopNs()->SetRankFromTotals(onTotals);
        Rule(2, false);
        const QString kept = Rows();
        MC()->AddMeasure(F("Amount"), "Count", af_Count);
        EXPECT_EQ(Rows(), kept) << onTotals;
        MC()->DeleteMeasure(1);
        EXPECT_EQ(Rows(), kept) << onTotals;
        TopNs()->ClearTopN();
    }
}

TEST_F(TopNOnVendors, ZeroKeepsNoMember)
{
    Rule(0, true);
    EXPECT_EQ(Rows(), QStringLiteral("Grand total=175, Z1 | Total=80, Z1 | Other=80, Z2 | Total=95, "
                                     "Z2 | Other=95"));
    Rule(0, false);
    EXPECT_EQ(TopNs()->GoodRecCount(), 0);
    EXPECT_EQ(Slice.GetDetailRecordsCount(0, 0), 0);
}

TEST_F(TopNOnVendors, TheNodesThatStayKeepTheirStatesAcrossTheRebuilds)
{
    // Z2 collapsed before the rule, while it forms its Other node and after the rule goes.
    Y()->SetExpanded(0, 1, -1, false);
    const QString collapsed = Rows();
    Rule(1, true);
    EXPECT_EQ(Rows().toStdString(), "Grand total=175, Z1 | Total=80, Z1 | A=30, Z1 | Other=50, Z2=95");
    Slice.SourceChanged(true);
    EXPECT_EQ(Rows().toStdString(), "Grand total=175, Z1 | Total=80, Z1 | A=30, Z1 | Other=50, Z2=95");
    TopNs()->ClearTopN();
    EXPECT_EQ(Rows(), collapsed);
}

TEST_F(TopNOnVendors, ClearingGivesBackEveryMember)
{
    Rule(1, true);
    TopNs()->ClearTopN();
    EXPECT_EQ(TopNs()->ActiveCount(), 0);
    EXPECT_EQ(Rows().count('='), 10);
    EXPECT_FALSE(Rows().contains("Other"));
}

TEST_F(TopNOnVendors, DeletingTheMeasureDropsItsRule)
{
    MC()->AddMeasure(F("Amount"), "Second", af_Sum);
    Rule(1, false, ttMax, 1);
    TtvxTopNProcessor *rule = Vendor()->TopNProcessor();
    MC()->DeleteMeasure(1);
    EXPECT_FALSE(rule->Active());
    EXPECT_EQ(rule->Measure(), nullptr);
    EXPECT_FALSE(TopNs()->AsFilter());
    EXPECT_EQ(TopNs()->FilterTopN(), nullptr);
    EXPECT_EQ(Rows().count('='), 10); // every record is back
}

TEST_F(TopNOnVendors, AsStringNamesTheRule)
{
    Rule(10, true);
    EXPECT_EQ(Vendor()->TopNProcessor()->AsString(), "most 10 Amount / Vendor (Create <others>)");
    Rule(3, false, ttMin);
    EXPECT_EQ(Vendor()->TopNProcessor()->AsString(), "least 3 Amount / Vendor");
}

TEST_F(TopNOnVendors, WithoutAMeasureNothingActivates)
{
    Vendor()->TopNProcessor()->SetActive(true);
    EXPECT_EQ(TopNs()->ActiveCount(), 0);
    EXPECT_EQ(TopNs()->GetGoodIndex(5), 5);
    EXPECT_EQ(TopNs()->GetGoodTopNRec(5), 5);
}

TEST_F(TopNOnVendors, TheTreeListsTheRulesThatHaveAMeasure)
{
    Slice.XAxisContainer()->InsertFieldAtPos(F("Zone"), 0); // to the columns
    TtvxAxisField *zone = Slice.XAxisContainer()->Fields()->GetItem(0);
    TtvxAxisField *vendor = Y()->Fields()->GetItem(0);
    TopNs()->SetTopN(vendor, MC()->GetMeasure(0), true, 1, ttMax);
    TopNs()->SetTopN(zone, MC()->GetMeasure(0), true, 1, ttMax);
    auto tree = TopNs()->BuildTree();
    ASSERT_NE(tree->First(), nullptr);
    EXPECT_EQ(tree->First()->Data, zone->TopNProcessor());
    ASSERT_NE(tree->First()->NextSibling, nullptr);
    EXPECT_EQ(tree->First()->NextSibling->Data, vendor->TopNProcessor());
    EXPECT_EQ(tree->First()->NextSibling->NextSibling, nullptr);
}

// Which rules stay active after a rule is set: "X" and "Y1"/"Y2" name the fields, "o" an
// Others rule, "f" a filtering one.
TEST(TopNExclusivity, AFilterStandsAloneAndOthersRulesOnePerAxis)
{
    struct Case {
        std::vector<std::pair<const char *, char>> Rules;
        const char *Active;
    };
    const Case cases[] = {
        {{{"X", 'o'}, {"Y1", 'o'}}, "X Y1"},
        {{{"Y1", 'o'}, {"Y2", 'o'}}, "Y2"},
        {{{"X", 'o'}, {"Y1", 'f'}}, "Y1"},
        {{{"Y1", 'f'}, {"X", 'o'}}, "X"},
        {{{"Y1", 'f'}, {"Y2", 'f'}}, "Y2"},
    };
    for (const Case &c : cases) {
        TAmountSource source{twelveSalesRecords(), {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}};
        TtvxSlice slice;
        slice.SetSource(&source);
        slice.BeginUpdate();
        slice.XAxisContainer()->InsertFieldAtPos(slice.GetSliceFieldByName("Year"), 0);
        slice.YAxisContainer()->InsertFieldAtPos(slice.GetSliceFieldByName("Region"), 0);
        slice.YAxisContainer()->InsertFieldAtPos(slice.GetSliceFieldByName("Product"), 1);
        slice.MeasuresContainer()->AddMeasure(slice.GetSliceFieldByName("Amount"), "Amount", af_Sum);
        slice.EndUpdate();
        std::map<QString, TtvxAxisField *> fields{{"X", slice.XAxisContainer()->Fields()->GetItem(0)},
                                                  {"Y1", slice.YAxisContainer()->Fields()->GetItem(0)},
                                                  {"Y2", slice.YAxisContainer()->Fields()->GetItem(1)}};
        for (const auto &[name, kind] : c.Rules)
            slice.TopNs()->SetTopN(fields[name], slice.MeasuresContainer()->GetMeasure(0), kind == 'o', 1, ttMax);
        QStringList active;
        for (const auto &[name, field] : fields)
            if (field->TopNProcessor()->Active())
                active << name;
        EXPECT_EQ(active.join(' '), QString::fromLatin1(c.Active)) << c.Active;
        EXPECT_EQ(slice.TopNs()->ActiveCount(), active.size());
    }
}

// A group's members level in front of the rule's field: the rule still ranks its own field.
TEST(TopNLevels, TheRuleRanksItsOwnFieldBelowAMembersLevel)
{
    TAmountSource source{twelveSalesRecords(), {1, 2, 3, 4, 5, 6, 7, 8, 20, 10, 11, 12}};
    TtvxSlice slice;
    slice.SetSource(&source);
    TtvxAxisContainer *y = slice.YAxisContainer();
    slice.BeginUpdate();
    y->InsertFieldAtPos(slice.GetSliceFieldByName("Product"), 0);
    y->InsertFieldAtPos(slice.GetSliceFieldByName("Year"), 1);
    slice.MeasuresContainer()->AddMeasure(slice.GetSliceFieldByName("Amount"), "Amount", af_Sum);
    slice.XAxisContainer()->AddMeasuresField();
    slice.EndUpdate();
    for (int i = 0; i < y->AxisTreeLevel(0).Count(); ++i)
        if (AxisNodeCaption(y, 0, i) == "Soft")
            y->SetExpandedGroup(0, i, -1, true);
    ASSERT_EQ(y->LevelCount(), 3); // Product, its members, Year
    slice.TopNs()->SetTopN(y->Fields()->GetItem(1), slice.MeasuresContainer()->GetMeasure(0), true, 1, ttMax);
    const QString rows = RowValues(slice);
    ASSERT_EQ(y->LevelCount(), 3) << "the expanded group stays expanded";
    // Apple (under its empty members node): 2020 = 1 + 3 + 5, 2021 = 20; Soft/Kiwi: 2021 = 8, 2020 = 11; Soft/Plum: 2021 = 4 + 7.
    EXPECT_TRUE(rows.contains("Apple |  | 2021=20"))
        << rows.toStdString();
    EXPECT_TRUE(rows.contains("Apple |  | Other=9"));
    EXPECT_TRUE(rows.contains("Soft | Kiwi | 2020=11"));
    EXPECT_TRUE(rows.contains("Soft | Kiwi | Other=8"));
    EXPECT_TRUE(rows.contains("Soft | Plum | 2021=11"));
}

namespace {

// The records of a three-level axis in the order of its leaves, grouped by hand: value v of the
// middle field keys as its group 0 when AGrouped[v], else as 1 + v; the members whose record
// count is not among the ATopCount largest under their parent key as AOther.
std::vector<qint32> NaiveRecordOrder(const std::vector<TArrayFieldData> &AFields, const std::vector<bool> &AGrouped,
                                     int ATopCount)
{
    const size_t n = AFields[0].Column.size();
    auto middleKey = [&](size_t r) {
        const int v = AFields[1].Column[r];
        return AGrouped[size_t(v)] ? 0 : 1 + v;
    };
    std::map<std::pair<int, int>, int> counts;
    for (size_t r = 0; r < n; ++r)
        ++counts[{AFields[0].Column[r], middleKey(r)}];
    std::map<int, std::set<int, std::greater<>>> distinct; // per parent key, its distinct counts
    for (const auto &[key, count] : counts)
        distinct[key.first].insert(count);
    const int other = 1000;
    std::map<std::tuple<int, int, int>, std::vector<qint32>> leaves;
    for (size_t r = 0; r < n; ++r) {
        const int parent = AFields[0].Column[r], middle = middleKey(r);
        const auto &best = distinct[parent];
        const int rank = int(std::distance(best.begin(), best.find(counts[{parent, middle}]))) + 1;
        const int folded = ATopCount < 0 || rank <= ATopCount ? middle : other;
        leaves[{parent, folded, AFields[2].Column[r]}].push_back(qint32(r));
    }
    std::vector<qint32> order;
    for (const auto &[key, records] : leaves)
        order.insert(order.end(), records.begin(), records.end());
    return order;
}

} // namespace

// Random records under an Others rule on a grouped middle field: the axis's records come in the
// order of a grouping by hand, each time the rule is computed again and once it is cleared.
TEST(TopNOnRandomRecords, TheOtherNodesHoldTheRecordsOfTheMembersLeftOut)
{
    for (unsigned seed : {3u, 5u, 8u}) {
        std::mt19937 rng(seed);
        const int n = 400;
        std::vector<TArrayFieldData> fields{RandomFieldData(rng, 0, 3, n), RandomFieldData(rng, 1, 9, n),
                                            RandomFieldData(rng, 2, 4, n)};
        const std::vector<bool> grouped{true, false, false, true, false, false, false, false, false};
        fields[1].GroupCaptions = {"g0"};
        for (bool g : grouped)
            fields[1].GroupOf.push_back(g ? 0 : -1);
        TArraySource source(fields, n);
        TtvxSlice slice;
        slice.SetSource(&source);
        TtvxAxisContainer *y = slice.YAxisContainer();
        slice.BeginUpdate();
        for (int f = 0; f < 3; ++f)
            y->InsertFieldAtPos(slice.GetSliceFieldByName(QStringLiteral("F%1").arg(f)), qint16(f));
        slice.MeasuresContainer()->AddMeasure(nullptr, "Count", af_Count);
        slice.EndUpdate();
        slice.TopNs()->SetTopN(y->Fields()->GetItem(1), slice.MeasuresContainer()->GetMeasure(0), true, 2, ttMax);
        const std::vector<qint32> folded = NaiveRecordOrder(fields, grouped, 2);
        EXPECT_EQ(y->AxisSourceTree()->Records(), folded) << seed;
        slice.SourceChanged(true);
        EXPECT_EQ(y->AxisSourceTree()->Records(), folded) << seed;
        slice.TopNs()->ClearTopN();
        EXPECT_EQ(y->AxisSourceTree()->Records(), NaiveRecordOrder(fields, grouped, -1)) << seed;
    }
}


namespace {

// An axis as the cells and the grid read it: its tree, the leaf of every good record, its cells.
QString AxisState(const TtvxSlice &ASlice, const TtvxAxisContainer *AAxis, int AVisibleCells)
{
    QStringList out;
    for (int l = -1; l < AAxis->LevelCount(); ++l) {
        out << QStringLiteral("level %1:").arg(l);
        for (const TtvxAxisTreeNode &n : AAxis->AxisTreeLevel(l).Nodes)
            out << QString::number(n.IndParent);
    }
    std::vector<qint32> leaves(size_t(ASlice.GoodRecordCount()));
    AAxis->FillLeafOfGoodRecords(int(leaves.size()), leaves.data());
    out << QStringLiteral("leaves:");
    for (qint32 leaf : leaves)
        out << QString::number(leaf);
    for (int c = 0; c < AVisibleCells; ++c)
        out << AxisCellPath(AAxis, c);
    return out.join(QLatin1Char(' '));
}

} // namespace

// An Others rule changes the tree of its own axis only: the other axis is what it is without any
// rule, after every kind of recomputation (the second pass keeps that axis as the first built it).
TEST(TopNOnRandomRecords, TheAxisWithoutARuleIsTheSameAsWithoutAnyRule)
{
    std::mt19937 rng(11);
    const int n = 300;
    TArraySource source({RandomFieldData(rng, 0, 3, n), RandomFieldData(rng, 1, 9, n), RandomFieldData(rng, 2, 4, n),
                         RandomFieldData(rng, 3, 5, n)},
                        n);
    std::vector<bool> passing(static_cast<size_t>(n));
    for (int r = 0; r < n; ++r)
        passing[size_t(r)] = r % 4 != 2;
    for (bool ruleOnRows : {true, false}) {
        TtvxSlice ruled, plain;
        for (TtvxSlice *s : {&ruled, &plain}) {
            s->SetSource(&source);
            s->BeginUpdate();
            for (int f = 0; f < 3; ++f)
                s->YAxisContainer()->InsertFieldAtPos(s->GetSliceFieldByName(QStringLiteral("F%1").arg(f)), qint16(f));
            s->XAxisContainer()->InsertFieldAtPos(s->GetSliceFieldByName(QStringLiteral("F3")), 0);
            s->XAxisContainer()->AddMeasuresField();
            s->MeasuresContainer()->AddMeasure(nullptr, "Count", af_Count);
            s->EndUpdate();
        }
        TtvxAxisContainer *ruledAxis = ruleOnRows ? ruled.YAxisContainer() : ruled.XAxisContainer();
        ruled.TopNs()->SetTopN(ruledAxis->Fields()->GetItem(ruleOnRows ? 1 : 0),
                               ruled.MeasuresContainer()->GetMeasure(0), true, 2, ttMax);
        auto check = [&](const char *AStep) {
            if (ruleOnRows)
                EXPECT_EQ(AxisState(ruled, ruled.XAxisContainer(), ruled.ColCount()),
                          AxisState(plain, plain.XAxisContainer(), plain.ColCount()))
                    << AStep;
            else
                EXPECT_EQ(AxisState(ruled, ruled.YAxisContainer(), ruled.RowCount()),
                          AxisState(plain, plain.YAxisContainer(), plain.RowCount()))
                    << AStep;
        };
        check("rule put on");
        auto both = [&](const std::function<void(TtvxSlice &)> &AStep) {
            AStep(ruled);
            AStep(plain);
        };
        both([](TtvxSlice &s) { s.SourceChanged(true); });
        check("filters changed");
        source.SetPassing(passing);
        both([](TtvxSlice &s) { s.SourceChanged(true); });
        check("records filtered");
        both([](TtvxSlice &s) { s.MeasuresContainer()->AddMeasure(nullptr, "Count 2", af_Count); });
        check("measure added");
        both([](TtvxSlice &s) { s.YAxisContainer()->DeleteField(2); });
        check("row field removed");
        source.SetPassing(std::vector<bool>(size_t(n), true));
        both([](TtvxSlice &s) { s.SourceChanged(true); });
        check("every record again");
    }
}
