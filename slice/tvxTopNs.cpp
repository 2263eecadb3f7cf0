/*
 * Implements the top-N rules of a slice. Each TtvxTopNProcessor belongs to one axis field and
 * holds one bit per good record, set when the record is Other, plus a rank for every node of its
 * field's level. TtvxTopNs is the registry of these processors and tracks the one filtering rule,
 * if there is one. ComputeTopN or ComputeTopNFromTotals visits the active rules, column fields
 * first, and ComputeRule marks every record Other, ranks the nodes, then clears the bits of
 * records under kept nodes. Under a filtering rule, FillGoodRecIndex then maps kept positions to
 * good indices and back. Every setter opens a slice change with StartChange and closes it with
 * ApplyChanges carrying chs_TopNChanged.
 */
#include "slice/tvxTopNs.h"

#include "slice/tvxAxisContainer.h"
#include "slice/tvxCellRanks.h"
#include "slice/tvxMeasureField.h"
#include "slice/tvxMeasuresContainer.h"
#include "slice/tvxSlice.h"

#include "engine/tvxRes.h"
#include "engine/tvxTree.h"
#include "platform/rtl/Format.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// --- the rule of one field ---

TtvxTopNProcessor::TtvxTopNProcessor(TtvxAxisField *AAxisField, TtvxTopNs *ATopNs)
    : FAxisField(AAxisField), FTopNs(ATopNs)
{
    // Registration lets the set's clears, ActiveCount and destructor reach this processor.
    if (FTopNs)
        FTopNs->Register(this);
}

TtvxTopNProcessor::~TtvxTopNProcessor()
{
    if (FTopNs) {
        // Deactivating through SetActive also releases the set's filter fields while the slice
        // still reports a set; Unregister then drops this processor from the list.
        if (FActive && FTopNs->Slice()->TopNs())
            SetActive(false);
        FTopNs->Unregister(this);
    }
}

TtvxSlice *TtvxTopNProcessor::Slice() const
{
    return FTopNs ? FTopNs->Slice() : nullptr;
}

TtvxAxisContainer *TtvxTopNProcessor::Axis() const
{
    TtvxSlice *s = Slice();
    if (!s)
        return nullptr;
    // Fields outside the column and row regions yield nullptr, which ClearTopNInAxis treats as
    // nothing to clear.
    switch (FAxisField->Region()) {
    case rf_CapXAx:
        return s->XAxisContainer();
    case rf_CapYAx:
        return s->YAxisContainer();
    default:
        return nullptr;
    }
}

void TtvxTopNProcessor::Changed()
{
    if (TtvxSlice *s = Slice())
        s->ApplyChanges({chs_TopNChanged});
}

void TtvxTopNProcessor::SetMeasure(TtvxMeasureField *Value)
{
    // An equal value opens no change, so no chs_TopNChanged is applied; the same holds for the
    // other setters.
    if (Value == FMeasure)
        return;
    if (TtvxSlice *s = Slice())
        s->StartChange();
    FMeasure = Value;
    Changed();
}

void TtvxTopNProcessor::SetTopType(TtvxTopType Value)
{
    if (Value == FTopType)
        return;
    if (TtvxSlice *s = Slice())
        s->StartChange();
    FTopType = Value;
    Changed();
}

void TtvxTopNProcessor::SetTopCount(int Value)
{
    if (Value == FTopCount)
        return;
    if (TtvxSlice *s = Slice())
        s->StartChange();
    FTopCount = Value;
    Changed();
}

void TtvxTopNProcessor::SetCreateOthers(bool Value)
{
    if (Value == FCreateOthers)
        return;
    if (TtvxSlice *s = Slice())
        s->StartChange();
    // A rule without Others filters, and a filter may not stand beside any other rule, so every
    // rule is cleared first.
    if (!Value && FTopNs)
        FTopNs->ClearTopN();
    FCreateOthers = Value;
    Changed();
}

