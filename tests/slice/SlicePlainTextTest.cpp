#include "CsvSlice.h"
#include "PastedText.h"
#include "SliceFixture.h"
#include "SliceLayoutBuilder.h"

#include "slice/tvxPlainTextCells.h"

#include <gtest/gtest.h>

namespace {

// Three records: a zone whose caption holds " | ", another zone, two years.
std::vector<TArrayFieldData> zoneRecords()
{
    return {
        {"Zona", {"Norte | Este", "Sur"}, {0, 0, 1}, {}, {}},
        {"Year", {"2020", "2021"}, {0, 1, 0}, {}, {}},
    };
}

struct PlainText : ::testing::Test, TFieldByName<PlainText> {
    TArraySource Source{zoneRecords(), 3};
    TtvxSlice Slice;
    PlainText()
    {
        Slice.SetSource(&Source);
        Slice.SetHideTotalForSingleValue(false);
    }
    // The header columns (or lines) of each line: the first AHeaders pieces.
    QStringList Headers(int AStartRow, int AStopRow, int AStartCol, int AStopCol, bool AClone, int AHeaders) const
    {
        QStringList out;
        const QString text = Slice.GetAsPlainText(AStartRow, AStopRow, AStartCol, AStopCol, AClone);
        for (const QString &line : text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
            out << line.section(QLatin1Char('\t'), 0, AHeaders - 1);
        return out;
    }
    QStringList AllHeaders(bool AClone, int AHeaders) const
    {
        return Headers(0, Slice.RowCount() - 1, 0, Slice.ColCount() - 1, AClone, AHeaders);
    }
};

// Every row keeps its member and total captions, whole, in the column of its level.
TEST_F(PlainText, RowsKeepTheirMembersAndTotals)
{
    LayOut(Slice, {.Rows = {"Zona", "Year"}, .Measures = {{"Year", "Registros", af_Count, "Registros"}}, .MeasuresOnCols = true});
    EXPECT_EQ(AllHeaders(false, 3),
              (QStringList{"\t\tRegistros", "Grand total\t\t3", "Norte | Este\tTotal\t2", "\t2020\t1", "\t2021\t1",
                           "Sur\tTotal\t1", "\t2020\t1"}));
    EXPECT_EQ(AllHeaders(true, 2), (QStringList{"\t", "Grand total\tGrand total", "Norte | Este\tTotal",
                                                "Norte | Este\t2020", "Norte | Este\t2021", "Sur\tTotal", "Sur\t2020"}));
    // A parent whose rows go on past the range still heads the rows copied.
    EXPECT_EQ(Headers(2, 3, 0, 0, false, 2), (QStringList{"\t", "Norte | Este\t2020", "\t2021"}));
}

// Each axis gives its own header lines: a line per row on the rows, a line per level on the
// columns; a cut range still names the parent of its first row.
TEST_F(PlainText, EachAxisGivesItsOwnHeaderLines)
{
    LayOut(Slice, {.Rows = {"Zona", "Year"}, .Measures = {{"Year", "Registros", af_Count, "Registros"}}, .MeasuresOnCols = true});
    EXPECT_EQ(Slice.YAxisContainer()->GetAsPlainText(2, 3, true), "Norte | Este\t2020\r\nNorte | Este\t2021\r\n");
    EXPECT_EQ(Slice.YAxisContainer()->GetAsPlainText(2, 3, false), "Norte | Este\t2020\r\n\t2021\r\n");
    EXPECT_EQ(Slice.XAxisContainer()->GetAsPlainText(0, 0, false), "Registros\r\n");
    EXPECT_EQ(Slice.YAxisContainer()->GetAsPlainText(3, 2, false), "");
}

// A caption holding a line break stays on its own row: the row headers are joined with the
// cells place by place, never split into lines again, and the caption is quoted.
TEST(PlainTextLineBreak, ACaptionWithALineBreakKeepsItsRow)
{
    TArraySource source{{{"Zona", {"Dos\r\nlíneas", "Sur"}, {0, 0, 1}, {}, {}}}, 3};
    TtvxSlice slice;
    slice.SetSource(&source);
    slice.SetHideTotalForSingleValue(false);
    LayOut(slice, {.Rows = {"Zona"}, .Measures = {{"Zona", "Registros", af_Count, "Registros"}}, .MeasuresOnCols = true});
    EXPECT_EQ(slice.GetAsPlainText(0, slice.RowCount() - 1, 0, slice.ColCount() - 1, false),
              "\tRegistros\r\nGrand total\t3\r\n\"Dos\r\nlíneas\"\t2\r\nSur\t1\r\n");
    EXPECT_EQ(slice.YAxisContainer()->GetAsPlainText(1, 2, false), "\"Dos\r\nlíneas\"\r\nSur\r\n");
}

// A cell is quoted, its quotes doubled, only where a spreadsheet reading the text would
// otherwise split it or take its first quote for an opening one, blanks before it or not;
// every other text stands as it is, a quote inside it too.
TEST(PlainTextCells, OnlyTabsLineBreaksAndAnOpeningQuoteAreQuoted)
{
    const std::vector<std::pair<QString, QString>> cases{
        {"Norte | Este", "Norte | Este"},
        {"", ""},
        {"5\" tubo", "5\" tubo"},
        {"llamar\r\nel lunes", "\"llamar\r\nel lunes\""},
        {"a\nb", "\"a\nb\""},
        {"a\rb", "\"a\rb\""},
        {"con\ttab", "\"con\ttab\""},
        {"dijo \"sí\"\ny se fue", "\"dijo \"\"sí\"\"\ny se fue\""},
        {"\"urgente\" hoy", "\"\"\"urgente\"\" hoy\""},
        {"\"", "\"\"\"\""},
        {" \"x", "\" \"\"x\""},
        {"  \"y\" z", "\"  \"\"y\"\" z\""},
        {" x \"y\"", " x \"y\""},
        {"  ", "  "},
    };
    for (const auto &[text, written] : cases)
        EXPECT_EQ(PlainTextCell(text).toStdString(), written.toStdString());
    EXPECT_EQ(PlainTextLine({"a\tb", "c", ""}).toStdString(), "\"a\tb\"\tc\t");
}

// Every row of the text, read back as a spreadsheet reads pasted text, is the grid's row.
TEST(PlainTextPasted, EveryRowReadsBackAsTheGridShowsIt)
{
    for (const QString &layout : NotedSalesLayouts()) {
        TCsvSlice t(NotedSalesCsv());
        LayOutNotedSales(t.Slice, layout);
        for (const bool clone : {false, true}) {
            const QString text = t.Slice.GetAsPlainText(0, t.Slice.RowCount() - 1, 0, t.Slice.ColCount() - 1, clone);
            EXPECT_EQ(PastedRowsThatDiffer(layout, "utf-8", text.toUtf8()), "") << layout.toStdString();
        }
    }
}

// The measures first: their captions in the first header column, spanning their rows.
TEST_F(PlainText, MeasuresFirstOnTheRows)
{
    LayOut(Slice, {.Rows = {"Zona"},
                   .Cols = {"Year"},
                   .Measures = {{"Year", "A", af_Count, "A"}, {"Year", "B", af_Count, "B"}},
                   .MeasuresOnRowsAt = 0});
    EXPECT_EQ(AllHeaders(false, 5), (QStringList{"\t\tGrand total\t2020\t2021", "A\tGrand total\t3\t2\t1",
                                                 "\tNorte | Este\t2\t1\t1", "\tSur\t1\t1\t", "B\tGrand total\t3\t2\t1",
                                                 "\tNorte | Este\t2\t1\t1", "\tSur\t1\t1\t"}));
}

// Measures alone on the columns: each column under its own caption.
TEST_F(PlainText, MeasuresAloneOnTheColumns)
{
    LayOut(Slice, {.Rows = {"Zona"},
                   .Measures = {{"Year", "A", af_Count, "A"}, {"Year", "B", af_CountOfUnique, "B"}},
                   .MeasuresOnCols = true});
    EXPECT_EQ(AllHeaders(false, 3), (QStringList{"\tA\tB", "Grand total\t3\t2", "Norte | Este\t2\t2", "Sur\t1\t1"}));
}

} // namespace
