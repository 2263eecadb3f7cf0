#include "slice/tvxAxisContainer.h"

#include "slice/tvxAggregates.h"
#include "slice/tvxMeasureField.h"
#include "slice/tvxMeasuresContainer.h"
#include "slice/tvxRecordBuffer.h"
#include "slice/tvxSlice.h"

#include "platform/rtl/Parallel.h"

#include <algorithm>

// --- construction ---

TtvxAxisContainer::TtvxAxisContainer(TtvxSlice *ASlice, TtvxRegionOfField ARegion)
    : TtvxFieldsContainer(ASlice, ARegion), FAxisSourceTree(std::make_unique<TtvxAxisSourceTree>(this)),
      FAxisSortTree(std::make_unique<TtvxAxisSortTree>(this)),
      FVisibleAxisNodes(std::make_unique<TtvxVisibleAxisNodes>(this))
{
    const TtvxAxisDefaultSettings *d =
        ARegion == rf_CapXAx ? ASlice->Settings()->XAxisSettings() : ASlice->Settings()->YAxisSettings();
    FGrandTotalPosition = d->GrandTotalPosition();
    FShowTotalAs = d->ShowTotalAs();
}

TtvxAxisContainer::~TtvxAxisContainer()
{
    FFields->Clear();
}

TtvxAxisContainer *TtvxAxisContainer::OtherAxis() const
{
    return FSlice->XAxisContainer() == this ? FSlice->YAxisContainer() : FSlice->XAxisContainer();
}

void TtvxAxisContainer::ApplyAxisKind(TtvxChangesInSlice AKinds)
{
    FSlice->ApplyChanges(AKinds);
}

// --- settings ---

void TtvxAxisContainer::SetGrandTotalPosition(TtvxTotalPosition Value)
{
    if (Value == FGrandTotalPosition)
        return;
    FSlice->StartChange();
    FGrandTotalPosition = Value;
    ApplyAxisKind({FRegion == rf_CapXAx ? chs_XTotalPosition : chs_YTotalPosition});
}

void TtvxAxisContainer::SetUseGrandTotalPositionFromMeasure(bool Value)
{
    if (Value == FUseGrandTotalPositionFromMeasure)
        return;
    FSlice->StartChange();
    FUseGrandTotalPositionFromMeasure = Value;
    ApplyAxisKind({FRegion == rf_CapXAx ? chs_XTotalPosition : chs_YTotalPosition});
}

void TtvxAxisContainer::SetAxisType(TtvxAxisType Value)
{
    if (Value == FAxisType)
        return;
    FSlice->StartChange();
    FAxisType = Value;
    ApplyAxisKind({FRegion == rf_CapXAx ? chs_XAxisType : chs_YAxisType});
}

void TtvxAxisContainer::SetShowTotalAs(TtvxShowTotalAs Value)
{
    if (Value == FShowTotalAs)
        return;
    FSlice->StartChange();
    FShowTotalAs = Value;
    ApplyAxisKind({FRegion == rf_CapXAx ? chs_XAxis : chs_YAxis});
}

void TtvxAxisContainer::SetDefaultTypeSort(TtvxTypeSortAxis Value)
{
    if (Value == md_tsa_ByAxisValue && Value == FDefaultTypeSort)
        return;
    FSlice->StartChange();
    FDefaultTypeSort = Value;
    if (Value != md_tsa_ByAxisValue) {
        TtvxAxisContainer *other = OtherAxis();
        const bool x = FRegion == rf_CapXAx;
        const int cell = x ? FSlice->SelectedRow() : FSlice->SelectedCol();
        const int at = x ? FSlice->SelectedRowAdditionalTotal() : FSlice->SelectedColAdditionalTotal();
        if (Value == md_tsa_BySelected && cell >= 0 && cell < other->CellsCount())
            other->RecordSortKey(qint16(FSlice->SelectedMeasure()), other->LevelOfCell(cell),
                                 other->IndexInLevelOfCell(cell), qint16(at));
        else
            other->RecordSortKey(qint16(FSlice->SelectedMeasure()), -1, -1, -1);
    }
    if (FRegion == rf_CapXAx)
        ApplyAxisKind({chs_YAxis, chs_XTypeSort});
    else
        ApplyAxisKind({chs_XAxis, chs_YTypeSort});
}

void TtvxAxisContainer::RecordSortKey(qint16 AMeasure, qint16 ALevel, qint32 AIndexInLevel, qint16 AAdditionalTotal)
{
    FSelectedMeasureIndex = AMeasure;
    FSelectedLevelIndex = ALevel;
    FSelectedIndexInLevel = AIndexInLevel;
    FSelectedAdditionalTotalIndex = AAdditionalTotal;
}

void TtvxAxisContainer::SetAdditionalGrandTotalFunctions(TtvxSetAgrFunc Value)
{
    if (Value == FAdditionalGrandTotalFunctions)
        return;
    FSlice->StartChange();
    FAdditionalGrandTotalFunctions = Value;
    FCountAdditionalGrandTotalFunctions = qint16(Value.Count());
    ApplyAxisKind({chs_CapMeasures, FRegion == rf_CapXAx ? chs_CapXAxis : chs_CapYAxis});
}

void TtvxAxisContainer::SetAdditionalGrandTotalScriptFunction(const QString &Value)
{
    if (Value == FAdditionalGrandTotalScriptFunction)
        return;
    FSlice->StartChange();
    FAdditionalGrandTotalScriptFunction = Value;
    ApplyAxisKind({chs_CapMeasures, FRegion == rf_CapXAx ? chs_CapXAxis : chs_CapYAxis});
}

TtvxAgrFunc TtvxAxisContainer::GetAdditionalGrandTotalFunction(qint16 AAdditionalTotalIndex) const
{
    int rank = 0;
    for (int f = af_None; f <= af_FormulaDetail; ++f)
        if (FAdditionalGrandTotalFunctions.Contains(TtvxAgrFunc(f)) && rank++ == AAdditionalTotalIndex)
            return TtvxAgrFunc(f);
    return af_None;
}

qint16 TtvxAxisContainer::GetCountAdditionalTotalFunctionsInLevel(int ALevel) const
{
    if (ALevel < 0)
        return FCountAdditionalGrandTotalFunctions;
    const int fi = ALevel < FAxisSourceTree->LevelCount() ? FAxisSourceTree->FieldIndexOfLevel(ALevel) : ALevel;
    return fi >= 0 && fi < FFields->Count() ? FFields->GetItem(fi)->CountAdditionalTotalFunctions() : 0;
}

TtvxAgrFunc TtvxAxisContainer::GetAdditionalTotalFunctionInLevel(int ALevel, qint16 AAdditionalTotalIndex) const
{
    if (ALevel < 0)
        return GetAdditionalGrandTotalFunction(AAdditionalTotalIndex);
    const int fi = FAxisSourceTree->FieldIndexOfLevel(ALevel);
    return fi >= 0 && fi < FFields->Count() ? FFields->GetItem(fi)->GetAdditionalTotalFunction(AAdditionalTotalIndex)
                                             : af_None;
}

// --- axis tree ---

