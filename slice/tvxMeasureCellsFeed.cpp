// Feeding the cells: each measure's plan per level pair, its typed values, its columns sized
// and fed from the records row by row, and the totals taken from other cells.

#include "slice/tvxMeasureCells.h"

#include "slice/tvxMeasureCellsStorage.h"

#include "platform/rtl/Parallel.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>

// One aggregate column fed from the records of one level pair.
struct TtvxMeasureCells::Feeder {
    TtvxAggregateColumn *Column = nullptr;
    int SecondLevel = -1;
    const TtvxCellMeasure *Def = nullptr;
    const MeasureData *Data = nullptr;
    const quint8 *Passes = nullptr; // the measure filter's verdict per good record, or none
    const double *Values = nullptr; // per record in row order: its plain double
    const quint8 *Kinds = nullptr;  // and its kind
    // A count of values whose cells start from their record counts: only the records without a
    // value are fed, each taking one off (a count is exact in any order).
    bool UncountNulls = false;

    // The general rule for one record's value: a value the caller gave as a double alone is
    // the same value as a variant, one it gave as no value alone is NoValue.
    void Accumulate(size_t ACell, qint32 AUV, int APassKind) const
    {
        if (Data->VariantOf) {
            Column->Accumulate(ACell, Data->VariantOf[AUV], APassKind, AUV);
        } else if (Data->KindOf[AUV] == 0) {
            Column->Accumulate(ACell, Def->NoValue, APassKind, AUV);
        } else {
            Q_ASSERT(Data->KindOf[AUV] == 2);
            Column->Accumulate(ACell, Variant(Data->DoubleOf[AUV]), APassKind, AUV);
        }
    }
};

namespace {

// The positions of the records without a value (kind 0) among the kinds of one chunk.
struct TNullList {
    const quint8 *Kinds = nullptr;
    std::vector<qint32> At;
};

// The records without a value of a chunk, found once for every second level of a count that
// takes them off: they are few, and the kinds are read eight at a time.
const std::vector<qint32> &NullsOfChunk(const quint8 *AKinds, qint32 ACount, std::vector<TNullList> &ALists)
{
    for (const TNullList &list : ALists)
        if (list.Kinds == AKinds)
            return list.At;
    ALists.emplace_back();
    TNullList &list = ALists.back();
    list.Kinds = AKinds;
    constexpr quint64 Ones = 0x0101010101010101ULL, Highs = 0x8080808080808080ULL;
    qint32 k = 0;
    for (; k + 8 <= ACount; k += 8) {
        quint64 word;
        std::memcpy(&word, AKinds + k, sizeof word);
        if (((word - Ones) & ~word & Highs) == 0)
            continue; // no zero byte among the eight
        for (qint32 j = k; j < k + 8; ++j)
            if (AKinds[j] == 0)
                list.At.push_back(j);
    }
    for (; k < ACount; ++k)
        if (AKinds[k] == 0)
            list.At.push_back(k);
    return list.At;
}

} // namespace

