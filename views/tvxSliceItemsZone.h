#pragma once
// The strips of field buttons of the slice grid (page, column and row regions) and the
// field list button: one button per field of the region, and the measures button where the
// measures sit. A button is painted, scrolled, widened, dragged (the grid runs the drag)
// and opens its drop-down popup: the value filter, the measures or the slice fields.

#include "views/tvxPopupWindow.h"
#include "views/tvxSliceGridZone.h"
#include "views/tvxZoneImages.h"

#include "engine/tvxAlerts.h"

#include <QPointer>

class TtvxCommonFieldsOfRegion;

enum TtvxSliceItemsZoneClientPart { scpiNone, scpiDropDownButton, scpiXSizing };

class TtvxSliceCustomItemsZone : public TtvxSliceGridZone {
public:
    explicit TtvxSliceCustomItemsZone(TZoneContainer *AOwner);
    ~TtvxSliceCustomItemsZone() override;

    int ActiveIndex() const { return FActiveIndex; }
    TtvxSliceItemsZoneClientPart ActiveClientPart() const { return FActiveClientPart; }
    int DropDownIndex() const { return FDropDownIndex; }
    int DragIndex() const { return FDragIndex; }
    bool DragArmed() const { return FDownPos.X != -1; }
    int PopupIndex() const { return FPopupIndex; }
    TtvxPopupWindow *PopupWindow() const { return FPopupWindow; }
    bool DropDownFromWholeSurface() const { return FDropDownFromWholeSurface; }
    int FirstVisibleItem() const { return FFirstVisibleItem; }
    int Spacing() const { return FSpacing; }
    void SetSpacing(int Value);
    TImageList *Images() const { return FImages.Get(); }
    void SetImages(TImageList *Value);
    int RequiredSize() const;

    // --- the buttons ---
    virtual int ItemCount() const { return 0; }
    virtual TObject *GetItem(int) const { return nullptr; }
    virtual int GetItemWidth(int) const { return 0; }
    virtual TtvxThemeButtonOptions GetItemOptions(int) const { return 0; }
    virtual QString GetItemCaption(int) const { return QStringLiteral("?"); }
    virtual TtvxThemeSortType GetItemSortType(int) const { return tstUnknown; }
    virtual int GetItemStyleIndex(int) const { return 9; }
    virtual QString GetEmptyText() const { return QString(); }
    virtual bool AllowDrag() const { return false; }
    virtual void SetItemWidth(int, int) {}
    // The width a button takes: its stored width, widened to show its whole caption.
    virtual int ShownItemWidth(int AIndex) const;
    // The width that shows a button's caption, arrows and image uncut.
    int CaptionFitWidth(int AIndex) const;
    // The popup of a button (owned by the grid; it frees itself), nullptr when none.
    virtual TtvxPopupWindow *CreateItemPopup(int) { return nullptr; }
    int GetItemImageIndex(int AIndex);
    // Opens the button's popup under it unless a popup is open.
    void DropDown(int AIndex);
    // The insertion position for a drop at a client point (after the last button beyond it).
    int GetDropPosition(TPoint AClientPoint, bool &AAfter, int &AButton) const;
    // The button rectangles from the first shown one (client coordinates, cut at the client).
    std::vector<TRect> ItemRects() const;
    int GetItemIndexAt(TPoint AClientPoint) const;

    void Update() override;
    TZoneScrollers GetEnabledScrollers() const override { return FRequiredScrollers; }
    void Scroll(TZoneScroller AScroller) override;
    void DrawScroller(const TRect &ARect, TZoneScroller AScroller, bool AEnabled) override;
    void ClientPaint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseLeave() override;
    void DblClick(int X, int Y) override;
    void UpdateCursor() override;
    void BeginSizing(TSizingInfo &Info) override;
    void Sizing(TSizingInfo &Info) override;
    void EndSizing(TSizingInfo &Info) override;
    void GetHintInfo(TPoint P, QString &HintStr, TRect &HintRect) override;

protected:
    // The button and its part under a zone point.
    void UpdateHitTest(int X, int Y);
    TtvxSliceItemsZoneClientPart PartAt(int AIndex, TPoint AClientPoint) const;

    TtvxSliceItemsZoneClientPart FHitPart = scpiNone;
    int FActiveIndex = -1;
    TtvxSliceItemsZoneClientPart FActiveClientPart = scpiNone;
    TZoneScrollers FRequiredScrollers = 0;
    int FFirstVisibleItem = 0;
    int FSpacing = 2;
    TtvxZoneImages FImages{[this] { Update(); }}; // the buttons fit their images
    TPoint FDownPos = TPoint(-1, -1);  // where a drag was armed; X -1 when not armed
    int FDragIndex = -1;               // the button a drag would carry
    int FDropDownIndex = -1;           // the button whose popup is open
    int FPopupIndex = -1;              // the button under the open context menu
    bool FDropDownFromWholeSurface = false;
    bool FLeftDown = false;            // the left button is held over the zone
    TPoint FLastCursorPos;             // zone coordinates
    QPointer<TtvxPopupWindow> FPopupWindow;  // the open popup; it frees itself
};

// The strip of one region.
class TtvxSliceItemsZone : public TtvxSliceCustomItemsZone {
public:
    using TtvxSliceCustomItemsZone::TtvxSliceCustomItemsZone;

    TtvxRegionOfField Region() const { return FRegion; }
    void SetRegion(TtvxRegionOfField Value);
    // Takes the field list the region holds now, without laying out: a transpose swaps the
    // lists of two strips, and each must hold its own before either lays out.
    void BindFields();
    void FullUpdate();

    int ItemCount() const override;
    TObject *GetItem(int AIndex) const override;
    int GetItemWidth(int AIndex) const override;
    TtvxThemeButtonOptions GetItemOptions(int AIndex) const override;
    QString GetItemCaption(int AIndex) const override;
    TtvxThemeSortType GetItemSortType(int AIndex) const override;
    int GetItemStyleIndex(int AIndex) const override;
    QString GetEmptyText() const override;
    bool AllowDrag() const override { return true; }
    void SetItemWidth(int AIndex, int AWidth) override;
    int ShownItemWidth(int AIndex) const override;
    TtvxPopupWindow *CreateItemPopup(int AIndex) override;
    void DblClick(int X, int Y) override;
    TtvxCommonFieldsOfRegion *Fields() const { return FFields; }
    // The context menu for a button (-1: beside the buttons).
    std::unique_ptr<TPopupMenu> CreatePopupMenu() override;
    void PreparePopupMenu(int AIndex);
    void ContextPopup(int X, int Y, bool &Handled) override;

private:
    bool MeasuresHere() const;
    // The row header column a row-strip button stands over: its visible level, -1 for
    // none (another strip, a tree-like axis, or levels that do not match the buttons).
    int HeaderLevelOf(int AIndex) const;
    TtvxCommonFieldsOfRegion *FFields = nullptr;  // the slice's, not owned
    TtvxRegionOfField FRegion = rf_None;
};

// The field list button.
class TtvxSliceFieldsZone : public TtvxSliceCustomItemsZone {
public:
    explicit TtvxSliceFieldsZone(TZoneContainer *AOwner);
    int ItemCount() const override;
    TObject *GetItem(int AIndex) const override;
    int GetItemWidth(int AIndex) const override;
    TtvxThemeButtonOptions GetItemOptions(int) const override { return tboHasDropDownButton; }
    QString GetItemCaption(int AIndex) const override;
    int GetItemStyleIndex(int) const override { return 12; }
    TtvxPopupWindow *CreateItemPopup(int AIndex) override;
};
