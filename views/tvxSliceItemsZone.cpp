/*
 * Draws the strips of field buttons above the pivot grid and the single field list button, and
 * handles their hover, drag, width sizing and drop-down popups. The base lays buttons out left to
 * right from FFirstVisibleItem, and every rect, hit test, sizing step and popup anchor is computed
 * again from ItemRects on each call. Mouse events go through UpdateHitTest, which sets
 * FActiveIndex and FActiveClientPart; painting and MouseDown both read those two fields. The
 * region strips list a slice's fields of one region, with the measures container inserted as an
 * extra button. The field list zone always shows one button while the grid has a slice.
 */
#include "views/tvxSliceItemsZone.h"

#include "views/tvxFilterPopups.h"
#include "views/tvxPainterLooks.h"
#include "views/tvxSliceGrid.h"

#include "slice/tvxAxisContainer.h"

#include "engine/tvxRes.h"
#include "engine/tvxThemeStyle.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/ImageList.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QRegion>

// --- the strip base ---

TtvxSliceCustomItemsZone::TtvxSliceCustomItemsZone(TZoneContainer *AOwner) : TtvxSliceGridZone(AOwner)
{
    FHasFrame = false;
}

// An open popup must not call back into a zone that is gone (the grid may die first).
TtvxSliceCustomItemsZone::~TtvxSliceCustomItemsZone()
{
    if (FPopupWindow)
        FPopupWindow->OnDestroy = nullptr;
}

void TtvxSliceCustomItemsZone::SetSpacing(int Value)
{
    // An unchanged value returns early, so no relayout or repaint happens.
    if (Value == FSpacing)
        return;
    FSpacing = Value;
    Update();
}

void TtvxSliceCustomItemsZone::SetImages(TImageList *Value)
{
    FImages.Set(Value, Grid());
}

// The strips and the field list button keep their height at every zoom.
int TtvxSliceCustomItemsZone::RequiredSize() const
{
    // Example: a button theme spacing of 3, a default row height of 20 and FSpacing 2 give 6 + 20
    // + 4 = 30.
    return 2 * Grid()->Painter()->GetItemButtonThemeSpacing().cy + Grid()->DefaultRowHeight() + 2 * FSpacing;
}

int TtvxSliceCustomItemsZone::GetItemImageIndex(int AIndex)
{
    // -1 means no image unless the grid's handler sets an index.
    int index = -1;
    if (Grid()->OnGetItemImageIndex)
        Grid()->OnGetItemImageIndex(this, AIndex, index);
    return index;
}

int TtvxSliceCustomItemsZone::ShownItemWidth(int AIndex) const
{
    // A button is never drawn narrower than its caption needs: a stored width of 50 with a fit of
    // 80 shows 80.
    return std::max(GetItemWidth(AIndex), CaptionFitWidth(AIndex));
}

// The caption between the button's frame and text margins on the left and the drop-down
// arrow, the sort arrow and the image beside it; the sort arrow shows on wide buttons only.
int TtvxSliceCustomItemsZone::CaptionFitWidth(int AIndex) const
{
    // The drop-down arrow's width is measured on a probe rect 400 wide, with a height of at least
    // 16 below FSpacing, so the painter gets a usable rect even in a short zone.
    constexpr int kMargins = 8, kSortArrow = 12, kNarrowestWithSortArrow = 47, kProbeWidth = 400;
    const TtvxCustomThemeStyle *style = Grid()->Styles()->GetStyle(GetItemStyleIndex(AIndex));
    // Without a style at that index the grid's own font measures the caption.
    const QFont font = style ? style->Font()->ToQFont() : Grid()->font();
    int width = QFontMetrics(font).horizontalAdvance(GetItemCaption(AIndex)) + kMargins + FSpacing;
    const TtvxThemeButtonOptions options = GetItemOptions(AIndex);
    if (options & tboHasDropDownButton) {
        const TRect probe(0, FSpacing, kProbeWidth, std::max(ClientHeight() - FSpacing, FSpacing + 16));
        const TRect drop = Grid()->Painter()->GetDropDownButtonRect(probe, options);
        // A negative Left means the painter gives no drop-down rect, so nothing is added;
        // otherwise the added width runs from the arrow's left edge to the probe's right edge,
        // e.g. 400 - 384 + 1 = 17.
        if (drop.Left >= 0)
            width += probe.Right - drop.Left + 1;
    }
    // Example: with FSpacing 2, a caption 20 wide gives 20 + 8 + 2 = 30, plus 12 is 42, which is
    // raised to 47 + 2 = 49.
    if (options & tboHasSortArrow)
        width = std::max(width + kSortArrow, kNarrowestWithSortArrow + FSpacing);
    // Room for an image is added only when an image list and the grid's handler are both set.
    if (Images() && Grid()->OnGetItemImageIndex)
        width += Images()->Width() + 2;
    return width;
}

