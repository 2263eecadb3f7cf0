#pragma once

// The storage of a cell store, shared by the files that build and read it (not for other users).

#include "slice/tvxMeasureCells.h"

#include <algorithm>
#include <utility>

// One level pair: its cells row by row (a row is one node of the base level),
// each row's second-level node indexes ascending.
struct TtvxMeasureCells::LevelPair {
    int BaseLevel = -1, SecondLevel = -1;
    bool Dense = false; // every (base node, second node) combination has a cell, at RowStart[i] + j
    std::vector<qint32> RowStart; // per base node, the first cell of its row; one more entry at the end
    std::vector<qint32> Second;   // per cell, its node on the second level
    std::vector<qint32> Count;    // per cell, the records behind it
    // Per cell, the first of its records in FBaseOrder (base leaf level, made by the build) or
    // FSecondOrder (second leaf level, made on the first request); empty when both levels are totals.
    mutable std::vector<qint32> Start;
    mutable bool StartReady = false;
    qint32 CellCount() const { return qint32(Second.size()); }
    // Empty, for rows taken from child rows, with room for ACells cells.
    void StartDerived(int ABaseLevel, int ASecondLevel, qint32 ARows, size_t ACells);
    // Debug builds check the shape of the pair once its ARows rows are built.
    void CheckShape(qint32 ARows) const;
};

// One measure's cells: per level pair its aggregate, its pass and its states.
struct TtvxMeasureCells::MeasureData {
    std::vector<TtvxAgrFunc> Func;      // per pair
    std::vector<qint32> Pass;           // per pair: 0 from the records, k from the pass k-1 cells
    std::vector<quint8> CreateAll;      // per pair: every node combination is a cell of this measure
    std::vector<quint8> UseTotalOfBase; // per pair, for Pass > 0: the source lies one base level deeper
    std::vector<TtvxAggregateColumn> Cells;                           // per pair
    std::vector<std::vector<TtvxAggregateColumn>> BaseAdd, SecondAdd; // per pair, per additional total
    int PassCount = 1;
    // The measure's values by dictionary index: the plain double and its kind (0 no value, 1 another
    // value, 2 a double), for the typed paths of the record walk.
    std::vector<double> Doubles;
    std::vector<quint8> Kinds;
    // What the build reads: those, or the caller's typed values; the caller's variants, if any.
    const double *DoubleOf = nullptr;
    const quint8 *KindOf = nullptr;
    const Variant *VariantOf = nullptr;
    size_t ValueCount = 0;
    // The same per good record, and per record of the current base level's row order.
    TtvxRecordBuffer<double> GoodValue, SortedValue;
    TtvxRecordBuffer<quint8> GoodKind, SortedKind;
    bool ReadsValues = true; // false: every column that reads records counts them (kinds alone)
    // Of the values of the dictionary: all finite, the largest magnitude and the weight of the
    // lowest bit set in any of them (all partial sums of n values are exact below 2^53 of it).
    bool Finite = true;
    double MaxAbs = 0;
    int LowestBit = 0;
    // Of the good records' values: the kinds met (bit per kind), and whether both Null and Empty
    // were met (a Sum without numbers then depends on their order); else the value of a Sum cell
    // whose records hold none: Null where the records met Null, else Empty.
    quint8 KindsMet = 0;
    bool NullAndEmpty = false;
    bool NoValueIsNull = false;
    // The ValuesSerial of the input that Doubles .. LowestBit, and GoodValue .. NoValueIsNull, were
    // made from (0: none), so that a rebuild on the same values skips making them again.
    quint64 TableSerial = 0, GoodSerial = 0;
    // Columns of the last build, handed out again by size: the layouts of successive builds
    // differ, and a pair's column would otherwise grow into fresh memory.
    std::vector<TtvxAggregateColumn> Pool;

    // Every column goes back to the pool, for the next build to take by size.
    void Recycle();
    // The pooled column that fits ACount cells most closely (or the largest one), unless the
    // closest is more than four times too large.
    void Take(TtvxAggregateColumn &ATarget, size_t ACount);
};

namespace tvxcells {

inline bool CreatesAllCells(const TtvxCellMeasure &AMeasure, bool ALeafPair)
{
    if (AMeasure.UseDifferentAggForTotals && !ALeafPair)
        return AMeasure.CreateAllCellsForTotals && AMeasure.AgrFuncForTotals == af_Func;
    return AMeasure.CreateAllCells && AMeasure.AgrFunc == af_Func;
}

// [level+1][leaf]: the ancestor of every leaf node on each level, from [level+1][node]: the parent.
inline void LeafAncestors(const std::vector<std::vector<qint32>> &AParents, std::vector<std::vector<qint32>> &AAnc)
{
    const int levels = int(AParents.size()) - 1;
    AAnc.resize(size_t(levels + 1));
    const qint32 leaves = qint32(AParents[size_t(levels)].size());
    std::vector<qint32> &leaf = AAnc[size_t(levels)];
    ReserveBulk(leaf, size_t(leaves));
    leaf.resize(size_t(leaves));
    for (qint32 n = 0; n < leaves; ++n)
        leaf[size_t(n)] = n;
    for (int l = levels - 1; l >= 0; --l) {
        const std::vector<qint32> &parents = AParents[size_t(l + 1)];
        const std::vector<qint32> &below = AAnc[size_t(l + 1)];
        std::vector<qint32> &anc = AAnc[size_t(l)];
        ReserveBulk(anc, size_t(leaves));
        anc.resize(size_t(leaves));
        for (qint32 n = 0; n < leaves; ++n)
            anc[size_t(n)] = parents[size_t(below[size_t(n)])];
    }
}

// The leaves under a node: a contiguous range, since every level numbers its nodes in tree order.
inline std::pair<qint32, qint32> LeafRange(const std::vector<qint32> &AAncestorOfLeaf, qint32 ANode)
{
    const auto lo = std::lower_bound(AAncestorOfLeaf.begin(), AAncestorOfLeaf.end(), ANode);
    const auto hi = std::upper_bound(lo, AAncestorOfLeaf.end(), ANode);
    return {qint32(lo - AAncestorOfLeaf.begin()), qint32(hi - AAncestorOfLeaf.begin())};
}

// The set bits of a word (by hand: the generic build has no population count instruction).
inline int BitCount(quint64 AWord)
{
    AWord -= (AWord >> 1) & 0x5555555555555555ULL;
    AWord = (AWord & 0x3333333333333333ULL) + ((AWord >> 2) & 0x3333333333333333ULL);
    AWord = (AWord + (AWord >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
    return int((AWord * 0x0101010101010101ULL) >> 56);
}

constexpr qint32 ChunkRecords = 16384; // records per step of the walk: their cells stay in cache
// Random access into a table larger than this (in entries) asks for the entry PrefetchDistance
// records ahead, so that the misses overlap.
constexpr size_t PrefetchCells = 65536;
constexpr qint32 PrefetchDistance = 16;

} // namespace tvxcells
