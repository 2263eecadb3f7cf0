/*
 * Shows a cube's source records as a table: each row maps through GetRecordIndex to a record, and
 * each visible column entry names the field whose unique-value caption fills the cell. The cells
 * are offset by an indicator column (tool image width plus two) and a header row (one default row
 * high). HeaderHitTest maps points onto those bands, and the mouse handlers use it for sizing, hot
 * tracking, whole row or column selection and the corner's column chooser. Painting removes each
 * drawn cell from a region, so FillRest only paints what is left. RebuildColumns resets
 * FRowHeights to the current row count after the cube changes.
 */
#include "views/tvxCubeGrid.h"

#include "views/tvxFilterPopups.h"

#include "engine/tvxCube.h"
#include "engine/tvxRes.h"

#include <QGuiApplication>
#include <QRegion>

// --- construction ---

TtvxCubeDataZone::TtvxCubeDataZone(TZoneContainer *AOwner)
    : TtvxCustomDataZone(AOwner), FColumns(std::make_unique<TtvxCubeDataColumns>())
{
}

// FPopupWindow is a QPointer, so it is non-null only while the chooser still exists. Clearing both
// callbacks stops the chooser from writing FPopupWindow, repainting the corner or applying its
// checks to this destroyed zone.
TtvxCubeDataZone::~TtvxCubeDataZone()
{
    // An open chooser outlives the zone only until the grid's widgets go; it must not call back.
    if (FPopupWindow) {
        FPopupWindow->OnDestroy = nullptr;
        if (FPopupWindow->DataProvider())
            FPopupWindow->DataProvider()->OnAfterCloseUp = nullptr;
    }
}

// The cast is unchecked, so this zone may only be added to a TtvxCubeGrid.
TtvxCubeGrid *TtvxCubeDataZone::Grid() const
{
    return static_cast<TtvxCubeGrid *>(FOwner);
}

bool TtvxCubeDataZone::HasData() const
{
    return Grid()->Cube() != nullptr;
}

void TtvxCubeDataZone::RebuildColumns()
{
    // Columns are rebuilt before the virtual RebuildRows runs, so an override sees the new
    // columns. The heights are then sized to the new row count, all 0 (default); std::max keeps a
    // negative count from an override from reaching assign.
    FColumns->Update(HasData() ? Grid()->Cube() : nullptr);
    RebuildRows();
    FRowHeights.assign(size_t(std::max(0, GetRowCount())), 0);
}

// --- counts, sizes and texts ---

int TtvxCubeDataZone::GetColCount() const
{
    return FColumns->VisibleCount();
}

int TtvxCubeDataZone::GetRowCount() const
{
    const TtvxCube *cube = Grid()->Cube();
    // No cube, or a cube without a source holder, gives zero rows. HasData is checked first, so
    // the cube pointer is only dereferenced when the grid has one.
    return HasData() && cube->SourceHolder() ? cube->SourceHolder()->RecordsCount() : 0;
}

int TtvxCubeDataZone::GetColWidth(int AIndex) const
{
    const TtvxCubeDataColumn *col = ColumnAt(AIndex);
    // A null entry (index past the visible columns) or a width of 0 or less falls back to the
    // grid's default width.
    return col && col->Width > 0 ? col->Width : Grid()->DefaultColWidth();
}

int TtvxCubeDataZone::GetRowHeight(int AIndex) const
{
    // Indexes outside the stored heights, such as rows added since the last RebuildColumns, read
    // as 0 and so get the default height.
    const int h = AIndex >= 0 && AIndex < int(FRowHeights.size()) ? FRowHeights[size_t(AIndex)] : 0;
    return h > 0 ? h : Grid()->DefaultRowHeight();
}

void TtvxCubeDataZone::SetColWidth(int AIndex, int AWidth)
{
    // The width is kept on the column entry, so GetColWidth returns it later; the base class still
    // gets the call.
    if (TtvxCubeDataColumn *col = ColumnAt(AIndex))
        col->Width = AWidth;
    TtvxCustomDataZone::SetColWidth(AIndex, AWidth);
}

void TtvxCubeDataZone::SetRowHeight(int AIndex, int AHeight)
{
    // A row outside the stored vector keeps no height of its own; only the base call runs for it.
    if (AIndex >= 0 && AIndex < int(FRowHeights.size()))
        FRowHeights[size_t(AIndex)] = AHeight;
    TtvxCustomDataZone::SetRowHeight(AIndex, AHeight);
}