std::vector<TRect> TtvxSliceCustomItemsZone::ItemRects() const
{
    // Rect k belongs to item FFirstVisibleItem + k; PartAt, Sizing, DropDown and GetHintInfo rely
    // on this when they index the vector.
    std::vector<TRect> rects;
    const TRect client = ClientRect();
    int left = FSpacing;
    // The loop stops once the next left edge reaches the client's right edge, so later items get
    // no rect and cannot be hit.
    for (int i = FFirstVisibleItem; i < ItemCount() && left < client.Right; ++i) {
        // Each rect is its shown width minus FSpacing, followed by a gap of FSpacing. Example:
        // FSpacing 2 and widths 50 and 60 give rects spanning 2..50 and 52..110.
        const int w = std::max(0, ShownItemWidth(i) - FSpacing);
        TRect r(left, FSpacing, std::min(left + w, client.Right), client.Bottom - FSpacing);
        rects.push_back(r);
        left += w + FSpacing;
    }
    return rects;
}

int TtvxSliceCustomItemsZone::GetItemIndexAt(TPoint AClientPoint) const
{
    const std::vector<TRect> rects = ItemRects();
    // Points in the gaps between buttons, or past the last laid-out button, give -1.
    for (size_t i = 0; i < rects.size(); ++i)
        if (rects[i].Contains(AClientPoint))
            return FFirstVisibleItem + int(i);
    return -1;
}

void TtvxSliceCustomItemsZone::Update()
{
    TtvxSliceGridZone::Update();
    // The width sum starts at the first visible item. The right scroller is needed only when that
    // sum overflows the zone and there is more than one item; the left scroller is needed whenever
    // the strip is scrolled.
    int sum = 0;
    for (int i = FFirstVisibleItem; i < ItemCount(); ++i)
        sum += ShownItemWidth(i);
    TZoneScrollers needed = 0;
    if (sum > Width() && ItemCount() > 1)
        needed |= zsRight;
    if (FFirstVisibleItem > 0)
        needed |= zsLeft;
    // The zone repaints only when the set of needed scrollers changes.
    if (needed != FRequiredScrollers) {
        FRequiredScrollers = needed;
        Invalidate(false, nullptr, false);
    }
}

void TtvxSliceCustomItemsZone::Scroll(TZoneScroller AScroller)
{
    // Scrolling right stops at the last item, so at least one button stays in view.
    if (AScroller == zsRight && FFirstVisibleItem < ItemCount() - 1)
        ++FFirstVisibleItem;
    else if (AScroller == zsLeft && FFirstVisibleItem > 0)
        --FFirstVisibleItem;
    Update();
}

void TtvxSliceCustomItemsZone::DrawScroller(const TRect &ARect, TZoneScroller AScroller, bool AEnabled)
{
    TtvxCustomGridPainter *p = Grid()->Painter();
    p->DrawBody(Canvas(), ARect, Grid()->Styles()->HeaderArea());
    p->DrawScrollButton(Canvas(), ARect.Inflated(0, -FSpacing), AScroller == zsLeft ? tdRight : tdLeft,
                        GetScrollerState(AScroller, AEnabled));
}

