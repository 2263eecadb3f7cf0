/*
 * Maintains one axis of a slice (the X axis when its region is rf_CapXAx, else the Y axis). It
 * turns the axis source tree into an axis tree that keeps only good nodes, and numbers that tree's
 * cells in pre-order. It maps every good record to the leaf it falls in, and reads and writes
 * header and cell sizes that are stored in the source levels. BuildAxisTree fixes the order of the
 * build: clear and recycle storage, set up levels, add good nodes, write the record coordinates,
 * number the cells, then build the sort tree. Coordinates may be left pending and written on first
 * read. Every setter returns early when the value is unchanged; otherwise it calls StartChange,
 * stores the value and reports axis-specific change kinds to the slice.
 */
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
    // The region picks the defaults: an axis in region rf_CapXAx takes the slice's X axis
    // settings, any other region takes the Y settings.
    const TtvxAxisDefaultSettings *d =
        ARegion == rf_CapXAx ? ASlice->Settings()->XAxisSettings() : ASlice->Settings()->YAxisSettings();
    FGrandTotalPosition = d->GrandTotalPosition();
    FShowTotalAs = d->ShowTotalAs();
}

// Empties the field list while this object is still complete; the base destructor runs afterwards.
TtvxAxisContainer::~TtvxAxisContainer()
{
    FFields->Clear();
}

// When this container is the slice's X container, the answer is the Y container, otherwise the X
// container.
TtvxAxisContainer *TtvxAxisContainer::OtherAxis() const
{
    return FSlice->XAxisContainer() == this ? FSlice->YAxisContainer() : FSlice->XAxisContainer();
}

// Every setting change ends here, so the slice gets the kinds to rebuild after the StartChange
// made by the caller.
void TtvxAxisContainer::ApplyAxisKind(TtvxChangesInSlice AKinds)
{
    FSlice->ApplyChanges(AKinds);
}

// --- settings ---

void TtvxAxisContainer::SetGrandTotalPosition(TtvxTotalPosition Value)
{
    if (Value == FGrandTotalPosition)
        return;
    // StartChange comes before the field is written, so the slice opens its change while the old
    // value is still in place.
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
    // Switching to the measure's position is reported as the same kind as a direct position
    // change, because both move the grand total.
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
    // How totals are shown changes the layout of the whole axis, so the whole-axis kind is
    // reported rather than a narrower one.
    ApplyAxisKind({FRegion == rf_CapXAx ? chs_XAxis : chs_YAxis});
}

void TtvxAxisContainer::SetDefaultTypeSort(TtvxTypeSortAxis Value)
{
    // Only an unchanged md_tsa_ByAxisValue returns early. Setting any other sort type again still
    // runs the rest, so the other axis's sort key is recorded again from the current selection.
    if (Value == md_tsa_ByAxisValue && Value == FDefaultTypeSort)
        return;
    FSlice->StartChange();
    FDefaultTypeSort = Value;
    if (Value != md_tsa_ByAxisValue) {
        TtvxAxisContainer *other = OtherAxis();
        const bool x = FRegion == rf_CapXAx;
        // The key goes to the other axis. An X axis sort reads the selected row, which is a cell
        // of the Y axis, and a Y axis sort reads the selected column.
        const int cell = x ? FSlice->SelectedRow() : FSlice->SelectedCol();
        const int at = x ? FSlice->SelectedRowAdditionalTotal() : FSlice->SelectedColAdditionalTotal();
        // With md_tsa_BySelected and a selected cell inside the other axis (for example cell 5 of
        // 12), the key is that cell's level and index in level. In every other case it is -1, -1,
        // -1, meaning no cell.
        if (Value == md_tsa_BySelected && cell >= 0 && cell < other->CellsCount())
            other->RecordSortKey(qint16(FSlice->SelectedMeasure()), other->LevelOfCell(cell),
                                 other->IndexInLevelOfCell(cell), qint16(at));
        else
            other->RecordSortKey(qint16(FSlice->SelectedMeasure()), -1, -1, -1);
    }
    // The sort rebuilds the other axis, so an X axis change reports the Y axis together with its
    // own type-sort kind, and the reverse for Y.
    if (FRegion == rf_CapXAx)
        ApplyAxisKind({chs_YAxis, chs_XTypeSort});
    else
        ApplyAxisKind({chs_XAxis, chs_YTypeSort});
}

