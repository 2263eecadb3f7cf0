#include "GridWalkPlaces.h"

#include "GridWalk.h"
#include "GridWalkAxisView.h"
#include "GridWalkOracle.h"

#include "slice/tvxAxisContainer.h"
#include "slice/tvxMeasureField.h"
#include "slice/tvxMeasuresContainer.h"
#include "slice/tvxRegionFields.h"
#include "slice/tvxSlice.h"

#include <QHash>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <vector>

namespace {

// --- the measures and zeros of an axis ---

// Where the measures stand as one axis sees them, and which of them show.
struct TAxisMeasures {
    bool Here = false;      // on this axis
    bool Across = false;    // on the other axis
    int Base = -1;          // here: the level whose nodes carry the measures (-1 the grand total)
    std::vector<int> Shown; // the visible measures
    bool HideZeros = false; // the axis leaves out what is empty or zero
    // The measures a node of the axis is shown for, one at a time: each visible one where the
    // measures stand here, else all at once (-1).
    std::vector<int> Units() const { return Here ? Shown : std::vector<int>{-1}; }
};

TAxisMeasures MeasuresOf(const TtvxSlice &slice, const TAxisView &view)
{
    const TtvxMeasuresContainer *mc = slice.MeasuresContainer();
    TAxisMeasures m;
    m.Here = mc->Container() == &view.Axis();
    m.Across = mc->InAxis() && !m.Here;
    m.Base = view.Axis().MeasuresLevel() - 1;
    for (int i = 0; i < mc->Count(); ++i)
        if (mc->GetMeasure(i)->Visible())
            m.Shown.push_back(i);
    m.HideZeros = (m.Here || m.Across) && (view.Columns() ? slice.HideColZeros() : slice.HideRowZeros());
    return m;
}

// Whether NODE is empty or zero in the records of MEASURE where the measures stand here, of
// every visible measure where they stand across; WHYNOT tells why one is unknown.
TNodeZero ZeroOf(const TRecordOracle &oracle, const TAxisView &view, const TAxisMeasures &m, TTreeNode node,
                 int measure, QString &whyNot)
{
    if (m.Here)
        return oracle.ZeroAcross(view.Columns(), node, measure, whyNot);
    TNodeZero all = nzZero;
    for (const int i : m.Shown) {
        QString why;
        const TNodeZero z = oracle.ZeroAcross(view.Columns(), node, i, why);
        if (z == nzNotZero)
            return nzNotZero;
        if (z == nzUnknown) {
            all = nzUnknown;
            whyNot = why;
        }
    }
    return all;
}

// The nodes of CHAIN whose zero leaves its cell out: the cell's own node, and the nodes above
// it (where the measures stand here, only those from the level that carries them down: a zero
// above that level leaves out the node's total alone).
std::vector<TTreeNode> ZeroHiders(const std::vector<TTreeNode> &chain, const TAxisMeasures &m)
{
    std::vector<TTreeNode> nodes;
    for (size_t k = 0; k < chain.size(); ++k)
        if (chain[k].Level >= 0 && (k + 1 == chain.size() || !m.Here || chain[k].Level >= m.Base))
            nodes.push_back(chain[k]);
    return nodes;
}

// Whether one of the NODES is empty or zero; unknown when none is known to be and one cannot
// be computed (WHYNOT tells why).
TNodeZero AnyZero(const TRecordOracle &oracle, const TAxisView &view, const TAxisMeasures &m,
                  const std::vector<TTreeNode> &nodes, int measure, QString &whyNot)
{
    TNodeZero any = nzNotZero;
    for (const TTreeNode &n : nodes) {
        QString why;
        const TNodeZero z = ZeroOf(oracle, view, m, n, measure, why);
        if (z == nzZero)
            return nzZero;
        if (z == nzUnknown) {
            any = nzUnknown;
            whyNot = why;
        }
    }
    return any;
}

// --- nodes ---

std::vector<TTreeNode> ChainOf(const TtvxAxisContainer &axis, TTreeNode node)
{
    std::vector<TTreeNode> chain{node};
    for (TTreeNode n = node; n.Level >= 0;) {
        n = {n.Level - 1, axis.AxisTreeLevel(n.Level).Nodes[size_t(n.Index)].IndParent};
        chain.insert(chain.begin(), n);
    }
    return chain;
}

QString KeyOf(TTreeNode node, int measure)
{
    return QStringLiteral("%1:%2:%3").arg(node.Level).arg(node.Index).arg(measure);
}

// Whether the user hid the node at the end of CHAIN or a node above it, or folded a node above
// it (the grand total too), for MEASURE. A hidden total hides nothing below it.
bool HiddenOrFolded(const TtvxAxisContainer &axis, const std::vector<TTreeNode> &chain, int measure, bool here)
{
    // Where the measures come first the grand total carries them: its measure cell may be folded or hidden.
    const bool grandFolded =
        here ? axis.GrandTotalFolded(measure) || (axis.SelfState(-1, 0) & tvxprop::Collapsed) ||
                   (axis.MeasureCellState(-1, 0, measure) & (tvxprop::Collapsed | tvxprop::HiddenByUser))
             : bool(axis.TotalState(-1, 0) & tvxprop::Collapsed);
    if (grandFolded)
        return true;
    for (size_t k = 1; k < chain.size(); ++k) {
        const TTreeNode &a = chain[k];
        const quint8 cell = here ? axis.MeasureCellState(a.Level, a.Index, measure) : 0;
        if ((axis.SelfState(a.Level, a.Index, measure) | cell) & tvxprop::HiddenByUser)
            return true;
        if (k + 1 < chain.size() && (axis.NodeIsCollapsedLeafLike(a.Level, a.Index, measure) ||
                                     axis.NodeIsCollapsedLeafLike(a.Level, a.Index) || (cell & tvxprop::Collapsed)))
            return true;
    }
    return false;
}

// A node's captions from the top level down, its identity and the measure it is shown for.
QString NodeName(const TAxisView &view, TTreeNode node, int measure)
{
    QStringList captions;
    for (const TTreeNode &n : ChainOf(view.Axis(), node))
        if (n.Level >= 0)
            captions << view.Caption(n);
    return QStringLiteral("\"%1\" ⟨%2⟩%3")
        .arg(captions.isEmpty() ? QStringLiteral("(grand total)") : captions.join(QStringLiteral(" › ")),
             view.NodeKey(node), measure >= 0 ? QStringLiteral(" of measure %1").arg(measure) : QString());
}

// --- totals ---

// Where the totals of LEVEL stand for MEASURE (-1: the measures stand elsewhere).
TtvxTotalPosition PlaceOf(const TtvxSlice &slice, const TtvxAxisContainer &axis, int level, int measure)
{
    if (axis.AxisType() == at_Tree)
        return tvtp_Before;
    const TtvxMeasureField *m = measure >= 0 ? slice.MeasuresContainer()->GetMeasure(measure) : nullptr;
    if (level < 0)
        return m && axis.UseGrandTotalPositionFromMeasure() ? m->DefaultTotalPosition() : axis.GrandTotalPosition();
    const TtvxAxisField *f = axis.Fields()->GetItem(axis.AxisSourceTree()->FieldIndexOfLevel(level));
    return m && f->UseTotalPositionFromMeasure() ? m->DefaultTotalPosition() : f->TotalPosition();
}

QString PlaceName(TtvxTotalPosition place)
{
    return place == tvtp_Before  ? QStringLiteral("before")
           : place == tvtp_After ? QStringLiteral("after")
                                 : QStringLiteral("nowhere");
}

// The visible cells of each node: its own (a total, or the node as one cell) and those below it,
// with the children they pass through. Keyed by node and measure (-1 where the cells of every
// measure count).
struct TPlaces {
    std::vector<int> Own, Below;
    QSet<qint32> Children;
};

QHash<QString, TPlaces> PlacesOf(const TAxisView &view, const TAxisMeasures &m)
{
    QHash<QString, TPlaces> places;
    for (int c = 0; c < view.CellCount(); ++c) {
        const std::vector<TTreeNode> &chain = view.Chain(c);
        const int measure = m.Here ? view.Measure(c) : -1;
        places[KeyOf(chain.back(), measure)].Own.push_back(c);
        for (size_t k = 0; k + 1 < chain.size(); ++k) {
            TPlaces &p = places[KeyOf(chain[k], m.Here && chain[k].Level >= m.Base ? measure : -1)];
            p.Below.push_back(c);
            p.Children.insert(chain[k + 1].Index);
        }
    }
    return places;
}

// Why the total of NODE for MEASURE, whose node shows CHILDREN of its children, stands nowhere;
// empty when it should stand. UNKNOWN tells why that cannot be told from the records, where it cannot.
QString WhyNoTotal(const TtvxSlice &slice, const TAxisView &view, const TAxisMeasures &m, const TRecordOracle &oracle,
                   TTreeNode node, int measure, int children, QString &unknown)
{
    const TtvxAxisContainer &axis = view.Axis();
    if (PlaceOf(slice, axis, node.Level, measure) == tvtp_Hide)
        return QStringLiteral("its field hides totals");
    if ((axis.TotalState(node.Level, node.Index, measure) | axis.SelfState(node.Level, node.Index, measure)) &
        tvxprop::HiddenByUser)
        return QStringLiteral("the user hid it");
    if (axis.HasEmptyMember(node.Level, node.Index))
        return QStringLiteral("its empty member shows it");
    if (m.Here && node.Level >= 0 && axis.GrandTotalFolded(measure))
        return QStringLiteral("the measure is folded into the grand total");
    if (slice.HideTotalForSingleValue() && axis.AxisType() == at_Standard && children == 1 &&
        axis.GetCountAdditionalTotalFunctionsInLevel(node.Level) == 0)
        return QStringLiteral("it stands for a single value");
    QString whyNot;
    // The grand total stands whatever its values: only the nodes of the fields are left out as zero.
    if (m.Here && m.HideZeros && node.Level >= 0 && node.Level < m.Base) {
        const TNodeZero z = oracle.ZeroAcross(view.Columns(), node, measure, whyNot);
        if (z == nzUnknown)
            unknown = whyNot;
        if (z == nzZero)
            return QStringLiteral("it is zero");
    }
    return {};
}

QString CheckTotalOf(const TtvxSlice &slice, const TAxisView &view, const TAxisMeasures &m, const TRecordOracle &oracle,
                     const QHash<QString, TPlaces> &places, TTreeNode node, int measure, TGridWalkResult &result)
{
    const TPlaces below = places.value(KeyOf(node, m.Here && node.Level >= m.Base ? measure : -1));
    if (below.Below.empty())
        return {}; // nothing shows below the node: it is folded, hidden or left out
    const std::vector<int> own = places.value(KeyOf(node, measure)).Own;
    const TtvxTotalPosition place = PlaceOf(slice, view.Axis(), node.Level, measure);
    const auto [first, last] = std::minmax_element(below.Below.begin(), below.Below.end());
    for (const int e : own)
        if ((place == tvtp_Before && e > *first) || (place == tvtp_After && e < *last))
            return QStringLiteral("the total \"%1\" of the %2 stands among or %3 the cells below it, where its "
                                  "field puts it %4 them (%5 of the %2 %6 .. %7)")
                .arg(view.CellId(e), AxisName(view.Columns()), QLatin1String(place == tvtp_Before ? "after" : "before"),
                     PlaceName(place))
                .arg(e)
                .arg(*first)
                .arg(*last);
    QString unknown;
    const QString why = WhyNoTotal(slice, view, m, oracle, node, measure, int(below.Children.size()), unknown);
    if (!unknown.isEmpty()) {
        result.NotComputed(QStringLiteral("totals of nodes whose zeros"), unknown);
        return {};
    }
    ++result.TotalsPlaced;
    const size_t expected =
        why.isEmpty() ? size_t(1 + view.Axis().GetCountAdditionalTotalFunctionsInLevel(node.Level)) : 0;
    if (own.size() == expected)
        return {};
    return QStringLiteral("the %1 show %2 cells of the total of %3 where %4 should stand (%5); the %1: %6")
        .arg(AxisName(view.Columns()))
        .arg(own.size())
        .arg(NodeName(view, node, measure))
        .arg(expected)
        .arg(why.isEmpty() ? QStringLiteral("%1 its cells").arg(PlaceName(place)) : why, view.Listed());
}

} // namespace

