/*
 * Checks the typed CSV loader, which reads a text whose header declares each column as name:type,
 * optionally in several parts, into a TMemDataSet. The load helper feeds bytes through a QBuffer
 * and opens the result, errorOf turns the loader's ECsvError into its message, and cellsOf
 * flattens every cell and field size for comparison. awkwardCsv makes seeded random text full of
 * edge cases, so a read in any number of parts can be compared cell for cell, and error for error,
 * with a read in one part.
 */
#include "platform/data/CsvDataSet.h"

#include "platform/rtl/DateTime.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <array>
#include <random>

namespace {

// The part count goes to the loader unchanged. Open runs after loading so the filled rows can be
// walked.
std::unique_ptr<TMemDataSet> load(const QByteArray &text, int parts = 0)
{
    QBuffer buffer;
    buffer.setData(text);
    buffer.open(QIODevice::ReadOnly);
    auto ds = std::make_unique<TMemDataSet>();
    LoadTypedCsvInto(*ds, buffer, parts);
    ds->Open();
    return ds;
}

// Only ECsvError is caught. A load without one returns a text no loader message uses.
QString errorOf(const QByteArray &text, int parts = 0)
{
    try {
        load(text, parts);
    } catch (const ECsvError &e) {
        return e.Message;
    }
    return QStringLiteral("(no error)");
}

// Every cell of the dataset as text, null as a mark of its own, row by row;
// then the fields' sizes.
QStringList cellsOf(TMemDataSet &ds)
{
    QStringList cells;
    for (ds.First(); !ds.Eof(); ds.Next())
        for (int i = 0; i < ds.FieldCount(); ++i)
            cells << (ds.Fields(i)->IsNull() ? QStringLiteral("<null>") : ds.Fields(i)->AsString());
    for (int i = 0; i < ds.FieldCount(); ++i)
        cells << QString::number(ds.Fields(i)->Size());
    return cells;
}

// A typed CSV of random records with every awkward form: quoted cells with
// separators, doubled quotes and line breaks, texts outside ASCII, blank
// lines, "\r\n" line ends, nulls and numbers in uncommon forms. ABad, when
// given, goes in as a record of its own before record ABadAt.
QByteArray awkwardCsv(int ARecords, unsigned ASeed, int ABadAt = -1, const char *ABad = nullptr)
{
    // The fixed seed makes the same text for the same arguments, since mt19937's sequence is fixed
    // by the standard.
    std::mt19937 rng(ASeed);
    const char *const texts[] = {"Norte", "\"a, b\"", "\"dos\nlíneas\"", "\"\"\"x\"\"\"", "Bajío", "\"\"", "",
                                 "\"r\r\nn\"", "Ñandú"};
    // Besides plain values there are empty cells, padding, a plus sign, a blank outside ASCII and
    // a quoted number.
    const char *const numbers[] = {"1", "-7", "", " 12 ", "+3", "\xC2\xA0" "5", "\"42\""};
    const char *const floats[] = {"1.5", "-.5", "1e3", "", " 2.25 ", "7"};
    const char *const dates[] = {"2024-02-29", "", "2023-12-31", " 2024-01-01"};
    QByteArray text = "Zona:string,Nombre:widestring,N:integer,F:float,D:date\n";
    for (int r = 0; r < ARecords; ++r) {
        // A bad record goes in before record ABadAt; the default -1 matches no record.
        if (r == ABadAt)
            text += ABad;
        // About one record in 40 is preceded by a blank line.
        if (rng() % 40 == 0)
            text += rng() % 2 ? "\n" : "\r\n";
        text += texts[rng() % std::size(texts)];
        text += ',';
        text += texts[rng() % std::size(texts)];
        text += ',';
        text += numbers[rng() % std::size(numbers)];
        text += ',';
        text += floats[rng() % std::size(floats)];
        text += ',';
        text += dates[rng() % std::size(dates)];
        // Two records in three end in "\n", the rest in "\r\n".
        text += rng() % 3 ? "\n" : "\r\n";
    }
    return text;
}

} // namespace

