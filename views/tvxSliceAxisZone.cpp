/*
 * Shared base of the grid's two header zones, with two subclasses that differ in their default
 * tree sizes and in which slice axis they show. It lays out header cells by walking the axis
 * container, keeps them in FCells until something invalidates the layout, and paints, hit-tests
 * and resizes through that cache. Item sizes and standard level sizes are stored unscaled in the
 * slice and axis container and rescaled on use, while tree axes keep their level sizes in FCells.
 * HitTestAt sets the current cell and client part; the mouse handlers then select, resize or
 * expand through the data zone and the axis container.
 */
#include "views/tvxSliceAxisZone.h"

#include "views/tvxSliceGrid.h"

#include "engine/tvxRes.h"
#include "platform/graphics/GraphUtil.h"

#include <QApplication>
#include <QGuiApplication>
#include <QRegion>

// --- construction ---

TtvxSliceCustomAxisZone::TtvxSliceCustomAxisZone(TZoneContainer *AOwner)
    : TtvxSliceGridZone(AOwner), FCells(std::make_unique<TtvxCellInfos>(this)),
      FDrawStyle(std::make_unique<TtvxCustomThemeStyle>())
{
}

TtvxSliceCustomAxisZone::~TtvxSliceCustomAxisZone() = default;

TtvxSliceXAxisZone::TtvxSliceXAxisZone(TZoneContainer *AOwner) : TtvxSliceCustomAxisZone(AOwner)
{
    const int h = static_cast<TtvxCustomGrid *>(AOwner)->DefaultRowHeight();
    // On this axis, tree levels get no spacing and are one default row tall.
    FCells->TreeLevelSpacing = 0;
    FCells->TreeLevelSize = FCells->TreeMeasureSize = h;
}

TtvxSliceYAxisZone::TtvxSliceYAxisZone(TZoneContainer *AOwner) : TtvxSliceCustomAxisZone(AOwner)
{
    const int w = static_cast<TtvxCustomGrid *>(AOwner)->DefaultColWidth();
    // On this axis, tree levels are spaced by 20 and are one default column wide.
    FCells->TreeLevelSpacing = 20;
    FCells->TreeLevelSize = FCells->TreeMeasureSize = w;
}

TtvxAxisContainer *TtvxSliceXAxisZone::AxisContainer() const
{
    const TtvxSlice *s = Grid()->Slice();
    return s ? s->XAxisContainer() : nullptr;
}

TtvxAxisContainer *TtvxSliceYAxisZone::AxisContainer() const
{
    const TtvxSlice *s = Grid()->Slice();
    return s ? s->YAxisContainer() : nullptr;
}

// --- stored sizes: the slice keeps them unscaled ---

namespace {
// The slice stores sizes in 16 bits.
qint16 StoredSize(int AValue)
{
    // Negative sizes become 0, and anything over 32767, the qint16 maximum, is cut. For example,
    // 40000 stores 32767.
    return qint16(std::clamp(AValue, 0, 32767));
}
} // namespace

int TtvxSliceCustomAxisZone::StoredItemSize(int AItem) const
{
    const TtvxSlice *s = Grid()->Slice();
    // Without a slice, the grid default stands for every item.
    if (!s)
        return IsColumnZone() ? Grid()->DefaultColWidth() : Grid()->DefaultRowHeight();
    return IsColumnZone() ? s->GetColWidth(AItem) : s->GetRowHeight(AItem);
}

void TtvxSliceCustomAxisZone::SetStoredItemSize(int AItem, int Value)
{
    TtvxSlice *s = Grid()->Slice();
    if (!s)
        return;
    const qint16 v = StoredSize(Value);
    IsColumnZone() ? s->SetColWidth(AItem, v) : s->SetRowHeight(AItem, v);
}

// One size for every column or row, additional totals included.
void TtvxSliceCustomAxisZone::SetStoredItemSizes(int Value)
{
    TtvxSlice *s = Grid()->Slice();
    if (!s)
        return;
    const qint16 v = StoredSize(Value);
    IsColumnZone() ? s->SetColsWidth(v) : s->SetRowsHeight(v);
}

int TtvxSliceCustomAxisZone::StoredLevelSize(int AVisibleLevel) const
{
    const TtvxAxisContainer *a = AxisContainer();
    if (!a)
        return IsColumnZone() ? Grid()->DefaultRowHeight() : Grid()->DefaultColWidth();
    return a->GetVisibleLevelSize(qint16(AVisibleLevel));
}

void TtvxSliceCustomAxisZone::SetStoredLevelSize(int AVisibleLevel, int Value)
{
    if (TtvxAxisContainer *a = AxisContainer())
        a->SetVisibleLevelSize(qint16(AVisibleLevel), StoredSize(Value));
}

// --- properties ---

void TtvxSliceCustomAxisZone::SetFirstVisibleItem(int Value)
{
    if (Value == FFirstVisibleItem)
        return;
    FFirstVisibleItem = Value;
    // Scrolling moves every cell, so the layout is dropped, together with the current cell that
    // points into it.
    FCells->SetValid(false);
    FCurrentCellInfo = nullptr;
    Invalidate(false, nullptr, false);
}

void TtvxSliceCustomAxisZone::SetFirstVisibleLevel(int Value)
{
    if (Value == FFirstVisibleLevel)
        return;
    FFirstVisibleLevel = Value;
    Invalidate(false, nullptr, false);
}

