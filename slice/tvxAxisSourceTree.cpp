#include "slice/tvxAxisSourceTree.h"

#include "slice/tvxAxisContainer.h"
#include "slice/tvxSlice.h"

#include <algorithm>

TtvxAxisSourceTree::TtvxAxisSourceTree(TtvxAxisContainer *AAxisContainer) : FAxisContainer(AAxisContainer)
{
    ClearTree();
}

TtvxAxisSourceTree::~TtvxAxisSourceTree() = default;

void TtvxAxisSourceTree::ClearTree()
{
    FLevels.clear();
    FLevels.resize(1);
    FRecords.clear();
    FSourceOrderIndexes.clear();
    FFieldIndexOfLevel.clear();
    FLevelCount = 0;
    FGoodRecordCount = 0;
    FFullRecordCount = 0;
    FMeasuresCount = 0;
    FMeasuresLevel = -1;
    AFilled = false;
}

TtvxAxisField *TtvxAxisSourceTree::FieldOfLevel(int ALevel) const
{
    return FAxisContainer->Fields()->GetItem(FFieldIndexOfLevel[size_t(ALevel)]);
}

int TtvxAxisSourceTree::GoodIndexOf(int ARecIndex) const
{
    const TtvxSliceSource *src = FAxisContainer->Slice()->Source();
    return src ? src->GetGoodIndex(ARecIndex) : -1;
}

void TtvxAxisSourceTree::ReadMeasures()
{
    const TtvxMeasuresContainer *mc = FAxisContainer->Slice()->MeasuresContainer();
    if (mc && mc->Container() == FAxisContainer) {
        const int p = mc->Position();
        FMeasuresLevel = qint16(p == -1 || p > FLevelCount ? FLevelCount : p);
        FMeasuresCount = qint16(mc->Count());
    } else {
        FMeasuresLevel = -1;
        FMeasuresCount = 0;
    }
}

TtvxAxisTreeLevelPosType TtvxAxisSourceTree::GetLevelPosType(int i) const
{
    const int m = FMeasuresLevel;
    if (FLevelCount == 0)
        return m < 0 ? tvATLPT_WOMeasures_LastLevel : tvATLPT_WMeasures_BaseLevel_LastLevel;
    const bool last = i == FLevelCount - 1;
    if (m < 0)
        return last ? tvATLPT_WOMeasures_LastLevel : tvATLPT_WOMeasures_NotLastLevel;
    if (i == m - 1)
        return last ? tvATLPT_WMeasures_BaseLevel_LastLevel : tvATLPT_WMeasures_BaseLevel_NotLastLevel;
    if (last)
        return tvATLPT_WMeasures_NotBaseLevel_LastLevel;
    return i < m - 1 ? tvATLPT_WMeasures_NotBaseLevel_High_NotLastLevel
                     : tvATLPT_WMeasures_NotBaseLevel_Low_NotLastLevel;
}

void TtvxAxisSourceTree::PrepareLevel(int i)
{
    TtvxSourceTreeLevel &l = Level(i);
    l.FLevelPosType = GetLevelPosType(i);
    const int M = FMeasuresCount;
    const int A = FAxisContainer->GetCountAdditionalTotalFunctionsInLevel(i);
    // Lists per position type: self, total, additional total, measures, collapse.
    const int table[7][5] = {
        {1, 1, A, 0, 1}, {1, 0, 0, 0, 0}, {1, M, M * A, 0, 1}, {M, M, M * A, 0, M},
        {M, 0, 0, 0, 0}, {1, M, M * A, M, 1}, {1, 0, 0, M, 0},
    };
    const int *t = table[l.FLevelPosType];
    l.FPropSelfCount = qint16(t[0]);
    l.FPropTotalSelfCount = qint16(t[1]);
    l.FPropAdditionalTotalSelfCount = qint16(t[2]);
    l.FPropMeasuresCount = qint16(t[3]);
    l.FCanCollapseNodeMultiplier = t[4];
    l.FSizeCount = qint16(std::max(M, 1));
}

