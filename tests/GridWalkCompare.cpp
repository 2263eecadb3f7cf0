#include "GridWalkCompare.h"

#include "GridWalk.h"

#include "slice/tvxAxisContainer.h"
#include "slice/tvxMeasuresContainer.h"
#include "slice/tvxSlice.h"

#include "platform/rtl/Stream.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <array>
#include <tuple>
#include <vector>

namespace {

// --- a slice's axis as the comparison reads it ---

// A node of an axis tree: its level (-1 the grand total) and its index there.
struct TTreeNode {
    int Level = -1;
    qint32 Index = 0;
};

// The marks of a node that a layout does not keep as they are. FieldFold: the fold marks its
// field's Collapsed stands for (the lists a level's field folds); OwnFold: group expansion and
// the fold marks of totals, measure cells and members levels; Hide: hidden by the user.
struct TNodeMarks {
    QByteArray FieldFold, OwnFold, Hide;
};

class TAxisView {
public:
    TAxisView(const TtvxSlice &slice, bool columns) : slice_(slice), columns_(columns)
    {
        axis_ = columns ? slice.XAxisContainer() : slice.YAxisContainer();
        ReadCells();
        ReadNodes();
    }

    int CellCount() const { return int(ids_.size()); }
    const QString &CellId(int cell) const { return ids_[size_t(cell)]; }
    // The first ids, for a failure message.
    QString Listed() const
    {
        QStringList ids(ids_.begin(), ids_.begin() + std::min<qsizetype>(qsizetype(ids_.size()), 16));
        return ids.join(QStringLiteral(" | ")) + (ids_.size() > 16 ? QStringLiteral(" | …") : QString());
    }
    // The visible cell of an id, -1 when none shows it.
    int CellOf(const QString &id) const { return cellOf_.value(id, -1); }
    const std::vector<TTreeNode> &Chain(int cell) const { return chains_[size_t(cell)]; }
    // A node's identity across slices: the keys of its values and groups from the top level
    // down. An empty member stands for its parent and shares its identity, so that the
    // members level a group opened elsewhere does not change the nodes below it.
    QString NodeKey(TTreeNode node) const;
    // The nodes of an identity (a node and its empty member), none when the axis has no such node.
    std::vector<TTreeNode> NodesOf(const QString &key) const { return nodesOf_.value(key); }
    // The identities of every node below the node of KEY.
    QStringList KeysBelow(const QString &key) const
    {
        QStringList below;
        for (auto it = nodesOf_.cbegin(); it != nodesOf_.cend(); ++it)
            if (it.key() != key && (key.isEmpty() || it.key().startsWith(key + QLatin1Char('/'))))
                below << it.key();
        return below;
    }
    TNodeMarks Marks(const QString &key) const;
    // Whether some good node of LEVEL is folded and another is not, in the lists its field stands for.
    bool LevelMixed(int level) const;
    bool SortsByCell() const
    {
        const TtvxTypeSortAxis sort = axis_->DefaultTypeSort();
        return sort == md_tsa_BySelected || sort == md_tsa_ByTotalValue;
    }

private:
    void ReadCells();
    void ReadNodes();
    QString Caption(TTreeNode node) const
    {
        return columns_ ? slice_.GetXAxisDimCaptionLI(qint16(node.Level), node.Index, qint16(node.Level))
                        : slice_.GetYAxisDimCaptionLI(qint16(node.Level), node.Index, qint16(node.Level));
    }
    bool CarriesFieldFold(int level, size_t selfList) const
    {
        const TtvxSourceTreeLevel &sl = axis_->AxisSourceTree()->Level(level);
        return level >= 0 && int(selfList) < sl.FCanCollapseNodeMultiplier && sl.FLevelType != tvATLT_SubGroup;
    }
    void AddMarks(TTreeNode node, TNodeMarks &marks) const;

