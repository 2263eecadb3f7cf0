/*
 * Computes from the cube's own records what the slice should show, so the grid can be checked
 * against it. The constructor runs the slice's value filters into KEPT_ and applies the axes'
 * top-N rules, which either drop records from KEPT_ or mark them for an Other node. A node's
 * record set is its parent's set narrowed by the node's own key, memoised per axis, and a cell's
 * set is the meet of its column's and its row's. ValueAt picks the aggregate for a measure at a
 * pair of levels and then either aggregates the records' values or evaluates a start's formula
 * over other measures. DisplayText, ValueText and MemberCaption turn values into the texts the
 * user reads; anything that cannot be computed apart from the slice returns false with a reason in
 * WHYNOT.
 */
#include "GridWalkOracle.h"

#include "GridWalkFormats.h"

#include "slice/tvxAxisContainer.h"
#include "slice/tvxMeasureField.h"
#include "slice/tvxMeasuresContainer.h"
#include "slice/tvxSlice.h"
#include "slice/tvxTopNs.h"

#include "engine/tvxCube.h"
#include "engine/tvxCubeField.h"
#include "engine/tvxDataTypes.h"
#include "engine/tvxDefaultSettings.h"
#include "engine/tvxFormats.h"
#include "engine/tvxRes.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StringList.h"

#include <QMap>

#include <algorithm>
#include <cmath>
#include <exception>

namespace {

const TtvxCommonField *CubeFieldOf(const TtvxSliceField *field)
{
    // Only cube fields of the common kind hold record values. Any other field, or none, gives
    // nullptr, which callers read as a measure without a field of its own.
    return field ? dynamic_cast<const TtvxCommonField *>(field->CubeField()) : nullptr;
}

int CompareValues(const Variant &a, const Variant &b)
{
    // When VarCompare throws, values are ordered by kind alone: texts after non-texts, and two
    // values of the same kind are taken as equal.
    try {
        return VarCompare(a, b);
    } catch (const std::exception &) {
        return a.IsText() == b.IsText() ? 0 : a.IsText() ? 1 : -1;
    }
}

// The aggregates that take values of any kind: the count, the smallest, the largest and the
// number of distinct values. False for another aggregate.
bool AggregateAny(TtvxAgrFunc function, const std::vector<Variant> &set, Variant &result)
{
    switch (function) {
    case af_Count:
        // SET has already lost its empty values, so values that are all empty count 0.
        result = int(set.size());
        return true;
    case af_Min:
    case af_Max:
        result = Variant::Null();
        for (const Variant &v : set)
            if (result.IsNullOrEmpty() || CompareValues(result, v) * (function == af_Min ? 1 : -1) > 0)
                result = v;
        return true;
    case af_CountOfUnique: {
        std::vector<Variant> distinct;
        // Distinct by CompareValues, checking each value against every one kept so far; no value
        // at all gives no value rather than 0.
        for (const Variant &v : set)
            if (std::none_of(distinct.begin(), distinct.end(),
                             [&v](const Variant &d) { return CompareValues(d, v) == 0; }))
                distinct.push_back(v);
        result = distinct.empty() ? Variant::Null() : Variant(int(distinct.size()));
        return true;
    }
    default:
        return false;
    }
}

// The aggregates of numbers: the sum, the product, the mean and the variances. False for
// another aggregate.
bool AggregateNumbers(TtvxAgrFunc function, const std::vector<double> &d, Variant &result)
{
    // All sums are taken up front. With no values the loops do not run, so sum / n is never
    // evaluated.
    double sum = 0, product = 1, squares = 0;
    for (double x : d) {
        sum += x;
        product *= x;
    }
    const double n = double(d.size());
    for (double x : d)
        squares += (x - sum / n) * (x - sum / n);
    switch (function) {
    case af_Sum:
    case af_Mul:
    case af_Avg:
        result = d.empty() ? Variant::Null()
                           : Variant(function == af_Sum   ? sum
                                     : function == af_Mul ? product
                                                          : sum / n);
        return true;
    case af_Variance:
    case af_StdDev:
    case af_VarianceS:
    case af_StdDevS: {
        // One value or none gives 0 for every variance and deviation, not an empty value.
        if (d.size() <= 1) {
            result = 0; // fewer than two values
            return true;
        }
        // af_Variance and af_StdDev divide by n - 1, the S forms by n. Example: values 1 and 3
        // have mean 2 and squares 2, giving 2 for af_Variance and 1 for af_VarianceS.
        const double variance = squares / (function == af_Variance || function == af_StdDev ? n - 1 : n);
        result = function == af_StdDev || function == af_StdDevS ? std::sqrt(variance) : variance;
        return true;
    }
    default:
        return false;
    }
}

// The aggregates that take the values in the order of their records: the first value, the last
// one, and the distinct values joined by ", " in the order they are first met (every value where
// DISTINCT is false). False for another aggregate.
bool AggregateInOrder(TtvxAgrFunc function, const std::vector<Variant> &set, bool distinct, Variant &result)
{
    switch (function) {
    case af_FirstValue:
    case af_LastValue:
        // SET is in record order, as Aggregate collects it, so first and last are by record
        // position.
        result = set.empty() ? Variant::Null() : function == af_FirstValue ? set.front() : set.back();
        return true;
    case af_ListOfUnique: {
        std::vector<Variant> listed;
        QString text;
        for (const Variant &v : set) {
            if (distinct &&
                std::any_of(listed.begin(), listed.end(), [&v](const Variant &l) { return CompareValues(l, v) == 0; }))
                continue;
            // Example: values a, b, a give "a, b" when DISTINCT and "a, b, a" otherwise.
            text += (listed.empty() ? QString() : QStringLiteral(", ")) + VarToStr(v);
            listed.push_back(v);
        }
        result = listed.empty() ? Variant::Null() : Variant(text);
        return true;
    }
    default:
        return false;
    }
}

// The plain aggregate of the values that have one, in the order of their records. DISTINCT: the
// values are told apart by what they are; a measure with no field of its own has none to tell,
// so each of its records counts once among the distinct ones.
bool AggregateValues(TtvxAgrFunc function, const std::vector<Variant> &values, bool distinct, Variant &result,
                     QString &whyNot)
{
    // Empty values are dropped before any aggregate, so they count in neither a count nor a mean.
    std::vector<Variant> set;
    for (const Variant &v : values)
        if (!v.IsNullOrEmpty())
            set.push_back(v);
    // Without a field of its own, every value is the constant 1, so its distinct count is the
    // number of values that have one.
    if (function == af_CountOfUnique && !distinct) {
        result = set.empty() ? Variant::Null() : Variant(int(set.size()));
        return true;
    }
    if (AggregateAny(function, set, result) || AggregateInOrder(function, set, distinct, result))
        return true;
    std::vector<double> numbers;
    for (const Variant &v : set)
        if (v.IsNumeric())
            numbers.push_back(v.AsDouble());
    // Every aggregate left takes numbers, so a single non-numeric value makes the cell not
    // computed.
    if (numbers.size() != set.size()) {
        whyNot = QStringLiteral("an aggregate of values that are not numbers");
        return false;
    }
    if (AggregateNumbers(function, numbers, result))
        return true;
    // Reached for any aggregate that none of the helpers above takes.
    whyNot = QStringLiteral("a calculated measure or total");
    return false;
}

// The lines of a script, whatever ends them.
QStringList ScriptLines(const QString &text)
{
    // Splitting on LF and dropping a trailing CR makes LF and CRLF texts compare equal. Trailing
    // empty lines are dropped as well.
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString &l : lines)
        if (l.endsWith(QLatin1Char('\r')))
            l.chop(1);
    while (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    return lines;
}

// A value that leaves a row or column empty when zeros are hidden: none, or a zero that is no text.
bool EmptyOrZero(const Variant &v)
{
    if (v.IsNullOrEmpty())
        return true;
    if (v.IsText())
        return false;
    // A value that cannot be read as a number counts as not zero.
    try {
        return v.AsDouble() == 0;
    } catch (const std::exception &) {
        return false;
    }
}

} // namespace