void TtvxAxisContainer::ClearAxisTree(bool AKeepLevels)
{
    Q_UNUSED(AKeepLevels); // the level records are rebuilt from the source tree either way
    if (TtvxMeasuresContainer *mc = FSlice->MeasuresContainer())
        mc->ClearCells();
    FVisibleAxisNodes->Clear();
    FAxisSortTree->Reset();
    // The levels' node lists go aside with their storage, for the next build to refill.
    if (FAxisTreeSpare.size() < FAxisTree.size())
        FAxisTreeSpare.resize(FAxisTree.size());
    for (size_t i = 0; i < FAxisTree.size(); ++i) {
        TtvxAxisTreeLevel &from = FAxisTree[i], &to = FAxisTreeSpare[i];
        if (to.Nodes.capacity() < from.Nodes.capacity())
            to.Nodes.swap(from.Nodes);
        if (to.IndexInLastLevel.capacity() < from.IndexInLastLevel.capacity())
            to.IndexInLastLevel.swap(from.IndexInLastLevel);
    }
    FAxisTree.clear();
    // The cell lists keep their length (no cell is read while FCellsCount is 0): the next build
    // overwrites every entry without filling them first.
    FLevelCount = FRealLevelCount = FVisibleLevelCount = 0;
    FCellsCount = 0;
    FMeasuresLevel = FMeasuresLevelVisibleIndex = -1;
}

void TtvxAxisContainer::ReleaseStorage()
{
    ClearAxisTree(false);
    ClearCoordinate();
    AxisSourceTree()->ReleaseStorage();
    auto drop = [](auto &AStorage) { std::decay_t<decltype(AStorage)>().swap(AStorage); };
    drop(FAxisTreeSpare);
    drop(FAxisIndexScratch);
    drop(FLeafRun);
    drop(FIndexInLevel);
    drop(FIndexOfParent);
    drop(FLevelOf);
}

void TtvxAxisContainer::BuildAxisTree(bool AKeepLevels)
{
    ClearAxisTree(AKeepLevels);
    const TtvxAxisSourceTree *st = FAxisSourceTree.get();
    const int L = st->LevelCount();
    SetUpAxisLevels();
    const bool build = L > 0 && st->FullRecordCount() > 0 && st->Filled();
    for (int i = -1; i < L; ++i)
        if (!build || i < 0)
            FAxisTree[size_t(i + 1)].Nodes.clear();
    FAxisTree[0].Nodes.push_back({0, -1, -1, -1});
    // Without levels every coordinate is 0: the list is written when first read, like the runs
    // of leaves whose records are all good.
    FCoordinatePending = L == 0;
    const size_t goodCount = size_t(std::max(st->GoodRecordCount(), 0));
    FLeavesFromSource = false;
    qint32 written = 0; // coordinates written; the rest are zeroed
    if (build)
        written = WriteCoordinatesOfLeaves(AddGoodNodes(), goodCount);
    if (!FCoordinatePending) {
        FCoordinate.resize(goodCount);
        std::fill(FCoordinate.begin() + std::min<qint64>(written, qint64(FCoordinate.size())), FCoordinate.end(), 0);
    }
    NumberCells();
    FAxisSortTree->BuildSortTree();
}

// One axis level a source level, with the source's kinds; the node lists keep the storage of the
// last build's levels.
void TtvxAxisContainer::SetUpAxisLevels()
{
    const TtvxAxisSourceTree *st = FAxisSourceTree.get();
    const int L = st->LevelCount();
    FLevelCount = qint16(L);
    FMeasuresLevel = st->MeasuresLevel();
    FRealLevelCount = qint16(L + (FMeasuresLevel >= 0 ? 1 : 0));
    FVisibleLevelCount = FRealLevelCount;
    FNoFields = L == 0;
    FAxisTree.assign(size_t(L + 1), TtvxAxisTreeLevel());
    for (int i = -1; i < L; ++i) {
        TtvxAxisTreeLevel &al = FAxisTree[size_t(i + 1)];
        if (size_t(i + 1) < FAxisTreeSpare.size()) {
            // The lists come back with their old length: each is emptied or overwritten below.
            TtvxAxisTreeLevel &spare = FAxisTreeSpare[size_t(i + 1)];
            al.Nodes.swap(spare.Nodes);
            al.IndexInLastLevel.swap(spare.IndexInLastLevel);
        }
        const TtvxSourceTreeLevel &sl = st->Level(i);
        al.RegionFieldIndex = st->FieldIndexOfLevel(i);
        al.LevelPosType = sl.FLevelPosType;
        al.LevelType = sl.FLevelType;
        al.GSubLevelVisible = sl.FGSubLevelVisible;
        al.Visible = true;
        if (i >= 0 && sl.FLevelType != tvATLT_SubGroup) {
            al.HasGroups = sl.FLevelType == tvATLT_HasGroup;
            al.IsGroupMembers = false;
        }
    }
}

// Good source nodes keep their depth-first order, so each parent's children stay contiguous.
// A level whose nodes are all good maps each node to itself and keeps no map (FAxisIndexScratch
// holds the others'); the answer tells which levels do.
std::vector<char> TtvxAxisContainer::AddGoodNodes()
{
    const TtvxAxisSourceTree *st = FAxisSourceTree.get();
    const int L = st->LevelCount();
    std::vector<std::vector<qint32>> &axisIndex = FAxisIndexScratch;
    if (axisIndex.size() < size_t(L))
        axisIndex.resize(size_t(L));
    std::vector<char> identity(static_cast<size_t>(L), 0);
    for (int i = 0; i < L; ++i) {
        const TtvxSourceTreeLevel &sl = st->Level(i);
        TtvxAxisTreeLevel &al = FAxisTree[size_t(i + 1)];
        TtvxAxisTreeLevel &up = FAxisTree[size_t(i)];
        const int count = sl.NodeCount();
        const bool allGood = int(sl.Good.size()) >= count && sl.FGoodNodeCount == count &&
                             std::find(sl.Good.begin(), sl.Good.begin() + count, quint8(0)) == sl.Good.begin() + count;
        identity[size_t(i)] = allGood;
        const bool upIdentity = i > 0 && identity[size_t(i - 1)];
        ReserveBulk(al.Nodes, size_t(sl.FGoodNodeCount));
        if (allGood && (i == 0 || upIdentity)) {
            AddEveryNodeAsItself(i);
            continue;
        }
        al.Nodes.clear();
        if (allGood) {
            for (int j = 0; j < count; ++j) {
                const qint32 parent = i == 0 ? 0
                                      : upIdentity ? sl.Parent[size_t(j)]
                                                   : axisIndex[size_t(i - 1)][size_t(sl.Parent[size_t(j)])];
                al.Nodes.push_back({j, parent, -1, -1});
                TtvxAxisTreeNode &p = up.Nodes[size_t(parent)];
                if (p.IndFirst == -1)
                    p.IndFirst = j;
                p.IndLast = j;
            }
            continue;
        }
        auto &map = axisIndex[size_t(i)];
        ReserveBulk(map, size_t(count));
        map.assign(size_t(count), -1);
        for (int j = 0; j < count; ++j) {
            if (j >= int(sl.Good.size()) || !sl.Good[size_t(j)])
                continue;
            const qint32 parent = i == 0 ? 0
                                  : upIdentity ? sl.Parent[size_t(j)]
                                               : axisIndex[size_t(i - 1)][size_t(sl.Parent[size_t(j)])];
            const qint32 idx = al.Count();
            al.Nodes.push_back({j, parent, -1, -1});
            TtvxAxisTreeNode &p = up.Nodes[size_t(parent)];
            if (p.IndFirst == -1)
                p.IndFirst = idx;
            p.IndLast = idx;
            map[size_t(j)] = idx;
        }
    }
    return identity;
}

