/*
 * Builds a snapshot of one axis of a slice. The constructor reads every visible cell into parallel
 * vectors (id, node chain, measure, additional total), then groups every tree node under its
 * identity. NodeKey links the two: each cell id embeds it and the node index is keyed by it, so
 * nodes of two slices compare by identity. Marks and LevelMixed read fold and hide bytes from the
 * source tree each time they are called.
 */
#include "GridWalkAxisView.h"

#include "slice/tvxAxisContainer.h"
#include "slice/tvxMeasuresContainer.h"
#include "slice/tvxSlice.h"

#include <algorithm>

TAxisView::TAxisView(const TtvxSlice &slice, bool columns)
    : slice_(slice), columns_(columns), axis_(columns ? slice.XAxisContainer() : slice.YAxisContainer())
{
    ReadCells();
    ReadNodes();
}

QString TAxisView::Listed() const
{
    // At most 16 ids are joined; with 20 cells the text ends in " | …" after the sixteenth.
    QStringList ids(ids_.begin(), ids_.begin() + std::min<qsizetype>(qsizetype(ids_.size()), 16));
    return ids.join(QStringLiteral(" | ")) + (ids_.size() > 16 ? QStringLiteral(" | …") : QString());
}

QString TAxisView::Caption(TTreeNode node) const
{
    return columns_ ? slice_.GetXAxisDimCaptionLI(qint16(node.Level), node.Index, qint16(node.Level))
                    : slice_.GetYAxisDimCaptionLI(qint16(node.Level), node.Index, qint16(node.Level));
}

QString TAxisView::NodeKey(TTreeNode node) const
{
    QStringList parts;
    const TtvxAxisSourceTree *tree = axis_->AxisSourceTree();
    // Climbs through IndParent, prepending each source node's "type:key", so the top level comes
    // first; the grand total (level -1) yields an empty key.
    for (TTreeNode n = node; n.Level >= 0;
         n = {n.Level - 1, axis_->AxisTreeLevel(n.Level).Nodes[size_t(n.Index)].IndParent}) {
        // Skipping an empty member gives it its parent's key, since the parent adds its own part
        // on the next step.
        if (axis_->IsEmptyMember(n.Level, n.Index))
            continue;
        const qint32 src = axis_->SourceNodeOf(n.Level, n.Index);
        const TtvxSourceTreeLevel &sl = tree->Level(n.Level);
        parts.prepend(QStringLiteral("%1:%2").arg(sl.NodeType[size_t(src)]).arg(sl.Key[size_t(src)]));
    }
    return parts.join(QLatin1Char('/'));
}

QStringList TAxisView::KeysBelow(const QString &key) const
{
    QStringList below;
    // An empty key matches every key but the empty one; the order follows the hash, not the tree.
    for (auto it = nodesOf_.cbegin(); it != nodesOf_.cend(); ++it)
        if (it.key() != key && (key.isEmpty() || it.key().startsWith(key + QLatin1Char('/'))))
            below << it.key();
    return below;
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
        // Climbs through IndParent, inserting each node at the front, so the chain starts at the
        // grand total (level -1) and ends at the cell's own node.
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
        // The measure counts only when the axis has a measures level and the index is in range;
        // otherwise the cell stores -1.
        const bool measuresHere = axis_->MeasuresLevel() >= 0 && measure < measures->Count();
        if (measuresHere)
            id += QStringLiteral(" [%1 %2]").arg(measure).arg(measures->GetMeasure(measure)->Caption());
        if (additional >= 0)
            id += QStringLiteral(" +%1").arg(additional);
        // One id twice: told apart by its order (a fault of its own shows as a difference in shape).
        for (int twice = 2; cellOf_.contains(id); ++twice)
            id += QStringLiteral(" #%1").arg(twice);
        // The id is unique here: the loop appends " #2", then " #3" and so on, so a third copy
        // ends in " #2 #3".
        cellOf_.insert(id, v);
        ids_.push_back(id);
        chains_.push_back(std::move(chain));
        measures_.push_back(measuresHere ? measure : -1);
        additionals_.push_back(additional);
    }
}

void TAxisView::ReadNodes()
{
    if (!axis_->HasAxisTree())
        return;
    // Level -1 is included, so the grand total is filed under the empty key; a node and its empty
    // member land in the same list.
    for (int l = -1; l < axis_->LevelCount(); ++l)
        for (qint32 i = 0; i < axis_->AxisTreeLevel(l).Count(); ++i)
            nodesOf_[NodeKey({l, i})].push_back({l, i});
}

bool TAxisView::CarriesFieldFold(int level, size_t selfList) const
{
    const TtvxSourceTreeLevel &sl = axis_->AxisSourceTree()->Level(level);
    return level >= 0 && int(selfList) < sl.FCanCollapseNodeMultiplier && sl.FLevelType != tvATLT_SubGroup;
}

void TAxisView::AddMarks(TTreeNode node, TNodeMarks &marks) const
{
    const TtvxSourceTreeLevel &sl = axis_->AxisSourceTree()->Level(node.Level);
    const qint32 src = axis_->SourceNodeOf(node.Level, node.Index);
    // A source node outside a list reads as 0, so a short list adds an empty mark rather than
    // reading past its end.
    const auto byteOf = [src](const std::vector<quint8> &list) {
        return src >= 0 && size_t(src) < list.size() ? list[size_t(src)] : quint8(0);
    };
    // Each list appends one masked byte per mark kind, so two marks compare list by list;
    // Collapsed goes to FieldFold or OwnFold as CarriesFieldFold decides.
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
    // The marks of every node sharing the key are concatenated; an unknown key gives empty arrays.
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
        // A negative source index converts to a huge size_t and fails the size test, so it is
        // skipped.
        for (size_t j = 0; j < sl.FPropSelf.size(); ++j)
            if (CarriesFieldFold(level, j) && size_t(src) < sl.FPropSelf[j].size())
                (sl.FPropSelf[j][size_t(src)] & tvxprop::Collapsed ? folded : open) = true;
    }
    return folded && open;
}