// A tool image and two pixels: 18 with the 16-pixel images.
int TtvxCubeDataZone::IndicatorWidth() const
{
    const TImageList *images = GetResources()->ToolImages();
    // With no image list, or a width of 0 or less, 16 is assumed, giving 18.
    return (images && images->Width() > 0 ? images->Width() : 16) + 2;
}

TPoint TtvxCubeDataZone::GetDataOffset() const
{
    // Hit testing, painting, GetPointInfo and HeightForRows all measure the data cells from this
    // point.
    return TPoint(IndicatorWidth(), Grid()->DefaultRowHeight());
}

QString TtvxCubeDataZone::GetCellText(int ACol, int ARow) const
{
    const TtvxCubeDataColumn *col = ColumnAt(ACol);
    const TtvxCube *cube = Grid()->Cube();
    // Out-of-range cells or a missing cube give an empty text. A cube without a source holder
    // makes GetRowCount 0, so the holder is never dereferenced null here.
    if (!col || !cube || ARow < 0 || ARow >= GetRowCount())
        return QString();
    return cube->SourceHolder()->GetUniqueValueCaption(GetRecordIndex(ARow), col->Field);
}

TAlignment TtvxCubeDataZone::GetCellAlignment(int ACol) const
{
    const TtvxCubeDataColumn *col = ColumnAt(ACol);
    if (!col)
        return taLeftJustify;
    const TtvxDataType t = col->Field->DataType();
    // Only string and wide-string fields are left-aligned; every other data type is right-aligned.
    return t == tvdt_String || t == tvdt_WideString ? taLeftJustify : taRightJustify;
}

// --- hit test ---

TRect TtvxCubeDataZone::GetCornerRect() const
{
    return TRect(0, 0, IndicatorWidth(), Grid()->DefaultRowHeight());
}

TtvxCubeHeaderHit TtvxCubeDataZone::HeaderHitTest(TPoint P) const
{
    const TPoint p = ZoneToClient(P);
    const TPoint off = GetDataOffset();
    // Points outside the client rect hit nothing.
    if (!ClientRect().Contains(p))
        return {};
    // The band above the data offset is the header row: left of the indicator width is the corner,
    // otherwise visible columns are walked and their widths are added up.
    if (p.Y < off.Y) {
        if (p.X < off.X)
            return {chpCorner, -1};
        int edge = off.X;
        for (int c = FFirstVisibleCol; c >= 0 && c <= GetLastVisibleCol(); ++c) {
            const int left = edge;
            edge += GetColWidth(c);
            // A point within one pixel of a column's right edge counts as sizing, not as the
            // header. For example, with column 0 at x=18 and 80 wide, its edge is 98, so x 97 to
            // 99 sizes column 0 and x=100 is column 1's header.
            if (std::abs(p.X - edge) <= 1)
                return {chpColSizing, c};
            if (p.X >= left && p.X < edge)
                return {chpColHeader, c};
        }
        // Right of the last visible column the header row hits nothing.
        return {};
    }
    // Below the header row and left of the indicator width, the rows are walked the same way, with
    // the same one-pixel sizing band.
    if (p.X < off.X) {
        int edge = off.Y;
        for (int r = FFirstVisibleRow; r >= 0 && r <= GetLastVisibleRow(); ++r) {
            const int top = edge;
            edge += GetRowHeight(r);
            if (std::abs(p.Y - edge) <= 1)
                return {chpRowSizing, r};
            if (p.Y >= top && p.Y < edge)
                return {chpRowHeader, r};
        }
    }
    // Points over data cells report chpNone.
    return {};
}

TtvxCustomDataZonePointInfo TtvxCubeDataZone::GetPointInfo(TPoint P) const
{
    const TtvxCubeHeaderHit hit = HeaderHitTest(P);
    // Sizing bands go out as kind 1 (column) or kind 2 (row) with their index. Every other header
    // part gives kind 0 and no index, so the base never treats it as a cell.
    switch (hit.Part) {
    case chpColSizing: return {1, hit.Index};
    case chpRowSizing: return {2, hit.Index};
    case chpNone: break;
    default: return {0, -1};
    }
    // A chpNone hit can still lie in a header band, past the last column or row, so both bands are
    // filtered out before the base lookup.
    const TPoint p = ZoneToClient(P);
    if (p.Y < GetDataOffset().Y || p.X < GetDataOffset().X)
        return {0, -1};
    return TtvxCustomDataZone::GetPointInfo(P);
}

// --- painting ---

