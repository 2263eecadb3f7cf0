/*
 * Implements a compact column of variants and, built on it, the per-cell running state of one
 * aggregate function. TtvxValueColumn keeps each cell as a tag byte plus eight payload bytes, with
 * texts and other non-plain values held in a side vector. TtvxAggregateColumn is first sized by
 * Reset or Resize and then fed values through Accumulate. For the variance family the values go
 * through two rounds, pass kind 1, then TakeMeans, then pass kind 2. FinishState per cell or
 * FinishAll once gives the final values, and AggregateValues runs this sequence on a single cell.
 */
#include "slice/tvxAggregates.h"

#include "platform/rtl/Exception.h"

#include <cmath>
#include <cstring>
#include <limits>

double CellValueToFloat(const Variant &AValue)
{
    // Texts, Empty and Null all read as 0; any other value goes through AsDouble, which may raise.
    if (AValue.IsNullOrEmpty() || AValue.IsText())
        return 0.0;
    return AValue.AsDouble();
}

int CompareCellValues(const Variant &A, const Variant &B)
{
    const int c = VarCompare(A, B);
    // Folds any sign of VarCompare's result to exactly -1, 0 or 1.
    return c > 0 ? 1 : c < 0 ? -1 : 0;
}

// --- compact value column ---

void TtvxValueColumn::Resize(size_t ACount)
{
    // Existing cells keep their values; new slots default to Empty with payload 0.
    ReserveBulk(FSlots, ACount);
    FSlots.resize(ACount);
}

void TtvxValueColumn::Clear()
{
    FSlots.clear();
    FOther.clear();
}

// No cells, room for ACount.
void TtvxValueColumn::Prepare(size_t ACount)
{
    FSlots.clear();
    // A column that must grow takes room to spare: the next layout's largest pair then usually
    // fits the memory this one already touched (the spare part costs address space only).
    ReserveBulk(FSlots, ACount > FSlots.capacity() ? ACount + ACount / 2 : ACount);
    FOther.clear();
}

void TtvxValueColumn::Reset(size_t ACount)
{
    Prepare(ACount);
    // Prepare left no slots, so the resize fills all ACount of them with default Empty slots.
    FSlots.resize(ACount);
}

void TtvxValueColumn::ResetToCounts(const qint32 *ACounts, size_t ACount, bool AZeroCounts)
{
    Prepare(ACount);
    for (size_t c = 0; c < ACount; ++c)
        FSlots.push_back(Slot{ACounts[c], ACounts[c] > 0 || AZeroCounts ? quint8(varInteger) : quint8(varEmpty)});
}

void TtvxValueColumn::ResetToDoubles(const double *AValues, size_t ACount)
{
    Prepare(ACount);
    for (size_t c = 0; c < ACount; ++c) {
        Slot slot;
        // The double's bits are copied as they are, which RawDouble reverses.
        std::memcpy(&slot.Data, &AValues[c], sizeof slot.Data);
        slot.Tag = varDouble;
        FSlots.push_back(slot);
    }
}

void TtvxValueColumn::ShrinkToFit()
{
    FSlots.shrink_to_fit();
    FOther.shrink_to_fit();
}

Variant TtvxValueColumn::Get(size_t AIndex) const
{
    const quint8 tag = FSlots[AIndex].Tag;
    const qint64 raw = FSlots[AIndex].Data;
    switch (tag) {
    case varEmpty: return Variant();
    case varNull: return Variant::Null();
    case varSmallint: return Variant::FromSmallint(qint16(raw));
    // Every plain kind reads back as the kind it was stored as, cut to its own width from the
    // 64-bit payload.
    case varInteger: return Variant(int(raw));
    case varShortInt: return Variant::FromShortInt(qint8(raw));
    case varByte: return Variant::FromByte(quint8(raw));
    case varWord: return Variant::FromWord(quint16(raw));
    case varLongWord: return Variant::FromLongWord(quint32(raw));
    case varInt64: return Variant::FromInt64(raw);
    case varCurrency: return Variant::FromCurrency(raw);
    case varError: return Variant::FromError(qint32(raw));
    case varBoolean: return Variant(raw != 0);
    case varSingle: {
        float f;
        std::memcpy(&f, &raw, sizeof f);
        return Variant(f);
    }
    case varDouble: return Variant(RawDouble(AIndex));
    case varDate: return Variant::FromDateTime(RawDouble(AIndex));
    // OtherTag, whose payload is an index into FOther.
    default: return FOther[size_t(raw)];
    }
}