// Covers all 16 declared types in three rows. Row one holds a value for each, row two has only
// empty cells, all read as nulls, and row three holds zeros, day-zero dates and quoted empties.
TEST(LoadTypedCsv, EveryTypeAndNulls)
{
    auto ds = load("Region:string,Nombre:widestring,Clave:fixedchar(4),N:integer,S:smallint,L:largeint,W:word,"
                   "F:float,C:currency,Importe:bcd,D:date,T:time,DT:datetime,TS:timestamp,B:boolean,M:memo\r\n"
                   "\"Norte, \"\"alto\"\"\",Peña,AB,-3,7,9000000000,65535,1.5e3,2.25,-12.340,2024-02-29,"
                   "13:05:09.25,2024-02-29 13:05:09,1999-12-31 23:59:59.999,true,\"dos\nlíneas\"\n"
                   ",,,,,,,,,,,,,,,\n"
                   "\"\",\"\",,0,0,0,0,0,0,0,1899-12-30,00:00,1899-12-30,0001-01-01,0,x\n");
    const TFieldType expected[] = {ftString, ftWideString, ftFixedChar, ftInteger, ftSmallint, ftLargeint, ftWord, ftFloat,
                                   ftCurrency, ftBCD, ftDate, ftTime, ftDateTime, ftTimeStamp, ftBoolean, ftMemo};
    ASSERT_EQ(ds->FieldCount(), 16);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(ds->Fields(i)->DataType(), expected[i]) << i;
    EXPECT_EQ(ds->RecordCount(), 3);
    // The size in fixedchar(4) becomes the field size.
    EXPECT_EQ(ds->Fields(2)->Size(), 4);

    EXPECT_EQ(ds->FieldByName("Region")->AsString(), "Norte, \"alto\"");
    EXPECT_EQ(ds->FieldByName("Nombre")->AsString(), "Peña");
    EXPECT_EQ(ds->FieldByName("N")->AsInteger(), -3);
    EXPECT_EQ(ds->FieldByName("L")->AsLargeInt(), 9000000000LL);
    EXPECT_EQ(ds->FieldByName("W")->AsInteger(), 65535);
    EXPECT_EQ(ds->FieldByName("F")->AsFloat(), 1500.0);
    EXPECT_EQ(ds->FieldByName("C")->AsFloat(), 2.25);
    // The decimal keeps its value but not its trailing zero.
    EXPECT_EQ(BcdToStr(ds->FieldByName("Importe")->AsBCD()), "-12.34");
    EXPECT_EQ(ds->FieldByName("D")->AsDateTime(), EncodeDate(2024, 2, 29));
    EXPECT_EQ(ds->FieldByName("T")->AsDateTime(), EncodeTime(13, 5, 9, 250));
    EXPECT_EQ(ds->FieldByName("DT")->AsDateTime(), EncodeDateTime(2024, 2, 29, 13, 5, 9, 0));
    const TSQLTimeStamp ts = ds->FieldByName("TS")->AsSQLTimeStamp();
    EXPECT_EQ(ts.Year, 1999);
    EXPECT_EQ(ts.Fractions, 999u);
    EXPECT_TRUE(ds->FieldByName("B")->AsBoolean());
    EXPECT_EQ(ds->FieldByName("M")->AsString(), "dos\nlíneas");

    ds->Next();
    for (int i = 0; i < 16; ++i)
        EXPECT_TRUE(ds->Fields(i)->IsNull()) << i;

    ds->Next();
    // An unquoted empty cell is null, as Clave shows below.
    EXPECT_FALSE(ds->FieldByName("Region")->IsNull()); // quoted empty: an empty text
    EXPECT_EQ(ds->FieldByName("Region")->AsString(), "");
    EXPECT_TRUE(ds->FieldByName("Clave")->IsNull());
    EXPECT_FALSE(ds->FieldByName("B")->AsBoolean());
    // 1899-12-30 is day zero, so the date-time is 0.0.
    EXPECT_EQ(ds->FieldByName("DT")->AsDateTime(), 0.0);
}