// Stores the sort key without starting a change; the callers report the change themselves.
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
    // The count is cached so that level queries at level -1 do not have to count the set.
    FCountAdditionalGrandTotalFunctions = qint16(Value.Count());
    // Grand total functions add total cells, so both the measure captions and this axis's caption
    // area are reported.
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

// Finds the AAdditionalTotalIndex-th member of the set in enum order. If the set holds the 2nd and
// 5th enum values, index 0 gives the 2nd, index 1 the 5th, and index 2 gives af_None. Because of
// the && short circuit, rank grows only on members.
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
    // A negative level means the grand total, which uses the cached count of grand total
    // functions.
    if (ALevel < 0)
        return FCountAdditionalGrandTotalFunctions;
    // A level inside the source tree is mapped to its field index. A larger level is used as a
    // field index itself, and any field index out of range gives 0.
    const int fi = ALevel < FAxisSourceTree->LevelCount() ? FAxisSourceTree->FieldIndexOfLevel(ALevel) : ALevel;
    return fi >= 0 && fi < FFields->Count() ? FFields->GetItem(fi)->CountAdditionalTotalFunctions() : 0;
}

TtvxAgrFunc TtvxAxisContainer::GetAdditionalTotalFunctionInLevel(int ALevel, qint16 AAdditionalTotalIndex) const
{
    if (ALevel < 0)
        return GetAdditionalGrandTotalFunction(AAdditionalTotalIndex);
    // Unlike the count query above, the level always goes through the source tree, with no
    // fallback for levels past its count.
    const int fi = FAxisSourceTree->FieldIndexOfLevel(ALevel);
    return fi >= 0 && fi < FFields->Count() ? FFields->GetItem(fi)->GetAdditionalTotalFunction(AAdditionalTotalIndex)
                                             : af_None;
}

// --- axis tree ---

void TtvxAxisContainer::ClearAxisTree(bool AKeepLevels)
{
    Q_UNUSED(AKeepLevels); // the level records are rebuilt from the source tree either way
    // Measure cells are cleared together with the tree; a slice without a measures container skips
    // this step.
    if (TtvxMeasuresContainer *mc = FSlice->MeasuresContainer())
        mc->ClearCells();
    FVisibleAxisNodes->Clear();
    // The visible list and the sort tree are emptied before the levels they were built from are
    // dropped.
    FAxisSortTree->Reset();
    // The levels' node lists go aside with their storage, for the next build to refill.
    if (FAxisTreeSpare.size() < FAxisTree.size())
        FAxisTreeSpare.resize(FAxisTree.size());
    // The larger buffer of each pair is kept. With a spare capacity of 100 and a level capacity of
    // 250, they swap, and the 100-capacity buffer is freed by FAxisTree.clear().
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
    // -1 means no measures level on this axis.
    FMeasuresLevel = FMeasuresLevelVisibleIndex = -1;
}