int TtvxSliceCustomAxisZone::LastVisibleLevel() const
{
    const TtvxAxisContainer *a = AxisContainer();
    // -1 with no axis, so loops up to this level run zero times.
    return a ? a->VisibleLevelCount() - 1 : -1;
}

int TtvxSliceCustomAxisZone::LastVisibleItem() const
{
    const TtvxAxisContainer *a = AxisContainer();
    if (!a)
        return -1;
    int last;
    // A valid layout gives the exact count. Otherwise the count is estimated from the default
    // size: for example, width 300 and columns 64 wide give first + 4. The result is capped at the
    // last visible node.
    if (FCells->Valid())
        last = FFirstVisibleItem + FCells->LastIndicesCount() - 1;
    else if (IsColumnZone())
        last = FFirstVisibleItem + ClientWidth() / std::max(1, Grid()->DefaultColWidth());
    else
        last = FFirstVisibleItem + ClientHeight() / std::max(1, Grid()->DefaultRowHeight());
    return std::min(last, a->VisibleNodeCount() - 1);
}

int TtvxSliceCustomAxisZone::RequiredSize() const
{
    const TtvxSliceGrid *g = Grid();
    const TtvxAxisContainer *a = AxisContainer();
    int size = 0;
    // A tree axis needs one level size, the spacing for each further level, and a measure size
    // when measures sit on the axis. With 3 levels, spacing 20, level and measure sizes 64, that
    // gives 64 + (40 + 64) before rescaling.
    if (a && a->AxisType() == at_Tree) {
        const int levels = a->LevelCount();
        if (levels >= 1)
            size += g->Rescale(FCells->TreeLevelSize);
        size += g->Rescale(std::max(0, levels - 1) * FCells->TreeLevelSpacing +
                           (a->MeasuresLevel() >= 0 ? FCells->TreeMeasureSize : 0));
    } else if (a) {
        // A standard axis adds up every visible level's stored size, rescaled.
        for (int l = 0; l <= LastVisibleLevel(); ++l)
            size += g->Rescale(StoredLevelSize(l));
    }
    // A zero total, as with no axis, falls back to one default row or column height. Otherwise the
    // frame width is added on both sides.
    if (size != 0)
        return size + 2 * (IsColumnZone() ? GetFrameWidth().Y : GetFrameWidth().X);
    return g->Rescale(IsColumnZone() ? g->DefaultRowHeight() : g->DefaultColWidth());
}

void TtvxSliceCustomAxisZone::SetAutoSize(bool Value)
{
    if (Value == FAutoSize)
        return;
    FAutoSize = Value;
    Update();
}

void TtvxSliceCustomAxisZone::SetAutoSizeConstraint(int Value)
{
    if (Value == FAutoSizeConstraint)
        return;
    FAutoSizeConstraint = Value;
    // The constraint only affects layout while auto size is on, so only then is the zone
    // repainted.
    if (FAutoSize)
        Invalidate(false, nullptr, false);
}

void TtvxSliceCustomAxisZone::SetImages(TImageList *Value)
{
    FImages.Set(Value, Grid());
}

void TtvxSliceCustomAxisZone::AssignTo(TtvxSliceCustomAxisZone *Dest) const
{
    Dest->SetAutoSizeConstraint(FAutoSizeConstraint);
    // The constraint is set first, so that turning auto size on lays out with the new constraint
    // already in place.
    Dest->SetAutoSize(FAutoSize);
}

void TtvxSliceCustomAxisZone::Update()
{
    FCells->SetValid(false);
    // The current cell points into the cache, so it is cleared with the cache.
    FCurrentCellInfo = nullptr;
    TtvxSliceGridZone::Update();
}

void TtvxSliceCustomAxisZone::SetBoundingRect(const TRect &Value)
{
    const TRect old = ClientBounds();
    TtvxSliceGridZone::SetBoundingRect(Value);
    // Scroll bars are updated only when the client area really changed size or place.
    if (ClientBounds() != old)
        Grid()->UpdateScrollBars(IsColumnZone(), !IsColumnZone());
}

// --- sizes for the data zone ---

int TtvxSliceCustomAxisZone::GetItemSize(int AItem) const
{
    // Items in the cached layout report their drawn size, which auto size may have grown. All
    // other items fall back to their stored size, rescaled.
    if (FCells->Valid() && AItem >= FFirstVisibleItem && AItem < FFirstVisibleItem + FCells->LastIndicesCount())
        if (const TtvxCellInfo *c = FCells->GetItemByLastIndex(AItem - FFirstVisibleItem)) {
            const TRect &r = c->BoundingRect();
            return AlongEnd(r) - AlongStart(r);
        }
    return Grid()->Rescale(StoredItemSize(AItem));
}

int TtvxSliceCustomAxisZone::GetItemAtPos(int APos) const
{
    // Returns the first laid-out item whose far edge reaches APos, or -1 when none does.
    for (int k = 0; k < FCells->LastIndicesCount(); ++k)
        if (const TtvxCellInfo *c = FCells->GetItemByLastIndex(k); c && AlongEnd(c->BoundingRect()) >= APos)
            return FFirstVisibleItem + k;
    return -1;
}