void TtvxValueColumn::Set(size_t AIndex, const Variant &AValue)
{
    const VarType t = AValue.VarType();
    qint64 raw = 0;
    switch (t) {
    case varEmpty: case varNull:
        break;
    // Integer kinds keep their own tag, so Get restores the same kind; the payload is the value
    // widened to 64 bits.
    case varSmallint: case varInteger: case varShortInt: case varByte: case varWord: case varLongWord:
    case varInt64: case varCurrency: case varError:
        raw = AValue.RawInt64();
        break;
    case varBoolean:
        raw = AValue.RawBoolean() ? 1 : 0;
        break;
    case varSingle: {
        const float f = AValue.RawSingle();
        // The float's bits fill the low four bytes; raw started at 0, so the rest stay zero.
        std::memcpy(&raw, &f, sizeof f);
        break;
    }
    case varDouble: case varDate: {
        const double d = AValue.RawDouble();
        std::memcpy(&raw, &d, sizeof d);
        break;
    }
    default:
        // A cell that already keeps a value on the side reuses its slot (texts grow in place).
        if (FSlots[AIndex].Tag == OtherTag) {
            FOther[size_t(FSlots[AIndex].Data)] = AValue;
        } else {
            // The new value's index is FOther's size before the push.
            FSlots[AIndex].Data = qint64(FOther.size());
            FOther.push_back(AValue);
            FSlots[AIndex].Tag = OtherTag;
        }
        return;
    }
    // Plain kinds store their VarType as the tag, which Get switches on.
    FSlots[AIndex].Tag = quint8(t);
    FSlots[AIndex].Data = raw;
}

// --- aggregate column ---

TtvxAggregateColumn::TtvxAggregateColumn(TtvxAgrFunc AAgrFunc) : FAgrFunc(AAgrFunc) {}

void TtvxAggregateColumn::Reset(TtvxAgrFunc AAgrFunc, size_t ACount)
{
    FAgrFunc = AAgrFunc;
    FFinished = false;
    FValue.Reset(ACount);
    FCount.clear();
    FSumSq.Clear();
    FMet.clear();
    if (FAgrFunc == af_Avg || IsVariance(FAgrFunc))
        FCount.resize(ACount, FAgrFunc == af_Avg ? -1 : 0);
    if (IsVariance(FAgrFunc))
        FSumSq.Resize(ACount);
}

void TtvxAggregateColumn::ResetToCounts(const qint32 *ACounts, size_t ACount)
{
    // af_Count keeps no counts or squares, so the reset leaves them empty before the cells are
    // filled.
    Reset(af_Count, 0);
    FValue.ResetToCounts(ACounts, ACount);
}

void TtvxAggregateColumn::ResetToValueCounts(const qint32 *ACounts, size_t ACount)
{
    Reset(af_Count, 0);
    FValue.ResetToCounts(ACounts, ACount, true);
}

void TtvxAggregateColumn::ResetToDoubles(TtvxAgrFunc AAgrFunc, const double *AValues, size_t ACount)
{
    Reset(AAgrFunc, 0);
    FValue.ResetToDoubles(AValues, ACount);
}

void TtvxAggregateColumn::Resize(size_t ACount)
{
    FValue.Resize(ACount);
    if (FAgrFunc == af_Avg || IsVariance(FAgrFunc))
        FCount.resize(ACount, FAgrFunc == af_Avg ? -1 : 0);
    if (IsVariance(FAgrFunc))
        FSumSq.Resize(ACount);
}

// Adds AValue to the cell's value the way the variant addition does; the common
// number kinds skip the general operation. Raises what the addition raises.
void TtvxAggregateColumn::AddTo(TtvxValueColumn &AColumn, size_t ACell, const Variant &AValue)
{
    const quint8 a = AColumn.Tag(ACell);
    const VarType b = AValue.VarType();
    // Two doubles add directly, without building variants.
    if (a == varDouble && b == varDouble) {
        AColumn.SetDouble(ACell, AColumn.RawDouble(ACell) + AValue.RawDouble());
        return;
    }
    const bool aInt = TtvxValueColumn::IsInt32Kind(a), aWide = TtvxValueColumn::IsInt64Kind(a);
    const bool bInt = TtvxValueColumn::IsInt32Kind(quint8(b)), bWide = b == varLongWord || b == varInt64;
    // Both sides are integer kinds: an overflowing 64-bit sum falls back to a double sum.
    // Otherwise the result is Integer or Int64 by SetInt, so Integer 2147483647 plus Integer 1
    // becomes Int64 2147483648.
    if ((aInt || aWide) && (bInt || bWide)) {
        qint64 r;
        if (__builtin_add_overflow(AColumn.RawInt64(ACell), AValue.RawInt64(), &r))
            AColumn.SetDouble(ACell, double(AColumn.RawInt64(ACell)) + double(AValue.RawInt64()));
        else
            AColumn.SetInt(ACell, r, aWide || bWide);
        return;
    }
    // Any other pair goes through VarAdd, whose EVariantError Accumulate catches.
    AColumn.Set(ACell, VarAdd(AColumn.Get(ACell), AValue));
}

