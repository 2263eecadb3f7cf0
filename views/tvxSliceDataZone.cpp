/*
 * Paints and serves the data cells of the slice grid. Cell counts come from the slice and cell
 * sizes from the header zones, scaled through the grid's Rescale and Unscale. Each cell's text,
 * image index and style start from the slice's cell and can then be changed by the grid's events.
 * ClientPaint walks the visible rows and columns, gets each cell's states from the zone's
 * selection and calls DrawCell. DrawCell merges highlight rules into one scratch style and gives
 * the rules that draw themselves to the painter through a static hook. The selection is passed to
 * the slice, and dragging the left or top frame resizes the header zones.
 */
#include "views/tvxSliceDataZone.h"

#include "views/tvxDetailGrid.h"
#include "views/tvxSliceGrid.h"

#include "slice/tvxHighlights.h"
#include "slice/tvxMeasureField.h"

#include "engine/tvxRes.h"

#include <QRegion>

TtvxSliceDataZone::TtvxSliceDataZone(TZoneContainer *AOwner)
    : TtvxCustomDataZone(AOwner), FDrawStyle(std::make_unique<TtvxCustomThemeStyle>())
{
    // MeasureIndex -1 marks that no context-menu cell is held yet.
    FPopupCell.MeasureIndex = -1;
}

TtvxSliceDataZone::~TtvxSliceDataZone() = default;

TtvxSliceGrid *TtvxSliceDataZone::Grid() const
{
    // The cast relies on the zone being created inside a slice grid, as the grid's constructor
    // does.
    return static_cast<TtvxSliceGrid *>(FOwner);
}

void TtvxSliceDataZone::SetImages(TImageList *Value)
{
    FImages.Set(Value, Grid());
}

TtvxMeasureCell TtvxSliceDataZone::GetMeasureCell(int ACol, int ARow) const
{
    TtvxMeasureCell cell;
    // Without a slice, the returned cell keeps MeasureIndex -1 and otherwise default fields.
    cell.MeasureIndex = -1;
    if (const TtvxSlice *s = Grid()->Slice())
        s->GetMeasureCell(ACol, ARow, cell);
    return cell;
}

// -1 also for an index no measure has: a cell outside the data area reads as measure 0.
int TtvxSliceDataZone::SelectedMeasure() const
{
    const TtvxSlice *s = Grid()->Slice();
    // A negative Start.x means there is no focused cell.
    if (!s || FSelection.Start.x < 0)
        return -1;
    const int m = GetMeasureCell(FSelection.Start.x, FSelection.Start.y).MeasureIndex;
    return m < s->MeasuresContainer()->Count() ? m : -1;
}

// --- counts and sizes ---

int TtvxSliceDataZone::GetColCount() const
{
    const TtvxSlice *s = Grid()->Slice();
    return s ? s->ColCount() : 0;
}

int TtvxSliceDataZone::GetRowCount() const
{
    const TtvxSlice *s = Grid()->Slice();
    return s ? s->RowCount() : 0;
}

int TtvxSliceDataZone::GetColWidth(int AIndex) const
{
    TtvxSliceGrid *g = Grid();
    // The X axis zone gives the size, so data columns line up with their headers. With no slice,
    // the grid's default is shown scaled: 64 at Scale 150 gives MulDiv(64, 150, 100) = 96.
    return g->Slice() ? g->XAxisZone()->GetItemSize(AIndex) : g->Rescale(g->DefaultColWidth());
}

int TtvxSliceDataZone::GetRowHeight(int AIndex) const
{
    TtvxSliceGrid *g = Grid();
    return g->Slice() ? g->YAxisZone()->GetItemSize(AIndex) : g->Rescale(g->DefaultRowHeight());
}

void TtvxSliceDataZone::SetColWidth(int AIndex, int AWidth)
{
    TtvxSliceGrid *g = Grid();
    if (g->Slice())
        g->XAxisZone()->SetStoredItemSize(AIndex, g->Unscale(AWidth));
    TtvxCustomDataZone::SetColWidth(AIndex, AWidth);
}

void TtvxSliceDataZone::SetRowHeight(int AIndex, int AHeight)
{
    TtvxSliceGrid *g = Grid();
    if (g->Slice())
        g->YAxisZone()->SetStoredItemSize(AIndex, g->Unscale(AHeight));
    TtvxCustomDataZone::SetRowHeight(AIndex, AHeight);
}

