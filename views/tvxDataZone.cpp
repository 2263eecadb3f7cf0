/*
 * Scrolling, hit-testing, selection, mouse, sizing and keyboard handling for a grid zone whose
 * cells are laid out in columns and rows starting at FFirstVisibleCol and FFirstVisibleRow. The
 * zone owns two scroll bars: a drag reports to ScrollBarScroll, which moves the first visible cell
 * and repaints, while SetFirstVisibleCol/Row go the other way, through the grid's SetScrollPos.
 * Each selection change runs between BeginSelectionChange, which clamps a stale selection to the
 * current cell range, and EndSelectionChange, which repaints the old and new rectangles and tells
 * the grid; FSaveSelection holds the selection last reported. Mouse and key handlers turn pixels
 * or keys into cells and call these steps, and Fixed marks a selection that no longer follows the
 * mouse.
 */
#include "views/tvxCustomGrid.h"

#include "slice/tvxPlainTextCells.h"

#include <QApplication>
#include <QStyle>

// --- construction ---

TtvxCustomDataZone::TtvxCustomDataZone(TZoneContainer *AOwner) : TtvxGridZone(AOwner)
{
    // Both bars start disabled; UpdateScrollBars enables one only when its axis has more cells
    // than fit.
    FHorzScroll = std::make_unique<TScrollBar>(sbHorizontal, AOwner);
    FVertScroll = std::make_unique<TScrollBar>(sbVertical, AOwner);
    for (TScrollBar *bar : {FHorzScroll.get(), FVertScroll.get()}) {
        bar->SetEnabled(false);
        // OnScroll moves the zone's own first visible cell; OnChange is left to the grid.
        bar->OnScroll = [this](TObject *s, TScrollCode code, int &pos) { ScrollBarScroll(s, code, pos); };
        bar->OnChange = [this](TObject *s) { Grid()->ScrollBarChange(s); };
    }
    ClearSelection();
}

TtvxCustomDataZone::~TtvxCustomDataZone() = default;

// The current selection becomes the last reported one before it is emptied, with no repaint or
// notification, so the next EndSelectionChange compares against what was there before.
void TtvxCustomDataZone::ClearSelection()
{
    FSaveSelection = FSelection;
    FSelection.Fixed = true;
    FSelection.Rect = TDataRect();
    FSelection.Start = TDataPoint();
}

// --- sizes ---

int TtvxCustomDataZone::GetColWidth(int) const
{
    // Every column gets the grid's default width whatever its index; SetColWidth below keeps no
    // width and only repaints.
    return Grid()->DefaultColWidth();
}

int TtvxCustomDataZone::GetRowHeight(int) const
{
    return Grid()->DefaultRowHeight();
}

void TtvxCustomDataZone::SetColWidth(int, int)
{
    Invalidate(true, nullptr, false);
}

void TtvxCustomDataZone::SetRowHeight(int, int)
{
    Invalidate(true, nullptr, false);
}

int TtvxCustomDataZone::SumColWidths(int AFrom, int ATo) const
{
    // The sum is signed: from 3 to 5 it adds the widths of columns 3 and 4, from 5 to 3 it
    // subtracts them. With widths of 64, SumColWidths(5, 3) is -128, which places a cell left of
    // the first visible one at a negative offset.
    int s = 0;
    for (int i = AFrom; i < ATo; ++i)
        s += GetColWidth(i);
    for (int i = ATo; i < AFrom; ++i)
        s -= GetColWidth(i);
    return s;
}

int TtvxCustomDataZone::SumRowHeights(int AFrom, int ATo) const
{
    int s = 0;
    for (int i = AFrom; i < ATo; ++i)
        s += GetRowHeight(i);
    for (int i = ATo; i < AFrom; ++i)
        s -= GetRowHeight(i);
    return s;
}

// --- visible range and scroll limits ---

int TtvxCustomDataZone::GetColScrollLimit() const
{
    // Widths are added from the last column backwards, and the first index at which the tail no
    // longer fits is returned. With ten columns of 64 and 200 pixels of room, the sums are 64,
    // 128, 192, 256, so the result is 6 and columns 7 to 9 fit from position 7. The result is -1
    // when every column fits.
    const int dataWidth = ClientWidth() - GetDataOffset().X;
    int sum = 0;
    for (int i = GetColCount() - 1; i >= 0; --i) {
        sum += GetColWidth(i);
        if (sum > dataWidth)
            return i;
    }
    return -1;
}

