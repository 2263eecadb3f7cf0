/*
 * Checks the workbook and sheet writers by flushing a TBiffWorkbook into a TBiffStream, parsing
 * the bytes back into records and filtering them by id. The cases cover numbering and
 * deduplication in the font, XF, format, palette and shared string tables, and how a sheet lays
 * out rows, row blocks, merges and cells. They also cover the sheet's limits, the BOUNDSHEET
 * offsets and how encryption changes record bodies. Sheets are built through addSheet, and each
 * flushed call writes the whole workbook into a fresh stream.
 */
#include "export/BiffStream.h"
#include "export/BiffWorkbook.h"
#include "export/Crypto.h"

#include "XlsTestSupport.h"

#include <gtest/gtest.h>

namespace {

// A fresh stream for each call lets a test flush the same workbook again after adding cells, as
// the shared-place test does.
std::vector<ParsedRecord> flushed(TBiffWorkbook &wb)
{
    TBiffStream s;
    wb.Flush(s);
    return parseRecords(s.ToBytes());
}

std::vector<ParsedRecord> only(const std::vector<ParsedRecord> &recs, quint16 id)
{
    std::vector<ParsedRecord> out;
    for (const auto &r : recs)
        if (r.id == id)
            out.push_back(r);
    return out;
}

// The raw pointer is taken before the move, because the unique_ptr is empty once AddSheet owns the
// sheet.
TBiffSheet *addSheet(TBiffWorkbook &wb)
{
    auto sheet = std::make_unique<TBiffSheet>(&wb);
    TBiffSheet *p = sheet.get();
    wb.AddSheet(std::move(sheet));
    return p;
}

// The string table is written only when some cell uses it, so a number-only sheet has no SST
// record.
TEST(BiffWorkbook, NoTextCellsNoSST)
{
    TBiffWorkbook wb;
    addSheet(wb)->AddCell(std::make_unique<TBiffNumberCell>(0, 0, 15, 1.5));
    EXPECT_TRUE(only(flushed(wb), biff::SST).empty());
}

TEST(BiffWorkbook, FontIndexesSkipFour)
{
    TBiffWorkbook wb;
    std::vector<int> got;
    // Heights 200 to 260 are four distinct fonts, and each gets the next free index after the
    // skipped 4.
    for (int h : {200, 220, 240, 260}) {
        auto f = std::make_unique<TBiffFont>();
        f->Data.Height = quint16(h);
        got.push_back(wb.AddFont(std::move(f)));
    }
    EXPECT_EQ(got, (std::vector<int>{5, 6, 7, 8})) << "the four defaults take 0 to 3";
    auto again = std::make_unique<TBiffFont>();
    again->Data.Height = 220;
    // A font equal to one already added gives back its index instead of a new entry.
    EXPECT_EQ(wb.AddFont(std::move(again)), 6);
    EXPECT_EQ(wb.GetFont(4), nullptr);
    EXPECT_EQ(wb.GetFont(6)->Data.Height, 220);
    // Eight FONT records: the four defaults plus the four distinct fonts, with the duplicate not
    // written.
    EXPECT_EQ(only(flushed(wb), biff::FONT).size(), 8u);
}

TEST(BiffWorkbook, EqualXFsShareAnIndex)
{
    TBiffWorkbook wb;
    auto make = [](TBiffXFHAlign a) {
        auto xf = std::make_unique<TBiffXF>();
        xf->Data.Parent = 0;
        xf->Data.HAlign = a;
        return xf;
    };
    // The first added XF gets 16 because XFs 0 to 15 are already present. An equal XF gets 16
    // again.
    EXPECT_EQ(wb.AddXF(make(xfhaRight)), 16);
    EXPECT_EQ(wb.AddXF(make(xfhaRight)), 16);
    EXPECT_EQ(wb.AddXF(make(xfhaCentered)), 17);
    // Sixteen built-in XFs plus the two distinct ones give 18 records.
    EXPECT_EQ(only(flushed(wb), biff::XF).size(), 18u);
}

TEST(BiffWorkbook, StyleXFAttributeByteKeepsReservedBitsClear)
{
    TBiffWorkbook wb;
    auto xf = std::make_unique<TBiffXF>();
    xf->Data.Parent = 0;
    // 63 sets all six attribute flags. Shifted past the two reserved low bits, they give 0xFC in
    // byte 9, as case 16 checks.
    xf->Data.UsedAttrs = 63;
    wb.AddXF(std::move(xf));
    const auto xfs = only(flushed(wb), biff::XF);
    struct Case {
        size_t index;
        quint8 attr;
    };
    // XF 0 uses every group (all flags clear once inverted), XFs 1-14 the font
    // group only, XF 15 is the plain cell XF, XF 16 a cell XF using all six.
    for (const Case c : {Case{0, 0x00}, Case{1, 0xF4}, Case{14, 0xF4}, Case{15, 0x00}, Case{16, 0xFC}})
        EXPECT_EQ(quint8(xfs[c.index].body[9]), c.attr) << c.index;
    // Bits 0 and 1 of the attribute byte stay zero in every XF written.
    for (const auto &r : xfs)
        EXPECT_EQ(quint8(r.body[9]) & 3, 0);
}

TEST(BiffWorkbook, FormatsAreNumberedFrom164)
{
    TBiffWorkbook wb;
    // An empty format string gives 0 and creates no FORMAT record. Custom formats start at 164,
    // and an equal string reuses its number.
    EXPECT_EQ(wb.AddFormat(QString()), 0);
    EXPECT_EQ(wb.AddFormat(QStringLiteral("#,##0.00")), 164);
    EXPECT_EQ(wb.AddFormat(QStringLiteral("0.0%")), 165);
    EXPECT_EQ(wb.AddFormat(QStringLiteral("#,##0.00")), 164);
    // A caller-chosen number is used as given, but choosing one that is taken throws.
    EXPECT_EQ(wb.AddFormat(QStringLiteral("dd/mm/yyyy"), 200), 200);
    try {
        wb.AddFormat(QStringLiteral("0"), 165);
        FAIL();
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message, QStringLiteral("Format #165 already exists"));
    }
    const auto formats = only(flushed(wb), biff::FORMAT);
    ASSERT_EQ(formats.size(), 3u);
    // Three FORMAT records (164, 165, 200). The number sits in the first two bytes of the body.
    EXPECT_EQ(le(formats[2].body, 0, 2), 200u);
}

