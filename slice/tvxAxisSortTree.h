#pragma once

#include "slice/tvxSliceTypes.h"

#include "platform/rtl/Object.h"
#include "platform/rtl/Variant.h"

#include <vector>

class TtvxAxisContainer;

// The display order of every group of sibling nodes of an axis tree. Each
// level keeps one permutation of its nodes in which the children of a parent
// occupy the parent's child range, in ascending order for the axis's sort
// rule; a descending field is walked backwards.
class TtvxAxisSortTree : public TObject {
public:
    explicit TtvxAxisSortTree(TtvxAxisContainer *AAxisContainer) : FAxisContainer(AAxisContainer) {}

    void Reset() { FLevels = 0; }
    // Axis order: every permutation the identity.
    void BuildSortTree();
    // Re-sorts every sibling group for the axis's current sort type.
    void SortAxisNodes();
    // The child at sorted position APos (within the parent's range) of level ALevel.
    qint32 ChildAt(int ALevel, qint32 APos) const
    {
        return FPermuted[size_t(ALevel)] ? FStore[size_t(ALevel)][size_t(APos)] : APos;
    }
    // The whole permutation of a level (ChildAt(ALevel, p) is Order(ALevel)[p]); nullptr while it
    // is the identity.
    const qint32 *Order(int ALevel) const { return FPermuted[size_t(ALevel)] ? FStore[size_t(ALevel)].data() : nullptr; }
    bool Built() const { return FLevels > 0 || FBuiltEmpty; }

    // Compares two sibling nodes of level ALevel by the value rule (missing cells first, ties by index).
    int CompareByValue(int ALevel, qint32 A, qint32 B, int AOtherLevel, int AOtherIndex, int AMeasure,
                       int AAdditionalTotal) const;

private:
    TtvxAxisContainer *FAxisContainer; // not owned
    // Per level 0 .. LevelCount-1 (the first FLevels entries); deeper entries are spare storage.
    std::vector<std::vector<qint32>> FStore;
    std::vector<char> FPermuted; // per level: FStore holds its order; otherwise the order is the identity
    size_t FLevels = 0;
    bool FBuiltEmpty = false;
};

// The value rule over two sibling nodes A and B (their indexes): missing cells first, then by
// the total order of values (nulls before numbers before texts), ties by index.
int CompareSortValues(bool AHasA, const Variant &AValueA, bool AHasB, const Variant &AValueB, qint32 A, qint32 B);

// The visible cells of an axis in display order.
class TtvxVisibleAxisNodes : public TObject {
public:
    explicit TtvxVisibleAxisNodes(TtvxAxisContainer *AAxisContainer) : FAxisContainer(AAxisContainer) {}

    void Clear();
    void Add(qint32 AIndex, qint16 AMeasureIndex, qint16 AAdditionalTotalIndex)
    {
        // The capacity is counted in steps of 1000 entries; the storage itself grows geometrically.
        if (FCount == FCapacity)
            FCapacity += 1000;
        FIndexes.push_back(AIndex);
        FMeasureIndexes.push_back(FMeasuresHere ? AMeasureIndex : 0);
        FAdditionalTotalsIndexes.push_back(AAdditionalTotalIndex);
        ++FCount;
    }
    // ACount entries at once: the cells ACells, all for one measure and additional total.
    void AddRun(const qint32 *ACells, int ACount, qint16 AMeasureIndex, qint16 AAdditionalTotalIndex);
    // Raises EListError outside 0 .. Count-1.
    void Delete(int AIndex);
    void BuildVisibleIndex();
    int Count() const { return FCount; }
    int Capacity() const { return FCapacity; }

    qint32 Index(int AVisIndex) const;
    qint16 MeasureIndex(int AVisIndex) const;
    qint16 AdditionalTotalIndex(int AVisIndex) const;
    qint16 LevelOf(int AVisIndex) const;
    int GetVisibleIndex(qint32 AAbsIndex, qint16 AMeasureIndex, qint16 AAdditionalTotalIndex) const;
    qint32 GetIndex(int AVisIndex) const { return Index(AVisIndex); }
    qint16 GetMeasureIndex(int AVisIndex) const { return MeasureIndex(AVisIndex); }
    qint16 GetAdditionalTotalIndex(int AVisIndex) const { return AdditionalTotalIndex(AVisIndex); }
    qint16 GetLevelOf(int AVisIndex) const { return LevelOf(AVisIndex); }

private:
    bool MeasuresHere() const;
    void WriteVisibleIndex() const;

    TtvxAxisContainer *FAxisContainer; // not owned
    std::vector<qint32> FIndexes;
    std::vector<qint16> FMeasureIndexes;
    std::vector<qint16> FAdditionalTotalsIndexes;
    // The visible position of each variant of each axis cell (-1: not visible), level by level;
    // written at the first look-up after BuildVisibleIndex (the axis's cells stay put until the
    // next Clear).
    mutable std::vector<qint32> FVisIndexes;
    mutable std::vector<size_t> FSlotBase;      // per level (from -1): its first slot
    mutable std::vector<int> FSlotCount, FSlotT; // per level: slots of a cell, additional totals
    mutable int FVisCells = 0;                  // the axis cells when the index was built
    mutable bool FIndexPending = false;
    int FCount = 0;
    int FCapacity = 0;
    bool FMeasuresHere = false; // read at Clear: the axis's measures level stays put while it is filled
};