// Every node of level ALevel good, and so every node above: node j stands for source node j and
// its parent for the source parent; the parents' child ranges are their source ranges (children
// are contiguous). Every node is overwritten: the list is only sized.
void TtvxAxisContainer::AddEveryNodeAsItself(int ALevel)
{
    const TtvxAxisSourceTree *st = FAxisSourceTree.get();
    const TtvxSourceTreeLevel &sl = st->Level(ALevel);
    TtvxAxisTreeLevel &al = FAxisTree[size_t(ALevel + 1)];
    TtvxAxisTreeLevel &up = FAxisTree[size_t(ALevel)];
    const int count = sl.NodeCount();
    const qint32 *parentOf = sl.Parent.data();
    al.Nodes.resize(size_t(count));
    TtvxAxisTreeNode *out = al.Nodes.data();
    for (int j = 0; j < count; ++j)
        out[j] = {j, ALevel == 0 ? 0 : parentOf[j], -1, -1};
    const TtvxSourceTreeLevel &sup = st->Level(ALevel - 1);
    TtvxAxisTreeNode *ups = up.Nodes.data();
    for (qint32 p = 0; p < up.Count(); ++p)
        if (sup.Count[size_t(p)] > 0) {
            ups[p].IndFirst = sup.FirstChild[size_t(p)];
            ups[p].IndLast = sup.FirstChild[size_t(p)] + sup.Count[size_t(p)] - 1;
        }
}

// Good records in tree order: the n-th one lies in leaf FCoordinate[n]. AIdentity tells the levels
// whose nodes are their source nodes; the answer is the count of coordinates written.
qint32 TtvxAxisContainer::WriteCoordinatesOfLeaves(const std::vector<char> &AIdentity, size_t AGoodCount)
{
    const TtvxAxisSourceTree *st = FAxisSourceTree.get();
    const int L = st->LevelCount();
    const TtvxSourceTreeLevel &leaf = st->Level(L - 1);
    const bool all = st->FullRecordCount() == st->GoodRecordCount();
    qint32 n = 0;
    const bool leafIdentity = AIdentity[size_t(L - 1)];
    if (all && leafIdentity) {
        // Every record of every leaf is good: the coordinates are the leaves' runs, written
        // when first read.
        FCoordinatePending = true;
        FLeavesFromSource = st->KnowsLeafOfRecords();
        FLeavesSerial = st->BuildSerial();
    } else {
        FCoordinate.resize(AGoodCount);
    }
    // Counted good records per leaf (under a top-N filter) give the runs as well.
    const qint32 *goodOfLeaf = st->GoodCountOfLeaves();
    for (int j = 0; j < leaf.NodeCount() && !FCoordinatePending; ++j) {
        const qint32 a = leafIdentity ? j : FAxisIndexScratch[size_t(L - 1)][size_t(j)];
        if (a < 0)
            continue;
        const qint32 from = leaf.FirstChild[size_t(j)];
        if (all || goodOfLeaf) {
            // Every record of the leaf is good (or their count is known): its run of
            // coordinates is the leaf itself.
            const qint32 good = all ? leaf.Count[size_t(j)] : goodOfLeaf[j];
            const qint32 run = qint32(std::min<qint64>(good, qint64(FCoordinate.size()) - n));
            std::fill(FCoordinate.begin() + n, FCoordinate.begin() + n + run, a);
            n += run;
            continue;
        }
        for (qint32 p = from; p < from + leaf.Count[size_t(j)]; ++p) {
            const qint32 r = st->Records()[size_t(p)];
            const int g = all ? r : st->GoodIndexOf(r);
            if (g >= 0 && size_t(n) < FCoordinate.size())
                FCoordinate[size_t(n++)] = a;
        }
    }
    return n;
}

// Cells: the grand total, then every node depth-first in pre-order.
void TtvxAxisContainer::NumberCells()
{
    const int L = FLevelCount;
    FCellsCount = 0;
    for (const auto &al : FAxisTree)
        FCellsCount += al.Count();
    ReserveBulk(FLevelOf, size_t(FCellsCount));
    ReserveBulk(FIndexInLevel, size_t(FCellsCount));
    ReserveBulk(FIndexOfParent, size_t(FCellsCount));
    // The walk below reaches every node (each lies in its parent's child range), so it writes
    // every entry of these lists: they are only sized here.
    FLevelOf.resize(size_t(FCellsCount));
    FIndexInLevel.resize(size_t(FCellsCount));
    FIndexOfParent.resize(size_t(FCellsCount));
    qint32 total = 0;
    for (auto &al : FAxisTree) {
        ReserveBulk(al.IndexInLastLevel, size_t(al.Count()));
        al.IndexInLastLevel.resize(size_t(al.Count()));
        total += al.Count();
        al.CountWithTotals = total;
    }
    struct Item { int level; qint32 index; qint32 parentCell; };
    std::vector<Item> stack{{-1, 0, -1}};
    qint32 next = 0;
    while (!stack.empty()) {
        const Item it = stack.back();
        stack.pop_back();
        const qint32 cell = next++;
        FLevelOf[size_t(cell)] = qint16(it.level);
        FIndexInLevel[size_t(cell)] = it.index;
        FIndexOfParent[size_t(cell)] = it.parentCell;
        TtvxAxisTreeLevel &al = FAxisTree[size_t(it.level + 1)];
        al.IndexInLastLevel[size_t(it.index)] = cell;
        const TtvxAxisTreeNode &node = al.Nodes[size_t(it.index)];
        if (node.IndFirst < 0 || it.level + 1 >= L)
            continue;
        if (it.level + 2 == L) {
            // Leaf children: numbered in place, they have no children to walk.
            TtvxAxisTreeLevel &leaves = FAxisTree[size_t(L)];
            for (qint32 c = node.IndFirst; c <= node.IndLast; ++c) {
                const qint32 leafCell = next++;
                FLevelOf[size_t(leafCell)] = qint16(L - 1);
                FIndexInLevel[size_t(leafCell)] = c;
                FIndexOfParent[size_t(leafCell)] = cell;
                leaves.IndexInLastLevel[size_t(c)] = leafCell;
            }
            continue;
        }
        for (qint32 c = node.IndLast; c >= node.IndFirst; --c)
            stack.push_back({it.level + 1, c, cell});
    }
}

void TtvxAxisContainer::MeasuresChanged()
{
    FAxisSourceTree->MeasuresChanged();
    SyncMeasuresLevel();
}

void TtvxAxisContainer::SyncMeasuresLevel()
{
    if (!HasAxisTree())
        return;
    const TtvxAxisSourceTree *st = FAxisSourceTree.get();
    FMeasuresLevel = st->MeasuresLevel();
    FRealLevelCount = qint16(FLevelCount + (FMeasuresLevel >= 0 ? 1 : 0));
    for (int i = -1; i < FLevelCount && i < st->LevelCount(); ++i)
        FAxisTree[size_t(i + 1)].LevelPosType = st->Level(i).FLevelPosType;
}

