#include "slice/tvxHeaders.h"

#include "slice/tvxAxisPaths.h"
#include "slice/tvxSlice.h"

#include "engine/tvxRes.h"

#include <algorithm>

namespace {
QString res(const char *AKey)
{
    return GetResources()->Get(QString::fromLatin1(AKey));
}

enum class Kind { Node, Total, Measure };

// One header a visible cell lies under, from the top down.
struct PathItem {
    Kind K;
    int RealLevel; // the real level where the header starts
    int TreeLevel; // the node's tree level (-1: the grand total); a measure's: that of the node it belongs to
    qint32 Index;  // the node's index in that tree level
    int Measure;   // a measure header's measure; for the others, the measure whose copy of the subtree holds them
    int AddTotal;  // the additional total of a total header (or of the cell a measure header closes); else -1
    qint32 Cell = -1; // the cell a row's own header carries when that is not its node's: an empty member's
    bool operator==(const PathItem &) const = default;
};

quint8 nodeType(const TtvxAxisContainer *A, int ALevel, qint32 AIndex)
{
    return A->AxisSourceTree()->Level(ALevel).NodeType[size_t(A->SourceNodeOf(ALevel, AIndex))];
}

qint32 nodeKey(const TtvxAxisContainer *A, int ALevel, qint32 AIndex)
{
    return A->AxisSourceTree()->Level(ALevel).Key[size_t(A->SourceNodeOf(ALevel, AIndex))];
}

int realOf(const TtvxAxisContainer *A, int ATreeLevel)
{
    const int m = A->MeasuresLevel();
    return m >= 0 && ATreeLevel >= m ? ATreeLevel + 1 : ATreeLevel;
}

// Whether the visible entry of a node (in the copy of measure AMeasure below the measures level)
// is the node itself (on the last level, collapsed or without children) rather than its total.
bool standsForItself(const TtvxAxisContainer *A, int ALevel, qint32 AIndex, int AMeasure)
{
    return ALevel >= 0 && (ALevel == A->LevelCount() - 1 || A->NodeIsCollapsedLeafLike(ALevel, AIndex, AMeasure) ||
                           A->AxisTreeLevel(ALevel).Nodes[size_t(AIndex)].IndFirst < 0);
}

bool measureCellFolded(const TtvxAxisContainer *A, int ALevel, qint32 AIndex, int AMeasure)
{
    return A->MeasureCellState(ALevel, AIndex, AMeasure) & tvxprop::Collapsed;
}

// Whether a node's entry for measure AMeasure is the node's measure cell: the measures are the
// node's children (a base-level node, or the root when the measures come first) and nothing shows
// below them (the measures are innermost, the node is folded, or that measure cell is).
bool isMeasureCell(const TtvxAxisContainer *A, int ALevel, qint32 AIndex, int AMeasure)
{
    const int m = A->MeasuresLevel();
    return m >= 0 && ALevel == m - 1 &&
           (m == A->LevelCount() || standsForItself(A, ALevel, AIndex, -1) ||
            measureCellFolded(A, ALevel, AIndex, AMeasure));
}

// The member headers above and of a cell, from level 0 down.
std::vector<PathItem> memberHeaders(const TtvxAxisContainer *A, qint32 ACell)
{
    std::vector<PathItem> path;
    for (qint32 c = ACell; c > 0; c = A->IndexOfParent(c)) {
        const int l = A->LevelOfCell(c);
        path.push_back(PathItem{Kind::Node, realOf(A, l), l, A->IndexInLevelOfCell(c), -1, -1});
    }
    std::reverse(path.begin(), path.end());
    return path;
}

// The empty member under an ungrouped value or a folded group is not drawn: its parent spans the
// members level as well and, where the member ends a row, ends it (a members level never comes
// first).
void dropEmptyMembers(const TtvxAxisContainer *A, std::vector<PathItem> &APath)
{
    for (size_t i = APath.size(); i-- > 1;) {
        const PathItem &p = APath[i];
        if (p.K != Kind::Node || !A->IsEmptyMember(p.TreeLevel, p.Index))
            continue;
        if (i + 1 == APath.size()) {
            APath[i - 1].AddTotal = p.AddTotal;
            APath[i - 1].Cell = A->AxisTreeLevel(p.TreeLevel).IndexInLastLevel[size_t(p.Index)];
        }
        APath.erase(APath.begin() + qsizetype(i));
    }
}

// The measure header goes where the measures level lies among the headers; it belongs to the
// last member above it, and the headers below it to that measure's copy of the subtree.
void insertMeasureHeader(const TtvxAxisContainer *A, std::vector<PathItem> &APath, int AMeasure)
{
    const int level = A->MeasuresLevel();
    auto at = std::find_if(APath.begin(), APath.end(), [level](const PathItem &p) { return p.RealLevel > level; });
    PathItem measure{Kind::Measure, level, -1, 0, AMeasure, -1};
    for (auto p = APath.begin(); p != at; ++p)
        if (p->K == Kind::Node) {
            measure.TreeLevel = p->TreeLevel;
            measure.Index = p->Index;
        }
    at = APath.insert(at, measure);
    for (++at; at != APath.end(); ++at)
        at->Measure = AMeasure;
}

// The headers of a visible cell from the top down; the last is the cell's own, reaching down to
// the innermost level.
std::vector<PathItem> pathOf(const TtvxAxisContainer *A, int AVisIndex)
{
    const TtvxVisibleAxisNodes *vis = A->VisibleAxisNodes();
    const qint32 cell = vis->Index(AVisIndex);
    const int level = A->LevelOfCell(cell);
    const qint32 index = A->IndexInLevelOfCell(cell);
    const int at = vis->AdditionalTotalIndex(AVisIndex);
    std::vector<PathItem> path = memberHeaders(A, cell);
    const int measure = A->MeasuresLevel() >= 0 ? vis->MeasureIndex(AVisIndex) : -1;
    const bool measureCell = isMeasureCell(A, level, index, measure);
    if (!measureCell && standsForItself(A, level, index, measure))
        path.back().AddTotal = at;
    else if (!measureCell)
        path.push_back(PathItem{Kind::Total, realOf(A, level + 1), level, index, -1, at});
    if (A->MeasuresLevel() >= 0) {
        insertMeasureHeader(A, path, vis->MeasureIndex(AVisIndex));
        if (path.back().K == Kind::Measure)
            path.back().AddTotal = at;
    }
    dropEmptyMembers(A, path);
    return path;
}

// Turns the headers of the paths into the records handed to the drawing side.
struct Walker {
    const TtvxAxisContainer *A;