void TtvxTopNProcessor::SetActive(bool Value)
{
    // Without a measure both activating and deactivating are refused silently.
    if (Value == FActive || !FMeasure)
        return;
    TtvxSlice *s = Slice();
    if (s)
        s->StartChange();
    if (Value && FTopNs) {
        // A filtering rule, or a set already filtering, clears every rule; an Others rule clears
        // only the rules of its own axis, which keeps one Others rule per axis.
        if (!FCreateOthers || FTopNs->AsFilter())
            FTopNs->ClearTopN();
        else
            FTopNs->ClearTopNInAxis(Axis());
    }
    FActive = Value;
    if (FTopNs) {
        if (Value) {
            // The set filters exactly when the rule just activated has no Others, and only then
            // records it as the filtering rule.
            FTopNs->FAsFilter = !FCreateOthers;
            FTopNs->FFilterTopN = FCreateOthers ? nullptr : this;
        } else if (FTopNs->FFilterTopN == this) {
            // The filtering rule goes: nothing filters any more.
            FTopNs->FAsFilter = false;
            FTopNs->FFilterTopN = nullptr;
        }
    }
    // Only deactivation drops marks and ranks; on activation the marks are left for the next
    // computation.
    if (!Value)
        ResetMarks();
    Changed();
}

void TtvxTopNProcessor::StoreInactive()
{
    // Switches off without opening a change and without touching the set's filter fields; every
    // caller resets those itself.
    FActive = false;
    ResetMarks();
}

QString TtvxTopNProcessor::AsString() const
{
    TtvxResources *res = GetResources();
    // With ttMax and a count of 10 the text reads as the sTopMax resource, "10", the measure
    // caption, "/", the field caption, plus the Others text in parentheses when Others is on.
    const QString top = res->Get(FTopType == ttMax ? QStringLiteral("sTopMax") : QStringLiteral("sTopMin"));
    const QString measure = FMeasure ? FMeasure->Caption() : QString();
    const QString dimension = FAxisField->Caption();
    if (FCreateOthers)
        return Format(QStringLiteral("%s %d %s / %s (%s)"),
                      {Variant(top), Variant(FTopCount), Variant(measure), Variant(dimension),
                       Variant(res->Get(QStringLiteral("sCreateOthers")))});
    return Format(QStringLiteral("%s %d %s / %s"),
                  {Variant(top), Variant(FTopCount), Variant(measure), Variant(dimension)});
}

// --- marks ---

void TtvxTopNProcessor::SetIsOther(int ARecIndex, bool Value)
{
    // Indices outside the marked records are ignored.
    if (ARecIndex < 0 || ARecIndex >= FCount)
        return;
    // Eight records per byte, low bit first: record 13 is bit 5 (mask 0x20) of byte 1.
    quint8 &byte = FList[size_t(ARecIndex) >> 3];
    const quint8 bit = quint8(1u << (ARecIndex & 7));
    // Only a real flip is counted, so the set's FGoodRecCount drops by one when a record becomes
    // Other and rises by one when it stops being Other.
    if (bool(byte & bit) == Value)
        return;
    byte = Value ? quint8(byte | bit) : quint8(byte & ~bit);
    if (FTopNs)
        FTopNs->FGoodRecCount += Value ? -1 : 1;
}

void TtvxTopNProcessor::ResetMarks()
{
    FRankList.clear();
    FRankList.shrink_to_fit();
    TtvxSlice *s = Slice();
    // Marks are sized only while both the rule and the slice are active: 16 good records take
    // 16/8+1 = 3 bytes, the last spare, all zero, so nothing is Other.
    if (FActive && s && s->Active()) {
        FCount = s->Source()->GoodRecordCount();
        FList.assign(size_t(FCount) / 8 + 1, 0);
    } else {
        FCount = 0;
        FList.clear();
        FList.shrink_to_fit();
    }
}

void TtvxTopNProcessor::MarkAllOther()
{
    // Spare bits past FCount are set too; UnmarkKeptRecords clears only the bits of kept records.
    std::fill(FList.begin(), FList.end(), quint8(0xFF));
}

// --- the set ---

TtvxTopNs::~TtvxTopNs()
{
    // Detaching stops processors that outlive the set from calling Unregister or SetActive on it.
    for (TtvxTopNProcessor *p : FProcessors)
        p->DetachTopNs();
}

int TtvxTopNs::ActiveCount() const
{
    int n = 0;
    for (TtvxTopNProcessor *p : FProcessors)
        n += p->Active() ? 1 : 0;
    return n;
}