TEST(LoadTypedCsv, ErrorsNameTheLine)
{
    const struct { QByteArray text; const char *message; } cases[] = {
        {"", "Line 1: the header row is missing"},
        {"A:string,B\n", "Line 1: column 2 \"B\" is not name:type"},
        {"A:text\n", "Line 1: column \"A\" has the unknown type \"text\""},
        {"A:integer,a:integer\n", "Line 1: the column \"a\" appears twice"},
        {"A:integer\n1\n2x\n", "Line 3: '2x' is not a valid integer for column \"A\""},
        {"A:smallint\n40000\n", "Line 2: '40000' is not a valid integer for column \"A\""},
        {"A:string,B:date\n\"multi\nline\",2024-02-30\n", "Line 2: '2024-02-30' is not a valid date for column \"B\""},
        {"A:string,B:date\n\"multi\nline\",2024-02-28\nx,1.5\n", "Line 4: '1.5' is not a valid date for column \"B\""},
        {"A:float\n1,5\n", "Line 2: 2 cells where the header has 1"},
        {"A:float\n1;5\n", "Line 2: '1;5' is not a valid number for column \"A\""},
        {"A:bcd\n1e5\n", "Line 2: '1e5' is not a valid decimal for column \"A\""},
        {"A:boolean\nyes\n", "Line 2: 'yes' is not a valid Boolean for column \"A\""},
        {"A:time\n24:00:00\n", "Line 2: '24:00:00' is not a valid time for column \"A\""},
        {"A:datetime\n2024-01-01 10:61\n", "Line 2: '2024-01-01 10:61' is not a valid date-time for column \"A\""},
        {"A:string\n\"open\n", "Line 2: a quoted cell is not closed"},
        {"A:string\nab\"c\n", "Line 2: a quote inside an unquoted cell"},
        {"A:string\n\"ab\"c\n", "Line 2: unexpected text after a closing quote"},
        {"A:string(2000000000)\n", "Line 1: column \"A\" declares the size 2000000000, above 65535"},
        {"A:string(99999999999)\n", "Line 1: column \"A\" declares the size 99999999999, above 65535"},
    };
    // Each case runs once with one part and once with three.
    for (const auto &c : cases)
        for (int parts : {1, 3})
            EXPECT_EQ(errorOf(c.text, parts), QString::fromUtf8(c.message)) << c.text.toStdString() << parts;
}

// Any part count from 2 to 9 must yield the same cells and sizes as one pass over 3000 records.
TEST(LoadTypedCsv, PartsReadAsOnePass)
{
    const QByteArray text = awkwardCsv(3000, 7);
    auto one = load(text, 1);
    ASSERT_EQ(one->RecordCount(), 3000);
    const QStringList expected = cellsOf(*one);
    for (int parts = 2; parts <= 9; ++parts) {
        auto ds = load(text, parts);
        EXPECT_EQ(cellsOf(*ds), expected) << parts;
    }
    // A file is also read in parts.
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("awkward.csv")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    file.close();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    TMemDataSet fromFile;
    LoadTypedCsvInto(fromFile, file, 5);
    fromFile.Open();
    EXPECT_EQ(cellsOf(fromFile), expected);
}

TEST(LoadTypedCsv, AFileReadInPiecesReadsAsOnePass)
{
    // Parts of a file go through small buffers a piece at a time; a record
    // longer than a piece (a quoted cell with line breaks) makes its buffer grow.
    QByteArray longCell = "\"";
    // The cell holds 3000 fragments, and every seventh, from fragment 0, ends in a line break. It
    // is inserted as a whole record before record 2500.
    for (int i = 0; i < 3000; ++i)
        longCell += "línea " + QByteArray::number(i) + (i % 7 ? " " : "\n");
    const QByteArray text = awkwardCsv(4000, 23, 2500, (longCell + "\",y,1,2,2024-01-01\n").constData());
    const QStringList expected = cellsOf(*load(text, 1));
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("pieces.csv")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    file.close();
    // The file is reopened for each part count and closed after loading.
    for (int parts : {2, 3, 8}) {
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        TMemDataSet fromFile;
        LoadTypedCsvInto(fromFile, file, parts);
        file.close();
        fromFile.Open();
        EXPECT_EQ(cellsOf(fromFile), expected) << parts;
    }
}