void TtvxAxisContainer::WriteCoordinate() const
{
    FCoordinatePending = false;
    FCoordinate.resize(size_t(std::max(FAxisSourceTree->GoodRecordCount(), 0)));
    if (FLevelCount == 0) {
        std::fill(FCoordinate.begin(), FCoordinate.end(), 0);
        return;
    }
    const TtvxSourceTreeLevel &leaf = FAxisSourceTree->Level(FLevelCount - 1);
    qint64 n = 0;
    const qint64 size = qint64(FCoordinate.size());
    for (int j = 0; j < leaf.NodeCount() && n < size; ++j) {
        const qint64 run = std::min<qint64>(leaf.Count[size_t(j)], size - n);
        std::fill(FCoordinate.begin() + n, FCoordinate.begin() + n + run, j);
        n += run;
    }
    std::fill(FCoordinate.begin() + n, FCoordinate.end(), 0);
}

const qint32 *TtvxAxisContainer::LeafOfGoodRecordsInPlace() const
{
    return LeavesFromSourceCurrent() ? FAxisSourceTree->LeafOfRecordsInPlace() : nullptr;
}

bool TtvxAxisContainer::LeavesFromSourceCurrent() const
{
    const TtvxAxisSourceTree *st = FAxisSourceTree.get();
    return FLeavesFromSource && st->KnowsLeafOfRecords() && FLeavesSerial == st->BuildSerial() &&
           st->GoodRecordCount() == st->FullRecordCount();
}

void TtvxAxisContainer::FillLeafOfGoodRecords(int AGoodCount, qint32 *AOut) const
{
    if (AGoodCount <= 0)
        return;
    const TtvxAxisSourceTree *st = FAxisSourceTree.get();
    if (LeavesFromSourceCurrent()) {
        const int n = std::min(AGoodCount, st->FullRecordCount());
        st->FillLeafOfRecords(n, AOut);
        std::fill(AOut + n, AOut + AGoodCount, 0);
        return;
    }
    if (FLevelCount == 0) {
        // Only the grand total: every coordinate is 0 (the blocks' pages are first written by
        // their own threads).
        RunInBlocks(AGoodCount, RecordBlockRecords(),
                    [AOut](qint64 AFrom, qint64 ATo) { std::fill(AOut + AFrom, AOut + ATo, 0); });
        return;
    }
    const std::vector<qint32> &order = st->SourceOrderIndexes();
    const std::vector<qint32> &coordinate = Coordinate();
    const int ordered = std::clamp(int(order.size()), 0, AGoodCount);
    for (int g = 0; g < ordered; ++g) {
        const qint32 n = order[size_t(g)];
        AOut[g] = size_t(n) < coordinate.size() ? coordinate[size_t(n)] : 0;
    }
    std::fill(AOut + ordered, AOut + AGoodCount, 0);
}

// --- state bytes ---

namespace {

// A state byte, or a scratch byte for one that does not exist: marks set there go nowhere.
quint8 &byteOr(quint8 *AByte, quint8 &AScratch)
{
    AScratch = 0;
    return AByte ? *AByte : AScratch;
}

} // namespace

quint8 *TtvxAxisContainer::SelfByte(int ALevel, qint32 AIndex, int AList)
{
    TtvxSourceTreeLevel &sl = FAxisSourceTree->Level(ALevel);
    const qint32 src = AxisTreeLevel(ALevel).Nodes[size_t(AIndex)].SSelfNode;
    if (AList >= int(sl.FPropSelf.size()) || size_t(src) >= sl.FPropSelf[size_t(AList)].size())
        return nullptr;
    return &sl.FPropSelf[size_t(AList)][size_t(src)];
}

quint8 *TtvxAxisContainer::TotalByte(int ALevel, qint32 AIndex, int AList)
{
    TtvxSourceTreeLevel &sl = FAxisSourceTree->Level(ALevel);
    const qint32 src = AxisTreeLevel(ALevel).Nodes[size_t(AIndex)].SSelfNode;
    if (AList >= int(sl.FPropTotalSelf.size()) || size_t(src) >= sl.FPropTotalSelf[size_t(AList)].size())
        return nullptr;
    return &sl.FPropTotalSelf[size_t(AList)][size_t(src)];
}

quint8 TtvxAxisContainer::SelfBits(int ALevel, qint32 AIndex, int AList)
{
    const quint8 *b = SelfByte(ALevel, AIndex, AList);
    return b ? *b : 0;
}

quint8 TtvxAxisContainer::TotalBits(int ALevel, qint32 AIndex, int AList)
{
    const quint8 *b = TotalByte(ALevel, AIndex, AList);
    return b ? *b : 0;
}

TtvxTotalPosition TtvxAxisContainer::TotalPositionOfLevel(int ALevel) const
{
    if (ALevel < 0)
        return FGrandTotalPosition;
    return FFields->GetItem(FAxisSourceTree->FieldIndexOfLevel(ALevel))->TotalPosition();
}

bool TtvxAxisContainer::NodeIsCollapsedLeafLike(int ALevel, qint32 AIndex)
{
    const quint8 self = SelfBits(ALevel, AIndex);
    const qint32 src = SourceNodeOf(ALevel, AIndex);
    const quint8 type = FAxisSourceTree->Level(ALevel).NodeType[size_t(src)];
    return (self & tvxprop::Collapsed) && type != tvATNT_EmptyValue &&
           !(type == tvATNT_GroupValue && (self & tvxprop::GroupExpanded));
}

// --- visible cells ---

// A value that leaves its row or column empty: unassigned, null, or a non-text zero.
static bool IsEmptyValue(const Variant &AValue)
{
    if (AValue.IsNullOrEmpty())
        return true;
    if (AValue.VarType() == varOleStr || AValue.VarType() == varString)
        return false;
    try {
        return AValue.AsDouble() == 0;
    } catch (...) {
        return false; // a value that is no number is something
    }
}

void TtvxAxisContainer::HideZeros()
{
    FAxisSourceTree->AndPropertyBits(quint8(~tvxprop::HiddenAsEmpty));
    const TtvxMeasuresContainer *mc = FSlice->MeasuresContainer();
    TtvxAxisContainer *other = OtherAxis();
    if (!mc || !other || mc->IsCleared() || !HasAxisTree() || !other->HasAxisTree())
        return;
    const bool here = mc->Container() == this;
    if (!here && mc->Container() != other)
        return; // measures on the page: nothing is marked
    const bool thisIsBase = mc->BaseContainer() == this;
    // Every cell of the other axis, totals included, for measure m.
    auto nodeIsEmpty = [&](int l, qint32 i, int m) {
        Variant v;
        for (int ol = -1; ol < other->LevelCount(); ++ol)
            for (qint32 oi = 0; oi < other->AxisTreeLevel(ol).Count(); ++oi) {
                const bool stored = thisIsBase ? mc->GetCell(l, ol, m, oi, i, v) : mc->GetCell(ol, l, m, i, oi, v);
                if (stored && !IsEmptyValue(v))
                    return false;
            }
        return true;
    };
    auto mark = [](std::vector<std::vector<quint8>> &lists, size_t list, qint32 src) {
        if (list < lists.size() && size_t(src) < lists[list].size())
            lists[list][size_t(src)] |= tvxprop::HiddenAsEmpty;
    };
    const int base = FMeasuresLevel - 1;
    for (int l = 0; l < FLevelCount; ++l) {
        TtvxSourceTreeLevel &sl = FAxisSourceTree->Level(l);
        for (qint32 i = 0; i < AxisTreeLevel(l).Count(); ++i) {
            const qint32 src = SourceNodeOf(l, i);
            if (!here) {
                bool empty = true;
                for (int m = 0; m < mc->Count() && empty; ++m)
                    if (mc->GetMeasure(m)->Visible())
                        empty = nodeIsEmpty(l, i, m);
                if (empty)
                    mark(sl.FPropSelf, 0, src);
                continue;
            }
            for (int m = 0; m < mc->Count(); ++m) {
                if (!mc->GetMeasure(m)->Visible() || !nodeIsEmpty(l, i, m))
                    continue;
                if (l < base)
                    mark(sl.FPropTotalSelf, size_t(m), src);
                else if (l == base)
                    mark(sl.FPropMeasures, size_t(m), src);
                else
                    mark(sl.FPropSelf, size_t(m), src);
            }
        }
    }
}