int TtvxCustomDataZone::GetRowScrollLimit() const
{
    const int dataHeight = ClientHeight() - GetDataOffset().Y;
    int sum = 0;
    for (int i = GetRowCount() - 1; i >= 0; --i) {
        sum += GetRowHeight(i);
        if (sum > dataHeight)
            return i;
    }
    return -1;
}

int TtvxCustomDataZone::GetLastVisibleCol() const
{
    // No columns gives -1, a first column past the end gives the last column, and a negative first
    // column is returned unchanged; otherwise the last partly shown column is returned.
    const int last = GetColCount() - 1;
    if (last < 0)
        return -1;
    if (FFirstVisibleCol > last)
        return last;
    if (FFirstVisibleCol < 0)
        return FFirstVisibleCol;
    return LastShown(true, false);
}

int TtvxCustomDataZone::GetLastVisibleRow() const
{
    const int last = GetRowCount() - 1;
    if (last < 0)
        return -1;
    if (FFirstVisibleRow > last)
        return FFirstVisibleRow;
    if (FFirstVisibleRow < 0)
        return FFirstVisibleRow;
    return LastShown(false, false);
}

// The last column (row) of which some part shows, or the last fully shown one.
int TtvxCustomDataZone::LastShown(bool AColumns, bool AFullyVisible) const
{
    const int count = AColumns ? GetColCount() : GetRowCount();
    int i = AColumns ? FFirstVisibleCol : FFirstVisibleRow;
    // With no cells a first index of 0 drops to -1, so the negative branch below returns at once.
    if (count == 0)
        --i;
    if (i < 0)
        return i;
    const int last = count - 1;
    const int room = AColumns ? ClientWidth() - GetDataOffset().X : ClientHeight() - GetDataOffset().Y;
    auto size = [&](int k) { return AColumns ? GetColWidth(k) : GetRowHeight(k); };
    // Sizes are added from the first visible index until the room is filled or the last cell is
    // reached. With 200 pixels and sizes of 64, the sums are 64, 128, 192, 256, giving 3 as the
    // last partly shown cell and 2 as the last fully shown one.
    int sum = size(i);
    while (sum < room && i < last) {
        ++i;
        sum += size(i);
    }
    if (AFullyVisible && sum > room)
        --i;
    return i;
}

int TtvxCustomDataZone::GetLastShownCol(bool AFullyVisible) const
{
    return LastShown(true, AFullyVisible);
}

int TtvxCustomDataZone::GetLastShownRow(bool AFullyVisible) const
{
    return LastShown(false, AFullyVisible);
}

void TtvxCustomDataZone::SetFirstVisibleCol(int Value)
{
    // The field is not written here; the change goes through the grid's SetScrollPos for the
    // matching bar.
    if (Value != FFirstVisibleCol)
        Grid()->SetScrollPos(this, FHorzScroll.get(), Value);
}

void TtvxCustomDataZone::SetFirstVisibleRow(int Value)
{
    if (Value != FFirstVisibleRow)
        Grid()->SetScrollPos(this, FVertScroll.get(), Value);
}

// --- scroll bars ---

void TtvxCustomDataZone::SetBoundingRect(const TRect &Value)
{
    const TRect oldClient = ClientBounds();
    TtvxGridZone::SetBoundingRect(Value);
    // The bars are placed again only when the client area moves or resizes, not on every call.
    if (ClientBounds() != oldClient)
        PlaceScrollBars();
}

void TtvxCustomDataZone::PlaceScrollBars()
{
    // The bar thickness comes from the application style, or 16 pixels when there is no style.
    const int extent = QApplication::style() ? QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent) : 16;
    const TRect b = FBoundingRect;
    // The vertical bar sits just right of the bounding rectangle and the horizontal bar just below
    // it; a negative height or width is clamped to 0.
    FVertScroll->SetBounds(b.Right, b.Top, extent, std::max(0, b.Height()));
    FHorzScroll->SetBounds(b.Left, b.Bottom, std::max(0, b.Width()), extent);
    if (AutoScrollBars())
        UpdateScrollBars(true, true);
}