TEST(BiffWorkbook, FullPaletteAnswersWithTheNearestColour)
{
    TBiffWorkbook wb;
    // The palette starts with 16 entries used. AddColor first looks for an exact match from entry
    // 7 on, otherwise it appends while there is room.
    EXPECT_EQ(wb.PalUsed(), 16);
    EXPECT_EQ(wb.AddColor(0x0000FF, false), 7 + 3) << "red: the first exact match from entry 7 on";
    const int fresh = wb.AddColor(0x123456, false);
    EXPECT_EQ(fresh, 16);
    wb.AddDefPalette(true); // appends while there is room, then answers from the palette
    EXPECT_EQ(wb.PalUsed(), 64);
    const int nearest = wb.AddColor(0x123457, false);
    // Once the palette is full, 0x123457 is answered by the entry holding 0x123456, the closest
    // colour.
    EXPECT_EQ(nearest, fresh);
    EXPECT_EQ(wb.AddColor(0x123457, true), fresh) << "no room to append";
    EXPECT_EQ(wb.PalUsed(), 64);
    const auto pal = only(flushed(wb), biff::PALETTE);
    ASSERT_EQ(pal.size(), 1u);
    // The record holds a 2-byte count and 56 four-byte entries, the colours from index 8 up to 63.
    EXPECT_EQ(pal[0].body.size(), 2 + 56 * 4);
    // Entry 16 is the ninth written colour, at offset 2 + 8 × 4 = 34. Its bytes are red, green,
    // blue and a zero, taken from 0x123456.
    EXPECT_EQ(pal[0].body.mid(2 + (16 - 8) * 4, 4).toHex(), QByteArray("56341200"));
}