// Sizes in stored units: a resize adds its movement, converted to stored units, to them.
int TtvxSliceCustomAxisZone::GetCellSize(const TtvxCellInfo *ACellInfo, TtvxSlicAxisZoneClientPart ASizeType) const
{
    if (!ACellInfo)
        return 0;
    const TtvxAxisContainer *a = AxisContainer();
    // True when the sizing runs along the items, that is X sizing in a column zone or Y sizing in
    // a row zone. That size is an item's width or height; the other kind is a level's size.
    const bool alongType = (ASizeType == scpXSizing) == IsColumnZone();
    if (alongType)
        return Grid()->Unscale(GetItemSize(GetItemAtPos(AlongEnd(ACellInfo->BoundingRect()))));
    const TtvxCellRect &tr = ACellInfo->Data().TreeRect;
    if (!a || a->AxisType() == at_Standard)
        return StoredLevelSize(tr.Level + std::max<int>(tr.SizeLevel, 1) - 1);
    // On a tree axis, every measure cell shares one size and every other cell shares the level
    // size.
    return ACellInfo->Data().CellProperties.Contains(pca_TreeMeasureCell) ? FCells->TreeMeasureSize
                                                                           : FCells->TreeLevelSize;
}

void TtvxSliceCustomAxisZone::SetCellSize(const TtvxCellInfo *ACellInfo, TtvxSlicAxisZoneClientPart ASizeType,
                                          int Value)
{
    TtvxAxisContainer *a = AxisContainer();
    if (!a)
        return;
    TtvxSlice *slice = Grid()->Slice();
    const bool alongType = (ASizeType == scpXSizing) == IsColumnZone();
    if (alongType) {
        if (ACellInfo)
            SetStoredItemSize(GetItemAtPos(AlongEnd(ACellInfo->BoundingRect())), Value);
        else
            SetStoredItemSizes(Value);
        return;
    }
    if (a->AxisType() == at_Standard) {
        if (ACellInfo) {
            const TtvxCellRect &tr = ACellInfo->Data().TreeRect;
            SetStoredLevelSize(tr.Level + std::max<int>(tr.SizeLevel, 1) - 1, Value);
            return;
        }
        // Every visible level gets the new size inside a single slice update.
        slice->BeginUpdate();
        for (int l = 0; l <= LastVisibleLevel(); ++l)
            SetStoredLevelSize(l, Value);
        slice->EndUpdate();
        return;
    }
    if (!ACellInfo)
        return;
    // A double click passes 0, which puts a tree cell back to the grid default.
    if (Value == 0)
        Value = IsColumnZone() ? Grid()->DefaultRowHeight() : Grid()->DefaultColWidth();
    if (ACellInfo->Data().CellProperties.Contains(pca_TreeMeasureCell))
        FCells->TreeMeasureSize = Value;
    else
        FCells->TreeLevelSize = Value;
    // Tree sizes live in FCells, so the zone re-lays itself out.
    Update();
}

// --- layout ---

void TtvxSliceCustomAxisZone::EnsureLayout()
{
    // The layout is built lazily and only when an axis exists.
    if (FCells->Valid() || !AxisContainer())
        return;
    FCurrentCellInfo = nullptr;
    LayoutCells(*FCells, FFirstVisibleItem, true);
}

void TtvxSliceCustomAxisZone::LayoutCells(TtvxCellInfos &AList, int AFirstCell, bool AStopAtEdge)
{
    const TtvxAxisContainer *a = AxisContainer();
    AList.Clear();
    AList.FirstLevel = FFirstVisibleLevel;
    AList.LastLevel = LastVisibleLevel();
    AList.FirstCell = AFirstCell;
    AList.LastCell = a->VisibleNodeCount() - 1;
    int stopCell = -1;
    // The callback returns true to end the walk. stopCell is then the absolute last item of the
    // header that reached the edge: with first cell 10, a header at Cell 3 spanning 2 gives 14.
    a->TraverseAxis(
        qint16(AList.FirstLevel), qint16(AList.LastLevel),
        [&](const TtvxAxisContainer *, const TtvxSliceDrawHeader &h) {
            const bool stop = PlaceCell(AList, h, AStopAtEdge);
            if (stop)
                stopCell = AFirstCell + h.TreeRect.Cell + std::max(h.TreeRect.SizeCell, 1) - 1;
            return stop;
        },
        AFirstCell);
    // Cut-off parents are added only on standard axes, and only when the walk stopped at the edge.
    if (stopCell >= 0 && a->AxisType() == at_Standard)
        AddMissingParents(AList, stopCell);
    AList.SetValid(true);
}

// Places one delivered header cell; true once the cells reach the zone's far edge.
bool TtvxSliceCustomAxisZone::PlaceCell(TtvxCellInfos &AList, const TtvxSliceDrawHeader &AData, bool AStopAtEdge)
{
    TtvxCellInfo *c = AList.AddCell(AData);
    TSize size = c->GraphicSize();
    if (FAutoSize) {
        // Auto size can only grow a cell beyond its graphic size, never shrink it.
        const TSize m = MeasureHeaderCell(*c, !IsColumnZone());
        size = TSize(std::max(m.cx, size.cx), std::max(m.cy, size.cy));
    }
    const TPoint start = AList.GetStartPointFor(*c);
    c->SetBoundingRect(TRect(start.X, start.Y, start.X + size.cx, start.Y + size.cy));
    TRect r = c->BoundingRect();
    // Last-level column headers stretch down to the client bottom, so no gap shows below the
    // deepest header row.
    if (IsColumnZone() && c->IsLastLevel() && r.Bottom < ClientHeight()) {
        r.Bottom = ClientHeight();
        c->MoveRect(r);
    }
    // The end is exclusive, so +1 means the cell reaches the last pixel. With an extent of 300, a
    // cell ending at 299 stops the walk.
    return AStopAtEdge && AlongEnd(c->BoundingRect()) + 1 >= ClientExtentAlong();
}