TtvxThemeState TtvxCubeDataZone::HeaderState(const TtvxCubeHeaderHit &AHit, bool ASelected) const
{
    const bool hot = FHotHeader.Part == AHit.Part && FHotHeader.Index == AHit.Index;
    // The pressed look needs the hot header to have been pressed and the left button to still be
    // down now. Otherwise, hot and selected headers share the hot look.
    if (hot && FHeaderPressed && (QGuiApplication::mouseButtons() & Qt::LeftButton))
        return tsPressed;
    return hot || ASelected ? tsHot : tsNormal;
}

void TtvxCubeDataZone::ClientPaint()
{
    // Each painter subtracts what it drew from this region, and PaintRows stops once it is empty.
    QRegion rest(ClientRect().ToQRect());
    PaintHeaderRow(rest);
    PaintRows(rest);
    FillRest(rest);
}

void TtvxCubeDataZone::PaintHeaderRow(QRegion &ARest)
{
    TtvxCustomGridPainter *p = Grid()->Painter();
    const TtvxCustomGridStyles *styles = Grid()->Styles();
    TCanvas &c = Canvas();
    const TRect corner = GetCornerRect();
    p->DrawHeaderCell(c, corner, QString(), HeaderState({chpCorner, -1}, false), styles->HeaderCells(),
                      GetResources()->ToolImages(), 12);
    ARest -= QRegion(corner.ToQRect());
    const TDataRect &sel = FSelection.Rect;
    // Column headers start right of the corner and are drawn selected whenever the selection spans
    // their column, whatever rows it covers.
    int left = corner.Right;
    for (int col = FFirstVisibleCol; col >= 0 && col <= GetLastVisibleCol(); ++col) {
        const TRect r(left, 0, left + GetColWidth(col), corner.Bottom);
        const bool selected = !FSelection.IsEmpty() && col >= sel.Left && col <= sel.Right;
        const TtvxThemeState state = HeaderState({chpColHeader, col}, selected);
        p->DrawHeaderCell(c, r, ColumnAt(col)->Field->CubeFieldDisplayLabel(), state,
                          selected ? styles->HeaderCellsSelected() : styles->HeaderCells(), nullptr, -1);
        ARest -= QRegion(r.ToQRect());
        left = r.Right;
    }
    // The header band right of the last column is filled with the header-area style and removed
    // from the region, so FillRest never paints it with the data style.
    if (left < ClientWidth()) {
        const TRect filler(left, 0, ClientWidth(), corner.Bottom);
        p->DrawBody(c, filler, styles->HeaderArea());
        ARest -= QRegion(filler.ToQRect());
    }
}

void TtvxCubeDataZone::PaintRows(QRegion &ARest)
{
    TtvxCustomGridPainter *p = Grid()->Painter();
    const TtvxCustomGridStyles *styles = Grid()->Styles();
    TCanvas &c = Canvas();
    const TPoint off = GetDataOffset();
    const TDataRect &sel = FSelection.Rect;
    const bool hasSelection = !FSelection.IsEmpty();
    int top = off.Y;
    // Rows stop after the last visible one or as soon as the client area is fully covered.
    for (int row = FFirstVisibleRow; row >= 0 && row <= GetLastVisibleRow() && !ARest.isEmpty(); ++row) {
        const int h = GetRowHeight(row);
        const TRect indicator(0, top, off.X, top + h);
        const bool rowSelected = hasSelection && row >= sel.Top && row <= sel.Bottom;
        // A selected row forces the hot state, so hot tracking and the pressed look show only on
        // unselected rows.
        p->DrawHeaderCell(c, indicator, QString(), rowSelected ? tsHot : HeaderState({chpRowHeader, row}, false),
                          rowSelected ? styles->HeaderCellsSelected() : styles->HeaderCells(), nullptr, -1);
        // The indicator mark goes on the row of the selection's start cell.
        if (hasSelection && row == FSelection.Start.y)
            p->DrawRowIndicator(c, indicator, styles->HeaderCellsSelected());
        ARest -= QRegion(indicator.ToQRect());
        int left = off.X;
        for (int col = FFirstVisibleCol; col >= 0 && col <= GetLastVisibleCol(); ++col) {
            const TRect r(left, top, left + GetColWidth(col), top + h);
            TtvxThemeCellStates states = 0;
            // A cell is selected only when both its row and its column lie in the selection rect;
            // the start cell is also marked focused.
            if (hasSelection && col >= sel.Left && col <= sel.Right && rowSelected)
                states |= tcsSelected;
            if (FSelection.Start == TDataPoint{col, row})
                states |= tcsFocused;
            // The focused cell keeps the plain data style even inside the selection, so it stands
            // apart from the other selected cells.
            const bool selectedLook = (states & tcsSelected) && !(states & tcsFocused);
            p->DrawDataCell(c, r, GetCellText(col, row), GetCellAlignment(col), states,
                            selectedLook ? styles->DataCellsSelected() : styles->DataCells(), 100, nullptr, -1,
                            nullptr, nullptr);
            ARest -= QRegion(r.ToQRect());
            left = r.Right;
            if (ARest.isEmpty())
                break;
        }
        top += h;
    }
}