TEST(BiffSheet, RowBlocksSpanThirtyTwoRowNumbers)
{
    TBiffWorkbook wb;
    TBiffSheet *sheet = addSheet(wb);
    // Rows 0, 5 and 31 fall in block 0 to 31, and rows 32 and 40 in the next block. Each block
    // ends with its own DBCELL.
    for (int r : {0, 5, 31, 32, 40})
        sheet->AddCell(std::make_unique<TBiffNumberCell>(r, 1, 15, r));
    const auto recs = flushed(wb);
    const auto dbcells = only(recs, biff::DBCELL);
    ASSERT_EQ(dbcells.size(), 2u);
    // A DBCELL body is a 4-byte offset plus 2 bytes for each row of the block: 4 + 3 × 2 and 4 + 2
    // × 2.
    EXPECT_EQ(dbcells[0].body.size(), 4 + 3 * 2);
    EXPECT_EQ(dbcells[1].body.size(), 4 + 2 * 2);
    const auto rows = only(recs, biff::ROW);
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_LT(rows[2].offset, dbcells[0].offset);
    EXPECT_GT(rows[3].offset, dbcells[0].offset) << "row 32 opens the second block";
}

TEST(BiffSheet, DBCellOffsetsOfAThreeRowBlock)
{
    TBiffWorkbook wb;
    TBiffSheet *sheet = addSheet(wb);
    for (int r = 0; r < 3; ++r)
        sheet->AddCell(std::make_unique<TBiffNumberCell>(r, 0, 15, r));
    const auto db = only(flushed(wb), biff::DBCELL);
    ASSERT_EQ(db.size(), 1u);
    // The first field is 114 and the row offsets 40, 18, 18. Each 18 is the size of one NUMBER
    // record between consecutive rows.
    EXPECT_EQ(le(db[0].body, 0, 4), 114u);
    EXPECT_EQ(le(db[0].body, 4, 2), 40u);
    EXPECT_EQ(le(db[0].body, 6, 2), 18u);
    EXPECT_EQ(le(db[0].body, 8, 2), 18u);
}

TEST(BiffSheet, TwoThousandMergesMakeTwoRecords)
{
    TBiffWorkbook wb;
    TBiffSheet *sheet = addSheet(wb);
    // The braces are left, top, right, bottom, so each area spans columns 0 to 1 and two rows.
    for (int i = 0; i < 2000; ++i)
        sheet->MergeCells({0, i * 2, 1, i * 2 + 1});
    sheet->MergeCells({3, 3, 3, 3}); // a single cell is no merge
    const auto m = only(flushed(wb), biff::MERGEDCELLS);
    ASSERT_EQ(m.size(), 2u);
    // 2000 areas are split into 1026 and 974, each record starting with its 2-byte count.
    EXPECT_EQ(le(m[0].body, 0, 2), 1026u);
    EXPECT_EQ(le(m[1].body, 0, 2), 974u);
    EXPECT_EQ(m[0].body.size(), 2 + 1026 * 8);
    EXPECT_EQ(m[1].body.mid(2, 8).toHex(), QByteArray("0408050800000100")) << "area 1026: rows 2052-2053";
    // Left 2 past right 1 is refused at once, not at flush.
    EXPECT_THROW(sheet->MergeCells({2, 0, 1, 0}), EBiffAssertion);
}

TEST(BiffSheet, CellsAreWrittenByColumnAndTheLastOfAColumnWins)
{
    TBiffWorkbook wb;
    TBiffSheet *sheet = addSheet(wb);
    sheet->AddCell(std::make_unique<TBiffNumberCell>(0, 2, 15, 1.0));
    sheet->AddCell(std::make_unique<TBiffNumberCell>(0, 0, 15, 2.0));
    // The second cell at row 0, column 2 replaces the first, so one NUMBER with 3.0 is written
    // there.
    sheet->AddCell(std::make_unique<TBiffNumberCell>(0, 2, 15, 3.0));
    sheet->AddCell(std::make_unique<TBiffCell>(0, 1, 15));
    const auto recs = flushed(wb);
    std::vector<std::pair<int, int>> cells; // column, record id
    double atTwo = 0;
    for (const auto &r : recs)
        if (r.id == biff::NUMBER || r.id == biff::BLANK) {
            cells.emplace_back(int(le(r.body, 2, 2)), r.id);
            if (le(r.body, 2, 2) == 2)
                atTwo = qFromLittleEndian<double>(r.body.constData() + 6);
        }
    EXPECT_EQ(cells, (std::vector<std::pair<int, int>>{{0, biff::NUMBER}, {1, biff::BLANK}, {2, biff::NUMBER}}));
    EXPECT_EQ(atTwo, 3.0);
    EXPECT_TRUE(only(recs, biff::SST).empty());
    const auto row = only(recs, biff::ROW);
    // The ROW record gives the first used column (0) and one past the last (3).
    EXPECT_EQ(le(row[0].body, 2, 2), 0u);
    EXPECT_EQ(le(row[0].body, 4, 2), 3u);
}

