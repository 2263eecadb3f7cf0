#pragma once
// The column and row header zones of the slice grid: the visible part of an axis laid out
// as header cells (from the slice's header traversal), sized from the stored sizes or from
// their texts, painted through the grid painter, and turned into expand, collapse, select
// and resize actions. They also give the data zone its column widths and row heights.

#include "views/tvxSliceGridZone.h"
#include "views/tvxZoneImages.h"

#include <memory>
#include <vector>

class TtvxAxisContainer;
class TtvxCellInfos;
class TtvxSliceCustomAxisZone;

// The part of an axis zone under the mouse. The first name keeps its historical spelling.
enum TtvxSlicAxisZoneClientPart { scpNone, scpXSizing, scpYSizing, scpTreeButton, scpHierButton };
using TtvxSliceAxisZoneClientPart = TtvxSlicAxisZoneClientPart;

// One laid-out header cell.
class TtvxCellInfo {
public:
    explicit TtvxCellInfo(TtvxCellInfos *AOwner) : FOwner(AOwner) {}
    TtvxCellInfo(TtvxCellInfos *AOwner, const TtvxSliceDrawHeader &AData) : FOwner(AOwner), FData(AData) {}
    void Assign(const TtvxCellInfo &Source);

    TtvxCellInfos *Owner() const { return FOwner; }
    const TRect &BoundingRect() const { return FBoundingRect; }
    // A cell of a list is fitted into the list's geometry (its level extent, its children's span).
    void SetBoundingRect(const TRect &Value);
    const TtvxSliceDrawHeader &Data() const { return FData; }
    TSize GraphicSize() const { return FGraphicSize; }
    void SetGraphicSize(TSize Value) { FGraphicSize = Value; }
    bool IsSelected() const { return FIsSelected; }
    void SetIsSelected(bool Value) { FIsSelected = Value; }
    TPoint TreeButtonPos() const { return FTreeButtonPos; }
    TPoint HierButtonPos() const { return FHierButtonPos; }
    void SetButtonPositions(TPoint ATree, TPoint AHier)
    {
        FTreeButtonPos = ATree;
        FHierButtonPos = AHier;
    }
    bool IsLastLevel() const { return FData.CellProperties.Contains(pca_LastLevel); }
    bool IsTotal() const
    {
        return FData.CellProperties.Contains(pca_GrandTotal) || FData.CellProperties.Contains(pca_StartTotal);
    }
    // Moves the stored rectangle without fitting it again.
    void MoveRect(const TRect &Value) { FBoundingRect = Value; }

private:
    friend class TtvxCellInfos;
    TtvxCellInfos *FOwner;  // nil for a detached copy
    TRect FBoundingRect;    // zone-client coordinates
    TtvxSliceDrawHeader FData;  // TreeRect.Cell counts from the list's first cell
    TPoint FTreeButtonPos{-1, -1};
    TPoint FHierButtonPos{-1, -1};
    TSize FGraphicSize;     // the size from the stored sizes
    bool FIsSelected = false;
};

// The laid-out cells of an axis zone, owned, in traversal order.
class TtvxCellInfos {
public:
    explicit TtvxCellInfos(TtvxSliceCustomAxisZone *AOwner) : FOwner(AOwner) {}

    TtvxSliceCustomAxisZone *Owner() const { return FOwner; }
    bool Valid() const { return FValid; }
    void SetValid(bool Value) { FValid = Value; }
    int Count() const { return int(FItems.size()); }
    TtvxCellInfo *GetItem(int AIndex) const { return FItems[size_t(AIndex)].get(); }
    TtvxCellInfo *operator[](int AIndex) const { return GetItem(AIndex); }
    // The list index of the last-level cell at a position (from the first cell); -1 none.
    int LastIndex(int APosition) const;
    int LastIndicesCount() const { return int(FLastIndices.size()); }
    TtvxCellInfo *GetItemByLastIndex(int APosition) const;