// Empties the tree and coordinates, then frees the capacity that ClearAxisTree deliberately keeps.
void TtvxAxisContainer::ReleaseStorage()
{
    ClearAxisTree(false);
    ClearCoordinate();
    AxisSourceTree()->ReleaseStorage();
    // clear() keeps a vector's capacity, but swapping with a default-constructed temporary hands
    // the buffer to the temporary, which frees it at the end of the statement.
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
    // Nodes are added only when there are levels, the source holds records and is filled.
    // Otherwise the tree is just the grand total node.
    const bool build = L > 0 && st->FullRecordCount() > 0 && st->Filled();
    // Recycled lists come back with their old length, so the grand-total level is always emptied,
    // and every level is emptied when nothing is built; AddGoodNodes clears or resizes the rest
    // itself.
    for (int i = -1; i < L; ++i)
        if (!build || i < 0)
            FAxisTree[size_t(i + 1)].Nodes.clear();
    // The grand total node: source node 0, no parent, and an empty child range (-1, -1) that
    // AddGoodNodes fills in.
    FAxisTree[0].Nodes.push_back({0, -1, -1, -1});
    // Without levels every coordinate is 0: the list is written when first read, like the runs
    // of leaves whose records are all good.
    FCoordinatePending = L == 0;
    // A negative good count is taken as 0.
    const size_t goodCount = size_t(std::max(st->GoodRecordCount(), 0));
    FLeavesFromSource = false;
    qint32 written = 0; // coordinates written; the rest are zeroed
    if (build)
        written = WriteCoordinatesOfLeaves(AddGoodNodes(), goodCount);
    // When coordinates are not pending they are sized to the good count and the unwritten tail is
    // zeroed. With 10 good records and 7 written, entries 7 to 9 become 0; with no build, all are
    // 0.
    if (!FCoordinatePending) {
        FCoordinate.resize(goodCount);
        std::fill(FCoordinate.begin() + std::min<qint64>(written, qint64(FCoordinate.size())), FCoordinate.end(), 0);
    }
    // Cells are numbered only after every level's child ranges exist, and the sort tree is built
    // after the numbering it relies on.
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
    // assign resets every level's fields. The node lists are then taken back from the spares.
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
        // Group flags are set only for field levels that are not sub-group levels; the grand total
        // and sub-group levels keep the defaults from assign.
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
        // A level counts as all good only when its Good flags cover every node, its good count
        // equals the node count, and no flag is 0.
        const bool allGood = int(sl.Good.size()) >= count && sl.FGoodNodeCount == count &&
                             std::find(sl.Good.begin(), sl.Good.begin() + count, quint8(0)) == sl.Good.begin() + count;
        identity[size_t(i)] = allGood;
        // Level 0 has no upper level to check: the parent of each of its nodes is grand total node
        // 0.
        const bool upIdentity = i > 0 && identity[size_t(i - 1)];
        ReserveBulk(al.Nodes, size_t(sl.FGoodNodeCount));
        // Axis indexes match source indexes only when every level from the top down is all good;
        // then the nodes are copied in bulk.
        if (allGood && (i == 0 || upIdentity)) {
            AddEveryNodeAsItself(i);
            continue;
        }
        al.Nodes.clear();
        // An all-good level under a mapped parent level keeps node j at index j, so it needs no
        // map of its own. Only its parents are translated through the level above's map.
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
        // The map takes a source index to an axis index, with -1 for bad nodes. Good flags [1,0,1]
        // give the map [0,-1,1] and two axis nodes.
        auto &map = axisIndex[size_t(i)];
        ReserveBulk(map, size_t(count));
        map.assign(size_t(count), -1);
        for (int j = 0; j < count; ++j) {
            // Nodes past the end of Good are treated as not good.
            if (j >= int(sl.Good.size()) || !sl.Good[size_t(j)])
                continue;
            const qint32 parent = i == 0 ? 0
                                  : upIdentity ? sl.Parent[size_t(j)]
                                               : axisIndex[size_t(i - 1)][size_t(sl.Parent[size_t(j)])];
            const qint32 idx = al.Count();
            al.Nodes.push_back({j, parent, -1, -1});
            TtvxAxisTreeNode &p = up.Nodes[size_t(parent)];
            // Children arrive in depth-first source order, so each parent's good children are
            // consecutive, and the first and last indexes bound the range.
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
    // For level 0 this reads source level -1, whose first child and count give the grand total
    // node's range.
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
    // all is true when no record is filtered out.
    const bool all = st->FullRecordCount() == st->GoodRecordCount();
    qint32 n = 0;
    const bool leafIdentity = AIdentity[size_t(L - 1)];
    // The loop below is skipped when coordinates are pending. WriteCoordinate later fills them
    // from the leaves' counts.
    if (all && leafIdentity) {
        // Every record of every leaf is good: the coordinates are the leaves' runs, written
        // when first read.
        FCoordinatePending = true;
        // Records whether the source can give each record's leaf itself, and under which build
        // serial, so LeavesFromSourceCurrent can later tell whether that answer is still current.
        FLeavesFromSource = st->KnowsLeafOfRecords();
        FLeavesSerial = st->BuildSerial();
    } else {
        FCoordinate.resize(AGoodCount);
    }
    // Counted good records per leaf (under a top-N filter) give the runs as well.
    const qint32 *goodOfLeaf = st->GoodCountOfLeaves();
    for (int j = 0; j < leaf.NodeCount() && !FCoordinatePending; ++j) {
        // a is the leaf's axis index; a bad leaf (-1) gets no coordinates.
        const qint32 a = leafIdentity ? j : FAxisIndexScratch[size_t(L - 1)][size_t(j)];
        if (a < 0)
            continue;
        const qint32 from = leaf.FirstChild[size_t(j)];
        if (all || goodOfLeaf) {
            // Every record of the leaf is good (or their count is known): its run of
            // coordinates is the leaf itself.
            const qint32 good = all ? leaf.Count[size_t(j)] : goodOfLeaf[j];
            // The run is clipped to the room left: a leaf of 5 records with 12 slots and n = 9
            // writes 3 entries.
            const qint32 run = qint32(std::min<qint64>(good, qint64(FCoordinate.size()) - n));
            std::fill(FCoordinate.begin() + n, FCoordinate.begin() + n + run, a);
            n += run;
            continue;
        }
        // Without counts, each of the leaf's records is looked up in turn, and only the good ones
        // take a slot.
        for (qint32 p = from; p < from + leaf.Count[size_t(j)]; ++p) {
            const qint32 r = st->Records()[size_t(p)];
            const int g = all ? r : st->GoodIndexOf(r);
            if (g >= 0 && size_t(n) < FCoordinate.size())
                FCoordinate[size_t(n++)] = a;
        }
    }
    // n is the count of written coordinates; BuildAxisTree zeroes the entries past it.
    return n;
}

// Cells: the grand total, then every node depth-first in pre-order.
void TtvxAxisContainer::NumberCells()
{
    const int L = FLevelCount;
    FCellsCount = 0;
    // Each level adds its node count, the grand total level included.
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
    // CountWithTotals is the running count of nodes up to and including the level. Levels of 1, 3
    // and 7 nodes give 1, 4 and 11.
    for (auto &al : FAxisTree) {
        ReserveBulk(al.IndexInLastLevel, size_t(al.Count()));
        al.IndexInLastLevel.resize(size_t(al.Count()));
        total += al.Count();
        al.CountWithTotals = total;
    }
    struct Item { int level; qint32 index; qint32 parentCell; };
    // The walk starts at the grand total: level -1, index 0, no parent cell.
    std::vector<Item> stack{{-1, 0, -1}};
    qint32 next = 0;
    while (!stack.empty()) {
        const Item it = stack.back();
        stack.pop_back();
        // Cells are numbered in pop order, which is pre-order.
        const qint32 cell = next++;
        FLevelOf[size_t(cell)] = qint16(it.level);
        FIndexInLevel[size_t(cell)] = it.index;
        FIndexOfParent[size_t(cell)] = it.parentCell;
        TtvxAxisTreeLevel &al = FAxisTree[size_t(it.level + 1)];
        al.IndexInLastLevel[size_t(it.index)] = cell;
        const TtvxAxisTreeNode &node = al.Nodes[size_t(it.index)];
        // Nodes without children, and nodes on the leaf level, have nothing to walk.
        if (node.IndFirst < 0 || it.level + 1 >= L)
            continue;
        // When the children are leaves (this includes the grand total's children when L is 1),
        // they are numbered straight away and never pushed.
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
        // Children are pushed last to first, so the lowest index pops first. With children 0 to 2
        // under cell 0, child 0 becomes cell 1.
        for (qint32 c = node.IndLast; c >= node.IndFirst; --c)
            stack.push_back({it.level + 1, c, cell});
    }
}

void TtvxAxisContainer::MeasuresChanged()
{
    // The source tree updates its measures level first; the sync below reads it.
    FAxisSourceTree->MeasuresChanged();
    SyncMeasuresLevel();
}

void TtvxAxisContainer::SyncMeasuresLevel()
{
    // Without an axis tree there are no levels to update; the next build reads the source tree
    // anyway.
    if (!HasAxisTree())
        return;
    const TtvxAxisSourceTree *st = FAxisSourceTree.get();
    FMeasuresLevel = st->MeasuresLevel();
    FRealLevelCount = qint16(FLevelCount + (FMeasuresLevel >= 0 ? 1 : 0));
    // Updates the measures level and position types in place without rebuilding, bounded by both
    // level counts.
    for (int i = -1; i < FLevelCount && i < st->LevelCount(); ++i)
        FAxisTree[size_t(i + 1)].LevelPosType = st->Level(i).FLevelPosType;
}

// Writes the pending coordinates: leaf j's run of records gets j. Leaf counts [2,3] give
// [0,0,1,1,1], and any slots past the runs are 0.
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

// Returns the source's own array only while it is current; otherwise the answer is nullptr and
// callers use FillLeafOfGoodRecords.
const qint32 *TtvxAxisContainer::LeafOfGoodRecordsInPlace() const
{
    return LeavesFromSourceCurrent() ? FAxisSourceTree->LeafOfRecordsInPlace() : nullptr;
}

bool TtvxAxisContainer::LeavesFromSourceCurrent() const
{
    const TtvxAxisSourceTree *st = FAxisSourceTree.get();
    // Current means the build used the source's answer, the source still knows the leaves, it has
    // not been rebuilt since, and no record is filtered out.
    return FLeavesFromSource && st->KnowsLeafOfRecords() && FLeavesSerial == st->BuildSerial() &&
           st->GoodRecordCount() == st->FullRecordCount();
}

void TtvxAxisContainer::FillLeafOfGoodRecords(int AGoodCount, qint32 *AOut) const
{
    if (AGoodCount <= 0)
        return;
    const TtvxAxisSourceTree *st = FAxisSourceTree.get();
    if (LeavesFromSourceCurrent()) {
        // The source fills up to its record count; any slots past that are set to 0.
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
    // Otherwise good record g is translated through the source order into its position n in tree
    // order, and takes coordinate n; an index outside the coordinates gives 0.
    const std::vector<qint32> &order = st->SourceOrderIndexes();
    const std::vector<qint32> &coordinate = Coordinate();
    // Only the first AGoodCount order entries are used; the slots after the order list's end are
    // 0.
    const int ordered = std::clamp(int(order.size()), 0, AGoodCount);
    for (int g = 0; g < ordered; ++g) {
        const qint32 n = order[size_t(g)];
        AOut[g] = size_t(n) < coordinate.size() ? coordinate[size_t(n)] : 0;
    }
    std::fill(AOut + ordered, AOut + AGoodCount, 0);
}

// --- sizes ---

// The stored size of a node or total (AAdditionalTotalIndex < 0) or of one of its additional
// totals; nullptr when the address lies outside the lists.
qint16 *TtvxAxisContainer::SizeEntry(int ALevel, qint32 AIndexInProp, int AMeasureIndex, int AAdditionalTotalIndex)
{
    // Level -1 (the grand total) is allowed; a negative index in the properties is not.
    if (ALevel < -1 || ALevel >= FAxisSourceTree->LevelCount() || AIndexInProp < 0)
        return nullptr;
    TtvxSourceTreeLevel &sl = FAxisSourceTree->Level(ALevel);
    const bool x = FRegion == rf_CapXAx;
    // A negative measure index uses the first measure's list.
    const int m = std::max(AMeasureIndex, 0);
    std::vector<std::vector<qint16>> *lists;
    size_t list;
    if (AAdditionalTotalIndex < 0) {
        lists = x ? &sl.FWidths : &sl.FHeights;
        list = size_t(m);
    } else {
        lists = x ? &sl.FAdditionalTotalWidths : &sl.FAdditionalTotalHeights;
        // Additional total lists are grouped by measure. With 3 functions per level, measure 2 and
        // index 1 use list 3 * 2 + 1 = 7.
        list = size_t(GetCountAdditionalTotalFunctionsInLevel(ALevel) * m + AAdditionalTotalIndex);
    }
    if (list >= lists->size() || size_t(AIndexInProp) >= (*lists)[list].size())
        return nullptr;
    return &(*lists)[list][size_t(AIndexInProp)];
}

// A measure's own width or height counts only when the measures level lies on this axis; 0 there
// means unset and falls through to the slice default.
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
    // An entry outside the lists, and a stored 0, both give the current default.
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
    // Returns before StartChange when the stored value would not change, so no change is reported.
    if (stored == *e)
        return;
    FSlice->StartChange();
    *e = stored;
    ApplyAxisKind({FRegion == rf_CapXAx ? chs_ColWidth : chs_RowHeight});
}

// An index outside the visible nodes gets the slice's default size, not a measure's.
qint16 TtvxAxisContainer::GetCellSize(qint32 AVisCellIndex) const
{
    qint16 level = 0, measure = 0, additional = -1;
    qint32 index = 0;
    if (!VisIndexToTreeCellPos(AVisCellIndex, level, index, measure, additional))
        return qint16(FRegion == rf_CapXAx ? FSlice->DefaultColWidth() : FSlice->DefaultRowHeight());
    // Sizes are stored per source node, so the axis index is translated back first.
    return GetCellSizeByNode(level, SourceNodeOf(level, index), measure, additional);
}

void TtvxAxisContainer::SetCellSize(qint32 AVisCellIndex, qint16 Value)
{
    qint16 level = 0, measure = 0, additional = -1;
    qint32 index = 0;
    if (VisIndexToTreeCellPos(AVisCellIndex, level, index, measure, additional))
        SetCellSizeByNode(level, SourceNodeOf(level, index), measure, additional, Value);
}

// A level's size runs across the axis. X axis levels are header rows and use heights, falling back
// to the row height; Y axis levels use widths and the column width.
qint16 TtvxAxisContainer::GetLevelSize(qint16 AAbsLevelIndex) const
{
    const bool x = FRegion == rf_CapXAx;
    const qint16 fallback = qint16(x ? FSlice->DefaultRowHeight() : FSlice->DefaultColWidth());
    const int l = TreeLevelOfReal(AAbsLevelIndex);
    qint16 size = 0;
    // -2 is the measures level, whose size belongs to the measures container.
    if (l == -2) {
        const TtvxMeasuresContainer *mc = FSlice->MeasuresContainer();
        size = x ? mc->Height() : mc->Width();
    } else if (l >= 0 && l < FAxisSourceTree->LevelCount()) {
        // Sub-group levels keep their sizes in the field's separate sub-group values.
        const bool members = FAxisSourceTree->Level(l).FLevelType == tvATLT_SubGroup;
        if (const TtvxSliceField *f = FFields->GetItem(FAxisSourceTree->FieldIndexOfLevel(l))->SliceField())
            size = x ? (members ? f->HeightSubGroup() : f->Height()) : (members ? f->WidthSubGroup() : f->Width());
    }
    return size != 0 ? size : fallback;
}

void TtvxAxisContainer::SetLevelSize(qint16 AAbsLevelIndex, qint16 Value)
{
    const bool x = FRegion == rf_CapXAx;
    // Negative sizes are stored as 0, which GetLevelSize reads as "use the fallback".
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
    // A negative visible level is ignored.
    const qint16 level = GetIndexOfVisibleLevel(AVisLevelIndex);
    if (level >= 0)
        SetLevelSize(level, Value);
}

// Writes Value into every existing size list of every level, additional totals included, without
// changing any list's length. Value is stored as given, not mapped to 0 when it equals the
// default.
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

// --- queries ---

bool TtvxAxisContainer::VisIndexToTreeCellPos(qint32 AVisIndex, qint16 &ALevel, qint32 &AIndexInLevel,
                                              qint16 &AMeasureIndex, qint16 &AAdditionalTotalIndex) const
{
    if (AVisIndex < 0 || AVisIndex >= FVisibleAxisNodes->Count())
        return false;
    const qint32 cell = FVisibleAxisNodes->Index(AVisIndex);
    ALevel = FLevelOf[size_t(cell)];
    AIndexInLevel = FIndexInLevel[size_t(cell)];
    // A negative measure index reads as measure 0. The additional total index is passed on as it
    // is, with -1 meaning the node itself.
    AMeasureIndex = std::max<qint16>(FVisibleAxisNodes->MeasureIndex(AVisIndex), 0);
    AAdditionalTotalIndex = FVisibleAxisNodes->AdditionalTotalIndex(AVisIndex);
    return true;
}

// Climbs parent cells until the level is at or above the target. From a level-2 cell with target
// 0, it steps to the level-1 parent and then to the level-0 one. An out-of-range index comes back
// unchanged, and the grand total's parent -1 stops the climb.
qint32 TtvxAxisContainer::GetIndexOfTotalInLevel(qint32 AIndex, qint16 ATargetLevel) const
{
    while (AIndex >= 0 && AIndex < FCellsCount && FLevelOf[size_t(AIndex)] > ATargetLevel)
        AIndex = FIndexOfParent[size_t(AIndex)];
    return AIndex;
}

// Counts only field levels: the measures level is not included, and -1 means the field is not on
// this axis.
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
    // Levels at or after the measures level move down one. With the measures level at 1, field
    // level 2 becomes 3 and level 0 stays 0.
    return qint16(FMeasuresLevel >= 0 && l >= FMeasuresLevel ? l + 1 : l);
}