void TtvxMeasureCells::PrepareMeasure(int AMeasure, const TtvxCellMeasure &AMeasureDef)
{
    MeasureData &m = *FMeasures[size_t(AMeasure)];
    const int pairCount = FPairCount;
    const int bLeaf = FBaseLevels - 1, sLeaf = FSecondLevels - 1;
    m.Func.assign(size_t(pairCount), af_None);
    m.Pass.assign(size_t(pairCount), 0);
    m.CreateAll.assign(size_t(pairCount), 0);
    m.UseTotalOfBase.assign(size_t(pairCount), 0);
    m.PassCount = 1;
    m.Cells.resize(size_t(pairCount));
    m.BaseAdd.resize(size_t(pairCount));
    m.SecondAdd.resize(size_t(pairCount));
    for (int b = bLeaf; b >= -1; --b) {
        for (int s = sLeaf; s >= -1; --s) {
            const int p = PairIndex(b, s);
            const bool leafPair = b == bLeaf && s == sLeaf;
            const TtvxAgrFunc f = AMeasureDef.UseDifferentAggForTotals && !leafPair ? AMeasureDef.AgrFuncForTotals
                                                                                 : AMeasureDef.AgrFunc;
            m.Func[size_t(p)] = f;
            m.CreateAll[size_t(p)] = tvxcells::CreatesAllCells(AMeasureDef, leafPair) ? 1 : 0;
            bool use = f != af_Func && AMeasureDef.CalcTotalsOnTotals && !leafPair;
            bool useBase = false;
            if (use) {
                if (s == sLeaf) {
                    useBase = true;
                } else if (b == bLeaf) {
                    useBase = false;
                } else {
                    const bool a = m.Func[size_t(PairIndex(b + 1, s))] != af_None;
                    const bool c = m.Func[size_t(PairIndex(b, s + 1))] != af_None;
                    if (a && c)
                        useBase = FBaseAxisIsX == AMeasureDef.UseXAxisTotalsAsBase;
                    else if (a || c)
                        useBase = a;
                    else
                        use = false;
                }
            }
            if (use) {
                const int source = useBase ? PairIndex(b + 1, s) : PairIndex(b, s + 1);
                m.Pass[size_t(p)] = 1 + m.Pass[size_t(source)];
                m.UseTotalOfBase[size_t(p)] = useBase ? 1 : 0;
                m.PassCount = std::max(m.PassCount, m.Pass[size_t(p)] + 1);
            }
        }
    }
    if (AMeasureDef.HasSource && AMeasureDef.ValuesSerial != 0 && m.TableSerial == AMeasureDef.ValuesSerial) {
        PointAtTypedValues(m, AMeasureDef);
        return; // the typed values of the last build stand
    }
    m.TableSerial = AMeasureDef.HasSource ? AMeasureDef.ValuesSerial : 0;
    m.GoodSerial = 0;
    m.Doubles.clear();
    m.Kinds.clear();
    m.Finite = true;
    m.MaxAbs = 0;
    m.LowestBit = std::numeric_limits<int>::max();
    if (AMeasureDef.HasSource && AMeasureDef.UVKinds.empty()) { // typed here from the variants
        m.Doubles.resize(AMeasureDef.UVValues.size());
        m.Kinds.resize(AMeasureDef.UVValues.size());
        for (size_t uv = 0; uv < AMeasureDef.UVValues.size(); ++uv) {
            const Variant &v = AMeasureDef.UVValues[uv];
            m.Kinds[uv] = v.IsNullOrEmpty() ? 0 : v.VarType() == varDouble ? 2 : 1;
            m.Doubles[uv] = m.Kinds[uv] == 2 ? v.RawDouble() : 0.0;
        }
    }
    PointAtTypedValues(m, AMeasureDef);
    if (AMeasureDef.HasSource)
        ScanDoubles(m);
}

// The typed values the build reads: the caller's where it gave them, else those made of its variants.
void TtvxMeasureCells::PointAtTypedValues(MeasureData &AData, const TtvxCellMeasure &AMeasureDef)
{
    const bool given = !AMeasureDef.UVKinds.empty();
    Q_ASSERT(!given || AMeasureDef.UVDoubles.size() == AMeasureDef.UVKinds.size());
    AData.ValueCount = given ? AMeasureDef.UVKinds.size() : AData.Kinds.size();
    AData.DoubleOf = given ? AMeasureDef.UVDoubles.data() : AData.Doubles.data();
    AData.KindOf = given ? AMeasureDef.UVKinds.data() : AData.Kinds.data();
    AData.VariantOf = AMeasureDef.UVValues.empty() ? nullptr : AMeasureDef.UVValues.data();
}

// Whether the values are all finite, their largest magnitude and the weight of the lowest bit set
// in any of them (read from the bits: the exponent, and the lowest bit of the significand).
void TtvxMeasureCells::ScanDoubles(MeasureData &AData)
{
    for (size_t uv = 0; uv < AData.ValueCount; ++uv) {
        const double d = std::fabs(AData.DoubleOf[uv]);
        if (!std::isfinite(d)) {
            AData.Finite = false;
        } else if (d != 0) {
            quint64 bits;
            std::memcpy(&bits, &d, sizeof bits);
            const int exponent = int(bits >> 52);
            const quint64 significand = bits & ((quint64(1) << 52) - 1);
            const int lowest = exponent == 0 ? -1074 + __builtin_ctzll(significand)
                                             : exponent - 1075 + __builtin_ctzll(significand | (quint64(1) << 52));
            AData.LowestBit = std::min(AData.LowestBit, lowest);
            AData.MaxAbs = std::max(AData.MaxAbs, d);
        }
    }
}

