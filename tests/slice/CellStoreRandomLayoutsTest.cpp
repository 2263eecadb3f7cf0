#include "slice/tvxMeasureCells.h"

#include <gtest/gtest.h>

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

// Every pair of levels of random layouts (long rows that scan the leaf level, short rows that
// sort their few leaves, deep and flat second axes) against the grouping done record by record:
// double sums bit for bit in record order, counts, the minimum and the records behind each cell.
// One store serves every layout in turn, as a slice rebuilds it.
TEST(MeasureCellsRandomLayouts, EveryPairMatchesTheRecordByRecordGrouping)
{
    const Layout layouts[] = {
        {1, {3}, {4, 5, 40}, 3000},      // few rows, a deep second axis with many leaves
        {2, {2, 6}, {3, 300}, 900},      // rows shorter than the leaf level: sorted leaves
        {3, {4, 3, 2}, {2, 3, 2}, 500},  // both axes deep and small
        {4, {}, {5, 20}, 400},           // a base axis without fields
        {5, {6}, {}, 300},               // a second axis without fields
        {6, {2}, {2, 2, 2, 50}, 5000},   // four second levels
    };
    TtvxMeasureCells cells;
    for (const Layout &l : layouts) {
        SCOPED_TRACE(testing::Message() << "seed " << l.Seed);
        std::mt19937 rng(l.Seed);
        TtvxCellAxis base = RandomAxis(rng, l.Base), second = RandomAxis(rng, l.Second);
        std::vector<qint32> abs;
        std::vector<Variant> values;
        TtvxCellMeasure sum, count, minimum;
        sum.AgrFunc = sum.AgrFuncForTotals = af_Sum;
        minimum.AgrFunc = minimum.AgrFuncForTotals = af_Min;
        count.AgrFunc = count.AgrFuncForTotals = af_Count;
        count.HasSource = false;
        sum.HasSource = minimum.HasSource = true;
        for (int r = 0; r < l.Records; ++r) {
            base.LeafOfRecord.push_back(qint32(rng() % unsigned(base.NodeCount(base.LeafLevel()))));
            second.LeafOfRecord.push_back(qint32(rng() % unsigned(second.NodeCount(second.LeafLevel()))));
            abs.push_back(r);
            // Values whose sum depends on the order of addition; now and then a Null.
            values.push_back(rng() % 17 == 0 ? Variant::Null() : Variant(double(rng() % 100000) / 7.0 + 1e-3));
            sum.UVOfRecord.push_back(r);
        }
        sum.UVValues = values;
        minimum.UVValues = values;
        minimum.UVOfRecord = sum.UVOfRecord;
        cells.Build(base, second, {sum, count, minimum}, abs, true);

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
                    for (int r : records)
                        if (!values[size_t(r)].IsNull()) {
                            const double v = values[size_t(r)].AsDouble();
                            expected = n == 0 ? v : expected + v;
                            least = n == 0 ? v : std::min(least, v);
                            ++n;
                        }
                    Variant gotSum, gotCount, gotMin;
                    ASSERT_TRUE(cells.GetCell(b, s, key.first, key.second, 0, gotSum));
                    cells.GetCell(b, s, key.first, key.second, 1, gotCount);
                    cells.GetCell(b, s, key.first, key.second, 2, gotMin);
                    if (n == 0) {
                        EXPECT_TRUE(gotSum.IsNull());
                    } else {
                        EXPECT_EQ(gotSum.AsDouble(), expected); // bit for bit: the same order of addition
                        EXPECT_EQ(gotMin.AsDouble(), least);
                    }
                    EXPECT_EQ(gotCount, Variant(int(records.size())));
                    ASSERT_EQ(cells.GetDetailRecordsCount(b, s, key.first, key.second), int(records.size()));
                    std::vector<int> listed;
                    cells.ForEachDetailRecord(b, s, key.first, key.second,
                                              [&](int ARecord) { listed.push_back(ARecord); });
                    std::sort(listed.begin(), listed.end());
                    EXPECT_EQ(listed, records);
                }
            }
    }
}

} // namespace
