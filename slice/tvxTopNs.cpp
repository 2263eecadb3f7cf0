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

// --- the rule of one field ---

TtvxTopNProcessor::TtvxTopNProcessor(TtvxAxisField *AAxisField, TtvxTopNs *ATopNs)
    : FAxisField(AAxisField), FTopNs(ATopNs)
{
    if (FTopNs)
        FTopNs->Register(this);
}

TtvxTopNProcessor::~TtvxTopNProcessor()
{
    if (FTopNs) {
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
    if (!Value && FTopNs)
        FTopNs->ClearTopN();
    FCreateOthers = Value;
    Changed();
}

void TtvxTopNProcessor::SetActive(bool Value)
{
    if (Value == FActive || !FMeasure)
        return;
    TtvxSlice *s = Slice();
    if (s)
        s->StartChange();
    if (Value && FTopNs) {
        if (!FCreateOthers || FTopNs->AsFilter())
            FTopNs->ClearTopN();
        else
            FTopNs->ClearTopNInAxis(Axis());
    }
    FActive = Value;
    if (FTopNs) {
        if (Value) {
            FTopNs->FAsFilter = !FCreateOthers;
            FTopNs->FFilterTopN = FCreateOthers ? nullptr : this;
        } else if (FTopNs->FFilterTopN == this) {
            // The filtering rule goes: nothing filters any more.
            FTopNs->FAsFilter = false;
            FTopNs->FFilterTopN = nullptr;
        }
    }
    if (!Value)
        ResetMarks();
    Changed();
}

void TtvxTopNProcessor::StoreInactive()
{
    FActive = false;
    ResetMarks();
}

QString TtvxTopNProcessor::AsString() const
{
    TtvxResources *res = GetResources();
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

bool TtvxTopNProcessor::GetIsOther(int ARecIndex) const
{
    if (FCount <= 0 || ARecIndex < 0 || ARecIndex >= FCount)
        return false;
    return (FList[size_t(ARecIndex) >> 3] >> (ARecIndex & 7)) & 1;
}

void TtvxTopNProcessor::SetIsOther(int ARecIndex, bool Value)
{
    if (ARecIndex < 0 || ARecIndex >= FCount)
        return;
    quint8 &byte = FList[size_t(ARecIndex) >> 3];
    const quint8 bit = quint8(1u << (ARecIndex & 7));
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
    std::fill(FList.begin(), FList.end(), quint8(0xFF));
}

// --- the set ---

TtvxTopNs::~TtvxTopNs()
{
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
    std::erase(FProcessors, AProcessor);
    if (FFilterTopN == AProcessor) {
        FFilterTopN = nullptr;
        FAsFilter = false;
    }
}

void TtvxTopNs::SetTopN(TtvxAxisField *ADimension, TtvxMeasureField *AMeasure, bool ACreateOthers, int ATopCount,
                        TtvxTopType ATopType)
{
    if (!ADimension)
        return;
    TtvxTopNProcessor *p = ADimension->TopNProcessor();
    FSlice->StartChange();
    if (!ACreateOthers || FAsFilter)
        ClearTopN();
    else
        ClearTopNInAxis(p->Axis());
    p->SetMeasure(AMeasure);
    p->SetTopType(ATopType);
    p->SetTopCount(ATopCount);
    p->SetCreateOthers(ACreateOthers);
    p->SetActive(true);
    if (p->Active()) {
        FAsFilter = !ACreateOthers;
        FFilterTopN = ACreateOthers ? nullptr : p;
    }
    FSlice->ApplyChanges({chs_TopNChanged});
}

void TtvxTopNs::ClearTopN()
{
    if (ActiveCount() == 0)
        return;
    FSlice->StartChange();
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
        p->FMeasure = nullptr;
    }
    return wasActive;
}

std::unique_ptr<TtvxTree> TtvxTopNs::BuildTree() const
{
    auto tree = std::make_unique<TtvxTree>();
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
    if (AGoodTopNRec < 0 || !FilterInForce())
        return AGoodTopNRec;
    return AGoodTopNRec < FGoodRecCount ? FGoodRecIndex[size_t(AGoodTopNRec)] : -1;
}

int TtvxTopNs::GetGoodTopNRec(int AGoodIndex) const
{
    if (AGoodIndex < 0 || !FilterInForce())
        return AGoodIndex;
    return size_t(AGoodIndex) < FGoodRecIndexReverse.size() ? FGoodRecIndexReverse[size_t(AGoodIndex)] : -1;
}

bool TtvxTopNs::NeedSortAxis(const TtvxAxisContainer *AAxis) const
{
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
}

void TtvxTopNs::ResetTopN()
{
    for (TtvxTopNProcessor *p : FProcessors)
        p->ResetMarks();
    FStep = 0;
    FreeRemapping();
}

// --- computation ---

void TtvxTopNs::ComputeTopN()
{
    FStep = 1;
    FGoodRecCount = 0;
    for (TtvxAxisContainer *axis : {FSlice->XAxisContainer(), FSlice->YAxisContainer()})
        for (int i = 0; i < axis->Fields()->Count(); ++i) {
            TtvxTopNProcessor *p = axis->Fields()->GetItem(i)->TopNProcessor();
            if (p->Active() && p->Measure())
                ComputeRule(axis, i, p);
        }
    if (FFilterTopN && FAsFilter)
        FillGoodRecIndex();
}

// Ranks the nodes of the rule's field level by the measure at the other axis's grand total, then
// unmarks the records below a kept node: one pass over the good records through their leaves.
void TtvxTopNs::ComputeRule(TtvxAxisContainer *AAxis, int AFieldIndex, TtvxTopNProcessor *ARule)
{
    if (ARule->FCount <= 0)
        ARule->ResetMarks();
    ARule->MarkAllOther();
    const TtvxMeasuresContainer *mc = FSlice->MeasuresContainer();
    const int measure = mc->MeasureFields()->GetIndexOf(ARule->Measure());
    // The field's own tree level: members levels and the measures level in front shift it.
    const int level = AAxis->GetLevelOfRegionFieldAbs(AFieldIndex);
    if (measure < 0 || level < 0 || level >= AAxis->LevelCount() || mc->IsCleared() || !AAxis->HasAxisTree())
        return;
    const TtvxAxisTreeLevel &tl = AAxis->AxisTreeLevel(level);
    const bool isBase = mc->BaseContainer() == AAxis;
    std::vector<qint32> &ranks = ARule->FRankList;
    ranks.assign(size_t(tl.Count()), 0);

    std::vector<Variant> values;
    std::vector<qint32> nodes, order, scratch;
    Variant v;
    for (qint32 j = 0; j < tl.Count();) {
        const qint32 parent = tl.Nodes[size_t(j)].IndParent;
        values.clear();
        nodes.clear();
        for (; j < tl.Count() && tl.Nodes[size_t(j)].IndParent == parent; ++j) {
            const bool stored = isBase ? mc->GetCell(level, -1, measure, 0, j, v)
                                       : mc->GetCell(-1, level, measure, j, 0, v);
            if (!stored)
                continue; // no cell: never kept
            values.push_back(v);
            nodes.push_back(j);
        }
        SortAscending(values, order, scratch, [](const Variant &a, const Variant &b) { return VarCompareTotal(a, b); });
        // Dense ranks from the best end: equal values share a rank, so ties at the boundary stay.
        qint32 rank = 0;
        const Variant *previous = nullptr;
        for (size_t k = 0; k < order.size(); ++k) {
            const size_t at = ARule->TopType() == ttMax ? order[order.size() - 1 - k] : order[k];
            if (!previous || VarCompareTotal(values[at], *previous) != 0)
                ++rank;
            if (rank > ARule->TopCount())
                break;
            ranks[size_t(nodes[at])] = rank;
            previous = &values[at];
        }
    }

    // Whether each leaf lies below a kept node of the rule's level.
    const int last = AAxis->LevelCount() - 1;
    const TtvxAxisTreeLevel &leaves = AAxis->AxisTreeLevel(last);
    std::vector<quint8> keptLeaf(size_t(leaves.Count()), 0);
    for (qint32 k = 0; k < leaves.Count(); ++k) {
        qint32 node = k;
        for (int l = last; l > level; --l)
            node = AAxis->AxisTreeLevel(l).Nodes[size_t(node)].IndParent;
        keptLeaf[size_t(k)] = ranks[size_t(node)] > 0 ? 1 : 0;
    }
    const int good = std::min(AAxis->AxisSourceTree()->GoodRecordCount(), ARule->FCount);
    std::vector<qint32> leafOf(size_t(std::max(good, 0)));
    AAxis->FillLeafOfGoodRecords(good, leafOf.data());
    for (int g = 0; g < good; ++g) {
        const qint32 leaf = leafOf[size_t(g)];
        if (size_t(leaf) < keptLeaf.size() && keptLeaf[size_t(leaf)])
            ARule->SetIsOther(g, false);
    }
}

void TtvxTopNs::FillGoodRecIndex()
{
    const TtvxTopNProcessor *rule = FFilterTopN;
    FGoodRecIndex.clear();
    FGoodRecIndex.reserve(size_t(std::max(FGoodRecCount, 0)));
    FGoodRecIndexReverse.assign(size_t(std::max(rule->FCount, 0)), -1);
    for (qint32 g = 0; g < rule->FCount; ++g) {
        if (rule->GetIsOther(g))
            continue;
        FGoodRecIndexReverse[size_t(g)] = qint32(FGoodRecIndex.size());
        FGoodRecIndex.push_back(g);
    }
    FGoodRecCount = qint32(FGoodRecIndex.size());
}