TRecordOracle::TRecordOracle(const TtvxSlice &slice, TtvxCube &cube, const TWalkFormulas *formulas)
    : slice_(slice), holder_(cube.SourceHolder()), calendar_{cube.DayOfWeekISO8601(), cube.WeekNumberISO8601()},
      formulas_(formulas)
{
    // Formulas apply only while the slice runs the start's own script, in the same language and
    // line for line. A script typed since makes every formula cell not computed.
    startScript_ = formulas_ && slice_.GetScriptLanguage() == formulas_->Language &&
                   ScriptLines(slice_.GetScript()->Text()) == ScriptLines(formulas_->Script);
    // Without a source holder there are no records, and every set is empty.
    records_ = holder_ ? holder_->RecordsCount() : 0;
    kept_.assign(size_t(records_), 0);
    // KEPT_ first holds what the value filters keep. The top-N rules then clear from it the
    // records that a filtering rule drops.
    for (int r = 0; r < records_; ++r)
        kept_[size_t(r)] = FilterKeeps(r) ? 1 : 0;
    // Ranks are taken on what the value filters keep, before any rule filters.
    const TRecordSet filtered = kept_;
    // Both axes rank over the same copy, so a rule on the rows does not see what a rule on the
    // columns dropped, and the other way round.
    RankTopN(true, filtered);
    RankTopN(false, filtered);
}

int TRecordOracle::ValueIndex(int record, const TtvxCommonField *field) const
{
    // Date and time parts are not stored per record; their index comes from the master field's
    // value.
    if (const auto *part = dynamic_cast<const TtvxCommonStdPathField *>(field))
        return PartIndexes(*part)[size_t(record)];
    return holder_->GetUniqueValueIndex(record, field);
}

// A record whose part the dictionary does not hold gets -1: it lies in no node of the part.
const std::vector<int> &TRecordOracle::PartIndexes(const TtvxCommonStdPathField &part) const
{
    // Built once per part field and cached. The map from each dictionary value to its index lets
    // each record's computed part find its node.
    if (const auto it = partIndexes_.constFind(&part); it != partIndexes_.cend())
        return *it;
    QHash<int, int> indexOfValue;
    for (int uv = 0; uv < part.UVCount(); ++uv)
        indexOfValue.insert(part.GetValueAsVariantAtIndex(uv).AsInteger(), uv);
    const auto *date = dynamic_cast<const TtvxCommonDatePathField *>(&part);
    const auto *time = dynamic_cast<const TtvxCommonTimePathField *>(&part);
    std::vector<int> indexes(size_t(records_), -1);
    // A part field without a master, or one that is neither a date nor a time part, leaves every
    // record at -1.
    for (int r = 0; r < records_ && part.MasterField() && (date || time); ++r) {
        const Variant master = holder_->GetUniqueValueAsVariant(r, part.MasterField());
        const int value = date ? DatePartOf(master, date->DateType(), calendar_) : TimePartOf(master, time->TimeType());
        indexes[size_t(r)] = indexOfValue.value(value, -1);
    }
    return *partIndexes_.insert(&part, std::move(indexes));
}

