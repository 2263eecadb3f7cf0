/*
 * Drag and drop of the field buttons on the slice grid. StartItemDrag paints the button into an
 * image and a black-inside-outline mask. It then fills the reused drag item with the strip and
 * button index and starts the zone drag. GetItem looks up the dragged object from that strip and
 * index each time it is asked. DragOver asks ZoneAcceptsDrag about the zone under the mouse and
 * moves the drop marker. The marker only invalidates its old and new rectangles; AfterPaint draws
 * it while it is active. DragDrop hides the marker before anything else, then inserts, adds or
 * removes the field according to the zone it landed on.
 */
#include "views/tvxSliceGridDrag.h"

#include "views/tvxFieldEditor.h"
#include "views/tvxPopupWindow.h"
#include "views/tvxSliceGrid.h"

#include "engine/tvxRes.h"

#include <QPainter>

// --- drag item ---

TtvxSliceGridDragItem::TtvxSliceGridDragItem(TtvxSliceGrid *AGrid) : TtvxCustomDragItem(AGrid) {}

// A call made while a drag is running is ignored, so the running drag keeps its strip and index.
// The index and strip are stored before the base InitDrag so that GetItem can already answer while
// the drag starts.
void TtvxSliceGridDragItem::InitDrag(TBitmap *ItemBitmap, TBitmap *ItemMask, int AItemIndex,
                                     TtvxSliceCustomItemsZone *AItemsZone)
{
    if (InDrag())
        return;
    FItemIndex = AItemIndex;
    FItemsZone = AItemsZone;
    TtvxCustomDragItem::InitDrag(ItemBitmap, ItemMask);
}

// Resolved from the strip on every call, so an item that the strip no longer holds at that index
// is not returned from a stale pointer. Gives null when no strip was set.
TObject *TtvxSliceGridDragItem::GetItem()
{
    return FItemsZone ? FItemsZone->GetItem(FItemIndex) : nullptr;
}

// --- drop marker ---

