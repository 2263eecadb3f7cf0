#include "slice/tvxMeasureCells.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <random>

namespace {

// A random axis tree: ALevelSizes[l] bounds the children of a node on level l-1; children of a
// node are contiguous and every node has at least one child.
TtvxCellAxis RandomAxis(std::mt19937 &ARng, const std::vector<int> &AMaxChildren)
{
    TtvxCellAxis a;
    a.LevelCount = int(AMaxChildren.size());
    a.Parents = {{-1}};
    qint32 above = 1;
    for (int maxChildren : AMaxChildren) {
        std::vector<qint32> level;
        for (qint32 p = 0; p < above; ++p) {
            const int children = 1 + int(ARng() % unsigned(maxChildren));
            level.insert(level.end(), size_t(children), p);
        }
        above = qint32(level.size());
        a.Parents.push_back(std::move(level));
    }
    a.AdditionalTotals.resize(size_t(a.LevelCount + 1));
    return a;
}

qint32 Ancestor(const TtvxCellAxis &AAxis, int ALevel, qint32 ALeaf)
{
    qint32 n = ALeaf;
    for (int l = AAxis.LeafLevel(); l > ALevel; --l)
        n = AAxis.Parents[size_t(l + 1)][size_t(n)];
    return n;
}

struct Layout {
    unsigned Seed;
    std::vector<int> Base, Second; // the most children per node, level by level
    int Records;
};

// How the values of a run are drawn.
enum class Values {
    OrderDependent, // sums that depend on the order of addition; now and then a Null
    Exact,          // quarters, negative zeros and Nulls: every partial sum is exact
    EmptyAndExact,  // the same with Empty instead of Null
    ExactDoubles,   // quarters and negative zeros only
    TooLarge,       // quarters beside values near 2^60: partial sums round
};

Variant DrawValue(std::mt19937 &ARng, Values AKind)
{
    const unsigned r = ARng();
    switch (AKind) {
    case Values::OrderDependent:
        return r % 17 == 0 ? Variant::Null() : Variant(double(ARng() % 100000) / 7.0 + 1e-3);
    case Values::Exact:
    case Values::EmptyAndExact:
    case Values::ExactDoubles:
        if (r % 13 == 0 && AKind != Values::ExactDoubles)
            return AKind == Values::Exact ? Variant::Null() : Variant();
        return r % 11 == 0 ? Variant(-0.0) : Variant(double(int(ARng() % 2001) - 1000) / 4.0);
    case Values::TooLarge:
        return r % 7 == 0 ? Variant(std::ldexp(r % 2 ? 1.0 : -1.0, 60)) : Variant(double(ARng() % 2001) / 4.0);
    }
    return {};
}

// Every pair of levels of random layouts (long rows that scan the leaf level, short rows that
// sort their few leaves, deep and flat second axes) against the grouping done record by record:
// double sums bit for bit in record order, counts (of records, and of values with Nulls among
// them), the minimum and the records behind each cell. Sums of doubles alone are added up in
// tables indexed by node, or with the base levels sorted by base node, or both; sums whose order
// cannot change them take the store's shortcut through child rows when sorted; the others, and
// every layout with a minimum, read the records for every pair. One store serves every layout in
// turn, as a slice rebuilds it.
TEST(MeasureCellsRandomLayouts, EveryPairMatchesTheRecordByRecordGrouping)
{
    const Layout layouts[] = {
        {1, {3}, {4, 5, 40}, 3000},      // few rows, a deep second axis with many leaves
        {2, {2, 6}, {3, 300}, 900},      // rows shorter than the leaf level: sorted leaves
        {3, {4, 3, 2}, {2, 3, 2}, 500},  // both axes deep and small
        {4, {}, {5, 20}, 400},           // a base axis without fields
        {5, {6}, {}, 300},               // a second axis without fields
        {6, {2}, {2, 2, 2, 50}, 5000},   // four second levels
        {7, {3, 40}, {2, 500}, 4000},    // a coarse base level over sparse child rows
    };
    // How the base levels are added up: in tables indexed by node where they fit (every level of
    // these small layouts), sorted by base node, or the grand total row alone in a table; sorted
    // again with the passes over the records in blocks of a few records on many threads.
    enum class Ways { Tables, Sorted, GrandTotalInTable, SortedInSmallBlocks };
    TtvxMeasureCells cells;
    const qint64 defaultBlock = RecordBlockRecords();
    for (const Ways ways : {Ways::Tables, Ways::Sorted, Ways::GrandTotalInTable, Ways::SortedInSmallBlocks})
    for (const Values kind :
         {Values::OrderDependent, Values::Exact, Values::EmptyAndExact, Values::ExactDoubles, Values::TooLarge})
    for (const Layout &l : layouts) {
        SCOPED_TRACE(testing::Message() << "seed " << l.Seed << " values " << int(kind) << " ways " << int(ways));
        std::mt19937 rng(l.Seed);
        TtvxCellAxis base = RandomAxis(rng, l.Base), second = RandomAxis(rng, l.Second);
        std::vector<qint32> abs;
        std::vector<Variant> values, countedValues;
        TtvxCellMeasure sum, count, valueCount, minimum;
        sum.AgrFunc = sum.AgrFuncForTotals = af_Sum;
        minimum.AgrFunc = minimum.AgrFuncForTotals = af_Min;
        count.AgrFunc = count.AgrFuncForTotals = af_Count;
        valueCount.AgrFunc = valueCount.AgrFuncForTotals = af_Count;
        count.HasSource = false;
        sum.HasSource = minimum.HasSource = valueCount.HasSource = true;
        for (int r = 0; r < l.Records; ++r) {
            base.LeafOfRecord.push_back(qint32(rng() % unsigned(base.NodeCount(base.LeafLevel()))));
            second.LeafOfRecord.push_back(qint32(rng() % unsigned(second.NodeCount(second.LeafLevel()))));
            abs.push_back(r);
            values.push_back(DrawValue(rng, kind));
            countedValues.push_back(rng() % 5 == 0 ? Variant::Null() : Variant(r));
            sum.UVOfRecord.push_back(r);
        }
        sum.UVValues = values;
        minimum.UVValues = values;
        minimum.UVOfRecord = sum.UVOfRecord;
        valueCount.UVValues = countedValues;
        valueCount.UVOfRecord = sum.UVOfRecord;
        size_t secondNodes = 0;
        for (const auto &level : second.Parents)
            secondNodes += level.size();
        cells.SetDenseEntryLimit(ways == Ways::Tables                ? std::numeric_limits<size_t>::max()
                                 : ways == Ways::GrandTotalInTable ? secondNodes
                                                                   : 0);
        gtvxRecordBlock = ways == Ways::SortedInSmallBlocks ? 61 : defaultBlock;
        const bool withMinimum = kind == Values::OrderDependent;
        if (withMinimum)
            cells.Build(base, second, {sum, count, valueCount, minimum}, abs, true);
        else
            cells.Build(base, second, {sum, count, valueCount}, abs, true);

        for (int b = -1; b < base.LevelCount; ++b)
            for (int s = -1; s < second.LevelCount; ++s) {
                std::map<std::pair<qint32, qint32>, std::vector<int>> groups;
                for (int r = 0; r < l.Records; ++r)
                    groups[{Ancestor(base, b, base.LeafOfRecord[size_t(r)]),
                            Ancestor(second, s, second.LeafOfRecord[size_t(r)])}]
                        .push_back(r);
                int found = 0;
                cells.ForEachCell(b, s, [&](qint32, qint32, qint32) { ++found; });
                EXPECT_EQ(found, int(groups.size())) << "pair " << b << "," << s;
                for (const auto &[key, records] : groups) {
                    SCOPED_TRACE(testing::Message() << "pair " << b << "," << s << " cell " << key.first << ","
                                                    << key.second);
                    double expected = 0, least = 0;
                    int n = 0;
                    bool null = false;
                    for (int r : records)
                        if (values[size_t(r)].IsNull()) {
                            null = true;
                        } else if (!values[size_t(r)].IsEmpty()) {
                            const double v = values[size_t(r)].AsDouble();
                            expected = n == 0 ? v : expected + v;
                            least = n == 0 ? v : std::min(least, v);
                            ++n;
                        }
                    Variant gotSum, gotCount, gotValueCount, gotMin;
                    ASSERT_TRUE(cells.GetCell(b, s, key.first, key.second, 0, gotSum));
                    cells.GetCell(b, s, key.first, key.second, 1, gotCount);
                    cells.GetCell(b, s, key.first, key.second, 2, gotValueCount);
                    if (withMinimum)
                        cells.GetCell(b, s, key.first, key.second, 3, gotMin);
                    if (n == 0) {
                        EXPECT_EQ(gotSum.VarType(), null ? varNull : varEmpty);
                    } else {
                        // Bit for bit, the sign of a zero included: the same order of addition.
                        const double got = gotSum.AsDouble();
                        EXPECT_EQ(std::memcmp(&expected, &got, sizeof got), 0) << expected << " " << got;
                        if (withMinimum) {
                            EXPECT_EQ(gotMin.AsDouble(), least);
                        }
                    }
                    EXPECT_EQ(gotCount, Variant(int(records.size())));
                    // A count of values is 0, not Empty, where the cell's records hold none.
                    const auto valued = std::count_if(records.begin(), records.end(), [&](int ARecord) {
                        return !countedValues[size_t(ARecord)].IsNull();
                    });
                    EXPECT_EQ(gotValueCount.VarType(), varInteger);
                    EXPECT_EQ(gotValueCount, Variant(int(valued)));
                    ASSERT_EQ(cells.GetDetailRecordsCount(b, s, key.first, key.second), int(records.size()));
                    std::vector<int> listed;
                    cells.ForEachDetailRecord(b, s, key.first, key.second,
                                              [&](int ARecord) { listed.push_back(ARecord); });
                    std::sort(listed.begin(), listed.end());
                    EXPECT_EQ(listed, records);
                }
            }
    }
    gtvxRecordBlock = defaultBlock;
}

} // namespace