void TtvxTopNs::Unregister(TtvxTopNProcessor *AProcessor)
{
    // Removes every occurrence; losing the filtering rule ends filtering.
    std::erase(FProcessors, AProcessor);
    if (FFilterTopN == AProcessor) {
        FFilterTopN = nullptr;
        FAsFilter = false;
    }
}

void TtvxTopNs::SetTopN(TtvxAxisField *ADimension, TtvxMeasureField *AMeasure, bool ACreateOthers, int ATopCount,
                        TtvxTopType ATopType)
{
    // A null dimension is ignored without opening a change.
    if (!ADimension)
        return;
    TtvxTopNProcessor *p = ADimension->TopNProcessor();
    // This change stays open across the clearing and the setters, which start and apply their own
    // changes inside it.
    FSlice->StartChange();
    // Clearing happens before the setters so that SetActive finds this rule inactive and is not
    // refused as a repeat.
    if (!ACreateOthers || FAsFilter)
        ClearTopN();
    else
        ClearTopNInAxis(p->Axis());
    p->SetMeasure(AMeasure);
    p->SetTopType(ATopType);
    p->SetTopCount(ATopCount);
    p->SetCreateOthers(ACreateOthers);
    p->SetActive(true);
    // SetActive fails when AMeasure is null; the filter fields are then left as the clearing set
    // them.
    if (p->Active()) {
        FAsFilter = !ACreateOthers;
        FFilterTopN = ACreateOthers ? nullptr : p;
    }
    FSlice->ApplyChanges({chs_TopNChanged});
}

void TtvxTopNs::ClearTopN()
{
    // With no active rule nothing is cleared and no change is applied.
    if (ActiveCount() == 0)
        return;
    FSlice->StartChange();
    // Step 0 makes FilterInForce false, so the good-index mappings become the identity.
    FStep = 0;
    for (TtvxTopNProcessor *p : FProcessors)
        if (p->Active())
            p->StoreInactive();
    FAsFilter = false;
    FFilterTopN = nullptr;
    FreeRemapping();
    FSlice->ApplyChanges({chs_TopNChanged});
}

void TtvxTopNs::ClearTopNInAxis(TtvxAxisContainer *AAxis)
{
    // Unlike ClearTopN the remapping keeps its storage; filtering ends only when the filtering
    // rule lay on this axis.
    if (ActiveCount() == 0 || !AAxis)
        return;
    FSlice->StartChange();
    FStep = 0;
    for (int i = 0; i < AAxis->Fields()->Count(); ++i) {
        TtvxTopNProcessor *p = AAxis->Fields()->GetItem(i)->TopNProcessor();
        if (!p->Active())
            continue;
        p->StoreInactive();
        if (FFilterTopN == p) {
            FFilterTopN = nullptr;
            FAsFilter = false;
        }
    }
    FSlice->ApplyChanges({chs_TopNChanged});
}

void TtvxTopNs::RemoveMeasure(TtvxMeasureField *AMeasure)
{
    if (!AMeasure)
        return;
    FSlice->StartChange();
    const bool wasActive = ForgetMeasure(AMeasure);
    // When no active rule used the measure, the change is applied with an empty set of changes.
    FSlice->ApplyChanges(wasActive ? TtvxChangesInSlice{chs_TopNChanged} : TtvxChangesInSlice{});
}

bool TtvxTopNs::ForgetMeasure(TtvxMeasureField *AMeasure)
{
    bool wasActive = false;
    for (TtvxTopNProcessor *p : FProcessors) {
        if (p->FMeasure != AMeasure)
            continue;
        if (p->Active()) {
            wasActive = true;
            p->StoreInactive();
            if (FFilterTopN == p) {
                FFilterTopN = nullptr;
                FAsFilter = false;
            }
        }
        // Inactive rules forget the measure as well, so they cannot be reactivated until a new
        // measure is set.
        p->FMeasure = nullptr;
    }
    return wasActive;
}

std::unique_ptr<TtvxTree> TtvxTopNs::BuildTree() const
{
    auto tree = std::make_unique<TtvxTree>();
    // Processors without a measure get no node; nodes are added with a null parent, so each is
    // top-level.
    for (const TtvxAxisContainer *axis : {FSlice->XAxisContainer(), FSlice->YAxisContainer()})
        for (int i = 0; i < axis->Fields()->Count(); ++i) {
            TtvxTopNProcessor *p = axis->Fields()->GetItem(i)->TopNProcessor();
            if (p->Measure())
                tree->AddChild(nullptr)->Data = p;
        }
    return tree;
}

