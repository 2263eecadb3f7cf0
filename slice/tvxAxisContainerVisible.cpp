// The visible cells of an axis: which nodes, totals and measure cells show, in display order,
// read from the per-node states of the source tree.
#include "slice/tvxAxisContainer.h"

#include "slice/tvxMeasureField.h"
#include "slice/tvxMeasuresContainer.h"
#include "slice/tvxSlice.h"

#include <algorithm>

// --- state bytes ---

namespace {

// A state byte, or a scratch byte for one that does not exist: marks set there go nowhere.
quint8 &byteOr(quint8 *AByte, quint8 &AScratch)
{
    AScratch = 0;
    return AByte ? *AByte : AScratch;
}

// The byte of source node ASrc in list AList of one kind; nullptr where the level keeps none.
quint8 *listByte(std::vector<std::vector<quint8>> &ALists, int AList, qint32 ASrc)
{
    if (AList < 0 || AList >= int(ALists.size()) || ASrc < 0 || size_t(ASrc) >= ALists[size_t(AList)].size())
        return nullptr;
    return &ALists[size_t(AList)][size_t(ASrc)];
}

} // namespace

quint8 *TtvxAxisContainer::SelfByte(int ALevel, qint32 AIndex, int AList)
{
    return listByte(FAxisSourceTree->Level(ALevel).FPropSelf, AList, SourceNodeOf(ALevel, AIndex));
}

quint8 *TtvxAxisContainer::TotalByte(int ALevel, qint32 AIndex, int AList)
{
    return listByte(FAxisSourceTree->Level(ALevel).FPropTotalSelf, AList, SourceNodeOf(ALevel, AIndex));
}

quint8 *TtvxAxisContainer::MeasuresByte(int ALevel, qint32 AIndex, int AList)
{
    return listByte(FAxisSourceTree->Level(ALevel).FPropMeasures, AList, SourceNodeOf(ALevel, AIndex));
}

int TtvxAxisContainer::SelfListOf(int ALevel, int AMeasure) const
{
    const TtvxAxisTreeLevelPosType t = FAxisSourceTree->Level(ALevel).FLevelPosType;
    const bool perMeasure =
        t == tvATLPT_WMeasures_NotBaseLevel_Low_NotLastLevel || t == tvATLPT_WMeasures_NotBaseLevel_LastLevel;
    return perMeasure ? std::max(AMeasure, 0) : 0;
}

int TtvxAxisContainer::TotalListOf(int ALevel, int AMeasure) const
{
    const TtvxAxisTreeLevelPosType t = FAxisSourceTree->Level(ALevel).FLevelPosType;
    const bool single = t == tvATLPT_WOMeasures_NotLastLevel || t == tvATLPT_WOMeasures_LastLevel;
    return single ? 0 : std::max(AMeasure, 0);
}

quint8 TtvxAxisContainer::SelfState(int ALevel, qint32 AIndex, int AMeasure) const
{
    const quint8 *b = const_cast<TtvxAxisContainer *>(this)->SelfByte(ALevel, AIndex, SelfListOf(ALevel, AMeasure));
    return b ? *b : 0;
}

quint8 TtvxAxisContainer::TotalState(int ALevel, qint32 AIndex, int AMeasure) const
{
    const quint8 *b = const_cast<TtvxAxisContainer *>(this)->TotalByte(ALevel, AIndex, TotalListOf(ALevel, AMeasure));
    return b ? *b : 0;
}

quint8 TtvxAxisContainer::MeasureCellState(int ALevel, qint32 AIndex, int AMeasure) const
{
    const quint8 *b = const_cast<TtvxAxisContainer *>(this)->MeasuresByte(ALevel, AIndex, AMeasure);
    return b ? *b : 0;
}

