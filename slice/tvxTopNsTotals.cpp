#include "slice/tvxTopNsTotals.h"

#include "slice/tvxAxisContainer.h"
#include "slice/tvxAxisSourceTree.h"
#include "slice/tvxMeasureField.h"
#include "slice/tvxMeasuresContainer.h"
#include "slice/tvxSlice.h"
#include "slice/tvxSliceScript.h"

#include <algorithm>

bool TtvxTopNTotals::Plain(const TtvxSlice &ASlice, const TtvxMeasureField &AMeasure)
{
    const TtvxAgrFunc f = AMeasure.AgrFunc();
    if (!((f == af_Sum && AMeasure.SliceField()) || f == af_Count))
        return false;
    if ((AMeasure.UseDifferentAggForTotals() && AMeasure.AgrFuncForTotals() != f) || AMeasure.CalcTotalsOnTotals())
        return false;
    return !ASlice.MeasuresContainer()->SliceScript()->RunsInBuild();
}

bool TtvxTopNTotals::Take(TtvxSlice &ASlice, const TtvxAxisContainer &AAxis, int ALevel, int AMeasure)
{
    TtvxMeasuresContainer *mc = ASlice.MeasuresContainer();
    FIsCount = mc->GetMeasure(AMeasure)->AgrFunc() == af_Count;
    // Read before the leaves: the values' good records are the slice's at this moment.
    const TtvxCellMeasure *values = mc->MeasureValues(AMeasure);
    if (!values && !FIsCount)
        return false;
    const qint32 uvCount = values ? qint32(values->UVKinds.size()) - 1 : 0;
    // Some value of the field is not plain (a record without an entry is checked below).
    for (qint32 uv = 0; uv < uvCount; ++uv)
        if (values->UVKinds[size_t(uv)] != 2 && !(FIsCount && values->UVKinds[size_t(uv)] == 1))
            return false;
    const int good = ASlice.GoodRecordCount();
    if (good > 0 && AAxis.AxisTreeLevel(AAxis.LevelCount() - 1).Count() == 0)
        return false; // records without a leaf: left to the cells
    FRecordNodes.Prepare(AAxis, ALevel, good);
    // A slot past the level's nodes for a key without a leaf (no record has one).
    const size_t nodes = size_t(AAxis.AxisTreeLevel(ALevel).Count()) + 1;
    const qint32 *index = FRecordNodes.Index();
    const qint32 *table = FRecordNodes.Table().data();
    auto nodeOf = [&](int g) { return size_t(table[index[g]]); };
    if (FIsCount) { // a count of records, or of values where every record has one
        FCountOfNode.assign(nodes, 0);
        qint64 *counts = FCountOfNode.data();
        const qint32 *uvOf = values ? values->UVOfRecord.data() : nullptr;
        for (int g = 0; g < good; ++g) {
            if (uvOf && uvOf[g] >= uvCount)
                return false;
            ++counts[nodeOf(g)];
        }
        Collect(AAxis, ALevel);
        return true;
    }
    // The cells add in record order from the first value on; starting from 0 instead changes only
    // the sign of a zero sum, which ranks equal.
    FSumOfNode.assign(nodes, 0.0);
    FHasSum.assign((nodes + 63) / 64, 0);
    double *sums = FSumOfNode.data();
    quint64 *has = FHasSum.data();
    const qint32 *uvOf = values->UVOfRecord.data();
    const double *doubles = values->UVDoubles.data();
    constexpr int Ahead = 16; // records whose value and node are asked for ahead of their use
    for (int g = 0; g < good; ++g) {
        if (g + Ahead < good) {
            __builtin_prefetch(doubles + uvOf[g + Ahead]);
            __builtin_prefetch(sums + nodeOf(g + Ahead), 1);
        }
        const qint32 uv = uvOf[g];
        if (uv >= uvCount)
            return false;
        const size_t node = nodeOf(g);
        sums[node] += doubles[uv];
        has[node >> 6] |= quint64(1) << (node & 63);
    }
    Collect(AAxis, ALevel);
    return true;
}

void TtvxRecordNodes::Prepare(const TtvxAxisContainer &AAxis, int ALevel, int AGood)
{
    const int last = AAxis.LevelCount() - 1;
    const TtvxAxisTreeLevel &leaves = AAxis.AxisTreeLevel(last);
    const qint32 none = AAxis.AxisTreeLevel(ALevel).Count();
    FCount = std::max(AGood, 0);
    // Every leaf's ancestor on the level.
    FNodeOfLeaf.resize(size_t(leaves.Count()));
    for (qint32 k = 0; k < leaves.Count(); ++k) {
        qint32 node = k;
        for (int l = last; l > ALevel; --l)
            node = AAxis.AxisTreeLevel(l).Nodes[size_t(node)].IndParent;
        FNodeOfLeaf[size_t(k)] = node;
    }
    if (AAxis.LeavesFromSourceCurrent()) {
        const TtvxAxisSourceTree &st = *AAxis.AxisSourceTree();
        FTable.resize(size_t(st.KeyCount()));
        for (qint32 k = 0; k < st.KeyCount(); ++k) {
            const qint32 leaf = st.LeafOfKey(k);
            FTable[size_t(k)] = leaf >= 0 && leaf < leaves.Count() ? FNodeOfLeaf[size_t(leaf)] : none;
        }
        FIndex = st.KeyOfRecords();
        return;
    }
    if (FLeafOfRecord.size() < size_t(AGood))
        FLeafOfRecord.resize(size_t(AGood));
    AAxis.FillLeafOfGoodRecords(AGood, FLeafOfRecord.data());
    FTable.swap(FNodeOfLeaf);
    FIndex = FLeafOfRecord.data();
}

void TtvxRecordNodes::Release()
{
    for (auto *list : {&FTable, &FNodeOfLeaf, &FLeafOfRecord}) {
        list->clear();
        list->shrink_to_fit();
    }
    FIndex = nullptr;
    FCount = 0;
}

// The nodes that hold records, with their parents and totals.
void TtvxTopNTotals::Collect(const TtvxAxisContainer &AAxis, int ALevel)
{
    const TtvxAxisTreeLevel &level = AAxis.AxisTreeLevel(ALevel);
    for (auto *list : {&FNodes, &FParents})
        list->clear();
    FSums.clear();
    FCounts.clear();
    for (qint32 j = 0; j < level.Count(); ++j) {
        if (FIsCount ? FCountOfNode[size_t(j)] == 0 : !((FHasSum[size_t(j) >> 6] >> (j & 63)) & 1))
            continue;
        FNodes.push_back(j);
        FParents.push_back(level.Nodes[size_t(j)].IndParent);
        if (FIsCount)
            FCounts.push_back(FCountOfNode[size_t(j)]);
        else
            FSums.push_back(FSumOfNode[size_t(j)]);
    }
}