// What no cell covered: the header area beside the columns is drawn already, the rest
// is the zone's background.
void TtvxCubeDataZone::FillRest(const QRegion &ARest)
{
    if (ARest.isEmpty())
        return;
    TCanvas &c = Canvas();
    // The previous clip is saved and restored afterwards, so later painting is not confined to the
    // leftover region. With an existing clip, the new clip is its intersection with the leftover,
    // so nothing outside the old clip is painted.
    const bool hadClip = c.HasClip();
    const QRegion savedClip = c.ClipRegion();
    // The region is in client coordinates; the clip is kept in device ones.
    const QRegion device = ARest.translated(-c.WindowOrg().X, -c.WindowOrg().Y);
    c.SelectClipRegion(hadClip ? savedClip.intersected(device) : device);
    // The whole client rect is drawn; the clip limits it to the uncovered parts.
    Grid()->Painter()->DrawBody(c, ClientRect(), Grid()->Styles()->DataArea());
    if (hadClip)
        c.SelectClipRegion(savedClip);
    else
        c.ResetClip();
}

void TtvxCubeDataZone::InvalidateHeaders()
{
    const TPoint off = GetDataOffset();
    // The header row spans the full width and the indicator column the full height; both cover the
    // corner.
    const TRect header(0, 0, ClientWidth(), off.Y);
    const TRect indicators(0, 0, off.X, ClientHeight());
    Invalidate(false, &header, true);
    Invalidate(false, &indicators, true);
}

// --- mouse ---

void TtvxCubeDataZone::SetHotHeader(const TtvxCubeHeaderHit &AHit)
{
    // Sizing bands never become hot, so a header is not lit while the cursor is on its edge. The
    // headers are repainted only when the hot part or index actually changes.
    const TtvxCubeHeaderHit hot =
        AHit.Part == chpColSizing || AHit.Part == chpRowSizing ? TtvxCubeHeaderHit() : AHit;
    if (hot == FHotHeader)
        return;
    FHotHeader = hot;
    InvalidateHeaders();
}

void TtvxCubeDataZone::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    const TtvxCubeHeaderHit hit = HeaderHitTest(TPoint(X, Y));
    SetHotHeader(hit);
    const bool header = hit.Part == chpCorner || hit.Part == chpColHeader || hit.Part == chpRowHeader;
    // Non-header hits and buttons other than the left go to the data zone's base handling.
    if (!header || Button != mbLeft) {
        TtvxCustomDataZone::MouseDown(Button, Shift, X, Y);
        return;
    }
    // Left clicks on headers skip TtvxCustomDataZone and go straight to TtvxGridZone, so the data
    // zone's own cell handling never runs for them.
    TtvxGridZone::MouseDown(Button, Shift, X, Y);
    FHeaderPressed = true;
    InvalidateHeaders();
    switch (hit.Part) {
    case chpCorner:
        // While a chooser is open, a corner click opens no second one; the QPointer becomes null
        // once the chooser is destroyed.
        if (!FPopupWindow)
            ShowColumnChooser();
        break;
    case chpColHeader: SelectCol(hit.Index); break;
    case chpRowHeader: SelectRow(hit.Index); break;
    default: break;
    }
}

void TtvxCubeDataZone::MouseMove(TShiftState Shift, int X, int Y)
{
    // While the mouse is captured, the hot header stays as it was.
    if (!IsCaptured())
        SetHotHeader(HeaderHitTest(TPoint(X, Y)));
    TtvxCustomDataZone::MouseMove(Shift, X, Y);
}

void TtvxCubeDataZone::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    // Drops the pressed look on any button release, wherever the mouse is.
    if (FHeaderPressed) {
        FHeaderPressed = false;
        InvalidateHeaders();
    }
    TtvxCustomDataZone::MouseUp(Button, Shift, X, Y);
}

void TtvxCubeDataZone::MouseLeave()
{
    SetHotHeader({});
    TtvxCustomDataZone::MouseLeave();
}

// --- context menu ---