bool TRecordOracle::FilterKeeps(int record) const
{
    const TtvxSliceFields *fields = slice_.SliceFields();
    // A record leaves when any slice field with a cube field filters out its value. A field
    // without one, or a record whose value has no index, lets the record pass.
    for (int i = 0; i < fields->Count(); ++i) {
        const TtvxSliceField *f = fields->Items(i);
        const TtvxCommonField *cf = CubeFieldOf(f);
        const int uv = cf ? ValueIndex(record, cf) : -1;
        if (uv >= 0 && !f->GetUVFilterOf(uv))
            return false;
    }
    return true;
}

// Each active rule: within each parent (the values of the fields before its own), the values of
// its field ranked densely by the measure over the records the filters keep; the records of
// the values ranked past the rule's count go into Other, or leave the slice when the rule filters.
void TRecordOracle::RankTopN(bool columns, const TRecordSet &filterKept)
{
    // OTHEROF_ is indexed 0 for the columns and 1 for the rows, with one set per axis field. An
    // empty set means no rule put records of that field into Other.
    const TtvxAxisFields *fields = (columns ? slice_.XAxisContainer() : slice_.YAxisContainer())->Fields();
    otherOf_[columns ? 0 : 1].assign(size_t(fields->Count()), {});
    // Once a rule cannot be ranked, later rules are skipped. TOPNWHYNOT_ then makes ValueAt and
    // CellRecords fail for every cell.
    for (int p = 0; p < fields->Count() && topNWhyNot_.isEmpty(); ++p) {
        const TtvxTopNProcessor *rule = fields->GetItem(p)->TopNProcessor();
        // Only an active rule with a measure is applied.
        if (rule && rule->Active() && rule->Measure())
            ApplyTopN(columns, p, *rule, filterKept);
    }
}

// The records of each value of axis field P that FILTERKEPT holds, by parent: the values of
// the fields before it.
QMap<QString, QMap<int, TRecordSet>> TRecordOracle::MembersByParent(const TtvxAxisFields &fields, int p,
                                                                    const TRecordSet &filterKept) const
{
    // Example: with P 2, a record whose first two fields have indexes 4 and 1 is filed under
    // parent "4/1/", keyed by its own index at field 2.
    QMap<QString, QMap<int, TRecordSet>> members;
    for (int r = 0; r < records_; ++r) {
        if (!filterKept[size_t(r)])
            continue;
        QString parent;
        for (int q = 0; q < p; ++q)
            parent += QString::number(ValueIndex(r, CubeFieldOf(fields.GetItem(q)->SliceField()))) + u'/';
        TRecordSet &set = members[parent][ValueIndex(r, CubeFieldOf(fields.GetItem(p)->SliceField()))];
        // A member's set spans all records and is sized when it gets its first record.
        if (set.empty())
            set.assign(size_t(records_), 0);
        set[size_t(r)] = 1;
    }
    return members;
}

void TRecordOracle::ApplyTopN(bool columns, int p, const TtvxTopNProcessor &rule, const TRecordSet &filterKept)
{
    const TtvxAxisContainer &axis = columns ? *slice_.XAxisContainer() : *slice_.YAxisContainer();
    const TtvxAxisContainer &other = columns ? *slice_.YAxisContainer() : *slice_.XAxisContainer();
    // Grouped values on this field or any before it change the members ranked, so the rule is not
    // computed.
    for (int q = 0; q <= p; ++q)
        if (axis.Fields()->GetItem(q)->SliceField()->HasGroups())
            topNWhyNot_ = QStringLiteral("a top-N rule beside grouped values");
    // The rule's measure is found by identity among the slice's measures; none leaves -1, which
    // FunctionOf reports as no measure.
    int measure = -1;
    for (int m = 0; m < slice_.MeasuresContainer()->Count(); ++m)
        if (slice_.MeasuresContainer()->GetMeasure(m) == rule.Measure())
            measure = m;
    TtvxAgrFunc function = af_None;
    QString whyNot;
    // The rule's field counts as a leaf pair only when it is the last field of its axis and the
    // other axis has no fields. That decides whether the totals' aggregate applies.
    const bool leafPair = p == axis.Fields()->Count() - 1 && other.Fields()->Count() == 0;
    if (topNWhyNot_.isEmpty() && !FunctionOf(measure, leafPair, af_None, function, whyNot))
        topNWhyNot_ = QStringLiteral("a top-N rule on %1").arg(whyNot);
    if (!topNWhyNot_.isEmpty())
        return;
    TRecordSet &others = otherOf_[columns ? 0 : 1][size_t(p)];
    others.assign(size_t(records_), 0);
    // Ranking runs separately within each parent.
    for (const QMap<int, TRecordSet> &members : MembersByParent(*axis.Fields(), p, filterKept)) {
        std::vector<std::pair<Variant, const TRecordSet *>> ranked;
        for (const TRecordSet &set : members) {
            Variant v;
            if (!Aggregate(measure, function, set, v, whyNot)) {
                topNWhyNot_ = QStringLiteral("a top-N rule on %1").arg(whyNot);
                return;
            }
            ranked.emplace_back(v, &set);
        }
        // Dense ranks from the best value: equal values share a rank.
        const int sign = rule.TopType() == ttMax ? -1 : 1;
        // With ttMax the sign flips, so the largest values come first. stable_sort keeps members
        // of equal value in index order.
        std::stable_sort(ranked.begin(), ranked.end(),
                         [sign](const auto &a, const auto &b) { return CompareValues(a.first, b.first) * sign < 0; });
        // Example: values 9, 9, 7, 5 with a top count of 2 get ranks 1, 1, 2, 3, so only the
        // member at 5 is cut.
        int rank = 0;
        for (size_t i = 0; i < ranked.size(); ++i) {
            if (i == 0 || CompareValues(ranked[i - 1].first, ranked[i].first) != 0)
                ++rank;
            if (rank <= rule.TopCount())
                continue;
            for (int r = 0; r < records_; ++r) {
                if (!(*ranked[i].second)[size_t(r)])
                    continue;
                // With Others the cut records move under the Other node; without, they leave KEPT_
                // and so every later set and value.
                if (rule.CreateOthers())
                    others[size_t(r)] = 1;
                else
                    kept_[size_t(r)] = 0;
            }
        }
    }
}