void TtvxCustomDataZone::UpdateScrollBars(bool AHorizontal, bool AVertical)
{
    TtvxCustomGrid *g = Grid();
    if (AVertical) {
        const int limit = GetRowScrollLimit();
        if (limit >= 0) {
            FVertScroll->SetEnabled(true);
            int p;
            // If the first visible row lies more than one past the limit, for example after rows
            // went away, the view jumps straight to the limit.
            if (limit + 1 < FFirstVisibleRow) {
                // Past the end: show the last screenful directly.
                FFirstVisibleRow = limit;
                p = limit;
            } else {
                p = g->GetScrollParam(this, FVertScroll.get(), spPosition);
            }
            // The position is capped at the last visible row, and the third value passed is max(p,
            // limit + 1), so it never falls below the position passed before it. The final value
            // is the number of visible rows after the first, for example 8 when rows 4 to 12 show.
            p = std::min(p, GetLastVisibleRow());
            g->SetScrollParams(this, FVertScroll.get(), p, 0, std::max(p, limit + 1), 1,
                               GetLastVisibleRow() - FFirstVisibleRow);
        } else {
            // With every row fitting, the bar is reset to an empty range and disabled.
            g->SetScrollParams(this, FVertScroll.get(), 0, 0, 0, 1, 1);
            FVertScroll->SetEnabled(false);
        }
    }
    if (AHorizontal) {
        const int limit = GetColScrollLimit();
        if (limit >= 0) {
            FHorzScroll->SetEnabled(true);
            int p;
            if (limit + 1 < FFirstVisibleCol) {
                FFirstVisibleCol = limit;
                p = limit;
            } else {
                p = g->GetScrollParam(this, FHorzScroll.get(), spPosition);
            }
            p = std::min(p, GetLastVisibleCol());
            g->SetScrollParams(this, FHorzScroll.get(), p, 0, std::max(p, limit + 1), 1,
                               GetLastVisibleCol() - FFirstVisibleCol);
        } else {
            g->SetScrollParams(this, FHorzScroll.get(), 0, 0, 0, 1, 1);
            FHorzScroll->SetEnabled(false);
        }
    }
}

void TtvxCustomDataZone::ScrollBarScroll(TObject *Sender, TScrollCode ScrollCode, int &ScrollPos)
{
    // The sender decides the axis. The grid's Scrolled is called even when the position did not
    // change; only a real change repaints.
    if (Sender == FHorzScroll.get()) {
        if (ScrollPos != FFirstVisibleCol) {
            FFirstVisibleCol = ScrollPos;
            Invalidate(false, nullptr, false);
        }
        Grid()->Scrolled(this, false, ScrollPos, ScrollCode);
    } else if (Sender == FVertScroll.get()) {
        if (ScrollPos != FFirstVisibleRow) {
            FFirstVisibleRow = ScrollPos;
            Invalidate(false, nullptr, false);
        }
        Grid()->Scrolled(this, true, ScrollPos, ScrollCode);
    }
}

// --- points and rectangles ---

TDataPoint TtvxCustomDataZone::PointToDataPoint(TPoint P) const
{
    const TRect m = GetFrameRect();
    // P is made relative to the frame, the same coordinates DataPointToRect and SelectionToRect
    // return.
    P = TPoint(P.X - m.Left, P.Y - m.Top);
    const TPoint off = GetDataOffset();
    TDataPoint d;
    const int lastRow = GetLastVisibleRow();
    if (lastRow >= 0) {
        int top = off.Y;
        d.y = lastRow;
        // The first row whose bottom edge lies past P.Y wins, so a point above the rows maps to
        // the first visible row and a point below them maps to the last visible row.
        for (int r = FFirstVisibleRow; r <= lastRow; ++r) {
            top += GetRowHeight(r);
            if (top > P.Y) {
                d.y = r;
                break;
            }
        }
    }
    const int lastCol = GetLastVisibleCol();
    if (lastCol >= 0) {
        int left = off.X;
        d.x = lastCol;
        for (int c = FFirstVisibleCol; c <= lastCol; ++c) {
            left += GetColWidth(c);
            if (left > P.X) {
                d.x = c;
                break;
            }
        }
    }
    return d;
}

TRect TtvxCustomDataZone::DataPointToRect(TDataPoint P) const
{
    const TPoint off = GetDataOffset();
    TRect r;
    // Because the sums are signed, a cell before the first visible one gets a rectangle left of or
    // above the data offset.
    r.Left = off.X + SumColWidths(FFirstVisibleCol, P.x);
    r.Top = off.Y + SumRowHeights(FFirstVisibleRow, P.y);
    r.Right = r.Left + GetColWidth(P.x);
    r.Bottom = r.Top + GetRowHeight(P.y);
    return r;
}

