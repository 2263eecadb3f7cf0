#include "GridWalkPlaces.h"

#include "GridWalk.h"
#include "GridWalkAxisView.h"
#include "GridWalkOracle.h"

#include "slice/tvxAxisContainer.h"
#include "slice/tvxMeasureField.h"
#include "slice/tvxMeasuresContainer.h"
#include "slice/tvxSlice.h"

#include <QSet>
#include <QStringList>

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
// every visible measure where they stand across.
TNodeZero ZeroOf(const TRecordOracle &oracle, const TAxisView &view, const TAxisMeasures &m, TTreeNode node,
                 int measure, QString &whyNot)
{
    if (m.Here)
        return oracle.ZeroAcross(view.Columns(), node, measure, whyNot);
    TNodeZero all = nzZero;
    for (const int i : m.Shown) {
        const TNodeZero z = oracle.ZeroAcross(view.Columns(), node, i, whyNot);
        if (z == nzNotZero)
            return nzNotZero;
        if (z == nzUnknown)
            all = nzUnknown;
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
// be computed.
TNodeZero AnyZero(const TRecordOracle &oracle, const TAxisView &view, const TAxisMeasures &m,
                  const std::vector<TTreeNode> &nodes, int measure, QString &whyNot)
{
    TNodeZero any = nzNotZero;
    for (const TTreeNode &n : nodes) {
        const TNodeZero z = ZeroOf(oracle, view, m, n, measure, whyNot);
        if (z == nzZero)
            return nzZero;
        if (z == nzUnknown)
            any = nzUnknown;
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
            ++result.NotFromRecords[QStringLiteral("zeros by %1").arg(whyNot)];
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
                    ++result.NotFromRecords[QStringLiteral("zeros by %1").arg(whyNot)];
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
