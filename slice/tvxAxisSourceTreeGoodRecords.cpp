// The good records of a source tree: the records that pass the filters and
// the top-N rules, marked on the nodes and numbered in the tree's order.
#include "slice/tvxAxisSourceTree.h"

#include "slice/tvxAggregates.h"
#include "slice/tvxAxisContainer.h"
#include "slice/tvxRecordBuffer.h"
#include "slice/tvxSlice.h"

#include "platform/rtl/Parallel.h"

#include <algorithm>
#include <numeric>

// --- good records ---

int TtvxAxisSourceTree::GoodIndexOf(int ARecIndex) const
{
    return FAxisContainer->Slice()->GetGoodIndex(ARecIndex);
}

// Each kept record's ordinal in the tree's order: counted per leaf, then numbered leaf by leaf
// (within a leaf by record, as the kept positions ascend with the records).
void TtvxAxisSourceTree::OrderKeptRecords(const TtvxTopNs &ATopNs)
{
    TtvxSourceTreeLevel &leaf = Level(FLevelCount - 1);
    const qint32 *key = FCombined.data();
    const qint32 *leafOfKey = FKeyIsLeaf ? nullptr : FKeyTable.data();
    std::vector<qint32> leafOfKept(size_t(FGoodRecordCount), -1), next(size_t(leaf.NodeCount()) + 1, 0);
    for (qint32 g = 0; g < FGoodRecordCount; ++g) {
        const int r = ATopNs.GetGoodIndex(g);
        if (r < 0 || r >= FFullRecordCount)
            continue;
        const qint32 l = leafOfKey ? leafOfKey[key[r]] : key[r];
        if (l < 0 || l >= leaf.NodeCount())
            continue;
        leafOfKept[size_t(g)] = l;
        ++next[size_t(l) + 1];
    }
    FKeptOfLeaf.assign(next.begin() + 1, next.end());
    FKeptOfLeafValid = true;
    for (qint32 j = 0; j < leaf.NodeCount(); ++j) {
        leaf.Good[size_t(j)] = next[size_t(j) + 1] > 0 ? 1 : 0;
        leaf.FGoodNodeCount += leaf.Good[size_t(j)];
        next[size_t(j) + 1] += next[size_t(j)];
    }
    for (qint32 g = 0; g < FGoodRecordCount; ++g)
        if (leafOfKept[size_t(g)] >= 0)
            FSourceOrderIndexes[size_t(g)] = next[size_t(leafOfKept[size_t(g)])]++;
}

void TtvxAxisSourceTree::IndexGoodRecords(bool AUseAxisLevels)
{
    Q_UNUSED(AUseAxisLevels); // no members levels yet: tree level i is field i either way
    TtvxSlice *slice = FAxisContainer->Slice();
    FGoodRecordCount = slice->Active() ? slice->GoodRecordCount() : 0;
    const bool all = FFullRecordCount == FGoodRecordCount;
    const bool walk = FLevelCount > 0 && FFullRecordCount > 0;
    // With every record good the ordinal of record r is its position in the record list: when
    // that list is still to be derived, so are the ordinals (both in one pass, if ever asked for).
    FOrderPending = false;
    FKeptOfLeafValid = false;
    // Without levels the ordinal of good record g is g: written when first read.
    const bool orderLater = (walk && all && FRecordsPending) || FLevelCount == 0;
    // With every record good the walk below writes every entry: no fill is needed first (nor any
    // sizing, when the ordinals come later).
    if (!orderLater) {
        ReserveBulk(FSourceOrderIndexes, size_t(FGoodRecordCount));
        if (walk && all)
            FSourceOrderIndexes.resize(size_t(FGoodRecordCount));
        else
            FSourceOrderIndexes.assign(size_t(FGoodRecordCount), 0);
    }
    // Under a top-N filter over a source whose every record is good, the few kept records are
    // placed through their leaves (known from their keys): the record list is not walked whole.
    const TtvxTopNs *topNs = slice->TopNs();
    const bool sourceAllGood = slice->Active() && slice->Source()->GoodRecordCount() == FFullRecordCount;
    const bool keptOnly = walk && !all && FKeyLeavesValid && sourceAllGood && topNs && topNs->FilterInForce();
    if (walk && !all && FRecordsPending && !keptOnly)
        WriteRecordLists(); // the walk below reads the records
    if (walk) {
        for (int i = -1; i < FLevelCount; ++i) {
            TtvxSourceTreeLevel &l = Level(i);
            l.FGoodNodeCount = 0;
            l.FCollapsedNodeCount = 0;
            l.Good.assign(size_t(l.NodeCount()), 0);
        }
        if (all)
            MarkEveryLeafGood(orderLater);
        else if (keptOnly)
            OrderKeptRecords(*topNs);
        else
            MarkGoodLeavesByRecords(sourceAllGood, topNs);
        MarkGoodAncestors();
        StoreCollapsedOfFields();
        if (Level(-1).FGoodNodeCount == 0)
            Level(-1).FGoodNodeCount = Level(-1).FFullNodeCount = 1;
    } else if (FLevelCount == 0) {
        FOrderPending = true;
    } else {
        for (int g = 0; g < FGoodRecordCount; ++g)
            FSourceOrderIndexes[size_t(g)] = g;
    }
}