// --- good records under a filtering rule ---

int TtvxTopNs::GetGoodIndex(int AGoodTopNRec) const
{
    // Negative indices and indices without a filter in force pass through unchanged; positions
    // past the kept count give -1.
    if (AGoodTopNRec < 0 || !FilterInForce())
        return AGoodTopNRec;
    return AGoodTopNRec < FGoodRecCount ? FGoodRecIndex[size_t(AGoodTopNRec)] : -1;
}

bool TtvxTopNs::NeedSortAxis(const TtvxAxisContainer *AAxis) const
{
    // A filtering rule never asks for an axis sort; an Others rule asks for a sort of its own axis
    // only.
    if (FAsFilter || ActiveCount() == 0)
        return false;
    for (int i = 0; i < AAxis->Fields()->Count(); ++i)
        if (AAxis->Fields()->GetItem(i)->TopNProcessor()->Active())
            return true;
    return false;
}

bool TtvxTopNs::NeedSortXAxis() const
{
    return NeedSortAxis(FSlice->XAxisContainer());
}

bool TtvxTopNs::NeedSortYAxis() const
{
    return NeedSortAxis(FSlice->YAxisContainer());
}

bool TtvxTopNs::AxisHasTopNCheck(const TtvxAxisContainer *AAxis) const
{
    const TtvxAxisSourceTree *st = AAxis->AxisSourceTree();
    for (int i = 0; i < st->LevelCount(); ++i)
        if (st->Level(i).FTopNCheck)
            return true;
    return false;
}

void TtvxTopNs::FreeRemapping()
{
    FGoodRecCount = 0;
    FGoodRecIndex.clear();
    FGoodRecIndex.shrink_to_fit();
    FGoodRecIndexReverse.clear();
    FGoodRecIndexReverse.shrink_to_fit();
    FRecordNodes.Release();
    FKeptOfIndex.clear();
    FKeptOfIndex.shrink_to_fit();
}

void TtvxTopNs::ResetTopN()
{
    for (TtvxTopNProcessor *p : FProcessors)
        p->ResetMarks();
    FStep = 0;
    // The remapping keeps its storage for the computation that follows (it is refilled whole).
    FGoodRecCount = 0;
    FGoodRecIndex.clear();
}

// --- computation ---

template <class F>
void TtvxTopNs::ForEachRule(F AVisit) const
{
    for (TtvxAxisContainer *axis : {FSlice->XAxisContainer(), FSlice->YAxisContainer()})
        for (int i = 0; i < axis->Fields()->Count(); ++i) {
            TtvxTopNProcessor *p = axis->Fields()->GetItem(i)->TopNProcessor();
            // Active rules without a measure are skipped, because they have nothing to rank by.
            if (p->Active() && p->Measure())
                AVisit(axis, i, p);
        }
}

void TtvxTopNs::ComputeTopN()
{
    FRankedFromTotals = false;
    FStep = 1;
    // Each rule's UnmarkKeptRecords adds its kept count; FillGoodRecIndex then replaces the sum
    // with the filtering rule's own count.
    FGoodRecCount = 0;
    ForEachRule([this](TtvxAxisContainer *AAxis, int AField, TtvxTopNProcessor *ARule) {
        ComputeRule(AAxis, AField, ARule, nullptr);
    });
    // A filtering rule stands alone, so the mapping is built from that rule's marks only.
    if (FFilterTopN && FAsFilter)
        FillGoodRecIndex();
}

// The totals read the good records of the first pass: the step moves on once every rule is done.
bool TtvxTopNs::ComputeTopNFromTotals()
{
    FRankedFromTotals = false;
    // With ranking from totals switched off, or any rule needing the cells, nothing is computed;
    // FRankedFromTotals is still reset.
    if (!FRankFromTotals || !RulesRankOnPlainTotals())
        return false;
    FGoodRecCount = 0;
    const TtvxMeasuresContainer *mc = FSlice->MeasuresContainer();
    bool plain = true;
    ForEachRule([&](TtvxAxisContainer *AAxis, int AField, TtvxTopNProcessor *ARule) {
        // Once a Take fails, later rules are neither taken nor ranked; rules ranked before it keep
        // their marks until ComputeTopN redoes every rule.
        plain = plain && FTotals.Take(*FSlice, *AAxis, AAxis->GetLevelOfRegionFieldAbs(AField),
                                      mc->MeasureFields()->GetIndexOf(ARule->Measure()));
        if (plain)
            ComputeRule(AAxis, AField, ARule, &FTotals);
    });
    if (!plain)
        return false;
    FStep = 1;
    if (FFilterTopN && FAsFilter)
        FillGoodRecIndex();
    FRankedFromTotals = true;
    return true;
}

