// The laid-out header cells of an axis zone: their sizes from the stored sizes, their
// places, and how a parent wider than its children widens them.
#include "views/tvxSliceAxisZone.h"

#include "views/tvxSliceGrid.h"

// --- a cell ---

void TtvxCellInfo::Assign(const TtvxCellInfo &Source)
{
    // Copies data, sizes, rectangle, button positions and selection, but not the owning list.
    FData = Source.FData;
    FGraphicSize = Source.FGraphicSize;
    FBoundingRect = Source.FBoundingRect;
    FTreeButtonPos = Source.FTreeButtonPos;
    FHierButtonPos = Source.FHierButtonPos;
    FIsSelected = Source.FIsSelected;
}

// With a list, the rectangle goes through FitCell, which sets the across extent from the cell's
// size and may change the along end; without one it is stored as given.
void TtvxCellInfo::SetBoundingRect(const TRect &Value)
{
    if (Value == FBoundingRect)
        return;
    if (FOwner)
        FOwner->FitCell(*this, Value);
    else
        FBoundingRect = Value;
}

// --- the list ---

int TtvxCellInfos::LastIndex(int APosition) const
{
    // FLastIndices maps a last-level position, TreeRect.Cell, to the cell's index in FItems;
    // unfilled positions hold -1.
    if (APosition < 0 || APosition >= int(FLastIndices.size()))
        return -1;
    return FLastIndices[size_t(APosition)];
}

TtvxCellInfo *TtvxCellInfos::GetItemByLastIndex(int APosition) const
{
    const int i = LastIndex(APosition);
    return i < 0 ? nullptr : GetItem(i);
}

void TtvxCellInfos::Clear()
{
    FItems.clear();
    FLastIndices.clear();
    FValid = false;
}

TtvxCellInfo *TtvxCellInfos::AddCell(const TtvxSliceDrawHeader &AData)
{
    const TtvxSliceDrawHeader &data = AData; // TreeRect.Cell counts from the list's first cell
    auto cell = std::make_unique<TtvxCellInfo>(this, data);
    cell->SetGraphicSize(GetSizeFor(*cell));
    // A last-level cell at position 3 added as the fifth item grows the vector to 4 entries and
    // sets entry 3 to 4; a later cell at the same position takes it over.
    if (cell->IsLastLevel() && data.TreeRect.Cell >= 0) {
        const size_t at = size_t(data.TreeRect.Cell);
        if (FLastIndices.size() < at + 1)
            FLastIndices.resize(at + 1, -1);
        FLastIndices[at] = int(FItems.size());
    }
    FItems.push_back(std::move(cell));
    return FItems.back().get();
}

// Returns the first cell in list order whose rectangle contains P.
TtvxCellInfo *TtvxCellInfos::FindByPosition(TPoint P) const
{
    for (const auto &c : FItems)
        if (c->BoundingRect().Contains(P))
            return c.get();
    return nullptr;
}

int TtvxCellInfos::AlongExtent(const TtvxCellInfo &ACell) const
{
    return FOwner->AlongOf(GetSizeFor(ACell));
}

int TtvxCellInfos::AcrossExtent(const TtvxCellInfo &ACell) const
{
    return FOwner->AcrossOf(GetSizeFor(ACell));
}

// Along adds the rescaled stored sizes of the spanned cells, offset by FirstCell; a cell spanning
// stored sizes 64 and 80 gets Rescale(64) + Rescale(80).
TSize TtvxCellInfos::GetSizeFor(const TtvxCellInfo &ACell) const
{
    const TtvxSliceGrid *g = FOwner->Grid();
    const TtvxCellRect &tr = ACell.Data().TreeRect;
    int along = 0;
    for (int k = 0; k < tr.SizeCell; ++k)
        along += g->Rescale(FOwner->StoredItemSize(FirstCell + tr.Cell + k));
    int across = 0;
    const TtvxAxisContainer *a = FOwner->AxisContainer();
    if (!a || a->AxisType() == at_Standard) {
        for (int l = 0; l < tr.SizeLevel; ++l)
            across += g->Rescale(FOwner->StoredLevelSize(tr.Level + FirstLevel + l));
        return FOwner->MakeSize(along, across);
    }
    // The tree-like type: one indented column (row) of nodes, measures after the deepest level.
    const int L = a->LevelCount(), S = TreeLevelSpacing, Z = TreeLevelSize, M = TreeMeasureSize;
    const int ML = a->MeasuresLevel(), V = tr.Level;
    const TtvxPropertiesOfCellAxis &p = ACell.Data().CellProperties;
    if (p.Contains(pca_TreeMeasureCell))
        across = M;
    else if (p.Contains(pca_TreeCellWithMeasure))
        across = ML >= 0 && ML < V ? (L - V) * S + Z : (L - V - 1) * S + Z;
    else if (ML >= 0)
        across = (V < ML ? (L - V - 1) * S : (L - V) * S) + Z + M;
    else
        across = (L - V - 1) * S + Z;
    // Only the tree's across sum is rescaled here; along was rescaled per cell.
    return FOwner->MakeSize(along, g->Rescale(across));
}