// A writer that asks for one cell a place learns that it wrote two at one place,
// whatever their kinds; cells of other rows or columns are no clash.
TEST(BiffSheet, TwoCellsAtOnePlaceAreRefusedWhenTheSheetSaysSo)
{
    TBiffWorkbook wb;
    TBiffSheet *sheet = addSheet(wb);
    // Without this flag the later cell at a place replaces the earlier one, as the previous test
    // shows.
    sheet->RefuseSharedPlaces = true;
    sheet->AddCell(std::make_unique<TBiffTextCell>(3, 1, 15, wb.AddString(QStringLiteral("Región"))));
    sheet->AddCell(std::make_unique<TBiffNumberCell>(3, 0, 15, 1.0));
    sheet->AddCell(std::make_unique<TBiffCell>(4, 1, 15));
    EXPECT_NO_THROW(flushed(wb));
    sheet->AddCell(std::make_unique<TBiffTextCell>(3, 1, 15, wb.AddString(QStringLiteral("Amount"))));
    try {
        // The clash is found when the workbook is flushed, not when the cell is added.
        flushed(wb);
        ADD_FAILURE() << "two cells at row 3, column 1 were written";
    } catch (const EBiffAssertion &e) {
        EXPECT_EQ(e.Message, QStringLiteral("Two cells written to row 3, column 1 (tvxBIFF)"));
    }
}

TEST(BiffSheet, ReplacedTextCellsAreNotCounted)
{
    TBiffWorkbook wb;
    TBiffSheet *sheet = addSheet(wb);
    sheet->AddCell(std::make_unique<TBiffTextCell>(0, 1, 15, wb.AddString(QStringLiteral("antes"))));
    sheet->AddCell(std::make_unique<TBiffTextCell>(0, 0, 15, wb.AddString(QStringLiteral("otra"))));
    sheet->AddCell(std::make_unique<TBiffTextCell>(0, 1, 15, wb.AddString(QStringLiteral("después"))));
    const auto sst = only(flushed(wb), biff::SST);
    ASSERT_EQ(sst.size(), 1u);
    // The SST header counts text cells written (2, the replaced one dropped), then distinct
    // strings stored (3, "antes" kept).
    EXPECT_EQ(le(sst[0].body, 0, 4), 2u) << "text cells written";
    EXPECT_EQ(le(sst[0].body, 4, 4), 3u) << "strings in the table";
}

TEST(BiffSheet, CellsBeyondTheWorksheetLimitsAreRefused)
{
    TBiffWorkbook wb;
    TBiffSheet *sheet = addSheet(wb);
    // Row 65535 and column 255 are the last places allowed. Larger or negative indexes throw, and
    // the refused cells leave Bounds and Rows unchanged.
    sheet->AddCell(std::make_unique<TBiffCell>(65535, 255));
    for (auto [r, c] : {std::pair{65536, 0}, std::pair{0, 256}, std::pair{-1, 0}})
        EXPECT_THROW(sheet->AddCell(std::make_unique<TBiffCell>(r, c)), Exception) << r << "," << c;
    EXPECT_EQ(sheet->Bounds.LR, 65535);
    EXPECT_EQ(sheet->Rows().size(), 1u);
}

