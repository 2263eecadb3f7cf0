/*
 * Declares the grid container, the zone drawn through its painter, and the data zone that
 * descendants fill with counts, sizes, texts and painting. The data zone keeps a rectangular
 * selection and the first visible column and row. It owns two scroll bars parented to the grid and
 * records which column or row edge lies under the mouse, for sizing. The grid owns the painter and
 * the style set that every zone draws with, counts nested updates, and answers the zones'
 * scroll-bar calls through virtual methods that descendants may replace.
 */
#pragma once
// The grid base: a zone container with a painter and a style set, the grid zone (a zone
// painted through the painter) and the data zone (cells with a rectangular selection,
// keyboard navigation, column and row sizing, scroll bars and a text form of the
// selection); copying to the clipboard.

#include "views/tvxGridPainter.h"
#include "views/tvxGridStyles.h"
#include "views/tvxZones.h"
#include "slice/tvxMeasureCell.h"
#include "platform/widgets/ScrollBar.h"

#include <functional>
#include <memory>

class TtvxCustomGrid;

// Describes the sizing edge found under a point; the defaulted equality compares two answers field
// by field.
struct TtvxCustomDataZonePointInfo {
    quint8 PointType = 0;  // 0 nothing, 1 right edge of a column, 2 bottom edge of a row
    // Defaults to -1 together with PointType 0, so a fresh value means no edge.
    qint32 Index = -1;
    friend bool operator==(const TtvxCustomDataZonePointInfo &, const TtvxCustomDataZonePointInfo &) = default;
};

// Chooses which of a scroll bar's values GetScrollParam returns.
enum TtvxScrollParam { spMin, spMax, spPosition, spSmallChange, spLargeChange };

using TtvxCustomGridGetClipboardTextEvent = std::function<void(TtvxCustomGrid *Sender, QString &ClipboardText)>;

// A zone drawn wholly through its grid's painter and styles; it refuses drags unless a descendant
// overrides AcceptDrag.
class TtvxGridZone : public TZone {
public:
    explicit TtvxGridZone(TZoneContainer *AOwner);
    TtvxCustomGrid *Grid() const;

    bool HasFrame() const { return FHasFrame; }
    virtual void SetHasFrame(bool Value);

    // A frame takes one pixel on each side, and none when the frame is off.
    TPoint GetFrameWidth() const override { return FHasFrame ? TPoint(1, 1) : TPoint(0, 0); }
    TPoint GetHeaderSize() const override;
    TRect GetExpandSignRect(const TRect &AHeaderRect) const override;
    int GetScrollerWidth(TZoneScroller AScroller) const override;
    void DrawFrame() override;
    void DrawHeader(const TRect &ARect) override;
    void DrawScroller(const TRect &ARect, TZoneScroller AScroller, bool AEnabled) override;
    void ClientPaint() override;

    // Disabled wins over everything else; an enabled scroller is pressed or hot only while it is
    // the active part.
    virtual TtvxThemeState GetScrollerState(TZoneScroller AScroller, bool AEnabled) const;
    virtual void ScrollBarScroll(TObject *Sender, TScrollCode ScrollCode, int &ScrollPos) {}
    virtual bool AcceptDrag(TtvxCustomDragItem *DragItem) { return false; }
    virtual void DragDrop(TtvxCustomDragItem *DragItem, int X, int Y) {}

protected:
    // Frames are on by default, so a new zone reserves one pixel per side.
    bool FHasFrame = true;
};

// A cell zone whose counts and sizes come from virtual methods; with the defaults it has no
// columns and no rows.
class TtvxCustomDataZone : public TtvxGridZone {
public:
    explicit TtvxCustomDataZone(TZoneContainer *AOwner);
    ~TtvxCustomDataZone() override;

    int FirstVisibleCol() const { return FFirstVisibleCol; }
    int FirstVisibleRow() const { return FFirstVisibleRow; }
    // These setters go through the virtual setters, so descendant overrides apply.
    void SetFirstVisibleColValue(int Value) { SetFirstVisibleCol(Value); }
    void SetFirstVisibleRowValue(int Value) { SetFirstVisibleRow(Value); }
    int LastVisibleCol() const { return GetLastVisibleCol(); }
    int LastVisibleRow() const { return GetLastVisibleRow(); }
    const TtvxGridSelection &SelectedArea() const { return FSelection; }
    TScrollBar *HorzScroll() const { return FHorzScroll.get(); }
    TScrollBar *VertScroll() const { return FVertScroll.get(); }
    const TtvxCustomDataZonePointInfo &PointInfo() const { return FPointInfo; }

