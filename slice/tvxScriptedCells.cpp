/*
 * Runs the measure scripts around one build of a cell grid and answers the scripts' questions
 * about it. Prepare stores the grid, measures, both axes and the fields. It creates one filter
 * scope per measure and one additional-total scope per axis level, hands itself to the runner and
 * starts the build. RecordFilter supplies the per-record filter used during the build and keeps
 * its verdicts. After the build, Finish runs per-record formulas, calculated cells and formula
 * additional totals in that order, caching a script scope per measure and level pair and a cell
 * list per pair. The other methods give scripts names, cell values, moves along an axis and detail
 * records.
 */
#include "slice/tvxScriptedCells.h"

#include "slice/tvxAggregates.h"

#include <algorithm>

namespace {

bool SameText(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QString At(const QStringList &AList, int AIndex)
{
    return AIndex >= 0 && AIndex < AList.size() ? AList[AIndex] : QString();
}

} // namespace

// FRunner is a reference, so the runner must outlive this object.
TtvxScriptedCells::TtvxScriptedCells(TtvxScriptRunner &ARunner) : FRunner(ARunner)
{
}

TtvxScriptedCells::~TtvxScriptedCells() = default;

// --- preparing a computation ---

void TtvxScriptedCells::Prepare(TtvxMeasureCells &ACells, std::vector<TtvxScriptedMeasure> AMeasures,
                                TtvxScriptedAxis ABase, TtvxScriptedAxis ASecond, TtvxScriptedFields AFields,
                                const std::vector<qint32> &AAbsOfGood, bool ABaseAxisIsX)
{
    // FCells and FAbsOfGood keep addresses, not copies, so the grid and the good-record list must
    // live until Finish and the last script call are done; the other inputs are moved in.
    FCells = &ACells;
    FMeasures = std::move(AMeasures);
    FBase = std::move(ABase);
    FSecond = std::move(ASecond);
    FFields = std::move(AFields);
    FAbsOfGood = &AAbsOfGood;
    FBaseAxisIsX = ABaseAxisIsX;
    // Cached scopes, verdicts and pair cell lists belong to the previous build's levels and
    // measures, so they are dropped here.
    FScopes.clear();
    FPassed.clear();
    FPairCells.clear();
    FFilterScopes.clear();
    // Filter scopes follow measure order, so the measure index the build passes picks its scope
    // directly.
    for (const TtvxScriptedMeasure &m : FMeasures)
        FFilterScopes.emplace_back(cst_MeasureFilter, m.FilterScriptFunction);
    // Slot l + 1 holds level l's additional-total script and slot 0 the grand total at level -1; a
    // tree of 2 levels gives 3 scopes, and scripts missing from AdditionalTotalScripts become
    // empty ones.
    auto addScopes = [](const TtvxScriptedAxis &AAxis, std::vector<TtvxScriptScope> &AScopes) {
        AScopes.clear();
        const int levels = AAxis.Tree ? AAxis.Tree->LevelCount : 0;
        for (int l = -1; l < levels; ++l)
            AScopes.emplace_back(cst_MeasureFormula, At(AAxis.AdditionalTotalScripts, l + 1));
    };
    addScopes(FBase, FBaseAddScopes);
    addScopes(FSecond, FSecondAddScopes);
    // The runner gets this object before its build starts, so scripts run from then on can call
    // back into it.
    FRunner.SetSlice(this);
    FRunner.BeginBuild();
}

// True when any measure computes by script, by per-record formula or through a filter script,
// directly or for its totals, or any listed axis has a non-empty additional-total script; every
// pointer in AAxes is dereferenced.
bool TtvxScriptedCells::HasScripts(const std::vector<TtvxScriptedMeasure> &AMeasures,
                                   std::initializer_list<const TtvxScriptedAxis *> AAxes)
{
    for (const TtvxScriptedMeasure &m : AMeasures)
        if (m.AgrFunc == af_Func || m.AgrFunc == af_FormulaDetail || !m.FilterScriptFunction.isEmpty()
            || (m.UseDifferentAggForTotals && (m.AgrFuncForTotals == af_Func || m.AgrFuncForTotals == af_FormulaDetail)))
            return true;
    for (const TtvxScriptedAxis *axis : AAxes)
        for (const QString &s : axis->AdditionalTotalScripts)
            if (!s.isEmpty())
                return true;
    return false;
}

TtvxMeasureCells::TRecordFilter TtvxScriptedCells::RecordFilter()
{
    // Without any filter script an empty filter is returned and FPassed stays empty, which
    // DetailFormulas reads as every record passing.
    bool any = false;
    for (const TtvxScriptScope &s : FFilterScopes)
        any = any || !s.Function.isEmpty();
    if (!any)
        return {};
    // One verdict list per measure, filled only once that measure's filter first runs; it starts
    // at all 1, so records never asked about count as passed. It is indexed by good-record
    // position, while the script gets the absolute record number.
    FPassed.assign(FMeasures.size(), {});
    return [this](int AMeasure, int AGoodIndex) {
        TtvxScriptScope &scope = FFilterScopes[size_t(AMeasure)];
        if (scope.Function.isEmpty())
            return true;
        const bool pass = FRunner.Filter(scope, (*FAbsOfGood)[size_t(AGoodIndex)]);
        // Kept for the per-record formulas, which run after the build.
        std::vector<quint8> &verdicts = FPassed[size_t(AMeasure)];
        if (verdicts.empty())
            verdicts.assign(FAbsOfGood->size(), 1);
        verdicts[size_t(AGoodIndex)] = pass ? 1 : 0;
        return pass;
    };
}

// Levels start at -1 for the grand total, hence the shifts by one; pairs are laid out base level
// by base level. With 2 second levels, (-1, -1) is 0 and (0, 1) is 1 * 3 + 2 = 5.
int TtvxScriptedCells::PairIndex(int ABaseLevel, int ASecondLevel) const
{
    return (ABaseLevel + 1) * (FCells->SecondLevelCount() + 1) + ASecondLevel + 1;
}

// Turns a base/second position into X/Y through FBaseAxisIsX and starts it as a plain cell with no
// additional total. A level is a total when it lies above the axis's deepest level: with 3 X
// levels, level 1 is a total and level 2 is not.
void TtvxScriptedCells::SetPosition(TCommonScriptItems &APos, int ABaseLevel, int ASecondLevel,
                                    qint32 AIndexInBaseLevel, qint32 AIndexInSecondLevel, int AMeasure) const
{
    APos.FBaseLevel = qint16(ABaseLevel);
    APos.FSecondLevel = qint16(ASecondLevel);
    APos.FIndexInBaseLevel = AIndexInBaseLevel;
    APos.FIndexInSecondLevel = AIndexInSecondLevel;
    APos.FXLevel = qint16(FBaseAxisIsX ? ABaseLevel : ASecondLevel);
    APos.FYLevel = qint16(FBaseAxisIsX ? ASecondLevel : ABaseLevel);
    APos.FIndexInXLevel = FBaseAxisIsX ? AIndexInBaseLevel : AIndexInSecondLevel;
    APos.FIndexInYLevel = FBaseAxisIsX ? AIndexInSecondLevel : AIndexInBaseLevel;
    APos.FTotalOnX = APos.FXLevel < AxisLevelCount(true) - 1;
    APos.FTotalOnY = APos.FYLevel < AxisLevelCount(false) - 1;
    APos.FRow = 0;
    APos.FCol = 0;
    APos.FBaseAdditionalTotalIndex = -1;
    APos.FSecondAdditionalTotalIndex = -1;
    APos.FCurrentMeasureIndex = AMeasure;
    APos.FBaseAxisIsX = FBaseAxisIsX;
}

// Scopes are made on first use and kept for the build, all level pairs of a measure together.
// Example: 2 measures with 2 base and 1 second level give 3 * 2 = 6 pairs each, and measure 1 at
// (0, -1) sits at 6 + 2 = 8.
TtvxScriptScope &TtvxScriptedCells::Scope(int AMeasure, int ABaseLevel, int ASecondLevel)
{
    const int pairs = (FCells->BaseLevelCount() + 1) * (FCells->SecondLevelCount() + 1);
    const size_t k = size_t(AMeasure) * size_t(pairs) + size_t(PairIndex(ABaseLevel, ASecondLevel));
    if (FScopes.size() < size_t(FMeasures.size()) * size_t(pairs))
        FScopes.resize(FMeasures.size() * size_t(pairs));
    auto &scope = FScopes[k];
    if (!scope) {
        const TtvxScriptedMeasure &m = FMeasures[size_t(AMeasure)];
        // Only the pair of both deepest levels is the leaf; every other pair takes the totals
        // script when the measure asks for a separate totals aggregate, and the scope kind follows
        // the function at that pair.
        const bool leaf = ABaseLevel == FCells->BaseLevelCount() - 1 && ASecondLevel == FCells->SecondLevelCount() - 1;
        const bool totals = m.UseDifferentAggForTotals && !leaf;
        const TtvxAgrFunc f = FCells->AgrFuncAt(AMeasure, ABaseLevel, ASecondLevel);
        scope = std::make_unique<TtvxScriptScope>(f == af_FormulaDetail ? cst_MeasureFormulaDetail : cst_MeasureFormula,
                                                  totals ? m.ScriptFunctionForTotals : m.ScriptFunction);
    }
    return *scope;
}

// The cells of a level pair and which of them hold records: a pair where some
// calculated measure computes every node combination lists them all, but the
// other measures have only the cells with records there.
const TtvxScriptedCells::PairCells &TtvxScriptedCells::CellsOf(int ABaseLevel, int ASecondLevel)
{
    const size_t p = size_t(PairIndex(ABaseLevel, ASecondLevel));
    if (FPairCells.size() <= p)
        FPairCells.resize(p + 1);
    PairCells &pc = FPairCells[p];
    // Built once per pair: Nodes maps each cell number to its base and second node, and a cell
    // holds records when looking its nodes up finds that same cell number. Entries no visit
    // reaches keep {-1, -1} and 0; FirstWithoutRecords is the first cell met without records, or
    // -1.
    if (!pc.Made) {
        pc.Made = true;
        FCells->ForEachCell(ABaseLevel, ASecondLevel, [&](qint32 i, qint32 j, qint32 c) {
            if (pc.Nodes.size() <= size_t(c)) {
                pc.Nodes.resize(size_t(c) + 1, {-1, -1});
                pc.HoldsRecords.resize(size_t(c) + 1, 0);
            }
            pc.Nodes[size_t(c)] = {i, j};
            qint32 found = -1;
            pc.HoldsRecords[size_t(c)] = FCells->FindCellInLevel(ABaseLevel, ASecondLevel, i, j, found) && found == c;
            if (!pc.HoldsRecords[size_t(c)] && pc.FirstWithoutRecords < 0)
                pc.FirstWithoutRecords = c;
        });
    }
    return pc;
}

// Whether measure AMeasure has every cell of the pair (else only those with records).
bool TtvxScriptedCells::HasAllCells(int AMeasure, int ABaseLevel, int ASecondLevel, const PairCells &APair) const
{
    // One probe decides for the whole pair: if all cells hold records the answer is true, else
    // whether the measure has a value in the first cell without records.
    if (APair.FirstWithoutRecords < 0)
        return true;
    const auto [i, j] = APair.Nodes[size_t(APair.FirstWithoutRecords)];
    Variant v;
    return FCells->GetCell(ABaseLevel, ASecondLevel, i, j, AMeasure, v);
}

// --- per-record formulas ---

// The additional totals of a base (second) level whose function is af_FormulaDetail.
std::vector<int> TtvxScriptedCells::DetailAdditionalTotals(bool ABaseAxis, int ALevel) const
{
    std::vector<int> found;
    if (ALevel >= (ABaseAxis ? FCells->BaseLevelCount() : FCells->SecondLevelCount()) - 1)
        return found; // the leaf level has none
    // Additional totals are numbered from 0 up to the first af_None; those computed by per-record
    // formula are collected.
    for (int k = 0;; ++k) {
        const TtvxAgrFunc f = ABaseAxis ? FCells->BaseAdditionalTotalFunction(ALevel, k)
                                        : FCells->SecondAdditionalTotalFunction(ALevel, k);
        if (f == af_None)
            return found;
        if (f == af_FormulaDetail)
            found.push_back(k);
    }
}

// Each cell meets the records behind it in good-record order, those its
// measure filter let through, each call seeing the previous result in Result
// and the cell's own CustomObject value; then one final call without a record.
void TtvxScriptedCells::DetailFormulas()
{
    // goodOfAbs inverts FAbsOfGood: with FAbsOfGood = {4, 7}, goodOfAbs[4] is 0, goodOfAbs[7] is 1
    // and other entries are -1, so records outside the good list drop out below.
    std::vector<qint32> goodOfAbs;
    for (size_t g = 0; g < FAbsOfGood->size(); ++g) {
        const qint32 abs = (*FAbsOfGood)[g];
        if (size_t(abs) >= goodOfAbs.size())
            goodOfAbs.resize(size_t(abs) + 1, -1);
        goodOfAbs[size_t(abs)] = qint32(g);
    }
    std::vector<qint32> goods;
    for (int b = -1; b < FCells->BaseLevelCount(); ++b)
        for (int s = -1; s < FCells->SecondLevelCount(); ++s)
            for (int m = 0; m < int(FMeasures.size()); ++m) {
                if (FCells->AgrFuncAt(m, b, s) != af_FormulaDetail)
                    continue;
                TtvxScriptScope &scope = Scope(m, b, s);
                const std::vector<int> baseDetail = DetailAdditionalTotals(true, b);
                const std::vector<int> secondDetail = DetailAdditionalTotals(false, s);
                // Verdicts exist only when this measure's filter ran; without them every good
                // record of the cell takes part.
                const std::vector<quint8> *passed =
                    size_t(m) < FPassed.size() && !FPassed[size_t(m)].empty() ? &FPassed[size_t(m)] : nullptr;
                const PairCells &pc = CellsOf(b, s);
                for (qint32 c = 0; c < qint32(pc.Nodes.size()); ++c) {
                    if (!pc.HoldsRecords[size_t(c)])
                        continue; // no per-record formula computes every combination
                    const auto [i, j] = pc.Nodes[size_t(c)];
                    goods.clear();
                    // Detail records come in the grid's order; mapped to good positions, filtered
                    // and sorted, they reach the script in good-record order, each call getting
                    // the absolute record number.
                    FCells->ForEachDetailRecord(b, s, i, j, [&](int ARecord) {
                        const qint32 g = size_t(ARecord) < goodOfAbs.size() ? goodOfAbs[size_t(ARecord)] : -1;
                        if (g >= 0 && (!passed || (*passed)[size_t(g)]))
                            goods.push_back(g);
                    });
                    std::sort(goods.begin(), goods.end());
                    Variant value;
                    // Result and the custom value start fresh for each cell and are passed through
                    // each call within it.
                    qintptr custom = 0;
                    SetPosition(FPos, b, s, i, j, m);
                    for (qint32 g : goods)
                        value = FRunner.CalcDetail(scope, FPos, value, false, (*FAbsOfGood)[size_t(g)], custom);
                    // The closing call gets true and record -1, and its result becomes the cell's
                    // value.
                    value = FRunner.CalcDetail(scope, FPos, value, true, -1, custom);
                    FCells->SetCellValueAt(m, b, s, c, value);
                    // A per-record-formula additional total meets the same records through the same
                    // calls (the position names no additional total), so it takes the cell's result.
                    for (int k : baseDetail)
                        FCells->SetAdditionalTotalValueAt(true, m, b, s, c, k, value);
                    for (int k : secondDetail)
                        FCells->SetAdditionalTotalValueAt(false, m, b, s, c, k, value);
                }
            }
}

// --- calculated cells ---

qint32 TtvxScriptedCells::AncestorOf(bool ABaseAxis, int AFromLevel, qint32 ANode, int AToLevel) const
{
    // One ParentOf call per level: from level 2 to level 0 takes two steps. A negative node stops
    // the walk and is returned; a target at or below AFromLevel leaves the node unchanged.
    for (int l = AFromLevel; l > AToLevel && ANode >= 0; --l)
        ANode = FCells->ParentOf(ABaseAxis, l, ANode);
    return ANode;
}

void TtvxScriptedCells::CalculatedCells()
{
    // Every pair where the measure's function is a script is computed; cells without records are
    // included only when the measure has all cells of the pair.
    for (int b = -1; b < FCells->BaseLevelCount(); ++b)
        for (int s = -1; s < FCells->SecondLevelCount(); ++s)
            for (int m = 0; m < int(FMeasures.size()); ++m) {
                if (FCells->AgrFuncAt(m, b, s) != af_Func)
                    continue;
                TtvxScriptScope &scope = Scope(m, b, s);
                const PairCells &pc = CellsOf(b, s);
                const bool all = HasAllCells(m, b, s, pc);
                for (qint32 c = 0; c < qint32(pc.Nodes.size()); ++c) {
                    if (!all && !pc.HoldsRecords[size_t(c)])
                        continue;
                    SetPosition(FPos, b, s, pc.Nodes[size_t(c)].first, pc.Nodes[size_t(c)].second, m);
                    FCells->SetCellValueAt(m, b, s, c, FRunner.Calc(scope, FPos));
                }
            }
    // Totals from leaves come after the loop above, since they read the calculated values of the
    // leaf pair.
    for (int m = 0; m < int(FMeasures.size()); ++m)
        if (FMeasures[size_t(m)].AgrFunc == af_Func && FMeasures[size_t(m)].UseDifferentAggForTotals)
            TotalsFromCalculatedLeaves(m);
}

// A calculated measure whose totals use another aggregate: the totals come
// from its calculated leaf cells (it gets no records).
void TtvxScriptedCells::TotalsFromCalculatedLeaves(int AMeasure)
{
    const int bLeaf = FCells->BaseLevelCount() - 1, sLeaf = FCells->SecondLevelCount() - 1;
    const PairCells &leaves = CellsOf(bLeaf, sLeaf);
    // Every calculated leaf counts, with or without records.
    const bool allLeaves = HasAllCells(AMeasure, bLeaf, sLeaf, leaves);
    for (int b = -1; b <= bLeaf; ++b)
        for (int s = -1; s <= sLeaf; ++s) {
            const TtvxAgrFunc f = FCells->AgrFuncAt(AMeasure, b, s);
            // The leaf pair is the source, and pairs computed by a script or with no aggregate are
            // left alone.
            if ((b == bLeaf && s == sLeaf) || f == af_Func || f == af_None || f == af_FormulaDetail)
                continue;
            const size_t n = CellsOf(b, s).Nodes.size();
            TtvxAggregateColumn column(f);
            column.Resize(n);
            const bool variance = TtvxAggregateColumn::IsVariance(f);
            // Variance aggregates take two passes over the leaves, kind 1 ending in TakeMeans and
            // then kind 2; every other aggregate makes only the kind 2 pass.
            for (int kind = variance ? 1 : 2; kind <= 2; ++kind) {
                for (qint32 c = 0; c < qint32(leaves.Nodes.size()); ++c) {
                    if (!allLeaves && !leaves.HoldsRecords[size_t(c)])
                        continue;
                    const auto [i, j] = leaves.Nodes[size_t(c)];
                    qint32 cell;
                    // Each leaf adds its value to the cell of its ancestors at this pair; a leaf
                    // whose ancestor cell is not found adds nothing.
                    if (FCells->FindCellInLevel(b, s, AncestorOf(true, bLeaf, i, b), AncestorOf(false, sLeaf, j, s),
                                                cell))
                        column.Accumulate(size_t(cell), FCells->CellValueAt(AMeasure, bLeaf, sLeaf, c), kind, -1);
                }
                if (kind == 1)
                    column.TakeMeans();
            }
            column.FinishAll();
            // Every cell of the pair is written, including those no leaf reached.
            for (size_t c = 0; c < n; ++c)
                FCells->SetCellValueAt(AMeasure, b, s, qint32(c), column.Value(c));
        }
}

void TtvxScriptedCells::FormulaAdditionalTotals()
{
    // Index of the first additional total computed by script, or -1 when af_None comes first; only
    // that one per level is filled here.
    auto firstFormula = [](const std::function<TtvxAgrFunc(int)> &AFunc) {
        for (int k = 0;; ++k) {
            const TtvxAgrFunc f = AFunc(k);
            if (f == af_None)
                return -1;
            if (f == af_Func)
                return k;
        }
    };
    const int bLeaf = FCells->BaseLevelCount() - 1, sLeaf = FCells->SecondLevelCount() - 1;
    for (int b = -1; b <= bLeaf; ++b)
        for (int s = -1; s <= sLeaf; ++s) {
            // The deepest level of an axis has no additional totals.
            const int kb = b == bLeaf ? -1 : firstFormula([&](int k) { return FCells->BaseAdditionalTotalFunction(b, k); });
            const int ks =
                s == sLeaf ? -1 : firstFormula([&](int k) { return FCells->SecondAdditionalTotalFunction(s, k); });
            if (kb < 0 && ks < 0)
                continue;
            const PairCells &pc = CellsOf(b, s);
            for (int m = 0; m < int(FMeasures.size()); ++m) {
                const bool all = HasAllCells(m, b, s, pc);
                for (qint32 c = 0; c < qint32(pc.Nodes.size()); ++c) {
                    if (!all && !pc.HoldsRecords[size_t(c)])
                        continue;
                    const auto [i, j] = pc.Nodes[size_t(c)];
                    if (kb >= 0) {
                        // SetPosition leaves both additional-total indexes at -1, so the script's
                        // own cell is the pair's plain cell; the scope comes from slot b + 1 or s
                        // + 1, as Prepare laid them out.
                        SetPosition(FPos, b, s, i, j, m);
                        FCells->SetAdditionalTotalValueAt(true, m, b, s, c, kb,
                                                          FRunner.Calc(FBaseAddScopes[size_t(b + 1)], FPos));
                    }
                    if (ks >= 0) {
                        SetPosition(FPos, b, s, i, j, m);
                        FCells->SetAdditionalTotalValueAt(false, m, b, s, c, ks,
                                                          FRunner.Calc(FSecondAddScopes[size_t(s + 1)], FPos));
                    }
                }
            }
        }
}

void TtvxScriptedCells::Finish()
{
    // Nothing runs before the grid is built. Per-record formula cells are filled before calculated
    // cells run, and both before the additional-total formulas, so each step's scripts can read
    // the earlier results.
    if (!FCells || !FCells->Built())
        return;
    DetailFormulas();
    CalculatedCells();
    FormulaAdditionalTotals();
}

// --- what scripts read ---

int TtvxScriptedCells::AxisLevelCount(bool AXAxis) const
{
    // 0 when that axis has no tree.
    const TtvxCellAxis *tree = Axis(AXAxis).Tree;
    return tree ? tree->LevelCount : 0;
}

QString TtvxScriptedCells::DimensionName(const TtvxScriptDimensionRef &ADim) const
{
    // Page dimensions index the page names, axis dimensions the names of the X or Y axis; another
    // region or an index out of range gives an empty name.
    if (ADim.Region == rf_Page)
        return At(FFields.PageNames, ADim.Index);
    if (ADim.Region == rf_CapXAx || ADim.Region == rf_CapYAx)
        return At(Axis(ADim.Region == rf_CapXAx).Names, ADim.Index);
    return {};
}

QString TtvxScriptedCells::DimensionCaption(const TtvxScriptDimensionRef &ADim) const
{
    if (ADim.Region == rf_Page)
        return At(FFields.PageCaptions, ADim.Index);
    if (ADim.Region == rf_CapXAx || ADim.Region == rf_CapYAx)
        return At(Axis(ADim.Region == rf_CapXAx).Captions, ADim.Index);
    return {};
}

bool TtvxScriptedCells::DimensionHasGroup(const TtvxScriptDimensionRef &ADim) const
{
    // Only axis dimensions can have a group; an index outside HasGroup gives false.
    if (ADim.Region != rf_CapXAx && ADim.Region != rf_CapYAx)
        return false;
    const auto &groups = Axis(ADim.Region == rf_CapXAx).HasGroup;
    return ADim.Index >= 0 && size_t(ADim.Index) < groups.size() && groups[size_t(ADim.Index)];
}

Variant TtvxScriptedCells::AxisNodeValue(bool AXAxis, int ALevel, int AIndex, int ATargetLevel, bool ACaption) const
{
    const TtvxScriptedAxis &axis = Axis(AXAxis);
    // Empty without node values, for a negative target or a target deeper than the position's
    // level.
    if (!axis.NodeValue || ATargetLevel < 0 || ALevel < ATargetLevel)
        return {};
    // AXAxis == FBaseAxisIsX turns the X/Y choice into the base flag AncestorOf expects: the X
    // axis is the base axis exactly when FBaseAxisIsX.
    return axis.NodeValue(ATargetLevel, AncestorOf(AXAxis == FBaseAxisIsX, ALevel, AIndex, ATargetLevel), ACaption);
}

QString TtvxScriptedCells::MeasureName(int AMeasure) const
{
    return AMeasure >= 0 && size_t(AMeasure) < FMeasures.size() ? FMeasures[size_t(AMeasure)].Name : QString();
}

QString TtvxScriptedCells::MeasureCaption(int AMeasure) const
{
    return AMeasure >= 0 && size_t(AMeasure) < FMeasures.size() ? FMeasures[size_t(AMeasure)].Caption : QString();
}

Variant TtvxScriptedCells::ValueAt(int AMeasure, int ABaseLevel, int ASecondLevel, qint32 ABaseIndex,
                                   qint32 ASecondIndex) const
{
    Variant v;
    // A cell the grid does not have reads as an empty Variant.
    if (!FCells || !FCells->GetCell(ABaseLevel, ASecondLevel, ABaseIndex, ASecondIndex, AMeasure, v))
        return {};
    return v;
}

Variant TtvxScriptedCells::CellValue(int AMeasure, const TCommonScriptItems &APos) const
{
    if (!FCells)
        return {};
    Variant v;
    // A base additional total takes precedence over a second one; only when neither index is set
    // is the plain cell read.
    if (APos.FBaseAdditionalTotalIndex >= 0)
        FCells->GetBaseAdditionalTotalCell(APos.FBaseLevel, APos.FSecondLevel, APos.FIndexInBaseLevel,
                                           APos.FIndexInSecondLevel, AMeasure, APos.FBaseAdditionalTotalIndex, v);
    else if (APos.FSecondAdditionalTotalIndex >= 0)
        FCells->GetSecondAdditionalTotalCell(APos.FBaseLevel, APos.FSecondLevel, APos.FIndexInBaseLevel,
                                             APos.FIndexInSecondLevel, AMeasure, APos.FSecondAdditionalTotalIndex, v);
    else
        FCells->GetCell(APos.FBaseLevel, APos.FSecondLevel, APos.FIndexInBaseLevel, APos.FIndexInSecondLevel,
                        AMeasure, v);
    return v;
}

QString TtvxScriptedCells::CellCaption(int AMeasure, const TCommonScriptItems &APos) const
{
    // An installed CellText callback gives the caption; otherwise the value is turned into a
    // string.
    if (CellText)
        return CellText(AMeasure, APos.FBaseLevel, APos.FSecondLevel, APos.FIndexInBaseLevel, APos.FIndexInSecondLevel,
                        APos.FBaseAdditionalTotalIndex, APos.FSecondAdditionalTotalIndex);
    return VarToStr(CellValue(AMeasure, APos));
}

// --- moving along an axis ---

// The nodes under the same parent as (ALevel, AIndex), in node order.
std::vector<qint32> TtvxScriptedCells::SiblingsOf(const TtvxScriptedAxis &AAxis, int ALevel, qint32 AIndex) const
{
    // Parents is indexed by level + 1; a linear scan collects every node of the level with the
    // same parent, the node itself included.
    const std::vector<qint32> &parents = AAxis.Tree->Parents[size_t(ALevel + 1)];
    std::vector<qint32> sib;
    for (qint32 n = 0; n < qint32(parents.size()); ++n)
        if (parents[size_t(n)] == parents[size_t(AIndex)])
            sib.push_back(n);
    return sib;
}

// From ATarget on AOffsetLevel down to the node whose values below that level
// are those of AChain (AChain[0] on AOffsetLevel, the start node last).
qint32 TtvxScriptedCells::DescendAlong(const TtvxScriptedAxis &AAxis, int AOffsetLevel, qint32 ATarget,
                                       const std::vector<qint32> &AChain) const
{
    qint32 cur = ATarget;
    // Each deeper level looks among the current node's children for the one whose value equals the
    // chain's node at that level; without NodeValue or without such a child the result is -1.
    for (size_t i = 1; i < AChain.size(); ++i) {
        if (!AAxis.NodeValue)
            return -1;
        const int l = AOffsetLevel + int(i);
        const std::vector<qint32> &parents = AAxis.Tree->Parents[size_t(l + 1)];
        const Variant want = AAxis.NodeValue(l, AChain[i], false);
        qint32 found = -1;
        for (qint32 n = 0; n < qint32(parents.size()) && found < 0; ++n)
            if (parents[size_t(n)] == cur && VarCompareTotal(AAxis.NodeValue(l, n, false), want) == 0)
                found = n;
        if (found < 0)
            return -1;
        cur = found;
    }
    return cur;
}

qint32 TtvxScriptedCells::MoveNode(bool AXAxis, int ALevel, int AOffsetLevel, qint32 AIndex, int AOffset) const
{
    if (AOffset == 0)
        return AIndex;
    const TtvxScriptedAxis &axis = Axis(AXAxis);
    // An axis with CellIndexWithOffset decides the move itself; otherwise the tree is walked, and
    // an out-of-range level or node gives -1.
    if (axis.CellIndexWithOffset)
        return axis.CellIndexWithOffset(ALevel, AOffsetLevel, AIndex, AOffset);
    if (!axis.Tree || AOffsetLevel < 0 || ALevel < AOffsetLevel || ALevel >= axis.Tree->LevelCount || AIndex < 0
        || AIndex >= axis.Tree->NodeCount(ALevel))
        return -1;
    // chain[0] is the ancestor on AOffsetLevel and the last entry the start node. Example with
    // years above months: moving month 3 of year A by +1 at the year level gives month 3 of A's
    // next sibling year, or -1 when that year has no month 3.
    std::vector<qint32> chain(size_t(ALevel - AOffsetLevel + 1));
    for (int l = ALevel, n = AIndex; l >= AOffsetLevel; --l) {
        chain[size_t(l - AOffsetLevel)] = n;
        n = axis.Tree->Parents[size_t(l + 1)][size_t(n)];
    }
    const std::vector<qint32> sib = SiblingsOf(axis, AOffsetLevel, chain[0]);
    // The ancestor is always among its own siblings; the moved position must stay inside the
    // sibling list.
    const qint64 pos = qint64(std::find(sib.begin(), sib.end(), chain[0]) - sib.begin()) + AOffset;
    if (pos < 0 || pos >= qint64(sib.size()))
        return -1;
    return DescendAlong(axis, AOffsetLevel, sib[size_t(pos)], chain);
}

qint32 TtvxScriptedCells::MoveNodeToValue(bool AXAxis, int ALevel, qint32 AIndex, const Variant &AValue) const
{
    const TtvxScriptedAxis &axis = Axis(AXAxis);
    if (axis.CellIndexWithOffsetOnValue)
        return axis.CellIndexWithOffsetOnValue(ALevel, ALevel, AIndex, AValue);
    if (!axis.Tree || !axis.NodeValue || ALevel < 0 || ALevel >= axis.Tree->LevelCount || AIndex < 0
        || AIndex >= axis.Tree->NodeCount(ALevel))
        return -1;
    for (qint32 n : SiblingsOf(axis, ALevel, AIndex))
        if (VarCompareTotal(axis.NodeValue(ALevel, n, false), AValue) == 0)
            return n;
    return -1;
}

Variant TtvxScriptedCells::OffsetValue(int AMeasure, const TCommonScriptItems &APos, int ACol, int ARow,
                                       int AColLevel, int ARowLevel) const
{
    // -2 as a level means the position's own level on that axis; a failed move on either axis
    // gives an empty value.
    const qint32 x = MoveNode(true, APos.FXLevel, AColLevel == -2 ? APos.FXLevel : AColLevel, APos.FIndexInXLevel, ACol);
    const qint32 y = MoveNode(false, APos.FYLevel, ARowLevel == -2 ? APos.FYLevel : ARowLevel, APos.FIndexInYLevel, ARow);
    if (x < 0 || y < 0)
        return {};
    // ValueAt takes base arguments first, so X and Y swap when Y is the base axis.
    return FBaseAxisIsX ? ValueAt(AMeasure, APos.FXLevel, APos.FYLevel, x, y)
                        : ValueAt(AMeasure, APos.FYLevel, APos.FXLevel, y, x);
}

Variant TtvxScriptedCells::SiblingValue(int AMeasure, const TCommonScriptItems &APos, bool AXAxis,
                                        const Variant &AValue) const
{
    const int level = AXAxis ? APos.FXLevel : APos.FYLevel;
    const qint32 n = MoveNodeToValue(AXAxis, level, AXAxis ? APos.FIndexInXLevel : APos.FIndexInYLevel, AValue);
    if (n < 0)
        return {};
    // A copy of the position is moved to the sibling and read with zero offsets.
    TCommonScriptItems moved(nullptr);
    moved.SetPosition(APos);
    (AXAxis ? moved.FIndexInXLevel : moved.FIndexInYLevel) = n;
    return OffsetValue(AMeasure, moved, 0, 0, -2, -2);
}

Variant TtvxScriptedCells::PathValue(int AMeasure, const TCommonScriptItems &APos, bool AXAxis,
                                     const std::vector<Variant> &APath) const
{
    const TtvxScriptedAxis &axis = Axis(AXAxis);
    // The path holds one value per level from level 0, so its length fixes the target level: two
    // values reach level 1.
    const int level = int(APath.size()) - 1;
    if (!axis.Tree || level < 0 || level >= axis.Tree->LevelCount)
        return {};
    qint32 node = 0; // the grand total
    if (axis.NodeWithValues) {
        node = axis.NodeWithValues(APath);
    } else {
        // Without NodeWithValues the walk goes down from the grand total node, at each level
        // taking the child whose value equals the path's; a missing child gives -1 and an empty
        // result.
        for (int l = 0; l <= level && node >= 0; ++l) {
            const std::vector<qint32> &parents = axis.Tree->Parents[size_t(l + 1)];
            qint32 found = -1;
            for (qint32 n = 0; n < qint32(parents.size()) && found < 0 && axis.NodeValue; ++n)
                if (parents[size_t(n)] == node && VarCompareTotal(axis.NodeValue(l, n, false), APath[size_t(l)]) == 0)
                    found = n;
            node = found;
        }
    }
    if (node < 0)
        return {};
    // Only the walked axis changes; the other keeps the position's level and node.
    TCommonScriptItems at(nullptr);
    at.SetPosition(APos);
    (AXAxis ? at.FXLevel : at.FYLevel) = qint16(level);
    (AXAxis ? at.FIndexInXLevel : at.FIndexInYLevel) = node;
    return FBaseAxisIsX ? ValueAt(AMeasure, at.FXLevel, at.FYLevel, at.FIndexInXLevel, at.FIndexInYLevel)
                        : ValueAt(AMeasure, at.FYLevel, at.FXLevel, at.FIndexInYLevel, at.FIndexInXLevel);
}

Variant TtvxScriptedCells::TotalValueForDims(int AMeasure, const TCommonScriptItems &APos,
                                             const QStringList &AFieldNames) const
{
    // Positions on an additional total have no such value.
    if (APos.FBaseAdditionalTotalIndex >= 0 || APos.FSecondAdditionalTotalIndex >= 0)
        return {};
    // For each axis the deepest level named in AFieldNames, in any case, is kept, but never deeper
    // than the position; no named level gives -1, the axis total. Example: X levels Region, City,
    // Store at level 2 with fields {"region"} give level 0 and the Region ancestor.
    auto levelFor = [&](bool AXAxis, int ACurrent) {
        const QStringList &names = Axis(AXAxis).Names;
        int deepest = -1;
        for (int l = 0; l < names.size(); ++l)
            for (const QString &n : AFieldNames)
                if (SameText(names[l], n))
                    deepest = l;
        return std::min(deepest, ACurrent);
    };
    const int xl = levelFor(true, APos.FXLevel), yl = levelFor(false, APos.FYLevel);
    const qint32 xi = AncestorOf(FBaseAxisIsX, APos.FXLevel, APos.FIndexInXLevel, xl);
    const qint32 yi = AncestorOf(!FBaseAxisIsX, APos.FYLevel, APos.FIndexInYLevel, yl);
    return FBaseAxisIsX ? ValueAt(AMeasure, xl, yl, xi, yi) : ValueAt(AMeasure, yl, xl, yi, xi);
}

int TtvxScriptedCells::RecordCount(const TCommonScriptItems &APos) const
{
    // 0 without a grid.
    return FCells ? FCells->GetDetailRecordsCount(APos.FBaseLevel, APos.FSecondLevel, APos.FIndexInBaseLevel,
                                                  APos.FIndexInSecondLevel)
                  : 0;
}

Variant TtvxScriptedCells::DetailValue(const TCommonScriptItems &APos, int ARecIndex, const QString &AFieldName) const
{
    if (!FCells || !FFields.Value)
        return {};
    // ARecIndex counts within the cell's detail records; the field is found by name in any case,
    // and a negative record number or an unknown field gives an empty value.
    const int rec = FCells->GetDetailRecords(APos.FBaseLevel, APos.FSecondLevel, APos.FIndexInBaseLevel,
                                             APos.FIndexInSecondLevel, ARecIndex);
    for (int f = 0; f < FFields.Names.size(); ++f)
        if (SameText(FFields.Names[f], AFieldName))
            return rec < 0 ? Variant() : FFields.Value(f, rec, false);
    return {};
}

QString TtvxScriptedCells::SliceFieldName(int AField) const
{
    return At(FFields.Names, AField);
}

QString TtvxScriptedCells::SliceFieldCaption(int AField) const
{
    return At(FFields.Captions, AField);
}

Variant TtvxScriptedCells::SliceFieldValue(int AField, int ARecord, bool ACaption) const
{
    // Field indexes follow FFields.Names; a negative record, an unknown field or a missing Value
    // callback gives an empty value.
    if (!FFields.Value || ARecord < 0 || AField < 0 || AField >= FFields.Names.size())
        return {};
    return FFields.Value(AField, ARecord, ACaption);
}

int TtvxScriptedCells::SliceFieldFilterCount(int AField) const
{
    // A field without an entry in FilterCounts reports 0.
    return AField >= 0 && size_t(AField) < FFields.FilterCounts.size() ? FFields.FilterCounts[size_t(AField)] : 0;
}