// The typed value of every good record, for measures that read records, and the kinds met; a
// measure that only counts its records' values needs their kinds alone.
void TtvxMeasureCells::TypeGoodValues(const std::vector<TtvxCellMeasure> &AMeasures, size_t ARecords, bool AFiltered)
{
    for (int mi = 0; mi < FMeasureCount; ++mi) {
        const TtvxCellMeasure &def = AMeasures[size_t(mi)];
        MeasureData &m = *FMeasures[size_t(mi)];
        if (!def.HasSource || def.AgrFunc == af_Func) {
            m.GoodValue.clear();
            m.GoodKind.clear();
            m.GoodSerial = 0;
            continue;
        }
        const bool values = !CountsOnly(mi, AFiltered);
        m.ReadsValues = values;
        if (def.ValuesSerial != 0 && m.GoodSerial == def.ValuesSerial && m.GoodKind.size() == ARecords
            && (!values || m.GoodValue.size() == ARecords))
            continue; // the record values of the last build stand
        m.GoodSerial = def.ValuesSerial;
        const size_t records = ARecords;
        ReserveBulk(m.GoodKind, records);
        m.GoodKind.resize(records);
        if (values) {
            ReserveBulk(m.GoodValue, records);
            m.GoodValue.resize(records);
        } else {
            m.GoodValue.clear();
        }
        m.KindsMet = TypeRecordBlocks(def, m, records, values);
        const quint8 noValues = (m.KindsMet & 1) ? NoValuesMet(def, m, records) : 0;
        m.NullAndEmpty = noValues == 3;
        m.NoValueIsNull = (noValues & 1) != 0;
    }
}

// The kind (and, with AValues, the plain double) of every good record, in parallel blocks; the
// kinds met, as a bit per kind. A gather from a large dictionary waits on memory at every record:
// blocks of records overlap those waits.
quint8 TtvxMeasureCells::TypeRecordBlocks(const TtvxCellMeasure &ADef, MeasureData &AData, size_t ARecords,
                                          bool AValues)
{
    std::atomic<unsigned> met{0};
    const qint32 *uvOf = ADef.UVOfRecord.data();
    const quint8 *kindOf = AData.KindOf;
    const double *doubleOf = AData.DoubleOf;
    quint8 *kinds = AData.GoodKind.data();
    double *doubles = AValues ? AData.GoodValue.data() : nullptr;
    RunInBlocks(qint64(ARecords), RecordBlockRecords(), [&](qint64 AFrom, qint64 ATo) {
        quint8 seen = 0;
        for (qint64 g = AFrom; g < ATo; ++g) {
            const quint8 kind = kindOf[size_t(uvOf[g])];
            kinds[g] = kind;
            seen |= quint8(1u << kind);
        }
        // A record without a double holds -0, which leaves any sum it is added to as it was.
        if (doubles)
            for (qint64 g = AFrom; g < ATo; ++g)
                doubles[g] = kinds[g] == 2 ? doubleOf[size_t(uvOf[g])] : -0.0;
        met.fetch_or(seen);
    });
    return quint8(met.load());
}

// Which of Null (bit 0) and Empty (bit 1) the good records hold (both: a Sum without numbers then
// depends on their order): each dictionary value is looked at once, then each record's value
// through it where the dictionary holds both.
quint8 TtvxMeasureCells::NoValuesMet(const TtvxCellMeasure &ADef, const MeasureData &AData, size_t ARecords)
{
    if (!AData.VariantOf) // every value without a double is the same
        return quint8((ADef.NoValue.IsNull() ? 1 : 0) | (ADef.NoValue.IsEmpty() ? 2 : 0));
    std::vector<quint8> flagOf(AData.ValueCount, 0); // bit 0: Null, bit 1: Empty
    for (size_t uv = 0; uv < AData.ValueCount; ++uv)
        if (AData.KindOf[uv] == 0)
            flagOf[uv] = quint8((AData.VariantOf[uv].IsNull() ? 1 : 0) | (AData.VariantOf[uv].IsEmpty() ? 2 : 0));
    quint8 seen = 0;
    for (size_t uv = 0; uv < flagOf.size(); ++uv)
        seen |= flagOf[uv];
    if (seen != 3)
        return seen; // the dictionary itself lacks one of them
    std::atomic<unsigned> met{0};
    const qint32 *uvOf = ADef.UVOfRecord.data();
    RunInBlocks(qint64(ARecords), RecordBlockRecords(), [&](qint64 AFrom, qint64 ATo) {
        quint8 block = 0;
        for (qint64 g = AFrom; g < ATo && block != 3; ++g)
            block |= flagOf[size_t(uvOf[g])];
        met.fetch_or(block);
    });
    return quint8(met.load());
}

