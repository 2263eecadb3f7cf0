// What the user sets on the nodes of an axis: collapsed nodes, levels and measure cells, hidden
// nodes, totals and measure cells.
#include "slice/tvxAxisContainer.h"

#include "slice/tvxMeasuresContainer.h"
#include "slice/tvxSlice.h"

#include <algorithm>

// --- user state ---

int TtvxAxisContainer::TreeLevelOfReal(int ARealLevel) const
{
    if (FMeasuresLevel < 0 || ARealLevel < FMeasuresLevel)
        return ARealLevel;
    return ARealLevel == FMeasuresLevel ? -2 : ARealLevel - 1;
}

// The field of a level is folded when every good node of the level is; a level without a good
// node leaves its field's mark as it is.
void TtvxAxisContainer::BringFieldInLine(int ALevel)
{
    if (ALevel < 0 || ALevel >= FLevelCount)
        return;
    const TtvxSourceTreeLevel &sl = FAxisSourceTree->Level(ALevel);
    if (sl.FGoodNodeCount > 0)
        StoreFieldCollapsed(ALevel, sl.FCanCollapseNodeMultiplier * sl.FGoodNodeCount == sl.FCollapsedNodeCount);
}

void TtvxAxisContainer::StoreFieldCollapsed(int ALevel, bool AValue)
{
    const TtvxSourceTreeLevel &sl = FAxisSourceTree->Level(ALevel);
    if (sl.FCanCollapseNodeMultiplier <= 0)
        return;
    TtvxSliceField *f = FFields->GetItem(FAxisSourceTree->FieldIndexOfLevel(ALevel))->SliceField();
    if (!f)
        return;
    if (sl.FLevelType == tvATLT_SubGroup)
        f->StoreCollapsedSubGroup(AValue);
    else
        f->StoreCollapsed(AValue);
}

int TtvxAxisContainer::CompanionLevel(int ALevel) const
{
    if (ALevel < 0 || ALevel >= FLevelCount)
        return -1;
    const TtvxAxisTreeLevelType type = FAxisSourceTree->Level(ALevel).FLevelType;
    if (type == tvATLT_SubGroup)
        return ALevel - 1;
    if (type == tvATLT_HasGroup && ALevel + 1 < FLevelCount &&
        FAxisSourceTree->Level(ALevel + 1).FLevelType == tvATLT_SubGroup)
        return ALevel + 1;
    return -1;
}

bool TtvxAxisContainer::CompanionNode(int ALevel, qint32 AIndex, int &ACompanionLevel, qint32 &ACompanionIndex) const
{
    const int c = CompanionLevel(ALevel);
    if (c < 0)
        return false;
    if (c > ALevel) {
        if (!HasEmptyMember(ALevel, AIndex))
            return false;
        ACompanionIndex = AxisTreeLevel(ALevel).Nodes[size_t(AIndex)].IndFirst;
    } else {
        if (!IsEmptyMember(ALevel, AIndex))
            return false;
        ACompanionIndex = AxisTreeLevel(ALevel).Nodes[size_t(AIndex)].IndParent;
    }
    ACompanionLevel = c;
    return true;
}

namespace {

// The byte of source node ASrc in each list of one kind (one list per measure where the level
// keeps them per measure).
std::vector<quint8 *> bytesOfEveryList(std::vector<std::vector<quint8>> &ALists, qint32 ASrc)
{
    std::vector<quint8 *> bytes;
    for (std::vector<quint8> &list : ALists)
        if (ASrc >= 0 && size_t(ASrc) < list.size())
            bytes.push_back(&list[size_t(ASrc)]);
    return bytes;
}

} // namespace