    TAlignment alignmentOf(const PathItem &P) const
    {
        if (P.K == Kind::Measure)
            return A->Slice()->MeasuresContainer()->GetMeasure(P.Measure)->Alignment();
        if (P.TreeLevel < 0)
            return A->Alignment();
        return A->Fields()->GetItem(A->AxisSourceTree()->FieldIndexOfLevel(P.TreeLevel))->Alignment();
    }

    // The visible header level where real level AReal starts: levels that show nothing (below
    // collapsed nodes everywhere) take no header row or column.
    int visibleStart(int AReal) const
    {
        int n = A->MeasuresLevel() >= 0 && A->MeasuresLevel() < AReal ? 1 : 0;
        for (int t = 0; t < A->LevelCount() && A->AxisTreeLevel(t).Visible && realOf(A, t) < AReal; ++t)
            ++n;
        return n;
    }

    // The real level where the headers below an open header P start. It follows from the header
    // alone, so a header spans the same levels wherever drawing starts.
    int nextLevel(const PathItem &P) const
    {
        switch (P.K) {
        case Kind::Measure:
            return P.RealLevel + 1;
        case Kind::Total: // open only above the measures level: its measure headers lie below it
            return A->MeasuresLevel();
        case Kind::Node:
            break;
        }
        if (standsForItself(A, P.TreeLevel, P.Index, P.Measure)) // only its measure headers lie below it
            return A->MeasuresLevel();
        // A node with an empty member spans the members level too.
        return (A->HasEmptyMember(P.TreeLevel, P.Index) ? realOf(A, P.TreeLevel + 1) : realOf(A, P.TreeLevel)) + 1;
    }