// Every record good: each record's ordinal is its position in the tree's order, and a leaf is good
// when it holds a record.
void TtvxAxisSourceTree::MarkEveryLeafGood(bool AOrderLater)
{
    TtvxSourceTreeLevel &leaf = Level(FLevelCount - 1);
    if (AOrderLater) {
        FOrderPending = true;
    } else {
        const qint32 *rec = FRecords.data();
        qint32 *order = FSourceOrderIndexes.data();
        for (qint32 p = 0; p < FGoodRecordCount; ++p)
            order[rec[p]] = p;
    }
    for (int j = 0; j < leaf.NodeCount(); ++j)
        leaf.Good[size_t(j)] = leaf.Count[size_t(j)] > 0 ? 1 : 0;
    leaf.FGoodNodeCount = qint32(std::count(leaf.Good.begin(), leaf.Good.end(), quint8(1)));
}

// Some records not good: the leaves' records walked in the tree's order, each good one numbered.
// With every record of the source good (a top-N filter removes some) a record's good index is its
// position among the kept records, read straight from the rules.
void TtvxAxisSourceTree::MarkGoodLeavesByRecords(bool ASourceAllGood, const TtvxTopNs *ATopNs)
{
    TtvxSourceTreeLevel &leaf = Level(FLevelCount - 1);
    qint32 n = 0;
    for (int j = 0; j < leaf.NodeCount(); ++j) {
        const qint32 from = leaf.FirstChild[size_t(j)];
        const qint32 to = from + leaf.Count[size_t(j)];
        for (qint32 p = from; p < to; ++p) {
            const qint32 r = FRecords[size_t(p)];
            const int g = !ASourceAllGood ? GoodIndexOf(r) : ATopNs ? ATopNs->GetGoodTopNRec(r) : r;
            if (g >= 0 && g < FGoodRecordCount) {
                FSourceOrderIndexes[size_t(g)] = n++;
                leaf.Good[size_t(j)] = 1;
            }
        }
        leaf.FGoodNodeCount += leaf.Good[size_t(j)];
    }
}

// A node is good when one of its children is; the good nodes' collapsed marks are counted. A
// level that still follows its field's fold gives it to every node, good or not, as folding the
// whole level does: a value that a later filter lets through comes folded as its field is.
void TtvxAxisSourceTree::MarkGoodAncestors()
{
    for (int i = FLevelCount - 2; i >= -1; --i) {
        TtvxSourceTreeLevel &l = Level(i);
        const TtvxSourceTreeLevel &down = Level(i + 1);
        if (down.FGoodNodeCount == down.NodeCount())
            std::fill(l.Good.begin(), l.Good.end(), quint8(1)); // every node has a child
        else
            for (int c = 0; c < down.NodeCount(); ++c)
                if (down.Good[size_t(c)])
                    l.Good[size_t(down.Parent[size_t(c)])] = 1;
        if (i >= 0 && l.FUseCollapsedFromSliceField)
            for (qint32 j = 0; j < l.NodeCount(); ++j)
                TakeFoldOfField(i, j);
        for (int j = 0; j < l.NodeCount(); ++j) {
            if (!l.Good[size_t(j)])
                continue;
            ++l.FGoodNodeCount;
            if (i < 0)
                continue;
            for (int m = 0; m < l.FCanCollapseNodeMultiplier && m < int(l.FPropSelf.size()); ++m)
                if (l.FPropSelf[size_t(m)][size_t(j)] & tvxprop::Collapsed)
                    ++l.FCollapsedNodeCount;
        }
    }
}