// Along: after the last-level cells before this one; across: after the levels above it.
TPoint TtvxCellInfos::GetStartPointFor(const TtvxCellInfo &ACell) const
{
    const TtvxSliceGrid *g = FOwner->Grid();
    const TtvxCellRect &tr = ACell.Data().TreeRect;
    int along = 0;
    // Walks back past positions with no cell; with none before it the cell starts at 0.
    for (int k = tr.Cell - 1; k >= 0; --k)
        if (const TtvxCellInfo *prev = GetItemByLastIndex(k)) {
            along = FOwner->AlongEnd(prev->BoundingRect());
            break;
        }
    int across = 0;
    const TtvxAxisContainer *a = FOwner->AxisContainer();
    if (!a || a->AxisType() == at_Standard) {
        for (int l = FirstLevel; l < tr.Level + FirstLevel; ++l)
            across += g->Rescale(FOwner->StoredLevelSize(l));
    } else {
        const int L = a->LevelCount(), S = TreeLevelSpacing, ML = a->MeasuresLevel(), V = tr.Level;
        // A measure cell starts after every indented level: with L = 3 that is 2 * S +
        // TreeLevelSize.
        if (ACell.Data().CellProperties.Contains(pca_TreeMeasureCell))
            across = L > 0 ? (L - 1) * S + TreeLevelSize : 0;
        else
            across = ML >= 0 && ML < V ? (V - 1) * S : V * S;
        across = g->Rescale(across);
    }
    // A zero-size rectangle turns along and across into a point in the zone's orientation.
    const TRect r = FOwner->MakeRect(along, along, across, across);
    return r.TopLeft();
}

// A cell of the list keeps its level extent; a parent covers its children exactly, and one
// whose caption needs more room than they have widens them (the rest to the last one).
void TtvxCellInfos::FitCell(TtvxCellInfo &ACell, TRect ARect)
{
    TtvxSliceCustomAxisZone *z = FOwner;
    const int acrossStart = z->AcrossStart(ARect);
    const int alongStart = z->AlongStart(ARect);
    int alongEnd = z->AlongEnd(ARect);
    // The across end always comes from the cell's own extent, whatever ARect says.
    const int acrossEnd = acrossStart + AcrossExtent(ACell);
    if (!ACell.IsLastLevel()) {
        const TtvxCellRect &tr = ACell.Data().TreeRect;
        int sum = 0, spanned = 0;
        for (int k = tr.Cell; k < tr.Cell + tr.SizeCell; ++k)
            if (const TtvxCellInfo *child = GetItemByLastIndex(k)) {
                const TRect &r = child->BoundingRect();
                sum += z->AlongEnd(r) - z->AlongStart(r);
                ++spanned;
            }
        const int own = alongEnd - alongStart;
        // Children summing to at least the parent's length set its end; with own 100 and children
        // 30 and 40, d = 30 is split 15 and 15, and with three children and d = 10 it goes 3, 3,
        // 4.
        if (sum >= own || spanned == 0) {
            alongEnd = alongStart + (spanned ? sum : own);
        } else {
            const int d = own - sum, share = d / tr.SizeCell;
            for (int k = tr.Cell; k < tr.Cell + tr.SizeCell; ++k) {
                const int grow = k == tr.Cell + tr.SizeCell - 1 ? d - share * (tr.SizeCell - 1) : share;
                // The parent is excepted so its own rectangle is not moved before it is set below.
                if (grow != 0)
                    WidenLastCell(k, grow, &ACell);
            }
        }
    }
    ACell.FBoundingRect = z->MakeRect(alongStart, alongEnd, acrossStart, acrossEnd);
}

// Cells after APosition shift by ADelta, cells spanning it widen by ADelta; widening position 2 by
// 15 moves a cell at 3 and widens a parent spanning 1 to 3.
void TtvxCellInfos::WidenLastCell(int APosition, int ADelta, const TtvxCellInfo *AExcept)
{
    TtvxSliceCustomAxisZone *z = FOwner;
    for (const auto &c : FItems) {
        if (c.get() == AExcept)
            continue;
        const TtvxCellRect &tr = c->Data().TreeRect;
        const TRect r = c->BoundingRect();
        const int s = z->AlongStart(r), e = z->AlongEnd(r), as = z->AcrossStart(r), ae = z->AcrossEnd(r);
        if (tr.Cell > APosition)
            c->MoveRect(z->MakeRect(s + ADelta, e + ADelta, as, ae));
        else if (tr.Cell + tr.SizeCell - 1 >= APosition)
            c->MoveRect(z->MakeRect(s, e + ADelta, as, ae));
    }
}

// ADelta is in screen units and is unscaled first; a standard axis adds it to the last visible
// level, or does nothing when there is none.
void TtvxCellInfos::IncSize(int ADelta)
{
    TtvxSliceGrid *g = FOwner->Grid();
    const int stored = g->Unscale(ADelta);
    const TtvxAxisContainer *a = FOwner->AxisContainer();
    if (!a || a->AxisType() == at_Standard) {
        const int last = FOwner->LastVisibleLevel();
        if (last >= 0)
            FOwner->SetStoredLevelSize(last, FOwner->StoredLevelSize(last) + stored);
        return;
    }
    // The tree's level size never goes below 1.
    TreeLevelSize = std::max(1, TreeLevelSize + stored);
    FOwner->Update();
}
