#include "GridWalkActed.h"

#include "GridWalkAxisView.h"

#include "views/tvxSliceAxisZone.h"
#include "views/tvxSliceGrid.h"

#include "slice/tvxAxisContainer.h"
#include "slice/tvxHeaders.h"
#include "slice/tvxSlice.h"

#include "engine/tvxRes.h"

#include <QStringList>

#include <algorithm>

namespace {

QString Text(const char *key)
{
    return GetResources()->Get(QString::fromLatin1(key));
}

// The nodes the cells of VIEW show, with their ancestors: each identity with the measure of its
// cell when the measures stand on the axis ("key|measure"), for a node may go under one measure.
QSet<QString> ShownNodes(const TAxisView &view)
{
    QSet<QString> nodes;
    for (int c = 0; c < view.CellCount(); ++c)
        for (const TTreeNode &n : view.Chain(c))
            if (n.Level >= 0)
                nodes.insert(QStringLiteral("%1|%2").arg(view.NodeKey(n)).arg(view.Measure(c)));
    return nodes;
}

// The identity of a node of ShownNodes.
QString KeyOf(const QString &node)
{
    return node.section(u'|', 0, 0);
}

// A node of ShownNodes as a message names it.
QString Described(const QString &node)
{
    const QString measure = node.section(u'|', 1);
    return QStringLiteral("⟨%1⟩%2").arg(KeyOf(node),
                                        measure == u"-1" ? QString() : QStringLiteral(" under measure ") + measure);
}

// Whether the node of KEY lies below the node of NODE.
bool Below(const QString &key, const QString &node)
{
    return key.startsWith(node + u'/');
}

// The header cell of ZONE under AT (in the grid's coordinates), nullptr for none.
const TtvxCellInfo *HeaderUnder(TtvxSliceCustomAxisZone &zone, const QPoint &at)
{
    const QRect client = zone.ClientBounds().ToQRect();
    if (!zone.Visible() || !zone.AxisContainer() || !client.contains(at))
        return nullptr;
    zone.EnsureLayout();
    for (int i = 0; i < zone.Cells().Count(); ++i)
        if (zone.Cells()[i]->BoundingRect().ToQRect().translated(client.topLeft()).contains(at))
            return zone.Cells()[i];
    return nullptr;
}

} // namespace

void TActedNodes::Record(TtvxSliceGrid &grid, const QPoint &at, const QString &entry)
{
    act_ = naNone;
    const TtvxSlice *slice = grid.Slice();
    if (!slice)
        return;
    // The columns sorted by the focused row, or the rows by the focused column.
    if (entry == Text("sSortByXSelection") || entry == Text("sSortByYSelection")) {
        columns_ = entry == Text("sSortByXSelection");
        const TtvxGridSelection selection = grid.GetSelection();
        const TAxisView across(*slice, !columns_);
        const int focused = columns_ ? selection.Start.y : selection.Start.x;
        if (selection.Start.x < 0 || selection.Start.y < 0 || focused >= across.CellCount())
            return;
        act_ = naSort;
        key_ = across.NodeKey(across.Chain(focused).back());
        additional_ = across.Additional(focused);
        described_ = across.CellId(focused);
        return;
    }
    const bool hide = entry == Text("sHideNode"), fold = entry == Text("sCollapse"), unfold = entry == Text("sExpand");
    if (at.isNull() || !(hide || fold || unfold))
        return;
    for (const bool columns : {true, false}) {
        const TtvxCellInfo *cell = HeaderUnder(*grid.AxisZoneOf(columns), at);
        if (!cell)
            continue;
        // A member's own header: a total, a measure and the grand total hide and fold otherwise.
        const TtvxSliceDrawHeader &h = cell->Data();
        if (h.ValueIndex == -2 || h.NodeLevel < 0 || h.CellProperties.Contains(pca_MeasureCell) ||
            h.CellProperties.Contains(pca_GrandTotal))
            return;
        const TAxisView view(*slice, columns);
        act_ = hide ? naHide : fold ? naFold : naUnfold;
        columns_ = columns;
        key_ = view.NodeKey({h.NodeLevel, h.NodeIndex});
        described_ = QStringLiteral("the %1 header \"%2\" ⟨%3⟩").arg(AxisName(columns).chopped(1), h.Text, key_);
        before_ = ShownNodes(view);
        return;
    }
}

QString TActedNodes::Check(const TtvxSlice &slice)
{
    if (act_ == naNone)
        return {};
    const QString fault = act_ == naSort ? CheckSort(slice) : CheckHeader(slice);
    act_ = naNone;
    return fault;
}

QString TActedNodes::CheckHeader(const TtvxSlice &slice) const
{
    const QSet<QString> after = ShownNodes(TAxisView(slice, columns_));
    const QString doing = QLatin1String(act_ == naHide ? "hiding" : act_ == naFold ? "folding" : "unfolding");
    const auto shows = [this](const QSet<QString> &nodes) {
        return std::any_of(nodes.begin(), nodes.end(), [this](const QString &n) { return KeyOf(n) == key_; });
    };
    bool went = false;
    // The highest nodes first: a node taken away is named before the nodes below it.
    QStringList before(before_.begin(), before_.end());
    std::sort(before.begin(), before.end(), [](const QString &a, const QString &b) {
        return a.count(u'/') != b.count(u'/') ? a.count(u'/') < b.count(u'/') : a < b;
    });
    for (const QString &node : before) {
        if (after.contains(node))
            continue;
        const QString key = KeyOf(node);
        went = went || key == key_;
        // Its own nodes go, and its ancestors may: a total of a single value, a node left without children.
        const bool itsOwn = (act_ == naHide && key == key_) || (act_ != naUnfold && Below(key, key_));
        if (!itsOwn && !Below(key_, key))
            return QStringLiteral("%1 %2 took %3 away as well").arg(doing, described_, Described(node));
    }
    if (act_ == naHide && !went && shows(before_))
        return QStringLiteral("%1 %2 left it showing").arg(doing, described_);
    if (act_ != naHide && shows(before_) && !shows(after))
        return QStringLiteral("%1 %2 took it away").arg(doing, described_);
    return {};
}

QString TActedNodes::CheckSort(const TtvxSlice &slice) const
{
    const TtvxAxisContainer &sorted = columns_ ? *slice.XAxisContainer() : *slice.YAxisContainer();
    const TtvxAxisContainer &across = columns_ ? *slice.YAxisContainer() : *slice.XAxisContainer();
    if (sorted.DefaultTypeSort() != md_tsa_BySelected || !across.HasAxisTree())
        return {};
    const int level = across.SelectedLevelIndex();
    const qint32 index = across.SelectedIndexInLevel();
    const bool valid = level == -1 || (level >= 0 && level < across.LevelCount() && index >= 0 &&
                                       index < across.AxisTreeLevel(level).Count());
    const QString key = valid ? TAxisView(slice, !columns_).NodeKey({level, index}) : QStringLiteral("none");
    if (valid && key == key_ && across.SelectedAdditionalTotalIndex() == additional_)
        return {};
    return QStringLiteral("the %1 were sorted by the %2 ⟨%3⟩ (additional total %4), where the grid showed \"%5\" "
                          "focused")
        .arg(AxisName(columns_), AxisName(!columns_).chopped(1), key)
        .arg(across.SelectedAdditionalTotalIndex())
        .arg(described_);
}