// The header walk delivers a parent after its children, so one that goes on past the far
// edge never came: ask for the levels that have no cell over the last shown position and
// place their headers cut at that position.
void TtvxSliceCustomAxisZone::AddMissingParents(TtvxCellInfos &AList, int AStopCell)
{
    // last is counted from the first laid-out item, like each cell's TreeRect.Cell. Levels in
    // TreeRect are likewise relative to FirstLevel.
    const int last = AStopCell - AList.FirstCell;
    std::vector<int> missing;
    std::vector<int> startOf;  // where the missing header begins among the laid-out positions
    for (int l = AList.FirstLevel; l <= AList.LastLevel; ++l) {
        bool covered = false;
        int start = 0;
        for (int i = 0; i < AList.Count(); ++i) {
            const TtvxCellRect &tr = AList[i]->Data().TreeRect;
            // Skips cells not on level l. A cell covers relative levels from Level up to Level +
            // SizeLevel − 1.
            if (tr.Level > l - AList.FirstLevel || tr.Level + tr.SizeLevel <= l - AList.FirstLevel)
                continue;
            // A level is covered when some cell spans the last position. Otherwise start becomes
            // the end of the furthest cell ending before it: with cells 0–2 and 3–4 and last 7,
            // start is 5 and the cut header covers 5 to 7.
            if (last >= tr.Cell && last < tr.Cell + tr.SizeCell)
                covered = true;
            else if (tr.Cell + tr.SizeCell <= last)
                start = std::max(start, tr.Cell + tr.SizeCell);
        }
        if (!covered) {
            missing.push_back(l);
            startOf.push_back(start);
        }
    }
    if (missing.empty())
        return;
    size_t found = 0;
    // The walk starts at AStopCell, so only headers beginning there (Cell 0) are used, one per
    // missing level, and the walk ends once all of them are found.
    AxisContainer()->TraverseAxis(
        qint16(missing.front()), qint16(missing.back()),
        [&](const TtvxAxisContainer *, const TtvxSliceDrawHeader &h) {
            if (h.TreeRect.Cell != 0) // counted from AStopCell
                return false;
            const auto it = std::find(missing.begin(), missing.end(), h.TreeRect.Level + AList.FirstLevel);
            if (it == missing.end())
                return false;
            TtvxSliceDrawHeader cut = h;
            const int start = startOf[size_t(it - missing.begin())];
            cut.TreeRect.Cell = start;
            cut.TreeRect.SizeCell = last - start + 1;
            // Placed without the edge test, since the walk has already passed the edge.
            PlaceCell(AList, cut, false);
            return ++found == missing.size();
        },
        AStopCell);
}

int TtvxSliceCustomAxisZone::GetLastScrollItem(int AScrollLimit)
{
    const TtvxAxisContainer *a = AxisContainer();
    // Without auto size, or with no axis, the scroll limit is returned unchanged.
    if (!FAutoSize || !a)
        return AScrollLimit;
    const int count = a->VisibleNodeCount();
    if (count == 0 || LastVisibleLevel() < 0)
        return AScrollLimit;
    // When the cached layout already reaches the last node, the limit stands.
    if (FCells->Valid() && FFirstVisibleItem + FCells->LastIndicesCount() >= count)
        return AScrollLimit;
    // A throw-away layout with the zone's tree sizes, so the zone's own cache is left untouched.
    TtvxCellInfos temp(this);
    temp.TreeLevelSpacing = FCells->TreeLevelSpacing;
    temp.TreeLevelSize = FCells->TreeLevelSize;
    temp.TreeMeasureSize = FCells->TreeMeasureSize;
    const int from = std::max(AScrollLimit, 0);
    LayoutCells(temp, from, false);
    const int extent = ClientExtentAlong();
    int sum = 0;
    // Adds sizes from the last laid-out item backwards, and the item that first pushes the sum
    // past the extent decides the result. With extent 300 and sizes 120, 100, 90 from the end, the
    // third from the end gives 310 and is returned. If everything fits, the result is from − 1.
    for (int k = temp.LastIndicesCount() - 1; k >= 0; --k) {
        const TtvxCellInfo *c = temp.GetItemByLastIndex(k);
        if (!c)
            continue;
        sum += AlongEnd(c->BoundingRect()) - AlongStart(c->BoundingRect());
        if (sum > extent)
            return from + k;
    }
    return from - 1;
}

// --- selection ---

void TtvxSliceCustomAxisZone::SelectCellRange(const TtvxCellInfo &ACell)
{
    TtvxSliceDataZone *d = Grid()->DataZone();
    // TreeRect.Cell counts from the first visible item: with first 10, a cell at Cell 2 spanning 3
    // selects 12 to 14.
    const int first = FFirstVisibleItem + ACell.Data().TreeRect.Cell;
    const int last = first + std::max(ACell.Data().TreeRect.SizeCell, 1) - 1;
    if (IsColumnZone())
        d->SelectCols(first, last);
    else
        d->SelectRows(first, last);
}