void TtvxAxisContainer::UpdateVisibleCells()
{
    const bool hide = FRegion == rf_CapXAx ? FSlice->HideColZeros() : FSlice->HideRowZeros();
    if (hide)
        HideZeros();
    if (FMeasuresLevel >= 0)
        FillVisibleWithMeasures();
    else
        FillVisibleWithoutMeasures();
    FVisibleAxisNodes->BuildVisibleIndex();
    FVisibleLevelCount = 0;
    for (int i = 0; i < FLevelCount && AxisTreeLevel(i).Visible; ++i)
        ++FVisibleLevelCount;
    if (FMeasuresLevel >= 0) {
        ++FVisibleLevelCount;
        FMeasuresLevelVisibleIndex = 0;
        for (int i = 0; i < FMeasuresLevel && i < FLevelCount; ++i)
            FMeasuresLevelVisibleIndex += AxisTreeLevel(i).Visible ? 1 : 0;
    } else {
        FMeasuresLevelVisibleIndex = -1;
    }
}

// One node of the walk: its total before, its children in display order, its total after.
// AMeasure is the measure the walk runs for below the measures level, -1 above it (or
// without measures on this axis); above the measures level each total is split per measure.
bool TtvxAxisContainer::VisitNode(int l, qint32 idx, TtvxTotalPosition P, int AMeasure)
{
    TtvxVisibleAxisNodes *vis = FVisibleAxisNodes.get();
    const int start = vis->Count();
    const qint32 cell = AxisTreeLevel(l).IndexInLastLevel[size_t(idx)];
    const int A = GetCountAdditionalTotalFunctionsInLevel(l);
    const bool tree = FAxisType == at_Tree;
    quint8 noTotal;
    quint8 &tb = byteOr(TotalByte(l, idx), noTotal);
    const quint8 self = SelfBits(l, idx);
    int totalAt = -1, totalCount = 0;
    auto enterTotal = [&]() {
        if (l + 1 < FLevelCount)
            FAxisTree[size_t(l + 2)].Visible = true;
        if (!(self & tvxprop::Hidden)) {
            totalAt = vis->Count();
            AddEntries(cell, A, AMeasure, l, idx);
            totalCount = vis->Count() - totalAt;
        }
    };
    if ((P == tvtp_Before || tree) && !(tb & tvxprop::HiddenByUser))
        enterTotal();

    int producing = 0;
    const bool folded = l == -1 && (tb & tvxprop::Collapsed);
    const TtvxAxisTreeNode &node = AxisTreeLevel(l).Nodes[size_t(idx)];
    if (!folded && node.IndFirst >= 0) {
        const int cl = l + 1;
        const bool desc = FFields->GetItem(FAxisSourceTree->FieldIndexOfLevel(cl))->SortDirection() == tvsd_Desc;
        const qint32 first = node.IndFirst, last = node.IndLast;
        // Leaf children that make one entry each (no measures split below them) go in one run.
        const bool leafRun = cl == FLevelCount - 1 && (AMeasure >= 0 || FMeasuresLevel < 0);
        if (leafRun) {
            producing = VisitLeaves(cl, first, last, desc, AMeasure);
            if (producing > 0)
                FAxisTree[size_t(cl + 1)].Visible = true;
        }
        for (qint32 k = 0; k <= last - first && !leafRun; ++k) {
            const qint32 c = FAxisSortTree->ChildAt(cl, desc ? last - k : first + k);
            quint8 noSelf;
            quint8 &cself = byteOr(SelfByte(cl, c), noSelf);
            bool entered = false;
            // Below the measures level a node may be empty or hidden for this measure only.
            const bool hiddenForMeasure = AMeasure >= 0 && (SelfBits(cl, c, AMeasure) & tvxprop::Hidden);
            if (!(cself & tvxprop::Hidden) && !hiddenForMeasure) {
                if (FMeasuresLevel >= 0 && AMeasure < 0 && cl == FMeasuresLevel - 1) {
                    entered = VisitBaseNode(cl, c);
                } else if (cl == FLevelCount - 1 || NodeIsCollapsedLeafLike(cl, c)) {
                    const int before = vis->Count();
                    AddEntries(AxisTreeLevel(cl).IndexInLastLevel[size_t(c)], 0, AMeasure);
                    entered = vis->Count() > before;
                } else {
                    entered = VisitNode(cl, c, TotalPositionOfLevel(cl), AMeasure);
                }
            }
            if (entered) {
                cself |= tvxprop::Visible;
                FAxisTree[size_t(cl + 1)].Visible = true;
                ++producing;
            } else {
                cself &= quint8(~tvxprop::Visible);
            }
        }
    }
    const bool single =
        (FSlice->HideTotalForSingleValue() && !tree && producing == 1 && A == 0) || (tb & tvxprop::HiddenByUser);
    if (single) {
        for (int k = totalCount - 1; totalAt >= 0 && k >= 0; --k)
            vis->Delete(totalAt + k);
        totalAt = -1;
    } else if (P == tvtp_After && !tree) {
        enterTotal();
    }
    if (totalAt >= 0)
        tb |= tvxprop::Visible;
    else
        tb &= quint8(~tvxprop::Visible);
    return vis->Count() > start;
}

// The leaf children [AFirst, ALast] of a node, walked as VisitNode walks any child when each
// shown leaf makes exactly one entry (for AMeasure, or without measures on the axis): its self
// byte says whether it is shown and takes the visible mark. Returns the leaves shown.
int TtvxAxisContainer::VisitLeaves(int ALevel, qint32 AFirst, qint32 ALast, bool ADesc, int AMeasure)
{
    TtvxSourceTreeLevel &sl = FAxisSourceTree->Level(ALevel);
    const TtvxAxisTreeLevel &al = AxisTreeLevel(ALevel);
    const TtvxAxisTreeNode *nodes = al.Nodes.data();
    const qint32 *cellOf = al.IndexInLastLevel.data();
    // SelfByte's view: a byte outside its list reads as 0 and takes no mark.
    quint8 *self = sl.FPropSelf.empty() ? nullptr : sl.FPropSelf[0].data();
    const size_t selfSize = sl.FPropSelf.empty() ? 0 : sl.FPropSelf[0].size();
    const quint8 *measureSelf = nullptr;
    size_t measureSize = 0;
    if (AMeasure >= 0 && size_t(AMeasure) < sl.FPropSelf.size()) {
        measureSelf = sl.FPropSelf[size_t(AMeasure)].data();
        measureSize = sl.FPropSelf[size_t(AMeasure)].size();
    }
    const qint32 *order = FAxisSortTree->Order(ALevel);
    const qint32 count = ALast - AFirst + 1;
    if (FLeafRun.size() < size_t(count))
        FLeafRun.resize(size_t(count));
    qint32 *run = FLeafRun.data();
    int shown = 0;
    for (qint32 k = 0; k < count; ++k) {
        const qint32 pos = ADesc ? ALast - k : AFirst + k;
        const qint32 c = order ? order[pos] : pos;
        const size_t src = size_t(nodes[c].SSelfNode);
        const bool inSelf = src < selfSize;
        const quint8 b = inSelf ? self[src] : 0;
        const bool hidden = AMeasure >= 0 && src < measureSize && (measureSelf[src] & tvxprop::Hidden);
        if (!(b & tvxprop::Hidden) && !hidden) {
            run[shown++] = cellOf[c];
            if (inSelf)
                self[src] = quint8(self[src] | tvxprop::Visible);
        } else if (inSelf) {
            self[src] = quint8(self[src] & ~tvxprop::Visible);
        }
    }
    FVisibleAxisNodes->AddRun(run, shown, qint16(std::max(AMeasure, 0)), -1);
    return shown;
}

