#pragma once

#include "platform/rtl/Variant.h"

#include <QtGlobal>

#include <algorithm>
#include <functional>
#include <vector>

class TtvxMeasureCells;
class TtvxMeasuresContainer;

// One cell of a measure on a level pair: its base node, its second node, its
// position in the pair (as the reads by position number it) and its value.
struct TtvxGroupCell {
    qint32 Base = 0, Second = 0, Cell = 0;
    Variant Value;
};

// The computed cells, when the container holds them and measure AMeasureIndex among them; else null.
const TtvxMeasureCells *ComputedCellsOf(const TtvxMeasuresContainer *AContainer, int AMeasureIndex);

// The position of a measure's cell (i, j) in its level pair: the pair's list entry, or, for a
// measure that stores every node combination of the pair, the combination's row-major place.
// False when the measure has no cell there.
bool FindMeasureCell(const TtvxMeasuresContainer *AContainer, int AMeasureIndex, int ABaseLevel, int ASecondLevel,
                     qint32 AIndexInBaseLevel, qint32 AIndexInSecondLevel, qint32 &ACell);

// The cells a measure has on level pair (ABaseLevel, ASecondLevel), row by row.
std::vector<TtvxGroupCell> MeasureCellsOfPair(const TtvxMeasureCells &ACells, int AMeasureIndex, int ABaseLevel,
                                              int ASecondLevel);
// The sibling groups among APairCells (as MeasureCellsOfPair gives them; reordered here). Along
// the second axis (AAlongBase false; only when the second level is a field level): the cells of
// one base node whose second nodes share a parent. Along the base axis: the cells of one second
// node whose base nodes share a parent. Each group comes once, its cells in node order.
void ForEachSiblingGroup(const TtvxMeasureCells &ACells, int ABaseLevel, int ASecondLevel, bool AAlongBase,
                         std::vector<TtvxGroupCell> &APairCells,
                         const std::function<void(const TtvxGroupCell *AFirst, size_t ACount)> &AGroup);

// The positions of AValues in ascending order, by a stable merge sort (a group may hold
// hundreds of thousands of siblings). ACompare is a three-way test; one that is not a strict
// order (a text against a number) still yields a permutation and stays inside the list.
template <class T, class Compare>
void SortAscending(const std::vector<T> &AValues, std::vector<qint32> &AOrder, std::vector<qint32> &AScratch,
                   Compare ACompare)
{
    const size_t n = AValues.size();
    AOrder.resize(n);
    for (size_t k = 0; k < n; ++k)
        AOrder[k] = qint32(k);
    AScratch.resize(n);
    for (size_t width = 1; width < n; width *= 2) {
        for (size_t lo = 0; lo < n; lo += 2 * width) {
            const size_t mid = std::min(lo + width, n), hi = std::min(lo + 2 * width, n);
            size_t a = lo, b = mid, k = lo;
            while (a < mid && b < hi)
                AScratch[k++] = ACompare(AValues[size_t(AOrder[b])], AValues[size_t(AOrder[a])]) < 0 ? AOrder[b++]
                                                                                                    : AOrder[a++];
            while (a < mid)
                AScratch[k++] = AOrder[a++];
            while (b < hi)
                AScratch[k++] = AOrder[b++];
        }
        AOrder.swap(AScratch);
    }
}

// The dense ranks of one measure's cells within their sibling groups: the
// largest value of a group is 1, equal values share a rank. Kept per level
// pair by cell position; 0 where a position has no rank (no group).
class TtvxCellRanks {
public:
    TtvxCellRanks(int ABaseLevels, int ASecondLevels, quint64 ASerial);

    // The cells build the ranks belong to.
    quint64 Serial() const { return FSerial; }
    // Rank within the group along the base axis (ABaseRanks) or along the second axis.
    qint32 Rank(bool ABaseRanks, int ABaseLevel, int ASecondLevel, qint32 ACell) const;
    std::vector<qint32> &Ranks(bool ABaseRanks, int ABaseLevel, int ASecondLevel);

private:
    int PairIndex(int ABaseLevel, int ASecondLevel) const
    {
        return (ABaseLevel + 1) * (FSecondLevels + 1) + ASecondLevel + 1;
    }

    int FBaseLevels, FSecondLevels; // level counts of the axes at the build
    quint64 FSerial;
    std::vector<std::vector<qint32>> FBaseRanks, FSecondRanks; // [pair][cell position]
};

// Computes the ranks of a measure's cells, unless it has ranks of the current cells.
void ComputeRanks(const TtvxMeasuresContainer *AContainer, int AMeasureIndex);
// The rank of a cell among its row's sibling columns (AXAxis) or its column's sibling rows; 0 for a
// missing cell or a measure without ranks of the current cells.
qint32 GetCellRanks(const TtvxMeasuresContainer *AContainer, qint16 ABaseLevel, qint16 ASecondLevel,
                    qint32 AIndexInBaseLevel, qint32 AIndexInSecondLevel, qint16 AMeasureIndex, bool AXAxis);
// The same for a cell given by its position in the level pair.
qint32 GetCellRanksDirect(const TtvxMeasuresContainer *AContainer, qint16 ABaseLevel, qint16 ASecondLevel,
                          qint32 ACell, qint16 AMeasureIndex, bool AXAxis);