TRect TtvxCustomDataZone::SelectionToRect(const TtvxGridSelection &S) const
{
    if (S.IsEmpty())
        return TRect();
    const TPoint off = GetDataOffset();
    // The selection rectangle is inclusive, hence the +1: columns 2 to 4 span from the sum up to
    // column 2 to the sum up to column 5.
    return TRect(off.X + SumColWidths(FFirstVisibleCol, S.Rect.Left), off.Y + SumRowHeights(FFirstVisibleRow, S.Rect.Top),
                 off.X + SumColWidths(FFirstVisibleCol, S.Rect.Right + 1),
                 off.Y + SumRowHeights(FFirstVisibleRow, S.Rect.Bottom + 1));
}

TtvxCustomDataZonePointInfo TtvxCustomDataZone::GetPointInfo(TPoint P) const
{
    const TRect m = GetFrameRect();
    const TPoint off = GetDataOffset();
    const int px = P.X - m.Left, py = P.Y - m.Top;
    const int lastCol = GetLastVisibleCol();
    int edge = off.X;
    // A point within one pixel of a column's right edge reports type 1 with that column, whatever
    // its height; rows are checked only when no column edge matched. The c >= 0 test skips the
    // walk when the first visible column is negative, and each walk stops at the first edge past
    // the point.
    for (int c = FFirstVisibleCol; c >= 0 && c <= lastCol; ++c) {
        edge += GetColWidth(c);
        if (std::abs(px - edge) <= 1)
            return {1, c};
        if (edge > px)
            break;
    }
    const int lastRow = GetLastVisibleRow();
    edge = off.Y;
    for (int r = FFirstVisibleRow; r >= 0 && r <= lastRow; ++r) {
        edge += GetRowHeight(r);
        if (std::abs(py - edge) <= 1)
            return {2, r};
        if (edge > py)
            break;
    }
    return {0, -1};
}

void TtvxCustomDataZone::SetPointInfo(const TtvxCustomDataZonePointInfo &Info)
{
    FPointInfo = Info;
    UpdateCursor();
}

void TtvxCustomDataZone::UpdateCursor()
{
    if (FActivePart == zpHeader || FActivePart == zpBody) {
        // In the header or body, a column edge shows the horizontal split cursor, a row edge the
        // vertical one, and any other point the default cursor; other parts use the base cursor.
        FOwner->SetCursor(FPointInfo.PointType == 1 ? crHSplit : FPointInfo.PointType == 2 ? crVSplit : crDefault);
        return;
    }
    TtvxGridZone::UpdateCursor();
}

// --- selection ---

void TtvxCustomDataZone::BeginSelectionChange()
{
    const int maxCol = GetMaxCol(), maxRow = GetMaxRow();
    TtvxGridSelection &s = FSelection;
    // A selection reaching past the current cells collapses to its clamped start cell and is
    // fixed. Start (7, 3) with 5 as the largest column becomes the single cell (5, 3).
    if (s.Start.x > maxCol || s.Start.y > maxRow || s.Last.x > maxCol || s.Last.y > maxRow) {
        s.Start.x = std::min(s.Start.x, maxCol);
        s.Start.y = std::min(s.Start.y, maxRow);
        s.Last.x = std::min(s.Last.x, maxCol);
        s.Last.y = std::min(s.Last.y, maxRow);
        s.Rect = {s.Start.x, s.Start.y, s.Start.x, s.Start.y};
        s.Last = s.Start;
        s.Fixed = true;
    }
}

void TtvxCustomDataZone::EndSelectionChange()
{
    const TRect oldRect = SelectionToRect(FSaveSelection);
    const TRect newRect = SelectionToRect(FSelection);
    // Nothing is repainted or reported when both the pixel rectangle and the start cell are
    // unchanged.
    if (oldRect == newRect && FSaveSelection.Start == FSelection.Start)
        return;
    Invalidate(false, &oldRect, true);
    if (newRect != oldRect)
        Invalidate(false, &newRect, true);
    // The old selection is copied before FSaveSelection is overwritten, so the grid is told what
    // the selection was.
    const TtvxGridSelection old = FSaveSelection;
    FSaveSelection = FSelection;
    Grid()->NotifySelectionChanged(this, old);
}

