#pragma once
// The slice grid: the interactive pivot table of one slice. Nine zones tile the control:
// the cube's caption, the page strip, the field list button and the column strip, the
// column headers with the row strip beside them, the row headers and the data cells, and
// the status bar. The grid listens to its slice and the slice's cube and refreshes the
// zones an alert names; sizes are stored unscaled in the slice and shown at Scale percent.

#include "views/tvxSliceAxisZone.h"
#include "views/tvxSliceDataZone.h"
#include "views/tvxSliceItemsZone.h"
#include "views/tvxSliceStatusZone.h"

#include "slice/tvxSlice.h"

class TtvxCube;
class TtvxCustomExportFilter;
class TtvxPopupWindow;
class TtvxSliceGridDragItem;
class TtvxSliceGridPointer;
class TtvxFieldEditor;

class TtvxSliceGrid : public TtvxCustomGrid {
public:
    explicit TtvxSliceGrid(QWidget *AParent = nullptr, TComponent *AOwner = nullptr);
    ~TtvxSliceGrid() override;

    // --- the slice ---
    TtvxSlice *Slice() const { return FSlice; }
    void SetSlice(TtvxSlice *Value);
    // The cube whose listeners the grid joined (the slice's cube when it was bound or set).
    TtvxCube *JoinedCube() const { return FJoinedCube; }

    // --- zones ---
    TtvxSliceCaptionZone *CaptionZone() const { return FCaptionZone; }
    TtvxSliceDataZone *DataZone() const { return FDataZone; }
    TtvxSliceXAxisZone *XAxisZone() const { return FXAxisZone; }
    TtvxSliceYAxisZone *YAxisZone() const { return FYAxisZone; }
    TtvxSliceItemsZone *XDimsZone() const { return FXDimsZone; }
    TtvxSliceItemsZone *YDimsZone() const { return FYDimsZone; }
    TtvxSliceItemsZone *PageDimsZone() const { return FPageDimsZone; }
    TtvxSliceStatusZone *StatusZone() const { return FStatusZone; }
    TtvxSliceFieldsZone *FieldsZone() const { return FFieldsZone; }
    TtvxSliceGridStyles *SliceStyles() const { return static_cast<TtvxSliceGridStyles *>(FStyles.get()); }

    // --- zoom ---
    int Scale() const { return FScale; }
    void SetScale(int Value);
    // A stored size as shown, and a shown size change as stored.
    int Rescale(int ASize) const { return MulDiv(ASize, FScale, 100); }
    int Unscale(int APixels) const { return MulDiv(APixels, 100, FScale); }

    // --- grid base overrides ---
    void SetDefaultColWidth(int Value) override;
    void SetDefaultRowHeight(int Value) override;
    void SetPaintStyle(TtvxPaintStyle Value) override;
    void Scrolled(TZone *AZone, bool AVertical, int APosition, TScrollCode AScrollCode) override;
    void NotifySelectionChanged(TZone *Sender, const TtvxGridSelection &OldSelection) override;
    QString GetClipboardText() override;
    void ZoneChanged(TZone *AZone) override;
    bool ExecuteAction(TtvxAction *Action) override;

    // --- for the zones ---
    bool DoExport(TtvxCustomExportFilter *AFilter);
    TtvxGridSelection GetSelection() const { return FDataZone->SelectedArea(); }
    void UpdateScrollBars(bool AHorizontal, bool AVertical);
    TScrollBar *GetAxisScrollBar(const TtvxSliceCustomAxisZone *AZone) const;
    int GetLastFirstVisibleCol() const;
    int GetLastFirstVisibleRow() const;
    TtvxSliceCustomAxisZone *AxisZoneOf(bool AColumns) const
    {
        return AColumns ? static_cast<TtvxSliceCustomAxisZone *>(FXAxisZone) : FYAxisZone;
    }