bool TRecordOracle::MatchesNode(const TtvxAxisContainer &axis, bool columns, TTreeNode node, int record) const
{
    const TtvxSourceTreeLevel &sl = axis.AxisSourceTree()->Level(node.Level);
    const size_t src = size_t(axis.SourceNodeOf(node.Level, node.Index));
    const auto type = TtvxAxisTreeNodeType(sl.NodeType[src]);
    // An empty member stands for its parent, so every record of the parent matches it.
    if (type == tvATNT_EmptyValue)
        return true;
    const int fieldIndex = axis.AxisSourceTree()->FieldIndexOfLevel(node.Level);
    const std::vector<TRecordSet> &others = otherOf_[columns ? 0 : 1];
    // A record put into Other on this field matches only the Other node, and the Other node
    // matches only such records.
    const bool other = size_t(fieldIndex) < others.size() && !others[size_t(fieldIndex)].empty() &&
                       others[size_t(fieldIndex)][size_t(record)];
    if (type == tvATNT_OtherValue || other)
        return type == tvATNT_OtherValue && other;
    const TtvxSliceField *field = axis.Fields()->GetItem(fieldIndex)->SliceField();
    const int uv = ValueIndex(record, CubeFieldOf(field));
    // A group node matches by the group of the record's value, a plain node by the value index
    // itself.
    return type == tvATNT_GroupValue ? field->GetGroupIndexOfUV(uv) == sl.Key[src] : uv == sl.Key[src];
}

const TRecordSet &TRecordOracle::RecordsOf(bool columns, TTreeNode node) const
{
    // A negative level is the grand total, which holds every kept record.
    if (node.Level < 0)
        return kept_;
    QHash<qint64, TRecordSet> &memo = nodeRecords_[columns ? 0 : 1];
    const qint64 key = qint64(node.Level) << 32 | quint32(node.Index);
    if (const auto it = memo.constFind(key); it != memo.cend())
        return *it;
    const TtvxAxisContainer &axis = columns ? *slice_.XAxisContainer() : *slice_.YAxisContainer();
    // The parent's set is computed first, through the same memo, and then narrowed, so each node's
    // set lies within its parent's.
    TRecordSet set =
        RecordsOf(columns, {node.Level - 1, axis.AxisTreeLevel(node.Level).Nodes[size_t(node.Index)].IndParent});
    for (int r = 0; r < records_; ++r)
        if (set[size_t(r)] && !MatchesNode(axis, columns, node, r))
            set[size_t(r)] = 0;
    return *memo.insert(key, std::move(set));
}

bool TRecordOracle::FunctionOf(int measure, bool leafPair, TtvxAgrFunc additional, TtvxAgrFunc &function,
                               QString &whyNot) const
{
    const TtvxMeasuresContainer *mc = slice_.MeasuresContainer();
    // An index outside the measures container means there is no measure to value.
    if (measure < 0 || measure >= mc->Count()) {
        whyNot = QStringLiteral("no measure");
        return false;
    }
    const TtvxMeasureField *m = mc->GetMeasure(measure);
    // A measure whose records a script filters, or one computing totals on totals off a leaf pair,
    // cannot be valued from records alone.
    if (!m->FilterScriptFunction().isEmpty()) {
        whyNot = QStringLiteral("a measure whose records a script filters");
        return false;
    }
    if (!leafPair && m->CalcTotalsOnTotals()) {
        whyNot = QStringLiteral("totals computed on totals");
        return false;
    }
    // An additional total's own aggregate comes first. Off the leaf pair, the totals' aggregate
    // follows when the measure uses a different one; otherwise the measure's own aggregate
    // applies.
    function = additional != af_None                        ? additional
               : m->UseDifferentAggForTotals() && !leafPair ? m->AgrFuncForTotals()
                                                            : m->AgrFunc();
    return true;
}

Variant TRecordOracle::RecordValue(const TtvxMeasureField *measure, int record) const
{
    const TtvxCommonField *field = CubeFieldOf(measure->SliceField());
    // A measure without a field of its own counts each record as the value 1.
    return field ? holder_->GetUniqueValueAsVariant(record, field) : Variant(1);
}