// One node: the byte that holds its collapsed mark depends on where its level lies
// relative to the measures; on the measures level it is the node's measure cell AMeasureIndex.
void TtvxAxisContainer::SetExpanded(qint16 ARealLevel, qint32 ANodeIndex, qint16 AMeasureIndex, bool Value)
{
    const bool measureCell = FMeasuresLevel >= 0 && ARealLevel == FMeasuresLevel;
    const int l = measureCell ? FMeasuresLevel - 1 : TreeLevelOfReal(ARealLevel);
    if (!HasAxisTree() || l < -1 || l >= FLevelCount || ANodeIndex < 0 || ANodeIndex >= AxisTreeLevel(l).Count())
        return;
    TtvxSourceTreeLevel &sl = FAxisSourceTree->Level(l);
    const int m = std::max<int>(AMeasureIndex, 0);
    std::vector<quint8 *> bytes;
    bool counted = true; // the level counts its collapsed nodes (the grand total is none of them)
    switch (sl.FLevelPosType) {
    case tvATLPT_WOMeasures_NotLastLevel:
    case tvATLPT_WMeasures_NotBaseLevel_High_NotLastLevel:
        // The grand total folds the whole axis: for one measure when given one, else for every
        // measure that keeps its own total list.
        counted = l >= 0;
        if (l >= 0)
            bytes = {SelfByte(l, ANodeIndex, 0)};
        else if (AMeasureIndex < 0)
            bytes = bytesOfEveryList(sl.FPropTotalSelf, SourceNodeOf(l, ANodeIndex));
        else
            bytes = {TotalByte(l, ANodeIndex, TotalListOf(l, m))};
        break;
    case tvATLPT_WMeasures_NotBaseLevel_Low_NotLastLevel:
        bytes = {SelfByte(l, ANodeIndex, m)};
        break;
    case tvATLPT_WMeasures_BaseLevel_NotLastLevel:
        counted = l >= 0 && !measureCell;
        bytes = {measureCell ? MeasuresByte(l, ANodeIndex, m) : SelfByte(l, ANodeIndex, 0)};
        break;
    default: // last levels and innermost measures do not fold
        return;
    }
    std::erase(bytes, nullptr);
    const auto differs = [Value](const quint8 *b) { return !(*b & tvxprop::Collapsed) != Value; };
    if (std::none_of(bytes.begin(), bytes.end(), differs))
        return;
    FSlice->StartChange();
    for (quint8 *b : bytes)
        *b = Value ? quint8(*b & ~tvxprop::Collapsed) : quint8(*b | tvxprop::Collapsed);
    if (counted)
        sl.FCollapsedNodeCount += Value ? -1 : 1;
    BringFieldInLine(l);
    // A node and its empty member fold together.
    int cl = -1;
    qint32 ci = -1;
    if (counted && !measureCell && CompanionNode(l, ANodeIndex, cl, ci))
        if (quint8 *b = SelfByte(cl, ci, SelfListOf(cl, m)); b && differs(b)) {
            *b = Value ? quint8(*b & ~tvxprop::Collapsed) : quint8(*b | tvxprop::Collapsed);
            TtvxSourceTreeLevel &csl = FAxisSourceTree->Level(cl);
            if (csl.FCanCollapseNodeMultiplier > 0)
                csl.FCollapsedNodeCount += Value ? -1 : 1;
            BringFieldInLine(cl);
        }
    ApplyAxisKind({FRegion == rf_CapXAx ? chs_ExpandXNode : chs_ExpandYNode});
}

// A group's copies under the measures open and fold together, so the measure of the copy pressed
// does not matter. Every change is applied, whatever the rebuild did to the counts of open groups
// and of levels: a rebuild may drop a deeper group's mark while it opens this one.
void TtvxAxisContainer::SetExpandedGroup(qint16 ARealLevel, qint32 ANodeIndex, qint16 AMeasureIndex, bool Value)
{
    Q_UNUSED(AMeasureIndex);
    if (FAxisSourceTree->SetGroupExpanded(ARealLevel, ANodeIndex, Value))
        ApplyAxisKind({FRegion == rf_CapXAx ? chs_ExpandXGroup : chs_ExpandYGroup});
}