    // The header P over the visible cells AFirstPos .. AFirstPos + ASize - 1; ALast: it is the
    // cell's own header and reaches the innermost level, else it reaches down to the headers below.
    TtvxSliceDrawHeader record(const PathItem &P, bool ALast, int AFirstPos, int ASize) const
    {
        TtvxSliceDrawHeader r;
        const int level = visibleStart(P.RealLevel);
        const int end = ALast ? A->VisibleLevelCount() : visibleStart(nextLevel(P));
        r.TreeRect.Level = qint16(level);
        r.TreeRect.SizeLevel = qint16(std::max(end - level, 1));
        r.TreeRect.Cell = AFirstPos;
        r.TreeRect.SizeCell = ASize;
        r.Level = qint16(P.RealLevel);
        r.NodeLevel = qint16(P.TreeLevel);
        r.NodeIndex = P.Index;
        r.Cell = P.Cell >= 0 ? P.Cell : A->AxisTreeLevel(P.TreeLevel).IndexInLastLevel[size_t(P.Index)];
        r.TotalIndex = qint16(P.AddTotal);
        r.Alignment = alignmentOf(P);
        switch (P.K) {
        case Kind::Measure:
            describeMeasure(P, ALast, r);
            break;
        case Kind::Total:
            describeTotal(P, ALast, r);
            break;
        case Kind::Node:
            describeNode(P, ALast, r);
            break;
        }
        // Below the measures level a header belongs to one measure's copy of the subtree.
        if (P.K != Kind::Measure)
            r.MeasureIndex = qint16(P.Measure);
        markSort(P, r);
        return r;
    }

    void describeMeasure(const PathItem &P, bool ALast, TtvxSliceDrawHeader &r) const
    {
        r.MeasureIndex = qint16(P.Measure);
        r.Text = A->Slice()->MeasuresContainer()->GetMeasure(P.Measure)->Caption();
        if (!ALast)
            r.CellProperties = {pca_Expanded, pca_MeasureCell};
        else if (A->MeasuresLevel() == A->LevelCount()) // the innermost level
            r.CellProperties = {pca_Simple, pca_LastLevel, pca_MeasureCell};
        else if (measureCellFolded(A, P.TreeLevel, P.Index, P.Measure)) // folded by itself
            r.CellProperties = {pca_LastLevel, pca_Collapsed, pca_MeasureCell};
        else // the measure cell of a node that shows nothing below it
            r.CellProperties = {pca_LastLevel, pca_MeasureCell};
    }

    void describeTotal(const PathItem &P, bool ALast, TtvxSliceDrawHeader &r) const
    {
        TtvxPropertiesOfCellAxis &s = r.CellProperties;
        r.ValueIndex = -2;
        if (P.TreeLevel < 0) {
            r.Alignment = A->Alignment();
            r.Text = res("sGrandTotal");
            // With the measures first the grand total carries them and folds as a node.
            const bool folded = (A->TotalState(-1, 0, P.Measure) & tvxprop::Collapsed) ||
                                (A->MeasuresLevel() == 0 && (A->SelfState(-1, 0) & tvxprop::Collapsed));
            s = {pca_GrandTotal, pca_LastLevel, folded ? pca_Collapsed : pca_Expanded};
        } else {
            r.Text = AxisTotalCaption(A, P.TreeLevel, P.Index);
            s = {pca_LastLevel, pca_StartTotal};
        }
        if (P.AddTotal >= 0)
            r.Text += QLatin1Char(' ') +
                      AgrFuncCaption(A->GetAdditionalTotalFunctionInLevel(P.TreeLevel, qint16(P.AddTotal)));
        if (!ALast)
            s -= pca_LastLevel;
    }

