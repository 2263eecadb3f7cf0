/*
 * Exercises TMemDataSet, an in-memory dataset that is filled in three steps: fields are declared
 * with AddField, rows are added with AppendRecord, and the dataset is then opened so a cursor can
 * walk the rows. The tests cover reading typed values and nulls, and the raw byte forms that
 * GetData writes for each field type. They also cover the raw date and time encodings, reading any
 * row without moving the cursor, lookup errors, the AfterClose hook, and a failed conversion that
 * leaves the stored rows as they were. Fields must come before rows, because AddField throws once
 * any row exists.
 */
#include "platform/data/MemDataSet.h"

#include "platform/rtl/Cp1252.h"
#include "platform/rtl/DateTime.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Three sales rows with a null in every column of the second row.
std::unique_ptr<TMemDataSet> threeSales()
{
    auto ds = std::make_unique<TMemDataSet>();
    ds->AddField("Region", ftString);
    ds->AddField("Cantidad", ftInteger);
    ds->AddField("Importe", ftBCD);
    ds->AddField("Fecha", ftDateTime);
    ds->AddField("Nombre", ftWideString, 10);
    ds->AddField("Activo", ftBoolean);
    // Importe is built from text as a BCD and Fecha as a TDateTime, so the reads below can expect
    // varFMTBcd and exact day counts.
    ds->AppendRecord({QByteArray("Norte"), 5, Variant(StrToBcd("12.50")), Variant::FromDateTime(EncodeDateTime(2024, 3, 1, 10, 30, 0, 0)),
                      QStringLiteral("Señor"), true});
    ds->AppendRecord({Variant::Null(), Variant::Null(), Variant::Null(), Variant::Null(), Variant::Null(), Variant::Null()});
    // Region's text goes in as Windows-1252 bytes. At 12 bytes it is the longest Region value,
    // which the Size check on row 3 relies on.
    ds->AppendRecord({UnicodeToCp1252(QStringLiteral("Sur del país")), -7, Variant(StrToBcd("-0.01")), Variant::FromDateTime(EncodeDate(1899, 12, 29)),
                      QStringLiteral("x"), false});
    return ds;
}

} // namespace

TEST(TMemDataSet, WalksRowsAndReadsValues)
{
    auto ds = threeSales();
    EXPECT_FALSE(ds->Active());
    // Opening puts the cursor on the first of the three rows.
    ds->Open();
    EXPECT_EQ(ds->RecordCount(), 3);
    EXPECT_EQ(ds->RecNo(), 1);
    EXPECT_FALSE(ds->Eof());
    EXPECT_EQ(ds->FieldByName("region")->AsString(), "Norte");
    EXPECT_EQ(ds->FieldByName("Cantidad")->AsInteger(), 5);
    // The variant type follows the field type rather than the stored text: ftBCD gives varFMTBcd,
    // ftWideString gives varOleStr and ftString gives varString.
    EXPECT_EQ(ds->FieldByName("Importe")->Value().VarType(), varFMTBcd);
    EXPECT_DOUBLE_EQ(ds->FieldByName("Importe")->AsFloat(), 12.5);
    EXPECT_EQ(ds->FieldByName("Nombre")->Value().VarType(), varOleStr);
    EXPECT_EQ(ds->FieldByName("Region")->Value().VarType(), varString);
    EXPECT_TRUE(ds->FieldByName("Activo")->AsBoolean());

    // On the all-null row each field reports null, both directly and through its Value, and reads
    // as an empty string.
    ds->Next();
    for (int i = 0; i < ds->FieldCount(); ++i) {
        EXPECT_TRUE(ds->Fields(i)->IsNull()) << i;
        EXPECT_TRUE(ds->Fields(i)->Value().IsNull());
        EXPECT_EQ(ds->Fields(i)->AsString(), "");
    }
    char buffer[64];
    // For a null field GetData returns false.
    EXPECT_FALSE(ds->Fields(1)->GetData(buffer));

    ds->Next();
    EXPECT_EQ(ds->RecNo(), 3);
    // Sur del país takes 12 bytes in Windows-1252, while Norte takes 5.
    EXPECT_EQ(ds->Fields(0)->Size(), 12); // grew to the longest text
    // Next on the last row sets Eof without moving, so RecNo stays 3 and the fields still read row
    // 3.
    ds->Next();
    EXPECT_TRUE(ds->Eof());
    EXPECT_EQ(ds->RecNo(), 3);
    EXPECT_EQ(ds->FieldByName("Cantidad")->AsInteger(), -7); // the last row stays current
    ds->First();
    EXPECT_EQ(ds->RecNo(), 1);
    ds->Close();
    EXPECT_FALSE(ds->Active());
    // Moving a closed dataset raises EDatabaseError rather than doing nothing.
    EXPECT_THROW(ds->Next(), EDatabaseError);
}