bool TRecordOracle::Aggregate(int measure, TtvxAgrFunc function, const TRecordSet &records, Variant &value,
                              QString &whyNot, TCellInputs *inputs) const
{
    const TtvxMeasureField *m = slice_.MeasuresContainer()->GetMeasure(measure);
    std::vector<Variant> values;
    for (int r = 0; r < records_; ++r)
        if (records[size_t(r)])
            values.push_back(RecordValue(m, r));
    // Inputs count every value, empty ones included, and record whether any value is empty.
    if (inputs) {
        inputs->Function = function;
        inputs->Values = int(values.size());
        inputs->Missing = std::any_of(values.begin(), values.end(), [](const Variant &v) { return v.IsNullOrEmpty(); });
    }
    if (values.empty()) {
        value = Variant::Null(); // no record: no cell
        return true;
    }
    // Distinct values are told apart only for a measure with a field.
    return AggregateValues(function, values, CubeFieldOf(m->SliceField()) != nullptr, value, whyNot);
}

bool TRecordOracle::ValueAt(int measure, const TRecordSet &records, bool columns, int level, int otherLevel,
                            int additional, Variant &value, QString &whyNot, TCellInputs *inputs) const
{
    const TtvxAxisContainer &axis = columns ? *slice_.XAxisContainer() : *slice_.YAxisContainer();
    const TtvxAxisContainer &other = columns ? *slice_.YAxisContainer() : *slice_.XAxisContainer();
    if (!topNWhyNot_.isEmpty()) {
        whyNot = topNWhyNot_;
        return false;
    }
    // The additional total belongs to the other axis, at level OTHERLEVEL.
    const TtvxAgrFunc extra =
        additional >= 0 ? other.GetAdditionalTotalFunctionInLevel(otherLevel, qint16(additional)) : af_None;
    TtvxAgrFunc function = af_None;
    // Leaf: both levels are the last of their axes, so the cell is an inner cell, not a total.
    const bool leaf = level == axis.LevelCount() - 1 && otherLevel == other.LevelCount() - 1;
    if (!FunctionOf(measure, leaf, extra, function, whyNot))
        return false;
    if (inputs)
        inputs->Function = function;
    const TtvxMeasureField *m = slice_.MeasuresContainer()->GetMeasure(measure);
    // Additional totals computed by a script, and those of a measure aggregated by formula detail,
    // are not computed.
    if (extra == af_Func || (additional >= 0 && m->AgrFunc() == af_FormulaDetail)) {
        whyNot = QStringLiteral("an additional total computed by a script");
        return false;
    }
    // A calculated measure with no field of its own has no record values: its additional totals
    // stay empty, but a variance of no value is 0 where the cell is.
    if (extra != af_None && m->AgrFunc() == af_Func && !CubeFieldOf(m->SliceField())) {
        // Example: a variance additional total over a cell with three records gives 0, and a sum
        // there gives no value.
        const bool cell = std::any_of(records.begin(), records.end(), [](char r) { return r != 0; });
        if (!cell && (m->CalcAllCells() || m->CalcAllCellsForTotals())) {
            whyNot = QStringLiteral("a calculated measure computed for every cell");
            return false;
        }
        const bool variance = extra == af_Variance || extra == af_StdDev || extra == af_VarianceS || extra == af_StdDevS;
        value = cell && variance ? Variant(0) : Variant::Null();
        return true;
    }
    // Totals of a calculated measure that take another aggregate are made of its computed cells.
    if (extra == af_None && m->Calculated() && function != m->AgrFunc()) {
        whyNot = QStringLiteral("totals aggregated from a calculated measure's cells");
        return false;
    }
    // The choice between the measure's two script handlers follows the same off-leaf rule as the
    // aggregate.
    const bool totals = m->UseDifferentAggForTotals() && !leaf;
    if (function == af_Func) {
        // For a formula cell, inputs count the records, not the values the formula reads.
        if (inputs)
            inputs->Values = int(std::count(records.begin(), records.end(), char(1)));
        return FormulaValue(*m, totals, records, columns, level, otherLevel, value, whyNot);
    }
    return Aggregate(measure, function, records, value, whyNot, inputs);
}

// Only a cell that holds records has one, unless the measure is computed for every cell: there
// the formula meets measures without values, which the script's own arithmetic decides.
bool TRecordOracle::FormulaValue(const TtvxMeasureField &measure, bool totals, const TRecordSet &records, bool columns,
                                 int level, int otherLevel, Variant &value, QString &whyNot) const
{
    if (std::none_of(records.begin(), records.end(), [](char r) { return r != 0; })) {
        if (totals ? measure.CalcAllCellsForTotals() : measure.CalcAllCells()) {
            whyNot = QStringLiteral("a calculated measure computed for every cell");
            return false;
        }
        value = Variant::Null(); // no record: no cell
        return true;
    }
    // Off the leaf, the totals' handler is taken when the measure aggregates its totals
    // differently.
    const TWalkFormula *formula =
        FormulaOf(totals ? measure.ScriptFunctionForTotals() : measure.ScriptFunction(), whyNot);
    if (!formula)
        return false;
    std::vector<double> read;
    // Each read measure is valued at the same records and levels, so the formula sees what its own
    // cell would. The values are passed in the order of READS.
    for (const QString &name : formula->Reads) {
        const int i = MeasureNamed(name);
        if (i < 0) {
            whyNot = QStringLiteral("a formula reading a measure the slice has not");
            return false;
        }
        // Only plain measures are read, so formulas never nest.
        if (slice_.MeasuresContainer()->GetMeasure(i)->Calculated()) {
            whyNot = QStringLiteral("a formula reading a calculated measure");
            return false;
        }
        Variant v;
        if (!ValueAt(i, records, columns, level, otherLevel, -1, v, whyNot))
            return false;
        if (!v.IsNumeric()) {
            whyNot = QStringLiteral("a formula reading a measure without a number at the cell");
            return false;
        }
        read.push_back(v.AsDouble());
    }
    value = formula->Value(read);
    return true;
}