// Every rule ranks by a plain total on a level of its axis, and the full pass would build cells.
bool TtvxTopNs::RulesRankOnPlainTotals() const
{
    const TtvxMeasuresContainer *mc = FSlice->MeasuresContainer();
    const TtvxAxisContainer *x = FSlice->XAxisContainer(), *y = FSlice->YAxisContainer();
    // Ranking from totals needs an active slice with a source, cells on both axes and a tree on
    // each axis.
    if (!FSlice->Active() || !FSlice->Source() || x->CellsCount() == 0 || y->CellsCount() == 0 || !x->HasAxisTree()
        || !y->HasAxisTree())
        return false;
    bool plain = true;
    ForEachRule([&](const TtvxAxisContainer *AAxis, int AField, const TtvxTopNProcessor *ARule) {
        const int level = AAxis->GetLevelOfRegionFieldAbs(AField);
        // Each rule's measure must be among the measure fields, its level in range, and
        // TtvxTopNTotals::Plain must accept the measure.
        plain = plain && mc->MeasureFields()->GetIndexOf(ARule->Measure()) >= 0 && level >= 0
             && level < AAxis->LevelCount() && TtvxTopNTotals::Plain(*FSlice, *ARule->Measure());
    });
    return plain;
}

namespace {

// Doubles in the cells' total order: NaN first and equal to itself, -0 equal to 0.
int CompareDoubleKeys(double a, double b)
{
    // NaN sorts below every number, so under ttMax a NaN total ranks last; -0 and 0 compare equal
    // because neither is less.
    const bool na = std::isnan(a), nb = std::isnan(b);
    if (na || nb)
        return na && nb ? 0 : (na ? -1 : 1);
    return a < b ? -1 : (b < a ? 1 : 0);
}

int CompareIntegerKeys(qint64 a, qint64 b) { return a < b ? -1 : (b < a ? 1 : 0); }

// The distinct values of one parent's group that get a rank, best first, at most ATopCount of
// them: a short list takes each value that beats its worst entry; a long one comes from a sort.
template <class T, class Compare>
void BestDistinct(const T *AKeys, size_t ACount, qint32 ATopCount, bool AMost, Compare ACompare, std::vector<T> &ABest)
{
    // Under AMost a larger key is better; every list here is ordered best first.
    auto better = [&](const T &a, const T &b) { return AMost ? ACompare(a, b) > 0 : ACompare(a, b) < 0; };
    // A negative count is treated as 0, and a count of 0 ranks nothing.
    const size_t top = size_t(std::max(ATopCount, 0));
    ABest.clear();
    if (top == 0)
        return;
    // Past 32 entries, inserting into the list costs more than sorting: sort, drop duplicates, cut
    // to the count.
    if (top > 32) {
        ABest.assign(AKeys, AKeys + ACount);
        std::sort(ABest.begin(), ABest.end(), better);
        ABest.erase(std::unique(ABest.begin(), ABest.end(), [&](const T &a, const T &b) { return ACompare(a, b) == 0; }),
                    ABest.end());
        if (ABest.size() > top)
            ABest.resize(top);
        return;
    }
    for (size_t k = 0; k < ACount; ++k) {
        const T &v = AKeys[k];
        // With top 2 under most, keys 5, 9, 5, 7 build [5], then [9,5]; the second 5 is a
        // duplicate, and 7 makes [9,7,5], cut to [9,7].
        if (ABest.size() == top && !better(v, ABest.back()))
            continue;
        const auto at = std::lower_bound(ABest.begin(), ABest.end(), v, better);
        if (at != ABest.end() && ACompare(*at, v) == 0)
            continue;
        ABest.insert(at, v);
        if (ABest.size() > top)
            ABest.pop_back();
    }
}

// Dense ranks of a level's nodes per parent from their keys (nodes without a stored cell left
// out): a node's rank is one more than the count of distinct better values under its parent.
template <class T, class Compare>
void RankByKeys(const std::vector<T> &AKeys, const std::vector<qint32> &ANodes, const std::vector<qint32> &AParents,
                qint32 ATopCount, bool AMost, Compare ACompare, std::vector<qint32> &ARanks)
{
    auto better = [&](const T &a, const T &b) { return AMost ? ACompare(a, b) > 0 : ACompare(a, b) < 0; };
    std::vector<T> best;
    // Groups are runs of equal parents, so the nodes of one parent must be adjacent; a parent
    // split across two runs is ranked as two groups.
    for (size_t from = 0; from < AKeys.size();) {
        size_t to = from + 1;
        while (to < AKeys.size() && AParents[to] == AParents[from])
            ++to;
        BestDistinct(AKeys.data() + from, to - from, ATopCount, AMost, ACompare, best);
        for (size_t k = from; k < to && !best.empty(); ++k) {
            const T &v = AKeys[k];
            // Values worse than the worst kept value stay at rank 0; with [9,7], 9 gets 1, 7 gets
            // 2 and both 5s get 0, while equal values share a rank, so ties can keep more than N
            // nodes.
            if (better(best.back(), v))
                continue;
            const auto at = std::lower_bound(best.begin(), best.end(), v, better);
            if (at != best.end() && ACompare(*at, v) == 0)
                ARanks[size_t(ANodes[k])] = qint32(at - best.begin()) + 1;
        }
        from = to;
    }
}

} // namespace

