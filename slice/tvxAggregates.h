#pragma once

#include "slice/tvxSliceTypes.h"

#include "engine/tvxDataTypes.h"
#include "platform/rtl/Variant.h"
#include "slice/tvxRecordBuffer.h"

#include <cstdint>
#include <cstring>
#include <unordered_set>
#include <vector>

// Grows AVector's storage to ACount elements; a large block is offered huge pages, mapped as it is
// first written (a build may leave part of the room unused).
template <class T, class TAllocator>
void ReserveBulk(std::vector<T, TAllocator> &AVector, size_t ACount)
{
    if (AVector.capacity() >= ACount)
        return;
    AVector.reserve(ACount);
    tvxPrepareLargeBuffer(AVector.data() + AVector.size(), (AVector.capacity() - AVector.size()) * sizeof(T), false);
}

// 0 for Empty, Null and texts; otherwise the value as a number (raises EVariantError when it is none).
double CellValueToFloat(const Variant &AValue);
// 1, -1 or 0 by the variant comparison (raises what it raises).
int CompareCellValues(const Variant &A, const Variant &B);
// Neither Empty nor Null.
inline bool HasValue(const Variant &AValue) { return !AValue.IsNullOrEmpty(); }

// Many variants in compact form: the plain kinds (numbers, dates, Booleans,
// Empty, Null) take one tag byte and eight bytes; texts, decimals and time
// stamps live on the side. A cell store of millions of cells stays small and
// a value reads back exactly as it was stored.
class TtvxValueColumn {
public:
    static constexpr quint8 OtherTag = 0xFF;

    size_t Size() const { return FSlots.size(); }
    size_t Capacity() const { return FSlots.capacity(); }
    void Resize(size_t ACount);
    void Clear();
    void ShrinkToFit();
    // ACount cells without value; the storage of earlier builds is kept.
    void Reset(size_t ACount);
    // ACount cells holding integer counts (Empty where 0 unless AZeroCounts), or doubles; written once each.
    void ResetToCounts(const qint32 *ACounts, size_t ACount, bool AZeroCounts = false);
    void ResetToDoubles(const double *AValues, size_t ACount);

    quint8 Tag(size_t AIndex) const { return FSlots[AIndex].Tag; }
    bool HasValue(size_t AIndex) const { return FSlots[AIndex].Tag > varNull; }
    bool IsEmpty(size_t AIndex) const { return FSlots[AIndex].Tag == varEmpty; }
    double RawDouble(size_t AIndex) const
    {
        double d;
        std::memcpy(&d, &FSlots[AIndex].Data, sizeof d);
        return d;
    }
    qint64 RawInt64(size_t AIndex) const { return FSlots[AIndex].Data; }
    // Adds to a cell that holds a Double.
    void AddDouble(size_t AIndex, double AValue) { SetDouble(AIndex, RawDouble(AIndex) + AValue); }
    // A Double cell gets AValue added, an Empty or Null one becomes AValue (the caller checks the tag).
    void AddOrSetDouble(size_t AIndex, double AValue)
    {
        Slot &slot = FSlots[AIndex];
        double old;
        std::memcpy(&old, &slot.Data, sizeof old);
        const double value = slot.Tag == varDouble ? old + AValue : AValue;
        slot.Tag = varDouble;
        std::memcpy(&slot.Data, &value, sizeof value);
    }
    void SetDouble(size_t AIndex, double AValue)
    {
        FSlots[AIndex].Tag = varDouble;
        std::memcpy(&FSlots[AIndex].Data, &AValue, sizeof AValue);
    }

    // See TtvxAggregateColumn::MergeSums.
    qint32 MergeSums(const TtvxValueColumn &AFrom, const qint32 *ATarget, qint32 AFirst, qint32 AEnd, qint32 AStop)
    {
        Slot *to = FSlots.data();
        const Slot *from = AFrom.FSlots.data();
        qint32 c = AFirst;
        for (; c < AEnd && ATarget[c] < AStop; ++c) {
            Slot &slot = to[ATarget[c]];
            const quint8 tag = from[c].Tag;
            if (tag == varDouble) {
                double add, old;
                std::memcpy(&add, &from[c].Data, sizeof add);
                std::memcpy(&old, &slot.Data, sizeof old);
                const double value = slot.Tag == varDouble ? old + add : add;
                std::memcpy(&slot.Data, &value, sizeof value);
                slot.Tag = varDouble;
            } else if (tag == varNull && slot.Tag == varEmpty) {
                slot.Tag = varNull;
            }
        }
        return c;
    }