// Only records where r % 5 == 0 end in "\n", so 2000 records carry just 400 line feeds besides the
// header's.
TEST(LoadTypedCsv, PartsWithMoreRecordsThanLineFeedsReadAsOnePass)
{
    // Lines that end in a lone carriage return: a part holds more records than line feeds.
    QByteArray text = "Zona:string,N:integer\n";
    for (int r = 0; r < 2000; ++r)
        text += "Z" + QByteArray::number(r % 17) + "," + QByteArray::number(r) + (r % 5 == 0 ? "\n" : "\r");
    auto one = load(text, 1);
    ASSERT_EQ(one->RecordCount(), 2000);
    const QStringList expected = cellsOf(*one);
    for (int parts : {2, 5})
        EXPECT_EQ(cellsOf(*load(text, parts)), expected) << parts;
}

// The one-part read fixes the expected message, which must be a real error and must not change
// with 2, 4 or 7 parts.
TEST(LoadTypedCsv, InPartsTheFirstBadRecordIsTheOneReported)
{
    // Faults near the end, in the middle and in the first part; an unclosed
    // quote turns the rest of the text into one cell.
    const struct { int at; const char *bad; } cases[] = {
        {1999, "x,y,1,z,2024-01-01\n"},         {1000, "x,y,1,z,2024-01-01\n"},
        {1000, "\"open,y,1,2,2024-01-01\n"},    {1000, "ab\"c,y,1,2,2024-01-01\n"},
        {400, "x,y,1,2,2024-13-01\n"},          {700, "x,y,1\n"},
    };
    for (const auto &c : cases) {
        const QByteArray text = awkwardCsv(2000, 11, c.at, c.bad);
        const QString expected = errorOf(text, 1);
        EXPECT_NE(expected, "(no error)") << c.bad;
        for (int parts : {2, 4, 7})
            EXPECT_EQ(errorOf(text, parts), expected) << c.bad << parts;
    }
}

// A missing file is reported as ECsvError. A leading byte-order mark stays out of the first
// column's name, and the trailing blank line adds no record.
TEST(LoadTypedCsv, MissingFileAndBom)
{
    EXPECT_THROW(LoadTypedCsv(QStringLiteral("/nonexistent/x.csv")), ECsvError);
    auto ds = load("\xEF\xBB\xBFName:string\r\nx\r\n\r\n");
    EXPECT_EQ(ds->Fields(0)->FieldName(), "Name");
    EXPECT_EQ(ds->RecordCount(), 1);
}

TEST(LoadTypedCsv, UncommonFormsReadAsTheCommonOnes)
{
    // Blanks outside ASCII around a number, signs, short fractions, a file
    // and a cell that start with byte-order marks (the cell keeps its own).
    auto ds = load("\xEF\xBB\xBFN:integer,F:float,T:datetime,B:boolean,S:widestring\n"
                   "\xC2\xA0+7\xC2\xA0,-.5,2024-01-01T10:00:05.5,TrUe,\xEF\xBB\xBFx\n"
                   "007, 1e3 ,2024-01-01  \xC2\xA0 9:05,0,\"a \"\"b\"\"\nc\"\n");
    EXPECT_EQ(ds->FieldByName("N")->AsLargeInt(), 7);
    EXPECT_EQ(ds->FieldByName("F")->AsFloat(), -0.5);
    EXPECT_EQ(ds->FieldByName("T")->AsDateTime(), EncodeDateTime(2024, 1, 1, 10, 0, 5, 500));
    EXPECT_TRUE(ds->FieldByName("B")->AsBoolean());
    // The cell's own byte-order mark survives as the character U+FEFF.
    EXPECT_EQ(ds->FieldByName("S")->AsString(), QString(QChar(0xFEFF)) + u'x');
    ds->Next();
    EXPECT_EQ(ds->FieldByName("N")->AsLargeInt(), 7);
    EXPECT_EQ(ds->FieldByName("F")->AsFloat(), 1000.0);
    EXPECT_EQ(ds->FieldByName("T")->AsDateTime(), EncodeDateTime(2024, 1, 1, 9, 5, 0, 0));
    EXPECT_FALSE(ds->FieldByName("B")->AsBoolean());
    EXPECT_EQ(ds->FieldByName("S")->AsString(), "a \"b\"\nc");
}

