/*
 * Collects a worksheet's cells into rows kept in row order and writes the sheet's record
 * substream. AddCell checks a cell's place, stores the packed cell in its row, widens that row's
 * column range and the sheet's Bounds, and counts text cells. SortRows must run before Flush, so
 * that each row's cells are ordered by column, repeated columns are removed and FStrCount drops by
 * the texts removed. Flush writes fixed settings, DIMENSIONS from Bounds, blocks of rows with
 * DBCELL indexes, WINDOW2, the merged ranges and EOF.
 */
#include "export/BiffSheet.h"

#include "export/BiffStream.h"

#include <algorithm>

// --- building ---

void TBiffSheet::AddCell(std::unique_ptr<TBiffCell> cell)
{
    BIFF_ASSERT(cell != nullptr, "Cell is nil");
    const int row = cell->Row, col = cell->Col;
    // Row and column are 16-bit in the records: beyond the limits a cell would land elsewhere.
    if (row < 0 || row > 65535 || col < 0 || col > 255)
        throw Exception(QStringLiteral("Cell (row %1, column %2) is outside the 65536 rows and 256 columns of a worksheet")
                            .arg(row)
                            .arg(col));
    // Rows mostly arrive in order, so look from the end first.
    auto it = FRows.end();
    if (!FRows.empty() && FRows.back()->Row > row)
        it = std::upper_bound(FRows.begin(), FRows.end(), row, [](int r, const auto &x) { return r < x->Row; });
    TBiffRow *target;
    if (it != FRows.begin() && (*std::prev(it))->Row == row) {
        target = std::prev(it)->get();
    } else {
        target = FRows.insert(it, std::make_unique<TBiffRow>(row))->get();
    }
    // FirstCol and LastCol are -1 until the row holds a cell.
    if (target->FirstCol < 0 || col < target->FirstCol)
        target->FirstCol = col;
    if (col > target->LastCol)
        target->LastCol = col;
    if (cell->IsText())
        ++FStrCount;
    target->Add(cell->Pack());

    auto widen = [](int &lo, int &hi, int v) {
        // -1 marks an unset bound, so the first cell sets both ends.
        if (lo < 0 || v < lo)
            lo = v;
        if (hi < 0 || v > hi)
            hi = v;
    };
    widen(Bounds.FR, Bounds.LR, row);
    widen(Bounds.FC, Bounds.LC, col);
}

void TBiffSheet::MergeCells(const TBiffRect &r)
{
    BIFF_ASSERT(r.Right >= r.Left && r.Bottom >= r.Top, "Inverted merge rectangle");
    // A single-cell range is not recorded.
    if (r.Left == r.Right && r.Top == r.Bottom)
        return;
    FMrgCells.push_back(r);
}

// --- writing ---

void TBiffSheet::SortRows()
{
    for (auto &row : FRows)
        FStrCount -= row->SortCells(RefuseSharedPlaces);
}