namespace {
// An arrow pointing down (the upper glyph) or up (the lower one) on a transparent square.
QImage arrowGlyph(bool ADown)
{
    // Row r of the glyph spans x = r to 8 - r, giving widths 9, 7, 5, 3 and 1. The down arrow puts
    // the 9-wide row at y = 2 and the tip at y = 6. The up arrow puts the wide row at y = 6 and
    // the tip at y = 2.
    const int side = 9;
    QImage img(side, side, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    for (int row = 0; row < 5; ++row) {
        const int y = ADown ? 2 + row : side - 3 - row;
        for (int x = row; x < side - row; ++x)
            img.setPixel(x, y, qRgb(0, 0, 0));
    }
    return img;
}
} // namespace

TtvxSliceGridPointer::TtvxSliceGridPointer(TtvxSliceGrid *AOwner) : FOwner(AOwner)
{
    // GlyphSize reads the height of FGlyph[0], which is 9. Both glyphs must keep the same side,
    // because Redraw places the lower arrow by that same size.
    FGlyph[0] = arrowGlyph(true);
    FGlyph[1] = arrowGlyph(false);
}

void TtvxSliceGridPointer::BeginDrag()
{
    // A cleared rectangle keeps the first DragTo from invalidating an area the marker no longer
    // covers.
    FPaintRect = TRect();
    FActive = true;
}

void TtvxSliceGridPointer::DragTo(const TRect &ARect, TtvxDropPosition APosition, bool AFullRect)
{
    // In full mode the marker takes the whole rectangle plus one glyph height above and below. In
    // bar mode it is a glyph-wide column centred on the gap. Example with g = 9 and ARect (100,
    // 20, 180, 40) before: x = 99, giving r = (95, 11, 104, 49). The top is clamped at 0.
    const int g = GlyphSize();
    TRect r;
    if (AFullRect) {
        r = TRect(ARect.Left, ARect.Top - g, ARect.Right, ARect.Bottom + g);
    } else {
        const int x = APosition == tvdpBefore ? ARect.Left - 1 : ARect.Right;
        r = TRect(x - g / 2, std::max(0, ARect.Top - g), x - g / 2 + g, ARect.Bottom + g);
    }
    if (!FActive)
        BeginDrag();
    // An unchanged marker is not repainted, which keeps repeated drag-over events from
    // invalidating the same area again and again.
    if (r == FPaintRect && AFullRect == FFullRect)
        return;
    // The old area is invalidated before FPaintRect is replaced, so the next paint erases it. The
    // new area is invalidated last, so AfterPaint draws the marker there.
    Restore();
    FPaintRect = r;
    FFullRect = AFullRect;
    FOwner->InvalidateRect(FPaintRect, false);
}

void TtvxSliceGridPointer::EndDrag()
{
    // Repeated calls do nothing. Restore runs while FPaintRect still holds the last area, so that
    // area is repainted without the marker; only then is the rectangle cleared.
    if (!FActive)
        return;
    FActive = false;
    Restore();
    FPaintRect = TRect();
}

void TtvxSliceGridPointer::Restore()
{
    if (!FPaintRect.IsEmpty())
        FOwner->InvalidateRect(FPaintRect, false);
}

void TtvxSliceGridPointer::Redraw(TCanvas &ACanvas)
{
    // The upper arrow sits at the top and the lower arrow at the bottom, both centred on the
    // rectangle's middle. Between them comes a frame in full mode, or a vertical line at the
    // centre otherwise. The pen's width and colour are restored afterwards so later painting on
    // the canvas is unaffected.
    if (FPaintRect.IsEmpty())
        return;
    const int g = GlyphSize();
    const TRect &r = FPaintRect;
    const int savedWidth = ACanvas.Pen().Width;
    const TColor savedColor = ACanvas.Pen().Color;
    ACanvas.Pen().Width = 2;
    ACanvas.Pen().Color = clBlack;
    const int cx = r.Left + r.Width() / 2;
    ACanvas.Draw(cx - g / 2, r.Top, FGlyph[0]);
    ACanvas.Draw(cx - g / 2, r.Bottom - g, FGlyph[1]);
    if (FFullRect) {
        // The frame runs between the two arrows and is inset by one pixel at the sides. Its lines
        // end at Right - 1 and Bottom - 1 so they stay inside the area that was invalidated.
        const TRect frame(r.Left + 1, r.Top + g, r.Right - 1, r.Bottom - g);
        ACanvas.MoveTo(frame.Left, frame.Top);
        ACanvas.LineTo(frame.Right - 1, frame.Top);
        ACanvas.LineTo(frame.Right - 1, frame.Bottom - 1);
        ACanvas.LineTo(frame.Left, frame.Bottom - 1);
        ACanvas.LineTo(frame.Left, frame.Top);
    } else {
        ACanvas.MoveTo(cx, r.Top + g);
        ACanvas.LineTo(cx, r.Bottom - g);
    }
    ACanvas.Pen().Width = savedWidth;
    ACanvas.Pen().Color = savedColor;
}

// --- the grid: popups and the field list ---

void TtvxSliceGrid::PreparePopupWindow(TtvxPopupWindow *APopup)
{
    // A null popup is ignored. The popup takes the grid's font and paint style, and grid styles 1,
    // 5 and 6 go into its style slots 0, 1 and 2. OptionsChanged comes last so the popup reacts
    // once to all of them.
    if (!APopup)
        return;
    APopup->Font().Assign(Font());
    APopup->SetPaintStyle(PaintStyle());
    APopup->Styles()->SetStyle(0, FStyles->GetStyle(1));
    APopup->Styles()->SetStyle(1, FStyles->GetStyle(5));
    APopup->Styles()->SetStyle(2, FStyles->GetStyle(6));
    APopup->OptionsChanged();
}

void TtvxSliceGrid::ShowFieldsEditor()
{
    // Created once with the grid as owner and kept afterwards. The slice is set again on every
    // show so the editor follows the grid's current slice.
    if (!FFieldEditor)
        FFieldEditor = new TtvxFieldEditor(this);
    FFieldEditor->SetSlice(FSlice);
    FFieldEditor->Show();
}

void TtvxSliceGrid::HideFieldsEditor()
{
    if (FFieldEditor)
        FFieldEditor->Hide();
}

// --- the grid: drag and drop ---

void TtvxSliceGrid::StartItemDrag(TtvxSliceCustomItemsZone *AZone, int AIndex)
{
    // One drag item is created lazily and reused for every later drag.
    if (!FDragItem)
        FDragItem = std::make_unique<TtvxSliceGridDragItem>(this);
    // The drag image: the button as drawn, and a mask that is black inside its outline.
    const int w = std::max(1, AZone->ShownItemWidth(AIndex));
    // The image is the button's shown width by the strip's height less its spacing above and
    // below; both sides are at least 1 so the bitmaps are never empty.
    const int h = std::max(1, AZone->ClientHeight() - 2 * AZone->Spacing());
    TBitmap image(w, h);
    QRegion outline;
    const TtvxCustomThemeStyle *style = FStyles->GetStyle(AZone->GetItemStyleIndex(AIndex));
    Painter()->DrawItemButton(image.Canvas(), TRect(0, 0, w, h), AZone->GetItemCaption(AIndex), AZone->Images(),
                              AZone->GetItemImageIndex(AIndex), AZone->GetItemOptions(AIndex),
                              AZone->GetItemSortType(AIndex), tsNormal, style, &outline);
    // The mask starts white, and black is filled only inside the outline DrawItemButton returned.
    // An empty outline makes the whole rectangle black.
    QImage maskImage(w, h, QImage::Format_RGB32);
    maskImage.fill(Qt::white);
    {
        // The QPainter lives in its own block so it has finished with maskImage before the image
        // is turned into a bitmap.
        QPainter p(&maskImage);
        p.setClipRegion(outline.isEmpty() ? QRegion(0, 0, w, h) : outline);
        p.fillRect(0, 0, w, h, Qt::black);
    }
    TBitmap mask(maskImage);
    // InitDrag runs before BeginZoneDrag so GetItem already finds the item when the drag machinery
    // asks for it.
    FDragItem->InitDrag(&image, &mask, AIndex, AZone);
    BeginZoneDrag(FDragItem.get());
}

bool TtvxSliceGrid::ZoneAcceptsDrag(TZone *AZone, TObject *AItem) const
{
    // The field strips and the header zones take the measures button, an axis field, a slice
    // field, or a measure bound to a slice field. The data zone also takes a null item, which
    // DragDrop turns into a counter measure. The field list takes only axis fields and measures,
    // which it removes. Every other zone refuses.
    auto *measure = dynamic_cast<TtvxMeasureField *>(AItem);
    const bool axisField = dynamic_cast<TtvxAxisField *>(AItem) != nullptr;
    const bool sliceField = dynamic_cast<TtvxSliceField *>(AItem) != nullptr;
    if (AZone == FXDimsZone || AZone == FYDimsZone || AZone == FPageDimsZone || AZone == FXAxisZone ||
        AZone == FYAxisZone)
        return dynamic_cast<TtvxMeasuresContainer *>(AItem) || axisField || sliceField ||
               (measure && measure->SliceField());
    if (AZone == FDataZone)
        return !AItem || sliceField || axisField || measure;
    if (AZone == FFieldsZone)
        return axisField || measure;
    return false;
}

void TtvxSliceGrid::DragOver(TObject *Source, int X, int Y, TDragState State, bool &Accept)
{
    // On leaving, on an unknown source and on a refused zone, Accept stays false and the marker is
    // hidden.
    Accept = false;
    auto *item = dynamic_cast<TtvxCustomDragItem *>(Source);
    TZone *zone = State == dsDragLeave ? nullptr : Zones().GetZoneAt(X, Y);
    if (!item || !zone || !ZoneAcceptsDrag(zone, item->GetItem())) {
        if (FPointer)
            FPointer->EndDrag();
        return;
    }
    Accept = true;
    if (!FPointer)
        FPointer = std::make_unique<TtvxSliceGridPointer>(this);
    const TRect client = zone->ClientBounds();
    TRect rect = client;
    TtvxDropPosition position = tvdpBefore;
    bool full = true;
    // Over a strip, the marker narrows to the button next to the drop point. The button number is
    // made relative to FirstVisibleItem because ItemRects holds only the visible buttons. The
    // rectangle is shifted from strip to grid coordinates. With no button under the point, the
    // marker frames the whole zone.
    if (auto *strip = dynamic_cast<TtvxSliceItemsZone *>(zone)) {
        bool after = false;
        int button = -1;
        const TPoint p(X - client.Left, Y - client.Top);
        strip->GetDropPosition(p, after, button);
        if (button >= 0) {
            rect = strip->ItemRects()[size_t(button - strip->FirstVisibleItem())].Offset(client.Left, client.Top);
            position = after ? tvdpAfter : tvdpBefore;
            full = false;
        }
    }
    if (item->Control() != this)
        item->EndDragNotification(this);
    FPointer->DragTo(rect, position, full);
}

void TtvxSliceGrid::DragDrop(TObject *Source, int X, int Y)
{
    auto *item = dynamic_cast<TtvxCustomDragItem *>(Source);
    TZone *zone = Zones().GetZoneAt(X, Y);
    if (FPointer)
        FPointer->EndDrag();
    if (!item || !zone || !FSlice || !ZoneAcceptsDrag(zone, item->GetItem()))
        return;
    TObject *dragged = item->GetItem();
    auto *axisField = dynamic_cast<TtvxAxisField *>(dragged);
    auto *measure = dynamic_cast<TtvxMeasureField *>(dragged);
    TtvxSliceField *sliceField = dynamic_cast<TtvxSliceField *>(dragged);
    // An axis field or a measure is replaced by its underlying slice field, so the same data can
    // be inserted into another container.
    if (axisField)
        sliceField = axisField->SliceField();
    else if (measure)
        sliceField = measure->SliceField();
    // The item into a container at a position: fields moved between regions keep caption and name.
    auto place = [&](TtvxFieldsContainer *AContainer, int APosition) {
        // The measures button moves the measures field to the position. An axis field keeps its
        // name and caption in its new region. A bare slice field goes in with neither. The
        // position is narrowed to qint16.
        if (dynamic_cast<TtvxMeasuresContainer *>(dragged))
            AContainer->InsertMeasuresFieldAtPos(qint16(APosition));
        else if (axisField)
            AContainer->InsertFieldAtPos(sliceField, qint16(APosition), axisField->Name(), axisField->Caption());
        else if (sliceField)
            AContainer->InsertFieldAtPos(sliceField, qint16(APosition));
    };
    const TRect client = zone->ClientBounds();
    if (auto *strip = dynamic_cast<TtvxSliceItemsZone *>(zone)) {
        bool after = false;
        int button = -1;
        // The position returned by GetDropPosition decides where the field goes, in the container
        // that belongs to the strip's region.
        const int position = strip->GetDropPosition(TPoint(X - client.Left, Y - client.Top), after, button);
        place(FSlice->GetContainerOfRegion(strip->Region()), position);
    } else if (zone == FXAxisZone || zone == FYAxisZone) {
        TtvxAxisContainer *axis = zone == FXAxisZone ? FSlice->XAxisContainer() : FSlice->YAxisContainer();
        // Dropped on a header zone, the field is appended after the axis's last visible level.
        place(axis, axis->VisibleLevelCount());
    } else if (zone == FDataZone) {
        // A null item adds a counter measure captioned from the resources. Any slice field,
        // including one taken from a dragged measure or axis field, adds a sum measure with the
        // field's name and caption.
        if (!dragged)
            FSlice->MeasuresContainer()->AddMeasure(nullptr, QString(), af_Count,
                                                    GetResources()->Get(QStringLiteral("SCounterItem")));
        else if (sliceField)
            FSlice->MeasuresContainer()->AddMeasure(sliceField, sliceField->FieldName(), af_Sum,
                                                    sliceField->Caption());
    } else if (zone == FFieldsZone) {
        // Dropped on the field list, an axis field leaves every container. A measure is found by
        // pointer and deleted at its first match; a measure that is not in the container changes
        // nothing.
        if (axisField)
            FSlice->RemoveSliceFieldFromContainers(axisField->SliceField());
        else if (measure)
            for (int i = 0; i < FSlice->MeasuresContainer()->Count(); ++i)
                if (FSlice->MeasuresContainer()->GetMeasure(i) == measure) {
                    FSlice->MeasuresContainer()->DeleteMeasure(i);
                    break;
                }
    }
}

void TtvxSliceGrid::DoEndDrag(TObject *, int, int)
{
    if (FPointer)
        FPointer->EndDrag();
}

void TtvxSliceGrid::AfterPaint()
{
    TtvxCustomGrid::AfterPaint();
    // The marker is drawn after the grid's own painting, so it lies on top of the cells, and only
    // while a drag is active.
    if (FPointer && FPointer->Active())
        FPointer->Redraw(Canvas());
}