void TtvxCustomDataZone::SelectCell(int ACol, int ARow, bool AMakeVisible)
{
    BeginSelectionChange();
    // Only the upper bound is clamped; a negative column or row passes through.
    FSelection.Start = {std::min(ACol, GetMaxCol()), std::min(ARow, GetMaxRow())};
    FSelection.Rect = {FSelection.Start.x, FSelection.Start.y, FSelection.Start.x, FSelection.Start.y};
    FSelection.Last = FSelection.Start;
    FSelection.Fixed = true;
    EndSelectionChange();
    if (AMakeVisible)
        EnsureVisible(FSelection.Start);
}

void TtvxCustomDataZone::SelectCol(int ACol)
{
    SelectCols(ACol, ACol);
}

void TtvxCustomDataZone::SelectCols(int AStartCol, int AStopCol)
{
    BeginSelectionChange();
    FSelection.Start = {AStartCol, 0};
    // The column selection spans every row from 0 to the largest row.
    FSelection.Rect = {AStartCol, 0, AStopCol, GetMaxRow()};
    FSelection.Fixed = true;
    EndSelectionChange();
}

void TtvxCustomDataZone::SelectRow(int ARow)
{
    SelectRows(ARow, ARow);
}

void TtvxCustomDataZone::SelectRows(int AStartRow, int AStopRow)
{
    BeginSelectionChange();
    FSelection.Start = {0, AStartRow};
    FSelection.Rect = {0, AStartRow, GetMaxCol(), AStopRow};
    FSelection.Fixed = true;
    EndSelectionChange();
}

void TtvxCustomDataZone::SelectAll()
{
    BeginSelectionChange();
    FSelection.Start = {0, 0};
    FSelection.Rect = {0, 0, GetMaxCol(), GetMaxRow()};
    FSelection.Fixed = true;
    EndSelectionChange();
}

void TtvxCustomDataZone::EnsureVisible(int ACol, int ARow)
{
    // A cell left of the view becomes the first column; a cell right of it shifts the view by the
    // overshoot. With columns 2 to 8 showing, column 11 makes 5 the first column.
    if (ACol < FFirstVisibleCol)
        SetFirstVisibleCol(ACol);
    else if (ACol > LastVisibleCol())
        SetFirstVisibleCol(ACol + FFirstVisibleCol - LastVisibleCol());
    if (ARow < FFirstVisibleRow)
        SetFirstVisibleRow(ARow);
    else if (ARow > LastVisibleRow())
        SetFirstVisibleRow(ARow + FFirstVisibleRow - LastVisibleRow());
}

void TtvxCustomDataZone::ExtendTo(TDataPoint C)
{
    const TDataPoint s = FSelection.Start;
    // Start stays the anchor and Last the moving corner, and the rectangle spans both in any
    // direction: Start (5, 5) and C (2, 7) give columns 2 to 5 and rows 5 to 7.
    FSelection.Rect = {std::min(s.x, C.x), std::min(s.y, C.y), std::max(s.x, C.x), std::max(s.y, C.y)};
    FSelection.Last = C;
}

void TtvxCustomDataZone::SelectAt(TPoint P)
{
    BeginSelectionChange();
    // An unfixed selection lets DragExtendTo follow the mouse until a key up, a double click or a
    // fixed selection stops it.
    FSelection.Fixed = false;
    const TDataPoint C = PointToDataPoint(P);
    FSelection.Start = FSelection.Last = C;
    FSelection.Rect = {C.x, C.y, C.x, C.y};
    EndSelectionChange();
}

void TtvxCustomDataZone::ExtendToPixel(TPoint P)
{
    // With no selection, a shift click acts as a plain click.
    if (FSelection.IsEmpty()) {
        SelectAt(P);
        return;
    }
    FSelection.Fixed = false;
    DragExtendTo(P);
}

void TtvxCustomDataZone::DragExtendTo(TPoint P)
{
    // A fixed selection ignores mouse drags.
    if (FSelection.Fixed)
        return;
    const TDataPoint C = PointToDataPoint(P);
    BeginSelectionChange();
    ExtendTo(C);
    EndSelectionChange();
}

void TtvxCustomDataZone::MoveTo(int ACol, int ARow, bool AExtend)
{
    BeginSelectionChange();
    FSelection.Fixed = !AExtend;
    const TDataPoint C{ACol, ARow};
    if (AExtend) {
        ExtendTo(C);
    } else {
        FSelection.Start = FSelection.Last = C;
        FSelection.Rect = {ACol, ARow, ACol, ARow};
    }
    EndSelectionChange();
}