int TtvxSliceDataZone::GetColScrollLimit() const
{
    // GetLastFirstVisibleCol calls the base version of this method by qualified name, so it does
    // not dispatch back into this override.
    return Grid() ? Grid()->GetLastFirstVisibleCol() : TtvxCustomDataZone::GetColScrollLimit();
}

int TtvxSliceDataZone::GetRowScrollLimit() const
{
    return Grid() ? Grid()->GetLastFirstVisibleRow() : TtvxCustomDataZone::GetRowScrollLimit();
}

// --- texts ---

QString TtvxSliceDataZone::GetCellText(int ACol, int ARow) const
{
    return GetCellText(GetMeasureCell(ACol, ARow));
}

QString TtvxSliceDataZone::GetCellText(const TtvxMeasureCell &ACell) const
{
    // Starts from the text the slice computed; the grid's event may replace it. The const_cast is
    // needed because the event takes a non-const zone.
    QString text = ACell.StrValue;
    if (Grid()->OnGetDataCellText)
        Grid()->OnGetDataCellText(const_cast<TtvxSliceDataZone *>(this), ACell, text);
    return text;
}

int TtvxSliceDataZone::GetCellImageIndex(const TtvxMeasureCell &ACell) const
{
    // The result stays -1, meaning no image, unless the event sets an index.
    int index = -1;
    if (Grid()->OnGetDataCellImageIndex)
        Grid()->OnGetDataCellImageIndex(const_cast<TtvxSliceDataZone *>(this), ACell, index);
    return index;
}

// The focused cell keeps the normal (or totals) look: the painter marks it.
void TtvxSliceDataZone::GetCellStyle(const TtvxMeasureCell &ACell, TtvxThemeCellStates AStates,
                                     TtvxCustomThemeStyle *AStyle) const
{
    const TtvxSliceGridStyles *styles = Grid()->SliceStyles();
    // A cell that is both selected and focused falls through to the totals or normal branch, so a
    // focused total cell gets DataCellsTotals.
    if ((AStates & tcsSelected) && !(AStates & tcsFocused))
        AStyle->Assign(styles->DataCellsSelected());
    else if (AStates & tcsTotal)
        AStyle->Assign(styles->DataCellsTotals());
    else
        AStyle->Assign(styles->DataCells());
    // The event runs after the base style is assigned, so it can override any part of it.
    if (Grid()->OnGetDataCellStyle)
        Grid()->OnGetDataCellStyle(const_cast<TtvxSliceDataZone *>(this), ACell, AStates, AStyle);
}

// --- painting ---

TtvxThemeCellStates TtvxSliceDataZone::CellStates(const TtvxMeasureCell &ACell, int ACol, int ARow) const
{
    // Selection uses the inclusive Rect: with Left 1, Right 3, Top 2, Bottom 2, cell (3,2) is
    // selected and (4,2) is not.
    TtvxThemeCellStates states = ACell.IsTotal ? tcsTotal : 0;
    if (FSelection.Start == TDataPoint{ACol, ARow})
        states |= tcsFocused;
    const TDataRect &r = FSelection.Rect;
    if (!FSelection.IsEmpty() && ACol >= r.Left && ACol <= r.Right && ARow >= r.Top && ARow <= r.Bottom)
        states |= tcsSelected;
    return states;
}