bool TtvxSliceCustomAxisZone::IsCellSelected(const TtvxCellInfo &ACell) const
{
    const TtvxGridSelection sel = Grid()->GetSelection();
    // A column zone tests the selection's columns, a row zone its rows. A negative start returns
    // false.
    const int lo = IsColumnZone() ? sel.Rect.Left : sel.Rect.Top;
    const int hi = IsColumnZone() ? sel.Rect.Right : sel.Rect.Bottom;
    const TtvxAxisContainer *a = AxisContainer();
    if (lo < 0 || !a)
        return false;
    const TtvxVisibleAxisNodes *vis = a->VisibleAxisNodes();
    const TtvxSliceDrawHeader &d = ACell.Data();
    const bool measuresHere = a->MeasuresLevel() >= 0;
    const int count = a->VisibleNodeCount();
    auto matches = [&](int c) {
        if (c < lo || c > hi || c < 0 || c >= count)
            return false;
        // With measures on this axis, a cell tied to a measure matches only positions of that
        // measure.
        if (measuresHere && d.MeasureIndex != -1 && vis->MeasureIndex(c) != d.MeasureIndex)
            return false;
        // A last-level cell matches by node index and additional total.
        if (ACell.IsLastLevel())
            return vis->Index(c) == d.Cell && vis->AdditionalTotalIndex(c) == d.TotalIndex;
        int level = d.TreeRect.Level;
        // Levels at or past the measure level are moved down one before the lookup, so the measure
        // level is left out of the count.
        if (measuresHere && level >= a->MeasuresLevel())
            --level;
        if (a->GetIndexOfTotalInLevel(vis->Index(c), qint16(level)) != d.Cell)
            return false;
        // Total cells must also match the position's total index.
        return !ACell.IsTotal() || vis->AdditionalTotalIndex(c) == d.TotalIndex;
    };
    const int first = FFirstVisibleItem + d.TreeRect.Cell;
    const int last = first + std::max(d.TreeRect.SizeCell, 1) - 1;
    // Only the part of the cell's span that overlaps the selection is tested.
    for (int c = std::max(first, lo); c <= std::min(last, hi); ++c)
        if (matches(c))
            return true;
    if (ACell.IsLastLevel())
        return false;
    // A parent cut at the zone's edges also stands for its children out of sight: they
    // follow one another, so walk out from the cut while they do.
    auto isChild = [&](int c) {
        if (c < 0 || c >= count)
            return false;
        int level = d.TreeRect.Level;
        if (measuresHere && level >= a->MeasuresLevel())
            --level;
        return a->GetIndexOfTotalInLevel(vis->Index(c), qint16(level)) == d.Cell;
    };
    // Walks outward only while positions stay inside the selection and still belong to this
    // parent.
    for (int c = first - 1; c >= lo && isChild(c); --c)
        if (matches(c))
            return true;
    for (int c = last + 1; c <= hi && isChild(c); ++c)
        if (matches(c))
            return true;
    return false;
}

void TtvxSliceCustomAxisZone::UpdateSelectionLook()
{
    if (!FCells->Valid())
        return;
    for (int i = 0; i < FCells->Count(); ++i) {
        const TtvxCellInfo *c = FCells->GetItem(i);
        // Only cells whose selected look changed are repainted, and DrawHeaderCell stores the new
        // flag.
        if (IsCellSelected(*c) != c->IsSelected())
            InvalidateCell(c);
    }
}

// --- painting ---

TtvxThemeState TtvxSliceCustomAxisZone::CellState(const TtvxCellInfo &ACell) const
{
    // A cell looks pressed only while it is current and the left button is down.
    return &ACell == FCurrentCellInfo && FLeftButtonDown ? tsPressed : tsNormal;
}

void TtvxSliceCustomAxisZone::PrepareCellLook(const TtvxCellInfo &ACell, TtvxThemeState AState, QString &AText,
                                              int &AImageIndex)
{
    TtvxSliceGrid *g = Grid();
    AText = ACell.Data().Text;
    if (g->OnGetAxisCellText)
        g->OnGetAxisCellText(this, ACell, AText);
    // FDrawStyle is filled from the grid's selected or normal header style, and the style handler
    // then adjusts FDrawStyle.
    FDrawStyle->Assign(ACell.IsSelected() ? g->Styles()->HeaderCellsSelected() : g->Styles()->HeaderCells());
    if (g->OnGetAxisCellStyle)
        g->OnGetAxisCellStyle(this, ACell, AState, FDrawStyle.get());
    AImageIndex = -1;
    if (g->OnGetAxisCellImageIndex)
        g->OnGetAxisCellImageIndex(this, ACell, AImageIndex);
}

void TtvxSliceCustomAxisZone::DrawHeaderCell(TtvxCellInfo &ACell)
{
    TtvxSliceGrid *g = Grid();
    TtvxThemeState state = CellState(ACell);
    ACell.SetIsSelected(IsCellSelected(ACell));
    // Selected cells draw hot unless they are pressed.
    if (ACell.IsSelected() && state == tsNormal)
        state = tsHot;
    // A draw handler replaces the drawing entirely, so the cell's button positions are left as
    // they were.
    if (g->OnDrawAxisCell) {
        g->OnDrawAxisCell(this, Canvas(), state, ACell);
        return;
    }
    QString text;
    int image = -1;
    PrepareCellLook(ACell, state, text, image);
    TPoint tree, hier;
    g->Painter()->DrawAxisCell(Canvas(), ACell.BoundingRect(), text, PaintPropertiesOf(ACell.Data().CellProperties),
                               ACell.Data().Alignment, state, FDrawStyle.get(), g->Scale(), tree, hier, Images(), image,
                               !FAutoSize);
    // The painter reports where the tree and hierarchy buttons are, and HitTestAt tests against
    // them.
    ACell.SetButtonPositions(tree, hier);
}