// Each list kind gets its count of lists, FFullNodeCount long; an added list copies the kind's
// first list when there was one, so that node states carry over to new measures.
void TtvxAxisSourceTree::ResizeLists(int i)
{
    TtvxSourceTreeLevel &l = Level(i);
    const size_t n = size_t(l.FFullNodeCount);
    auto fit = [n](auto &lists, int count, bool copyFirst) {
        const bool had = !lists.empty();
        const auto first = had ? lists.front() : typename std::decay_t<decltype(lists)>::value_type();
        lists.resize(size_t(count));
        for (auto &list : lists) {
            if (list.size() != n)
                list = (copyFirst && had && first.size() == n) ? first : typename std::decay_t<decltype(list)>(n, 0);
        }
    };
    fit(l.FPropSelf, l.FPropSelfCount, true);
    fit(l.FPropTotalSelf, l.FPropTotalSelfCount, true);
    fit(l.FPropAdditionalTotalSelf, l.FPropAdditionalTotalSelfCount, true);
    fit(l.FPropMeasures, l.FPropMeasuresCount, true);
    fit(l.FWidths, l.FSizeCount, false);
    fit(l.FHeights, l.FSizeCount, false);
    fit(l.FAdditionalTotalWidths, l.FPropAdditionalTotalSelfCount, false);
    fit(l.FAdditionalTotalHeights, l.FPropAdditionalTotalSelfCount, false);
}

// --- build ---

