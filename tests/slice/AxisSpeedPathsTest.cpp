#include "SliceFixture.h"

#include "slice/tvxRecordBuffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace {

// Random records over fields of the given value counts; every third field of more than three
// values groups its first two values (so both grouped and plain levels occur).
std::vector<TArrayFieldData> RandomFields(std::mt19937 &ARng, const std::vector<int> &AValueCounts, int ARecords)
{
    std::vector<TArrayFieldData> fields;
    for (size_t f = 0; f < AValueCounts.size(); ++f) {
        TArrayFieldData s = RandomFieldData(ARng, int(f), AValueCounts[f], ARecords);
        if (f % 3 == 2 && AValueCounts[f] > 3) {
            s.GroupOf.assign(size_t(AValueCounts[f]), -1);
            s.GroupOf[0] = s.GroupOf[1] = 0;
            s.GroupCaptions << QStringLiteral("G");
        }
        fields.push_back(std::move(s));
    }
    return fields;
}

// The record's value index on every field of the axis, read from its leaf up to the root.
std::vector<int> LeafPath(const TtvxAxisContainer *AAxis, qint32 ALeaf)
{
    const TtvxAxisSourceTree *st = AAxis->AxisSourceTree();
    std::vector<int> path(size_t(st->LevelCount()));
    qint32 node = ALeaf;
    for (int l = st->LevelCount() - 1; l >= 0; --l) {
        const TtvxAxisTreeNode &n = AAxis->AxisTreeLevel(l).Nodes[size_t(node)];
        const TtvxSourceTreeLevel &sl = st->Level(l);
        // A group node stands for all of its values: -1 then.
        path[size_t(l)] = sl.NodeType[size_t(n.SSelfNode)] == tvATNT_GroupValue ? -1 : sl.Key[size_t(n.SSelfNode)];
        node = n.IndParent;
    }
    return path;
}

struct Case {
    unsigned Seed;
    std::vector<int> ValueCounts; // of the fields F0.., placed in that order
    int RowFields;                // the first ones go to the rows, the rest to the columns
    int Records;
    int PassOneIn;                // 1: every record good; k: about one in k passes the filter
};

} // namespace

// Whether a record's values are those of a source-tree node path (a group node stands for
// every value of its group).
bool RecordHoldsPath(const std::vector<TArrayFieldData> &AFields, int AFieldBase, int ARecord,
                     const std::vector<int> &APath)
{
    for (size_t l = 0; l < APath.size(); ++l) {
        const TArrayFieldData &f = AFields[size_t(AFieldBase) + l];
        const int v = f.Column[size_t(ARecord)];
        const bool grouped = v < int(f.GroupOf.size()) && f.GroupOf[size_t(v)] >= 0;
        if (APath[l] != (grouped ? -1 : v))
            return false;
    }
    return true;
}

// The source tree's path of a leaf, as LeafPath gives it for an axis leaf.
std::vector<int> SourceLeafPath(const TtvxAxisSourceTree *ATree, qint32 ALeaf)
{
    std::vector<int> path(size_t(ATree->LevelCount()));
    qint32 node = ALeaf;
    for (int l = ATree->LevelCount() - 1; l >= 0; --l) {
        const TtvxSourceTreeLevel &sl = ATree->Level(l);
        path[size_t(l)] = sl.NodeType[size_t(node)] == tvATNT_GroupValue ? -1 : sl.Key[size_t(node)];
        node = sl.Parent[size_t(node)];
    }
    return path;
}