TSize TtvxSliceCustomAxisZone::MeasureHeaderCell(const TtvxCellInfo &ACell, bool AGrowInHeight)
{
    TtvxSliceGrid *g = Grid();
    TSize size = ACell.GraphicSize();
    if (g->OnMeasureAxisCell) {
        // A measure handler's size is used as given.
        g->OnMeasureAxisCell(this, Canvas(), tsNormal, ACell, AGrowInHeight, size);
        return size;
    }
    QString text;
    int image = -1;
    PrepareCellLook(ACell, tsNormal, text, image);
    return g->Painter()->MeasureAxisCell(Canvas(), size, text, PaintPropertiesOf(ACell.Data().CellProperties),
                                         ACell.Data().Alignment, tsNormal, FDrawStyle.get(), g->Scale(), AGrowInHeight,
                                         Images(), image);
}

void TtvxSliceCustomAxisZone::ClientPaint()
{
    TtvxSliceGrid *g = Grid();
    TCanvas &c = Canvas();
    if (!AxisContainer()) {
        g->Painter()->DrawBody(c, ClientRect(), g->Styles()->HeaderCells());
        return;
    }
    // The layout is built before painting, so FCells is valid below.
    EnsureLayout();
    QRegion rest(ClientRect().ToQRect());
    for (int i = 0; i < FCells->Count(); ++i) {
        TtvxCellInfo *cell = FCells->GetItem(i);
        DrawHeaderCell(*cell);
        rest -= QRegion(cell->BoundingRect().ToQRect());
    }
    // The body is drawn only where no cell lies. The clip becomes that leftover area in device
    // coordinates, intersected with any clip already set, and the old clip is restored afterwards.
    if (!rest.isEmpty()) {
        const bool hadClip = c.HasClip();
        const QRegion savedClip = c.ClipRegion();
        const QRegion device = rest.translated(-c.WindowOrg().X, -c.WindowOrg().Y);
        c.SelectClipRegion(hadClip ? savedClip.intersected(device) : device);
        g->Painter()->DrawBody(c, ClientRect(), g->Styles()->HeaderCells());
        if (hadClip)
            c.SelectClipRegion(savedClip);
        else
            c.ResetClip();
    }
    if (FCells->Count() == 0 && !IsColumnZone()) {
        // An empty row axis invites fields, the text reading upwards.
        const TtvxCustomThemeStyle *style = g->Styles()->HeaderArea();
        c.Font().Assign(*style->Font());
        c.Font().SetColor(style->TextColor());
        const QString text = GetResources()->Get(QStringLiteral("sRowsRegion"));
        const TSize ext = c.TextExtent(text);
        // With a 90° font the text reads upwards, so ext.cy is its width on screen and ext.cx its
        // height. This starting point centres it.
        DrawRotatedText(c, CreateRotatedFont(c, 90), (ClientWidth() - ext.cy) / 2, (ClientHeight() + ext.cx) / 2,
                        text);
    }
    // The cache may just have been rebuilt, so the last cursor position is tested again, unless
    // this zone is the one being resized.
    if (FOwner->Sizing().ActiveZone != this)
        HitTestAt(FLastCursorPos);
}

void TtvxSliceCustomAxisZone::InvalidateCell(const TtvxCellInfo *ACell)
{
    // A null cell is ignored.
    if (ACell)
        Invalidate(false, &ACell->BoundingRect(), true);
}

// --- hit test ---

void TtvxSliceCustomAxisZone::SetCurrentCell(TtvxCellInfo *ACell)
{
    if (ACell == FCurrentCellInfo)
        return;
    // Both the old and the new current cell are repainted.
    InvalidateCell(FCurrentCellInfo);
    FCurrentCellInfo = ACell;
    InvalidateCell(ACell);
}

void TtvxSliceCustomAxisZone::SetActiveClientPart(TtvxSlicAxisZoneClientPart APart)
{
    if (APart == FActiveClientPart)
        return;
    FActiveClientPart = APart;
    UpdateCursor();
}

void TtvxSliceCustomAxisZone::HitTestAt(TPoint P)
{
    FLastCursorPos = P;
    // Without a layout, no cell can be found, so the current cell and client part are dropped.
    if (!FCells->Valid()) {
        FCurrentCellInfo = nullptr;
        SetActiveClientPart(scpNone);
        return;
    }
    TtvxCellInfo *cell = FCells->FindByPosition(P);
    TtvxSlicAxisZoneClientPart part = scpNone;
    if (cell) {
        const TRect r = cell->BoundingRect();
        auto inButton = [&](TPoint pos) { return pos.X >= 0 && Bounds(pos.X, pos.Y, 9, 9).Contains(P); };
        // A cell's last pixel column sizes that cell. Its first two pixels size the neighbour
        // found two pixels further left, and give no part at the zone edge; rows work the same
        // way. Buttons are 9 by 9 at the positions the painter reported, and a negative X means
        // the cell has no button.
        if (P.X == r.Right - 1) {
            part = scpXSizing;
        } else if (P.X < r.Left + 2) {
            cell = FCells->FindByPosition(TPoint(P.X - 2, P.Y));
            part = cell ? scpXSizing : scpNone;
        } else if (P.Y == r.Bottom - 1) {
            part = scpYSizing;
        } else if (P.Y < r.Top + 2) {
            cell = FCells->FindByPosition(TPoint(P.X, P.Y - 2));
            part = cell ? scpYSizing : scpNone;
        } else if (inButton(cell->TreeButtonPos())) {
            part = scpTreeButton;
        } else if (inButton(cell->HierButtonPos())) {
            part = scpHierButton;
        }
    }
    SetCurrentCell(cell);
    SetActiveClientPart(part);
}

