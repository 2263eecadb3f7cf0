#pragma once
// A slice's axis as the grid walk's checks read it (tests/GridWalk.h): each visible cell with
// an id made of its header texts and the keys of the nodes behind it, the chain of nodes from
// the grand total down to the cell's own, its measure and additional total, and the marks of
// each node.

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <vector>

class TtvxAxisContainer;
class TtvxSlice;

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

inline QString AxisName(bool columns)
{
    return columns ? QStringLiteral("columns") : QStringLiteral("rows");
}

class TAxisView {
public:
    TAxisView(const TtvxSlice &slice, bool columns);

    bool Columns() const { return columns_; }
    const TtvxAxisContainer &Axis() const { return *axis_; }
    int CellCount() const { return int(ids_.size()); }
    const QString &CellId(int cell) const { return ids_[size_t(cell)]; }
    // The first ids, for a failure message.
    QString Listed() const;
    // The visible cell of an id, -1 when none shows it.
    int CellOf(const QString &id) const { return cellOf_.value(id, -1); }
    const std::vector<TTreeNode> &Chain(int cell) const { return chains_[size_t(cell)]; }
    // The measure of a cell when the measures stand on this axis, else -1; its additional
    // total, -1 for none.
    int Measure(int cell) const { return measures_[size_t(cell)]; }
    int Additional(int cell) const { return additionals_[size_t(cell)]; }
    // A node's identity across slices: the keys of its values and groups from the top level
    // down. An empty member stands for its parent and shares its identity, so that the
    // members level a group opened elsewhere does not change the nodes below it.
    QString NodeKey(TTreeNode node) const;
    QString Caption(TTreeNode node) const;
    // The nodes of an identity (a node and its empty member), none when the axis has no such node.
    std::vector<TTreeNode> NodesOf(const QString &key) const { return nodesOf_.value(key); }
    // The identities of every node below the node of KEY.
    QStringList KeysBelow(const QString &key) const;
    TNodeMarks Marks(const QString &key) const;
    // Whether some good node of LEVEL is folded and another is not, in the lists its field stands for.
    bool LevelMixed(int level) const;

private:
    void ReadCells();
    void ReadNodes();
    bool CarriesFieldFold(int level, size_t selfList) const;
    void AddMarks(TTreeNode node, TNodeMarks &marks) const;

    const TtvxSlice &slice_;
    bool columns_;
    const TtvxAxisContainer *axis_;
    std::vector<QString> ids_;
    QHash<QString, int> cellOf_;
    std::vector<std::vector<TTreeNode>> chains_;
    std::vector<int> measures_, additionals_;
    QHash<QString, std::vector<TTreeNode>> nodesOf_;
};