void TtvxAxisContainer::SetExpandedLevel(qint16 ARealLevel, bool Value)
{
    const bool measures = FMeasuresLevel >= 0 && ARealLevel == FMeasuresLevel;
    const int l = measures ? FMeasuresLevel - 1 : TreeLevelOfReal(ARealLevel);
    if (!HasAxisTree() || l < -1 || l >= FLevelCount)
        return;
    FSlice->StartChange();
    TtvxSourceTreeLevel &sl = FAxisSourceTree->Level(l);
    auto apply = [Value](std::vector<std::vector<quint8>> &lists) {
        for (auto &list : lists)
            for (quint8 &b : list)
                b = Value ? quint8(b & ~tvxprop::Collapsed) : quint8(b | tvxprop::Collapsed);
    };
    if (measures) {
        // Every node's measure cells: the measures header keeps the flag.
        apply(sl.FPropMeasures);
        FSlice->MeasuresContainer()->SetCollapsed(!Value);
    } else if (l == -1) {
        if (FLevelCount > 0)
            apply(sl.FPropTotalSelf);
    } else {
        // A group level and its members level fold as one.
        for (const int level : {l, CompanionLevel(l)}) {
            if (level < 0)
                continue;
            TtvxSourceTreeLevel &each = FAxisSourceTree->Level(level);
            apply(each.FPropSelf);
            each.FCollapsedNodeCount = Value ? 0 : each.FCanCollapseNodeMultiplier * each.FGoodNodeCount;
            StoreFieldCollapsed(level, !Value); // every node, good or not, took the mark
        }
    }
    ApplyAxisKind({FRegion == rf_CapXAx ? chs_ExpandXNode : chs_ExpandYNode});
}

// The hidden mark goes to the node's total, to its measure cell (a node that carries the measures,
// given a measure) or to the node itself, in the list of the measure where the level keeps one per
// measure. A node and its empty member stand for one row: both get the mark, so that the row the
// user sees hides whichever of them carries it, and the mark outlives the members level.
void TtvxAxisContainer::SetHidden(qint16 ANodeLevel, qint32 ANodeIndex, qint16 AMeasureIndex, bool ATotalCell,
                                  qint32 AAdditionalTotalIndex)
{
    Q_UNUSED(AAdditionalTotalIndex); // additional totals go with their node's total
    if (!HasAxisTree() || ANodeLevel < -1 || ANodeLevel >= FLevelCount || ANodeIndex < 0 ||
        ANodeIndex >= AxisTreeLevel(ANodeLevel).Count())
        return;
    const bool here = FMeasuresLevel >= 0;
    const int m = here && AMeasureIndex >= 0 ? AMeasureIndex : 0;
    const auto isBase = [this](int ALevel) {
        const TtvxAxisTreeLevelPosType type = FAxisSourceTree->Level(ALevel).FLevelPosType;
        return type == tvATLPT_WMeasures_BaseLevel_NotLastLevel || type == tvATLPT_WMeasures_BaseLevel_LastLevel;
    };
    const bool measureCell = !ATotalCell && isBase(ANodeLevel) && here && AMeasureIndex >= 0;
    // A total given no measure is the node's total under every measure.
    const auto marks = [&](int ALevel, qint32 AIndex) {
        TtvxSourceTreeLevel &sl = FAxisSourceTree->Level(ALevel);
        std::vector<quint8 *> bytes =
            ATotalCell && AMeasureIndex < 0 ? bytesOfEveryList(sl.FPropTotalSelf, SourceNodeOf(ALevel, AIndex))
            : ATotalCell                    ? std::vector{TotalByte(ALevel, AIndex, TotalListOf(ALevel, m))}
            : measureCell                   ? std::vector{MeasuresByte(ALevel, AIndex, m)}
                                            : std::vector{SelfByte(ALevel, AIndex, SelfListOf(ALevel, m))};
        std::erase_if(bytes, [](const quint8 *b) { return !b || (*b & tvxprop::HiddenByUser); });
        return bytes;
    };
    std::vector<quint8 *> bytes = marks(ANodeLevel, ANodeIndex);
    int cl = -1;
    qint32 ci = -1;
    std::vector<quint8 *> companion;
    if (!measureCell && CompanionNode(ANodeLevel, ANodeIndex, cl, ci))
        companion = marks(cl, ci);
    if (bytes.empty() && companion.empty())
        return;
    FSlice->StartChange();
    for (quint8 *b : bytes)
        *b |= tvxprop::HiddenByUser;
    FAxisSourceTree->Level(ANodeLevel).FHiddenCount += qint32(bytes.size());
    for (quint8 *b : companion)
        *b |= tvxprop::HiddenByUser;
    if (!companion.empty())
        FAxisSourceTree->Level(cl).FHiddenCount += qint32(companion.size());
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
    SetExpandedLevel(real, !Value);
}