// The strip's background goes first: a themed button with rounded corners leaves them to it.
void TtvxSliceCustomItemsZone::ClientPaint()
{
    TtvxSliceGrid *g = Grid();
    TtvxCustomGridPainter *p = g->Painter();
    TCanvas &c = Canvas();
    p->DrawBody(c, ClientRect(), g->Styles()->HeaderArea());
    const std::vector<TRect> rects = ItemRects();
    QRegion outlines;
    for (size_t k = 0; k < rects.size(); ++k) {
        const int i = FFirstVisibleItem + int(k);
        // The mouse buttons are read live, so a press that was released outside the zone does not
        // keep the button painted as pressed.
        const bool heldHere = FLeftDown && (QGuiApplication::mouseButtons() & Qt::LeftButton);
        // Inactive buttons are normal. The active button is pressed only while it is held on its
        // body; hovering or holding over its drop-down part leaves the body hot, and that part is
        // painted separately below.
        const TtvxThemeState state =
            i != FActiveIndex ? tsNormal : heldHere && FActiveClientPart == scpiNone ? tsPressed : tsHot;
        const TtvxThemeButtonOptions options = GetItemOptions(i);
        const TtvxCustomThemeStyle *style = g->Styles()->GetStyle(GetItemStyleIndex(i));
        p->DrawItemButton(c, rects[k], GetItemCaption(i), Images(), GetItemImageIndex(i), options, GetItemSortType(i),
                          state, style, &outlines);
        if (options & tboHasDropDownButton) {
            const TRect drop = p->GetDropDownButtonRect(rects[k], options);
            if (drop.Left >= 0 && !drop.IsEmpty())
            {
                TtvxThemeState dropState = tsNormal;
                // The drop-down part stays pressed while its popup is open (FDropDownIndex), or
                // while it is held.
                if (i == FDropDownIndex || (i == FActiveIndex && heldHere && FActiveClientPart == scpiDropDownButton))
                    dropState = tsPressed;
                else if (i == FActiveIndex && FActiveClientPart == scpiDropDownButton)
                    dropState = tsHot;
                p->DrawDropDownButton(c, style, drop, options, GetItemSortType(i), dropState);
            }
        }
    }
    // The empty text shows only when there are no items; an empty text draws nothing.
    if (ItemCount() == 0 && !GetEmptyText().isEmpty()) {
        const TtvxCustomThemeStyle *style = g->Styles()->HeaderArea();
        c.Font().Assign(*style->Font());
        c.Font().SetColor(style->TextColor());
        TRect r = ClientRect();
        p->DrawText(c, r, GetEmptyText(), DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
}

// --- mouse ---

TtvxSliceItemsZoneClientPart TtvxSliceCustomItemsZone::PartAt(int AIndex, TPoint AClientPoint) const
{
    if (AIndex < 0)
        return scpiNone;
    // AIndex must be a laid-out item; GetItemIndexAt only returns such indices.
    const TRect r = ItemRects()[size_t(AIndex - FFirstVisibleItem)];
    // The sizing grip is three pixels wide, from r.Right - 2 to r.Right.
    if (std::abs(AClientPoint.X - (r.Right - 1)) <= 1)
        return scpiXSizing;
    const TtvxThemeButtonOptions options = GetItemOptions(AIndex);
    if (options & tboHasDropDownButton) {
        // The sort arrow is no part of the drop-down button: a double click on it reverses the sort.
        TtvxCustomGridPainter *painter = Grid()->Painter();
        const TRect drop = painter->GetDropDownButtonRect(r, options);
        // Only the XP painter gives a sort arrow rect; with any other painter the whole drop-down
        // rect counts.
        auto *themed = dynamic_cast<TtvxXPGridPainter *>(painter);
        const TRect sortArrow = themed ? themed->GetSortArrowRect(drop, options) : TRect();
        const bool onSortArrow = !sortArrow.IsEmpty() && sortArrow.Contains(AClientPoint);
        if (!drop.IsEmpty() && drop.Contains(AClientPoint) && !onSortArrow)
            return scpiDropDownButton;
    }
    return scpiNone;
}

void TtvxSliceCustomItemsZone::UpdateHitTest(int X, int Y)
{
    FLastCursorPos = TPoint(X, Y);
    const TPoint client = ZoneToClient(TPoint(X, Y));
    // Buttons are hit only in the zone's body part; elsewhere the active index is -1.
    const int index = FActivePart == zpBody ? GetItemIndexAt(client) : -1;
    const TtvxSliceItemsZoneClientPart part = PartAt(index, client);
    // The zone repaints only when the hovered button or its part changes.
    if (index != FActiveIndex || part != FActiveClientPart) {
        FActiveIndex = index;
        FActiveClientPart = part;
        Invalidate(false, nullptr, false);
    }
    UpdateCursor();
}

void TtvxSliceCustomItemsZone::UpdateCursor()
{
    if (FActivePart != zpBody) {
        TtvxSliceGridZone::UpdateCursor();
        return;
    }
    FOwner->SetCursor(FActiveClientPart == scpiXSizing          ? crHSplit
                      : FActiveClientPart == scpiDropDownButton ? crHandPoint
                                                                : crDefault);
}

void TtvxSliceCustomItemsZone::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TtvxSliceGridZone::MouseDown(Button, Shift, X, Y);
    // A press while the mouse is captured is left to the base handling.
    if (IsCaptured())
        return;
    // The left press is recorded so that ClientPaint can show the held button as pressed.
    FLeftDown = Button == mbLeft;
    UpdateHitTest(X, Y);
    if (Button != mbLeft || FActiveIndex < 0)
        return;
    switch (FActiveClientPart) {
    case scpiXSizing:
        FOwner->StartSizing(this, stHorzSizing, TPoint(X, Y));
        break;
    case scpiNone:
        // A drag does not start on the press: the point and index are kept, and MouseMove starts
        // the drag once the threshold is passed. Without drag, the field list zone opens its popup
        // from any point on the button.
        if (AllowDrag()) {
            FDownPos = TPoint(X, Y);
            FDragIndex = FActiveIndex;
            CaptureMouse();
        } else if (FDropDownFromWholeSurface) {
            DropDown(FActiveIndex);
        }
        break;
    case scpiDropDownButton:
        DropDown(FActiveIndex);
        break;
    }
}

void TtvxSliceCustomItemsZone::MouseMove(TShiftState Shift, int X, int Y)
{
    TtvxSliceGridZone::MouseMove(Shift, X, Y);
    // X != -1 marks a pending press. Example: with a start-drag distance of 10, moving 11 pixels
    // on either axis starts the drag.
    if (FDownPos.X != -1) {
        const int threshold = QApplication::startDragDistance();
        if (std::abs(X - FDownPos.X) > threshold || std::abs(Y - FDownPos.Y) > threshold) {
            FDownPos = TPoint(-1, -1);
            FLeftDown = false;
            // Capture is released before the grid takes over the drag, and the pending press is
            // cleared so the drag starts only once.
            ReleaseMouse();
            Grid()->StartItemDrag(this, FDragIndex);
            return;
        }
    }
    UpdateHitTest(X, Y);
}

void TtvxSliceCustomItemsZone::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TtvxSliceGridZone::MouseUp(Button, Shift, X, Y);
    if (IsCaptured())
        ReleaseMouse();
    // A click without enough movement never starts a drag; the pending press is dropped here and
    // the pressed look is repainted away.
    FDownPos = TPoint(-1, -1);
    FLeftDown = false;
    UpdateHitTest(X, Y);
    Invalidate(false, nullptr, false);
}