    // Asks for a cell's memory ahead of its use.
    void Prefetch(size_t AIndex) const { __builtin_prefetch(&FSlots[AIndex], 1); }

    Variant Get(size_t AIndex) const;
    void Set(size_t AIndex, const Variant &AValue);
    // An integer as the variant addition gives it: Integer while it fits and nothing was wide, else Int64.
    void SetInt(size_t AIndex, qint64 AValue, bool AWide)
    {
        const bool narrow = !AWide && AValue >= -2147483647LL - 1 && AValue <= 2147483647LL;
        FSlots[AIndex].Tag = narrow ? quint8(varInteger) : quint8(varInt64);
        FSlots[AIndex].Data = AValue;
    }

    static bool IsInt32Kind(quint8 ATag)
    {
        return ATag == varSmallint || ATag == varInteger || ATag == varShortInt || ATag == varByte
            || ATag == varWord;
    }
    static bool IsInt64Kind(quint8 ATag) { return ATag == varLongWord || ATag == varInt64; }

private:
    void Prepare(size_t ACount);

    // One cell: its payload and tag side by side, so that a cell costs one memory access.
    struct Slot {
        qint64 Data = 0;        // the plain payload, or the index into FOther
        quint8 Tag = varEmpty;  // the VarType of a plain value, OtherTag for one kept on the side
    };
    std::vector<Slot> FSlots;
    std::vector<Variant> FOther; // values that are not plain
};

// The states of one aggregate function over the cells of one store (a level
// pair of a measure, or one of its additional totals). The function's rules
// are those of the measure processors: Empty (never reached) differs from
// Null (reached by nulls only), texts add by joining, failed operations are
// skipped and leave the state as it was.
class TtvxAggregateColumn {
public:
    explicit TtvxAggregateColumn(TtvxAgrFunc AAgrFunc = af_None);
    // A fresh column of ACount cells for AAgrFunc that keeps the storage it had.
    void Reset(TtvxAgrFunc AAgrFunc, size_t ACount);
    // The same for af_Count, its cells holding the record counts of ACounts (Empty where 0).
    void ResetToCounts(const qint32 *ACounts, size_t ACount);
    // The same for a count of values: every cell was reached by records, so 0 is a count too (the
    // records held no value), as SetCount and UncountOne leave it.
    void ResetToValueCounts(const qint32 *ACounts, size_t ACount);
    // The same, its cells holding the doubles of AValues.
    void ResetToDoubles(TtvxAgrFunc AAgrFunc, const double *AValues, size_t ACount);

    TtvxAgrFunc AgrFunc() const { return FAgrFunc; }
    size_t Size() const { return FValue.Size(); }
    size_t Capacity() const { return FValue.Capacity(); }
    // New cells start without a value.
    void Resize(size_t ACount);