void TtvxSliceDataZone::ClientPaint()
{
    TtvxSliceGrid *g = Grid();
    const TtvxSlice *slice = g->Slice();
    if (!slice) {
        g->Painter()->DrawBody(Canvas(), ClientRect(), g->Styles()->DataArea());
        return;
    }
    // rest holds the client area not yet covered by cells. Both loops stop once it is empty, and
    // whatever remains is painted as the data area body.
    QRegion rest(ClientRect().ToQRect());
    const int lastRow = GetLastVisibleRow(), lastCol = GetLastVisibleCol();
    int top = 0;
    // The r >= 0 test keeps a negative first visible row from reaching the slice.
    for (int r = FFirstVisibleRow; r >= 0 && r <= lastRow && !rest.isEmpty(); ++r) {
        const int h = GetRowHeight(r);
        int left = 0;
        for (int c = FFirstVisibleCol; c >= 0 && c <= lastCol; ++c) {
            const int w = GetColWidth(c);
            // Cell rectangles are in client coordinates, with the first visible cell at (0,0).
            const TRect rect(left, top, left + w, top + h);
            const TtvxMeasureCell cell = GetMeasureCell(c, r);
            DrawCell(cell, CellStates(cell, c, r), rect);
            rest -= QRegion(rect.ToQRect());
            left += w;
            // This leaves only the column loop; the row loop's own isEmpty test then ends the
            // rows.
            if (rest.isEmpty())
                break;
        }
        top += h;
    }
    if (!rest.isEmpty()) {
        TCanvas &c = Canvas();
        const bool hadClip = c.HasClip();
        // The caller's clip is saved so that painting the leftover region can restore it
        // afterwards.
        const QRegion savedClip = c.ClipRegion();
        // The region is in client coordinates; the clip is kept in device ones.
        const QRegion device = rest.translated(-c.WindowOrg().X, -c.WindowOrg().Y);
        // With a clip already set, the body draws only where both the old clip and the leftover
        // area allow.
        c.SelectClipRegion(hadClip ? savedClip.intersected(device) : device);
        g->Painter()->DrawBody(c, ClientRect(), g->Styles()->DataArea());
        if (hadClip)
            c.SelectClipRegion(savedClip);
        else
            c.ResetClip();
    }
    // The placeholder text is drawn last, over the cells and the body.
    if (NeedsPlaceholder())
        DrawPlaceholder();
}

// No measure shows, or the measures stand on the filter page.
bool TtvxSliceDataZone::NeedsPlaceholder() const
{
    const TtvxSlice *slice = Grid()->Slice();
    if (!slice)
        return false;
    const TtvxMeasuresContainer *mc = slice->MeasuresContainer();
    return mc->VisibleCount() == 0 || !mc->InAxis();
}