std::unique_ptr<TPopupMenu> TtvxCubeDataZone::CreatePopupMenu()
{
    auto menu = TtvxCustomDataZone::CreatePopupMenu();
    // The copy command goes through the grid, so the menu copies the same text as the grid's own
    // clipboard path.
    menu->Images = GetResources()->ToolImages();
    TMenuItem *copy = menu->Items().Add(GetResources()->Get(QStringLiteral("sCopy")));
    copy->ImageIndex = 24;
    copy->OnClick = [this](TMenuItem *) { Grid()->CopyToClipboard(); };
    FOwnMenuItems.push_back(copy);
    return menu;
}

void TtvxCubeDataZone::ContextPopup(int X, int Y, bool &Handled)
{
    TPoint at(X, Y);
    // From the keyboard the menu opens at the focused cell.
    if (X == -1 && Y == -1) {
        // Without a selection, the first visible cell is used. The cell's top-left corner goes
        // from client to zone coordinates, then to screen.
        const TDataPoint start = FSelection.IsEmpty() ? TDataPoint{FFirstVisibleCol, FFirstVisibleRow}
                                                      : FSelection.Start;
        at = ClientToZone(DataPointToRect(start).TopLeft());
    }
    const TPoint screen = ZoneToScreen(at);
    GetPopupMenu()->Popup(screen.X, screen.Y);
    // The event is always reported as handled, whether it came from the mouse or the keyboard.
    Handled = true;
}

// --- the column chooser ---

TtvxCubeFieldsPopup *TtvxCubeDataZone::ColumnChooser() const
{
    return FPopupWindow;
}

// A check per cube field, checked while its column shows; OK or a press outside applies the
// checks, Cancel or Escape leaves the columns as they were.
void TtvxCubeDataZone::ShowColumnChooser()
{
    auto *chooser = new TtvxCubeFieldsPopup(Grid());
    chooser->SetCube(HasData() ? Grid()->Cube() : nullptr);
    TtvxCubeFieldsDataProvider *nodes = chooser->TreeProvider();
    // Every node is shown as a check box.
    nodes->OnGetNodeKind = [](TtvxCustomNodeProvider *, TtvxNode, TtvxNodeKind &AKind) { AKind = nkCheck; };
    // Each check starts from the field's column entry: checked when that column is visible. A
    // field with no column entry starts unchecked.
    nodes->ForEach([this](TtvxCustomNodeProvider *ASender, TtvxNode ANode, void *AField) {
        const TtvxCubeDataColumn *col = FColumns->GetFieldItem(static_cast<TtvxCommonField *>(AField));
        ASender->SetNodeState(ANode, col && col->Visible ? cbChecked : cbUnchecked);
    });
    // This captures the zone; the destructor clears it, so a chooser closing later cannot reach a
    // freed zone.
    nodes->OnAfterCloseUp = [this, chooser](TtvxCustomNodeProvider *, bool ACancel) {
        if (!ACancel)
            ApplyColumnChooser(chooser);
    };
    // Clearing the pointer lets the corner open a new chooser, and the corner loses its pressed or
    // hot look on repaint.
    chooser->OnDestroy = [this](TtvxPopupWindow *) {
        FPopupWindow = nullptr;
        const TRect corner = GetCornerRect();
        Invalidate(false, &corner, true);
    };
    chooser->SetOptions(chooser->Options() | pwoShowFooter | pwoAllowResize);
    FPopupWindow = chooser;
    const TRect corner = GetCornerRect();
    // The chooser drops down from the bottom-left of the corner cell, converted from client to
    // zone to screen coordinates.
    const TPoint at = ZoneToScreen(ClientToZone(TPoint(corner.Left, corner.Bottom)));
    chooser->PopupAt(at);
}

void TtvxCubeDataZone::ApplyColumnChooser(TtvxCubeFieldsPopup *AChooser)
{
    // Fields that have no column entry are skipped; every other column becomes visible exactly
    // when its node is checked.
    AChooser->TreeProvider()->ForEach([this](TtvxCustomNodeProvider *ASender, TtvxNode ANode, void *AField) {
        if (TtvxCubeDataColumn *col = FColumns->GetFieldItem(static_cast<TtvxCommonField *>(AField)))
            col->Visible = ASender->GetNodeState(ANode) == cbChecked;
    });
    // An empty selection-change pair runs after the visibility changes. The scroll ranges and the
    // whole zone are then refreshed, since GetColCount now counts only the checked columns.
    BeginSelectionChange();
    EndSelectionChange();
    UpdateScrollBars(true, true);
    Invalidate(false, nullptr, false);
}