    void describeNode(const PathItem &P, bool ALast, TtvxSliceDrawHeader &r) const
    {
        TtvxPropertiesOfCellAxis &s = r.CellProperties;
        r.ValueIndex = nodeKey(A, P.TreeLevel, P.Index);
        r.Text = AxisNodeCaption(A, P.TreeLevel, P.Index);
        const TtvxAxisTreeLevel &tl = A->AxisTreeLevel(P.TreeLevel);
        const quint8 type = nodeType(A, P.TreeLevel, P.Index);
        const bool groupLevel = tl.LevelType == tvATLT_HasGroup;
        const bool membersLevel = tl.LevelType == tvATLT_SubGroup;
        const bool lastLevel = P.TreeLevel == A->LevelCount() - 1;
        const bool collapsed = !lastLevel && A->NodeIsCollapsedLeafLike(P.TreeLevel, P.Index, P.Measure);
        // The group's own state says whether its members show, not the levels its header spans.
        const bool expandedGroup =
            type == tvATNT_GroupValue && (A->SelfState(P.TreeLevel, P.Index, P.Measure) & tvxprop::GroupExpanded);
        if (ALast) {
            s = {pca_LastLevel};
            if (collapsed)
                s += pca_Collapsed;
        } else if (collapsed) {
            // Folded above the measures level: only its measure cells lie below it.
            s = {pca_Collapsed};
        } else if (!lastLevel && !expandedGroup) {
            s = {pca_Expanded};
        } // else an expanded group, whose members show below it, or a last-level node above its measures
        if (groupLevel)
            s += type != tvATNT_GroupValue ? pca_GSingle : expandedGroup ? pca_GExpanded : pca_GCollapsed;
        else if (lastLevel || membersLevel)
            s += pca_Simple;
        if (type == tvATNT_OtherValue)
            s += pca_Other;
    }

    // The cell whose values the other axis is sorted by; under the measures only the cells of the
    // measure it sorts by.
    void markSort(const PathItem &P, TtvxSliceDrawHeader &r) const
    {
        const TtvxAxisContainer *other = A->OtherAxis();
        const TtvxTypeSortAxis ts = other ? other->DefaultTypeSort() : md_tsa_ByAxisValue;
        if (!r.CellProperties.Contains(pca_LastLevel) || ts == md_tsa_ByAxisValue)
            return;
        if (P.Measure >= 0 && P.Measure != std::max<int>(A->SelectedMeasureIndex(), 0))
            return;
        const bool sorted = ts == md_tsa_ByTotalValue
                                ? P.TreeLevel < 0 && P.AddTotal < 0
                                : A->SelectedLevelIndex() == P.TreeLevel && A->SelectedIndexInLevel() == P.Index &&
                                      A->SelectedAdditionalTotalIndex() == P.AddTotal;
        if (sorted)
            r.CellProperties += pca_Sort;
    }

    // Tree layout: the row of a visible cell, indented by the depth of its node; a node's row is
    // its total, an additional total goes under its node.
    TtvxSliceDrawHeader treeRow(PathItem P, int AVisIndex) const
    {
        const bool nodeRow = P.K == Kind::Node || (P.AddTotal < 0 && P.TreeLevel >= 0);
        if (nodeRow)
            P.K = Kind::Node;
        // An empty member's row is its parent's.
        if (nodeRow && A->IsEmptyMember(P.TreeLevel, P.Index)) {
            P.Cell = A->AxisTreeLevel(P.TreeLevel).IndexInLastLevel[size_t(P.Index)];
            P.Index = A->AxisTreeLevel(P.TreeLevel).Nodes[size_t(P.Index)].IndParent;
            P.RealLevel = realOf(A, --P.TreeLevel);
        }
        TtvxSliceDrawHeader r = record(P, true, AVisIndex, 1);
        const int depth = !nodeRow && P.AddTotal >= 0 ? realOf(A, P.TreeLevel + 1)
                          : P.TreeLevel < 0            ? 0
                                                       : realOf(A, P.TreeLevel);
        r.Level = r.TreeRect.Level = qint16(depth);
        r.TreeRect.SizeLevel = 1;
        if (nodeRow && !standsForItself(A, P.TreeLevel, P.Index, P.Measure)) {
            r.CellProperties -= pca_Collapsed;
            r.CellProperties += pca_Expanded;
        }
        return r;
    }

    // Tree layout: the measure of a row, in a column (row) of its own after the deepest level.
    TtvxSliceDrawHeader treeMeasure(const PathItem &P, const TtvxSliceDrawHeader &ARow) const
    {
        TtvxSliceDrawHeader r = record(P, true, ARow.TreeRect.Cell, 1);
        r.CellProperties = {pca_LastLevel, pca_TreeMeasureCell, pca_MeasureCell};
        r.Level = r.TreeRect.Level = A->MeasuresLevel();
        r.TreeRect.SizeLevel = 1;
        r.Cell = ARow.Cell;
        r.NodeLevel = ARow.NodeLevel;
        r.NodeIndex = ARow.NodeIndex;
        r.TotalIndex = ARow.TotalIndex;
        return r;
    }
};

// A header whose span is still growing while the walk goes on below it.
struct OpenHeader {
    PathItem Item;
    int First; // the first visible cell it covers
};
} // namespace