bool TtvxAxisContainer::NodeIsCollapsedLeafLike(int ALevel, qint32 AIndex, int AMeasure) const
{
    const quint8 self = SelfState(ALevel, AIndex, AMeasure);
    const quint8 type = FAxisSourceTree->Level(ALevel).NodeType[size_t(SourceNodeOf(ALevel, AIndex))];
    return (self & tvxprop::Collapsed) && type != tvATNT_EmptyValue &&
           !(type == tvATNT_GroupValue && (self & tvxprop::GroupExpanded));
}

bool TtvxAxisContainer::IsEmptyMember(int ALevel, qint32 AIndex) const
{
    return ALevel >= 0 && ALevel < FLevelCount && AxisTreeLevel(ALevel).LevelType == tvATLT_SubGroup &&
           FAxisSourceTree->Level(ALevel).NodeType[size_t(SourceNodeOf(ALevel, AIndex))] == tvATNT_EmptyValue;
}

bool TtvxAxisContainer::HasEmptyMember(int ALevel, qint32 AIndex) const
{
    if (ALevel < 0 || ALevel + 1 >= FLevelCount)
        return false;
    const qint32 first = AxisTreeLevel(ALevel).Nodes[size_t(AIndex)].IndFirst;
    return first >= 0 && IsEmptyMember(ALevel + 1, first);
}

bool TtvxAxisContainer::GrandTotalFolded(int AMeasure) const
{
    return TotalState(-1, 0, AMeasure) & tvxprop::Collapsed;
}

// --- total positions ---

TtvxTotalPosition TtvxAxisContainer::TotalPositionOfLevel(int ALevel) const
{
    if (ALevel < 0)
        return FGrandTotalPosition;
    return FFields->GetItem(FAxisSourceTree->FieldIndexOfLevel(ALevel))->TotalPosition();
}

// With the measures on this axis each measure may place the totals of a level its own way.
void TtvxAxisContainer::ReadTotalPositionsOfMeasures()
{
    const TtvxMeasuresContainer *mc = FSlice->MeasuresContainer();
    const int levels = FLevelCount + 1;
    FTotalPositionOfMeasure.resize(size_t(mc->Count() * levels));
    for (int i = 0; i < mc->Count(); ++i)
        for (int l = -1; l < FLevelCount; ++l)
            FTotalPositionOfMeasure[size_t(i * levels + l + 1)] =
                mc->GetMeasure(i)->GetTotalPositionByLevel(FRegion == rf_CapXAx, qint16(l));
}

TtvxTotalPosition TtvxAxisContainer::TotalPositionFor(int ALevel, int AMeasure) const
{
    const size_t at = size_t(AMeasure * (FLevelCount + 1) + ALevel + 1);
    if (AMeasure < 0 || FMeasuresLevel < 0 || at >= FTotalPositionOfMeasure.size())
        return TotalPositionOfLevel(ALevel);
    return FTotalPositionOfMeasure[at];
}

// --- hide zeros ---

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

// --- visible cells ---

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

// No entries; level 0 alone is marked visible.
void TtvxAxisContainer::ClearVisible()
{
    FVisibleAxisNodes->Clear();
    for (auto &al : FAxisTree)
        al.Visible = false;
    if (FAxisTree.size() > 1)
        FAxisTree[1].Visible = true;
}

void TtvxAxisContainer::FillVisibleWithoutMeasures()
{
    ClearVisible();
    if (FAxisTree.empty() || FAxisSourceTree->GoodRecordCount() == 0)
        return;
    if (FLevelCount == 0) {
        FVisibleAxisNodes->Add(0, 0, -1);
        return;
    }
    VisitNode(-1, 0, FGrandTotalPosition, -1);
}

// The measures on the axis: above the measures level every total once per visible measure,
// at it each node's measure cells, below it the subtree once per measure.
void TtvxAxisContainer::FillVisibleWithMeasures()
{
    ClearVisible();
    if (FAxisTree.empty() || FAxisSourceTree->GoodRecordCount() == 0 ||
        FSlice->MeasuresContainer()->VisibleCount() == 0)
        return;
    ReadTotalPositionsOfMeasures();
    if (FMeasuresLevel == 0)
        VisitBaseNode(-1, 0);
    else
        VisitHighNode(-1, 0);
}

