/*
 * Checks the live grid in a fixed order. Marks come first on both axes and need no records. Then
 * one record oracle, built for the slice and cube, serves the order, shown nodes, total places and
 * captions checks, first for the columns and then for the rows. Last come every visible cell's
 * value and text. The first non-empty fault text ends the walk and is returned; a value that
 * cannot be computed is reported through RESULT's NotComputed and does not count as a fault.
 * TAxisView gives each visible column or row as a chain of tree nodes from the top level down,
 * with its measure and additional total; TRecordOracle turns those nodes into record sets and
 * values.
 */
#include "GridWalkLiveChecks.h"

#include "GridWalk.h"
#include "GridWalkAxisView.h"
#include "GridWalkCaptions.h"
#include "GridWalkOracle.h"
#include "GridWalkPlaces.h"

#include "slice/tvxAxisContainer.h"
#include "slice/tvxMeasureField.h"
#include "slice/tvxMeasuresContainer.h"
#include "slice/tvxSlice.h"

#include <QMap>

#include <algorithm>
#include <vector>

namespace {

// --- marks ---

QString CheckMarks(const TAxisView &view)
{
    // Each visible cell's chain is walked from the top. FOLDED holds the first non-empty node that
    // is collapsed without its group expanded, so any non-empty node after it in the same chain is
    // a child shown under a folded node.
    const TtvxAxisContainer &axis = view.Axis();
    for (int c = 0; c < view.CellCount(); ++c) {
        const std::vector<TTreeNode> &chain = view.Chain(c);
        const int measure = view.Measure(c);
        // With no measures level on the axis, a collapsed grand total (level -1, index 0) leaves
        // only the grand total itself. A chain of more than one node then means a member still
        // shows.
        if (axis.MeasuresLevel() < 0 && chain.size() > 1 && (axis.TotalState(-1, 0) & tvxprop::Collapsed))
            return QStringLiteral("the %1 are folded into their grand total, yet \"%2\" shows")
                .arg(AxisName(view.Columns()), view.CellId(c));
        const TTreeNode *folded = nullptr;
        for (const TTreeNode &n : chain) {
            // Level -1 is the grand total, which has no member states to read.
            if (n.Level < 0)
                continue;
            // The state is read per measure, so a node may be folded under one measure and open
            // under another.
            const quint8 self = axis.SelfState(n.Level, n.Index, measure);
            const bool empty = axis.IsEmptyMember(n.Level, n.Index);
            if (self & tvxprop::HiddenByUser)
                return QStringLiteral("the node \"%1\" that the user hid shows in the %2: \"%3\"")
                    .arg(view.Caption(n), AxisName(view.Columns()), view.CellId(c));
            // An empty member stands for its folded parent, so it is the only node allowed after a
            // folded one.
            if (folded && !empty)
                return QStringLiteral("the folded node \"%1\" shows its child \"%2\" in the %3: \"%4\"")
                    .arg(view.Caption(*folded), view.Caption(n), AxisName(view.Columns()), view.CellId(c));
            // Only the first folded node of a chain is kept; a deeper folded node is already a
            // fault at the check above.
            if (!folded && !empty && (self & tvxprop::Collapsed) && !(self & tvxprop::GroupExpanded))
                folded = &n;
        }
    }
    return {};
}

// --- order ---

// The children of each node as the visible cells show them, in order: per parent node and,
// where the measures stand on the axis, per measure.
std::vector<std::pair<TTreeNode, std::vector<qint32>>> ShownChildren(const TAxisView &view)
{
    // GROUPS keeps parents in the order they are first met, and GROUPOF maps a key of level, index
    // and measure to a position in it. Example: a chain (-1,0), (0,2), (1,5) under measure 1 adds
    // 2 to group "-1:0:1" and 5 to group "0:2:1".
    std::vector<std::pair<TTreeNode, std::vector<qint32>>> groups;
    QMap<QString, size_t> groupOf;
    for (int c = 0; c < view.CellCount(); ++c) {
        const std::vector<TTreeNode> &chain = view.Chain(c);
        for (size_t j = 0; j + 1 < chain.size(); ++j) {
            const QString key = QStringLiteral("%1:%2:%3").arg(chain[j].Level).arg(chain[j].Index).arg(view.Measure(c));
            if (!groupOf.contains(key)) {
                groupOf.insert(key, groups.size());
                groups.push_back({chain[j], {}});
            }
            std::vector<qint32> &children = groups[groupOf.value(key)].second;
            // A child repeats in every cell below it, so it is recorded once, at its first cell.
            // Its place in the list is therefore the order in which the grid shows it.
            if (std::find(children.begin(), children.end(), chain[j + 1].Index) == children.end())
                children.push_back(chain[j + 1].Index);
        }
    }
    return groups;
}

// How the axis of VIEW sorts: by its own order, or by the values of measure Measure at the
// other axis's node Other (its additional total Additional).
struct TSortRule {
    // False: the axis sorts by its own node order, and the fields below are not read.
    bool ByValue = false;
    int Measure = 0;
    TTreeNode Other;
    // -1: the node's own value at Other, not one of that level's additional totals.
    int Additional = -1;
};

TSortRule RuleOf(const TtvxSlice &slice, const TtvxAxisContainer &axis, const TtvxAxisContainer &other)
{
    const TtvxMeasuresContainer *mc = slice.MeasuresContainer();
    const TtvxTypeSortAxis type = axis.DefaultTypeSort();
    TSortRule rule;
    // Sorting is by value unless the type is by axis value, the measures are cleared or absent, or
    // the other axis's selected measure index is not below their count. A negative index passes
    // and is read as measure 0.
    rule.ByValue =
        type != md_tsa_ByAxisValue && mc->Count() > 0 && !mc->IsCleared() && other.SelectedMeasureIndex() < mc->Count();
    rule.Measure = std::max<int>(other.SelectedMeasureIndex(), 0);
    // For the by-selected type the value is taken at the other axis's selected node. If that node,
    // or the additional total it names, lies outside the other axis's tree, the axis falls back to
    // its own order. For any other type Other keeps its default.
    if (rule.ByValue && type == md_tsa_BySelected) {
        const int level = other.SelectedLevelIndex();
        rule.Other = {level, other.SelectedIndexInLevel()};
        rule.Additional = other.SelectedAdditionalTotalIndex();
        rule.ByValue = level >= -1 && level < other.LevelCount() && other.HasAxisTree() && rule.Other.Index >= 0 &&
                       rule.Other.Index < other.AxisTreeLevel(level).Count() &&
                       rule.Additional < other.GetCountAdditionalTotalFunctionsInLevel(level);
    }
    return rule;
}

// A node's sort value: whether its cell holds records, and the cell's value.
struct TSortValue {
    bool Has = false;
    Variant Value;
};

QString Described(const TSortValue &v)
{
    return !v.Has                    ? QStringLiteral("no records")
           : v.Value.IsNullOrEmpty() ? QStringLiteral("no value")
                                     : VarToStr(v.Value);
}

// Negative when A comes first: cells without records first, then by value, ties by index.
int CompareSorted(const TSortValue &a, qint32 ia, const TSortValue &b, qint32 ib)
{
    // Example: a cell without records against one with records gives -1, so empty cells come
    // first. Two cells with equal values at indexes 3 and 7 give -1 from the index tie break.
    int r = a.Has != b.Has ? (a.Has ? 1 : -1) : a.Has ? VarCompareTotal(a.Value, b.Value) : 0;
    if (r == 0)
        r = ia < ib ? -1 : ia > ib ? 1 : 0;
    return r;
}

// The sort values of the nodes of an axis, computed from the records once each.
class TSortValues {
public:
    TSortValues(const TRecordOracle &oracle, bool columns, const TSortRule &rule)
        : oracle_(oracle), columns_(columns), rule_(rule)
    {
    }
    // Nullptr when the value cannot be computed apart from the slice (WhyNot says why).
    const TSortValue *Of(int level, qint32 index)
    {
        // The level goes in the high 32 bits and the index in the low 32, so each node has its own
        // cache key.
        const qint64 key = qint64(level) << 32 | quint32(index);
        if (const auto it = values_.constFind(key); it != values_.cend())
            return &*it;
        // The node's records are cut to those also under the rule's node on the other axis, so the
        // value is that of the crossing cell. Has records whether any record is left.
        TRecordSet records = oracle_.RecordsOf(columns_, {level, index});
        const TRecordSet &across = oracle_.RecordsOf(!columns_, rule_.Other);
        TSortValue v;
        for (size_t r = 0; r < records.size(); ++r) {
            records[r] = char(records[r] && across[r]);
            v.Has = v.Has || records[r];
        }
        // A failure is not cached: a later call computes again and sets WhyNot afresh.
        if (!oracle_.ValueAt(rule_.Measure, records, columns_, level, rule_.Other.Level, rule_.Additional, v.Value,
                             whyNot_))
            return nullptr;
        return &*values_.insert(key, v);
    }
    const QString &WhyNot() const { return whyNot_; }

private:
    const TRecordOracle &oracle_;
    bool columns_;
    // Held by reference, so the rule must outlive this object, as the local rule in CheckOrder
    // does.
    const TSortRule &rule_;
    QHash<qint64, TSortValue> values_;
    QString whyNot_;
};

// The row or column of the other axis (COLUMNS) whose values the rule sorts by, as the grid shows it.
QString SortedBy(const TtvxSlice &slice, bool columns, const TSortRule &rule)
{
    // Searches the other axis's visible cells for the one whose last node and additional total are
    // the rule's, so the message can name it by its id. The axis name loses its last character
    // here.
    const TAxisView other(slice, columns);
    for (int c = 0; c < other.CellCount(); ++c)
        if (other.Chain(c).back().Level == rule.Other.Level && other.Chain(c).back().Index == rule.Other.Index &&
            other.Additional(c) == rule.Additional)
            return QStringLiteral("the %1 \"%2\"").arg(AxisName(columns).chopped(1), other.CellId(c));
    return QStringLiteral("node %1 of level %2 of the %3, additional total %4, which no %5 shows")
        .arg(rule.Other.Index)
        .arg(rule.Other.Level)
        .arg(AxisName(columns))
        .arg(rule.Additional)
        .arg(AxisName(columns).chopped(1));
}

QString CheckOrder(const TtvxSlice &slice, const TAxisView &view, const TRecordOracle &oracle, TGridWalkResult &result)
{
    const TtvxAxisContainer &axis = view.Axis();
    // The rule reads the other axis: the rows' container when this view is of columns, the
    // columns' otherwise.
    const TSortRule rule = RuleOf(slice, axis, view.Columns() ? *slice.YAxisContainer() : *slice.XAxisContainer());
    TSortValues values(oracle, view.Columns(), rule);
    for (auto [parent, children] : ShownChildren(view)) {
        const int level = parent.Level + 1;
        // The children sit one level below their parent, so the sort direction is that of the
        // field at that level.
        const TtvxAxisField *field = axis.Fields()->GetItem(axis.AxisSourceTree()->FieldIndexOfLevel(level));
        const bool desc = field->SortDirection() == tvsd_Desc;
        // Reversing a descending group lets one ascending comparison serve both directions. The
        // captions in the message are swapped back, so they read in the order shown.
        if (desc)
            std::reverse(children.begin(), children.end());
        for (size_t k = 0; k + 1 < children.size(); ++k) {
            const qint32 a = children[k], b = children[k + 1];
            const TSortValue *va = rule.ByValue ? values.Of(level, a) : nullptr;
            const TSortValue *vb = rule.ByValue ? values.Of(level, b) : nullptr;
            // Once any value cannot be computed, the order of this axis is counted as not computed
            // and no fault is reported for it.
            if (rule.ByValue && (!va || !vb)) {
                result.NotComputed(QStringLiteral("orders"), values.WhyNot());
                return {};
            }
            // In its own order, each child must have a smaller index than the next. Values are
            // compared with their indexes as a tie break, so equal values still need rising
            // indexes.
            if ((rule.ByValue ? CompareSorted(*va, a, *vb, b) : a - b) < 0)
                continue;
            const QString keys = !rule.ByValue ? QString()
                                               : QStringLiteral(" (%1 and %2 of measure %3 at %4)")
                                                     .arg(Described(*va), Described(*vb))
                                                     .arg(rule.Measure)
                                                     .arg(SortedBy(slice, !view.Columns(), rule));
            return QStringLiteral("the %1 come in an order their sort (type %2, %3) does not give: \"%4\" before "
                                  "\"%5\"%6")
                .arg(AxisName(view.Columns()))
                .arg(int(axis.DefaultTypeSort()))
                .arg(QLatin1String(desc ? "descending" : "ascending"), view.Caption({level, desc ? b : a}),
                     view.Caption({level, desc ? a : b}), keys);
        }
    }
    // Counted only when every group on this axis passed.
    ++result.OrdersChecked;
    return {};
}

// --- cells ---

QString Described(const Variant &v)
{
    return v.IsNullOrEmpty() ? QStringLiteral("no value") : VarToStr(v);
}

// The text of a cell that shows its value, against the one its format writes for the value of its
// records. A value the slice computed in another order of operations may differ from theirs in
// its last bits: the text of the value shown, found equal to theirs, is taken then.
QString CheckValueText(const TAxisView &x, int c, const TAxisView &y, int r, const TtvxMeasureCell &shown,
                       const Variant &value, TtvxAgrFunc function, const TRecordOracle &oracle, TGridWalkResult &result)
{
    // The measure comes from whichever axis holds the measures; negative on both gives measure 0.
    const int measure = std::max({x.Measure(c), y.Measure(r), 0});
    QString whyNot;
    const QString text = oracle.ValueText(measure, function, value, whyNot);
    if (whyNot.isEmpty())
        ++result.ValueTexts;
    else
        result.NotComputed(QStringLiteral("texts"), whyNot);
    // The second comparison formats the shown value itself. A value that differs from the records'
    // in its last bits but writes the same text is accepted.
    if (shown.StrValue == text || shown.StrValue == oracle.ValueText(measure, function, shown.Value, whyNot))
        return {};
    return QStringLiteral("the cell of column \"%1\" and row \"%2\" reads \"%3\", its records give \"%4\" "
                          "(measure %5, aggregate %6)")
        .arg(x.CellId(c), y.CellId(r), shown.StrValue, text)
        .arg(measure)
        .arg(int(function));
}

// The text of a cell, against the one its records give: the percentage or rank its measure shows,
// or the value as its format writes it.
QString CheckText(const TtvxSlice &slice, const TAxisView &x, int c, const TAxisView &y, int r,
                  const TtvxMeasureCell &shown, const Variant &value, TtvxAgrFunc function, const TRecordOracle &oracle,
                  TGridWalkResult &result)
{
    // Same measure choice as in CheckValueText, so both checks read the same measure's settings.
    const int measure = std::max({x.Measure(c), y.Measure(r), 0});
    // An additional total shows its own value, whatever the measure shows.
    if (slice.MeasuresContainer()->GetMeasure(measure)->DisplayAs() == da_Value || x.Additional(c) >= 0 ||
        y.Additional(r) >= 0)
        return CheckValueText(x, c, y, r, shown, value, function, oracle, result);
    QString text, whyNot;
    // A percentage or rank that cannot be computed is counted, and the cell's text goes unchecked.
    if (!oracle.DisplayText(x, c, y, r, value, text, whyNot)) {
        result.NotComputed(QStringLiteral("texts"), whyNot);
        return {};
    }
    ++result.TextsFromRecords;
    if (shown.StrValue == text)
        return {};
    return QStringLiteral("the cell of column \"%1\" and row \"%2\" reads \"%3\", its records give \"%4\" (measure %5 "
                          "shown as %6)")
        .arg(x.CellId(c), y.CellId(r), shown.StrValue, text)
        .arg(measure)
        .arg(int(slice.MeasuresContainer()->GetMeasure(measure)->DisplayAs()));
}

// What the cell was made of, for the figures of the aggregates met.
void CountInputs(const TCellInputs &inputs, TGridWalkResult &result)
{
    // Formula cells are counted once each. Cells of three or more values, and cells with an empty
    // value, are counted per aggregate, indexed by its number.
    if (inputs.Function == af_Func)
        ++result.FormulaCells;
    if (inputs.Values >= 3)
        ++result.CellsOfSeveralValues[int(inputs.Function)];
    if (inputs.Missing)
        ++result.CellsWithMissingValue[int(inputs.Function)];
}

QString CheckCells(const TtvxSlice &slice, const TAxisView &x, const TAxisView &y, const TRecordOracle &oracle,
                   TGridWalkResult &result)
{
    for (int c = 0; c < x.CellCount(); ++c)
        for (int r = 0; r < y.CellCount(); ++r) {
            Variant expected;
            QString whyNot;
            TCellInputs inputs;
            // A cell whose value cannot be computed is counted with its reason and skipped; the
            // walk goes on to the next cell.
            if (!oracle.CellValue(x, c, y, r, expected, whyNot, &inputs)) {
                result.NotComputed({}, whyNot);
                continue;
            }
            TtvxMeasureCell shown;
            // The shown cell is read at the same column and row indexes that the views use.
            slice.GetMeasureCell(c, r, shown);
            ++result.CellsFromRecords;
            // The value is compared first, and the text is checked only once the value agrees, so
            // a text fault concerns a cell whose value agrees.
            if (!TRecordOracle::SameValue(shown.Value, expected))
                return QStringLiteral("the cell of column \"%1\" and row \"%2\" shows \"%3\" (%4), its records give %5")
                    .arg(x.CellId(c), y.CellId(r), shown.StrValue, Described(shown.Value), Described(expected));
            CountInputs(inputs, result);
            if (const QString fault = CheckText(slice, x, c, y, r, shown, expected, inputs.Function, oracle, result);
                !fault.isEmpty())
                return fault;
        }
    return {};
}

} // namespace

QString CheckLiveGrid(const TtvxSlice &live, TtvxCube &cube, TGridWalkResult &result, const TWalkFormulas *formulas)
{
    // Marks need no oracle, so a fault there ends the walk before any record is read.
    const TAxisView x(live, true), y(live, false);
    for (const TAxisView *view : {&x, &y})
        if (const QString fault = CheckMarks(*view); !fault.isEmpty())
            return fault;
    // The oracle reads the cube's records and applies filters and top-N rules when it is built, so
    // it is built once and shared by every check below.
    const TRecordOracle oracle(live, cube, formulas);
    // The braced list builds all four fault texts before any is looked at, so every check of a
    // view runs, and counts into RESULT, even when an earlier one failed. The first non-empty
    // fault in list order is returned.
    for (const TAxisView *view : {&x, &y})
        for (const QString &fault :
             {CheckOrder(live, *view, oracle, result), CheckShownNodes(live, *view, oracle, result),
              CheckTotalPlaces(live, *view, oracle, result), CheckCaptions(live, *view, oracle, result)})
            if (!fault.isEmpty())
                return fault;
    return CheckCells(live, x, y, oracle, result);
}