// Whoever shows what an open dataset allows learns each time it closes:
// by Close, by SetActive and by its destructor; a closed one closes no more.
TEST(TMemDataSet, AfterCloseRunsOnceForEachClose)
{
    auto ds = threeSales();
    std::vector<const TDataSet *> closed;
    ds->AfterClose = [&](TDataSet *ADataSet) {
        EXPECT_FALSE(ADataSet->Active());
        closed.push_back(ADataSet);
    };
    // A dataset that was never opened does not call AfterClose when closed.
    ds->Close();
    EXPECT_TRUE(closed.empty());
    ds->Open();
    ds->Close();
    // A second Close on an already closed dataset does not run the hook again, so it has fired
    // just once.
    ds->Close();
    EXPECT_EQ(closed, std::vector<const TDataSet *>{ds.get()});
    ds->SetActive(true);
    ds->SetActive(false);
    EXPECT_EQ(closed.size(), 2u);
    ds->Open();
    const TDataSet *gone = ds.get();
    // Destroying an open dataset closes it and runs the hook a third time. The pointer is kept
    // only to compare it, and is never dereferenced after reset.
    ds.reset();
    EXPECT_EQ(closed, (std::vector<const TDataSet *>{gone, gone, gone}));
}

TEST(TMemDataSet, RawDataInTheEnginesForms)
{
    auto ds = threeSales();
    ds->Open();
    unsigned char buf[128];

    // GetData writes each type in a fixed engine form: ftString as NUL-ended bytes, ftInteger as a
    // 32-bit integer, ftBCD as a TBcd, ftDateTime as an 8-byte double, ftWideString as NUL-ended
    // UTF-16 and ftBoolean as a 16-bit flag.
    ASSERT_TRUE(ds->FieldByName("Region")->GetData(buf));
    EXPECT_STREQ(reinterpret_cast<char *>(buf), "Norte");
    ASSERT_TRUE(ds->FieldByName("Cantidad")->GetData(buf));
    qint32 i32;
    std::memcpy(&i32, buf, 4);
    EXPECT_EQ(i32, 5);
    ASSERT_TRUE(ds->FieldByName("Importe")->GetData(buf));
    TBcd bcd;
    std::memcpy(&bcd, buf, sizeof bcd);
    EXPECT_DOUBLE_EQ(BcdToDouble(bcd), 12.5);
    ASSERT_TRUE(ds->FieldByName("Fecha")->GetData(buf));
    double ms;
    std::memcpy(&ms, buf, 8);
    EXPECT_EQ(RawDateTimeToDateTime(ms), EncodeDateTime(2024, 3, 1, 10, 30, 0, 0));
    ASSERT_TRUE(ds->FieldByName("Nombre")->GetData(buf));
    EXPECT_EQ(QString::fromUtf16(reinterpret_cast<char16_t *>(buf)), QStringLiteral("Señor"));
    ASSERT_TRUE(ds->FieldByName("Activo")->GetData(buf));
    quint16 flag;
    std::memcpy(&flag, buf, 2);
    EXPECT_EQ(flag, 1);

    // FieldDataSize gives the buffer bytes for each type. Strings add one terminating unit, so a
    // size of 10 is 11 bytes for ftString and 22 for ftWideString. ftBlob takes none.
    const struct { TFieldType type; int size; int bytes; } sizes[] = {
        {ftString, 10, 11}, {ftWideString, 10, 22}, {ftInteger, 0, 4}, {ftSmallint, 0, 2},
        {ftBCD, 0, 34}, {ftTimeStamp, 0, 16}, {ftDateTime, 0, 8}, {ftDate, 0, 4}, {ftBlob, 0, 0},
    };
    for (const auto &s : sizes)
        EXPECT_EQ(FieldDataSize(s.type, s.size), s.bytes) << FieldTypeName(s.type).toStdString();
}