    const TtvxSlice &slice_;
    bool columns_;
    const TtvxAxisContainer *axis_;
    std::vector<QString> ids_;
    QHash<QString, int> cellOf_;
    std::vector<std::vector<TTreeNode>> chains_;
    QHash<QString, std::vector<TTreeNode>> nodesOf_;
};

QString TAxisView::NodeKey(TTreeNode node) const
{
    QStringList parts;
    const TtvxAxisSourceTree *tree = axis_->AxisSourceTree();
    for (TTreeNode n = node; n.Level >= 0;
         n = {n.Level - 1, axis_->AxisTreeLevel(n.Level).Nodes[size_t(n.Index)].IndParent}) {
        if (axis_->IsEmptyMember(n.Level, n.Index))
            continue;
        const qint32 src = axis_->SourceNodeOf(n.Level, n.Index);
        const TtvxSourceTreeLevel &sl = tree->Level(n.Level);
        parts.prepend(QStringLiteral("%1:%2").arg(sl.NodeType[size_t(src)]).arg(sl.Key[size_t(src)]));
    }
    return parts.join(QLatin1Char('/'));
}

// Each visible cell: the captions of its node and the node's ancestors, the node's identity,
// the measure when the measures stand on this axis and the additional total.
void TAxisView::ReadCells()
{
    const TtvxMeasuresContainer *measures = slice_.MeasuresContainer();
    for (int v = 0; v < axis_->VisibleNodeCount(); ++v) {
        qint16 level = -1, measure = 0, additional = -1;
        qint32 index = 0;
        axis_->VisIndexToTreeCellPos(v, level, index, measure, additional);
        std::vector<TTreeNode> chain;
        for (TTreeNode n{level, index}; n.Level >= -1; --n.Level) {
            chain.insert(chain.begin(), n);
            if (n.Level >= 0)
                n.Index = axis_->AxisTreeLevel(n.Level).Nodes[size_t(n.Index)].IndParent;
        }
        QStringList captions;
        for (const TTreeNode &n : chain)
            if (n.Level >= 0 && !axis_->IsEmptyMember(n.Level, n.Index))
                captions << Caption(n);
        QString id = (captions.isEmpty() ? QStringLiteral("(grand total)") : captions.join(QStringLiteral(" › "))) +
                     QStringLiteral(" ⟨%1⟩").arg(NodeKey(chain.back()));
        if (axis_->MeasuresLevel() >= 0 && measure < measures->Count())
            id += QStringLiteral(" [%1 %2]").arg(measure).arg(measures->GetMeasure(measure)->Caption());
        if (additional >= 0)
            id += QStringLiteral(" +%1").arg(additional);
        // One id twice: told apart by its order (a fault of its own shows as a difference in shape).
        for (int twice = 2; cellOf_.contains(id); ++twice)
            id += QStringLiteral(" #%1").arg(twice);
        cellOf_.insert(id, v);
        ids_.push_back(id);
        chains_.push_back(std::move(chain));
    }
}

void TAxisView::ReadNodes()
{
    if (!axis_->HasAxisTree())
        return;
    for (int l = -1; l < axis_->LevelCount(); ++l)
        for (qint32 i = 0; i < axis_->AxisTreeLevel(l).Count(); ++i)
            nodesOf_[NodeKey({l, i})].push_back({l, i});
}

void TAxisView::AddMarks(TTreeNode node, TNodeMarks &marks) const
{
    const TtvxSourceTreeLevel &sl = axis_->AxisSourceTree()->Level(node.Level);
    const qint32 src = axis_->SourceNodeOf(node.Level, node.Index);
    const auto byteOf = [src](const std::vector<quint8> &list) {
        return src >= 0 && size_t(src) < list.size() ? list[size_t(src)] : quint8(0);
    };
    for (size_t j = 0; j < sl.FPropSelf.size(); ++j) {
        const quint8 b = byteOf(sl.FPropSelf[j]);
        marks.Hide += char(b & tvxprop::HiddenByUser);
        marks.OwnFold += char(b & tvxprop::GroupExpanded);
        (CarriesFieldFold(node.Level, j) ? marks.FieldFold : marks.OwnFold) += char(b & tvxprop::Collapsed);
    }
    for (const auto *lists : {&sl.FPropTotalSelf, &sl.FPropAdditionalTotalSelf, &sl.FPropMeasures})
        for (const std::vector<quint8> &list : *lists) {
            const quint8 b = byteOf(list);
            marks.Hide += char(b & tvxprop::HiddenByUser);
            marks.OwnFold += char(b & (tvxprop::Collapsed | tvxprop::GroupExpanded));
        }
}

TNodeMarks TAxisView::Marks(const QString &key) const
{
    TNodeMarks marks;
    for (const TTreeNode &n : nodesOf_.value(key))
        AddMarks(n, marks);
    return marks;
}

bool TAxisView::LevelMixed(int level) const
{
    if (level < 0 || level >= axis_->LevelCount())
        return false;
    const TtvxSourceTreeLevel &sl = axis_->AxisSourceTree()->Level(level);
    bool folded = false, open = false;
    for (qint32 i = 0; i < axis_->AxisTreeLevel(level).Count(); ++i) {
        const qint32 src = axis_->SourceNodeOf(level, i);
        for (size_t j = 0; j < sl.FPropSelf.size(); ++j)
            if (CarriesFieldFold(level, j) && size_t(src) < sl.FPropSelf[j].size())
                (sl.FPropSelf[j][size_t(src)] & tvxprop::Collapsed ? folded : open) = true;
    }
    return folded && open;
}

// --- the comparison of one axis ---

using TCauses = std::array<bool, scCount>;

QString AxisName(bool columns)
{
    return columns ? QStringLiteral("columns") : QStringLiteral("rows");
}

// What explains that cell CELL of FROM shows in FROM only: a node of its chain whose own marks
// differ in the other slice, or a node below the cell's own node hidden in one of them (a
// total whose group shows a single value is left out when the slice hides those). A fold that
// a level's field would carry (every good node of the level folded or open in the live slice)
// explains nothing. False when nothing explains it.
bool ExplainCell(const TAxisView &from, const TAxisView &other, const TAxisView &live, int cell, TCauses &causes)
{
    bool explained = false;
    for (const TTreeNode &n : from.Chain(cell)) {
        const QString key = from.NodeKey(n);
        if (other.NodesOf(key).empty())
            continue; // a node of a members level or of a filtered value: an ancestor tells
        const TNodeMarks mine = from.Marks(key), theirs = other.Marks(key);
        if (mine.Hide != theirs.Hide) {
            causes[scHide] = explained = true;
        }
        if (mine.OwnFold != theirs.OwnFold) {
            causes[scFold] = explained = true;
        }
        if (mine.FieldFold != theirs.FieldFold) {
            const std::vector<TTreeNode> liveNodes = live.NodesOf(key);
            if (std::any_of(liveNodes.begin(), liveNodes.end(),
                            [&](const TTreeNode &ln) { return live.LevelMixed(ln.Level); }))
                causes[scFold] = explained = true;
        }
    }
    const QString own = from.NodeKey(from.Chain(cell).back());
    for (const QString &key : from.KeysBelow(own) + other.KeysBelow(own))
        if (from.Marks(key).Hide != other.Marks(key).Hide) {
            causes[scHide] = explained = true;
            break;
        }
    return explained;
}

// The ids of A that B shows too, in A's order.
QStringList SharedIds(const TAxisView &a, const TAxisView &b)
{
    QStringList ids;
    for (int c = 0; c < a.CellCount(); ++c)
        if (b.CellOf(a.CellId(c)) >= 0)
            ids << a.CellId(c);
    return ids;
}

// The fault of an axis, or an empty text; the causes that explained a difference are set.
QString CompareAxis(const TAxisView &live, const TAxisView &fresh, bool columns, TCauses &causes)
{
    QStringList unexplained;
    for (const auto &[from, other, where] :
         {std::tuple{&live, &fresh, "the grid"}, std::tuple{&fresh, &live, "the fresh slice"}})
        for (int c = 0; c < from->CellCount(); ++c)
            if (other->CellOf(from->CellId(c)) < 0 && !ExplainCell(*from, *other, live, c, causes))
                unexplained << QStringLiteral("\"%1\" shows in %2 only").arg(from->CellId(c), QLatin1String(where));
    if (!unexplained.isEmpty())
        return QStringLiteral(
                   "the %1 differ in shape (%2 against %3), and no fold, hide or sort of a node explains it: "
                   "%4\n  the grid's %1: %5\n  the fresh slice's: %6")
            .arg(AxisName(columns))
            .arg(live.CellCount())
            .arg(fresh.CellCount())
            .arg(unexplained.mid(0, 4).join(QStringLiteral("; ")), live.Listed(), fresh.Listed());
    const QStringList mine = SharedIds(live, fresh), theirs = SharedIds(fresh, live);
    if (mine == theirs)
        return {};
    if (live.SortsByCell() || fresh.SortsByCell()) {
        causes[scSort] = true;
        return {};
    }
    const auto at = std::mismatch(mine.begin(), mine.end(), theirs.begin()).first - mine.begin();
    return QStringLiteral("the %1 come in another order: the grid shows \"%2\" where the fresh slice shows \"%3\"")
        .arg(AxisName(columns), mine[at], theirs[at]);
}

// --- the fresh slice ---

// What a layout does not hold but the slice computes by.
void TakeSettings(const TtvxSlice &from, TtvxSlice &to)
{
    to.SetSettings(from.Settings());
    to.SetFieldsOrder(from.FieldsOrder());
    to.SetAutoUVFilter(from.AutoUVFilter());
    to.SetHideTotalForSingleValue(from.HideTotalForSingleValue());
    to.SetDefaultColWidth(from.DefaultColWidth());
    to.SetDefaultRowHeight(from.DefaultRowHeight());
}

// A slice of the comparison's own, taken from its cube however the comparison ends.
struct TDetached {
    TtvxSlice &Slice;
    ~TDetached() { Slice.SetCube(nullptr); }
};

QString CompareCells(TtvxSlice &live, const TAxisView &liveX, const TAxisView &liveY, TtvxSlice &fresh,
                     const TAxisView &freshX, const TAxisView &freshY, TGridWalkResult &result)
{
    for (int c = 0; c < liveX.CellCount(); ++c) {
        const int fc = freshX.CellOf(liveX.CellId(c));
        for (int r = 0; fc >= 0 && r < liveY.CellCount(); ++r) {
            const int fr = freshY.CellOf(liveY.CellId(r));
            if (fr < 0)
                continue;
            TtvxMeasureCell mine, theirs;
            live.GetMeasureCell(c, r, mine);
            fresh.GetMeasureCell(fc, fr, theirs);
            ++result.CellsCompared;
            if (mine.StrValue != theirs.StrValue || !(mine.Value == theirs.Value))
                return QStringLiteral("the cell of column \"%1\" and row \"%2\" shows \"%3\", a fresh slice \"%4\"")
                    .arg(liveX.CellId(c), liveY.CellId(r), mine.StrValue, theirs.StrValue);
        }
    }
    return {};
}

} // namespace

QString CompareWithFreshSlice(TtvxSlice &live, TtvxCube &cube, TGridWalkResult &result)
{
    TMemoryStream saved;
    live.SaveToStream(&saved, {tvxiss_Filters});
    TtvxSlice fresh;
    const TDetached detached{fresh};
    TakeSettings(live, fresh);
    fresh.SetCube(&cube);
    TBytesStream layout(saved.Bytes());
    fresh.LoadFromStream(&layout);
    ++result.Comparisons;
    const TAxisView liveX(live, true), liveY(live, false), freshX(fresh, true), freshY(fresh, false);
    TCauses causes{};
    for (const QString &fault : {CompareAxis(liveX, freshX, true, causes), CompareAxis(liveY, freshY, false, causes)})
        if (!fault.isEmpty())
            return fault;
    if (std::find(causes.begin(), causes.end(), true) != causes.end()) {
        ++result.ComparisonsSkipped;
        for (int c = 0; c < scCount; ++c)
            result.SkippedBy[size_t(c)] += causes[size_t(c)] ? 1 : 0;
    }
    return CompareCells(live, liveX, liveY, fresh, freshX, freshY, result);
}