void TtvxSliceCustomItemsZone::MouseLeave()
{
    TtvxSliceGridZone::MouseLeave();
    if (FActiveIndex != -1) {
        FActiveIndex = -1;
        Invalidate(false, nullptr, false);
    }
    FActiveClientPart = scpiNone;
}

void TtvxSliceCustomItemsZone::DblClick(int X, int Y)
{
    // Only the hit test is refreshed here; TtvxSliceItemsZone acts on the double click.
    UpdateHitTest(X, Y);
}

// --- width sizing ---

void TtvxSliceCustomItemsZone::BeginSizing(TSizingInfo &Info)
{
    // The button whose edge was grabbed is kept for Sizing and EndSizing.
    Info.Data = FActiveIndex;
}

void TtvxSliceCustomItemsZone::Sizing(TSizingInfo &Info)
{
    // The button keeps at least one pixel.
    const int index = int(Info.Data);
    // Sizing is clamped only for laid-out buttons, since ItemRects is indexed by offset from the
    // first visible item.
    if (index < FFirstVisibleItem || index >= ItemCount())
        return;
    const TRect r = ItemRects()[size_t(index - FFirstVisibleItem)];
    const TRect m = GetFrameRect();
    // Rects are in client coordinates and the point is in zone coordinates, hence the frame
    // offset; the edge cannot move left of the button's first pixel.
    Info.CurPoint.X = std::max(Info.CurPoint.X, r.Left + m.Left + 1);
}