void TtvxSliceDataZone::DrawPlaceholder()
{
    // The placeholder borrows the header area's font and colour; its text is a resource string
    // looked up by key.
    const TtvxCustomThemeStyle *style = Grid()->Styles()->HeaderArea();
    TCanvas &c = Canvas();
    c.Font().Assign(*style->Font());
    c.Font().SetColor(style->TextColor());
    TRect r = ClientRect();
    Grid()->Painter()->DrawText(c, r, GetResources()->Get(QStringLiteral("sFactsRegion")),
                                DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

void TtvxSliceDataZone::DrawCell(const TtvxMeasureCell &ACell, TtvxThemeCellStates AStates, const TRect &ARect)
{
    TtvxSliceGrid *g = Grid();
    // The event replaces all default drawing: no text, style, highlights or image are computed.
    if (g->OnDrawDataCell) {
        g->OnDrawDataCell(this, Canvas(), ARect, AStates, ACell);
        return;
    }
    // The record lives on the stack for the DrawDataCell call; ApplyHighlights fills CustomDrawn.
    TtvxHighlightHookRec hook{ACell, {}, g->Scale()};
    const QString text = GetCellText(ACell);
    // FDrawStyle is shared by every cell; GetCellStyle starts each cell with an Assign from a base
    // style.
    GetCellStyle(ACell, AStates, FDrawStyle.get());
    ApplyHighlights(ACell, FDrawStyle.get(), hook);
    const int image = GetCellImageIndex(ACell);
    // With no self-drawing rule, no hook procedure is passed, and the painter gets only the
    // pointer to the record.
    g->Painter()->DrawDataCell(Canvas(), ARect, text, ACell.Alignment, AStates, FDrawStyle.get(), g->Scale(), Images(),
                               image, hook.CustomDrawn.empty() ? TDrawDataCellHookProc() : &DrawCellHook, &hook);
}

// The conditional highlight rules of the cell's measure: rules that draw themselves go to
// the hook, the others merge their style into the cell's, later rules winning.
void TtvxSliceDataZone::ApplyHighlights(const TtvxMeasureCell &ACell, TtvxCustomThemeStyle *AStyle,
                                        TtvxHighlightHookRec &AHook) const
{
    const TtvxSlice *s = Grid()->Slice();
    const TtvxMeasuresContainer *mc = s ? s->MeasuresContainer() : nullptr;
    // Cells with no measure (-1) or an index past Count get no highlights.
    if (!mc || ACell.MeasureIndex < 0 || ACell.MeasureIndex >= mc->Count())
        return;
    ApplyHighlightRules(mc->GetMeasure(ACell.MeasureIndex)->Highlights(), ACell, AStyle, AHook.CustomDrawn);
}

// Rules that draw themselves (bars, icons) run on cells with a value only.
void TtvxSliceDataZone::DrawCellHook(void *AHookData, TtvxCustomPainter *, TCanvas &ACanvas, TRect &ARect,
                                     bool &CanDrawImage, bool &CanDrawText)
{
    const auto *hook = static_cast<TtvxHighlightHookRec *>(AHookData);
    if (hook->Cell.Value.IsEmpty() || hook->Cell.Value.IsNull())
        return;
    for (const TtvxCustomHighlight *rule : hook->CustomDrawn)
        rule->DrawValue(ACanvas, hook->Scale, ARect, &hook->Cell, CanDrawImage, CanDrawText);
}

// --- selection ---

void TtvxSliceDataZone::PassSelectionToSlice()
{
    TtvxSlice *s = Grid()->Slice();
    if (!s)
        return;
    // A Start.x of -1 clears the slice's selection; otherwise the slice gets the measure and the
    // focused column and row.
    if (FSelection.Start.x == -1)
        s->InternalSetSelected(-1, -1, -1, -1, -1);
    else
        s->InternalSetSelectedVis(SelectedMeasure(), FSelection.Start.x, FSelection.Start.y);
}

void TtvxSliceDataZone::AdjustSelectionAfterChange(bool ALoaded)
{
    TtvxGridSelection &s = FSelection;
    if (!ALoaded) {
        // After an ordinary change, the rectangle is clipped to the new extent: a Bottom of 12
        // with GetMaxRow 9 becomes 9. Start and Last are left as they are.
        s.Rect.Bottom = std::min(s.Rect.Bottom, GetMaxRow());
        s.Rect.Right = std::min(s.Rect.Right, GetMaxCol());
    } else if (GetColCount() > 0 && GetRowCount() > 0) {
        s.Start = s.Last = {0, 0};
        s.Rect = {0, 0, 0, 0};
        s.Fixed = true;
    }
}

void TtvxSliceDataZone::TransposeSelection()
{
    TtvxGridSelection &s = FSelection;
    std::swap(s.Rect.Left, s.Rect.Top);
    std::swap(s.Rect.Right, s.Rect.Bottom);
    std::swap(s.Start.x, s.Start.y);
    std::swap(s.Last.x, s.Last.y);
}

// --- mouse ---

void TtvxSliceDataZone::DblClick(int X, int Y)
{
    // The event takes precedence over the built-in details window, and the base handler runs in
    // both cases.
    const TDataPoint p = PointToDataPoint(TPoint(X, Y));
    if (Grid()->OnDataDblClick)
        Grid()->OnDataDblClick(this, p.x, p.y);
    else if (Grid()->Slice())
        ShowCellDetails(Grid()->Slice(), Grid()->PaintStyle(), TPoint(p.x, p.y), Grid()->window());
    TtvxCustomDataZone::DblClick(X, Y);
}

// The left and top frames size the header zones.
bool TtvxSliceDataZone::CanSize(TZonePart APart) const
{
    return APart == zpLeftFrame || APart == zpTopFrame;
}

void TtvxSliceDataZone::EndSizing(TSizingInfo &Info)
{
    if (Info.ActivePart == zpLeftFrame) {
        // The horizontal drag distance widens the row headers: dragging from x=100 to x=130 adds
        // 30. The top frame uses the vertical distance for the column headers' height.
        Grid()->YAxisZone()->Cells().IncSize(Info.CurPoint.X - Info.StartPoint.X);
        return;
    }
    if (Info.ActivePart == zpTopFrame) {
        Grid()->XAxisZone()->Cells().IncSize(Info.CurPoint.Y - Info.StartPoint.Y);
        return;
    }
    // Any other part is sized by the base zone.
    TtvxCustomDataZone::EndSizing(Info);
}