TEST(BiffWorkbook, BoundSheetPointsAtTheSheetsBOF)
{
    TBiffWorkbook wb;
    for (int i = 0; i < 2; ++i) {
        TBiffSheet *s = addSheet(wb);
        s->Name = QStringLiteral("Hoja %1").arg(i);
        s->AddCell(std::make_unique<TBiffNumberCell>(i, i, 15, i));
    }
    const auto recs = flushed(wb);
    const auto bound = only(recs, biff::BOUNDSHEET);
    ASSERT_EQ(bound.size(), 2u);
    for (const auto &b : bound) {
        // The first four body bytes of each BOUNDSHEET are a stream offset that must land exactly
        // on a BOF record of sheet type 0x0010.
        const qint64 offset = le(b.body, 0, 4);
        auto it = std::find_if(recs.begin(), recs.end(), [&](const ParsedRecord &r) { return r.offset == offset; });
        ASSERT_NE(it, recs.end());
        EXPECT_EQ(it->id, biff::BOF);
        EXPECT_EQ(le(it->body, 2, 2), 0x0010u);
    }
}

// "Cliente 7980" and "Cliente 47020" have the same one-at-a-time hash.
TEST(BiffWorkbook, CollidingHashesKeepTwoStrings)
{
    const QString a = QStringLiteral("Cliente 7980"), b = QStringLiteral("Cliente 47020");
    // The hash is taken over the UTF-16 bytes, two per character. The check makes sure the
    // workbook really meets a collision.
    ASSERT_EQ(TCryptoJenkins::Of(a.utf16(), a.size() * 2), TCryptoJenkins::Of(b.utf16(), b.size() * 2));
    TBiffWorkbook wb;
    const int ia = wb.AddString(a), ib = wb.AddString(b);
    EXPECT_NE(ia, ib);
    EXPECT_EQ(wb.AddString(b), ib);
    EXPECT_EQ(wb.AddString(a), ia);
    EXPECT_EQ(wb.GetString(ia)->Data(), a);
    EXPECT_EQ(wb.GetString(ib)->Data(), b);
    EXPECT_EQ(wb.GetStringsCount(), 2);
}

TEST(BiffWorkbook, EncryptionKeepsHeadersAndSheetOffsetsPlain)
{
    auto build = [](const QString &password) {
        TBiffWorkbook wb;
        TBiffSheet *s = addSheet(wb);
        s->Name = QStringLiteral("Ventas");
        for (int r = 0; r < 200; ++r)
            s->AddCell(std::make_unique<TBiffTextCell>(r, 0, 15, wb.AddString(QStringLiteral("fila %1").arg(r))));
        wb.SetPassword(password);
        return flushed(wb);
    };
    const auto plain = build(QString());
    const auto first = build(QStringLiteral("clave")), second = build(QStringLiteral("clave"));
    // Records after the FILEPASS line up with the plain ones shifted by one index.
    ASSERT_EQ(first.size(), plain.size() + 1) << "one FILEPASS more";
    EXPECT_EQ(first[1].id, biff::FILEPASS);
    EXPECT_EQ(first[1].body.size(), 54);
    EXPECT_NE(first[1].body, second[1].body) << "a new salt each time";
    // Starting at index 2 skips the first BOF and the FILEPASS, which have no plain counterpart.
    for (size_t i = 2; i < first.size(); ++i) {
        const ParsedRecord &p = plain[i - 1], &e = first[i];
        ASSERT_EQ(e.id, p.id);
        ASSERT_EQ(e.body.size(), p.body.size());
        if (e.id == biff::BOUNDSHEET) {
            // 58 is the FILEPASS record: a 54-byte body plus a 4-byte header.
            EXPECT_EQ(le(e.body, 0, 4), le(p.body, 0, 4) + 58) << "offset plain, moved by FILEPASS";
            EXPECT_NE(e.body.mid(4), p.body.mid(4));
        } else if (e.id == biff::BOF || e.id == biff::INTERFACEHDR) {
            EXPECT_EQ(e.body, p.body);
        } else if (e.body.size() >= 4) {
            EXPECT_NE(e.body, p.body) << "record " << e.id;
        }
    }
}

} // namespace