    TtvxCellInfo *AddCell(const TtvxSliceDrawHeader &AData);
    void Clear();
    TtvxCellInfo *FindByPosition(TPoint P) const;
    TPoint GetStartPointFor(const TtvxCellInfo &ACell) const;
    TSize GetSizeFor(const TtvxCellInfo &ACell) const;
    // Grows the header extent by a mouse movement (pixels): the last level, or the tree levels.
    void IncSize(int ADelta);
    // Widens the column (row) at a position by ADelta and moves or stretches the other cells.
    void WidenLastCell(int APosition, int ADelta, const TtvxCellInfo *AExcept);

    int FirstLevel = 0, FirstCell = 0, LastLevel = -1, LastCell = -1;
    // Unscaled sizes of the tree-like axis type.
    int TreeLevelSpacing = 0, TreeMeasureSize = 0, TreeLevelSize = 0;

private:
    friend class TtvxCellInfo;
    void FitCell(TtvxCellInfo &ACell, TRect ARect);
    int AcrossExtent(const TtvxCellInfo &ACell) const;
    int AlongExtent(const TtvxCellInfo &ACell) const;

    TtvxSliceCustomAxisZone *FOwner;
    bool FValid = false;
    std::vector<std::unique_ptr<TtvxCellInfo>> FItems;
    std::vector<int> FLastIndices;  // by position: the list index of its last-level cell
};

class TtvxSliceCustomAxisZone : public TtvxSliceGridZone {
public:
    explicit TtvxSliceCustomAxisZone(TZoneContainer *AOwner);
    ~TtvxSliceCustomAxisZone() override;

    // --- geometry of the zone: "along" is the axis direction ---
    virtual bool IsColumnZone() const = 0;
    int Along(TPoint P) const { return IsColumnZone() ? P.X : P.Y; }
    int AlongOf(TSize S) const { return IsColumnZone() ? S.cx : S.cy; }
    int AcrossOf(TSize S) const { return IsColumnZone() ? S.cy : S.cx; }
    TSize MakeSize(int AAlong, int AAcross) const
    {
        return IsColumnZone() ? TSize(AAlong, AAcross) : TSize(AAcross, AAlong);
    }
    TRect MakeRect(int AAlongStart, int AAlongEnd, int AAcrossStart, int AAcrossEnd) const
    {
        return IsColumnZone() ? TRect(AAlongStart, AAcrossStart, AAlongEnd, AAcrossEnd)
                              : TRect(AAcrossStart, AAlongStart, AAcrossEnd, AAlongEnd);
    }
    int AlongStart(const TRect &R) const { return IsColumnZone() ? R.Left : R.Top; }
    int AlongEnd(const TRect &R) const { return IsColumnZone() ? R.Right : R.Bottom; }
    int AcrossStart(const TRect &R) const { return IsColumnZone() ? R.Top : R.Left; }
    int AcrossEnd(const TRect &R) const { return IsColumnZone() ? R.Bottom : R.Right; }

    // --- the axis ---
    virtual TtvxAxisContainer *AxisContainer() const = 0;
    int FirstVisibleItem() const { return FFirstVisibleItem; }
    void SetFirstVisibleItem(int Value);
    int FirstVisibleLevel() const { return FFirstVisibleLevel; }
    void SetFirstVisibleLevel(int Value);
    int LastVisibleLevel() const;
    int LastVisibleItem() const;
    int RequiredSize() const;
    TtvxCellInfos &Cells() const { return *FCells; }
    TtvxCellInfo *CurrentCellInfo() const { return FCurrentCellInfo; }
    TtvxCellInfo *PopupInfo() const { return FPopupInfo; }
    TtvxSlicAxisZoneClientPart ActiveClientPart() const { return FActiveClientPart; }
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool Value);
    int AutoSizeConstraint() const { return FAutoSizeConstraint; }
    void SetAutoSizeConstraint(int Value);
    TImageList *Images() const { return FImages.Get(); }
    void SetImages(TImageList *Value);
    void AssignTo(TtvxSliceCustomAxisZone *Dest) const;

    // The stored (unscaled) size of an item along the axis and of a visible header level.
    int StoredItemSize(int AItem) const;
    int StoredLevelSize(int AVisibleLevel) const;
    void SetStoredItemSize(int AItem, int Value);
    void SetStoredLevelSize(int AVisibleLevel, int Value);
    void SetStoredItemSizes(int Value);
    // The width (column zone) or height (row zone) of an item as shown.
    int GetItemSize(int AItem) const;
    int GetItemAtPos(int APos) const;
    int GetCellSize(const TtvxCellInfo *ACellInfo, TtvxSlicAxisZoneClientPart ASizeType) const;
    void SetCellSize(const TtvxCellInfo *ACellInfo, TtvxSlicAxisZoneClientPart ASizeType, int Value);
    int GetLastScrollItem(int AScrollLimit);
    void SelectCellRange(const TtvxCellInfo &ACell);
    bool IsCellSelected(const TtvxCellInfo &ACell) const;
    void UpdateSelectionLook();
    // Lays the visible part out now when the list is not valid (painting does it too).
    void EnsureLayout();

    // --- zone overrides ---
    void Update() override;
    void SetBoundingRect(const TRect &Value) override;
    void ClientPaint() override;
    bool CanSize(TZonePart APart) const override;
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
    void GetSizingLine(TSizingInfo &Info) override;
    void GetHintInfo(TPoint P, QString &HintStr, TRect &HintRect) override;
    bool AcceptDrag(TtvxCustomDragItem *) override { return false; }
    // The context menu for a header cell (nullptr: beside the cells).
    std::unique_ptr<TPopupMenu> CreatePopupMenu() override;
    void PreparePopupMenu(TtvxCellInfo *ACell);
    void ContextPopup(int X, int Y, bool &Handled) override;