// Ranks the nodes of the rule's field level by the measure at the other axis's grand total, then
// unmarks the records below a kept node: one pass over the good records through their leaves.
void TtvxTopNs::ComputeRule(TtvxAxisContainer *AAxis, int AFieldIndex, TtvxTopNProcessor *ARule,
                            const TtvxTopNTotals *ATotals)
{
    // Marks that were never sized are sized now, provided the rule and the slice are active.
    if (ARule->FCount <= 0)
        ARule->ResetMarks();
    // Every record starts as Other, so each early return below leaves the whole rule's records
    // Other.
    ARule->MarkAllOther();
    const TtvxMeasuresContainer *mc = FSlice->MeasuresContainer();
    const int measure = mc->MeasureFields()->GetIndexOf(ARule->Measure());
    // The field's own tree level: members levels and the measures level in front shift it.
    const int level = AAxis->GetLevelOfRegionFieldAbs(AFieldIndex);
    if (measure < 0 || level < 0 || level >= AAxis->LevelCount() || (!ATotals && mc->IsCleared())
        || !AAxis->HasAxisTree())
        return;
    const TtvxAxisTreeLevel &tl = AAxis->AxisTreeLevel(level);
    std::vector<qint32> &ranks = ARule->FRankList;
    // Every node starts unranked; the ranking fills in only the nodes it keeps.
    ranks.assign(size_t(tl.Count()), 0);
    // The serial ties the ranks to this build of the source tree's node numbering.
    ARule->FRankedTreeSerial = AAxis->AxisSourceTree()->BuildSerial();
    if (ATotals)
        RankTotals(*ATotals, ARule);
    else
        RankLevel(AAxis, level, measure, ARule);
    // Totals already know each record's node on the level; otherwise FRecordNodes is prepared
    // inside the unmarking.
    UnmarkKeptRecords(AAxis, level, ARule, ATotals ? &ATotals->RecordNodes() : nullptr);
}

// The totals are what the cells would hold: doubles for sums, integers for counts.
void TtvxTopNs::RankTotals(const TtvxTopNTotals &ATotals, TtvxTopNProcessor *ARule)
{
    const bool most = ARule->TopType() == ttMax;
    if (ATotals.IsCount())
        RankByKeys(ATotals.Counts(), ATotals.Nodes(), ATotals.Parents(), ARule->TopCount(), most, CompareIntegerKeys,
                   ARule->FRankList);
    else
        RankByKeys(ATotals.Sums(), ATotals.Nodes(), ATotals.Parents(), ARule->TopCount(), most, CompareDoubleKeys,
                   ARule->FRankList);
}