// A node whose children are the measures: per visible measure its one cell, or its subtree
// walked again for that measure.
bool TtvxAxisContainer::VisitBaseNode(int l, qint32 idx)
{
    TtvxVisibleAxisNodes *vis = FVisibleAxisNodes.get();
    const int start = vis->Count();
    const TtvxMeasuresContainer *mc = FSlice->MeasuresContainer();
    const bool leafLike = FMeasuresLevel == FLevelCount || (l >= 0 && NodeIsCollapsedLeafLike(l, idx));
    const qint32 cell = AxisTreeLevel(l).IndexInLastLevel[size_t(idx)];
    const qint32 src = l >= 0 ? SourceNodeOf(l, idx) : -1;
    const auto &measureLists = FAxisSourceTree->Level(l).FPropMeasures;
    for (int i = 0; i < mc->Count(); ++i) {
        if (!mc->GetMeasure(i)->Visible())
            continue;
        if (src >= 0 && size_t(i) < measureLists.size() && size_t(src) < measureLists[size_t(i)].size() &&
            (measureLists[size_t(i)][size_t(src)] & tvxprop::HiddenAsEmpty))
            continue; // empty for this measure
        if (leafLike || (l >= 0 && AxisTreeLevel(l).Nodes[size_t(idx)].IndFirst < 0))
            vis->Add(cell, qint16(i), -1);
        else
            VisitNode(l, idx, TotalPositionOfLevel(l), i);
    }
    return vis->Count() > start;
}

void TtvxAxisContainer::AddEntries(qint32 ACell, int AAdditionalTotals, int AMeasure, int ALevel, qint32 AIndex)
{
    auto add = [&](int m) {
        FVisibleAxisNodes->Add(ACell, qint16(m), -1);
        for (int k = 0; k < AAdditionalTotals; ++k)
            FVisibleAxisNodes->Add(ACell, qint16(m), qint16(k));
    };
    if (AMeasure >= 0 || FMeasuresLevel < 0) {
        add(std::max(AMeasure, 0));
        return;
    }
    const TtvxMeasuresContainer *mc = FSlice->MeasuresContainer();
    for (int i = 0; i < mc->Count(); ++i)
        if (mc->GetMeasure(i)->Visible() && !(ALevel >= 0 && (TotalBits(ALevel, AIndex, i) & tvxprop::HiddenAsEmpty)))
            add(i);
}

void TtvxAxisContainer::FillVisibleWithoutMeasures()
{
    FVisibleAxisNodes->Clear();
    for (auto &al : FAxisTree)
        al.Visible = false;
    if (FAxisTree.size() > 1)
        FAxisTree[1].Visible = true;
    if (FAxisTree.empty() || FAxisSourceTree->GoodRecordCount() == 0)
        return;
    if (FLevelCount == 0) {
        FVisibleAxisNodes->Add(0, 0, -1);
        return;
    }
    VisitNode(-1, 0, FGrandTotalPosition, -1);
}

// The measures on the axis: above the measures level every total once per visible measure,
// at it each node's measures, below it the subtree once per measure.
void TtvxAxisContainer::FillVisibleWithMeasures()
{
    FVisibleAxisNodes->Clear();
    for (auto &al : FAxisTree)
        al.Visible = false;
    if (FAxisTree.size() > 1)
        FAxisTree[1].Visible = true;
    if (FAxisTree.empty() || FAxisSourceTree->GoodRecordCount() == 0 ||
        FSlice->MeasuresContainer()->VisibleCount() == 0)
        return;
    if (FMeasuresLevel == 0)
        VisitBaseNode(-1, 0);
    else
        VisitNode(-1, 0, FGrandTotalPosition, -1);
}

// --- user state ---

int TtvxAxisContainer::TreeLevelOfReal(int ARealLevel) const
{
    if (FMeasuresLevel < 0 || ARealLevel < FMeasuresLevel)
        return ARealLevel;
    return ARealLevel == FMeasuresLevel ? -2 : ARealLevel - 1;
}

void TtvxAxisContainer::BringFieldInLine(int ALevel)
{
    if (ALevel < 0 || ALevel >= FLevelCount)
        return;
    const TtvxSourceTreeLevel &sl = FAxisSourceTree->Level(ALevel);
    if (sl.FCanCollapseNodeMultiplier <= 0)
        return;
    TtvxSliceField *f = FFields->GetItem(FAxisSourceTree->FieldIndexOfLevel(ALevel))->SliceField();
    if (!f)
        return;
    const bool all = sl.FCanCollapseNodeMultiplier * sl.FGoodNodeCount == sl.FCollapsedNodeCount;
    if (sl.FLevelType == tvATLT_SubGroup)
        f->StoreCollapsedSubGroup(all);
    else
        f->StoreCollapsed(all);
}

void TtvxAxisContainer::SetExpanded(qint16 ARealLevel, qint32 ANodeIndex, qint16 AMeasureIndex, bool Value)
{
    const int l = TreeLevelOfReal(ARealLevel);
    if (l < -1 || l >= FLevelCount || ANodeIndex < 0 || ANodeIndex >= AxisTreeLevel(l).Count())
        return;
    TtvxSourceTreeLevel &sl = FAxisSourceTree->Level(l);
    if (sl.FLevelPosType == tvATLPT_WOMeasures_LastLevel || sl.FLevelPosType == tvATLPT_WMeasures_NotBaseLevel_LastLevel ||
        sl.FLevelPosType == tvATLPT_WMeasures_BaseLevel_LastLevel)
        return;
    const int list = sl.FLevelPosType == tvATLPT_WMeasures_NotBaseLevel_Low_NotLastLevel ? std::max<int>(AMeasureIndex, 0) : 0;
    const bool onTotal = l == -1;
    const int tlist = l == -1 && sl.FLevelPosType != tvATLPT_WOMeasures_NotLastLevel ? std::max<int>(AMeasureIndex, 0) : 0;
    quint8 *b = onTotal ? TotalByte(l, ANodeIndex, tlist) : SelfByte(l, ANodeIndex, list);
    if (!b)
        return;
    const bool expanded = !(*b & tvxprop::Collapsed);
    if (expanded == Value)
        return;
    FSlice->StartChange();
    if (Value) {
        *b &= quint8(~tvxprop::Collapsed);
        if (!onTotal)
            --sl.FCollapsedNodeCount;
    } else {
        *b |= tvxprop::Collapsed;
        if (!onTotal)
            ++sl.FCollapsedNodeCount;
    }
    BringFieldInLine(l);
    ApplyAxisKind({FRegion == rf_CapXAx ? chs_ExpandXNode : chs_ExpandYNode});
}