TEST(TMemDataSet, RawDatesAndTimes)
{
    // DateTimeToRawDate counts 1 January 0001 as 1, so day 0 (30 December 1899) is 693594, and
    // DateTimeToRawTime gives milliseconds since midnight. For -1.25 the date is one day back,
    // 693593, and the time is a quarter of a day counted forward: 0.25 × 86400000 = 21600000 ms.
    const struct { TDateTime value; qint32 date; qint32 time; } cases[] = {
        {0.0, 693594, 0},
        {EncodeDate(1, 1, 1), 1, 0},
        {-1.25, 693593, 21600000},
        {EncodeDateTime(2024, 2, 29, 23, 59, 59, 999), 738945, 86399999},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(DateTimeToRawDate(c.value), c.date) << c.value;
        EXPECT_EQ(DateTimeToRawTime(c.value), c.time) << c.value;
        // A round trip through the packed date-time form must give back the same TDateTime
        // exactly, including the case with 999 ms.
        EXPECT_EQ(RawDateTimeToDateTime(DateTimeToRawDateTime(c.value)), c.value);
    }
}

// Every row of every column reads without the cursor as GetData reads it at
// the row; texts number their distinct values (0 for null). A derived
// dataset, which may move its cursor its own way, keeps its rows to the cursor.
TEST(TMemDataSet, RowsReadWithoutTheCursor)
{
    auto ds = threeSales();
    // A fourth row repeats row 1's Region but not its Nombre, so the numbering of distinct texts
    // can be checked both ways.
    ds->AppendRecord({QByteArray("Norte"), 5, Variant(StrToBcd("1")), Variant::Null(), QStringLiteral("x"), true});
    ds->Open();
    for (int r = 0; r < ds->RecordCount(); ++r, ds->Next())
        for (int f = 0; f < ds->FieldCount(); ++f) {
            const TField *field = ds->Fields(f);
            ASSERT_TRUE(field->RowsAtHand());
            char atCursor[64] = {}, atRow[64] = {};
            // GetDataAt(r) must give the same flag and bytes as GetData with the cursor on row r.
            // Both buffers start zeroed, so any bytes written past the value are compared too.
            EXPECT_EQ(field->GetDataAt(r, atRow), field->GetData(atCursor)) << r << ' ' << f;
            EXPECT_EQ(std::memcmp(atRow, atCursor, sizeof atRow), 0) << r << ' ' << f;
        }
    ds->First();
    for (const char *text : {"Region", "Nombre"}) {
        const TField *field = ds->FieldByName(text);
        // Each text column numbers all four rows, and the null row gets 0. Equal texts share a
        // number: Region holds Norte in rows 0 and 3, while Nombre differs between those rows.
        EXPECT_EQ(field->StoredValueCount(), 4u) << text;
        const quint32 numbers[] = {field->StoredValueAt(0), field->StoredValueAt(1), field->StoredValueAt(2),
                                   field->StoredValueAt(3)};
        EXPECT_EQ(numbers[1], 0u) << text;
        EXPECT_NE(numbers[0], numbers[2]) << text;
        EXPECT_EQ(numbers[0] == numbers[3], std::string_view(text) == "Region") << text;
    }
    // Non-text columns keep no numbering of stored values, so their count is 0.
    EXPECT_EQ(ds->FieldByName("Cantidad")->StoredValueCount(), 0u);

    // Even a subclass that overrides nothing reports RowsAtHand false.
    class Derived : public TMemDataSet {};
    Derived derived;
    derived.AddField("A", ftInteger);
    EXPECT_FALSE(derived.Fields(0)->RowsAtHand());
}