// The level's stored cells at the other axis's grand total, grouped by parent. Numbers of one
// kind compare as plain numbers; anything else compares as the cells' values.
void TtvxTopNs::RankLevel(const TtvxAxisContainer *AAxis, int ALevel, int AMeasure, TtvxTopNProcessor *ARule) const
{
    const TtvxMeasuresContainer *mc = FSlice->MeasuresContainer();
    const TtvxAxisTreeLevel &tl = AAxis->AxisTreeLevel(ALevel);
    // On the base axis each node's cell is read singly, with -1 and 0 for the other axis's level
    // and node; otherwise the other axis's grand-total row is walked once.
    const bool isBase = mc->BaseContainer() == AAxis;
    const bool most = ARule->TopType() == ttMax;
    std::vector<qint32> nodes, parents;
    std::vector<double> doubles;
    std::vector<qint64> integers;
    bool allDoubles = true, allIntegers = true;
    for (auto *list : {&nodes, &parents})
        list->reserve(size_t(tl.Count()));
    doubles.reserve(size_t(tl.Count()));
    // A node without a cell is never kept.
    auto take = [&](qint32 j, const Variant &v) {
        nodes.push_back(j);
        parents.push_back(tl.Nodes[size_t(j)].IndParent);
        const ::VarType type = v.VarType();
        // Once a value breaks a kind, its vector stops growing, so a vector still in use holds
        // exactly one key per node; a double followed by an integer clears both kinds and falls
        // through to RankVariants.
        allDoubles = allDoubles && type == varDouble;
        allIntegers = allIntegers && (type == varInteger || type == varInt64 || type == varSmallint ||
                                      type == varShortInt || type == varByte || type == varWord || type == varLongWord);
        if (allDoubles)
            doubles.push_back(v.RawDouble());
        if (allIntegers)
            integers.push_back(v.AsInt64());
    };
    if (isBase) {
        Variant v;
        for (qint32 j = 0; j < tl.Count(); ++j)
            if (mc->GetCell(ALevel, -1, AMeasure, 0, j, v))
                take(j, v);
    } else {
        // The other axis's grand total is one row of the cells: read in one walk.
        mc->Cells().ForEachCellOfRow(-1, ALevel, 0, AMeasure, take);
    }
    // An empty level leaves both kinds true; the keys are then empty and nothing is ranked.
    if (allDoubles) {
        RankByKeys(doubles, nodes, parents, ARule->TopCount(), most, CompareDoubleKeys, ARule->FRankList);
        return;
    }
    if (allIntegers) {
        RankByKeys(integers, nodes, parents, ARule->TopCount(), most, CompareIntegerKeys, ARule->FRankList);
        return;
    }
    RankVariants(nodes, parents, mc, isBase, ALevel, AMeasure, ARule);
}

// Values of mixed kinds: each parent's group is sorted by the cells' comparison (a merge sort,
// which stays inside the list even where two kinds do not order strictly) and ranked from its best end.
void TtvxTopNs::RankVariants(const std::vector<qint32> &ANodes, const std::vector<qint32> &AParents,
                             const TtvxMeasuresContainer *AMC, bool AIsBase, int ALevel, int AMeasure,
                             TtvxTopNProcessor *ARule)
{
    std::vector<Variant> values;
    std::vector<qint32> order, scratch;
    for (size_t from = 0; from < ANodes.size();) {
        size_t to = from + 1;
        while (to < ANodes.size() && AParents[to] == AParents[from])
            ++to;
        // Only one group's values are held at a time, read with the same cell coordinates as
        // RankLevel.
        values.assign(to - from, Variant());
        for (size_t k = from; k < to; ++k) {
            if (AIsBase)
                AMC->GetCell(ALevel, -1, AMeasure, 0, ANodes[k], values[k - from]);
            else
                AMC->GetCell(-1, ALevel, AMeasure, ANodes[k], 0, values[k - from]);
        }
        SortAscending(values, order, scratch, [](const Variant &a, const Variant &b) { return VarCompareTotal(a, b); });
        // Dense ranks from the best end: equal values share a rank, so ties at the boundary stay.
        qint32 rank = 0;
        const Variant *previous = nullptr;
        for (size_t k = 0; k < order.size(); ++k) {
            // order is ascending, so ttMax walks it from the end.
            const size_t at = ARule->TopType() == ttMax ? order[order.size() - 1 - k] : order[k];
            if (!previous || VarCompareTotal(values[at], *previous) != 0)
                ++rank;
            // Stopping past TopCount distinct values: with 8, 8, 5, 3 and a count of 2 under ttMax
            // the ranks are 1, 1, 2 and 3 is left at 0; a count of 0 or less ranks nothing.
            if (rank > ARule->TopCount())
                break;
            // at is a position in the group; from+at finds its node.
            ARule->FRankList[size_t(ANodes[from + at])] = rank;
            previous = &values[at];
        }
        from = to;
    }
}