void TBiffSheet::Flush(TBiffStream &stream)
{
    stream.AddBOF(0x0010);
    auto word = [&](quint16 id, quint16 v) { stream.Add(id).WriteConst(v, 2); };
    word(biff::CALCMODE, 1);
    word(biff::CALCCOUNT, 100);
    word(biff::REFMODE, 1);
    word(biff::ITERATION, 0);
    stream.Add(biff::DELTA).WriteDouble(0.001);
    word(biff::SAVERECALC, 1);
    word(biff::PRINTHEADERS, 0);
    word(biff::PRINTGRIDLINES, 0);
    word(biff::GRIDSET, 1);
    stream.Add(biff::GUTS).WriteZeros(8);
    {
        TBiffRecord r = stream.Add(biff::DEFAULTROWHEIGHT);
        r.WriteConst(0, 2);
        r.WriteConst(300, 2);
    }
    word(biff::WSBOOL, 0x00C1);
    stream.Add(biff::HEADER);
    stream.Add(biff::FOOTER);
    word(biff::HCENTER, 0);
    word(biff::VCENTER, 0);
    stream.Add(biff::LEFTMARGIN).WriteDouble(Margin.Left);
    stream.Add(biff::TOPMARGIN).WriteDouble(Margin.Top);
    stream.Add(biff::RIGHTMARGIN).WriteDouble(Margin.Right);
    stream.Add(biff::BOTTOMMARGIN).WriteDouble(Margin.Bottom);
    {
        const TBiffPageSetup &p = PageSetup;
        TBiffRecord r = stream.Add(biff::SETUP);
        r.WriteConst(p.Size, 2);
        r.WriteConst(100, 2); // scale
        r.WriteConst(0, 2);   // first page
        r.WriteConst(1, 2);   // fit width
        r.WriteConst(1, 2);   // fit height
        // Bits 7 and 10 are always set; the other bits come from PageSetup.
        const quint16 options = quint16(p.PrintInRows | (p.Orient == bpoPortrait) << 1 | (!p.Colored) << 3 | p.Draft << 4
                                        | p.CellNotes << 5 | 1 << 7 | p.SheetNotes << 9 | 1 << 10);
        r.WriteConst(options, 2);
        r.WriteConst(p.Xdpi, 2);
        r.WriteConst(p.Ydpi, 2);
        r.WriteDouble(0.0);
        r.WriteDouble(0.0);
        r.WriteConst(p.Copies, 2);
    }
    word(biff::DEFCOLWIDTH, 8);
    {
        TBiffRecord r = stream.Add(biff::DIMENSIONS);
        // A sheet with no cells writes all zeros; otherwise the last row and column are written as
        // one past: cells in rows 2 to 10 give 2 and 11.
        const bool empty = Bounds.FR < 0;
        r.WriteConst(empty ? 0 : quint32(Bounds.FR), 4);
        r.WriteConst(empty ? 0 : quint32(Bounds.LR + 1), 4);
        r.WriteConst(empty ? 0 : quint32(Bounds.FC), 2);
        r.WriteConst(empty ? 0 : quint32(Bounds.LC + 1), 2);
        r.WriteConst(0, 2);
    }
    flushRowBlocks(stream);
    {
        TBiffRecord r = stream.Add(biff::WINDOW2);
        for (quint16 v : {View.Options, View.FirstRow, View.FirstCol, View.GridCol, quint16(0), View.MFPBP, View.CMFNV})
            r.WriteConst(v, 2);
        r.WriteZeros(4);
    }
    // 2 + 1026 * 8 = 8210 bytes fits within MaxRecordData; 2000 ranges go into two records of 1026
    // and 974.
    constexpr size_t perRecord = 1026; // 2 + 1026 * 8 bytes stay within a record
    for (size_t at = 0; at < FMrgCells.size(); at += perRecord) {
        const size_t n = std::min(perRecord, FMrgCells.size() - at);
        TBiffRecord r = stream.Add(biff::MERGEDCELLS);
        r.WriteConst(quint32(n), 2);
        for (size_t i = at; i < at + n; ++i) {
            const TBiffRect &m = FMrgCells[i];
            r.WriteConst(quint32(m.Top), 2);
            r.WriteConst(quint32(m.Bottom), 2);
            r.WriteConst(quint32(m.Left), 2);
            r.WriteConst(quint32(m.Right), 2);
        }
    }
    stream.AddEOF();
}

// Blocks of rows spanning at most 32 row numbers: ROW records, the cells, then a
// DBCELL with the offsets a reader uses to find each row's first cell.
void TBiffSheet::flushRowBlocks(TBiffStream &stream)
{
    size_t next = 0;
    while (next < FRows.size()) {
        const int firstRow = FRows[next]->Row;
        size_t end = next;
        // A block covers row numbers, not a row count: rows 0, 10 and 40 form the blocks {0, 10}
        // and {40}.
        while (end < FRows.size() && FRows[end]->Row <= firstRow + 31)
            ++end;

        for (size_t i = next; i < end; ++i) {
            TBiffRow &row = *FRows[i];
            // Each ROW record's offset is noted before it is written, for the DBCELL that closes
            // the block.
            row.Offset = stream.Size();
            TBiffRecord r = stream.Add(biff::ROW);
            r.WriteConst(quint32(row.Row), 2);
            r.WriteConst(quint32(std::max(row.FirstCol, 0)), 2);
            r.WriteConst(quint32(row.LastCol + 1), 2);
            // A height of 0 or less writes 0x8000 and leaves bit 6 of the options clear.
            r.WriteConst(row.Height <= 0 ? 0x8000 : quint32(row.Height & 0x7FFF), 2);
            r.WriteConst(0, 2);
            r.WriteConst(0, 2);
            const quint32 options = quint32(row.Outline & 7) | quint32(row.Hidden) << 5 | quint32(row.Height > 0) << 6
                | 1u << 8 | quint32(row.XF & 0xFFF) << 16;
            r.WriteConst(options, 4);
        }
        for (size_t i = next; i < end; ++i) {
            TBiffRow &row = *FRows[i];
            if (row.Cells.empty())
                continue;
            // FirstCell is set only for rows that have cells.
            row.FirstCell = stream.Size();
            for (const TBiffPackedCell &c : row.Cells)
                WritePackedCell(stream, row.Row, c);
        }
        const qint64 blockStart = FRows[next]->Offset;
        TBiffRecord db = stream.Add(biff::DBCELL);
        // The first field is the distance from this DBCELL back to the block's first ROW record.
        db.WriteConst(quint32(db.Offset() - blockStart), 4);
        for (size_t i = next; i < end; ++i) {
            const TBiffRow &row = *FRows[i];
            // A ROW record takes 20 bytes with its header. The first entry counts from the end of
            // the first ROW record: if that record starts at 1000 and the cells start at 1060, the
            // entry is 40. Each later entry is the distance from the previous row's first cell.
            const qint64 d = i == next ? row.FirstCell - (row.Offset + 20) : row.FirstCell - FRows[i - 1]->FirstCell;
            db.WriteConst(quint32(d), 2);
        }
        next = end;
    }
}