bool TtvxAggregateColumn::FirstMeeting(size_t ACell, int AUniqueIndex)
{
    // Without a dictionary index, every value counts as met for the first time.
    if (AUniqueIndex < 0)
        return true;
    // The key holds the cell in its high 32 bits and the index in its low 32; insert reports true
    // only for a new key.
    return FMet.insert((quint64(ACell) << 32) | quint32(AUniqueIndex)).second;
}

void TtvxAggregateColumn::Accumulate(size_t ACell, const Variant &AValue, int APassKind, int AUniqueIndex)
{
    const bool has = HasValue(AValue);
    try {
        switch (FAgrFunc) {
        case af_None:
            break;
        case af_Sum:
            // The first value is stored even when it is Null, so a cell reached only by nulls is
            // Null, not Empty. Null has no value by HasValue, so a later real value replaces it.
            if (!FValue.HasValue(ACell))
                FValue.Set(ACell, AValue);
            else if (has)
                AddTo(FValue, ACell, AValue);
            break;
        case af_Mul:
            if (!FValue.HasValue(ACell))
                FValue.Set(ACell, AValue);
            else if (has)
                FValue.Set(ACell, VarMul(FValue.Get(ACell), AValue));
            break;
        case af_Count:
            if (!FValue.HasValue(ACell))
                FValue.SetInt(ACell, 0, false);
            if (has)
                FValue.SetInt(ACell, FValue.RawInt64(ACell) + 1, FValue.Tag(ACell) == varInt64);
            break;
        case af_Min:
        case af_Max:
            if (!has)
                break;
            if (!FValue.HasValue(ACell)) {
                FValue.Set(ACell, AValue);
            } else {
                // Two doubles compare directly; other pairs use the variant comparison, which may
                // raise.
                const int c = FValue.Tag(ACell) == varDouble && AValue.VarType() == varDouble
                                ? (FValue.RawDouble(ACell) > AValue.RawDouble()) - (FValue.RawDouble(ACell) < AValue.RawDouble())
                                : CompareCellValues(FValue.Get(ACell), AValue);
                // Only a strictly smaller (Min) or larger (Max) value replaces the state, so ties
                // keep the earlier one.
                if (FAgrFunc == af_Min ? c > 0 : c < 0)
                    FValue.Set(ACell, AValue);
            }
            break;
        case af_FirstValue:
            if (has && !FValue.HasValue(ACell))
                FValue.Set(ACell, AValue);
            break;
        case af_LastValue:
            if (has)
                FValue.Set(ACell, AValue);
            break;
        case af_Avg:
            // Nulls are skipped entirely, so a cell reached only by nulls stays Empty with count
            // -1.
            if (!has)
                break;
            if (!FValue.HasValue(ACell)) {
                FValue.Set(ACell, AValue);
                FCount[ACell] = 1;
            } else {
                AddTo(FValue, ACell, AValue);
                ++FCount[ACell];
            }
            break;
        case af_Variance: case af_StdDev: case af_VarianceS: case af_StdDevS:
            if (!has)
                break;
            // Round 1 sums and counts. In round 2, after TakeMeans, FValue holds the mean and each
            // value adds its squared deviation. For example, values 2 and 4 give sum 6 and count
            // 2, then mean 3, then a square sum of 1 + 1 = 2.
            if (APassKind == 1) {
                if (!FValue.HasValue(ACell)) {
                    FValue.Set(ACell, AValue);
                    FCount[ACell] = 1;
                } else {
                    AddTo(FValue, ACell, AValue);
                    ++FCount[ACell];
                }
            } else {
                const double d = CellValueToFloat(VarSub(AValue, FValue.Get(ACell)));
                if (!FSumSq.HasValue(ACell))
                    FSumSq.SetDouble(ACell, d * d);
                else
                    FSumSq.SetDouble(ACell, FSumSq.RawDouble(ACell) + d * d);
            }
            break;
        case af_CountOfUnique:
            // The (cell, index) pair is recorded before the null check, so a null still marks its
            // index as met.
            if (!FirstMeeting(ACell, AUniqueIndex) || !has)
                break;
            if (FValue.HasValue(ACell))
                AddTo(FValue, ACell, Variant(1));
            else
                FValue.SetInt(ACell, 1, false);
            break;
        case af_ListOfUnique:
            if (!FirstMeeting(ACell, AUniqueIndex) || !has)
                break;
            if (FValue.HasValue(ACell))
                FValue.Set(ACell, VarAdd(FValue.Get(ACell), Variant(QStringLiteral(", ") + VarToStr(AValue))));
            else
                FValue.Set(ACell, Variant(VarToStr(AValue)));
            break;
        case af_Func:
        // These keep the last value given, Null and Empty included.
        case af_FormulaDetail:
            FValue.Set(ACell, AValue);
            break;
        }
    } catch (const EVariantError &) {
        // Values the aggregate cannot combine are skipped.
    }
}