// --- shown nodes ---

QString CheckShownNodes(const TtvxSlice &slice, const TAxisView &view, const TRecordOracle &oracle,
                        TGridWalkResult &result)
{
    const TtvxAxisContainer &axis = view.Axis();
    const TAxisMeasures m = MeasuresOf(slice, view);
    QSet<QString> shown;
    for (int c = 0; c < view.CellCount(); ++c) {
        const int measure = m.Here ? view.Measure(c) : -1;
        for (const TTreeNode &n : view.Chain(c))
            shown.insert(KeyOf(n, measure));
        QString whyNot;
        const TNodeZero z =
            m.HideZeros ? AnyZero(oracle, view, m, ZeroHiders(view.Chain(c), m), measure, whyNot) : nzNotZero;
        if (z == nzZero)
            return QStringLiteral("the %1 show \"%2\", though its records are empty or zero in every visible measure")
                .arg(AxisName(view.Columns()), view.CellId(c));
        if (z == nzUnknown)
            result.NotComputed(QStringLiteral("zeros"), whyNot);
    }
    // Every node that makes cells of its own: one of the last level, or a folded one.
    for (int l = 0; l < axis.LevelCount(); ++l)
        for (qint32 i = 0; i < axis.AxisTreeLevel(l).Count(); ++i) {
            if (l != axis.LevelCount() - 1 && (m.Here || !axis.NodeIsCollapsedLeafLike(l, i)))
                continue;
            const std::vector<TTreeNode> chain = ChainOf(axis, {l, i});
            for (const int measure : m.Units()) {
                if (HiddenOrFolded(axis, chain, measure, m.Here))
                    continue;
                QString whyNot;
                const TNodeZero z =
                    m.HideZeros ? AnyZero(oracle, view, m, ZeroHiders(chain, m), measure, whyNot) : nzNotZero;
                if (z == nzUnknown)
                    result.NotComputed(QStringLiteral("zeros"), whyNot);
                if (z != nzNotZero)
                    continue;
                ++result.NodesShown;
                if (!shown.contains(KeyOf({l, i}, measure)))
                    return QStringLiteral("the %1 show no cell of %2, though the user did not hide it, no folded node "
                                          "holds it and its records are not empty or zero in every visible measure; "
                                          "the %1: %3")
                        .arg(AxisName(view.Columns()), NodeName(view, {l, i}, measure), view.Listed());
            }
        }
    return {};
}

// --- totals ---

QString CheckTotalPlaces(const TtvxSlice &slice, const TAxisView &view, const TRecordOracle &oracle,
                         TGridWalkResult &result)
{
    const TtvxAxisContainer &axis = view.Axis();
    if (!axis.HasAxisTree())
        return {};
    const TAxisMeasures m = MeasuresOf(slice, view);
    const QHash<QString, TPlaces> places = PlacesOf(view, m);
    for (int l = -1; l < axis.LevelCount() - 1; ++l)
        for (qint32 i = 0; i < axis.AxisTreeLevel(l).Count(); ++i)
            for (const int measure : m.Units())
                if (const QString fault = CheckTotalOf(slice, view, m, oracle, places, {l, i}, measure, result);
                    !fault.isEmpty())
                    return fault;
    return {};
}
