#include "slice/tvxAxisSortTree.h"

#include "slice/tvxAxisContainer.h"
#include "slice/tvxSlice.h"

#include "engine/tvxList.h"

// --- sort tree ---

void TtvxAxisSortTree::BuildSortTree()
{
    FOrder.assign(size_t(FAxisContainer->LevelCount()), {});
    for (int l = 0; l < FAxisContainer->LevelCount(); ++l) {
        auto &o = FOrder[size_t(l)];
        o.resize(size_t(FAxisContainer->AxisTreeLevel(l).Count()));
        for (size_t i = 0; i < o.size(); ++i)
            o[i] = qint32(i);
    }
    FBuiltEmpty = FOrder.empty();
}

int TtvxAxisSortTree::CompareByValue(int ALevel, qint32 A, qint32 B, int AOtherLevel, int AOtherIndex, int AMeasure,
                                     int AAdditionalTotal) const
{
    Q_UNUSED(AAdditionalTotal); // additional-total cells come with the cell store
    const TtvxSlice *slice = FAxisContainer->Slice();
    const TtvxMeasuresContainer *mc = slice->MeasuresContainer();
    const bool sortedIsBase = mc->BaseAxisIsX() == (FAxisContainer->Region() == rf_CapXAx);
    auto cell = [&](qint32 node, Variant &v) {
        return sortedIsBase ? mc->GetCell(ALevel, AOtherLevel, AMeasure, AOtherIndex, node, v)
                            : mc->GetCell(AOtherLevel, ALevel, AMeasure, node, AOtherIndex, v);
    };
    Variant va, vb;
    const bool ha = cell(A, va);
    const bool hb = cell(B, vb);
    return CompareSortValues(ha, va, hb, vb, A, B);
}

int CompareSortValues(bool AHasA, const Variant &AValueA, bool AHasB, const Variant &AValueB, qint32 A, qint32 B)
{
    int r = 0;
    if (AHasA != AHasB)
        r = AHasA ? 1 : -1;
    else if (AHasA)
        r = VarCompareTotal(AValueA, AValueB); // never raises, whatever the two values hold
    if (r != 0)
        return r < 0 ? -1 : 1;
    return A < B ? -1 : A > B ? 1 : 0;
}

void TtvxAxisSortTree::SortAxisNodes()
{
    const TtvxSlice *slice = FAxisContainer->Slice();
    const TtvxMeasuresContainer *mc = slice->MeasuresContainer();
    const TtvxAxisContainer *other = FAxisContainer->OtherAxis();
    const TtvxTypeSortAxis type = FAxisContainer->DefaultTypeSort();
    bool byValue = (type == md_tsa_ByTotalValue || type == md_tsa_BySelected) && mc->Count() > 0 && !mc->IsCleared();
    const int m = std::max<int>(other->SelectedMeasureIndex(), 0);
    int otherLevel = -1, otherIndex = 0, otherAT = -1;
    if (byValue && type == md_tsa_BySelected) {
        const int lv = other->SelectedLevelIndex();
        byValue = lv < other->LevelCount() && lv >= -1 && other->SelectedMeasureIndex() < mc->SaveCountMeasures() &&
                  other->SelectedAdditionalTotalIndex() < other->GetCountAdditionalTotalFunctionsInLevel(lv) &&
                  other->HasAxisTree() && other->SelectedIndexInLevel() >= 0 &&
                  other->SelectedIndexInLevel() < other->AxisTreeLevel(lv).Count();
        otherLevel = lv;
        otherIndex = other->SelectedIndexInLevel();
        otherAT = other->SelectedAdditionalTotalIndex();
    } else if (byValue) {
        byValue = other->SelectedMeasureIndex() < mc->SaveCountMeasures();
    }
    TtvxSortWorkStack ws;
    for (int l = -1; l < FAxisContainer->LevelCount() - 1; ++l) {
        const TtvxAxisTreeLevel &al = FAxisContainer->AxisTreeLevel(l);
        auto &order = FOrder[size_t(l + 1)];
        for (const TtvxAxisTreeNode &node : al.Nodes) {
            if (node.IndFirst < 0 || node.IndLast - node.IndFirst < 1)
                continue;
            if (byValue)
                SortIndexArray(order.data(), node.IndFirst, node.IndLast, ws, [&](qint32 a, qint32 b) {
                    return CompareByValue(l + 1, a, b, otherLevel, otherIndex, m, otherAT);
                });
            else
                SortIndexArray(order.data(), node.IndFirst, node.IndLast, ws,
                               [](qint32 a, qint32 b) { return a < b ? -1 : a > b ? 1 : 0; });
        }
    }
}

// --- visible cells ---

bool TtvxVisibleAxisNodes::MeasuresHere() const
{
    return FAxisContainer->MeasuresLevel() >= 0;
}