const TWalkFormula *TRecordOracle::FormulaOf(const QString &procedure, QString &whyNot) const
{
    if (!startScript_) {
        whyNot = QStringLiteral("a calculated measure of a script the walk wrote");
        return nullptr;
    }
    // Handler names match case-insensitively, as measure names do in MeasureNamed.
    for (const TWalkFormula &f : formulas_->Handlers)
        if (f.Procedure.compare(procedure, Qt::CaseInsensitive) == 0)
            return &f;
    whyNot = QStringLiteral("a calculated measure of a handler the start did not write");
    return nullptr;
}

int TRecordOracle::MeasureNamed(const QString &name) const
{
    const TtvxMeasuresContainer *mc = slice_.MeasuresContainer();
    for (int i = 0; i < mc->Count(); ++i)
        if (mc->GetMeasure(i)->Name().compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

bool TRecordOracle::CellValue(const TAxisView &x, int col, const TAxisView &y, int row, Variant &value, QString &whyNot,
                              TCellInputs *inputs) const
{
    const TtvxMeasuresContainer *mc = slice_.MeasuresContainer();
    // With the measures off the axes, or none at all, there is no measure to value per cell.
    if (!mc->InAxis() || mc->Count() == 0) {
        whyNot = QStringLiteral("no measure on an axis");
        return false;
    }
    // Where an additional total of the columns crosses one of the rows, neither aggregate can be
    // chosen.
    if (x.Additional(col) >= 0 && y.Additional(row) >= 0) {
        whyNot = QStringLiteral("two additional totals met");
        return false;
    }
    // Negative on both axes gives measure 0, as in the live checks.
    const int measure = std::max({x.Measure(col), y.Measure(row), 0});
    const TTreeNode xn = x.Chain(col).back(), yn = y.Chain(row).back();
    const TRecordSet records = RecordsAt(xn, yn);
    // An additional total of the columns is read as the rows' cell at that column, and the
    // other way round.
    if (x.Additional(col) >= 0)
        return ValueAt(measure, records, false, yn.Level, xn.Level, x.Additional(col), value, whyNot, inputs);
    // Otherwise the column's nodes lead, with the row's additional total, if any, read at the
    // row's level.
    return ValueAt(measure, records, true, xn.Level, yn.Level, y.Additional(row), value, whyNot, inputs);
}

bool TRecordOracle::CellRecords(const TAxisView &x, int col, const TAxisView &y, int row, TRecordSet &records,
                                QString &whyNot) const
{
    // A failed top-N ranking leaves unknown which records it would have cut, so no cell's records
    // are given.
    if (!topNWhyNot_.isEmpty()) {
        whyNot = topNWhyNot_;
        return false;
    }
    records = RecordsAt(x.Chain(col).back(), y.Chain(row).back());
    return true;
}

TRecordSet TRecordOracle::RecordsAt(TTreeNode x, TTreeNode y) const
{
    // A copy of the column's set is met with the row's: a record lies in the cell only if it lies
    // in both nodes.
    TRecordSet records = RecordsOf(true, x);
    const TRecordSet &rows = RecordsOf(false, y);
    for (size_t r = 0; r < records.size(); ++r)
        records[r] = char(records[r] && rows[r]);
    return records;
}

// --- what the user reads ---

// As the slice shows it: a calculated measure that was given no format shows a fraction in the
// cube's float format. The walk writes the formats its starts give itself; another format (one a
// dialog chose) writes as the measure's format does, and WHYNOT tells so.
QString TRecordOracle::ValueText(int measure, TtvxAgrFunc function, const Variant &value, QString &whyNot) const
{
    // An empty value reads empty under any format.
    if (value.IsNullOrEmpty())
        return {};
    // A list of distinct values is already text and is shown as is, whatever the format.
    if (function == af_ListOfUnique)
        return VarToStr(value);
    const TtvxFormat *format = slice_.MeasuresContainer()->GetMeasure(measure)->DisplayFormat();
    const TtvxTypeFormat &own = *format->TypeFormat();
    // Example: a formula measure with an empty text format and a float value of 0.5 is written
    // with the double format of the cube, or of the default settings when the cube has no formats.
    if (function == af_Func && own.Kind() == fkText && own.FormatStr().isEmpty() && value.IsFloat()) {
        const TtvxDefaultFormat *formats =
            slice_.Cube() && slice_.Cube()->Formats() ? slice_.Cube()->Formats() : GetDefaultSettings()->Format();
        format = formats->DefaultFormatByType(tvdt_Double);
    }
    QString text;
    // A format the walk does not write itself falls back to the format's own FormatData, and
    // WHYNOT keeps the reason.
    if (WalkFormatText(*format->TypeFormat(), value, text, whyNot))
        return text;
    return format->FormatData(value);
}

bool TRecordOracle::MemberCaption(bool columns, TTreeNode node, QString &caption, QString &whyNot) const
{
    // Every grand total reads the same resource caption.
    if (node.Level < 0) {
        caption = GetResources()->Get(QStringLiteral("sGrandTotal"));
        return true;
    }
    const TtvxAxisContainer &axis = columns ? *slice_.XAxisContainer() : *slice_.YAxisContainer();
    const TtvxSourceTreeLevel &sl = axis.AxisSourceTree()->Level(node.Level);
    const size_t src = size_t(axis.SourceNodeOf(node.Level, node.Index));
    const TtvxSliceField *field =
        axis.Fields()->GetItem(axis.AxisSourceTree()->FieldIndexOfLevel(node.Level))->SliceField();
    switch (TtvxAxisTreeNodeType(sl.NodeType[src])) {
    case tvATNT_GroupValue:
        caption = field->GetGroupCaption(sl.Key[src]);
        return true;
    case tvATNT_OtherValue:
        caption = GetResources()->Get(QStringLiteral("sOther"));
        return true;
    case tvATNT_EmptyValue:
        caption.clear();
        return true;
    default:
        break;
    }
    // A plain member's caption is read off its first record, since every record of the node
    // carries the member's value.
    const TRecordSet &records = RecordsOf(columns, node);
    const auto first = std::find(records.begin(), records.end(), char(1));
    const TtvxCommonField *cf = CubeFieldOf(field);
    // A node with no kept record, or a field without a cube field, has nothing to read a caption
    // from.
    if (first == records.end() || !cf) {
        whyNot = QStringLiteral("a member without records");
        return false;
    }
    caption = RecordCaption(int(first - records.begin()), *cf);
    return true;
}

// The caption of RECORD's value of FIELD: a date or time part's read off the record's own date.
QString TRecordOracle::RecordCaption(int record, const TtvxCommonField &field) const
{
    const auto *date = dynamic_cast<const TtvxCommonDatePathField *>(&field);
    const auto *time = dynamic_cast<const TtvxCommonTimePathField *>(&field);
    const TtvxCommonDataTypeProcessor *processor = field.DataTypeProcessor();
    // A part's caption comes from the master value. Part 0 for a date, or -1 for a time, gives the
    // processor's null caption.
    if ((date || time) && field.MasterField()) {
        const Variant master = holder_->GetUniqueValueAsVariant(record, field.MasterField());
        const int part = date ? DatePartOf(master, date->DateType(), calendar_) : TimePartOf(master, time->TimeType());
        if (part == (date ? 0 : -1))
            return processor->NullCaption();
        return date ? DatePartCaption(part, date->DateType(), *field.DisplayFormat()->DatePathFormat(), calendar_)
                    : QString::number(part);
    }
    return field.DisplayFormat()->FormatData(holder_->GetUniqueValueAsVariant(record, &field), processor);
}

TTreeNode TRecordOracle::Parent(bool columns, TTreeNode node) const
{
    // The grand total is its own parent.
    if (node.Level < 0)
        return node;
    const TtvxAxisContainer &axis = columns ? *slice_.XAxisContainer() : *slice_.YAxisContainer();
    return {node.Level - 1, axis.AxisTreeLevel(node.Level).Nodes[size_t(node.Index)].IndParent};
}

bool TRecordOracle::DisplayText(const TAxisView &x, int col, const TAxisView &y, int row, const Variant &value,
                                QString &text, QString &whyNot) const
{
    const int measure = std::max({x.Measure(col), y.Measure(row), 0});
    const TtvxDisplayAs display = slice_.MeasuresContainer()->GetMeasure(measure)->DisplayAs();
    const TTreeNode xn = x.Chain(col).back(), yn = y.Chain(row).back();
    if (value.IsNullOrEmpty()) {
        text.clear(); // a cell without a value reads empty however it is shown
        return true;
    }
    // Both rank kinds go to RankText; every other display goes to PercentText.
    if (display == da_RowRank || display == da_ColRank)
        return RankText(display == da_RowRank, measure, xn, yn, value, text, whyNot);
    return PercentText(display, measure, xn, yn, value, text, whyNot);
}

// The percentage of the cell's value in the value of the reference cell: the grand total of
// its row or column, the total one level up of its column or row, or the grand total.
bool TRecordOracle::PercentText(TtvxDisplayAs display, int measure, TTreeNode x, TTreeNode y, const Variant &value,
                                QString &text, QString &whyNot) const
{
    const TTreeNode grand{-1, 0};
    // Reference column: the grand total for a row-total or grand-total percentage, the parent for
    // a row level percentage, else the cell's own column. The rows follow the same rule with their
    // own kinds.
    const TTreeNode rx = display == da_RowPercentTotal || display == da_GrandTotalPercent ? grand
                         : display == da_RowPercentLevel                                  ? Parent(true, x)
                                                                                          : x;
    const TTreeNode ry = display == da_ColPercentTotal || display == da_GrandTotalPercent ? grand
                         : display == da_ColPercentLevel                                  ? Parent(false, y)
                                                                                          : y;
    const TRecordSet records = RecordsAt(rx, ry);
    Variant reference;
    // The reference is valued with the columns leading, at the reference nodes' levels.
    if (!ValueAt(measure, records, true, rx.Level, ry.Level, -1, reference, whyNot))
        return false;
    // No record at the reference gives empty text. A reference with records but no value reads the
    // resource error text.
    if (std::none_of(records.begin(), records.end(), [](char r) { return r != 0; })) {
        text.clear(); // no reference cell
        return true;
    }
    if (reference.IsNullOrEmpty()) {
        text = GetResources()->Get(QStringLiteral("sError"));
        return true;
    }
    if (!value.IsNumeric() || !reference.IsNumeric()) {
        whyNot = QStringLiteral("a percentage of values that are not numbers");
        return false;
    }
    // Example: 25 of 200 gives 12.50% with the process's separators; a zero reference gives 0%
    // whatever the value.
    text = reference.AsDouble() == 0
               ? QStringLiteral("0%")
               : WalkNumberText(value.AsDouble() / reference.AsDouble() * 100.0, 2) + u'%';
    return true;
}

// The dense rank, from the largest value down, among the cells of the same row whose columns
// are siblings (BYROW) or of the same column whose rows are; none at an axis's grand total.
bool TRecordOracle::RankText(bool byRow, int measure, TTreeNode x, TTreeNode y, const Variant &value, QString &text,
                             QString &whyNot) const
{
    // OWN is the axis whose siblings are ranked; ACROSS stays fixed.
    const TTreeNode own = byRow ? x : y, across = byRow ? y : x;
    // A cell at the ranked axis's grand total reads 0.
    if (own.Level < 0) {
        text = QStringLiteral("0");
        return true;
    }
    const TtvxAxisContainer &axis = byRow ? *slice_.XAxisContainer() : *slice_.YAxisContainer();
    const qint32 parent = Parent(byRow, own).Index;
    std::vector<Variant> greater;
    // Siblings are the nodes of the same level whose parent index is the cell's.
    for (qint32 i = 0; i < axis.AxisTreeLevel(own.Level).Count(); ++i) {
        if (Parent(byRow, {own.Level, i}).Index != parent)
            continue;
        const TTreeNode sibling{own.Level, i};
        const TRecordSet records = byRow ? RecordsAt(sibling, across) : RecordsAt(across, sibling);
        if (std::none_of(records.begin(), records.end(), [](char r) { return r != 0; }))
            continue; // no cell there
        Variant v;
        // Each sibling is valued at the cell's own levels, which equal the sibling's, since
        // siblings share a level.
        if (!ValueAt(measure, records, true, x.Level, y.Level, -1, v, whyNot))
            return false;
        // Only distinct greater values count. Example: siblings valued 9, 9, 7 around a cell of 7
        // give rank 2.
        if (CompareValues(v, value) > 0 &&
            std::none_of(greater.begin(), greater.end(), [&v](const Variant &g) { return CompareValues(g, v) == 0; }))
            greater.push_back(v);
    }
    text = QString::number(greater.size() + 1);
    return true;
}

TNodeZero TRecordOracle::ZeroAcross(bool columns, TTreeNode node, int measure, QString &whyNot) const
{
    const QString key = QStringLiteral("%1:%2:%3:%4").arg(int(columns)).arg(node.Level).arg(node.Index).arg(measure);
    // Results, unknown ones included, are cached per axis, node and measure together with their
    // reason.
    if (const auto it = zeros_.constFind(key); it != zeros_.cend()) {
        whyNot = it->second;
        return it->first;
    }
    const TtvxAxisContainer &other = columns ? *slice_.YAxisContainer() : *slice_.XAxisContainer();
    // Without the other axis's tree, nothing can be scanned, so the answer is unknown.
    TNodeZero zero = other.HasAxisTree() ? nzZero : nzUnknown;
    QString why = other.HasAxisTree() ? QString() : QStringLiteral("an axis without its tree");
    // Every node of the other axis is scanned, the grand total at level -1 included, until the
    // first non-zero value. A value that cannot be computed makes the answer unknown, but the scan
    // goes on, since a later non-zero value still settles it.
    for (int l = -1; l < other.LevelCount() && zero != nzNotZero && other.HasAxisTree(); ++l)
        for (qint32 i = 0; i < other.AxisTreeLevel(l).Count() && zero != nzNotZero; ++i) {
            const TRecordSet records = columns ? RecordsAt(node, {l, i}) : RecordsAt({l, i}, node);
            Variant v;
            if (!ValueAt(measure, records, columns, node.Level, l, -1, v, why))
                zero = nzUnknown;
            else if (!EmptyOrZero(v))
                zero = nzNotZero;
        }
    zeros_.insert(key, {zero, why});
    whyNot = why;
    return zero;
}

bool TRecordOracle::SameValue(const Variant &a, const Variant &b)
{
    // No value equals only no value.
    if (a.IsNullOrEmpty() || b.IsNullOrEmpty())
        return a.IsNullOrEmpty() && b.IsNullOrEmpty();
    if (a.IsNumeric() && b.IsNumeric()) {
        const double x = a.AsDouble(), y = b.AsDouble();
        // The tolerance is 1e-9 of the larger magnitude, or absolute below 1. Example: 1e12 and
        // 1e12 + 500 agree, while 1 and 1.000000002 do not.
        return std::fabs(x - y) <= 1e-9 * std::max({1.0, std::fabs(x), std::fabs(y)});
    }
    // Values of other kinds, or numbers mixed with texts, are compared as CompareValues orders
    // them.
    return CompareValues(a, b) == 0;
}