// The records are ordered by their level keys with a stable counting sort per level, deepest
// level first; one pass over the ordered records then opens a node wherever a key changes.
// Children thus come out in key order (groups, then values, Other last) and each leaf's
// records ascending.
void TtvxAxisSourceTree::BuildSourceTree()
{
    ClearTree();
    TtvxSlice *slice = FAxisContainer->Slice();
    FLevelCount = FAxisContainer->Fields()->Count();
    FFieldIndexOfLevel.resize(size_t(FLevelCount));
    FLevels.assign(size_t(FLevelCount + 1), TtvxSourceTreeLevel());
    for (int i = 0; i < FLevelCount; ++i) {
        FFieldIndexOfLevel[size_t(i)] = qint16(i);
        TtvxSliceField *f = FieldOfLevel(i)->SliceField();
        Level(i).FLevelType = f && f->HasGroups() ? tvATLT_HasGroup : tvATLT_Simple;
    }
    ReadMeasures();
    for (int i = -1; i < FLevelCount; ++i)
        PrepareLevel(i);
    Level(-1).FUseCollapsedFromSliceField = false;
    FFullRecordCount = slice->Active() ? slice->Source()->RecordCount() : 0;

    TtvxSourceTreeLevel &gt = Level(-1);
    gt.Key = {0};
    gt.NodeType = {tvATNT_SimpleValue};
    gt.Parent = {-1};
    gt.FirstChild = {0};
    gt.Count = {0};
    gt.FGoodNodeCount = gt.FFullNodeCount = 1;

    const int N = FFullRecordCount;
    if (N > 0 && FLevelCount == 0) {
        FRecords.resize(size_t(N));
        for (int r = 0; r < N; ++r)
            FRecords[size_t(r)] = r;
        gt.Count[0] = N;
    } else if (N > 0) {
        const int L = FLevelCount;
        std::vector<std::vector<qint32>> keys(static_cast<size_t>(L), std::vector<qint32>(static_cast<size_t>(N)));
        std::vector<int> groups(static_cast<size_t>(L), 0), keyRange(static_cast<size_t>(L), 1);
        std::vector<qint32> uv(static_cast<size_t>(N));
        for (int i = 0; i < L; ++i) {
            TtvxSliceField *f = FieldOfLevel(i)->SliceField();
            f->FillUVIndexes(N, uv.data());
            const bool grouped = Level(i).FLevelType == tvATLT_HasGroup;
            const int G = grouped ? f->GroupCount() : 0;
            // Group g keys as g, value v as G + v; the group of each value is looked up once.
            std::vector<qint32> groupOf;
            if (grouped) {
                groupOf.resize(size_t(std::max(f->UVCount(), 0)));
                for (size_t v = 0; v < groupOf.size(); ++v)
                    groupOf[v] = f->GetGroupIndexOfUV(int(v));
            }
            qint32 maxKey = 0;
            auto &k = keys[size_t(i)];
            for (int r = 0; r < N; ++r) {
                const qint32 v = std::max(uv[size_t(r)], 0);
                const qint32 g = size_t(v) < groupOf.size() ? groupOf[size_t(v)] : -1;
                k[size_t(r)] = g >= 0 && g < G ? g : G + v;
                maxKey = std::max(maxKey, k[size_t(r)]);
            }
            groups[size_t(i)] = G;
            keyRange[size_t(i)] = maxKey + 1;
        }
        std::vector<qint32> perm(static_cast<size_t>(N)), tmp(static_cast<size_t>(N));
        for (int r = 0; r < N; ++r)
            perm[size_t(r)] = r;
        std::vector<qint32> counts;
        for (int i = L - 1; i >= 0; --i) {
            const auto &k = keys[size_t(i)];
            counts.assign(size_t(keyRange[size_t(i)]) + 1, 0);
            for (qint32 r : perm)
                ++counts[size_t(k[size_t(r)]) + 1];
            for (size_t c = 1; c < counts.size(); ++c)
                counts[c] += counts[c - 1];
            for (qint32 r : perm)
                tmp[size_t(counts[size_t(k[size_t(r)])]++)] = r;
            perm.swap(tmp);
        }

        std::vector<qint32> cur(static_cast<size_t>(L), -1);
        for (int p = 0; p < N; ++p) {
            const qint32 r = perm[size_t(p)];
            int d = 0;
            if (p > 0) {
                const qint32 prev = perm[size_t(p - 1)];
                while (d < L && keys[size_t(d)][size_t(r)] == keys[size_t(d)][size_t(prev)])
                    ++d;
            }
            for (int i = d; i < L; ++i) {
                TtvxSourceTreeLevel &lv = Level(i);
                TtvxSourceTreeLevel &up = Level(i - 1);
                const qint32 parent = i == 0 ? 0 : cur[size_t(i - 1)];
                const qint32 idx = lv.NodeCount();
                if (up.Count[size_t(parent)] == 0)
                    up.FirstChild[size_t(parent)] = idx;
                ++up.Count[size_t(parent)];
                const qint32 key = keys[size_t(i)][size_t(r)];
                const int G = groups[size_t(i)];
                lv.Key.push_back(key < G ? key : key - G);
                lv.NodeType.push_back(key < G ? tvATNT_GroupValue : tvATNT_SimpleValue);
                lv.Parent.push_back(parent);
                lv.FirstChild.push_back(i == L - 1 ? p : -1);
                lv.Count.push_back(0);
                cur[size_t(i)] = idx;
            }
            ++Level(L - 1).Count[size_t(cur[size_t(L - 1)])];
        }
        FRecords.swap(perm);
    }
    for (int i = -1; i < FLevelCount; ++i) {
        TtvxSourceTreeLevel &l = Level(i);
        l.FFullNodeCount = l.NodeCount();
        l.FGoodNodeCount = i < 0 ? 1 : 0;
        ResizeLists(i);
    }
    AFilled = true;
}

// --- good records ---