void TtvxSliceCustomItemsZone::EndSizing(TSizingInfo &Info)
{
    const int index = int(Info.Data);
    if (index < 0 || index >= ItemCount())
        return;
    // The drag is converted to unscaled units: 30 pixels at a scale of 150 gives 20. The new width
    // grows from the drawn width, so a stored width of 50 with a fit of 80 and a drag of +30 at
    // 100 becomes 110.
    const int delta = MulDiv(Info.CurPoint.X - Info.StartPoint.X, 100, Grid()->Scale());
    SetItemWidth(index, std::max(GetItemWidth(index), CaptionFitWidth(index)) + delta);
    Update();
    Invalidate(false, nullptr, false);
}

// --- drop-down ---

void TtvxSliceCustomItemsZone::DropDown(int AIndex)
{
    // Only one popup is open at a time, and only a laid-out button can open one.
    if (FPopupWindow || AIndex < FFirstVisibleItem || AIndex >= ItemCount())
        return;
    FDropDownIndex = AIndex;
    const TRect r = ItemRects()[size_t(AIndex - FFirstVisibleItem)];
    const TRect m = GetFrameRect();
    // The popup opens at the button's lower left corner, in screen coordinates.
    const TPoint lowerLeft = ZoneToScreen(TPoint(r.Left + m.Left, r.Bottom + m.Top));
    TtvxPopupWindow *popup = CreateItemPopup(AIndex);
    // An item with no popup leaves no drop-down marked as pressed.
    if (!popup) {
        FDropDownIndex = -1;
        return;
    }
    FPopupWindow = popup;
    // When the popup closes it clears the zone's state; the destructor unhooks this handler if the
    // zone goes first.
    popup->OnDestroy = [this](TtvxPopupWindow *) {
        FPopupWindow = nullptr;
        FDropDownIndex = -1;
        Invalidate(false, nullptr, false);
    };
    Grid()->PreparePopupWindow(popup);
    popup->SetOptions(popup->Options() | pwoShowFooter | pwoAllowResize);
    popup->PopupAt(lowerLeft);
    Invalidate(false, nullptr, false);
}

int TtvxSliceCustomItemsZone::GetDropPosition(TPoint AClientPoint, bool &AAfter, int &AButton) const
{
    const std::vector<TRect> rects = ItemRects();
    AAfter = false;
    AButton = -1;
    for (size_t k = 0; k < rects.size(); ++k) {
        const TRect &r = rects[k];
        // The target is the first button whose right edge plus spacing lies past X, or else the
        // last one. The result is the insertion index. Example: with rects 2..50 and 52..110 and X
        // 80, the second button's midpoint is 81, so the result is FFirstVisibleItem + 1, before
        // it.
        if (AClientPoint.X < r.Right + FSpacing || k + 1 == rects.size()) {
            AButton = FFirstVisibleItem + int(k);
            AAfter = AClientPoint.X >= r.Left + r.Width() / 2;
            return AButton + (AAfter ? 1 : 0);
        }
    }
    // With no laid-out buttons the position is 0.
    return 0;
}

void TtvxSliceCustomItemsZone::GetHintInfo(TPoint P, QString &HintStr, TRect &HintRect)
{
    const int index = GetItemIndexAt(ZoneToClient(P));
    if (index < 0) {
        TtvxSliceGridZone::GetHintInfo(P, HintStr, HintRect);
        return;
    }
    HintStr = GetItemCaption(index);
    const TRect m = GetFrameRect();
    // The hint rect is moved from client to zone coordinates.
    HintRect = ItemRects()[size_t(index - FFirstVisibleItem)].Offset(m.Left, m.Top);
}

// --- the strips ---

void TtvxSliceItemsZone::SetRegion(TtvxRegionOfField Value)
{
    if (Value == FRegion)
        return;
    FRegion = Value;
    // A new region rebinds the strip to that region's field list.
    BindFields();
}

void TtvxSliceItemsZone::BindFields()
{
    const TtvxSlice *s = Grid()->Slice();
    // Without a slice the strip holds no list, and ItemCount gives 0.
    FFields = s ? s->GetFieldsOfRegion(FRegion) : nullptr;
}

void TtvxSliceItemsZone::FullUpdate()
{
    BindFields();
    // After the fields change, the first visible index is clamped to the new count; with no items
    // it becomes 0.
    FFirstVisibleItem = std::clamp(FFirstVisibleItem, 0, std::max(0, ItemCount() - 1));
    Update();
}

bool TtvxSliceItemsZone::MeasuresHere() const
{
    const TtvxSlice *s = Grid()->Slice();
    const TtvxFieldsContainer *holder = s ? s->MeasuresContainer()->Container() : nullptr;
    // The measures button belongs only to the strip whose region holds the measures container.
    return holder && holder->Region() == FRegion;
}