    void EnsureVisible(int ACol, int ARow);
    // x is taken as the column and y as the row.
    void EnsureVisible(TDataPoint P) { EnsureVisible(P.x, P.y); }
    void SelectCell(int ACol, int ARow, bool AMakeVisible);
    void SelectCol(int ACol);
    void SelectCols(int AStartCol, int AStopCol);
    void SelectRow(int ARow);
    void SelectRows(int AStartRow, int AStopRow);
    void SelectAll();

    // --- virtual operations (descendants supply counts, sizes, texts and painting) ---
    virtual TPoint GetDataOffset() const { return TPoint(0, 0); }
    virtual int GetLastVisibleCol() const;
    virtual int GetLastVisibleRow() const;
    virtual void SetFirstVisibleCol(int Value);
    virtual void SetFirstVisibleRow(int Value);
    virtual int GetColScrollLimit() const;
    virtual int GetRowScrollLimit() const;
    virtual void SetPointInfo(const TtvxCustomDataZonePointInfo &Info);
    virtual bool AutoScrollBars() const { return true; }
    virtual int GetColCount() const { return 0; }
    virtual int GetRowCount() const { return 0; }
    virtual int GetColWidth(int AIndex) const;
    virtual int GetRowHeight(int AIndex) const;
    virtual void SetColWidth(int AIndex, int AWidth);
    virtual void SetRowHeight(int AIndex, int AHeight);
    virtual QString GetCellText(int ACol, int ARow) const { return QString(); }
    virtual int GetLastShownCol(bool AFullyVisible) const;
    virtual int GetLastShownRow(bool AFullyVisible) const;
    // With the default counts of 0 these give -1, meaning there is no last column or row.
    virtual int GetMaxCol() const { return GetColCount() - 1; }
    virtual int GetMaxRow() const { return GetRowCount() - 1; }
    virtual void BeginSelectionChange();
    virtual void EndSelectionChange();
    virtual TRect SelectionToRect(const TtvxGridSelection &ASelection) const;
    virtual TRect GetScrollInvalidateRect() const { return ClientRect(); }
    // The selected cells as tab-separated text, a line per row, a text holding a tab or a
    // line break in quotes (as spreadsheets read pasted text).
    virtual QString GetSelectionText() const;
    virtual void UpdateScrollBars(bool AHorizontal, bool AVertical);
    virtual TtvxCustomDataZonePointInfo GetPointInfo(TPoint P) const;
    virtual TDataPoint PointToDataPoint(TPoint P) const;
    virtual TRect DataPointToRect(TDataPoint P) const;

    // --- zone overrides ---
    void SetBoundingRect(const TRect &Value) override;
    void UpdateCursor() override;
    void MouseLeave() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    bool MouseWheel(TShiftState Shift, int WheelDelta, int X, int Y) override;
    void DblClick(int X, int Y) override;
    void BeginSizing(TSizingInfo &Info) override;
    void Sizing(TSizingInfo &Info) override;
    void EndSizing(TSizingInfo &Info) override;
    void KeyDown(quint16 &Key, TShiftState Shift) override;
    void KeyUp(quint16 &Key, TShiftState Shift) override;
    void ScrollBarScroll(TObject *Sender, TScrollCode ScrollCode, int &ScrollPos) override;

protected:
    // Sum of the widths of columns from..to-1 (negative when to < from).
    int SumColWidths(int AFrom, int ATo) const;
    // Row counterpart of SumColWidths, with the same half-open range and sign rule.
    int SumRowHeights(int AFrom, int ATo) const;
    int LastShown(bool AColumns, bool AFullyVisible) const;
    void ClearSelection();
    void ExtendTo(TDataPoint C);
    void SelectAt(TPoint P);
    void ExtendToPixel(TPoint P);
    void DragExtendTo(TPoint P);
    void MoveTo(int ACol, int ARow, bool AExtend);
    bool MoveBy(int DX, int DY, bool AExtend);
    void PlaceScrollBars();