void TtvxAxisSourceTree::IndexGoodRecords(bool AUseAxisLevels)
{
    Q_UNUSED(AUseAxisLevels); // no members levels yet: tree level i is field i either way
    TtvxSlice *slice = FAxisContainer->Slice();
    FGoodRecordCount = slice->Active() ? slice->Source()->GoodRecordCount() : 0;
    FSourceOrderIndexes.assign(size_t(FGoodRecordCount), 0);
    std::vector<qint32> &coord = FAxisContainer->CoordinateArray();
    coord.assign(size_t(FGoodRecordCount), 0);
    if (FLevelCount > 0 && FFullRecordCount > 0) {
        const bool all = FFullRecordCount == FGoodRecordCount;
        for (int i = -1; i < FLevelCount; ++i) {
            TtvxSourceTreeLevel &l = Level(i);
            l.FGoodNodeCount = 0;
            l.FCollapsedNodeCount = 0;
            l.Good.assign(size_t(l.NodeCount()), 0);
        }
        TtvxSourceTreeLevel &leaf = Level(FLevelCount - 1);
        qint32 n = 0;
        for (int j = 0; j < leaf.NodeCount(); ++j) {
            const qint32 from = leaf.FirstChild[size_t(j)];
            const qint32 to = from + leaf.Count[size_t(j)];
            for (qint32 p = from; p < to; ++p) {
                const qint32 r = FRecords[size_t(p)];
                const int g = all ? r : GoodIndexOf(r);
                if (g >= 0 && g < FGoodRecordCount) {
                    FSourceOrderIndexes[size_t(g)] = n++;
                    leaf.Good[size_t(j)] = 1;
                }
            }
            leaf.FGoodNodeCount += leaf.Good[size_t(j)];
        }
        for (int i = FLevelCount - 2; i >= -1; --i) {
            TtvxSourceTreeLevel &l = Level(i);
            const TtvxSourceTreeLevel &down = Level(i + 1);
            for (int c = 0; c < down.NodeCount(); ++c)
                if (down.Good[size_t(c)])
                    l.Good[size_t(down.Parent[size_t(c)])] = 1;
            const bool collapsed = i >= 0 && FieldOfLevel(i)->SliceField() && FieldOfLevel(i)->SliceField()->Collapsed();
            for (int j = 0; j < l.NodeCount(); ++j) {
                if (!l.Good[size_t(j)])
                    continue;
                ++l.FGoodNodeCount;
                if (i < 0)
                    continue;
                for (int m = 0; m < l.FCanCollapseNodeMultiplier && m < int(l.FPropSelf.size()); ++m) {
                    quint8 &b = l.FPropSelf[size_t(m)][size_t(j)];
                    if (l.FUseCollapsedFromSliceField)
                        b = collapsed ? quint8(b | tvxprop::Collapsed) : quint8(b & ~tvxprop::Collapsed);
                    if (b & tvxprop::Collapsed)
                        ++l.FCollapsedNodeCount;
                }
            }
        }
        for (int i = 0; i < FLevelCount - 1; ++i) {
            TtvxSourceTreeLevel &l = Level(i);
            l.FUseCollapsedFromSliceField = false;
            if (l.FCanCollapseNodeMultiplier > 0)
                if (TtvxSliceField *f = FieldOfLevel(i)->SliceField())
                    f->StoreCollapsed(l.FCanCollapseNodeMultiplier * l.FGoodNodeCount == l.FCollapsedNodeCount);
        }
        if (Level(-1).FGoodNodeCount == 0)
            Level(-1).FGoodNodeCount = Level(-1).FFullNodeCount = 1;
    } else {
        for (int g = 0; g < FGoodRecordCount; ++g)
            FSourceOrderIndexes[size_t(g)] = g;
    }
}

// --- measures ---

void TtvxAxisSourceTree::MeasuresChanged()
{
    if (!AFilled)
        return;
    ReadMeasures();
    for (int i = -1; i < FLevelCount; ++i) {
        PrepareLevel(i);
        ResizeLists(i);
        TtvxSourceTreeLevel &l = Level(i);
        l.FHiddenCount = 0;
        for (const auto *kind : {&l.FPropSelf, &l.FPropTotalSelf, &l.FPropAdditionalTotalSelf})
            for (const auto &list : *kind)
                for (quint8 b : list)
                    l.FHiddenCount += (b & tvxprop::HiddenByUser) ? 1 : 0;
    }
}

void TtvxAxisSourceTree::AndPropertyBits(quint8 AMask)
{
    for (auto &l : FLevels)
        for (auto *kind : {&l.FPropSelf, &l.FPropTotalSelf, &l.FPropAdditionalTotalSelf, &l.FPropMeasures})
            for (auto &list : *kind)
                for (quint8 &b : list)
                    b &= AMask;
}
