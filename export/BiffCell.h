#pragma once

#include "export/BiffObject.h"

#include <memory>
#include <vector>

// A cell as its row keeps it until it is written: the record that writes it and
// its value in 16 bytes, so that a sheet of a million cells holds no object per cell.
struct TBiffPackedCell {
    double Value = 0; // NUMBER's number, LABELSST's string index, BOOLERR's 0 or 1
    quint16 Col = 0;
    quint16 XF = 15;
    quint16 Id = biff::BLANK; // BLANK, LABELSST, NUMBER or BOOLERR
};

// Writes a packed cell of a row as its record.
void WritePackedCell(TBiffStream &stream, int row, const TBiffPackedCell &cell);

// A cell without a value (BLANK); the kinds below add theirs.
class TBiffCell : public TBiffObject {
public:
    TBiffCell(int row, int col, int xf = 15) : Row(row), Col(col), XF(xf) {}
    void Flush(TBiffStream &stream) override;
    // The cell as its row keeps it.
    virtual TBiffPackedCell Pack() const;
    virtual bool IsText() const { return false; }

    int Row;
    int Col;
    int XF;
};

// A shared-string reference (LABELSST).
class TBiffTextCell : public TBiffCell {
public:
    TBiffTextCell(int row, int col, int xf, int sstIndex) : TBiffCell(row, col, xf), SstIndex(sstIndex) {}
    TBiffPackedCell Pack() const override;
    bool IsText() const override { return true; }

    int SstIndex;
};

// A number (NUMBER).
class TBiffNumberCell : public TBiffCell {
public:
    TBiffNumberCell(int row, int col, int xf, double value) : TBiffCell(row, col, xf), Value(value) {}
    TBiffPackedCell Pack() const override;

    double Value;
};

// A Boolean (BOOLERR with no error).
class TBiffBoolCell : public TBiffCell {
public:
    TBiffBoolCell(int row, int col, int xf, bool value) : TBiffCell(row, col, xf), Value(value) {}
    TBiffPackedCell Pack() const override;

    bool Value;
};

class TBiffRow {
public:
    explicit TBiffRow(int row) : Row(row) {}

    // Appends a cell; the list grows by a quarter at a time, so that little of it stands empty.
    void Add(const TBiffPackedCell &cell);
    // Cells ordered by column, the last added one kept when a column repeats, or with
    // ARefuseShared an EBiffAssertion raised: header traversals add cells out of column
    // order. Returns the text cells dropped.
    int SortCells(bool ARefuseShared = false);

    int Row;
    std::vector<TBiffPackedCell> Cells; // in the order added, until sorted
    int FirstCol = -1;
    int LastCol = -1;
    int Height = 0;     // 0 = default
    int Outline = 0;
    int XF = 15;
    bool Hidden = false;
    qint64 FirstCell = 0; // stream offset of the first cell record, set while flushing
    qint64 Offset = 0;    // stream offset of the ROW record, set while flushing
};