    // APassKind: 1 in the first round of a variance pass, 2 in every other pass, 0 for a selection.
    // AUniqueIndex: the value's dictionary index, -1 when there is none.
    void Accumulate(size_t ACell, const Variant &AValue, int APassKind, int AUniqueIndex);
    // The same for a plain double (the fast path of a typed measure column).
    void AccumulateDouble(size_t ACell, double AValue, int APassKind, int AUniqueIndex);
    // Fast paths of the record pass: true when done, false when the general rule must run.
    bool TryAddDouble(size_t ACell, double AValue)
    {
        if (FAgrFunc != af_Sum || FValue.Tag(ACell) != varDouble)
            return false;
        FValue.AddDouble(ACell, AValue);
        return true;
    }
    // A count reached by ACount values (the record count of a cell): what as many TryCountOne give.
    void SetCount(size_t ACell, qint64 ACount) { FValue.SetInt(ACell, ACount, false); }
    // Takes one off a count set by SetCount (a record without a value among the cell's records).
    void UncountOne(size_t ACell) { FValue.SetInt(ACell, FValue.RawInt64(ACell) - 1, false); }
    // The same, also for the first value of a cell without one (Empty or Null becomes the value).
    bool TrySumDouble(size_t ACell, double AValue)
    {
        const quint8 tag = FValue.Tag(ACell);
        if (FAgrFunc != af_Sum || (tag > varNull && tag != varDouble))
            return false;
        FValue.AddOrSetDouble(ACell, AValue);
        return true;
    }
    // Adds the leading run of plain doubles (kind 2) of AValues to one cell, in order, the sum kept
    // in a register; returns how many values it took (0: the general rule must run). Without
    // AKinds every value is a plain double.
    qint32 SumDoubleRun(size_t ACell, const double *AValues, const quint8 *AKinds, qint32 ACount)
    {
        const quint8 tag = FValue.Tag(ACell);
        if (FAgrFunc != af_Sum || (tag > varNull && tag != varDouble) || ACount <= 0 || (AKinds && AKinds[0] != 2))
            return 0;
        double sum = tag == varDouble ? FValue.RawDouble(ACell) + AValues[0] : AValues[0];
        qint32 k = 1;
        while (k < ACount && (!AKinds || AKinds[k] == 2))
            sum += AValues[k++];
        FValue.SetDouble(ACell, sum);
        return k;
    }
    // Adds the states of the Sum cells AFirst .. AEnd of another column to cells ATarget[c], for sums
    // whose order cannot change them: a value adds (or replaces Empty and Null), Null replaces Empty.
    // Stops at the first cell whose target is AStop or beyond; returns where it stopped.
    qint32 MergeSums(const TtvxAggregateColumn &AFrom, const qint32 *ATarget, qint32 AFirst, qint32 AEnd, qint32 AStop)
    {
        return FValue.MergeSums(AFrom.FValue, ATarget, AFirst, AEnd, AStop);
    }
    // The double a cell holds (it must hold one).
    double RawDouble(size_t ACell) const { return FValue.RawDouble(ACell); }
    bool TryCountOne(size_t ACell)
    {
        if (FAgrFunc != af_Count || FValue.Tag(ACell) != varInteger || FValue.RawInt64(ACell) == 0x7FFFFFFF)
            return false;
        FValue.SetInt(ACell, FValue.RawInt64(ACell) + 1, false);
        return true;
    }
    void Prefetch(size_t ACell) const { FValue.Prefetch(ACell); }
    // Variance family between its two rounds: the sum becomes the mean.
    void TakeMeans();
    Variant FinishState(size_t ACell) const;
    // Every state becomes its finished value; the extra state goes away.
    void FinishAll();
    // The value (after FinishAll, or for functions whose state is their value).
    Variant Value(size_t ACell) const { return FValue.Get(ACell); }
    bool IsEmpty(size_t ACell) const { return FValue.IsEmpty(ACell); }
    void SetValue(size_t ACell, const Variant &AValue) { FValue.Set(ACell, AValue); }

    static bool IsVariance(TtvxAgrFunc F) { return F == af_Variance || F == af_StdDev || F == af_VarianceS || F == af_StdDevS; }
    static bool KeepsMoreThanValue(TtvxAgrFunc F)
    {
        return F == af_Avg || IsVariance(F) || F == af_CountOfUnique || F == af_ListOfUnique || F == af_FormulaDetail;
    }

private:
    bool FirstMeeting(size_t ACell, int AUniqueIndex);
    void AddTo(TtvxValueColumn &AColumn, size_t ACell, const Variant &AValue);

    TtvxAgrFunc FAgrFunc;
    TtvxValueColumn FValue;          // the value, the sum of Avg and of the variance family
    TtvxValueColumn FSumSq;          // variance family: the sum of squared deviations
    std::vector<qint32> FCount;      // Avg and variance family
    std::unordered_set<quint64> FMet; // distinct values: (cell, value index) pairs already counted
    bool FFinished = false;
};

// The aggregate of a list of values as one cell (the selection aggregate).
Variant AggregateValues(TtvxAgrFunc AAgrFunc, const std::vector<Variant> &AValues);