int TtvxSliceItemsZone::ItemCount() const
{
    if (!FFields || !Grid()->Slice())
        return 0;
    return FFields->Count() + (MeasuresHere() ? 1 : 0);
}

// A field index outside the list the strip holds gives nil: that list may not yet be the
// one its region holds (the measures position is read from the slice).
TObject *TtvxSliceItemsZone::GetItem(int AIndex) const
{
    if (AIndex < 0 || AIndex >= ItemCount())
        return nullptr;
    const TtvxSlice *s = Grid()->Slice();
    int field = AIndex;
    if (MeasuresHere()) {
        // The measures button sits at MeasuresPosition and the later fields shift by one. Example:
        // fields A and B with position 1 give A, measures, then B as field 1.
        const int p = s->MeasuresContainer()->Container()->MeasuresPosition();
        if (AIndex == p)
            return s->MeasuresContainer();
        if (AIndex > p)
            --field;
    }
    return field < FFields->Count() ? FFields->GetItem(field) : nullptr;
}

int TtvxSliceItemsZone::GetItemWidth(int AIndex) const
{
    // In the row strip, when each button matches a row header level, the width is that level's
    // size.
    if (const int level = HeaderLevelOf(AIndex); level >= 0)
        return Grid()->Slice()->YAxisContainer()->GetVisibleLevelSize(qint16(level));
    TObject *item = GetItem(AIndex);
    if (auto *m = dynamic_cast<TtvxMeasuresContainer *>(item))
        return m->CaptionWidth();
    if (auto *f = dynamic_cast<TtvxCommonFieldOfRegion *>(item))
        return f->CaptionWidth();
    return 0;
}

int TtvxSliceItemsZone::HeaderLevelOf(int AIndex) const
{
    const TtvxSlice *s = Grid()->Slice();
    if (FRegion != rf_CapYAx || !s)
        return -1;
    const TtvxAxisContainer *rows = s->YAxisContainer();
    // When the counts differ, for instance because the measures button adds one, the buttons keep
    // their own caption widths.
    if (rows->AxisType() != at_Standard || rows->VisibleLevelCount() != ItemCount())
        return -1;
    return AIndex >= 0 && AIndex < ItemCount() ? AIndex : -1;
}

// A row-strip button is as wide as the row header column below it.
int TtvxSliceItemsZone::ShownItemWidth(int AIndex) const
{
    const int level = HeaderLevelOf(AIndex);
    if (level < 0)
        return TtvxSliceCustomItemsZone::ShownItemWidth(AIndex);
    // Row-strip buttons follow the header column width and are not widened to fit their captions.
    return Grid()->Rescale(GetItemWidth(AIndex));
}

TtvxThemeButtonOptions TtvxSliceItemsZone::GetItemOptions(int AIndex) const
{
    TObject *item = GetItem(AIndex);
    if (auto *m = dynamic_cast<TtvxMeasuresContainer *>(item)) {
        // The measures button always has a drop-down, and it is marked filtered when some measures
        // are hidden.
        TtvxThemeButtonOptions o = tboHasDropDownButton;
        if (m->VisibleCount() < m->Count())
            o |= tboHasFilteredValues;
        return o;
    }
    auto *f = dynamic_cast<TtvxAxisField *>(item);
    if (!f)
        return 0;
    // Every axis field shows a sort arrow; it gets a drop-down only when its slice field supports
    // value filtering.
    TtvxThemeButtonOptions o = tboHasSortArrow;
    if (const TtvxSliceField *sf = f->SliceField()) {
        if (sf->UVFilterSupport())
            o |= tboHasDropDownButton;
        if (sf->UVFilteredValuesCount() > 0)
            o |= tboHasFilteredValues;
    }
    return o;
}

QString TtvxSliceItemsZone::GetItemCaption(int AIndex) const
{
    TObject *item = GetItem(AIndex);
    if (auto *m = dynamic_cast<TtvxMeasuresContainer *>(item))
        return m->Caption() + QStringLiteral(" (%1)").arg(m->Count());
    if (auto *f = dynamic_cast<TtvxCommonFieldOfRegion *>(item))
        return f->Caption();
    return QStringLiteral("?");
}