TtvxSliceDrawHeaderResult TraverseAxis(const TtvxAxisContainer *AAxis, qint16 AStartLevel, qint16 AStopLevel,
                                       qint32 AStartCell, const TtvxSliceAxisDrawCellProc &ADrawProc)
{
    TtvxSliceDrawHeaderResult result;
    if (AStopLevel < AStartLevel)
        return result;
    if (AAxis->AxisType() == at_Tree)
        TraverseAxis_Tree(AAxis, AStartCell, ADrawProc);
    else
        TraverseAxis_Grid(AAxis, AStartLevel, AStopLevel, AStartCell, ADrawProc);
    return result;
}

// Each visible cell's path of headers is compared with the headers still open: those that differ
// are closed (reported with their span), the new ones opened, and the cell's own header reported.
// The header levels AStartLevel .. AStopLevel count the levels shown (TreeRect.Level).
void TraverseAxis_Grid(const TtvxAxisContainer *AAxis, qint16 AStartLevel, qint16 AStopLevel, qint32 AStartCell,
                       const TtvxSliceAxisDrawCellProc &ADrawProc)
{
    const int count = AAxis->VisibleNodeCount();
    const int levels = std::max<int>(AAxis->RealLevelCount(), AAxis->VisibleLevelCount());
    if (AStartCell < 0 || AStartCell >= count || AStartLevel < 0 || AStopLevel < AStartLevel ||
        AStopLevel >= std::max(levels, 1))
        return;
    const Walker w{AAxis};
    auto report = [&](const PathItem &P, bool ALast, int AFirst, int AEnd) {
        const int level = w.visibleStart(P.RealLevel);
        if (level < AStartLevel || level > AStopLevel)
            return false;
        return ADrawProc(AAxis, w.record(P, ALast, AFirst - AStartCell, AEnd - AFirst));
    };
    std::vector<OpenHeader> open;
    // Closes the open headers from the innermost down to depth AKeep; true when the callback stops.
    auto close = [&](size_t AKeep, int AEnd) {
        for (; open.size() > AKeep; open.pop_back())
            if (report(open.back().Item, false, open.back().First, AEnd))
                return true;
        return false;
    };
    for (int v = AStartCell; v < count; ++v) {
        const std::vector<PathItem> path = pathOf(AAxis, v);
        size_t common = 0;
        while (common + 1 < path.size() && common < open.size() && open[common].Item == path[common])
            ++common;
        if (close(common, v))
            return;
        for (size_t j = common; j + 1 < path.size(); ++j)
            open.push_back(OpenHeader{path[j], v});
        if (report(path.back(), true, v, v + 1))
            return;
    }
    close(0, count);
}

void TraverseAxis_Tree(const TtvxAxisContainer *AAxis, qint32 AStartCell, const TtvxSliceAxisDrawCellProc &ADrawProc)
{
    const int count = AAxis->VisibleNodeCount();
    if (AStartCell < 0 || AStartCell >= count)
        return;
    const Walker w{AAxis};
    for (int v = AStartCell; v < count; ++v) {
        const std::vector<PathItem> path = pathOf(AAxis, v);
        const auto measure =
            std::find_if(path.begin(), path.end(), [](const PathItem &p) { return p.K == Kind::Measure; });
        const auto own = std::find_if(path.rbegin(), path.rend(), [](const PathItem &p) { return p.K != Kind::Measure; });
        // Without fields the measures alone make the rows.
        TtvxSliceDrawHeader row;
        if (own != path.rend()) {
            row = w.treeRow(*own, v - AStartCell);
            if (measure != path.end()) {
                row.MeasureIndex = qint16(measure->Measure);
                row.CellProperties += pca_TreeCellWithMeasure;
            }
            if (ADrawProc(AAxis, row))
                return;
        } else {
            row.Cell = 0;
            row.NodeLevel = -1;
            row.TreeRect.Cell = v - AStartCell;
        }
        if (measure != path.end() && ADrawProc(AAxis, w.treeMeasure(*measure, row)))
            return;
    }
}

// --- levels ---