void TtvxVisibleAxisNodes::Clear()
{
    FIndexes.clear();
    FMeasureIndexes.clear();
    FAdditionalTotalsIndexes.clear();
    FVisIndexes.clear();
    FIndexes.shrink_to_fit();
    FMeasureIndexes.shrink_to_fit();
    FAdditionalTotalsIndexes.shrink_to_fit();
    FCount = FCapacity = 0;
}

void TtvxVisibleAxisNodes::Add(qint32 AIndex, qint16 AMeasureIndex, qint16 AAdditionalTotalIndex)
{
    if (FCount == FCapacity) {
        FCapacity += 1000;
        FIndexes.reserve(size_t(FCapacity));
        FMeasureIndexes.reserve(size_t(FCapacity));
        FAdditionalTotalsIndexes.reserve(size_t(FCapacity));
    }
    FIndexes.push_back(AIndex);
    FMeasureIndexes.push_back(MeasuresHere() ? AMeasureIndex : 0);
    FAdditionalTotalsIndexes.push_back(AAdditionalTotalIndex);
    ++FCount;
}

void TtvxVisibleAxisNodes::Delete(int AIndex)
{
    if (AIndex < 0 || AIndex >= FCount)
        TtvxList::Error(QStringLiteral("List index out of bounds (%d)"), AIndex);
    FIndexes.erase(FIndexes.begin() + AIndex);
    FMeasureIndexes.erase(FMeasureIndexes.begin() + AIndex);
    FAdditionalTotalsIndexes.erase(FAdditionalTotalsIndexes.begin() + AIndex);
    --FCount;
}

void TtvxVisibleAxisNodes::BuildVisibleIndex()
{
    const int cells = FAxisContainer->CellsCount();
    const int M = FAxisContainer->Slice()->MeasuresContainer()->Count();
    const bool withM = MeasuresHere() && M >= 2;
    const int last = FAxisContainer->LevelCount() - 1;
    FVisIndexes.assign(size_t(cells), {});
    for (int c = 0; c < cells; ++c) {
        const int level = FAxisContainer->LevelOfCell(c);
        const int T = FAxisContainer->GetCountAdditionalTotalFunctionsInLevel(level);
        const int size = level == last ? (withM ? M : 1) : (T + 1) * (withM ? M : 1);
        FVisIndexes[size_t(c)].assign(size_t(std::max(size, 1)), -1);
    }
    for (int i = 0; i < FCount; ++i) {
        const qint32 c = FIndexes[size_t(i)];
        if (c < 0 || c >= cells)
            continue;
        const int level = FAxisContainer->LevelOfCell(c);
        const int T = FAxisContainer->GetCountAdditionalTotalFunctionsInLevel(level);
        const int m = withM ? std::max<int>(FMeasureIndexes[size_t(i)], 0) : 0;
        const int t = FAdditionalTotalsIndexes[size_t(i)];
        const int slot = level == last ? m : (T + 1) * m + t + 1;
        auto &v = FVisIndexes[size_t(c)];
        if (slot >= 0 && size_t(slot) < v.size())
            v[size_t(slot)] = i;
    }
}

qint32 TtvxVisibleAxisNodes::Index(int AVisIndex) const
{
    return AVisIndex >= 0 && AVisIndex < FCount ? FIndexes[size_t(AVisIndex)] : -1;
}

qint16 TtvxVisibleAxisNodes::MeasureIndex(int AVisIndex) const
{
    if (AVisIndex < 0 || AVisIndex >= FCount)
        return -1;
    if (!MeasuresHere() || FAxisContainer->Slice()->MeasuresContainer()->Count() < 2)
        return 0;
    return FMeasureIndexes[size_t(AVisIndex)];
}

qint16 TtvxVisibleAxisNodes::AdditionalTotalIndex(int AVisIndex) const
{
    return AVisIndex >= 0 && AVisIndex < FCount ? FAdditionalTotalsIndexes[size_t(AVisIndex)] : -1;
}

qint16 TtvxVisibleAxisNodes::LevelOf(int AVisIndex) const
{
    return FAxisContainer->LevelOfCell(FIndexes[size_t(AVisIndex)]);
}

int TtvxVisibleAxisNodes::GetVisibleIndex(qint32 AAbsIndex, qint16 AMeasureIndex, qint16 AAdditionalTotalIndex) const
{
    if (AAbsIndex < 0 || size_t(AAbsIndex) >= FVisIndexes.size())
        return -1;
    const int level = FAxisContainer->LevelOfCell(AAbsIndex);
    const int T = FAxisContainer->GetCountAdditionalTotalFunctionsInLevel(level);
    const int m = std::max<int>(AMeasureIndex, 0);
    const int slot = level == FAxisContainer->LevelCount() - 1 ? m : (T + 1) * m + AAdditionalTotalIndex + 1;
    const auto &v = FVisIndexes[size_t(AAbsIndex)];
    return slot >= 0 && size_t(slot) < v.size() ? v[size_t(slot)] : -1;
}