// Whatever way an axis takes (one small key, a wide key sorted in several passes, a key too wide
// for one word, a filter set or dropped after the build), each good record's leaf holds the
// record's own values, the leaf list handed to the cell store is the coordinate of the record's
// tree-order ordinal, and the record list runs leaf by leaf, ascending within a leaf.
TEST(AxisSpeedPaths, LeafOfEveryGoodRecordHoldsItsValues)
{
    const Case cases[] = {
        {1, {3, 4}, 1, 200, 1},                      // one small key per axis
        {2, {10, 100, 1000, 12}, 3, 20000, 1},       // a key wider than the records
        {3, {10, 100, 1000, 12}, 3, 20000, 3},       // the same behind a filter
        {4, {2000, 2000, 1000, 5}, 3, 3000, 1},      // a key beyond 31 bits: level by level
        {5, {2000, 2000, 1000, 5}, 3, 3000, 2},
        {6, {5, 7, 9, 3, 4}, 2, 1000, 4},            // groups on both axes
        {7, {1, 1}, 1, 50, 1},                       // a single leaf
        {8, {6, 50000}, 1, 30000, 1},                // many distinct leaves on the columns
        {9, {40, 30, 20}, 3, 30000, 2},              // a key range below the records, deep
    };
    // The passes over the records run on one thread, then in blocks of a few records on many.
    for (const qint64 block : {RecordBlockRecords(), qint64(97)})
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "seed " << c.Seed << " block " << block);
        const qint64 defaultBlock = gtvxRecordBlock.exchange(block);
        std::mt19937 rng(c.Seed);
        const auto fields = RandomFields(rng, c.ValueCounts, c.Records);
        TArraySource source(fields, c.Records);
        std::vector<bool> filtered(size_t(c.Records)), everything(size_t(c.Records), true);
        for (size_t r = 0; r < filtered.size(); ++r)
            filtered[r] = rng() % unsigned(c.PassOneIn == 1 ? 3 : c.PassOneIn) == 0;
        const std::vector<bool> &first = c.PassOneIn == 1 ? everything : filtered;
        const std::vector<bool> &other = c.PassOneIn == 1 ? filtered : everything;
        source.SetPassing(first);
        TtvxSlice slice;
        slice.SetSource(&source);
        slice.BeginUpdate();
        for (size_t f = 0; f < fields.size(); ++f) {
            TtvxSliceField *sf = slice.GetSliceFieldByName(fields[f].Name);
            if (int(f) < c.RowFields)
                slice.YAxisContainer()->InsertFieldAtPos(sf, int(f));
            else
                slice.XAxisContainer()->InsertFieldAtPos(sf, int(f) - c.RowFields);
        }
        slice.MeasuresContainer()->AddMeasure(nullptr, "Count", af_Count);
        slice.EndUpdate();
        // The built trees, then the other filter on the same trees, then the first filter again.
        for (int round = 0; round < 3; ++round) {
            SCOPED_TRACE(testing::Message() << "round " << round);
            if (round > 0) {
                source.SetPassing(round == 1 ? other : first);
                slice.SourceChanged(true);
            }
            const int good = source.GoodRecordCount();
            for (const TtvxAxisContainer *axis : {slice.YAxisContainer(), slice.XAxisContainer()}) {
                const int fieldBase = axis == slice.YAxisContainer() ? 0 : c.RowFields;
                std::vector<qint32> leaves(size_t(good) + 1, -7);
                axis->FillLeafOfGoodRecords(good, leaves.data());
                EXPECT_EQ(leaves.back(), -7); // nothing written beyond the count
                if (const qint32 *inPlace = axis->LeafOfGoodRecordsInPlace())
                    EXPECT_TRUE(std::equal(leaves.begin(), leaves.end() - 1, inPlace));
                else
                    EXPECT_FALSE(c.Seed == 1 && round == 0); // every key present, every record good
                int wrong = 0;
                for (int g = 0; g < good && wrong < 3; ++g)
                    if (!RecordHoldsPath(fields, fieldBase, source.GetAbsoluteIndex(g), LeafPath(axis, leaves[size_t(g)]))) {
                        ++wrong;
                        ADD_FAILURE() << "good record " << g << " in leaf " << leaves[size_t(g)];
                    }
                if (round == 0)
                    continue; // the first round reads nothing else, so the lists stay unwritten
                const auto &order = axis->AxisSourceTree()->SourceOrderIndexes();
                const auto &coordinate = axis->Coordinate();
                ASSERT_EQ(order.size(), size_t(good));
                ASSERT_EQ(coordinate.size(), size_t(good));
                for (int g = 0; g < good && wrong < 3; ++g)
                    if (leaves[size_t(g)] != coordinate[size_t(order[size_t(g)])]) {
                        ++wrong;
                        ADD_FAILURE() << "good record " << g << " off its coordinate";
                    }
                const TtvxAxisSourceTree *st = axis->AxisSourceTree();
                if (st->LevelCount() == 0)
                    continue;
                const auto &records = st->Records();
                ASSERT_EQ(records.size(), size_t(c.Records));
                const TtvxSourceTreeLevel &leaf = st->Level(st->LevelCount() - 1);
                for (int j = 0; j < leaf.NodeCount() && wrong < 3; ++j) {
                    const std::vector<int> path = SourceLeafPath(st, j);
                    for (qint32 q = leaf.FirstChild[size_t(j)]; q < leaf.FirstChild[size_t(j)] + leaf.Count[size_t(j)]; ++q) {
                        const bool ascending = q == leaf.FirstChild[size_t(j)] || records[size_t(q - 1)] < records[size_t(q)];
                        if (!ascending || !RecordHoldsPath(fields, fieldBase, records[size_t(q)], path)) {
                            ++wrong;
                            ADD_FAILURE() << "record list entry " << q << " of leaf " << j;
                            break;
                        }
                    }
                }
            }
        }
        gtvxRecordBlock = defaultBlock;
    }
}

// Without fields an axis has only its grand total: every good record lies in node 0.
TEST(AxisSpeedPaths, AnAxisWithoutFieldsPutsEveryRecordInTheGrandTotal)
{
    TArraySource source(twelveSalesRecords(), 12);
    TtvxSlice slice;
    slice.SetSource(&source);
    slice.YAxisContainer()->InsertFieldAtPos(slice.GetSliceFieldByName(QStringLiteral("Region")), 0);
    std::vector<qint32> leaves(12, -1);
    slice.XAxisContainer()->FillLeafOfGoodRecords(12, leaves.data());
    EXPECT_EQ(leaves, std::vector<qint32>(12, 0));
    EXPECT_EQ(slice.XAxisContainer()->Coordinate(), std::vector<qint32>(12, 0)); // written when read
    slice.YAxisContainer()->FillLeafOfGoodRecords(12, leaves.data());
    // Regions: null 0, North 1, South 2.
    EXPECT_EQ(leaves, (std::vector<qint32>{1, 2, 0, 1, 2, 1, 0, 2, 1, 2, 1, 0}));
}