void TtvxSliceCustomAxisZone::UpdateCursor()
{
    if (FActivePart != zpBody) {
        TtvxSliceGridZone::UpdateCursor();
        return;
    }
    switch (FActiveClientPart) {
    case scpXSizing: FOwner->SetCursor(crHSplit); break;
    case scpYSizing: FOwner->SetCursor(crVSplit); break;
    case scpTreeButton:
    case scpHierButton: FOwner->SetCursor(crHandPoint); break;
    default: FOwner->SetCursor(crDefault); break;
    }
}

bool TtvxSliceCustomAxisZone::CanSize(TZonePart APart) const
{
    // A column zone resizes through its bottom frame, a row zone through its right frame.
    return APart == (IsColumnZone() ? zpBottomFrame : zpRightFrame);
}

// --- mouse ---

void TtvxSliceCustomAxisZone::MouseMove(TShiftState Shift, int X, int Y)
{
    TtvxSliceGridZone::MouseMove(Shift, X, Y);
    HitTestAt(ZoneToClient(TPoint(X, Y)));
}

void TtvxSliceCustomAxisZone::MouseLeave()
{
    TtvxSliceGridZone::MouseLeave();
    // (-1, -1) lies in no cell, which clears the hover.
    HitTestAt(TPoint(-1, -1));
}

void TtvxSliceCustomAxisZone::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TtvxSliceGridZone::MouseDown(Button, Shift, X, Y);
    if (IsCaptured())
        return;
    const TPoint p = ZoneToClient(TPoint(X, Y));
    HitTestAt(p);
    // Repaints the current cell so its pressed look shows.
    InvalidateCell(FCurrentCellInfo);
    if (Button != mbLeft || FActivePart != zpBody)
        return;
    FLeftButtonDown = true;
    switch (FActiveClientPart) {
    case scpNone:
        // A click on a cell's body selects the whole span of items it covers.
        if (FCurrentCellInfo)
            SelectCellRange(*FCurrentCellInfo);
        break;
    case scpXSizing: FOwner->StartSizing(this, stHorzSizing, TPoint(X, Y)); break;
    case scpYSizing: FOwner->StartSizing(this, stVertSizing, TPoint(X, Y)); break;
    default: break;
    }
}

void TtvxSliceCustomAxisZone::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TtvxSliceGridZone::MouseUp(Button, Shift, X, Y);
    FLeftButtonDown = false;
    HitTestAt(ZoneToClient(TPoint(X, Y)));
    InvalidateCell(FCurrentCellInfo);
    if (Button != mbLeft || FActivePart != zpBody || !FCurrentCellInfo)
        return;
    const TtvxCellInfo cell = *FCurrentCellInfo;  // the change below lays the cells out anew
    if (FActiveClientPart == scpTreeButton) {
        // Ctrl toggles the whole level rather than one node.
        ToggleExpanded(cell, Shift & ssCtrl);
    } else if (FActiveClientPart == scpHierButton) {
        const TtvxSliceDrawHeader &d = cell.Data();
        // The hierarchy button flips the group between expanded and collapsed.
        if (d.CellProperties.Contains(pca_GExpanded))
            AxisContainer()->SetExpandedGroup(d.TreeRect.Level, d.NodeIndex, d.MeasureIndex, false);
        else if (d.CellProperties.Contains(pca_GCollapsed))
            AxisContainer()->SetExpandedGroup(d.TreeRect.Level, d.NodeIndex, d.MeasureIndex, true);
    }
}

void TtvxSliceCustomAxisZone::ToggleExpanded(const TtvxCellInfo &ACell, bool ACtrl)
{
    TtvxAxisContainer *a = AxisContainer();
    const TtvxSliceDrawHeader &d = ACell.Data();
    // A grand total cell is toggled on level -1. A collapsed cell passes true, which expands it.
    const qint16 level = d.CellProperties.Contains(pca_GrandTotal) ? qint16(-1) : d.TreeRect.Level;
    const bool collapsed = d.CellProperties.Contains(pca_Collapsed);
    if (ACtrl)
        a->SetExpandedLevel(level, collapsed);
    else
        a->SetExpanded(level, d.NodeIndex, d.MeasureIndex, collapsed);
}