TtvxThemeSortType TtvxSliceItemsZone::GetItemSortType(int AIndex) const
{
    if (auto *f = dynamic_cast<TtvxAxisField *>(GetItem(AIndex)))
        return f->SortDirection() == tvsd_Asc ? tstUp : tstDown;
    return tstUnknown;
}

int TtvxSliceItemsZone::GetItemStyleIndex(int AIndex) const
{
    if (dynamic_cast<TtvxMeasuresContainer *>(GetItem(AIndex)))
        return 10;
    // The page strip's field buttons use a style index different from the other strips; measures
    // use a third.
    return FRegion == rf_Page ? 9 : 8;
}

QString TtvxSliceItemsZone::GetEmptyText() const
{
    // Only the page and column strips show a text when they are empty.
    if (FRegion == rf_Page)
        return GetResources()->Get(QStringLiteral("sFiltersRegion"));
    if (FRegion == rf_CapXAx)
        return GetResources()->Get(QStringLiteral("sColsRegion"));
    return QString();
}

void TtvxSliceItemsZone::SetItemWidth(int AIndex, int AWidth)
{
    // In a matching row strip both the header level size and the item's own caption width receive
    // the new width.
    if (const int level = HeaderLevelOf(AIndex); level >= 0)
        Grid()->Slice()->YAxisContainer()->SetVisibleLevelSize(qint16(level), qint16(AWidth));
    TObject *item = GetItem(AIndex);
    if (auto *m = dynamic_cast<TtvxMeasuresContainer *>(item))
        m->SetCaptionWidth(qint16(AWidth));
    else if (auto *f = dynamic_cast<TtvxCommonFieldOfRegion *>(item))
        f->SetCaptionWidth(qint16(AWidth));
}

TtvxPopupWindow *TtvxSliceItemsZone::CreateItemPopup(int AIndex)
{
    TObject *item = GetItem(AIndex);
    if (auto *m = dynamic_cast<TtvxMeasuresContainer *>(item)) {
        auto *popup = new TtvxMeasurePopup(Grid());
        popup->SetContainer(m);
        return popup;
    }
    auto *f = dynamic_cast<TtvxAxisField *>(item);
    // Without a slice field there is no popup, and DropDown resets its state.
    if (!f || !f->SliceField())
        return nullptr;
    auto *popup = new TtvxFilterPopup(Grid());
    popup->SetField(f->SliceField());
    return popup;
}

// A double click beside the drop-down arrow reverses an axis field's sort.
void TtvxSliceItemsZone::DblClick(int X, int Y)
{
    TtvxSliceCustomItemsZone::DblClick(X, Y);
    // A double click counts only on a button and outside its drop-down part; PartAt leaves the
    // sort arrow out of that part, so a double click on the arrow reverses the sort.
    if (FActiveIndex < 0 || FActiveClientPart == scpiDropDownButton)
        return;
    if (auto *f = dynamic_cast<TtvxAxisField *>(GetItem(FActiveIndex))) {
        f->SetSortDirection(f->SortDirection() == tvsd_Asc ? tvsd_Desc : tvsd_Asc);
        Invalidate(false, nullptr, false);
    }
}

// --- the field list button ---

TtvxSliceFieldsZone::TtvxSliceFieldsZone(TZoneContainer *AOwner) : TtvxSliceCustomItemsZone(AOwner)
{
    // Without drag, a press anywhere on the button opens the field list.
    FDropDownFromWholeSurface = true;
}

TtvxPopupWindow *TtvxSliceFieldsZone::CreateItemPopup(int)
{
    if (!Grid()->Slice())
        return nullptr;
    auto *popup = new TtvxSliceFieldsPopup(Grid());
    popup->SetSlice(Grid()->Slice());
    return popup;
}

int TtvxSliceFieldsZone::ItemCount() const
{
    // There is one button while the grid has a slice, and none otherwise.
    return Grid()->Slice() ? 1 : 0;
}

TObject *TtvxSliceFieldsZone::GetItem(int) const
{
    const TtvxSlice *s = Grid()->Slice();
    return s ? s->SliceFields() : nullptr;
}

int TtvxSliceFieldsZone::GetItemWidth(int) const
{
    return Grid()->DefaultColWidth();
}

QString TtvxSliceFieldsZone::GetItemCaption(int) const
{
    return GetResources()->Get(QStringLiteral("sFieldList"));
}
