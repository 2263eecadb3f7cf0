// The per-node states the user sets on a source tree (collapsed, hidden,
// sizes, expanded groups): their lists, kept per measure where the layout asks.
#include "slice/tvxAxisSourceTree.h"

#include "slice/tvxAggregates.h"
#include "slice/tvxAxisContainer.h"
#include "slice/tvxSlice.h"

#include <algorithm>

// --- state lists ---

qint32 TtvxSourceTreeLevel::HiddenMarkCount() const
{
    qint32 count = 0;
    for (const auto *kind : {&FPropSelf, &FPropTotalSelf, &FPropAdditionalTotalSelf, &FPropMeasures})
        for (const auto &list : *kind)
            for (quint8 b : list)
                count += (b & tvxprop::HiddenByUser) ? 1 : 0;
    return count;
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
        // The first list stays as it is when it fits, so the others can copy it in place.
        const bool firstFits = !lists.empty() && lists.front().size() == n;
        lists.resize(size_t(count));
        for (size_t k = 0; k < lists.size(); ++k) {
            auto &list = lists[k];
            if (list.size() == n)
                continue;
            // Assigned in place: a list keeps the storage it had.
            ReserveBulk(list, n);
            if (copyFirst && firstFits)
                list.assign(lists.front().begin(), lists.front().end());
            else
                list.assign(n, 0);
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

// --- group expansion ---

// A group is open or folded as one under every measure: the members level below it is shared by
// all of its copies, so every self list carries the same mark and each copy's header tells what
// shows under it. True when the group changed; the caller then applies the change.
bool TtvxAxisSourceTree::SetGroupExpanded(qint16 ARealLevel, qint32 ANodeIndex, bool AExpanded)
{
    if (!AFilled)
        return false;
    const int l = FAxisContainer->TreeLevelOfReal(ARealLevel);
    if (l < 0 || l >= FLevelCount || Level(l).FLevelType != tvATLT_HasGroup)
        return false;
    if (!FAxisContainer->HasAxisTree() || ANodeIndex < 0 || ANodeIndex >= FAxisContainer->AxisTreeLevel(l).Count())
        return false;
    TtvxSourceTreeLevel &gl = Level(l);
    const qint32 src = FAxisContainer->SourceNodeOf(l, ANodeIndex);
    if (src < 0 || src >= gl.NodeCount() || gl.NodeType[size_t(src)] != tvATNT_GroupValue)
        return false;
    const auto differs = [&](const std::vector<quint8> &AList) {
        return bool(AList[size_t(src)] & tvxprop::GroupExpanded) != AExpanded;
    };
    if (std::none_of(gl.FPropSelf.begin(), gl.FPropSelf.end(), differs))
        return false;
    FAxisContainer->Slice()->StartChange();
    for (std::vector<quint8> &list : gl.FPropSelf)
        list[size_t(src)] = AExpanded ? quint8(list[size_t(src)] | tvxprop::GroupExpanded)
                                      : quint8(list[size_t(src)] & ~tvxprop::GroupExpanded);
    Restructure();
    return true;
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
        l.FHiddenCount = l.HiddenMarkCount();
    }
}

namespace {
// Which list kinds hold one list (or one block of additional-total lists) per measure, by the
// position type of the level.
bool SelfPerMeasure(int APosType)
{
    return APosType == tvATLPT_WMeasures_NotBaseLevel_Low_NotLastLevel ||
           APosType == tvATLPT_WMeasures_NotBaseLevel_LastLevel;
}
bool TotalPerMeasure(int APosType)
{
    return APosType == tvATLPT_WMeasures_NotBaseLevel_High_NotLastLevel ||
           APosType == tvATLPT_WMeasures_NotBaseLevel_Low_NotLastLevel ||
           APosType == tvATLPT_WMeasures_BaseLevel_NotLastLevel;
}
bool MeasuresPerMeasure(int APosType)
{
    return APosType == tvATLPT_WMeasures_BaseLevel_NotLastLevel ||
           APosType == tvATLPT_WMeasures_BaseLevel_LastLevel;
}

// A block of ABlock lists per measure, AMeasures blocks: inserted at, erased at or moved.
template <class T>
void InsertBlock(std::vector<std::vector<T>> &ALists, int ABlock, int AMeasures, int AIndex, bool ACopyFirst)
{
    if (ABlock <= 0 || int(ALists.size()) != ABlock * AMeasures || AIndex < 0 || AIndex > AMeasures)
        return;
    const size_t n = ALists.empty() ? 0 : ALists.front().size();
    std::vector<std::vector<T>> fresh;
    for (int k = 0; k < ABlock; ++k)
        fresh.push_back(ACopyFirst && !ALists.empty() ? ALists[size_t(k)] : std::vector<T>(n, T(0)));
    ALists.insert(ALists.begin() + AIndex * ABlock, std::make_move_iterator(fresh.begin()),
                  std::make_move_iterator(fresh.end()));
}

template <class T>
void EraseBlock(std::vector<std::vector<T>> &ALists, int ABlock, int AMeasures, int AIndex)
{
    if (ABlock <= 0 || int(ALists.size()) != ABlock * AMeasures || AIndex < 0 || AIndex >= AMeasures)
        return;
    ALists.erase(ALists.begin() + AIndex * ABlock, ALists.begin() + (AIndex + 1) * ABlock);
}

template <class T>
void MoveBlock(std::vector<std::vector<T>> &ALists, int ABlock, int AMeasures, int AFrom, int ATo)
{
    if (ABlock <= 0 || int(ALists.size()) != ABlock * AMeasures || AFrom == ATo || AFrom < 0 || ATo < 0 ||
        AFrom >= AMeasures || ATo >= AMeasures)
        return;
    auto at = [&](int m) { return ALists.begin() + m * ABlock; };
    if (AFrom < ATo)
        std::rotate(at(AFrom), at(AFrom + 1), at(ATo + 1));
    else
        std::rotate(at(ATo), at(AFrom), at(AFrom + 1));
}
} // namespace

template <class Edit>
void TtvxAxisSourceTree::EditMeasureLists(const Edit &AEdit)
{
    if (!AFilled || FMeasuresLevel < 0 || FMeasuresCount <= 0)
        return;
    for (int i = -1; i < FLevelCount; ++i) {
        TtvxSourceTreeLevel &l = Level(i);
        const int type = l.FLevelPosType;
        const int A = FAxisContainer->GetCountAdditionalTotalFunctionsInLevel(i);
        if (SelfPerMeasure(type))
            AEdit(l.FPropSelf, 1, true);
        if (TotalPerMeasure(type)) {
            AEdit(l.FPropTotalSelf, 1, true);
            AEdit(l.FPropAdditionalTotalSelf, A, true);
            AEdit(l.FAdditionalTotalWidths, A, false);
            AEdit(l.FAdditionalTotalHeights, A, false);
        }
        if (MeasuresPerMeasure(type))
            AEdit(l.FPropMeasures, 1, true);
        AEdit(l.FWidths, 1, false);
        AEdit(l.FHeights, 1, false);
    }
}

void TtvxAxisSourceTree::InsertMeasureLists(int AIndex)
{
    const int M = FMeasuresCount;
    EditMeasureLists(
        [&](auto &ALists, int ABlock, bool ACopyFirst) { InsertBlock(ALists, ABlock, M, AIndex, ACopyFirst); });
}

void TtvxAxisSourceTree::DeleteMeasureLists(int AIndex)
{
    const int M = FMeasuresCount;
    EditMeasureLists([&](auto &ALists, int ABlock, bool) { EraseBlock(ALists, ABlock, M, AIndex); });
}

void TtvxAxisSourceTree::MoveMeasureLists(int AFrom, int ATo)
{
    const int M = FMeasuresCount;
    EditMeasureLists([&](auto &ALists, int ABlock, bool) { MoveBlock(ALists, ABlock, M, AFrom, ATo); });
}

void TtvxAxisSourceTree::AndPropertyBits(quint8 AMask)
{
    for (auto &l : FLevels)
        for (auto *kind : {&l.FPropSelf, &l.FPropTotalSelf, &l.FPropAdditionalTotalSelf, &l.FPropMeasures})
            for (auto &list : *kind)
                for (quint8 &b : list)
                    b &= AMask;
}