// Each field level's nodes now carry their own collapsed marks; its field keeps whether all are.
// A level without a good node tells nothing ("all folded" would hold for none folded): its field
// keeps its mark, and its nodes still take that mark once they hold good records.
void TtvxAxisSourceTree::StoreCollapsedOfFields()
{
    for (int i = 0; i < FLevelCount - 1; ++i) {
        TtvxSourceTreeLevel &l = Level(i);
        if (l.FGoodNodeCount == 0)
            continue;
        l.FUseCollapsedFromSliceField = false;
        if (l.FCanCollapseNodeMultiplier > 0 && l.FLevelType != tvATLT_SubGroup)
            if (TtvxSliceField *f = FieldOfLevel(i)->SliceField())
                f->StoreCollapsed(l.FCanCollapseNodeMultiplier * l.FGoodNodeCount == l.FCollapsedNodeCount);
    }
}

// --- record lists ---

void TtvxAxisSourceTree::FillLeafOfRecords(int ACount, qint32 *AOut) const
{
    const qint32 *key = FCombined.data();
    ACount = std::clamp(ACount, 0, FFullRecordCount);
    if (FKeyIsLeaf) {
        RunInBlocks(ACount, RecordBlockRecords(),
                    [&](qint64 AFrom, qint64 ATo) { std::copy(key + AFrom, key + ATo, AOut + AFrom); });
        return;
    }
    const qint32 *leafOfKey = FKeyTable.data();
    RunInBlocks(ACount, RecordBlockRecords(), [&](qint64 AFrom, qint64 ATo) {
        for (qint64 r = AFrom; r < ATo; ++r)
            AOut[r] = leafOfKey[key[r]];
    });
}

void TtvxAxisSourceTree::WriteRecordLists() const
{
    const int N = FFullRecordCount;
    if (FLevelCount == 0) {
        // Without levels record r is the r-th, and good record g the g-th.
        auto identity = [](std::vector<qint32> &AList, int ACount) {
            ReserveBulk(AList, size_t(ACount));
            AList.resize(size_t(ACount));
            std::iota(AList.begin(), AList.end(), 0);
        };
        if (FRecordsPending)
            identity(FRecords, N);
        if (FOrderPending)
            identity(FSourceOrderIndexes, FGoodRecordCount);
        FRecordsPending = FOrderPending = false;
        return;
    }
    if (FRecordsPending) {
        ReserveBulk(FLeafScratch, size_t(N));
        FLeafScratch.resize(size_t(N));
        FillLeafOfRecords(N, FLeafScratch.data());
    }
    const qint32 *leafOf = FLeafScratch.data();
    if (FRecordsPending) {
        const TtvxSourceTreeLevel &leaf = Level(FLevelCount - 1);
        FNextOfLeaf.assign(leaf.FirstChild.begin(), leaf.FirstChild.end());
        qint32 *next = FNextOfLeaf.data();
        ReserveBulk(FRecords, size_t(N));
        FRecords.resize(size_t(N));
        qint32 *rec = FRecords.data();
        if (FOrderPending) {
            ReserveBulk(FSourceOrderIndexes, size_t(N));
            FSourceOrderIndexes.resize(size_t(N));
            qint32 *order = FSourceOrderIndexes.data();
            for (int r = 0; r < N; ++r) {
                const qint32 p = next[leafOf[r]]++;
                rec[p] = r;
                order[r] = p;
            }
        } else {
            for (int r = 0; r < N; ++r)
                rec[next[leafOf[r]]++] = r;
        }
    } else if (FOrderPending) {
        ReserveBulk(FSourceOrderIndexes, FRecords.size());
        FSourceOrderIndexes.resize(FRecords.size());
        for (size_t p = 0; p < FRecords.size(); ++p)
            FSourceOrderIndexes[size_t(FRecords[p])] = qint32(p);
    }
    FRecordsPending = FOrderPending = false;
}