// Whether every column of a measure that reads records is a count without a filter, which the
// walk feeds from the records' kinds alone (see FeedColumns).
bool TtvxMeasureCells::CountsOnly(int AMeasure, bool AFiltered) const
{
    if (AFiltered)
        return false;
    const MeasureData &m = *FMeasures[size_t(AMeasure)];
    for (size_t p = 0; p < size_t(FPairCount); ++p)
        if (m.Pass[p] == 0 && m.Func[p] != af_Count && m.Func[p] != af_Func && m.Func[p] != af_None)
            return false;
    for (const auto *lists : {&FBaseAdditional, &FSecondAdditional})
        for (const auto &list : *lists)
            for (TtvxAgrFunc f : list)
                if (f != af_Count)
                    return false;
    return true;
}

// Feeds every column of base level ABaseLevel that reads records (a variance in two rounds: the
// means first). True when some column fed takes a variance.
bool TtvxMeasureCells::FeedColumns(int ABaseLevel, const std::vector<TtvxCellMeasure> &AMeasures, bool AFiltered)
{
    std::vector<Feeder> feeders;
    bool variance = false;
    for (int mi = 0; mi < FMeasureCount; ++mi) {
        const TtvxCellMeasure &def = AMeasures[size_t(mi)];
        MeasureData &m = *FMeasures[size_t(mi)];
        if (def.AgrFunc == af_Func)
            continue; // a calculated measure gets no record values, even with a source field
        const bool counted = !def.HasSource && !AFiltered;
        const bool fused = std::find(FScratch.FusedSums.begin(), FScratch.FusedSums.end(), mi) != FScratch.FusedSums.end();
        if (fused && FScratch.FuseAll)
            continue;
        const quint8 *passes = FScratch.Passes.empty() ? nullptr : FScratch.Passes[size_t(mi)].data();
        const bool sorted = ABaseLevel >= 0;
        const double *values = (sorted ? m.SortedValue : m.GoodValue).data();
        // No kinds where every record holds a double (the sort leaves them out then).
        const quint8 *kinds = (sorted && FScratch.LeanSort) || m.KindsMet == 4 ? nullptr
                                                                               : (sorted ? m.SortedKind : m.GoodKind).data();
        for (int s = -1; s < FSecondLevels; ++s) {
            const size_t p = size_t(PairIndex(ABaseLevel, s));
            if (m.Pass[p] != 0)
                continue;
            auto add = [&](TtvxAggregateColumn &AColumn) {
                const TtvxAgrFunc f = AColumn.AgrFunc();
                variance = variance || TtvxAggregateColumn::IsVariance(f);
                if (f == af_Func || f == af_None || (counted && f == af_Count))
                    return;
                feeders.push_back({&AColumn, s, &def, &m, passes, values, kinds, f == af_Count && !passes});
            };
            if (!fused || s != FSecondLevels - 1)
                add(m.Cells[p]);
            for (TtvxAggregateColumn &c : m.BaseAdd[p])
                add(c);
            for (TtvxAggregateColumn &c : m.SecondAdd[p])
                add(c);
        }
    }
    if (variance) {
        FeedRows(ABaseLevel, 1, feeders);
        for (const Feeder &f : feeders)
            f.Column->TakeMeans();
    }
    for (const Feeder &f : feeders)
        if (f.UncountNulls) {
            const LevelPair &pair = FPairs[size_t(PairIndex(ABaseLevel, f.SecondLevel))];
            for (qint32 c = 0; c < pair.CellCount(); ++c)
                if (pair.Count[size_t(c)] > 0)
                    f.Column->SetCount(size_t(c), pair.Count[size_t(c)]);
        }
    FeedRows(ABaseLevel, 2, feeders);
    return variance;
}

