#pragma once
// Drag and drop on the slice grid: the drag object of a strip's button and the drop
// marker, two arrows pointing at where the item will land.

#include "views/tvxCustomControl.h"

#include "platform/graphics/Bitmap.h"

class TtvxSliceGrid;
class TtvxSliceCustomItemsZone;

// A button of a field strip on its way somewhere.
class TtvxSliceGridDragItem : public TtvxCustomDragItem {
public:
    explicit TtvxSliceGridDragItem(TtvxSliceGrid *AGrid);
    int ItemIndex() const { return FItemIndex; }
    TtvxSliceCustomItemsZone *ItemsZone() const { return FItemsZone; }
    void InitDrag(TBitmap *ItemBitmap, TBitmap *ItemMask, int AItemIndex, TtvxSliceCustomItemsZone *AItemsZone);
    TObject *GetItem() override;

private:
    int FItemIndex = -1;
    TtvxSliceCustomItemsZone *FItemsZone = nullptr;  // not owned
};

enum TtvxDropPosition { tvdpBefore, tvdpAfter };

class TtvxSliceGridPointer {
public:
    explicit TtvxSliceGridPointer(TtvxSliceGrid *AOwner);
    bool Active() const { return FActive; }
    TRect PaintRect() const { return FPaintRect; }
    bool FullRect() const { return FFullRect; }
    int GlyphSize() const { return FGlyph[0].height(); }

    void BeginDrag();
    // Moves the marker: around ARect (AFullRect) or as a thin bar before or after it.
    void DragTo(const TRect &ARect, TtvxDropPosition APosition, bool AFullRect);
    void EndDrag();
    void Redraw(TCanvas &ACanvas);
    void Restore();

private:
    TtvxSliceGrid *FOwner;  // the grid
    QImage FGlyph[2];       // the upper and the lower arrow
    bool FActive = false;
    bool FFullRect = false;
    TRect FPaintRect;       // empty when none
};