TtvxAxisLevelInfo GetLevelInfoWOMeasures(const TtvxAxisContainer *AAxis, qint16 ALevelIndex)
{
    TtvxAxisLevelInfo info;
    if (ALevelIndex < 0 || ALevelIndex >= AAxis->LevelCount() || !AAxis->HasAxisTree())
        return info;
    const TtvxAxisTreeLevel &tl = AAxis->AxisTreeLevel(ALevelIndex);
    info.IsVisible = tl.Visible;
    info.RegionField = tl.RegionFieldIndex >= 0 ? AAxis->Fields()->GetItem(tl.RegionFieldIndex) : nullptr;
    info.LevelType = tl.LevelType;
    info.Level = ALevelIndex;
    return info;
}

TtvxAxisLevelInfo GetLevelInfo(const TtvxAxisContainer *AAxis, qint16 AAbsLevelIndex)
{
    if (AAxis->MeasuresLevel() >= 0 && AAbsLevelIndex == AAxis->MeasuresLevel()) {
        TtvxAxisLevelInfo info;
        info.IsVisible = info.IsMeasure = true;
        info.Level = -2;
        return info;
    }
    return GetLevelInfoWOMeasures(AAxis, qint16(AAxis->TreeLevelOfReal(AAbsLevelIndex)));
}

TtvxAxisLevelInfo GetVisibleLevelInfo(const TtvxAxisContainer *AAxis, qint16 AVisLevelIndex)
{
    return GetLevelInfo(AAxis, GetIndexOfVisibleLevel(AAxis, AVisLevelIndex));
}

qint16 GetIndexOfVisibleLevel(const TtvxAxisContainer *AAxis, qint16 AVisLevelIndex)
{
    if (AAxis->MeasuresLevel() >= 0) {
        if (AVisLevelIndex == AAxis->MeasuresLevelVisibleIndex())
            return AAxis->MeasuresLevel();
        if (AVisLevelIndex >= 0 && AVisLevelIndex < AAxis->MeasuresLevelVisibleIndex())
            return AVisLevelIndex;
    }
    return AVisLevelIndex >= 0 && AVisLevelIndex < AAxis->VisibleLevelCount() ? AVisLevelIndex : qint16(-1);
}

qint16 GetVisibleIndexOfLevel(const TtvxAxisContainer *AAxis, qint16 AAbsLevelIndex)
{
    if (AAxis->MeasuresLevel() >= 0 && AAbsLevelIndex == AAxis->MeasuresLevel())
        return AAxis->MeasuresLevelVisibleIndex();
    const int t = AAxis->TreeLevelOfReal(AAbsLevelIndex);
    if (t < 0 || t >= AAxis->LevelCount() || !AAxis->HasAxisTree())
        return -1;
    return AAxis->AxisTreeLevel(t).Visible ? AAbsLevelIndex : qint16(-1);
}

// --- navigation ---