// Every column of the pairs (ABaseLevel, s) gets its cell count; a record count without
// source field and filter is the cell's record count, set here once.
void TtvxMeasureCells::SizeColumns(int ABaseLevel, const std::vector<TtvxCellMeasure> &AMeasures, bool AFiltered)
{
    for (int s = -1; s < FSecondLevels; ++s) {
        const size_t p = size_t(PairIndex(ABaseLevel, s));
        const LevelPair &pair = FPairs[p];
        const size_t n = size_t(pair.CellCount());
        for (int mi = 0; mi < FMeasureCount; ++mi) {
            MeasureData &m = *FMeasures[size_t(mi)];
            const TtvxCellMeasure &def = AMeasures[size_t(mi)];
            const bool counted = !def.HasSource && !AFiltered && def.AgrFunc != af_Func && m.Pass[p] == 0;
            auto size = [&](TtvxAggregateColumn &AColumn, TtvxAgrFunc AFunc) {
                m.Take(AColumn, n);
                if (counted && AFunc == af_Count)
                    AColumn.ResetToCounts(pair.Count.data(), n);
                else
                    AColumn.Reset(AFunc, n);
            };
            if ((FScratch.FuseAll || s == FSecondLevels - 1)
                && std::find(FScratch.FusedSums.begin(), FScratch.FusedSums.end(), mi) != FScratch.FusedSums.end())
                m.Take(m.Cells[p], n); // SetFusedSums fills it
            else
                size(m.Cells[p], m.Func[p]);
            const std::vector<TtvxAgrFunc> &baseAdd = FBaseAdditional[size_t(ABaseLevel + 1)];
            const std::vector<TtvxAgrFunc> &secondAdd = FSecondAdditional[size_t(s + 1)];
            const bool hasBaseAdd = ABaseLevel != FBaseLevels - 1, hasSecondAdd = s != FSecondLevels - 1;
            m.BaseAdd[p].resize(hasBaseAdd ? baseAdd.size() : 0);
            for (size_t k = 0; k < m.BaseAdd[p].size(); ++k)
                size(m.BaseAdd[p][k], baseAdd[k]);
            m.SecondAdd[p].resize(hasSecondAdd ? secondAdd.size() : 0);
            for (size_t k = 0; k < m.SecondAdd[p].size(); ++k)
                size(m.SecondAdd[p][k], secondAdd[k]);
        }
    }
}

