/*
 * Clears the cell store, drops its buffers, removes or reorders one measure's cells, and pools
 * aggregate columns for reuse. Clear forgets a build's results but keeps every buffer, while
 * ReleaseStorage also frees them. Recycle moves each column that has capacity into its measure's
 * pool, and Take later hands the best-fitting pooled column to a column of the next build.
 */
#include "slice/tvxMeasureCells.h"

#include "slice/tvxMeasureCellsStorage.h"

TtvxMeasureCells::TtvxMeasureCells() = default;
TtvxMeasureCells::~TtvxMeasureCells() = default;

// Forgets the cells; the storage stays for the next build.
void TtvxMeasureCells::Clear()
{
    FBuilt = false;
    FBaseLevels = FSecondLevels = FMeasureCount = 0;
    FBaseAdditional.clear();
    FSecondAdditional.clear();
    FSecondOrderReady = false;
    FLastDetailCell = DetailRecordsOfCell();
}

namespace {
template <class T>
void Drop(T &AStorage)
{
    // Swapping with a fresh object frees the capacity, which clear() would keep.
    T().swap(AStorage);
}
} // namespace

// Clear, and every buffer given back: what a rebuild would reuse goes too.
void TtvxMeasureCells::ReleaseStorage()
{
    Clear();
    FPairCount = 0;
    // The trees may point into FInput, which is reset below; pointing them at the emptied copies
    // keeps BaseParents and SecondParents valid.
    FBaseTree = &FBaseParentsCopy;
    FSecondTree = &FSecondParentsCopy;
    Drop(FPairs);
    Drop(FMeasures);
    Drop(FBaseParentsCopy);
    Drop(FSecondParentsCopy);
    FInput = TBuildInput();
    FScratch = TtvxCellBuildScratch();
    FRows = TtvxCellRowOrder();
    Drop(FBaseOrder);
    Drop(FSecondOrder);
    Drop(FAbsOfGoodCopy);
    FAbsOfGood = nullptr;
    Drop(FBaseAnc);
    Drop(FSecondAnc);
    FBaseOrderReady = FSecondOrderReady = FSecondAncReady = false;
}

void TtvxMeasureCells::FreeMeasureCells(int AMeasure)
{
    if (AMeasure < 0 || AMeasure >= FMeasureCount)
        return;
    FMeasures.erase(FMeasures.begin() + AMeasure);
    --FMeasureCount;
}

void TtvxMeasureCells::MoveMeasureCells(int AFrom, int ATo)
{
    if (AFrom < 0 || ATo < 0 || AFrom >= FMeasureCount || ATo >= FMeasureCount || AFrom == ATo)
        return;
    const auto at = [this](int m) { return FMeasures.begin() + m; };
    // Rotation keeps the order of the others: AFrom 1, ATo 3 turns [a,b,c,d] into [a,c,d,b].
    if (AFrom < ATo)
        std::rotate(at(AFrom), at(AFrom + 1), at(ATo + 1));
    else
        std::rotate(at(ATo), at(AFrom), at(AFrom + 1));
}

// --- the columns kept for the next build ---

void TtvxMeasureCells::MeasureData::Recycle()
{
    auto keep = [this](TtvxAggregateColumn &AColumn) {
        if (AColumn.Capacity() > 0)
            Pool.push_back(std::move(AColumn));
        AColumn = TtvxAggregateColumn();
    };
    for (TtvxAggregateColumn &c : Cells)
        keep(c);
    for (auto *lists : {&BaseAdd, &SecondAdd})
        for (auto &list : *lists) {
            for (TtvxAggregateColumn &c : list)
                keep(c);
            list.clear();
        }
}

void TtvxMeasureCells::MeasureData::Take(TtvxAggregateColumn &ATarget, size_t ACount)
{
    size_t best = Pool.size();
    for (size_t k = 0; k < Pool.size(); ++k) {
        const size_t cap = Pool[k].Capacity();
        if (best == Pool.size()) {
            best = k;
            continue;
        }
        const size_t bestCap = Pool[best].Capacity();
        // Prefers the smallest capacity that reaches ACount, else the largest: with capacities 10,
        // 50, 30 and ACount 20 it picks 30.
        if (cap >= ACount ? (bestCap < ACount || cap < bestCap) : (bestCap < ACount && cap > bestCap))
            best = k;
    }
    if (best == Pool.size())
        return;
    // A much larger column stays for a larger pair later in the build; a small one is cheap.
    if (Pool[best].Capacity() / 4 > ACount)
        return;
    // Swapping with the back lets pop_back remove it; the pool's order does not matter.
    std::swap(Pool[best], Pool.back());
    ATarget = std::move(Pool.back());
    Pool.pop_back();
}