// One node of the walk without measures (AMeasure -1), or below the measures level in the copy of
// measure AMeasure: its total before, its children in display order, its total after.
bool TtvxAxisContainer::VisitNode(int l, qint32 idx, TtvxTotalPosition P, int AMeasure)
{
    TtvxVisibleAxisNodes *vis = FVisibleAxisNodes.get();
    const int start = vis->Count();
    const qint32 cell = AxisTreeLevel(l).IndexInLastLevel[size_t(idx)];
    const int A = GetCountAdditionalTotalFunctionsInLevel(l);
    const bool tree = FAxisType == at_Tree;
    quint8 noTotal;
    quint8 &tb = byteOr(TotalByte(l, idx, TotalListOf(l, AMeasure)), noTotal);
    const quint8 self = SelfState(l, idx, AMeasure);
    int totalAt = -1, totalCount = 0;
    // A node with an empty member shows its total once: as the member's.
    const bool memberTotal = HasEmptyMember(l, idx);
    auto enterTotal = [&]() {
        if (l + 1 < FLevelCount)
            FAxisTree[size_t(l + 2)].Visible = true;
        if (!(self & tvxprop::Hidden) && !memberTotal) {
            totalAt = vis->Count();
            AddEntries(cell, A, AMeasure);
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
        // Leaf children make one entry each: they go in one run.
        if (cl == FLevelCount - 1)
            producing = VisitLeaves(cl, first, last, desc, AMeasure);
        const int list = SelfListOf(cl, AMeasure);
        for (qint32 k = 0; k <= last - first && cl < FLevelCount - 1; ++k) {
            const qint32 c = FAxisSortTree->ChildAt(cl, desc ? last - k : first + k);
            quint8 noSelf;
            quint8 &cself = byteOr(SelfByte(cl, c, list), noSelf);
            bool entered = false;
            if (!(cself & tvxprop::Hidden)) {
                if (NodeIsCollapsedLeafLike(cl, c, AMeasure)) {
                    AddEntries(AxisTreeLevel(cl).IndexInLastLevel[size_t(c)], 0, AMeasure);
                    entered = true;
                } else {
                    entered = VisitNode(cl, c, TotalPositionFor(cl, AMeasure), AMeasure);
                }
            }
            cself = entered ? quint8(cself | tvxprop::Visible) : quint8(cself & ~tvxprop::Visible);
            producing += entered ? 1 : 0;
        }
        if (producing > 0)
            FAxisTree[size_t(cl + 1)].Visible = true;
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
    tb = totalAt >= 0 ? quint8(tb | tvxprop::Visible) : quint8(tb & ~tvxprop::Visible);
    return vis->Count() > start;
}

// The leaf children [AFirst, ALast] of a node, walked as VisitNode walks any child when each
// shown leaf makes exactly one entry (for AMeasure, or without measures on the axis): its self
// byte in the list of AMeasure says whether it is shown and takes the visible mark. Returns the
// leaves shown.
int TtvxAxisContainer::VisitLeaves(int ALevel, qint32 AFirst, qint32 ALast, bool ADesc, int AMeasure)
{
    TtvxSourceTreeLevel &sl = FAxisSourceTree->Level(ALevel);
    const TtvxAxisTreeLevel &al = AxisTreeLevel(ALevel);
    const TtvxAxisTreeNode *nodes = al.Nodes.data();
    const qint32 *cellOf = al.IndexInLastLevel.data();
    // SelfByte's view: a byte outside its list reads as 0 and takes no mark.
    const size_t list = size_t(SelfListOf(ALevel, AMeasure));
    quint8 *self = list < sl.FPropSelf.size() ? sl.FPropSelf[list].data() : nullptr;
    const size_t selfSize = list < sl.FPropSelf.size() ? sl.FPropSelf[list].size() : 0;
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
        if (!(b & tvxprop::Hidden)) {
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

// A node whose children are the measures (a base-level node, or the root when the measures come
// first): per visible measure its measure cell, folded into one entry or walked again for that
// measure.
bool TtvxAxisContainer::VisitBaseNode(int l, qint32 idx)
{
    TtvxVisibleAxisNodes *vis = FVisibleAxisNodes.get();
    const int start = vis->Count();
    const TtvxMeasuresContainer *mc = FSlice->MeasuresContainer();
    const qint32 cell = AxisTreeLevel(l).IndexInLastLevel[size_t(idx)];
    // One entry per measure whatever the measure cells say: the measures are innermost, or the
    // node itself is folded.
    const bool whole = FMeasuresLevel == FLevelCount || AxisTreeLevel(l).Nodes[size_t(idx)].IndFirst < 0 ||
                       (l >= 0 ? NodeIsCollapsedLeafLike(l, idx) : bool(SelfState(l, idx) & tvxprop::Collapsed));
    for (int i = 0; i < mc->Count(); ++i) {
        if (!mc->GetMeasure(i)->Visible() || (l >= 0 && GrandTotalFolded(i)))
            continue;
        quint8 noCell;
        quint8 &mb = byteOr(MeasuresByte(l, idx, i), noCell);
        bool entered = false;
        if (!(mb & tvxprop::Hidden)) {
            if (whole || (mb & tvxprop::Collapsed)) {
                vis->Add(cell, qint16(i), -1);
                entered = true;
            } else {
                entered = VisitNode(l, idx, TotalPositionFor(l, i), i);
            }
        }
        mb = entered ? quint8(mb | tvxprop::Visible) : quint8(mb & ~tvxprop::Visible);
    }
    return vis->Count() > start;
}

// A node above the measures level: its totals split per visible measure, each placed where that
// measure places the totals of the level, around its children.
bool TtvxAxisContainer::VisitHighNode(int l, qint32 idx)
{
    TtvxVisibleAxisNodes *vis = FVisibleAxisNodes.get();
    const TtvxMeasuresContainer *mc = FSlice->MeasuresContainer();
    const int start = vis->Count();
    const qint32 cell = AxisTreeLevel(l).IndexInLastLevel[size_t(idx)];
    const int A = GetCountAdditionalTotalFunctionsInLevel(l);
    const bool tree = FAxisType == at_Tree;
    const bool nodeHidden = SelfState(l, idx) & tvxprop::Hidden;
    const bool collapsed = l >= 0 && NodeIsCollapsedLeafLike(l, idx);
    // A node with an empty member shows its totals once: as the member's.
    const bool memberTotal = HasEmptyMember(l, idx);
    // Whether measure i shows under this node: the grand total's own cells show even when folded.
    auto shows = [&](int i) { return mc->GetMeasure(i)->Visible() && (l < 0 || !GrandTotalFolded(i)); };
    auto enterTotal = [&](int i) {
        quint8 noTotal;
        quint8 &tb = byteOr(TotalByte(l, idx, i), noTotal);
        if (tb & tvxprop::HiddenByUser)
            return;
        if (l + 1 < FLevelCount)
            FAxisTree[size_t(l + 2)].Visible = true;
        if (!nodeHidden && !memberTotal && !(tb & tvxprop::HiddenAsEmpty)) {
            AddEntries(cell, A, i);
            tb |= tvxprop::Visible;
        }
    };
    bool anyShown = false, everyTotalHidden = true, childrenOpen = l >= 0 || FNoFields;
    for (int i = 0; i < mc->Count(); ++i) {
        if (!shows(i))
            continue;
        if (quint8 *tb = TotalByte(l, idx, i))
            *tb &= quint8(~tvxprop::Visible);
        anyShown = true;
        everyTotalHidden = everyTotalHidden && (TotalState(l, idx, i) & tvxprop::HiddenByUser);
        childrenOpen = childrenOpen || !GrandTotalFolded(i);
        const TtvxTotalPosition T = TotalPositionFor(l, i);
        if (T == tvtp_Before || (T == tvtp_Hide && collapsed))
            enterTotal(i);
    }
    const int beforeEnd = vis->Count();

    int producing = 0;
    const TtvxAxisTreeNode &node = AxisTreeLevel(l).Nodes[size_t(idx)];
    if (!collapsed && childrenOpen && node.IndFirst >= 0) {
        const int cl = l + 1;
        const bool desc = FFields->GetItem(FAxisSourceTree->FieldIndexOfLevel(cl))->SortDirection() == tvsd_Desc;
        for (qint32 k = 0; k <= node.IndLast - node.IndFirst; ++k) {
            const qint32 c = FAxisSortTree->ChildAt(cl, desc ? node.IndLast - k : node.IndFirst + k);
            quint8 noSelf;
            quint8 &cself = byteOr(SelfByte(cl, c, 0), noSelf);
            bool entered = false;
            if (!(cself & tvxprop::Hidden)) {
                if (cl == FMeasuresLevel - 1)
                    entered = VisitBaseNode(cl, c);
                else if (NodeIsCollapsedLeafLike(cl, c))
                    entered = EnterFoldedNode(cl, c);
                else
                    entered = VisitHighNode(cl, c);
            }
            cself = entered ? quint8(cself | tvxprop::Visible) : quint8(cself & ~tvxprop::Visible);
            producing += entered ? 1 : 0;
        }
        if (producing > 0)
            FAxisTree[size_t(cl + 1)].Visible = true;
    }
    const bool single = FSlice->HideTotalForSingleValue() && !tree && producing == 1 && A == 0;
    if (single || (anyShown && everyTotalHidden)) {
        for (int k = beforeEnd - 1; k >= start; --k)
            vis->Delete(k);
        for (int i = 0; i < mc->Count(); ++i)
            if (quint8 *tb = TotalByte(l, idx, i))
                *tb &= quint8(~tvxprop::Visible);
    } else if (!tree) {
        for (int i = 0; i < mc->Count(); ++i)
            if (shows(i) && TotalPositionFor(l, i) == tvtp_After)
                enterTotal(i);
    }
    return vis->Count() > start;
}

// A folded node above the measures level: one entry per measure, unless its total for that
// measure is hidden.
bool TtvxAxisContainer::EnterFoldedNode(int l, qint32 idx)
{
    const TtvxMeasuresContainer *mc = FSlice->MeasuresContainer();
    const qint32 cell = AxisTreeLevel(l).IndexInLastLevel[size_t(idx)];
    bool entered = false;
    for (int i = 0; i < mc->Count(); ++i) {
        if (!mc->GetMeasure(i)->Visible() || GrandTotalFolded(i))
            continue;
        quint8 noTotal;
        quint8 &tb = byteOr(TotalByte(l, idx, i), noTotal);
        if (tb & tvxprop::Hidden) {
            tb &= quint8(~tvxprop::Visible);
            continue;
        }
        FVisibleAxisNodes->Add(cell, qint16(i), -1);
        tb |= tvxprop::Visible;
        entered = true;
    }
    return entered;
}

// A node's entry for one measure (0 without measures on the axis) and its additional totals.
void TtvxAxisContainer::AddEntries(qint32 ACell, int AAdditionalTotals, int AMeasure)
{
    const qint16 m = qint16(std::max(AMeasure, 0));
    FVisibleAxisNodes->Add(ACell, m, -1);
    for (int k = 0; k < AAdditionalTotals; ++k)
        FVisibleAxisNodes->Add(ACell, m, qint16(k));
}
