#pragma once
// The strips of field buttons of the slice grid (page, column and row regions) and the
// field list button: one button per field of the region, and the measures button where the
// measures sit. Buttons are painted and scrolled here; dragging them and their drop-down
// lists are not offered yet (a press on a button does nothing).

#include "views/tvxSliceGridZone.h"

#include "engine/tvxAlerts.h"

class TtvxCommonFieldsOfRegion;

enum TtvxSliceItemsZoneClientPart { scpiNone, scpiDropDownButton, scpiXSizing };

class TtvxSliceCustomItemsZone : public TtvxSliceGridZone {
public:
    explicit TtvxSliceCustomItemsZone(TZoneContainer *AOwner);

    int ActiveIndex() const { return FActiveIndex; }
    int FirstVisibleItem() const { return FFirstVisibleItem; }
    int Spacing() const { return FSpacing; }
    void SetSpacing(int Value);
    TImageList *Images() const { return FImages; }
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
    int GetItemImageIndex(int AIndex);
    // The button rectangles from the first shown one (client coordinates, cut at the client).
    std::vector<TRect> ItemRects() const;
    int GetItemIndexAt(TPoint AClientPoint) const;

    void Update() override;
    TZoneScrollers GetEnabledScrollers() const override { return FRequiredScrollers; }
    void Scroll(TZoneScroller AScroller) override;
    void DrawScroller(const TRect &ARect, TZoneScroller AScroller, bool AEnabled) override;
    void ClientPaint() override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseLeave() override;
    void GetHintInfo(TPoint P, QString &HintStr, TRect &HintRect) override;

protected:
    int FActiveIndex = -1;
    TtvxSliceItemsZoneClientPart FActiveClientPart = scpiNone;
    TZoneScrollers FRequiredScrollers = 0;
    int FFirstVisibleItem = 0;
    int FSpacing = 2;
    TImageList *FImages = nullptr;  // not owned
};

// The strip of one region.
class TtvxSliceItemsZone : public TtvxSliceCustomItemsZone {
public:
    using TtvxSliceCustomItemsZone::TtvxSliceCustomItemsZone;

    TtvxRegionOfField Region() const { return FRegion; }
    void SetRegion(TtvxRegionOfField Value);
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

private:
    bool MeasuresHere() const;
    TtvxCommonFieldsOfRegion *FFields = nullptr;  // the slice's, not owned
    TtvxRegionOfField FRegion = rf_None;
};

// The field list button.
class TtvxSliceFieldsZone : public TtvxSliceCustomItemsZone {
public:
    using TtvxSliceCustomItemsZone::TtvxSliceCustomItemsZone;
    int ItemCount() const override;
    TObject *GetItem(int AIndex) const override;
    int GetItemWidth(int AIndex) const override;
    TtvxThemeButtonOptions GetItemOptions(int) const override { return tboHasDropDownButton; }
    QString GetItemCaption(int AIndex) const override;
    int GetItemStyleIndex(int) const override { return 12; }
};