void TtvxAxisContainer::SetExpandedGroup(qint16 ARealLevel, qint32 ANodeIndex, qint16 AMeasureIndex, bool Value)
{
    const int before = FAxisSourceTree->LevelCount();
    const auto expandedBits = [this] {
        int n = 0;
        for (int i = 0; i < FAxisSourceTree->LevelCount(); ++i)
            n += FAxisSourceTree->Level(i).FGroupExpandedCount;
        return n;
    };
    const int was = expandedBits();
    FAxisSourceTree->SetGroupExpanded(ARealLevel, ANodeIndex, AMeasureIndex, Value);
    if (expandedBits() != was || FAxisSourceTree->LevelCount() != before)
        ApplyAxisKind({FRegion == rf_CapXAx ? chs_ExpandXGroup : chs_ExpandYGroup});
}

void TtvxAxisContainer::SetExpandedLevel(qint16 ARealLevel, bool Value)
{
    const int l = TreeLevelOfReal(ARealLevel);
    if (l < -1 || l >= FLevelCount)
        return;
    FSlice->StartChange();
    TtvxSourceTreeLevel &sl = FAxisSourceTree->Level(l);
    auto apply = [Value](std::vector<std::vector<quint8>> &lists) {
        for (auto &list : lists)
            for (quint8 &b : list)
                b = Value ? quint8(b & ~tvxprop::Collapsed) : quint8(b | tvxprop::Collapsed);
    };
    if (l == -1) {
        if (FLevelCount > 0)
            apply(sl.FPropTotalSelf);
    } else {
        apply(sl.FPropSelf);
        sl.FCollapsedNodeCount = Value ? 0 : sl.FCanCollapseNodeMultiplier * sl.FGoodNodeCount;
        BringFieldInLine(l);
    }
    ApplyAxisKind({FRegion == rf_CapXAx ? chs_ExpandXNode : chs_ExpandYNode});
}

void TtvxAxisContainer::SetHidden(qint16 ANodeLevel, qint32 ANodeIndex, qint16 AMeasureIndex, bool ATotalCell,
                                  qint32 AAdditionalTotalIndex)
{
    Q_UNUSED(AAdditionalTotalIndex); // additional totals go with their node's total
    if (ANodeLevel < -1 || ANodeLevel >= FLevelCount || ANodeIndex < 0 || ANodeIndex >= AxisTreeLevel(ANodeLevel).Count())
        return;
    TtvxSourceTreeLevel &sl = FAxisSourceTree->Level(ANodeLevel);
    const int m = FMeasuresLevel < 0 || AMeasureIndex < 0 ? 0 : AMeasureIndex;
    const int pt = sl.FLevelPosType;
    quint8 *b = ATotalCell ? TotalByte(ANodeLevel, ANodeIndex, pt <= 1 ? 0 : m)
                           : SelfByte(ANodeLevel, ANodeIndex, pt <= 2 ? 0 : m);
    if (!b || (*b & tvxprop::HiddenByUser))
        return;
    FSlice->StartChange();
    *b |= tvxprop::HiddenByUser;
    ++sl.FHiddenCount;
    ApplyAxisKind({FRegion == rf_CapXAx ? chs_NeedFillVisibleX : chs_NeedFillVisibleY});
}

void TtvxAxisContainer::ShowAllHidden()
{
    FSlice->StartChange();
    FAxisSourceTree->AndPropertyBits(quint8(~tvxprop::HiddenByUser));
    for (int i = -1; i < FAxisSourceTree->LevelCount(); ++i)
        FAxisSourceTree->Level(i).FHiddenCount = 0;
    ApplyAxisKind({FRegion == rf_CapXAx ? chs_NeedFillVisibleX : chs_NeedFillVisibleY});
}

qint32 TtvxAxisContainer::HiddenCount() const
{
    qint32 n = 0;
    for (int i = -1; i < FAxisSourceTree->LevelCount(); ++i)
        n += FAxisSourceTree->Level(i).FHiddenCount;
    return n;
}

// --- queries ---

// --- sizes ---

// The stored size of a node or total (AAdditionalTotalIndex < 0) or of one of its additional
// totals; nullptr when the address lies outside the lists.
qint16 *TtvxAxisContainer::SizeEntry(int ALevel, qint32 AIndexInProp, int AMeasureIndex, int AAdditionalTotalIndex)
{
    if (ALevel < -1 || ALevel >= FAxisSourceTree->LevelCount() || AIndexInProp < 0)
        return nullptr;
    TtvxSourceTreeLevel &sl = FAxisSourceTree->Level(ALevel);
    const bool x = FRegion == rf_CapXAx;
    const int m = std::max(AMeasureIndex, 0);
    std::vector<std::vector<qint16>> *lists;
    size_t list;
    if (AAdditionalTotalIndex < 0) {
        lists = x ? &sl.FWidths : &sl.FHeights;
        list = size_t(m);
    } else {
        lists = x ? &sl.FAdditionalTotalWidths : &sl.FAdditionalTotalHeights;
        list = size_t(GetCountAdditionalTotalFunctionsInLevel(ALevel) * m + AAdditionalTotalIndex);
    }
    if (list >= lists->size() || size_t(AIndexInProp) >= (*lists)[list].size())
        return nullptr;
    return &(*lists)[list][size_t(AIndexInProp)];
}

qint16 TtvxAxisContainer::DefaultCellSize(int AMeasureIndex) const
{
    const bool x = FRegion == rf_CapXAx;
    const TtvxMeasuresContainer *mc = FSlice->MeasuresContainer();
    if (FMeasuresLevel >= 0 && mc && AMeasureIndex >= 0 && AMeasureIndex < mc->Count()) {
        const qint16 own = x ? mc->GetMeasure(AMeasureIndex)->Width() : mc->GetMeasure(AMeasureIndex)->Height();
        if (own != 0)
            return own;
    }
    return qint16(x ? FSlice->DefaultColWidth() : FSlice->DefaultRowHeight());
}

qint16 TtvxAxisContainer::GetCellSizeByNode(qint16 ALevel, qint32 AIndexInProp, qint16 AMeasureIndex,
                                            qint16 AAdditionalTotalIndex) const
{
    const qint16 *e = SizeEntry(ALevel, AIndexInProp, AMeasureIndex, AAdditionalTotalIndex);
    return e && *e != 0 ? *e : DefaultCellSize(std::max<int>(AMeasureIndex, 0));
}

void TtvxAxisContainer::SetCellSizeByNode(qint16 ALevel, qint32 AIndexInProp, qint16 AMeasureIndex,
                                          qint16 AAdditionalTotalIndex, qint16 Value)
{
    qint16 *e = SizeEntry(ALevel, AIndexInProp, AMeasureIndex, AAdditionalTotalIndex);
    if (!e)
        return;
    // The default size is stored as 0, so that it follows later changes of the default.
    const qint16 stored = Value == DefaultCellSize(std::max<int>(AMeasureIndex, 0)) ? 0 : Value;
    if (stored == *e)
        return;
    FSlice->StartChange();
    *e = stored;
    ApplyAxisKind({FRegion == rf_CapXAx ? chs_ColWidth : chs_RowHeight});
}

