#pragma once
// The records behind one pivot cell: a raw-records grid whose rows are the source records
// aggregated into a data cell of a slice, and the modal window that shows it under an
// export toolbar when a data cell is double-clicked.

#include "views/tvxCubeGrid.h"

#include <memory>
#include <vector>

class QDialog;
class TtvxSlice;

// Has data while it names a slice and a cell; the rows are that cell's records, taken
// when the grid refreshes. The zone keeps the grid's slice and cell because the base
// grid's constructor already asks it for its rows, before a detail grid's members exist.
class TtvxDetailDataZone : public TtvxCubeDataZone {
public:
    explicit TtvxDetailDataZone(TZoneContainer *AOwner) : TtvxCubeDataZone(AOwner) {}

    TtvxSlice *Slice() const { return FSlice; }
    TPoint Position() const { return FPosition; }

    bool HasData() const override;
    int GetRecordIndex(int ARow) const override;
    int GetRowCount() const override;

protected:
    void RebuildRows() override;

private:
    friend class TtvxDetailGrid;
    TtvxSlice *FSlice = nullptr;          // not owned; the grid keeps the free notification
    TPoint FPosition = TPoint(-1, -1);
    std::vector<int> FRecords;            // the cell's records, in the slice's order
};

class TtvxDetailGrid : public TtvxCubeGrid {
public:
    explicit TtvxDetailGrid(QWidget *AParent = nullptr, TComponent *AOwner = nullptr);
    ~TtvxDetailGrid() override;

    TtvxDetailDataZone *DetailZone() const { return static_cast<TtvxDetailDataZone *>(DataZone()); }
    TtvxSlice *Slice() const { return DetailZone()->Slice(); }
    // Joins the slice's listeners and shows its cube; slice alerts refresh nothing.
    void SetSlice(TtvxSlice *Value);
    // The cell: X the data column, Y the data row among the slice's visible cells;
    // (-1, -1) for none.
    TPoint Position() const { return DetailZone()->Position(); }
    void SetPosition(TPoint Value);

protected:
    void Notification(TComponent *AComponent, TOperation Operation) override;
};

// The window of a pivot cell's records: an export toolbar over a detail grid, sized to
// show its rows. AOwnerForm centres it; nullptr for the screen.
std::unique_ptr<QDialog> CreateCellDetailsForm(TtvxSlice *ASlice, TtvxPaintStyle APaintStyle, TPoint ACell,
                                               QWidget *AOwnerForm = nullptr);
// That window, shown modally and freed when it closes.
void ShowCellDetails(TtvxSlice *ASlice, TtvxPaintStyle APaintStyle, TPoint ACell, QWidget *AOwnerForm = nullptr);
