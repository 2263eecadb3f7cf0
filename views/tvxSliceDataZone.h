#pragma once
// The data cells of the slice grid: one cell per visible column and row of the slice,
// with the value text the slice computed, the style of its state and the grid's cell
// events. Column widths and row heights come from the header zones, so cells and headers
// line up; the selection goes to the slice.

#include "views/tvxSliceGridZone.h"
#include "views/tvxZoneImages.h"

#include <memory>
#include <vector>

class TtvxCustomHighlight;

// What the painter's hook gets for one cell: the cell and the rules that draw themselves.
struct TtvxHighlightHookRec {
    TtvxMeasureCell Cell;
    std::vector<TtvxCustomHighlight *> CustomDrawn;  // not owned
    int Scale = 100;                                 // the grid's, in percent
};

class TtvxSliceDataZone : public TtvxCustomDataZone {
public:
    explicit TtvxSliceDataZone(TZoneContainer *AOwner);
    ~TtvxSliceDataZone() override;

    TtvxSliceGrid *Grid() const;
    TImageList *Images() const { return FImages.Get(); }
    void SetImages(TImageList *Value);
    int SelectedMeasure() const;
    const TtvxMeasureCell &PopupCell() const { return FPopupCell; }
    TtvxMeasureCell GetMeasureCell(int ACol, int ARow) const;

    // --- sizes, counts and texts ---
    int GetColCount() const override;
    int GetRowCount() const override;
    int GetColWidth(int AIndex) const override;
    int GetRowHeight(int AIndex) const override;
    void SetColWidth(int AIndex, int AWidth) override;
    void SetRowHeight(int AIndex, int AHeight) override;
    int GetColScrollLimit() const override;
    int GetRowScrollLimit() const override;
    bool AutoScrollBars() const override { return false; }
    QString GetCellText(int ACol, int ARow) const override;

    // --- drawing a cell ---
    virtual void DrawCell(const TtvxMeasureCell &ACell, TtvxThemeCellStates AStates, const TRect &ARect);
    virtual void GetCellStyle(const TtvxMeasureCell &ACell, TtvxThemeCellStates AStates,
                              TtvxCustomThemeStyle *AStyle) const;
    virtual QString GetCellText(const TtvxMeasureCell &ACell) const;
    virtual int GetCellImageIndex(const TtvxMeasureCell &ACell) const;
    void PassSelectionToSlice();
    // True when no measure shows: the zone invites the user to move measures here.
    bool NeedsPlaceholder() const;
    // After a slice change: a loaded layout selects the first cell, any other change keeps
    // the selection inside the cells.
    void AdjustSelectionAfterChange(bool ALoaded);
    // Columns and rows swapped places: so do the selection's.
    void TransposeSelection();
    // The context menu for the cell at (ACol, ARow).
    std::unique_ptr<TPopupMenu> CreatePopupMenu() override;
    void PreparePopupMenu(int ACol, int ARow);
    void ContextPopup(int X, int Y, bool &Handled) override;

    // --- zone overrides ---
    void ClientPaint() override;
    void DblClick(int X, int Y) override;
    bool CanSize(TZonePart APart) const override;
    void EndSizing(TSizingInfo &Info) override;

private:
    static void DrawCellHook(void *AHookData, TtvxCustomPainter *APainter, TCanvas &ACanvas, TRect &ARect,
                             bool &CanDrawImage, bool &CanDrawText);
    void ApplyHighlights(const TtvxMeasureCell &ACell, TtvxCustomThemeStyle *AStyle,
                         TtvxHighlightHookRec &AHook) const;
    TtvxThemeCellStates CellStates(const TtvxMeasureCell &ACell, int ACol, int ARow) const;
    void DrawPlaceholder();

    TtvxMeasureCell FPopupCell;  // the cell under the open context menu; MeasureIndex -1: none
    TtvxZoneImages FImages{[this] { Invalidate(false, nullptr, false); }};
    std::unique_ptr<TtvxCustomThemeStyle> FDrawStyle;  // scratch style of one cell
};