bool TtvxCustomDataZone::MoveBy(int DX, int DY, bool AExtend)
{
    // MoveBy leaves EndSelectionChange to its caller; KeyDown calls it once after scrolling.
    BeginSelectionChange();
    // Extending moves the free corner; a plain move starts from the anchor.
    TDataPoint pt = AExtend ? FSelection.Last : FSelection.Start;
    bool scroll = false;
    if (DX != 0) {
        // The clamp keeps the cell in range, and max(0, ...) keeps the range valid when there are
        // no columns. The result asks for a scroll when the cell leaves the fully shown area:
        // moving right from column 7 when 7 is the last fully shown column lands on 8, which
        // scrolls.
        pt.x = std::clamp(pt.x + DX, 0, std::max(0, GetMaxCol()));
        scroll = (DX > 0 && pt.x > GetLastShownCol(true)) || (DX < 0 && pt.x < FFirstVisibleCol);
    } else if (pt.x == -1) {
        pt.x = 0;
    }
    if (DY != 0) {
        pt.y = std::clamp(pt.y + DY, 0, std::max(0, GetMaxRow()));
        scroll = scroll || (DY > 0 && pt.y > GetLastShownRow(true)) || (DY < 0 && pt.y < FFirstVisibleRow);
    } else if (pt.y == -1) {
        pt.y = 0;
    }
    if (AExtend) {
        FSelection.Fixed = false;
        ExtendTo(pt);
    } else {
        FSelection.Fixed = true;
        FSelection.Start = FSelection.Last = pt;
        FSelection.Rect = {pt.x, pt.y, pt.x, pt.y};
    }
    return scroll;
}

QString TtvxCustomDataZone::GetSelectionText() const
{
    QString text;
    if (FSelection.IsEmpty())
        return text;
    // Cells are tab-separated by PlainTextLine, and every row, the last one included, ends in CR
    // LF.
    for (int r = FSelection.Rect.Top; r <= FSelection.Rect.Bottom; ++r) {
        QStringList cells;
        for (int c = FSelection.Rect.Left; c <= FSelection.Rect.Right; ++c)
            cells << GetCellText(c, r);
        // Kept in Unicode: the clipboard's single-byte format alone turns what the code page
        // lacks into "?". A text holding a tab or a line break is quoted, so that a spreadsheet
        // pasting it keeps it in its own row and column.
        text += PlainTextLine(cells) + QLatin1String("\r\n");
    }
    return text;
}

// --- mouse ---

void TtvxCustomDataZone::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    // The point info is refreshed first, so the cursor and the sizing choice below match this
    // point.
    const TtvxCustomDataZonePointInfo info = GetPointInfo(TPoint(X, Y));
    if (!(info == FPointInfo))
        SetPointInfo(info);
    TtvxGridZone::MouseDown(Button, Shift, X, Y);
    // A second button while captured, or any non-left button, goes only to the base handler.
    if (IsCaptured() || Button != mbLeft)
        return;
    CaptureMouse();
    // A click on an edge starts sizing; otherwise Shift extends the selection and a plain click
    // starts a new one.
    if (FPointInfo.PointType == 1)
        FOwner->StartSizing(this, stHorzSizing, TPoint(X, Y));
    else if (FPointInfo.PointType == 2)
        FOwner->StartSizing(this, stVertSizing, TPoint(X, Y));
    else if (Shift & ssShift)
        ExtendToPixel(TPoint(X, Y));
    else
        SelectAt(TPoint(X, Y));
}

void TtvxCustomDataZone::MouseMove(TShiftState Shift, int X, int Y)
{
    const TtvxCustomDataZonePointInfo info = GetPointInfo(TPoint(X, Y));
    if (!(info == FPointInfo))
        SetPointInfo(info);
    if (IsCaptured()) {
        // While the button is held, the selection follows the mouse.
        DragExtendTo(TPoint(X, Y));
        if (!FSelection.Fixed) {
            // Near an edge the selection drags the view along.
            const TPoint p = ZoneToClient(TPoint(X, Y));
            const TRect c = ClientRect();
            if (p.X <= c.Left + 5 && FHorzScroll->Enabled())
                FHorzScroll->SetPosition(FHorzScroll->Position() - FHorzScroll->SmallChange());
            else if (p.X >= c.Right - 5 && FHorzScroll->Enabled())
                FHorzScroll->SetPosition(FHorzScroll->Position() + FHorzScroll->SmallChange());
            if (p.Y <= c.Top + 5 && FVertScroll->Enabled())
                FVertScroll->SetPosition(FVertScroll->Position() - FVertScroll->SmallChange());
            else if (p.Y >= c.Bottom + 5 && FVertScroll->Enabled())
                FVertScroll->SetPosition(FVertScroll->Position() + FVertScroll->SmallChange());
        }
    }
    TtvxGridZone::MouseMove(Shift, X, Y);
}

