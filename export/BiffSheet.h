#pragma once

#include "export/BiffCell.h"

#include <QString>

#include <memory>
#include <vector>

class TBiffWorkbook;

enum TBiffSheetVisibility : quint8 { svVisible, svHidden, svVeryHidden };
enum TBiffPageOrientation : quint8 { bpoLandscape, bpoPortrait };

struct TBiffMargin {
    double Left = 0.0, Top = 0.0, Right = 0.0, Bottom = 0.0;
};

struct TBiffPageSetup {
    quint16 Size = 9; // paper size: A4
    TBiffPageOrientation Orient = bpoPortrait;
    quint16 Copies = 1;
    bool Colored = true;
    quint16 Xdpi = 300, Ydpi = 300;
    bool PrintInRows = false, Draft = false, CellNotes = false, SheetNotes = false;
};

// WINDOW2: the sheet's view settings.
struct TBiffWindow2 {
    quint16 Options = 0x06B6; // value 2 shows the grid lines
    quint16 FirstRow = 0, FirstCol = 0;
    quint16 GridCol = 64;
    quint16 MFPBP = 0, CMFNV = 0;
};

// Used area; all -1 while the sheet is empty.
struct TBiffBounds {
    int FR = -1, LR = -1, FC = -1, LC = -1;
};

struct TBiffRect {
    int Left, Top, Right, Bottom;
};

class TBiffSheet : public TBiffObject {
public:
    explicit TBiffSheet(TBiffWorkbook *owner) : FOwner(owner) {}

    // Takes ownership of the cell.
    void AddCell(std::unique_ptr<TBiffCell> cell);
    void MergeCells(const TBiffRect &r);
    int LastRowIndex() const { return Bounds.LR; }
    int StrCount() const { return FStrCount; }
    const std::vector<std::unique_ptr<TBiffRow>> &Rows() const { return FRows; }
    const std::vector<TBiffRect> &MergedCells() const { return FMrgCells; }
    // Orders every row's cells by column before anything is written, so that the
    // shared-string table counts only the text cells that remain (see RefuseSharedPlaces).
    void SortRows();
    void Flush(TBiffStream &stream) override;

    QString Name = QStringLiteral("Sheet");
    TBiffMargin Margin;
    TBiffPageSetup PageSetup;
    TBiffWindow2 View;
    TBiffBounds Bounds;
    qint64 RecIndex = -1; // index of the sheet's BOUNDSHEET record in the record stream
    // Two cells added at one place raise EBiffAssertion when the rows are sorted, instead of
    // the last one taking the place: a writer that asks for it learns that it lost a cell.
    bool RefuseSharedPlaces = false;
    TBiffSheetVisibility FVis = svVisible;
    quint8 FKind = 0;     // sheet type: 0 worksheet

private:
    void flushRowBlocks(TBiffStream &stream);

    std::vector<std::unique_ptr<TBiffRow>> FRows; // ordered by row number
    std::vector<TBiffRect> FMrgCells;             // merged areas as added
    TBiffWorkbook *FOwner;                        // the workbook the sheet belongs to
    int FStrCount = 0;                            // text cells added
};