qint16 TtvxAxisContainer::GetCellSize(qint32 AVisCellIndex) const
{
    qint16 level = 0, measure = 0, additional = -1;
    qint32 index = 0;
    if (!VisIndexToTreeCellPos(AVisCellIndex, level, index, measure, additional))
        return qint16(FRegion == rf_CapXAx ? FSlice->DefaultColWidth() : FSlice->DefaultRowHeight());
    return GetCellSizeByNode(level, SourceNodeOf(level, index), measure, additional);
}

void TtvxAxisContainer::SetCellSize(qint32 AVisCellIndex, qint16 Value)
{
    qint16 level = 0, measure = 0, additional = -1;
    qint32 index = 0;
    if (VisIndexToTreeCellPos(AVisCellIndex, level, index, measure, additional))
        SetCellSizeByNode(level, SourceNodeOf(level, index), measure, additional, Value);
}

qint16 TtvxAxisContainer::GetLevelSize(qint16 AAbsLevelIndex) const
{
    const bool x = FRegion == rf_CapXAx;
    const qint16 fallback = qint16(x ? FSlice->DefaultRowHeight() : FSlice->DefaultColWidth());
    const int l = TreeLevelOfReal(AAbsLevelIndex);
    qint16 size = 0;
    if (l == -2) {
        const TtvxMeasuresContainer *mc = FSlice->MeasuresContainer();
        size = x ? mc->Height() : mc->Width();
    } else if (l >= 0 && l < FAxisSourceTree->LevelCount()) {
        const bool members = FAxisSourceTree->Level(l).FLevelType == tvATLT_SubGroup;
        if (const TtvxSliceField *f = FFields->GetItem(FAxisSourceTree->FieldIndexOfLevel(l))->SliceField())
            size = x ? (members ? f->HeightSubGroup() : f->Height()) : (members ? f->WidthSubGroup() : f->Width());
    }
    return size != 0 ? size : fallback;
}

void TtvxAxisContainer::SetLevelSize(qint16 AAbsLevelIndex, qint16 Value)
{
    const bool x = FRegion == rf_CapXAx;
    Value = std::max<qint16>(Value, 0);
    const int l = TreeLevelOfReal(AAbsLevelIndex);
    if (l == -2) {
        TtvxMeasuresContainer *mc = FSlice->MeasuresContainer();
        if (x)
            mc->SetHeight(Value);
        else
            mc->SetWidth(Value);
    } else if (l >= 0 && l < FAxisSourceTree->LevelCount()) {
        const bool members = FAxisSourceTree->Level(l).FLevelType == tvATLT_SubGroup;
        if (TtvxSliceField *f = FFields->GetItem(FAxisSourceTree->FieldIndexOfLevel(l))->SliceField()) {
            if (x)
                members ? f->SetHeightSubGroup(Value) : f->SetHeight(Value);
            else
                members ? f->SetWidthSubGroup(Value) : f->SetWidth(Value);
        }
    }
}

qint16 TtvxAxisContainer::GetVisibleLevelSize(qint16 AVisLevelIndex) const
{
    return GetLevelSize(GetIndexOfVisibleLevel(AVisLevelIndex));
}

void TtvxAxisContainer::SetVisibleLevelSize(qint16 AVisLevelIndex, qint16 Value)
{
    const qint16 level = GetIndexOfVisibleLevel(AVisLevelIndex);
    if (level >= 0)
        SetLevelSize(level, Value);
}

void TtvxAxisContainer::SetCellsSize(qint16 Value)
{
    const bool x = FRegion == rf_CapXAx;
    FSlice->StartChange();
    for (int i = -1; i < FAxisSourceTree->LevelCount(); ++i) {
        TtvxSourceTreeLevel &sl = FAxisSourceTree->Level(i);
        auto *sizes = x ? &sl.FWidths : &sl.FHeights;
        auto *additionalSizes = x ? &sl.FAdditionalTotalWidths : &sl.FAdditionalTotalHeights;
        for (auto *lists : {sizes, additionalSizes})
            for (std::vector<qint16> &list : *lists)
                std::fill(list.begin(), list.end(), Value);
    }
    ApplyAxisKind({x ? chs_ColWidth : chs_RowHeight});
}

// --- collapsed levels ---

bool TtvxAxisContainer::GetVisibleLevelCollapsed(qint16 AVisLevelIndex) const
{
    const qint16 real = GetIndexOfVisibleLevel(AVisLevelIndex);
    const int l = real < 0 ? -1 : TreeLevelOfReal(real);
    if (l == -2)
        return FSlice->MeasuresContainer()->Collapsed();
    if (l < 0 || l >= FAxisSourceTree->LevelCount())
        return false;
    const TtvxSliceField *f = FFields->GetItem(FAxisSourceTree->FieldIndexOfLevel(l))->SliceField();
    if (!f)
        return false;
    return FAxisSourceTree->Level(l).FLevelType == tvATLT_SubGroup ? f->CollapsedSubGroup() : f->Collapsed();
}

void TtvxAxisContainer::SetVisibleLevelCollapsed(qint16 AVisLevelIndex, bool Value)
{
    const qint16 real = GetIndexOfVisibleLevel(AVisLevelIndex);
    if (real < 0)
        return;
    if (TreeLevelOfReal(real) == -2)
        FSlice->MeasuresContainer()->SetCollapsed(Value);
    SetExpandedLevel(real, !Value);
}

bool TtvxAxisContainer::VisIndexToTreeCellPos(qint32 AVisIndex, qint16 &ALevel, qint32 &AIndexInLevel,
                                              qint16 &AMeasureIndex, qint16 &AAdditionalTotalIndex) const
{
    if (AVisIndex < 0 || AVisIndex >= FVisibleAxisNodes->Count())
        return false;
    const qint32 cell = FVisibleAxisNodes->Index(AVisIndex);
    ALevel = FLevelOf[size_t(cell)];
    AIndexInLevel = FIndexInLevel[size_t(cell)];
    AMeasureIndex = std::max<qint16>(FVisibleAxisNodes->MeasureIndex(AVisIndex), 0);
    AAdditionalTotalIndex = FVisibleAxisNodes->AdditionalTotalIndex(AVisIndex);
    return true;
}

qint32 TtvxAxisContainer::GetIndexOfTotalInLevel(qint32 AIndex, qint16 ATargetLevel) const
{
    while (AIndex >= 0 && AIndex < FCellsCount && FLevelOf[size_t(AIndex)] > ATargetLevel)
        AIndex = FIndexOfParent[size_t(AIndex)];
    return AIndex;
}

qint16 TtvxAxisContainer::GetLevelOfRegionFieldAbs(int ARegionFieldIndex) const
{
    for (int i = 0; i < FAxisSourceTree->LevelCount(); ++i)
        if (FAxisSourceTree->FieldIndexOfLevel(i) == ARegionFieldIndex)
            return qint16(i);
    return -1;
}

qint16 TtvxAxisContainer::GetLevelOfRegionField(int ARegionFieldIndex) const
{
    const qint16 l = GetLevelOfRegionFieldAbs(ARegionFieldIndex);
    if (l < 0)
        return -1;
    return qint16(FMeasuresLevel >= 0 && l >= FMeasuresLevel ? l + 1 : l);
}