void TtvxCustomDataZone::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    // The capture is released before the point info is refreshed, so the cursor matches the point
    // where the button was released.
    if (IsCaptured())
        ReleaseMouse();
    const TtvxCustomDataZonePointInfo info = GetPointInfo(TPoint(X, Y));
    if (!(info == FPointInfo))
        SetPointInfo(info);
    TtvxGridZone::MouseUp(Button, Shift, X, Y);
}

void TtvxCustomDataZone::DblClick(int, int)
{
    // The selection stops following the mouse here; no fake button-up is sent.
    if (IsCaptured())
        ReleaseMouse();
    FSelection.Fixed = true;
}

void TtvxCustomDataZone::MouseLeave()
{
    TtvxGridZone::MouseLeave();
    // A point outside the zone refreshes the point info, which resets the cursor.
    const TtvxCustomDataZonePointInfo info = GetPointInfo(TPoint(-1, -1));
    if (!(info == FPointInfo))
        SetPointInfo(info);
}

bool TtvxCustomDataZone::MouseWheel(TShiftState Shift, int WheelDelta, int X, int Y)
{
    // The base handler goes first; a disabled bar returns false so the caller may handle the
    // wheel.
    if (TtvxGridZone::MouseWheel(Shift, WheelDelta, X, Y))
        return true;
    if (!FVertScroll->Enabled())
        return false;
    const int sign = WheelDelta > 0 ? 1 : WheelDelta < 0 ? -1 : 0;
    // Each event moves by the system's wheel line count whatever its size; a positive delta
    // scrolls up.
    FVertScroll->SetPosition(FVertScroll->Position() - sign * QApplication::wheelScrollLines());
    return true;
}

// --- sizing ---

void TtvxCustomDataZone::BeginSizing(TSizingInfo &Info)
{
    // Data holds the index of the edge under the mouse, or -1, which makes Sizing and EndSizing do
    // nothing.
    Info.Data = -1;
    if (Info.ActivePart == zpHeader || Info.ActivePart == zpBody)
        Info.Data = FPointInfo.Index;
}

void TtvxCustomDataZone::Sizing(TSizingInfo &Info)
{
    if (Info.Data < 0)
        return;
    const int index = int(Info.Data);
    const TRect m = GetFrameRect();
    if (Info.SizingType == stHorzSizing) {
        const int old = GetColWidth(index);
        // The new size never drops below 1 pixel: with a width of 64, a start at 100 and the mouse
        // at 30, CurPoint.X becomes 37, which gives a width of 1. The edge also cannot pass the
        // right of the client area.
        if (old + Info.CurPoint.X - Info.StartPoint.X < 1)
            Info.CurPoint.X = Info.StartPoint.X + 1 - old;
        Info.CurPoint.X = std::min(Info.CurPoint.X, m.Left + ClientWidth());
    } else {
        const int old = GetRowHeight(index);
        if (old + Info.CurPoint.Y - Info.StartPoint.Y < 1)
            Info.CurPoint.Y = Info.StartPoint.Y + 1 - old;
        Info.CurPoint.Y = std::min(Info.CurPoint.Y, m.Top + ClientHeight());
    }
}

void TtvxCustomDataZone::EndSizing(TSizingInfo &Info)
{
    if (Info.Data < 0)
        return;
    const int index = int(Info.Data);
    if (Info.SizingType == stHorzSizing) {
        const int size = GetColWidth(index) + Info.CurPoint.X - Info.StartPoint.X;
        // ResizeSibling gives every column the new width; otherwise only the dragged one changes.
        if (Info.ResizeSibling)
            for (int i = 0; i < GetColCount(); ++i)
                SetColWidth(i, size);
        else
            SetColWidth(index, size);
    } else {
        const int size = GetRowHeight(index) + Info.CurPoint.Y - Info.StartPoint.Y;
        if (Info.ResizeSibling)
            for (int i = 0; i < GetRowCount(); ++i)
                SetRowHeight(i, size);
        else
            SetRowHeight(index, size);
    }
    // Changed sizes change the scroll limits, so the bars are recomputed.
    if (AutoScrollBars())
        UpdateScrollBars(true, true);
}

// --- keyboard ---