// Each good record's node says whether it is kept, read through a table per index; the marks are
// written a byte (eight records) at a time.
void TtvxTopNs::UnmarkKeptRecords(const TtvxAxisContainer *AAxis, int ALevel, TtvxTopNProcessor *ARule,
                                  const TtvxRecordNodes *ANodes)
{
    // Only records covered by both the tree's good records and the rule's marks are unmarked,
    // never a negative count.
    int good = std::max(std::min(AAxis->AxisSourceTree()->GoodRecordCount(), ARule->FCount), 0);
    if (!ANodes) {
        FRecordNodes.Prepare(*AAxis, ALevel, good);
        ANodes = &FRecordNodes;
    }
    // The node map may cover fewer records than the marks.
    good = std::min(good, ANodes->Count());
    const std::vector<qint32> &ranks = ARule->FRankList;
    const std::vector<qint32> &table = ANodes->Table();
    FKeptOfIndex.resize(table.size());
    for (size_t i = 0; i < table.size(); ++i)
        FKeptOfIndex[i] = size_t(table[i]) < ranks.size() && ranks[size_t(table[i])] > 0 ? 1 : 0;
    const quint8 *keptOf = FKeptOfIndex.data();
    const qint32 *index = ANodes->Index();
    quint8 *marks = ARule->FList.data();
    qint32 kept = 0;
    // Each byte starts all Other and clears bit b for a kept record: kept records 1 and 3 give
    // 0xF5, and bits past n in the last byte stay set.
    for (int from = 0; from < good; from += 8) {
        const int n = std::min(8, good - from);
        unsigned other = 0xFF;
        for (int b = 0; b < n; ++b) {
            const unsigned k = keptOf[index[from + b]];
            other &= ~(k << b);
            kept += qint32(k);
        }
        marks[from >> 3] = quint8(other);
    }
    // Records past the processed count keep the Other bit from MarkAllOther.
    FGoodRecCount += kept;
}

void TtvxTopNs::FillGoodRecIndex()
{
    const TtvxTopNProcessor *rule = FFilterTopN;
    // Callers call this only with a filtering rule set, so FFilterTopN is not null here.
    const qint32 count = std::max(rule->FCount, 0);
    FGoodRecIndex.clear();
    FGoodRecIndex.reserve(size_t(std::max(FGoodRecCount, 0)));
    // Every entry is written below: a list of the same length is not filled first.
    FGoodRecIndexReverse.resize(size_t(count));
    qint32 *reverse = FGoodRecIndexReverse.data();
    const quint8 *marks = rule->FList.data();
    auto take = [&](qint32 AFrom, qint32 ATo) {
        for (qint32 g = AFrom; g < ATo; ++g) {
            // A set bit means Other: the record has no kept position.
            if ((marks[size_t(g) >> 3] >> (g & 7)) & 1) {
                reverse[g] = -1;
                continue;
            }
            reverse[g] = qint32(FGoodRecIndex.size());
            FGoodRecIndex.push_back(g);
        }
    };
    // Runs of 64 Other records (the most of them under a small N) are passed over at once.
    constexpr qint32 Run = 64;
    qint32 from = 0;
    for (; from + Run <= count; from += Run) {
        quint64 word;
        // Marks hold FCount/8+1 bytes, so a full 64-record run is read in range; memcpy avoids an
        // unaligned read.
        std::memcpy(&word, marks + (size_t(from) >> 3), sizeof word);
        if (word != ~quint64(0)) {
            take(from, from + Run);
            continue;
        }
        for (qint32 k = 0; k < Run; ++k)
            reverse[from + k] = -1;
    }
    // The tail shorter than a run is taken record by record.
    take(from, count);
    // The kept count is recounted from the marks, replacing the sum of the unmarking passes.
    FGoodRecCount = qint32(FGoodRecIndex.size());
}