namespace {
// The children of node (ALevel, AIndex) in display order.
std::vector<qint32> childrenInOrder(const TtvxAxisContainer *A, int ALevel, qint32 AIndex)
{
    std::vector<qint32> out;
    const TtvxAxisTreeNode &n = A->AxisTreeLevel(ALevel).Nodes[size_t(AIndex)];
    if (n.IndFirst < 0)
        return out;
    const int cl = ALevel + 1;
    const bool desc =
        A->Fields()->GetItem(A->AxisSourceTree()->FieldIndexOfLevel(cl))->SortDirection() == tvsd_Desc;
    for (qint32 k = 0; k <= n.IndLast - n.IndFirst; ++k)
        out.push_back(A->AxisSortTree()->ChildAt(cl, desc ? n.IndLast - k : n.IndFirst + k));
    return out;
}

bool sameNode(const TtvxAxisContainer *A, int ALevel, qint32 X, qint32 Y)
{
    const quint8 t = nodeType(A, ALevel, X);
    return t == nodeType(A, ALevel, Y) && (t == tvATNT_OtherValue || nodeKey(A, ALevel, X) == nodeKey(A, ALevel, Y));
}

bool levelsOk(const TtvxAxisContainer *A, qint16 AStartLevel, qint16 AOffsetLevel, qint32 AIndexInLevel)
{
    return A->HasAxisTree() && AOffsetLevel >= 0 && AStartLevel < A->LevelCount() && AStartLevel >= AOffsetLevel &&
           AIndexInLevel >= 0 && AIndexInLevel < A->AxisTreeLevel(AStartLevel).Count();
}

// From the start node, its ancestors per level AOffsetLevel .. AStartLevel.
std::vector<qint32> chainOf(const TtvxAxisContainer *A, qint16 AStartLevel, qint16 AOffsetLevel, qint32 AIndex)
{
    std::vector<qint32> chain(size_t(AStartLevel - AOffsetLevel + 1));
    for (int l = AStartLevel; l >= AOffsetLevel; --l) {
        chain[size_t(l - AOffsetLevel)] = AIndex;
        AIndex = A->AxisTreeLevel(l).Nodes[size_t(AIndex)].IndParent;
    }
    return chain;
}

// Down from ATarget on AOffsetLevel along the node types and keys of AChain.
qint32 descend(const TtvxAxisContainer *A, qint16 AOffsetLevel, qint32 ATarget, const std::vector<qint32> &AChain)
{
    qint32 cur = ATarget;
    for (size_t i = 1; i < AChain.size(); ++i) {
        const int l = AOffsetLevel + int(i);
        const TtvxAxisTreeNode &n = A->AxisTreeLevel(l - 1).Nodes[size_t(cur)];
        qint32 found = -1;
        for (qint32 c = n.IndFirst; c >= 0 && c <= n.IndLast && found < 0; ++c)
            if (sameNode(A, l, c, AChain[i]))
                found = c;
        if (found < 0)
            return -1;
        cur = found;
    }
    return cur;
}

std::vector<qint32> siblingsOf(const TtvxAxisContainer *A, qint16 ALevel, qint32 AIndex)
{
    return childrenInOrder(A, ALevel - 1, A->AxisTreeLevel(ALevel).Nodes[size_t(AIndex)].IndParent);
}

Variant nodeValue(const TtvxAxisContainer *A, int ALevel, qint32 AIndex)
{
    if (nodeType(A, ALevel, AIndex) != tvATNT_SimpleValue)
        return Variant(AxisNodeCaption(A, ALevel, AIndex));
    const TtvxSliceField *f = A->Fields()->GetItem(A->AxisSourceTree()->FieldIndexOfLevel(ALevel))->SliceField();
    return f->GetUVValue(nodeKey(A, ALevel, AIndex));
}

bool matches(const TtvxAxisContainer *A, int ALevel, qint32 AIndex, const Variant &AValue)
{
    const quint16 vt = AValue.VarType();
    if (vt == varOleStr || vt == varString || nodeType(A, ALevel, AIndex) != tvATNT_SimpleValue)
        return AxisNodeCaption(A, ALevel, AIndex) == VarToStr(AValue);
    const Variant v = nodeValue(A, ALevel, AIndex);
    if (v.IsNull() || v.IsEmpty() || AValue.IsNull() || AValue.IsEmpty())
        return (v.IsNull() || v.IsEmpty()) && (AValue.IsNull() || AValue.IsEmpty());
    return VarCompareTotal(v, AValue) == 0;
}
} // namespace

qint32 CellIndexWithOffset(const TtvxAxisContainer *AAxis, qint16 AStartLevel, qint16 AOffsetLevel,
                           qint32 AIndexInLevel, qint32 AOffset)
{
    if (!levelsOk(AAxis, AStartLevel, AOffsetLevel, AIndexInLevel))
        return -1;
    if (AOffset == 0)
        return AIndexInLevel;
    const std::vector<qint32> chain = chainOf(AAxis, AStartLevel, AOffsetLevel, AIndexInLevel);
    const std::vector<qint32> sib = siblingsOf(AAxis, AOffsetLevel, chain[0]);
    const auto it = std::find(sib.begin(), sib.end(), chain[0]);
    if (it == sib.end())
        return -1;
    const qint64 pos = (it - sib.begin()) + qint64(AOffset);
    if (pos < 0 || pos >= qint64(sib.size()))
        return -1;
    return descend(AAxis, AOffsetLevel, sib[size_t(pos)], chain);
}

