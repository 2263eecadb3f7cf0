/*
 * Turns the cells of a sheet into BIFF records and keeps each row's cells in a compact packed
 * form. Each cell class converts itself to a TBiffPackedCell through Pack. A row collects those,
 * SortCells orders them by column and removes repeated columns, and WritePackedCell writes each
 * one as a single record whose body depends on its record number.
 */
#include "export/BiffCell.h"

#include "export/BiffStream.h"

#include <algorithm>

void WritePackedCell(TBiffStream &stream, int row, const TBiffPackedCell &cell)
{
    TBiffRecord r = stream.Add(cell.Id);
    // Each cell record starts with row, column and XF as 16-bit words.
    r.WriteConst(quint32(row), 2);
    r.WriteConst(cell.Col, 2);
    r.WriteConst(cell.XF, 2);
    switch (cell.Id) {
    case biff::LABELSST:
        // The shared-string index is held in the double, and any 32-bit integer converts back from
        // it exactly.
        r.WriteConst(quint32(cell.Value), 4);
        break;
    case biff::NUMBER:
        r.WriteDouble(cell.Value);
        break;
    case biff::BOOLERR:
        r.WriteConst(cell.Value != 0 ? 1 : 0, 1);
        r.WriteConst(0, 1); // a Boolean, not an error code
        break;
    // BLANK has no body beyond the three words.
    default:
        break;
    }
}

// --- cells ---

void TBiffCell::Flush(TBiffStream &stream)
{
    WritePackedCell(stream, Row, Pack());
}

TBiffPackedCell TBiffCell::Pack() const
{
    return {0, quint16(Col), quint16(XF), biff::BLANK};
}

TBiffPackedCell TBiffTextCell::Pack() const
{
    return {double(quint32(SstIndex)), quint16(Col), quint16(XF), biff::LABELSST};
}

TBiffPackedCell TBiffNumberCell::Pack() const
{
    return {Value, quint16(Col), quint16(XF), biff::NUMBER};
}

TBiffPackedCell TBiffBoolCell::Pack() const
{
    return {Value ? 1.0 : 0.0, quint16(Col), quint16(XF), biff::BOOLERR};
}

// --- rows ---

void TBiffRow::Add(const TBiffPackedCell &cell)
{
    if (Cells.size() == Cells.capacity())
        Cells.reserve(Cells.size() + std::max<size_t>(4, Cells.size() / 4));
    Cells.push_back(cell);
}

int TBiffRow::SortCells(bool ARefuseShared)
{
    int droppedTexts = 0;
    // A stable sort keeps the cells of one column in the order they were added, so the merge below
    // keeps the last one added.
    std::stable_sort(Cells.begin(), Cells.end(), [](const auto &a, const auto &b) { return a.Col < b.Col; });
    // Of cells sharing a column, the one added last wins.
    size_t kept = 0;
    // Compacts in place: kept is the count of cells kept so far and the write position.
    for (size_t i = 0; i < Cells.size(); ++i) {
        if (kept > 0 && Cells[kept - 1].Col == Cells[i].Col) {
            if (ARefuseShared)
                throw EBiffAssertion(
                    QStringLiteral("Two cells written to row %1, column %2 (tvxBIFF)").arg(Row).arg(Cells[i].Col));
            // Every replaced text cell is counted so the sheet can lower its string count: a text
            // and then a number in column 3 give 1.
            droppedTexts += Cells[kept - 1].Id == biff::LABELSST;
            Cells[kept - 1] = Cells[i];
        } else {
            Cells[kept++] = Cells[i];
        }
    }
    Cells.resize(kept);
    return droppedTexts;
}