void TtvxCustomDataZone::KeyDown(quint16 &Key, TShiftState Shift)
{
    // Without cells every key is ignored.
    if (GetColCount() == 0 || GetRowCount() == 0)
        return;
    const bool ctrl = Shift & ssCtrl, shift = Shift & ssShift;
    TtvxCustomGrid *g = Grid();
    // c and r start at the current view and become its new first cell; the page sizes and maxima
    // come from the bars.
    int c = FFirstVisibleCol, r = FFirstVisibleRow;
    const int hpage = g->GetScrollParam(this, FHorzScroll.get(), spLargeChange);
    const int vpage = g->GetScrollParam(this, FVertScroll.get(), spLargeChange);
    const int hmax = g->GetScrollParam(this, FHorzScroll.get(), spMax);
    const int vmax = g->GetScrollParam(this, FVertScroll.get(), spMax);
    bool navigated = false;
    switch (Key) {
    case VK::LEFT:
        navigated = true;
        if (!ctrl) {
            // The view scrolls by one cell only when MoveBy reports that the cell left the fully
            // shown area; Ctrl pages by the horizontal large change.
            if (MoveBy(-1, 0, shift))
                --c;
        } else if (MoveBy(-hpage, 0, shift)) {
            c = std::max(c - hpage, 0);
        }
        break;
    case VK::RIGHT:
        navigated = true;
        if (!ctrl) {
            if (MoveBy(1, 0, shift))
                ++c;
        } else if (MoveBy(hpage, 0, shift)) {
            c = std::min(c + hpage, hmax);
        }
        break;
    case VK::UP:
        // With Ctrl held, Up, Down, Page Up and Page Down do nothing and count as no navigation.
        if (!ctrl) {
            navigated = true;
            if (MoveBy(0, -1, shift))
                --r;
        }
        break;
    case VK::DOWN:
        if (!ctrl) {
            navigated = true;
            if (MoveBy(0, 1, shift))
                ++r;
        }
        break;
    case VK::PRIOR:
        if (!ctrl) {
            navigated = true;
            if (MoveBy(0, -vpage, shift))
                r = std::max(r - vpage, 0);
        }
        break;
    case VK::NEXT:
        if (!ctrl) {
            navigated = true;
            if (MoveBy(0, vpage, shift))
                r = std::min(r + vpage, vmax);
        }
        break;
    case VK::HOME:
        navigated = true;
        if (!ctrl) {
            MoveTo(0, std::max(FSelection.Start.y, 0), shift);  // no row yet: the first
            c = 0;
        } else {
            MoveTo(0, 0, shift);
            c = 0;
            r = 0;
        }
        break;
    case VK::END:
        navigated = true;
        if (!ctrl) {
            MoveTo(GetMaxCol(), std::max(FSelection.Start.y, 0), shift);
            // End also scrolls fully to the right.
            c = hmax;
        } else {
            MoveTo(GetMaxCol(), GetMaxRow(), shift);
            c = hmax;
            r = vmax;
        }
        break;
    case VK::INSERT:
    // Ctrl+Insert and Ctrl+C both copy.
    case quint16('C'):
        if (ctrl)
            g->CopyToClipboard();
        break;
    case quint16('A'):
        if (ctrl)
            SelectAll();
        break;
    default:
        break;
    }
    // Targets are clamped to the bars' ranges, and an axis whose bar is disabled goes back to 0.
    c = FHorzScroll->Enabled() ? std::clamp(c, 0, std::max(0, hmax)) : 0;
    r = FVertScroll->Enabled() ? std::clamp(r, 0, std::max(0, vmax)) : 0;
    if (navigated && (c != FFirstVisibleCol || r != FFirstVisibleRow)) {
        // The view is set through the grid, and then the scrolled area is repainted.
        SetFirstVisibleRow(r);
        SetFirstVisibleCol(c);
        const TRect inv = GetScrollInvalidateRect();
        Invalidate(false, &inv, true);
    }
    // Only a move brings the focused cell into view; Ctrl+A and copying leave the view alone.
    if (navigated && !shift)
        EnsureVisible(FSelection.Start);
    // Every key ends here; a key that changed nothing returns early in EndSelectionChange.
    EndSelectionChange();
}

void TtvxCustomDataZone::KeyUp(quint16 &, TShiftState)
{
    // Releasing any key fixes the selection, so a later mouse drag no longer extends a keyboard
    // selection.
    FSelection.Fixed = true;
}
