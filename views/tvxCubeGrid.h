#pragma once
// The raw-records grid: the source records of a cube as a plain table, one row per
// record and one column per visible cube field, under a caption line and above a
// status line with the focused row number. A row indicator at the left and a header
// row on top select whole rows and columns; the corner opens the column chooser.

#include "views/tvxCustomGrid.h"

#include "engine/tvxCubeField.h"

#include <QPointer>
#include <memory>
#include <vector>

class TtvxCube;
class TtvxCubeGrid;
class TtvxCubeFieldsPopup;
class TtvxCustomExportFilter;

// The caption line: the cube's caption.
class TtvxCubeCaptionZone : public TtvxGridZone {
public:
    explicit TtvxCubeCaptionZone(TZoneContainer *AOwner);
    TtvxCubeGrid *Grid() const;
    // The text shown: the cube's caption, or a placeholder without a cube.
    QString CaptionText() const;
    void ClientPaint() override;
};

// What a point of the data zone's header row or row indicator column is over.
enum TtvxCubeHeaderPart { chpNone, chpCorner, chpColHeader, chpColSizing, chpRowHeader, chpRowSizing };

struct TtvxCubeHeaderHit {
    TtvxCubeHeaderPart Part = chpNone;
    int Index = -1;  // the column or row
    friend bool operator==(const TtvxCubeHeaderHit &, const TtvxCubeHeaderHit &) = default;
};

class TtvxCubeDataZone : public TtvxCustomDataZone {
public:
    explicit TtvxCubeDataZone(TZoneContainer *AOwner);
    ~TtvxCubeDataZone() override;
    TtvxCubeGrid *Grid() const;

    // --- what is shown ---
    // Whether the zone shows records (a grid with a cube; the detail zone asks more).
    virtual bool HasData() const;
    // The record shown in a row.
    virtual int GetRecordIndex(int ARow) const { return ARow; }
    TtvxCubeDataColumns *Columns() const { return FColumns.get(); }
    // The visible column entry of a data column, nullptr past the last.
    TtvxCubeDataColumn *ColumnAt(int ACol) const { return FColumns->GetVisItem(ACol); }
    // Rebuilds the columns from the cube (all visible, default widths) and the row heights.
    void RebuildColumns();
    TAlignment GetCellAlignment(int ACol) const;
    int IndicatorWidth() const;
    TtvxCubeHeaderHit HeaderHitTest(TPoint P) const;
    TRect GetCornerRect() const;

    // --- the column chooser ---
    void ShowColumnChooser();
    TtvxCubeFieldsPopup *ColumnChooser() const;

    // --- counts and sizes ---
    int GetColCount() const override;
    int GetRowCount() const override;
    int GetColWidth(int AIndex) const override;
    int GetRowHeight(int AIndex) const override;
    void SetColWidth(int AIndex, int AWidth) override;
    void SetRowHeight(int AIndex, int AHeight) override;
    TPoint GetDataOffset() const override;
    QString GetCellText(int ACol, int ARow) const override;
    TtvxCustomDataZonePointInfo GetPointInfo(TPoint P) const override;

    // --- painting and input ---
    void ClientPaint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseLeave() override;
    std::unique_ptr<TPopupMenu> CreatePopupMenu() override;
    void ContextPopup(int X, int Y, bool &Handled) override;
    // Repaints the row indicators and the header row (after a selection change).
    void InvalidateHeaders();

protected:
    // Takes the rows afresh from the source before the row heights are reset.
    virtual void RebuildRows() {}

private:
    void PaintHeaderRow(QRegion &ARest);
    void PaintRows(QRegion &ARest);
    void FillRest(const QRegion &ARest);
    TtvxThemeState HeaderState(const TtvxCubeHeaderHit &AHit, bool ASelected) const;
    void SetHotHeader(const TtvxCubeHeaderHit &AHit);
    void ApplyColumnChooser(TtvxCubeFieldsPopup *AChooser);

    std::unique_ptr<TtvxCubeDataColumns> FColumns;  // one entry per cube field
    std::vector<int> FRowHeights;                   // per row; 0 = the grid's default height
    QPointer<TtvxCubeFieldsPopup> FPopupWindow;     // the open column chooser; it frees itself
    TtvxCubeHeaderHit FHotHeader;                   // the header cell under the mouse
    bool FHeaderPressed = false;                    // the left button went down on FHotHeader
};

// The status line: a plain pane and, 100 pixels wide at the right, "row : count".
class TtvxCubeStatusZone : public TtvxGridZone {
public:
    explicit TtvxCubeStatusZone(TZoneContainer *AOwner);
    TtvxCubeGrid *Grid() const;
    // The two sections in client coordinates.
    std::vector<TRect> SectionRects() const;
    // "focused row : row count".
    QString RowText() const;
    int CurrentSection() const { return FCurrentSection; }
    void InvalidateSection(int ASection);

    void ClientPaint() override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseLeave() override;

private:
    std::vector<TRect> FSectionRects;  // of the last paint
    int FCurrentSection = -1;          // the section under the mouse
};

class TtvxCubeGrid : public TtvxCustomGrid {
public:
    // ADataZoneClass lets a descendant show other rows with the same columns.
    explicit TtvxCubeGrid(QWidget *AParent = nullptr, TComponent *AOwner = nullptr,
                          TZoneClass ADataZoneClass = &MakeZone<TtvxCubeDataZone>);
    ~TtvxCubeGrid() override;

    TtvxCube *Cube() const { return FCube; }
    void SetCube(TtvxCube *Value);

    TtvxCubeCaptionZone *CaptionZone() const { return FCaptionZone; }
    TtvxCubeDataZone *DataZone() const { return FDataZone; }
    TtvxCubeStatusZone *StatusZone() const { return FStatusZone; }

    // Rebuilds columns and rows, repaints and tells the grid's listeners.
    void RefreshData();
    // Exports the grid's rows and visible columns through the filter; False for none.
    bool Export(TtvxCustomExportFilter *AFilter);
    // The height that shows the caption, the header row, the first ARows rows (fewer when
    // the grid has fewer), the horizontal scroll bar and the status line.
    int HeightForRows(int ARows) const;

    QString GetClipboardText() override;
    void NotifySelectionChanged(TZone *Sender, const TtvxGridSelection &OldSelection) override;
    void ZoneChanged(TZone *AZone) override;
    bool ExecuteAction(TtvxAction *Action) override;

protected:
    void Notification(TComponent *AComponent, TOperation Operation) override;
    void ArrangeZones();

private:
    TtvxCubeCaptionZone *FCaptionZone = nullptr;  // the zones are owned by the zone list
    TtvxCubeDataZone *FDataZone = nullptr;
    TtvxCubeStatusZone *FStatusZone = nullptr;
    bool FInUpdate = false;                       // the zone layout is running
    TtvxCube *FCube = nullptr;                    // not owned; free notification
};