void TtvxAggregateColumn::AccumulateDouble(size_t ACell, double AValue, int APassKind, int AUniqueIndex)
{
    // Adds in place only when the cell already holds a double; an Empty cell goes through
    // Accumulate so the first value sets it.
    if (FAgrFunc == af_Sum && FValue.Tag(ACell) == varDouble)
        FValue.SetDouble(ACell, FValue.RawDouble(ACell) + AValue);
    else
        Accumulate(ACell, Variant(AValue), APassKind, AUniqueIndex);
}

void TtvxAggregateColumn::TakeMeans()
{
    if (!IsVariance(FAgrFunc))
        return;
    for (size_t i = 0; i < FValue.Size(); ++i) {
        if (!FValue.HasValue(i))
            continue;
        try {
            // Divides each sum by its count; a cell without value is skipped.
            FValue.Set(i, VarDiv(FValue.Get(i), Variant(FCount[i])));
        } catch (const EVariantError &) {
            // A text sum has no mean: the cell stays without value.
            FValue.Set(i, Variant());
        }
    }
}

Variant TtvxAggregateColumn::FinishState(size_t ACell) const
{
    // After FinishAll, FValue holds the final values and the counts are gone.
    if (FFinished)
        return FValue.Get(ACell);
    switch (FAgrFunc) {
    case af_Avg: {
        const Variant sum = FValue.Get(ACell);
        const qint32 n = FCount[ACell];
        // A count of 1 or less, including -1 for a never-reached cell, returns the sum as it is.
        if (n <= 1)
            return sum;
        if (sum.IsText()) {
            const QString s = sum.AsString();
            // A text average keeps the first size/n characters; for example, "abab" with n 2 gives
            // "ab".
            return Variant(s.left(s.size() / n));
        }
        try {
            return VarDiv(sum, Variant(n));
        } catch (const EVariantError &) {
            return Variant();
        }
    }
    case af_Variance: case af_StdDev: case af_VarianceS: case af_StdDevS: {
        const qint32 n = FCount[ACell];
        // Fewer than two values give a variance of 0.
        if (n <= 1)
            return Variant(0);
        const double sq = FSumSq.HasValue(ACell) ? FSumSq.RawDouble(ACell) : 0.0;
        // af_Variance and af_StdDev divide by n - 1, the S variants by n. For example, a square
        // sum of 2 with n 2 gives Variance 2 and VarianceS 1.
        const bool sample = FAgrFunc == af_Variance || FAgrFunc == af_StdDev;
        const double v = sq / double(sample ? n - 1 : n);
        return Variant(FAgrFunc == af_StdDev || FAgrFunc == af_StdDevS ? std::sqrt(v) : v);
    }
    default:
        return FValue.Get(ACell);
    }
}

void TtvxAggregateColumn::FinishAll()
{
    if (FFinished)
        return;
    // Only Avg and the variance family change their values here; the other functions already hold
    // their result.
    if (FAgrFunc == af_Avg || IsVariance(FAgrFunc))
        for (size_t i = 0; i < FValue.Size(); ++i)
            FValue.Set(i, FinishState(i));
    FFinished = true;
    // The counts, squares and met pairs are released, since a finished column reads only FValue.
    FCount.clear();
    FCount.shrink_to_fit();
    FSumSq.Clear();
    FSumSq.ShrinkToFit();
    FMet.clear();
}

Variant AggregateValues(TtvxAgrFunc AAgrFunc, const std::vector<Variant> &AValues)
{
    // A column of one cell: values go through both rounds for the variance family, otherwise once
    // with pass kind 0.
    TtvxAggregateColumn column(AAgrFunc);
    column.Resize(1);
    if (TtvxAggregateColumn::IsVariance(AAgrFunc)) {
        for (const Variant &v : AValues)
            column.Accumulate(0, v, 1, -1);
        column.TakeMeans();
        for (const Variant &v : AValues)
            column.Accumulate(0, v, 2, -1);
    } else {
        for (const Variant &v : AValues)
            column.Accumulate(0, v, 0, 0);
    }
    // FinishState gives the final value without clearing the extra state.
    return column.FinishState(0);
}