// One walk over the records of base level ABaseLevel, row by row and in good-record order within
// a row, feeding every column of the pairs (ABaseLevel, s).
void TtvxMeasureCells::FeedRows(int ABaseLevel, int APassKind, const std::vector<Feeder> &AFeeders)
{
    const int sLeaf = FSecondLevels - 1;
    std::vector<std::vector<const Feeder *>> bySecond(size_t(sLeaf + 2));
    for (const Feeder &f : AFeeders)
        if (APassKind != 1 || TtvxAggregateColumn::IsVariance(f.Column->AgrFunc()))
            bySecond[size_t(f.SecondLevel + 1)].push_back(&f);
    bool any = false;
    for (const auto &list : bySecond)
        any = any || !list.empty();
    if (!any)
        return;
    // The coarsest level that is fed; the levels between it and the leaves are derived in a chain.
    int lowest = sLeaf;
    for (int s = sLeaf; s >= -1; --s)
        if (!bySecond[size_t(s + 1)].empty())
            lowest = s;
    FScratch.CellOf.resize(size_t(tvxcells::ChunkRecords) * size_t(sLeaf + 1));
    std::vector<const qint32 *> levelCells(size_t(sLeaf + 2), nullptr);
    const Variant one(1);
    std::vector<TNullList> nullLists; // of the current chunk
    const qint32 rows = qint32(FRows.RowStart.size()) - 1;
    const LevelPair &totalPair = FPairs[size_t(PairIndex(ABaseLevel, -1))];
    for (qint32 i = 0; i < rows; ++i) {
        const qint32 from = FRows.RowStart[size_t(i)], to = FRows.RowStart[size_t(i) + 1];
        if (from == to)
            continue;
        for (qint32 chunk = from; chunk < to; chunk += tvxcells::ChunkRecords) {
            const qint32 n = std::min(tvxcells::ChunkRecords, to - chunk);
            const qint32 *goods = FRows.RecGood + chunk;
            nullLists.clear();
            levelCells[size_t(sLeaf + 1)] = FRows.LeafCellOf.data() + chunk;
            for (int s = sLeaf - 1; s >= lowest; --s) {
                qint32 *out = FScratch.CellOf.data() + size_t(tvxcells::ChunkRecords) * size_t(s + 1);
                if (s >= 0 && s == sLeaf - 1) { // found with the leaf cell
                    levelCells[size_t(s + 1)] = FScratch.LeafUpOf.data() + chunk;
                    continue;
                }
                if (s < 0) { // the row's total: one cell for the whole row
                    std::fill_n(out, n, totalPair.RowStart[size_t(i)]);
                } else {
                    const qint32 *up = FScratch.UpCell[size_t(s + 1)].data();
                    const qint32 *finer = levelCells[size_t(s + 2)];
                    for (qint32 k = 0; k < n; ++k)
                        out[k] = up[finer[k]];
                }
                levelCells[size_t(s + 1)] = out;
            }
            for (int s = -1; s <= sLeaf; ++s) {
                const auto &feeders = bySecond[size_t(s + 1)];
                if (feeders.empty())
                    continue;
                const qint32 *cells = levelCells[size_t(s + 1)];
                for (const Feeder *f : feeders) {
                    TtvxAggregateColumn &c = *f->Column;
                    const quint8 *passes = f->Passes;
                    if (f->UncountNulls) {
                        if (f->Kinds) // none: every value a double
                            for (const qint32 k : NullsOfChunk(f->Kinds + chunk, n, nullLists))
                                c.UncountOne(size_t(cells[k]));
                        continue;
                    }
                    if (!f->Def->HasSource) {
                        for (qint32 k = 0; k < n; ++k) {
                            if (passes && !passes[goods[k]])
                                continue;
                            if (!c.TryCountOne(size_t(cells[k])))
                                c.Accumulate(size_t(cells[k]), one, APassKind, -1);
                        }
                        continue;
                    }
                    const qint32 *uvOf = f->Def->UVOfRecord.data();
                    const quint8 *kinds = f->Kinds ? f->Kinds + chunk : nullptr; // none: every value a double
                    const double *doubles = f->Values + chunk;
                    if (s < 0 && !passes) {
                        // One cell for the whole row: runs of doubles add up in a register.
                        const size_t cell = size_t(cells[0]);
                        for (qint32 k = 0; k < n;) {
                            const qint32 took = c.SumDoubleRun(cell, doubles + k, kinds ? kinds + k : nullptr, n - k);
                            if (took > 0) {
                                k += took;
                                continue;
                            }
                            if ((kinds && kinds[k] == 0) || !c.TryCountOne(cell))
                                f->Accumulate(cell, uvOf[goods[k]], APassKind);
                            ++k;
                        }
                        continue;
                    }
                    // The leaf level of a long row spreads over more cells than the caches hold:
                    // the cells a few records ahead are asked for early.
                    const bool ahead = s == sLeaf && c.Size() > tvxcells::PrefetchCells;
                    for (qint32 k = 0; k < n; ++k) {
                        if (ahead && k + tvxcells::PrefetchDistance < n)
                            c.Prefetch(size_t(cells[k + tvxcells::PrefetchDistance]));
                        const qint32 g = goods[k]; // left out of a lean sort: then read, never used
                        if (passes && !passes[g])
                            continue;
                        const size_t cell = size_t(cells[k]);
                        const quint8 kind = kinds ? kinds[k] : 2;
                        if (kind == 2 && c.TrySumDouble(cell, doubles[k]))
                            continue;
                        if (kind != 0 && c.TryCountOne(cell))
                            continue;
                        f->Accumulate(cell, uvOf[g], APassKind);
                    }
                }
            }
        }
    }
}

// The fused sums of the pairs (ABaseLevel, every second level, or the leaf level alone), gathered
// in cell order.
void TtvxMeasureCells::SetFusedSums(int ABaseLevel)
{
    for (size_t k = 0; k < FScratch.FusedSums.size(); ++k)
        for (int s = FScratch.FuseAll ? -1 : FSecondLevels - 1; s < FSecondLevels; ++s) {
            const std::vector<double> &sums = FScratch.PairSums[k][size_t(s + 1)];
            FMeasures[size_t(FScratch.FusedSums[k])]->Cells[size_t(PairIndex(ABaseLevel, s))].ResetToDoubles(af_Sum, sums.data(),
                                                                                                   sums.size());
        }
}