TEST(TDataSet, FieldLookupAndErrors)
{
    auto ds = threeSales();
    // FindField matches names regardless of case and returns null for an unknown name. FieldByName
    // throws instead, with the name in its message.
    EXPECT_EQ(ds->FindField("IMPORTE"), ds->Fields(2));
    EXPECT_EQ(ds->FindField("Nada"), nullptr);
    try {
        ds->FieldByName("Nada");
        FAIL();
    } catch (const EDatabaseError &e) {
        EXPECT_EQ(e.Message, "Field 'Nada' not found");
    }
    // With six fields, an index of 6 is one past the last and raises EListError.
    EXPECT_THROW(ds->Fields(6), EListError);
    EXPECT_EQ(ds->FieldNames(), (QStringList{"Region", "Cantidad", "Importe", "Fecha", "Nombre", "Activo"}));
    EXPECT_EQ(ds->Fields(3)->Index(), 3);
    EXPECT_EQ(ds->Fields(0)->DisplayLabel(), "Region");
    // The display label starts out as the field name and can be set apart from it.
    ds->Fields(0)->SetDisplayLabel("Región");
    EXPECT_EQ(ds->Fields(0)->DisplayLabel(), "Región");
    EXPECT_EQ(ds->Fields(0)->ClassName(), "TStringField");
    EXPECT_FALSE(ds->Fields(0)->IsBlob());
    EXPECT_THROW(ds->AddField("Otro", ftInteger), EDatabaseError); // rows exist
}

TEST(TMemDataSet, AFailingConversionLeavesTheRowsAsTheyWere)
{
    TMemDataSet ds;
    ds.AddField("A", ftInteger);
    ds.AddField("B", ftInteger);
    ds.AppendRecord({1, 2});
    // The second value cannot become an integer. The throw leaves no half-added row, so the count
    // stays at 1 and the next append becomes row 2.
    EXPECT_THROW(ds.AppendRecord({3, QStringLiteral("not a number")}), Exception);
    EXPECT_EQ(ds.RowCount(), 1);
    ds.AppendRecord({4, 5});
    ds.Open();
    ds.Next();
    EXPECT_EQ(ds.Fields(0)->AsInteger(), 4);
    EXPECT_EQ(ds.Fields(1)->AsInteger(), 5);
}

TEST(TMemDataSet, AnEmptyDataSetIsAtItsEnd)
{
    TMemDataSet ds;
    ds.AddField("A", ftInteger);
    ds.Open();
    EXPECT_TRUE(ds.Eof());
    EXPECT_TRUE(ds.IsEmpty());
    // With no rows, RecNo is 0 and fields read as null instead of throwing.
    EXPECT_EQ(ds.RecNo(), 0);
    EXPECT_TRUE(ds.Fields(0)->IsNull());
}

TEST(FieldType, OrdinalsAndNames)
{
    // The ordinals are pinned to these values. FieldTypeName gives ftUnknown for an ordinal it
    // does not know, and FieldTypeByName maps a name back to its type.
    EXPECT_EQ(int(ftTimeStamp), 36);
    EXPECT_EQ(int(ftFMTBcd), 37);
    EXPECT_EQ(int(ftSingle), 51);
    EXPECT_EQ(FieldTypeName(ftWideString), "ftWideString");
    EXPECT_EQ(FieldTypeName(TFieldType(99)), "ftUnknown");
    EXPECT_EQ(FieldTypeByName("ftLargeint"), ftLargeint);
}