qint32 CellIndexWithOffsetOnValue(const TtvxAxisContainer *AAxis, qint16 AStartLevel, qint16 AOffsetLevel,
                                  qint32 AIndexInLevel, const Variant &AOffsetValue)
{
    if (!levelsOk(AAxis, AStartLevel, AOffsetLevel, AIndexInLevel))
        return -1;
    const std::vector<qint32> chain = chainOf(AAxis, AStartLevel, AOffsetLevel, AIndexInLevel);
    for (qint32 s : siblingsOf(AAxis, AOffsetLevel, chain[0]))
        if (matches(AAxis, AOffsetLevel, s, AOffsetValue))
            return descend(AAxis, AOffsetLevel, s, chain);
    return -1;
}

qint32 CellIndexWithValues(const TtvxAxisContainer *AAxis, const std::vector<Variant> &AValues)
{
    if (AValues.empty())
        return 0;
    if (!AAxis->HasAxisTree() || qsizetype(AValues.size()) > AAxis->LevelCount())
        return -1;
    qint32 cur = 0;
    for (size_t i = 0; i < AValues.size(); ++i) {
        qint32 found = -1;
        for (qint32 c : childrenInOrder(AAxis, int(i) - 1, cur))
            if (matches(AAxis, int(i), c, AValues[i])) {
                found = c;
                break;
            }
        if (found < 0)
            return -1;
        cur = found;
    }
    return AAxis->AxisTreeLevel(int(AValues.size()) - 1).IndexInLastLevel[size_t(cur)];
}

// --- dimensions ---

int AddDimension(TtvxAxisContainer *AAxis, TtvxSliceField *ASliceField, const QString &AName,
                 const QString &ACaption)
{
    if (!ASliceField)
        return -1;
    const bool own = AAxis->Fields()->IndexOfSliceField(ASliceField) >= 0;
    AAxis->InsertField(ASliceField, qint16(AAxis->Fields()->Count() - (own ? 1 : 0)), AName, ACaption, false);
    return AAxis->Fields()->IndexOfSliceField(ASliceField);
}

void InsertDimension(TtvxAxisContainer *AAxis, TtvxSliceField *ASliceField, int AIndex, const QString &AName,
                     const QString &ACaption)
{
    AAxis->InsertField(ASliceField, qint16(AIndex), AName, ACaption, false);
}

void DeleteDimension(TtvxAxisContainer *AAxis, int AIndex)
{
    AAxis->DeleteField(qint16(AIndex));
}

// --- the same as members of the axis ---

TtvxSliceDrawHeaderResult TtvxAxisContainer::TraverseAxis(qint16 AStartLevel, qint16 AStopLevel,
                                                          const TtvxSliceAxisDrawCellProc &ADrawProc,
                                                          qint32 AStartCell) const
{
    return ::TraverseAxis(this, AStartLevel, AStopLevel, AStartCell, ADrawProc);
}

TtvxAxisLevelInfo TtvxAxisContainer::GetLevelInfo(qint16 AAbsLevelIndex) const
{
    return ::GetLevelInfo(this, AAbsLevelIndex);
}

TtvxAxisLevelInfo TtvxAxisContainer::GetLevelInfoWOMeasures(qint16 ALevelIndex) const
{
    return ::GetLevelInfoWOMeasures(this, ALevelIndex);
}

TtvxAxisLevelInfo TtvxAxisContainer::GetVisibleLevelInfo(qint16 AVisLevelIndex) const
{
    return ::GetVisibleLevelInfo(this, AVisLevelIndex);
}

qint16 TtvxAxisContainer::GetIndexOfVisibleLevel(qint16 AVisLevelIndex) const
{
    return ::GetIndexOfVisibleLevel(this, AVisLevelIndex);
}

qint16 TtvxAxisContainer::GetVisibleIndexOfLevel(qint16 AAbsLevelIndex) const
{
    return ::GetVisibleIndexOfLevel(this, AAbsLevelIndex);
}

int TtvxAxisContainer::AddDimension(TtvxSliceField *ASliceField, const QString &AName, const QString &ACaption)
{
    return ::AddDimension(this, ASliceField, AName, ACaption);
}

void TtvxAxisContainer::InsertDimension(TtvxSliceField *ASliceField, int AIndex, const QString &AName,
                                        const QString &ACaption)
{
    ::InsertDimension(this, ASliceField, AIndex, AName, ACaption);
}

void TtvxAxisContainer::DeleteDimension(int AIndex)
{
    ::DeleteDimension(this, AIndex);
}