TEST(LoadTypedCsv, DateTimesBeforeDayZeroKeepTheirTime)
{
    // Before 1899-12-30 the day counts down while the time of day still counts
    // up: 1850-06-15 08:30:15 is the negative day plus minus the time. The
    // second record takes the reader's path for cells outside ASCII.
    auto ds = load("DT:datetime,TS:timestamp\n"
                   "1850-06-15 08:30:15,1850-06-15 08:30:15\n"
                   "\xC2\xA0" "1899-12-29 23:59:59,1899-12-30 00:00:01\n");
    // Each expected row is year, month, day, hour, minute and second, decoded back from the stored
    // date-time.
    const std::array<int, 6> expected[] = {{1850, 6, 15, 8, 30, 15}, {1899, 12, 29, 23, 59, 59}};
    for (const auto &want : expected) {
        std::array<int, 6> got{};
        int ms = 0;
        DecodeDateTime(ds->FieldByName("DT")->AsDateTime(), got[0], got[1], got[2], got[3], got[4], got[5], ms);
        EXPECT_EQ(got, want);
        ds->Next();
    }
    // The timestamp column is read from the first record again after the loop has moved on.
    ds->First();
    const TSQLTimeStamp ts = ds->FieldByName("TS")->AsSQLTimeStamp();
    EXPECT_EQ(ts.Day, 15);
    EXPECT_EQ(ts.Hour, 8);
    EXPECT_EQ(ts.Minute, 30);
}

// 7919 shares no factor with 5000, so i * 7919 % 5000 gives 5000 distinct codes; for example i = 1
// gives "C2919". The last record's "Código largo" has 12 characters, which sizes Code, while names
// such as "Ñ0" size Name at 2.
TEST(LoadTypedCsv, ManyDistinctTextsAndTheLongestSizesTheColumn)
{
    QByteArray text = "Code:string,Name:widestring\n";
    for (int i = 0; i < 5000; ++i)
        text += "C" + QByteArray::number(i * 7919 % 5000) + ",Ñ" + QByteArray::number(i % 3) + "\n";
    text += "Código largo,\n";
    auto ds = load(text);
    ASSERT_EQ(ds->RecordCount(), 5001);
    EXPECT_EQ(ds->FieldByName("Code")->Size(), 12); // single-byte text: "ó" is one byte
    EXPECT_EQ(ds->FieldByName("Name")->Size(), 2);
    for (int i = 0; i < 5000; ++i, ds->Next()) {
        ASSERT_EQ(ds->FieldByName("Code")->AsString(), "C" + QString::number(i * 7919 % 5000)) << i;
        ASSERT_EQ(ds->FieldByName("Name")->AsString(), "Ñ" + QString::number(i % 3)) << i;
    }
    EXPECT_EQ(ds->FieldByName("Code")->AsString(), "Código largo");
    // The last record's Name cell is empty and unquoted, so it is null.
    EXPECT_TRUE(ds->FieldByName("Name")->IsNull());
}

// The third record fails on "x", yet the two rows before it stay, and the first row's "long text"
// already sized column A to 9. This holds for one part and for three.
TEST(LoadTypedCsv, RowsBeforeABadRecordStay)
{
    for (int parts : {1, 3}) {
        TMemDataSet ds;
        QBuffer buffer;
        buffer.setData("A:string,B:integer\nlong text,1\nb,2\nc,x\n");
        buffer.open(QIODevice::ReadOnly);
        EXPECT_THROW(LoadTypedCsvInto(ds, buffer, parts), ECsvError);
        EXPECT_EQ(ds.RowCount(), 2);
        EXPECT_EQ(ds.FieldByName("A")->Size(), 9);
        ds.Open();
        ds.Next();
        EXPECT_EQ(ds.FieldByName("A")->AsString(), "b");
        EXPECT_EQ(ds.FieldByName("B")->AsInteger(), 2);
    }
}

// The lookup ignores case, and a name it does not know gives ftUnknown.
TEST(CsvTypeByName, Names)
{
    EXPECT_EQ(CsvTypeByName("BCD"), ftBCD);
    EXPECT_EQ(CsvTypeByName("timestamp"), ftTimeStamp);
    EXPECT_EQ(CsvTypeByName("blob"), ftUnknown);
}