    bool FInUpdate = false;
    // The scroll origin: the top-left cell shown, as data indices.
    qint32 FFirstVisibleRow = 0;
    qint32 FFirstVisibleCol = 0;
    // Owned by the zone, shown on the grid (their Qt parent).
    std::unique_ptr<TScrollBar> FHorzScroll;
    std::unique_ptr<TScrollBar> FVertScroll;
    TtvxGridSelection FSaveSelection;  // the selection at the last notification
    // The current selection, returned by SelectedArea.
    TtvxGridSelection FSelection;
    // The edge last found under the mouse, read back through PointInfo.
    TtvxCustomDataZonePointInfo FPointInfo;
};

// The zone container of the views. It owns the painter and style set its zones draw with and acts
// as their style owner, so any style invalidation repaints the whole grid.
class TtvxCustomGrid : public TZoneContainer, public ItvxThemeStylesOwner {
    Q_OBJECT
public:
    explicit TtvxCustomGrid(QWidget *AParent = nullptr, TComponent *AOwner = nullptr);
    ~TtvxCustomGrid() override;

    TtvxCustomGridPainter *Painter() const { return FPainter.get(); }
    // Read from the painter, so it needs a painter to exist; the constructor always makes one.
    TtvxPaintStyle PaintStyle() const { return FPainter->GetPaintStyle(); }
    TtvxCustomGridStyles *Styles() const { return FStyles.get(); }
    int DefaultColWidth() const { return FDefaultColWidth; }
    int DefaultRowHeight() const { return FDefaultRowHeight; }
    // When set, CopyToClipboard takes its text from this handler instead of from GetClipboardText.
    TtvxCustomGridGetClipboardTextEvent OnGetClipboardText;

    void SetDefaults() override;
    // New zones of this container are plain grid zones unless a descendant returns another class.
    TZoneClass ZoneClass() const override { return &MakeZone<TtvxGridZone>; }
    void PaintBackground() override;
    void AfterPaint() override;

    virtual void SetPaintStyle(TtvxPaintStyle Value);
    virtual void SetDefaultColWidth(int Value) { FDefaultColWidth = Value; }
    virtual void SetDefaultRowHeight(int Value) { FDefaultRowHeight = Value; }
    virtual void SetStyles(const TtvxCustomGridStyles *Value);
    virtual void ScrollBarChange(TObject *Sender);
    virtual void Scrolled(TZone *AZone, bool AVertical, int APosition, TScrollCode AScrollCode) {}
    virtual void NotifySelectionChanged(TZone *Sender, const TtvxGridSelection &OldSelection) {}
    // Calls nest; only the EndUpdate that brings the count back to zero reports a zone change.
    virtual void BeginUpdate() { ++FUpdateCount; }
    virtual void EndUpdate();
    virtual void CopyToClipboard();
    virtual QString GetClipboardText() { return QString(); }
    virtual void SetScrollParams(TZone *AZone, TScrollBar *AScrollBar, int APosition, int AMin, int AMax,
                                 int ASmallChange, int ALargeChange);
    virtual void SetScrollPos(TZone *AZone, TScrollBar *AScrollBar, int APosition);
    virtual int GetScrollParam(TZone *AZone, TScrollBar *AScrollBar, TtvxScrollParam AParam);

    // --- style owner ---
    const TFont &StylesOwnerFont() const override { return const_cast<TtvxCustomGrid *>(this)->Font(); }
    void StylesOwnerInvalidate() override { update(); }

protected:
    // The style set of this grid's class; a descendant with its own set calls
    // RecreateStyles from its constructor.
    virtual std::unique_ptr<TtvxCustomGridStyles> StylesClass();
    // Replaces the whole style set, so anything assigned to the old set is lost.
    void RecreateStyles() { FStyles = StylesClass(); }
    void FontChanged() override;

    std::unique_ptr<TtvxCustomGridPainter> FPainter;
    qint32 FUpdateCount = 0;
    // Starting values only: the constructor's SetDefaults replaces both from the default-settings
    // store.
    qint32 FDefaultColWidth = 100;
    qint32 FDefaultRowHeight = 18;
    std::unique_ptr<TtvxCustomGridStyles> FStyles;
};