void TtvxSliceCustomAxisZone::DblClick(int X, int Y)
{
    HitTestAt(ZoneToClient(TPoint(X, Y)));
    if (!FCurrentCellInfo)
        return;
    InvalidateCell(FCurrentCellInfo);
    const TtvxCellInfo cell = *FCurrentCellInfo;
    switch (FActiveClientPart) {
    case scpNone:
        // Only expandable cells toggle. Ctrl is read from the keyboard, because a double click
        // carries no shift state.
        if (cell.Data().CellProperties.Contains(pca_Expanded) || cell.Data().CellProperties.Contains(pca_Collapsed))
            ToggleExpanded(cell, QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier);
        break;
    case scpXSizing:
    case scpYSizing:
        SetCellSize(&cell, FActiveClientPart, 0);  // back to the default size
        break;
    default:
        break;
    }
}

bool TtvxSliceCustomAxisZone::MouseWheel(TShiftState Shift, int WheelDelta, int X, int Y)
{
    if (TtvxSliceGridZone::MouseWheel(Shift, WheelDelta, X, Y))
        return true;
    TScrollBar *bar = Grid()->GetAxisScrollBar(this);
    if (!bar || !bar->Enabled())
        return false;
    // Only the wheel's direction counts: any positive delta scrolls by the system's wheel line
    // count, whatever its size.
    const int sign = WheelDelta > 0 ? 1 : WheelDelta < 0 ? -1 : 0;
    Grid()->SetScrollPos(Grid()->DataZone(), bar, bar->Position() - sign * QApplication::wheelScrollLines());
    return true;
}

void TtvxSliceCustomAxisZone::GetHintInfo(TPoint P, QString &HintStr, TRect &HintRect)
{
    const TPoint c = ZoneToClient(P);
    const TtvxCellInfo *cell = FActivePart == zpBody && FCells->Valid() ? FCells->FindByPosition(c) : nullptr;
    if (!cell) {
        TtvxSliceGridZone::GetHintInfo(P, HintStr, HintRect);
        return;
    }
    HintStr = cell->Data().Text;
    const TRect m = GetFrameRect();
    // The cell rect is moved from client to zone coordinates by the frame's offset.
    HintRect = cell->BoundingRect().Offset(m.Left, m.Top);
}

// --- resizing ---

void TtvxSliceCustomAxisZone::BeginSizing(TSizingInfo &Info)
{
    FSizingCell.reset();
    if (Info.ActivePart == zpBody && FCurrentCellInfo) {
        // A copy kept apart from FCells, which EndSizing reads once the drag ends.
        FSizingCell = std::make_unique<TtvxCellInfo>(nullptr);
        FSizingCell->Assign(*FCurrentCellInfo);
    }
}

void TtvxSliceCustomAxisZone::Sizing(TSizingInfo &Info)
{
    const TRect m = GetFrameRect();
    if (FSizingCell) {
        const TRect r = FSizingCell->BoundingRect().Offset(m.Left, m.Top);
        // A cell cannot shrink below one pixel, because the point is held past the cell's start.
        if (Info.SizingType == stHorzSizing)
            Info.CurPoint.X = std::max(Info.CurPoint.X, r.Left + 1);
        else
            Info.CurPoint.Y = std::max(Info.CurPoint.Y, r.Top + 1);
        return;
    }
    // The frame: the deepest level keeps a pixel.
    const int last = LastVisibleLevel();
    // A frame drag can shrink the zone by at most the last level's size less one pixel: a 20-pixel
    // level lets the point move 19 back.
    const int extent = last >= 0 ? Grid()->Rescale(StoredLevelSize(last)) : 1;
    if (Info.SizingType == stHorzSizing)
        Info.CurPoint.X = std::max(Info.CurPoint.X, Info.StartPoint.X - extent + 1);
    else
        Info.CurPoint.Y = std::max(Info.CurPoint.Y, Info.StartPoint.Y - extent + 1);
}

void TtvxSliceCustomAxisZone::EndSizing(TSizingInfo &Info)
{
    const int moved = Info.SizingType == stHorzSizing ? Info.CurPoint.X - Info.StartPoint.X
                                                      : Info.CurPoint.Y - Info.StartPoint.Y;
    // A frame drag passes the pixel movement to FCells.
    if (Info.ActivePart == zpRightFrame || Info.ActivePart == zpBottomFrame) {
        FCells->IncSize(moved);
        return;
    }
    if (!FSizingCell)
        return;
    // Moved out of FSizingCell, so the copy is freed when this method returns and no cell stays
    // behind for the next drag.
    const std::unique_ptr<TtvxCellInfo> copy = std::move(FSizingCell);
    const TtvxSlicAxisZoneClientPart type = Info.SizingType == stHorzSizing ? scpXSizing : scpYSizing;
    // Resizing a sibling passes no cell, which sizes every item or level at once. The new size is
    // the cell's stored size plus the movement converted by Unscale.
    SetCellSize(Info.ResizeSibling ? nullptr : copy.get(), type, GetCellSize(copy.get(), type) + Grid()->Unscale(moved));
}

void TtvxSliceCustomAxisZone::GetSizingLine(TSizingInfo &Info)
{
    TtvxSliceGridZone::GetSizingLine(Info);
    if (!FSizingCell)
        return;
    // A column width (row height) guide runs on over the data cells.
    const TtvxSliceDataZone *d = Grid()->DataZone();
    // The guide for a column width or row height runs on over the data zone.
    if (IsColumnZone() && Info.SizingType == stHorzSizing)
        Info.DrawStop.Y += d->Height();
    else if (!IsColumnZone() && Info.SizingType == stVertSizing)
        Info.DrawStop.X += d->Width();
}