    // --- popups, the field list and drag and drop ---
    // Gives a popup the grid's font, look and popup colours before it shows.
    void PreparePopupWindow(TtvxPopupWindow *APopup);
    void ShowFieldsEditor();
    void HideFieldsEditor();
    TtvxFieldEditor *FieldsEditor() const { return FFieldEditor; }
    // Starts dragging a strip's button (the strip keeps the mouse meanwhile).
    void StartItemDrag(TtvxSliceCustomItemsZone *AZone, int AIndex);
    TtvxSliceGridDragItem *DragItem() const { return FDragItem.get(); }
    TtvxSliceGridPointer *DropPointer() const { return FPointer.get(); }
    // Whether a zone takes a dragged item (AHasItem False: a drag that carries nothing).
    bool ZoneAcceptsDrag(TZone *AZone, TObject *AItem) const;
    void DragOver(TObject *Source, int X, int Y, TDragState State, bool &Accept) override;
    void DragDrop(TObject *Source, int X, int Y) override;
    void DoEndDrag(TObject *Target, int X, int Y) override;
    void AfterPaint() override;

    // --- change handling ---
    void ProcessChangeAlert(TtvxChangeAlert *AAlert);
    void ApplySliceChange(TtvxSliceChangeType AType, TtvxChangesInSlice AChanges, TtvxRegionsOfField ARegions);
    void InvalidateGaps();

    // --- events ---
    TtvxSliceGridDrawCellEvent OnDrawDataCell;
    TtvxSliceGridDataDblClickEvent OnDataDblClick;
    TtvxSliceGridGetCellImageIndexEvent OnGetDataCellImageIndex;
    TtvxSliceGridGetCellTextEvent OnGetDataCellText;
    TtvxSliceGridGetCellStyleEvent OnGetDataCellStyle;
    TtvxSliceGridDrawAxisCellEvent OnDrawAxisCell;
    TtvxSliceGridMeasureAxisCellEvent OnMeasureAxisCell;
    TtvxSliceGridGetAxisCellImageIndexEvent OnGetAxisCellImageIndex;
    TtvxSliceGridGetAxisCellTextEvent OnGetAxisCellText;
    TtvxSliceGrifGetAxisCellStyleEvent OnGetAxisCellStyle;
    TtvxSliceGridGetItemItemImageIndexEvent OnGetItemImageIndex;

protected:
    std::unique_ptr<TtvxCustomGridStyles> StylesClass() override;
    void Notification(TComponent *AComponent, TOperation Operation) override;
    void DropImages(const TComponent *AImages);
    void ArrangeZones();
    void RefreshDataZone(TtvxChangesInSlice AChanges);
    void RefreshAxisZones();
    void JoinCube(TtvxCube *ACube);
    void CloseStalePopups();

private:
    TtvxSliceCaptionZone *FCaptionZone = nullptr;  // the zones are owned by the zone list
    TtvxSliceDataZone *FDataZone = nullptr;
    TtvxSliceXAxisZone *FXAxisZone = nullptr;
    TtvxSliceYAxisZone *FYAxisZone = nullptr;
    TtvxSliceItemsZone *FXDimsZone = nullptr, *FYDimsZone = nullptr, *FPageDimsZone = nullptr;
    TtvxSliceStatusZone *FStatusZone = nullptr;
    TtvxSliceFieldsZone *FFieldsZone = nullptr;
    bool FInUpdate = false;          // layout in progress
    TtvxSlice *FSlice = nullptr;     // not owned; free notification
    TtvxCube *FJoinedCube = nullptr; // not owned; free notification
    qint32 FScale = 100;
    std::unique_ptr<TtvxSliceGridDragItem> FDragItem;  // the drag object of the strips
    std::unique_ptr<TtvxSliceGridPointer> FPointer;    // the drop marker
    TtvxFieldEditor *FFieldEditor = nullptr;           // owned as a component; made on first use
    // The slice and its fields serial the open popups were made on; never dereferenced.
    const TtvxSlice *FPopupsSlice = nullptr;
    quint64 FPopupsFieldsSerial = 0;
};