protected:
    // Header cells of the visible part, laid out from the first visible item.
    void LayoutCells(TtvxCellInfos &AList, int AFirstCell, bool AStopAtEdge);
    bool PlaceCell(TtvxCellInfos &AList, const TtvxSliceDrawHeader &AData, bool AStopAtEdge);
    void AddMissingParents(TtvxCellInfos &AList, int AStopCell);
    TSize MeasureHeaderCell(const TtvxCellInfo &ACell, bool AGrowInHeight);
    void DrawHeaderCell(TtvxCellInfo &ACell);
    void PrepareCellLook(const TtvxCellInfo &ACell, TtvxThemeState AState, QString &AText, int &AImageIndex);
    TtvxThemeState CellState(const TtvxCellInfo &ACell) const;
    void HitTestAt(TPoint AClientPoint);
    void SetCurrentCell(TtvxCellInfo *ACell);
    void SetActiveClientPart(TtvxSlicAxisZoneClientPart APart);
    void InvalidateCell(const TtvxCellInfo *ACell);
    void ToggleExpanded(const TtvxCellInfo &ACell, bool ACtrl);
    int ClientExtentAlong() const { return IsColumnZone() ? ClientWidth() : ClientHeight(); }

    int FFirstVisibleItem = 0;
    int FFirstVisibleLevel = 0;
    TtvxSlicAxisZoneClientPart FActiveClientPart = scpNone;
    std::unique_ptr<TtvxCellInfos> FCells;
    TtvxCellInfo *FCurrentCellInfo = nullptr;  // into FCells
    TPoint FLastCursorPos{-1, -1};             // zone-client coordinates
    TtvxCellInfo *FPopupInfo = nullptr;
    bool FAutoSize = true;
    int FAutoSizeConstraint = 0;  // kept for stored forms; the layout does not read it
    TtvxZoneImages FImages{[this] { Update(); }};      // an image change lays the cells out anew
    std::unique_ptr<TtvxCustomThemeStyle> FDrawStyle;  // scratch style of one cell
    std::unique_ptr<TtvxCellInfo> FSizingCell;         // detached copy while a body resize runs
    bool FLeftButtonDown = false;
};

class TtvxSliceXAxisZone : public TtvxSliceCustomAxisZone {
public:
    explicit TtvxSliceXAxisZone(TZoneContainer *AOwner);
    bool IsColumnZone() const override { return true; }
    TtvxAxisContainer *AxisContainer() const override;
};

class TtvxSliceYAxisZone : public TtvxSliceCustomAxisZone {
public:
    explicit TtvxSliceYAxisZone(TZoneContainer *AOwner);
    bool IsColumnZone() const override { return false; }
    TtvxAxisContainer *AxisContainer() const override;
};