// The sums of the pairs (ABaseLevel, every second level) from the cells of the child rows. A row
// is merged block of cells by block, each child row advancing through its cells bound for that
// block (they ascend), so that the cells written stay in cache.
void TtvxMeasureCells::MergeChildSums(int ABaseLevel)
{
    constexpr qint32 BlockCells = 4096;
    std::vector<std::pair<TtvxAggregateColumn *, const TtvxAggregateColumn *>> sums;
    const qint32 rows = qint32(FScratch.ChildStart.size()) - 1;
    for (int s = -1; s < FSecondLevels; ++s) {
        const size_t p = size_t(PairIndex(ABaseLevel, s)), childPair = size_t(PairIndex(ABaseLevel + 1, s));
        sums.clear();
        for (int mi = 0; mi < FMeasureCount; ++mi) {
            MeasureData &m = *FMeasures[size_t(mi)];
            if (m.Func[p] == af_Sum)
                sums.emplace_back(&m.Cells[p], &m.Cells[childPair]);
        }
        if (sums.empty())
            continue;
        const LevelPair &pair = FPairs[p], &child = FPairs[childPair];
        const qint32 *target = FScratch.TargetOf[size_t(s + 1)].data();
        for (qint32 i = 0; i < rows; ++i) {
            const qint32 firstChild = FScratch.ChildStart[size_t(i)], endChild = FScratch.ChildStart[size_t(i) + 1];
            FScratch.ChildCells.assign(child.RowStart.begin() + firstChild, child.RowStart.begin() + endChild);
            for (qint32 block = pair.RowStart[size_t(i)]; block < pair.RowStart[size_t(i) + 1]; block += BlockCells) {
                const qint32 blockEnd = block + BlockCells;
                for (qint32 k = firstChild; k < endChild; ++k) {
                    qint32 &c = FScratch.ChildCells[size_t(k - firstChild)];
                    const qint32 end = child.RowStart[size_t(k) + 1];
                    qint32 stop = c;
                    for (const auto &[to, from] : sums)
                        stop = to->MergeSums(*from, target, c, end, blockEnd);
                    c = stop;
                }
            }
        }
    }
}

void TtvxMeasureCells::TotalsFromSubTotals(int APass, int APassKind)
{
    for (int mi = 0; mi < FMeasureCount; ++mi) {
        MeasureData &m = *FMeasures[size_t(mi)];
        for (size_t p = 0; p < size_t(FPairCount); ++p) {
            if (m.Pass[p] != APass || m.Func[p] == af_Func)
                continue;
            TtvxAggregateColumn &target = m.Cells[p];
            if (APassKind == 1 && !TtvxAggregateColumn::IsVariance(target.AgrFunc()))
                continue;
            const LevelPair &tp = FPairs[p];
            const bool useBase = m.UseTotalOfBase[p] != 0;
            const int srcB = useBase ? tp.BaseLevel + 1 : tp.BaseLevel;
            const int srcS = useBase ? tp.SecondLevel : tp.SecondLevel + 1;
            const size_t sp = size_t(PairIndex(srcB, srcS));
            const LevelPair &source = FPairs[sp];
            const TtvxAggregateColumn &sourceCells = m.Cells[sp];
            for (qint32 i = 0; i + 1 < qint32(source.RowStart.size()); ++i) {
                for (qint32 c = source.RowStart[size_t(i)]; c < source.RowStart[size_t(i) + 1]; ++c) {
                    if (source.Count[size_t(c)] == 0)
                        continue; // a cell of a pair holding every combination, without records
                    const qint32 j = source.Second[size_t(c)];
                    const qint32 ti = useBase ? ParentNode(true, srcB, i) : i;
                    const qint32 tj = useBase ? j : ParentNode(false, srcS, j);
                    qint32 cell;
                    if (FindCellInLevel(tp.BaseLevel, tp.SecondLevel, ti, tj, cell))
                        target.Accumulate(size_t(cell), sourceCells.FinishState(size_t(c)), APassKind, -1);
                }
            }
        }
    }
}
