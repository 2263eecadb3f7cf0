/*
 * Tests that a cube survives being saved to bytes or files and loaded back. It checks the exact
 * layout of an uncompressed file and round trips at every compression level. It also covers
 * filtered saves, slice blocks, the rejection of corrupt or truncated input, older layouts,
 * appends that merge dictionaries, captions and groups, and the count of texts a save cuts. Small
 * TestCube cubes are saved to bytes with saved and reloaded with loaded. The results are compared
 * as per-record dictionary indices (column) or Variants (values). Many tests find data by offset:
 * a 16-byte signature, an Int32 schema size at 20, the schema from 24, then the binary
 * dictionaries, records, groups flag and slice blocks.
 */
#include "engine/tvxCubeFile.h"

#include "CubeTestCubes.h"
#include "engine/tvxError.h"
#include "engine/tvxFilters.h"
#include "engine/tvxGroups.h"
#include "engine/tvxSplitPaths.h"
#include "engine/tvxUniqueValue.h"
#include "engine/tvxStreams.h"
#include "engine/tvxXml.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/StreamIO.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Loads bytes into a new cube; the exception text when it fails.
std::unique_ptr<TtvxCube> loaded(const QByteArray &ABytes, QString *AError = nullptr)
{
    // Any Exception from LoadFromStream is caught, and the cube is returned whether the load
    // succeeded or not. Callers must therefore check Active() rather than expect a throw. A load
    // that returns without throwing leaves AError untouched.
    auto cube = std::make_unique<TtvxCube>();
    TBytesStream s(ABytes);
    try {
        cube->LoadFromStream(&s);
    } catch (const Exception &e) {
        if (AError)
            *AError = e.Message;
    }
    return cube;
}

// Returns each record's position in field AField's dictionary, so the result depends on dictionary
// order. Example: for 5, null, 5 with null stored first, the result is {1, 0, 1}.
std::vector<int> column(TtvxCube *ACube, int AField)
{
    std::vector<int> v;
    for (int r = 0; r < ACube->SourceHolder()->RecordsCount(); ++r)
        v.push_back(ACube->SourceHolder()->GetUniqueValueIndex(r, ACube->Fields()->Items(AField)));
    return v;
}

// A slice that only writes a fixed layout (or fails to).
class StubSlice : public TtvxAbstractSlice {
public:
    // When set, SaveToStream throws after OnSave has run, so the save breaks while writing the
    // slice blocks.
    bool Fail = false;
    // Runs at the start of each slice write, while the cube is still saving, so a test can read
    // the cube's state in the middle of a save.
    std::function<void()> OnSave;
    void InternalSetSelected(int, int, int, int, int) override {}
    void SaveToStream(TStream *S, TtvxItemsForStoreWithSlice) override
    {
        if (OnSave)
            OnSave();
        if (Fail)
            throw EStreamError(QStringLiteral("slice cannot be written"));
        // Exactly five bytes, so a test can find them at the very end of the file after the
        // block's header.
        S->WriteBuffer("slice", 5);
    }
    // Reports success without reading anything; RecordingSlice overrides this to capture what a
    // file holds.
    bool LoadFromStream(TStream *) override { return true; }
    bool CubeIsEqual(TObject *) override { return true; }
    void UpdateDisplayLabel(TObject *, const QString &) override {}
    void ClearFilterManager() override {}
};

// The integer cube 5, null, 5.
std::unique_ptr<TestCube> fiveNullFive()
{
    // The dictionary holds two entries, null and 5, for three records; the golden test spells
    // these out byte by byte.
    auto t = std::make_unique<TestCube>();
    t->Data->AddField(QStringLiteral("N"), ftInteger);
    t->Data->AppendRecord({Variant(5)});
    t->Data->AppendRecord({Variant::Null()});
    t->Data->AppendRecord({Variant(5)});
    t->Open();
    return t;
}

} // namespace

TEST(CubeFileTest, GoldenBytesOfATinyCube)
{
    FixedClock clock;
    auto t = fiveNullFive();
    ASSERT_TRUE(t->Cube->Active());
    // The 16-byte signature ends at offset 16, where the empty caption and description take four
    // zero bytes. The schema's byte size follows as an Int32 at offset 20, and the schema itself
    // starts at 24.
    const QByteArray b = saved(t->Cube.get(), TCompressionLevel::clNone);
    ASSERT_TRUE(b.startsWith("MDC2MDCUB2 01.02"));
    // caption and description: empty
    EXPECT_EQ(b.mid(16, 4), QByteArray("\0\0\0\0", 4));
    TBytesStream s(b);
    s.SetPosition(20);
    const qint32 schema = StreamReadInt32(s);
    ASSERT_GT(schema, 0);
    // Only the presence of CubeFields in the schema text is checked, not its exact form.
    EXPECT_TRUE(b.mid(24, schema).contains("CubeFields"));
    // After the schema comes the binary body: the field's dictionary, the records as dictionary
    // positions, the groups flag and the slice count.
    const QByteArray rest = b.mid(24 + schema);
    // The explicit length 4 + 1 + 8 + 2 + 4 + 12 + 1 + 4 = 36 is needed because the literal
    // contains zero bytes, which would otherwise end it early.
    const QByteArray expected("\x02\0\0\0"      // two entries
                              "\x01"            // null first
                              "\0\0\0\0"        // the null entry's empty value
                              "\x05\0\0\0"      // 5
                              "\x00"            // no custom captions
                              "\x00"            // no groups
                              "\x03\0\0\0"      // three records
                              "\x01\0\0\0\0\0\0\0\x01\0\0\0"
                              "\x00"            // no groups block
                              "\0\0\0\0",       // no slices
                              4 + 1 + 8 + 2 + 4 + 12 + 1 + 4);
    // Comparing hex dumps makes a mismatch print readable bytes.
    EXPECT_EQ(rest.toHex(' '), expected.toHex(' '));
}

TEST(CubeFileTest, RoundTripAtEveryLevelIsByteIdentical)
{
    FixedClock clock;
    auto t = tenRecords();
    // Each level is saved, reloaded and saved again. The second save must match the first byte for
    // byte, which catches any state lost or reordered on reading.
    for (TCompressionLevel level : {TCompressionLevel::clNone, TCompressionLevel::clFastest,
                                    TCompressionLevel::clDefault, TCompressionLevel::clMax}) {
        const QByteArray first = saved(t->Cube.get(), level);
        if (level != TCompressionLevel::clNone) {
            // A compressed body starts right after the four-byte prefix, so byte 4 is the first
            // byte of the zlib stream.
            EXPECT_EQ(quint8(first[4]), 0x78) << int(level); // the zlib header
        }
        auto back = loaded(first);
        ASSERT_TRUE(back->Active()) << int(level);
        EXPECT_EQ(column(back.get(), 0), column(t->Cube.get(), 0));
        EXPECT_EQ(column(back.get(), 1), column(t->Cube.get(), 1));
        EXPECT_EQ(saved(back.get(), level), first) << int(level);
    }
}

TEST(CubeFileTest, FilteredSaveKeepsWholeDictionaries)
{
    FixedClock clock;
    auto t = tenRecords();
    TtvxFilterManager fm;
    fm.SetCube(t->Cube.get());
    TtvxCubeFieldFilter *k = fm.UVFilter()->CubeFieldFilters()->Items(0);
    // Disables dictionary positions 3 to 9 of field 0, so only records whose value sits at
    // positions 0 to 2 pass; with tenRecords that is three records.
    for (int i = 3; i < 10; ++i)
        k->SetFilter(i, false);
    ASSERT_EQ(fm.GoodRecCount(), 3);
    // Saving through the filter manager writes only the passing records. The dictionary still
    // keeps all ten values, so positions 0, 1 and 2 keep their meaning.
    auto back = loaded(saved(t->Cube.get(), TCompressionLevel::clNone, &fm));
    ASSERT_TRUE(back->Active());
    EXPECT_EQ(back->SourceHolder()->RecordsCount(), 3);
    EXPECT_EQ(back->Fields()->Items(0)->UVCount(), 10);
    EXPECT_EQ(column(back.get(), 0), (std::vector<int>{0, 1, 2}));
}

TEST(CubeFileTest, KeptSlicesAreWrittenAsBlocks)
{
    FixedClock clock;
    auto t = fiveNullFive();
    TtvxFilterManager fm;
    fm.SetCube(t->Cube.get());
    StubSlice slice;
    // Registering the stub as a listener is what makes the save write a slice block for it.
    fm.ListnersManager()->AddListner(&slice);
    const QByteArray b = saved(t->Cube.get(), TCompressionLevel::clNone);
    // The tail is the slice count 1, a four-byte size 5 and the stub's five bytes, so each slice
    // is written as a size-prefixed block.
    EXPECT_TRUE(b.endsWith(QByteArray("\x01\0\0\0\x05\0\0\0slice", 13)));
    // The listener is removed before the stub on the stack is destroyed.
    fm.ListnersManager()->RemoveListner(&slice);
}

TEST(CubeFileTest, AFailedSaveKeepsTheOldFile)
{
    FixedClock clock;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.mdc"));
    auto t = fiveNullFive();
    // A first successful save creates the file whose bytes must survive the failing save.
    t->Cube->SaveToFile(path);
    auto readAll = [&] { QFile f(path); f.open(QIODevice::ReadOnly); return f.readAll(); };
    const QByteArray before = readAll();
    ASSERT_TRUE(before.startsWith("MDC2"));
    TtvxFilterManager fm;
    fm.SetCube(t->Cube.get());
    StubSlice slice;
    slice.Fail = true;
    fm.ListnersManager()->AddListner(&slice);
    t->Cube->SetCubeFileCompressionLevel(TCompressionLevel::clNone);
    // The stub throws while its block is being written, so SaveToFile fails after part of the body
    // exists. The old file must keep its bytes.
    EXPECT_THROW(t->Cube->SaveToFile(path), Exception);
    EXPECT_EQ(readAll(), before);
    // Listing the directory checks that no other file is left behind by the failed save.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("a.mdc")});
    fm.ListnersManager()->RemoveListner(&slice);
}

TEST(CubeFileTest, MinorVersionOneHasNoGroupsBlock)
{
    FixedClock clock;
    auto t = fiveNullFive();
    QByteArray b = saved(t->Cube.get(), TCompressionLevel::clNone);
    // Index 15 is the last character of the 16-byte signature; changing it makes the file claim
    // version 01.01.
    b[15] = '1';                       // 01.01
    // The last four bytes are the zero slice count, so the byte just before them is the groups
    // flag, which must be zero here.
    const int groupsFlag = b.size() - 5;
    ASSERT_EQ(b[groupsFlag], '\0');
    b.remove(groupsFlag, 1);           // the slices block follows the records directly
    auto back = loaded(b);
    EXPECT_TRUE(back->Active());
    EXPECT_EQ(back->SourceHolder()->RecordsCount(), 3);
}

TEST(CubeFileTest, NotACubeFileLoadsNothingWithoutError)
{
    // None of these holds a whole signature: an empty input, a cut prefix, a wrong prefix and the
    // prefix alone. Each load leaves the cube inactive and throws nothing, so the error text stays
    // empty.
    for (const char *bytes : {"", "MDC", "XXXXMDCUB2 01.02", "MDC2"}) {
        QString error;
        auto back = loaded(QByteArray(bytes), &error);
        EXPECT_FALSE(back->Active()) << bytes;
        EXPECT_TRUE(error.isEmpty()) << bytes;
    }
}

// Every corruption gives a clean failure: an exception with a message and an inactive, empty cube.
TEST(CubeFileTest, CorruptFilesFailCleanly)
{
    FixedClock clock;
    auto t = fiveNullFive();
    const QByteArray good = saved(t->Cube.get(), TCompressionLevel::clNone);
    TBytesStream s(good);
    s.SetPosition(20);
    // The binary body starts at schemaEnd. Following the golden layout, the dictionary count is at
    // +0 and the null flag, null entry and 5 take 9 more bytes. The captions and groups flags take
    // one byte each, so the record count is at +15 and the first record position at +19.
    const int schemaEnd = 24 + StreamReadInt32(s);
    // Each patch copies the good bytes and overwrites with.size() bytes at the offset, so the
    // length stays the same.
    auto patch = [&](int at, QByteArray with) { QByteArray b = good; b.replace(at, with.size(), with); return b; };
    struct Case {
        const char *What;
        QByteArray Bytes;
    };
    // Offset 11 is the version's first character. The schema size is set far past the file's end
    // and then to -1. The dictionary and record counts are set far beyond the bytes present.
    // Position 7 points outside the two-entry dictionary, and renaming the data type enumeration
    // breaks the schema.
    std::vector<Case> cases = {
        {"unknown body", patch(4, "MDCUBX")},
        {"bad version", patch(11, "x")},
        {"schema size inflated", patch(20, QByteArray("\xff\xff\xff\x7f", 4))},
        {"schema size negative", patch(20, QByteArray("\xff\xff\xff\xff", 4))},
        {"dictionary count inflated", patch(schemaEnd, QByteArray("\xff\xff\xff\x0f", 4))},
        {"record count inflated", patch(schemaEnd + 15, QByteArray("\xff\xff\xff\x0f", 4))},
        {"record position out of range", patch(schemaEnd + 19, QByteArray("\x07\0\0\0", 4))},
        {"record position negative", patch(schemaEnd + 19, QByteArray("\xff\xff\xff\xff", 4))},
        {"bad enumeration name", QByteArray(good).replace("tvdt_Integer", "tvdt_Integex")},
    };
    // Truncated at every byte after the signature's header.
    for (int n = 16; n < good.size() - 4; ++n)
        cases.push_back({"truncated", good.left(n)});
    // Every case must throw with a message and leave an inactive cube with no fields, so a failed
    // load keeps no half-built schema. The truncations run from the end of the signature to five
    // bytes before the end.
    for (const Case &c : cases) {
        QString error;
        auto back = loaded(c.Bytes, &error);
        EXPECT_FALSE(back->Active()) << c.What;
        EXPECT_EQ(back->Fields()->Count(), 0) << c.What;
        EXPECT_FALSE(error.isEmpty()) << c.What;
    }
    // The same damage inside a compressed body.
    const QByteArray z = saved(t->Cube.get(), TCompressionLevel::clMax);
    // Cuts start at 5, one byte into the zlib stream, and step by 3; here only inactivity is
    // checked, not the message.
    for (int n = 5; n < z.size(); n += 3) {
        auto back = loaded(z.left(n));
        EXPECT_FALSE(back->Active()) << n;
    }
}

namespace {

// An older-layout file (3.6): a date field D and a field "#Month_D" that
// stood for D's month.
QByteArray oldLayoutWithMonthField()
{
    // Writes the 14-byte signature and a header whose only checked value is the caption Old. The
    // second field carries a month date part, and the test expects the reader to nest it under D
    // as a part.
    TMemoryStream s;
    s.WriteBuffer("MDC2MDCube 3.6", 14);
    StreamWriteAnsiString(s, QStringLiteral("Old"));
    StreamWriteAnsiString(s, QString());
    StreamWriteByte(s, 0);
    StreamWriteByte(s, 0);
    StreamWriteInt32(s, 0);
    StreamWriteInt32(s, 2);
    auto field = [&](const char *name, const char *caption, int columnType, int datePart) {
        StreamWriteAnsiString(s, QString::fromLatin1(name));
        StreamWriteAnsiString(s, QString::fromLatin1(caption));
        StreamWriteInt32(s, 2);         // precision
        StreamWriteByte(s, quint8(columnType));
        StreamWriteByte(s, quint8(datePart));
        StreamWriteByte(s, 0);          // time part
        StreamWriteInt32(s, 8);         // data size
        StreamWriteInt32(s, 0);         // index in the dataset
        StreamWriteAnsiString(s, QString());
        StreamWriteByte(s, 0);          // format kind
        StreamWriteAnsiString(s, QStringLiteral("."));
    };
    field("D", "Fecha", 9, 0);
    field("#Month_D", "Mes de D", 3, odt_Month);
    StreamWriteInt32(s, 2);             // D: two dates, no null
    StreamWriteByte(s, 0);
    // A date entry is a double followed by a 16-bit caption length; zero means no caption.
    StreamWriteDouble(s, EncodeDate(2024, 1, 15));
    StreamWriteUInt16(s, 0);            // no caption
    StreamWriteDouble(s, EncodeDate(2024, 3, 2));
    StreamWriteUInt16(s, 0);
    StreamWriteInt32(s, 2);             // #Month_D: 1 and 3
    StreamWriteByte(s, 0);
    StreamWriteInt32(s, 1);
    StreamWriteUInt16(s, 0);
    StreamWriteInt32(s, 3);
    StreamWriteUInt16(s, 0);
    StreamWriteInt32(s, 2);             // records
    // Two records with two positions each: record 0 points at entry 0 of both fields and record 1
    // at entry 1, so record 1 holds March 2 and month 3.
    for (qint32 p : {0, 0, 1, 1})
        StreamWriteInt32(s, p);
    StreamWriteInt32(s, 0);             // no slices
    return s.Bytes();
}

} // namespace

TEST(CubeFileTest, OldLayoutMonthFieldBecomesAPartOfItsBase)
{
    FixedClock clock;
    QString error;
    auto cube = loaded(oldLayoutWithMonthField(), &error);
    // The month field leaves the top level: D is the only field, and the month becomes D's single
    // part with its name and caption kept.
    ASSERT_TRUE(cube->Active()) << error.toStdString();
    EXPECT_EQ(cube->Caption(), QStringLiteral("Old"));
    ASSERT_EQ(cube->Fields()->Count(), 1);
    TtvxCommonField *d = cube->Fields()->Items(0);
    EXPECT_EQ(d->CubeFieldName(), QStringLiteral("D"));
    EXPECT_EQ(d->UVCount(), 2);
    ASSERT_TRUE(d->Fields());
    ASSERT_EQ(d->Fields()->Count(), 1);
    TtvxCommonField *month = d->Fields()->Items(0);
    EXPECT_EQ(month->CubeFieldName(), QStringLiteral("#Month_D"));
    EXPECT_EQ(month->CubeFieldDisplayLabel(), QStringLiteral("Mes de D"));
    EXPECT_EQ(month->UVCount(), 2);
    // Record 1 points at the second month entry, so the part yields 3.
    EXPECT_EQ(cube->SourceHolder()->GetUniqueValueAsVariant(1, month).AsInteger(), 3);
    // Truncated anywhere before its records end, it fails cleanly.
    const QByteArray b = oldLayoutWithMonthField();
    // The cuts run from 14, just past the 14-byte signature, to five bytes before the end.
    for (int n = 14; n < b.size() - 4; ++n)
        EXPECT_FALSE(loaded(b.left(n))->Active()) << n;
}

namespace {

// Like column, but returns each record's actual value, so a null shows as IsNull rather than as an
// index.
std::vector<Variant> values(TtvxCube *ACube, int AField)
{
    std::vector<Variant> v;
    for (int r = 0; r < ACube->SourceHolder()->RecordsCount(); ++r)
        v.push_back(ACube->SourceHolder()->GetUniqueValueAsVariant(r, ACube->Fields()->Items(AField)));
    return v;
}

} // namespace

TEST(CubeFileTest, AppendMergesDictionariesAndAddsRecords)
{
    FixedClock clock;
    auto a = fiveNullFive();
    auto b = std::make_unique<TestCube>();
    b->Data->AddField(QStringLiteral("N"), ftInteger);
    b->Data->AppendRecord({Variant(7)});
    b->Data->AppendRecord({Variant(5)});
    b->Data->AppendRecord({Variant(1)});
    b->Open();
    // Counts the cube's change alerts, to check that a whole append raises exactly one.
    int alerts = 0;
    a->Cube->OnChanged = [&](TObject *, TtvxChangeAlert *) { ++alerts; };
    // The file is saved at the highest compression, so the append also reads a compressed body.
    ASSERT_TRUE(appendBytes(a->Cube.get(), saved(b->Cube.get(), TCompressionLevel::clMax)));
    EXPECT_TRUE(a->Cube->Active());
    EXPECT_EQ(alerts, 1);
    EXPECT_EQ(a->Cube->Fields()->Items(0)->UVCount(), 4); // null, 1, 5, 7
    const std::vector<Variant> v = values(a->Cube.get(), 0);
    ASSERT_EQ(v.size(), 6u);
    EXPECT_EQ(v[3].AsInteger(), 7);
    EXPECT_EQ(v[4].AsInteger(), 5);
    EXPECT_EQ(v[5].AsInteger(), 1);
    EXPECT_TRUE(v[1].IsNull());
    // The merged dictionary is sorted with null at 0, then 1, 5 and 7 at 1, 2 and 3. The old
    // records 5, null, 5 become 2, 0, 2, and the appended 7, 5, 1 become 3, 2, 1.
    EXPECT_EQ(column(a->Cube.get(), 0), (std::vector<int>{2, 0, 2, 3, 2, 1}));
}

TEST(CubeFileTest, AppendRefusesOtherSchemasAndBadFilesWithoutChange)
{
    FixedClock clock;
    auto a = fiveNullFive();
    const QByteArray own = saved(a->Cube.get(), TCompressionLevel::clNone);
    auto other = tenRecords();
    // tenRecords has a different field list, so the append is refused with EtvError and the record
    // count stays at three.
    EXPECT_THROW(appendBytes(a->Cube.get(), saved(other->Cube.get(), TCompressionLevel::clNone)), EtvError);
    EXPECT_EQ(a->Cube->SourceHolder()->RecordsCount(), 3);

    TBytesStream s(own);
    s.SetPosition(20);
    const int schemaEnd = 24 + StreamReadInt32(s);
    // The bad inputs are a record position 9 outside the two-entry dictionary, a file cut ten
    // bytes short, and a body name replaced by MDCube followed by a space. Each may return false
    // or throw; either way the cube must still have three records and two dictionary entries.
    for (const QByteArray &bad : {QByteArray(own).replace(schemaEnd + 19, 4, QByteArray("\x09\0\0\0", 4)),
                                  own.left(own.size() - 10), QByteArray(own).replace(4, 7, "MDCube ")}) {
        try {
            EXPECT_FALSE(appendBytes(a->Cube.get(), bad));
        } catch (const Exception &) {
        }
        EXPECT_TRUE(a->Cube->Active());
        EXPECT_EQ(a->Cube->SourceHolder()->RecordsCount(), 3);
        EXPECT_EQ(a->Cube->Fields()->Items(0)->UVCount(), 2);
    }
    // Appending the cube's own file adds three records but no new dictionary entries, since 5 and
    // null are already there.
    EXPECT_TRUE(appendBytes(a->Cube.get(), own));
    EXPECT_EQ(a->Cube->SourceHolder()->RecordsCount(), 6);
    EXPECT_EQ(a->Cube->Fields()->Items(0)->UVCount(), 2);
}

TEST(CubeFileTest, AppendingADamagedFileFailsWithAMessageAndKeepsTheRecords)
{
    FixedClock clock;
    auto a = fiveNullFive();
    const QByteArray own = saved(a->Cube.get(), TCompressionLevel::clNone);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cortado.mdc"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(own.left(own.size() - 10)); // ends inside the records
    f.close();
    // Both entry points must throw an EtvError whose message starts with the fixed text, and only
    // the file variant names the path. The cube keeps its three records either way.
    for (const bool fromFile : {true, false}) {
        TBytesStream s(own.left(own.size() - 10));
        try {
            if (fromFile)
                a->Cube->AppendFromFile(path);
            else
                a->Cube->AppendFromStream(&s);
            // Reached only if the append threw nothing.
            ADD_FAILURE() << "no error";
        } catch (const EtvError &e) {
            EXPECT_TRUE(e.Message.startsWith(QStringLiteral("No se anexaron los registros")))
                << e.Message.toStdString();
            EXPECT_EQ(e.Message.contains(path), fromFile) << e.Message.toStdString();
        }
        EXPECT_TRUE(a->Cube->Active());
        EXPECT_EQ(a->Cube->SourceHolder()->RecordsCount(), 3);
    }
}

TEST(CubeFileTest, TextsCaptionsAndGroupsSurviveARoundTrip)
{
    FixedClock clock;
    auto t = std::make_unique<TestCube>();
    t->Data->AddField(QStringLiteral("S"), ftString, 20);
    t->Data->AddField(QStringLiteral("W"), ftWideString, 20);
    for (const char *s : {"pera", "manzana", "", "uva", "pera"})
        t->Data->AppendRecord({Variant(QString::fromLatin1(s)), Variant(QStringLiteral("\u00f1%1").arg(s))});
    t->Data->AppendRecord({Variant::Null(), Variant::Null()});
    t->Open();
    ASSERT_TRUE(t->Cube->Active());
    auto *s = static_cast<TtvxCommonUVField *>(t->Cube->Fields()->Items(0));
    TtvxBaseUniqueValues *uv = s->UniqueValues();
    // Captions and groups are enabled first. Then entry 2 gets a caption, and entries 1 and 3 are
    // put into one group.
    uv->SetWithCustomCaption(true);
    uv->SetCaption(2, QStringLiteral("Manzana roja"));
    uv->SetWithGroup(true);
    PtvxGroupValue g = uv->GroupManager()->CreateGroup(QStringLiteral("Frutas"));
    uv->GroupManager()->AddUVInGroup(1, g->Index);
    uv->GroupManager()->AddUVInGroup(3, g->Index);

    const QByteArray first = saved(t->Cube.get(), TCompressionLevel::clMax);
    QString error;
    auto back = loaded(first, &error);
    ASSERT_TRUE(back->Active()) << error.toStdString();
    // Compares the six records of both fields by their text form.
    for (int f = 0; f < 2; ++f) {
        const std::vector<Variant> a = [&] {
            std::vector<Variant> v;
            for (int r = 0; r < 6; ++r)
                v.push_back(t->Cube->SourceHolder()->GetUniqueValueAsVariant(r, t->Cube->Fields()->Items(f)));
            return v;
        }();
        for (int r = 0; r < 6; ++r)
            EXPECT_EQ(VarToStr(back->SourceHolder()->GetUniqueValueAsVariant(r, back->Fields()->Items(f))),
                      VarToStr(a[size_t(r)]))
                << f << ' ' << r;
    }
    auto *bs = static_cast<TtvxCommonUVField *>(back->Fields()->Items(0));
    EXPECT_EQ(bs->UniqueValues()->GetCaption(2), QStringLiteral("Manzana roja"));
    ASSERT_TRUE(bs->UniqueValues()->WithGroup());
    EXPECT_EQ(bs->GroupCount(), uv->GroupManager()->GroupCount());
    EXPECT_EQ(bs->UniqueValues()->GroupManager()->GroupOfUV(1), uv->GroupManager()->GroupOfUV(1));
    EXPECT_EQ(bs->UniqueValues()->GroupManager()->GroupOfUV(3), uv->GroupManager()->GroupOfUV(3));
    // Saving the reloaded cube must reproduce the first file exactly, captions and groups
    // included.
    EXPECT_EQ(saved(back.get(), TCompressionLevel::clMax), first);
}

TEST(CubeFileTest, SavedDatePartsAreReadFromTheirBlocks)
{
    FixedClock clock;
    auto t = std::make_unique<TestCube>();
    t->Data->AddField(QStringLiteral("D"), ftDate);
    for (int m = 1; m <= 6; ++m)
        t->Data->AppendRecord({Variant::FromDateTime(EncodeDate(2020 + m % 2, m, m))});
    t->Data->AppendRecord({Variant::Null()});
    // Splitting by year and month gives D two parts. Marking them saved writes each part's own
    // dictionary block after D's block.
    t->Source->SetDefaultDateSplitPaths({odt_Year, odt_Month});
    t->Open();
    ASSERT_TRUE(t->Cube->Active());
    TtvxCommonField *d = t->Cube->Fields()->Items(0);
    ASSERT_EQ(d->Fields()->Count(), 2);
    for (int i = 0; i < 2; ++i)
        d->Fields()->Items(i)->SetSaved(true);
    const QByteArray first = saved(t->Cube.get(), TCompressionLevel::clNone);
    QString error;
    auto back = loaded(first, &error);
    ASSERT_TRUE(back->Active()) << error.toStdString();
    TtvxCommonField *bd = back->Fields()->Items(0);
    ASSERT_EQ(bd->Fields()->Count(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(bd->Fields()->Items(i)->Saved());
        EXPECT_EQ(bd->Fields()->Items(i)->UVCount(), d->Fields()->Items(i)->UVCount());
        for (int r = 0; r < 7; ++r)
            EXPECT_EQ(back->SourceHolder()->GetUniqueValueIndex(r, bd->Fields()->Items(i)),
                      t->Cube->SourceHolder()->GetUniqueValueIndex(r, d->Fields()->Items(i)))
                << i << ' ' << r;
    }
    // The reloaded cube, with its saved parts, saves to the same bytes.
    EXPECT_EQ(saved(back.get(), TCompressionLevel::clNone), first);
    // A part value that is not among the part's values is refused.
    TBytesStream s(first);
    s.SetPosition(20);
    const int schemaEnd = 24 + StreamReadInt32(s);
    // D's block is 35 bytes: a count, a null flag byte, seven four-byte entries (six dates and the
    // null entry) and the captions and groups flags. The next block belongs to the first part.
    const int dateBlock = 4 + 1 + 7 * 4 + 1 + 1;   // 7 entries of 4 bytes, no captions, no groups
    QByteArray bad = first;
    // Overwriting that byte with 0x7F yields a year the part does not hold, which must make the
    // load fail.
    bad[schemaEnd + dateBlock + 4] = char(0x7F); // the first distinct year, low byte
    EXPECT_FALSE(loaded(bad)->Active());
}

// --- the cube's own file operations ---

TEST(CubeFileTest, TheCubeReadsAndWritesItsFilesWithNothingElseCalled)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.mdc"));
    auto t = tenRecords();
    TtvxFilterManager fm;
    fm.SetCube(t->Cube.get());
    // Excluding dictionary position 3 of field 0 leaves nine of the ten records.
    fm.UVFilter()->CubeFieldFilters()->Items(0)->SetFilter(3, false);
    StubSlice slice;
    fm.ListnersManager()->AddListner(&slice);
    bool lockedWhileWriting = false;
    TtvxFilterManager *filterWhileWriting = nullptr;
    // The hook runs in the middle of SaveToFile, so it records whether the cube is locked and
    // which filter it is saving through.
    slice.OnSave = [&] {
        lockedWhileWriting = t->Cube->CubeLock();
        filterWhileWriting = t->Cube->SaveFilter();
    };
    t->Cube->SaveToFile(path, &fm);
    EXPECT_TRUE(lockedWhileWriting);
    EXPECT_EQ(filterWhileWriting, &fm);
    // After the save, the lock is released and the save filter is cleared.
    EXPECT_FALSE(t->Cube->CubeLock());
    EXPECT_EQ(t->Cube->SaveFilter(), nullptr);
    fm.ListnersManager()->RemoveListner(&slice);

    TtvxCube back;
    // The file holds the nine records that passed the filter; appending it to the same cube
    // doubles them to 18.
    ASSERT_TRUE(back.LoadFromFile(path));
    EXPECT_EQ(back.SourceHolder()->RecordsCount(), 9);
    EXPECT_TRUE(back.AppendFromFile(path));
    EXPECT_EQ(back.SourceHolder()->RecordsCount(), 18);
}

TEST(CubeFileTest, AppendingAFileTellsTheFilterManager)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("more.mdc"));
    // The file holds all ten records of a fresh cube.
    tenRecords()->Cube->SaveToFile(path);
    auto t = tenRecords();
    TtvxFilterManager fm;
    fm.SetCube(t->Cube.get());
    int appended = 0;
    fm.OnChanged = [&](TObject *, TtvxChangeAlert *) { ++appended; };
    // Excluding position 3 of field 0 before the append leaves nine passing records.
    fm.UVFilter()->CubeFieldFilters()->Items(0)->SetFilter(3, false); // K = 3 excluded
    ASSERT_EQ(fm.GoodRecCount(), 9);
    // Reset so that only alerts caused by the append are counted.
    appended = 0;
    ASSERT_TRUE(t->Cube->AppendFromFile(path));
    // New data reopens the filters over all twenty records, as an append from a data source does.
    EXPECT_EQ(appended, 1);
    EXPECT_EQ(fm.RecCount(), 20);
    EXPECT_EQ(fm.GoodRecCount(), 20);
    // Filtered index 19 maps to absolute index 19, so no record is skipped anymore.
    EXPECT_EQ(fm.GetAbsIndex(19), 19);
}

TEST(CubeFileTest, CalculatedFieldsKeepTheirValues)
{
    auto t = std::make_unique<TestCube>();
    t->Data->AddField(QStringLiteral("K"), ftInteger);
    for (int k = 1; k <= 3; ++k)
        t->Data->AppendRecord({Variant(k)});
    t->Open();
    // C is ten times the record number plus one, which gives 10, 20, 30.
    t->Cube->OnGetCalcValue = [](TtvxCube *, const QString &, TtvxSourceRecord *R, Variant &V) {
        V = Variant(10 * (R->RecNo() + 1));
        return true;
    };
    TtvxCFieldProperties calc;
    calc.FieldProperties.CubeFieldName = QStringLiteral("C");
    calc.FieldProperties.DataType = tvdt_Integer;
    calc.CFieldType = tvft_Event;
    t->Cube->AddCFields({calc});
    // The loaded cube has no event handler, so C's values must come from the file itself.
    auto back = loaded(saved(t->Cube.get(), TCompressionLevel::clMax));
    ASSERT_TRUE(back->Active());
    ASSERT_EQ(back->Fields()->Count(), 2);
    std::vector<int> calculated;
    for (const Variant &v : values(back.get(), 1))
        calculated.push_back(v.IsNull() ? -1 : v.AsInteger());
    EXPECT_EQ(calculated, (std::vector<int>{10, 20, 30}));
}

// --- older layouts ---

namespace {

// A slice that records how it is restored; from a stream without sizes it
// reads a length byte and that many bytes.
class RecordingSlice : public StubSlice {
public:
    // The measure, column and row passed to InternalSetSelected; empty when the file restores no
    // selection.
    std::vector<int> Selected;
    // The bytes read as this slice's layout.
    QByteArray Layout;
    void InternalSetSelected(int AMeasure, int AColumn, int ARow, int, int) override
    {
        Selected = {AMeasure, AColumn, ARow};
    }
    bool LoadFromStream(TStream *S) override
    {
        // Reads a one-byte length and then that many bytes; in files without block sizes, this
        // decides where the next slice starts.
        const int n = StreamReadByte(*S);
        Layout = S->ReadBytes(n);
        return true;
    }
};

// An older-layout file of one integer field K (values 1 and 2, one record each),
// then the given bytes; AValueCaption, single-byte text, captions the value 2
// in the versions that keep captions.
QByteArray oldLayout(const char *AVersion, const QByteArray &ATail, const QByteArray &AValueCaption = {})
{
    // The major M and minor m come from the first and third characters of AVersion and decide
    // which pieces are written. Example for 1.3: no caption, description or Int32 header; the
    // precision as a string; an extra byte after the column type; a string after the date part; no
    // data size; and a text after each value.
    TMemoryStream s;
    s.WriteBuffer("MDC2MDCube ", 11);
    s.WriteBuffer(AVersion, 3);
    const int M = AVersion[0] - '0', m = AVersion[2] - '0';
    if (M > 1 || m >= 4)
        StreamWriteAnsiString(s, QStringLiteral("Viejo"));
    if (M > 2 || (M == 2 && m >= 4))
        StreamWriteAnsiString(s, QString());
    if (M > 2 || (M == 2 && m >= 3))
        StreamWriteInt32(s, 0);
    StreamWriteInt32(s, 1);
    StreamWriteAnsiString(s, QStringLiteral("K"));
    StreamWriteAnsiString(s, QStringLiteral("Clave"));
    if (M > 1 || m >= 5)
        StreamWriteInt32(s, 2);
    else
        StreamWriteAnsiString(s, QString());
    StreamWriteByte(s, 3);                  // an integer column
    if (M == 1 && m <= 5)
        StreamWriteByte(s, 0);
    StreamWriteByte(s, 0);                  // no date part
    if ((M == 1 && m >= 2) || (M == 2 && m == 0))
        StreamWriteAnsiString(s, QString());
    if (M > 2 || (M == 2 && m >= 2))
        StreamWriteInt32(s, 4);
    StreamWriteInt32(s, 2);                 // values 1 and 2, no null
    StreamWriteByte(s, 0);
    for (int v = 1; v <= 2; ++v) {
        StreamWriteInt32(s, v);
        // Versions with major at most 1 and minor 1 write no text after a value. The others write
        // one per value, empty except for value 2 when AValueCaption is given.
        if (!(M <= 1 && m == 1))
            StreamWriteAnsiText(s, v == 2 && !AValueCaption.isEmpty() ? AValueCaption.constData() : nullptr);
    }
    // Two records with one position each, 0 and 1; ATail follows directly after them.
    StreamWriteInt32(s, 2);
    StreamWriteInt32(s, 0);
    StreamWriteInt32(s, 1);
    s.WriteBuffer(ATail.constData(), ATail.size());
    return s.Bytes();
}

// The four bytes that StreamWriteInt32 writes for AValue, used to build file tails.
QByteArray le32(qint32 AValue)
{
    TMemoryStream s;
    StreamWriteInt32(s, AValue);
    return s.Bytes();
}

} // namespace

TEST(CubeFileTest, OldestFilesRestoreTheirSliceAndSelection)
{
    TtvxCube cube;
    TtvxFilterManager fm;
    fm.SetCube(&cube);
    RecordingSlice slice;
    fm.ListnersManager()->AddListner(&slice);
    // Version 1.3 ends with a selection of three Int32 values (measure 2, column 5, row 7), then
    // one unsized slice that RecordingSlice reads as length 3 and the bytes lay.
    TBytesStream s(oldLayout("1.3", le32(2) + le32(5) + le32(7) + QByteArray("\x03lay", 4)));
    ASSERT_TRUE(cube.LoadFromStream(&s));
    EXPECT_EQ(cube.SourceHolder()->RecordsCount(), 2);
    EXPECT_EQ(slice.Selected, (std::vector<int>{2, 5, 7}));
    EXPECT_EQ(slice.Layout, QByteArray("lay"));
    fm.ListnersManager()->RemoveListner(&slice);
}

TEST(CubeFileTest, OldCaptionsReadInTheCodePageOfTheOtherTexts)
{
    // "zz" and the euro sign, as Windows-1252 writes it.
    for (const char *version : {"1.0", "1.2", "2.4"}) {
        TBytesStream s(oldLayout(version, {}, QByteArray("zz\x80")));
        TtvxCube cube;
        ASSERT_TRUE(cube.LoadFromStream(&s)) << version;
        auto *k = static_cast<TtvxCommonUVField *>(cube.Fields()->Items(0));
        // Value 2 is at dictionary index 1. Index 0 has no caption of its own, so it shows its
        // value as text.
        EXPECT_EQ(k->UniqueValues()->GetCaption(1), QString::fromUtf8("zz\u20ac")) << version;
        EXPECT_EQ(k->UniqueValues()->GetCaption(0), QStringLiteral("1")) << version;
    }
}

TEST(CubeFileTest, SlicesOfMajorVersionTwoFollowEachOtherWithoutSizes)
{
    TtvxCube cube;
    TtvxFilterManager fm;
    fm.SetCube(&cube);
    RecordingSlice first, second;
    int needed = 0;
    // The load asks for slices through OnNeedSlice with the file's count. The handler registers
    // two listeners, which then read their layouts in order.
    cube.SlicesManager()->OnNeedSlice = [&](TObject *, int n) {
        needed = n;
        fm.ListnersManager()->AddListner(&first);
        fm.ListnersManager()->AddListner(&second);
    };
    // The 2.5 tail is the slice count 2, then the two slices back to back with no sizes, so each
    // reader's own length byte finds the boundary.
    TBytesStream s(oldLayout("2.5", le32(2) + QByteArray("\x01" "a" "\x02" "bc", 5)));
    ASSERT_TRUE(cube.LoadFromStream(&s));
    EXPECT_EQ(needed, 2);
    EXPECT_EQ(first.Layout, QByteArray("a"));
    EXPECT_EQ(second.Layout, QByteArray("bc"));
    // No selection is stored in this version, so the first slice's selection stays unset.
    EXPECT_TRUE(first.Selected.empty());
    fm.ListnersManager()->RemoveListner(&first);
    fm.ListnersManager()->RemoveListner(&second);
}

TEST(CubeFileTest, AConvertedPartKeepsItsOldName)
{
    // Older files spelled the weekday part as it reads here.
    QByteArray b = oldLayoutWithMonthField();
    // The name's two-byte length changes from 8 to 12 along with it, keeping the string well
    // formed.
    b.replace(QByteArray("\x08\0#Month_D", 10), QByteArray("\x0c\0#DayOfWeek_D", 14));
    // From the name's start: 12 name bytes, the caption's 2-byte length and its 8 bytes, 4 bytes
    // of precision and 1 column type byte lead to the date part byte.
    const int partAt = b.indexOf("#DayOfWeek_D") + 12 + 2 + 8 + 4 + 1; // name, caption, precision, column type
    b[partAt] = char(odt_DayOfWeek);
    QString error;
    auto cube = loaded(b, &error);
    ASSERT_TRUE(cube->Active()) << error.toStdString();
    TtvxCommonField *d = cube->Fields()->Items(0);
    ASSERT_EQ(d->Fields()->Count(), 1);
    EXPECT_EQ(d->Fields()->Items(0)->CubeFieldName(), QStringLiteral("#DayOfWeek_D"));
}

TEST(CubeFileTest, GroupsOfPartsAreAppended)
{
    // Builds a cube whose date field D is split by year, with one record on June 1 for each year
    // given.
    auto dated = [](std::initializer_list<int> AYears) {
        auto t = std::make_unique<TestCube>();
        t->Data->AddField(QStringLiteral("D"), ftDate);
        for (int y : AYears)
            t->Data->AppendRecord({Variant::FromDateTime(EncodeDate(y, 6, 1))});
        t->Source->SetDefaultDateSplitPaths({odt_Year});
        t->Open();
        return t;
    };
    auto yearGroups = [](TtvxCube *ACube) {
        return ACube->Fields()->Items(0)->Fields()->Items(0)->GroupManager();
    };
    // The parts are saved, so that their groups travel in their own blocks.
    auto other = dated({2019, 2020});
    // In other, 2019 (entry 0) goes into Antes and 2020 (entry 1) into Ahora.
    auto *yearField = other->Cube->Fields()->Items(0)->Fields()->Items(0);
    yearField->SetSaved(true);
    yearField->SetCanGroup(true);
    yearGroups(other->Cube.get())->AddUVInGroup(0, yearGroups(other->Cube.get())->CreateGroup(QStringLiteral("Antes"))->Index);
    yearGroups(other->Cube.get())->AddUVInGroup(1, yearGroups(other->Cube.get())->CreateGroup(QStringLiteral("Ahora"))->Index);

    auto t = dated({2020, 2021});
    t->Cube->Fields()->Items(0)->Fields()->Items(0)->SetSaved(true);
    t->Cube->Fields()->Items(0)->Fields()->Items(0)->SetCanGroup(true);
    TtvxCommonGroupManager *g = yearGroups(t->Cube.get());
    g->AddUVInGroup(1, g->CreateGroup(QStringLiteral("Ahora"))->Index); // 2021
    // The append merges the years to 2019, 2020, 2021 and merges the groups by caption: the cube's
    // Ahora keeps index 0, and Antes is added as 1.
    ASSERT_TRUE(appendBytes(t->Cube.get(), saved(other->Cube.get(), TCompressionLevel::clNone)));
    // 2019 is new and joins "Antes"; 2020 was there and joins "Ahora", where the file puts it.
    ASSERT_EQ(g->GroupCount(), 2);
    EXPECT_EQ(g->GetCaption(1), QStringLiteral("Antes"));
    EXPECT_EQ(g->GroupOfUV(0), 1); // 2019
    EXPECT_EQ(g->GroupOfUV(1), 0); // 2020
    EXPECT_EQ(g->GroupOfUV(2), 0); // 2021

    // A cube whose part has no groups takes the file's.
    auto plain = dated({2021});
    plain->Cube->Fields()->Items(0)->Fields()->Items(0)->SetSaved(true);
    // A part with no groups of its own takes the file's groups in the file's order. 2021, which
    // the file does not group, stays in no group (-1).
    ASSERT_TRUE(appendBytes(plain->Cube.get(), saved(other->Cube.get(), TCompressionLevel::clNone)));
    TtvxCommonGroupManager *taken = yearGroups(plain->Cube.get());
    ASSERT_NE(taken, nullptr);
    ASSERT_EQ(taken->GroupCount(), 2);
    EXPECT_EQ(taken->GroupOfUV(0), 0); // 2019 in "Antes"
    EXPECT_EQ(taken->GroupOfUV(1), 1); // 2020 in "Ahora"
    EXPECT_EQ(taken->GroupOfUV(2), -1); // 2021
}

namespace {

// Records of a text T and a date D of 2024, given by its month; D is split
// into its month (#Month_D), which is not saved.
std::unique_ptr<TestCube> monthly(std::initializer_list<std::pair<const char *, int>> ARows)
{
    auto t = std::make_unique<TestCube>();
    t->Data->AddField(QStringLiteral("T"), ftString, 10);
    t->Data->AddField(QStringLiteral("D"), ftDate);
    for (const auto &[text, month] : ARows)
        t->Data->AppendRecord({Variant(QString::fromLatin1(text)), Variant::FromDateTime(EncodeDate(2024, month, 1))});
    t->Source->SetDefaultDateSplitPaths({odt_Month});
    t->Open();
    return t;
}

TtvxCommonStdPathField *monthPart(TtvxCube *ACube)
{
    // Field 1 is D and its first part is the month; the cast treats that part as a standard path
    // field.
    return static_cast<TtvxCommonStdPathField *>(ACube->Fields()->Items(1)->Fields()->Items(0));
}

void groupMonth(TtvxCube *ACube, int AMonth, const QString &AGroup)
{
    TtvxCommonStdPathField *part = monthPart(ACube);
    // Enables grouping, then finds the month's dictionary position through the path processor and
    // puts it in a new group named AGroup. The assertion fails the test if the month is absent.
    part->SetCanGroup(true);
    int position = 0;
    ASSERT_TRUE(part->PathProcessor()->FindIndexAtValue(qint16(AMonth), position));
    part->GroupManager()->AddUVInGroup(position, part->GroupManager()->CreateGroup(AGroup)->Index);
}

// The caption of the named group of a month, "-" when it is in none.
QString monthGroupOf(TtvxCube *ACube, int AMonth)
{
    TtvxCommonStdPathField *part = monthPart(ACube);
    // Without grouping enabled there is no manager to ask, so the helper reports "-".
    TtvxCommonGroupManager *g = part->StdPathUniqueValues()->WithGroup() ? part->GroupManager() : nullptr;
    int position = 0;
    if (!g || !part->PathProcessor()->FindIndexAtValue(qint16(AMonth), position) || !g->UVInNamedGroup(position))
        return QStringLiteral("-");
    return g->GetCaption(g->GroupOfUV(position));
}

} // namespace

TEST(CubeFileTest, GroupsOfUnsavedPartsAreAppended)
{
    // The file: b in the group G of T, January in "Invierno" on the month, which
    // the file does not hold, so its groups travel by value in the groups block.
    auto file = monthly({{"b", 1}, {"c", 2}});
    // b is at position 0 of T's dictionary in the file, and it goes into group G.
    file->Cube->Fields()->Items(0)->SetCanGroup(true);
    TtvxCommonGroupManager *fg = file->Cube->Fields()->Items(0)->GroupManager();
    fg->AddUVInGroup(0, fg->CreateGroup(QStringLiteral("G"))->Index); // b
    groupMonth(file->Cube.get(), 1, QStringLiteral("Invierno"));
    // The month part is not saved, so its groups cannot travel in a part block; the test relies on
    // the groups block to carry them.
    ASSERT_FALSE(monthPart(file->Cube.get())->Saved());
    const QByteArray bytes = saved(file->Cube.get(), TCompressionLevel::clDefault);

    struct {
        bool grouped; // the cube's own "Invierno" holds February before the append
    } cases[] = {{false}, {true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.grouped);
        // The cube holds a and c with months 2 and 3. After the append, b sits at position 1 of T,
        // between a and c.
        auto t = monthly({{"a", 2}, {"c", 3}});
        if (c.grouped)
            groupMonth(t->Cube.get(), 2, QStringLiteral("Invierno"));
        ASSERT_TRUE(appendBytes(t->Cube.get(), bytes));
        TtvxCommonGroupManager *g = t->Cube->Fields()->Items(0)->GroupManager();
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->GetCaption(g->GroupOfUV(1)), QStringLiteral("G")); // b
        EXPECT_EQ(monthGroupOf(t->Cube.get(), 1), QStringLiteral("Invierno"));
        EXPECT_EQ(monthGroupOf(t->Cube.get(), 2), c.grouped ? QStringLiteral("Invierno") : QStringLiteral("-"));
        EXPECT_EQ(monthGroupOf(t->Cube.get(), 3), QStringLiteral("-"));
        // Both cases end with a single month group: the file's Invierno merges with the cube's own
        // when the cube already has one.
        EXPECT_EQ(monthPart(t->Cube.get())->GroupManager()->GroupCount(), 1);
    }
}

TEST(CubeFileTest, QuotesWrittenOutInACaptionComeBackAsTheyWere)
{
    FixedClock clock;
    // The field name and caption contain text that looks like XML entities. The schema must write
    // them so they read back literally.
    const QString name = QStringLiteral("a &quot;b&quot;");
    auto t = std::make_unique<TestCube>();
    t->Data->AddField(name, ftInteger);
    t->Data->AppendRecord({Variant(1)});
    t->Open();
    ASSERT_TRUE(t->Cube->Active());
    t->Cube->Fields()->Items(0)->SetCubeFieldDisplayLabel(QStringLiteral("&quot;\"&amp;"));
    QString error;
    auto back = loaded(saved(t->Cube.get(), TCompressionLevel::clMax), &error);
    ASSERT_TRUE(back->Active()) << error.toStdString();
    EXPECT_EQ(back->Fields()->Items(0)->CubeFieldName(), name);
    EXPECT_EQ(back->Fields()->Items(0)->CubeFieldDisplayLabel(), QStringLiteral("&quot;\"&amp;"));
}

namespace {

// A cube file of three records whose integer field K (1, 2, 3) is stored, C
// is calculated by the cube's event and N is kept by nobody.
QByteArray calculatedFieldFile()
{
    // The body holds only K's dictionary. Each record has three positions: K's entry r, and zero
    // for the unsaved C and N. cubeFile joins the schema fields and this body.
    TMemoryStream s;
    StreamWriteInt32(s, 3); // K: three entries, no null
    StreamWriteByte(s, 0);
    for (int k = 1; k <= 3; ++k)
        StreamWriteInt32(s, k);
    StreamWriteByte(s, 0); // no captions
    StreamWriteByte(s, 0); // no groups
    // Three records, with positions {0,0,0}, {1,0,0} and {2,0,0}.
    StreamWriteInt32(s, 3);
    for (int r = 0; r < 3; ++r)
        for (int p : {r, 0, 0})
            StreamWriteInt32(s, p);
    StreamWriteByte(s, 0); // no groups block
    StreamWriteInt32(s, 0); // no slices
    return cubeFile("<Field CubeFieldName=\"K\" DataType=\"tvdt_Integer\" Saved=\"-1\"/>"
                    "<Field CubeFieldName=\"C\" DataType=\"tvdt_Integer\" Saved=\"0\" CalcType=\"tvft_Event\"/>"
                    "<Field CubeFieldName=\"N\" DataType=\"tvdt_Integer\" Saved=\"0\"/>",
                    s.Bytes());
}

} // namespace

TEST(CubeFileTest, FieldsTheFileDoesNotHoldAreCalculatedOnReadingAndAppending)
{
    TtvxCube cube;
    cube.OnGetCalcValue = [](TtvxCube *, const QString &AName, TtvxSourceRecord *R, Variant &V) {
        // The handler fills V for any field but returns true only for C; for N it returns false,
        // so N stays null.
        V = Variant(10 * R->Value(QStringLiteral("K")).AsInteger());
        return AName == QStringLiteral("C");
    };
    TBytesStream s(calculatedFieldFile());
    ASSERT_TRUE(cube.LoadFromStream(&s));
    auto ints = [&](int AField) {
        std::vector<int> v;
        for (const Variant &x : values(&cube, AField))
            v.push_back(x.IsNull() ? -1 : x.AsInteger());
        return v;
    };
    EXPECT_EQ(ints(1), (std::vector<int>{10, 20, 30}));
    EXPECT_EQ(ints(2), (std::vector<int>{-1, -1, -1}));
    // C's dictionary holds the three computed values.
    EXPECT_EQ(cube.Fields()->Items(1)->UVCount(), 3);

    // The appended file's C is calculated again from its records. The dictionary stays at three
    // entries because the values repeat.
    ASSERT_TRUE(appendBytes(&cube, calculatedFieldFile()));
    EXPECT_EQ(ints(0), (std::vector<int>{1, 2, 3, 1, 2, 3}));
    EXPECT_EQ(ints(1), (std::vector<int>{10, 20, 30, 10, 20, 30}));
    EXPECT_EQ(ints(2), std::vector<int>(6, -1));
    EXPECT_EQ(cube.Fields()->Items(1)->UVCount(), 3);
}

namespace {

// A cube of one text field S holding the given values.
std::unique_ptr<TestCube> texts(std::initializer_list<const char *> AValues)
{
    auto t = std::make_unique<TestCube>();
    t->Data->AddField(QStringLiteral("S"), ftString, 10);
    for (const char *v : AValues)
        t->Data->AppendRecord({Variant(QString::fromLatin1(v))});
    t->Open();
    return t;
}

TtvxCommonGroupManager *textGroups(TtvxCube *ACube)
{
    // Can be null when the field has no group manager; groupOf checks for that.
    return ACube->Fields()->Items(0)->GroupManager();
}

// The caption of the group of a value of S, "-" when it has none.
QString groupOf(TtvxCube *ACube, const char *AValue)
{
    auto *uv = static_cast<TtvxCommonUVField *>(ACube->Fields()->Items(0))->UniqueValues();
    TtvxCommonGroupManager *g = textGroups(ACube);
    // GetUVIndex finds the value's dictionary position; GroupOfUV returns a negative number when
    // the value is in no group.
    const int group = g ? g->GroupOfUV(uv->GetUVIndex(Variant(QString::fromLatin1(AValue)))) : -1;
    return group < 0 ? QStringLiteral("-") : g->GetCaption(group);
}

} // namespace

TEST(CubeFileTest, AppendedGroupsAreKept)
{
    // The file: b in the group G, the Other group shown as "Resto".
    auto file = texts({"b", "c"});
    auto *fileField = file->Cube->Fields()->Items(0);
    fileField->SetCanGroup(true);
    TtvxCommonGroupManager *fg = textGroups(file->Cube.get());
    // b is entry 0. c is left ungrouped, so it falls into the Other group, whose caption is then
    // set to Resto.
    fg->AddUVInGroup(0, fg->CreateGroup(QStringLiteral("G"))->Index);
    fg->CreateOtherGroup();
    fg->SetOtherCaption(QStringLiteral("Resto"));
    const QByteArray bytes = saved(file->Cube.get(), TCompressionLevel::clNone);

    struct {
        std::initializer_list<const char *> values;
        bool grouped; // a in the group H before the append
    } cases[] = {{{"a"}, false}, {{"a", "b"}, false}, {{"a", "b"}, true}};
    for (const auto &c : cases) {
        auto t = texts(c.values);
        if (c.grouped) {
            t->Cube->Fields()->Items(0)->SetCanGroup(true);
            textGroups(t->Cube.get())->AddUVInGroup(0, textGroups(t->Cube.get())->CreateGroup(QStringLiteral("H"))->Index);
        }
        ASSERT_TRUE(appendBytes(t->Cube.get(), bytes));
        ASSERT_TRUE(t->Cube->Fields()->Items(0)->CanGroup());
        TtvxCommonGroupManager *g = textGroups(t->Cube.get());
        EXPECT_EQ(groupOf(t->Cube.get(), "b"), QStringLiteral("G"));
        EXPECT_EQ(groupOf(t->Cube.get(), "c"), QStringLiteral("Resto"));
        // a is not in the file, so it ends in the Other group unless the cube has already put it
        // in H.
        EXPECT_EQ(groupOf(t->Cube.get(), "a"), c.grouped ? QStringLiteral("H") : QStringLiteral("Resto"));
        EXPECT_TRUE(g->ExistsOther());
        EXPECT_EQ(g->GroupCount(), c.grouped ? 3 : 2);
    }
}

namespace {

// The caption of a value of S, or its text when it has none of its own.
QString captionOf(TtvxCube *ACube, const char *AValue)
{
    auto *uv = static_cast<TtvxCommonUVField *>(ACube->Fields()->Items(0))->UniqueValues();
    return uv->GetCaption(uv->GetUVIndex(Variant(QString::fromLatin1(AValue))));
}

void setCaption(TtvxCube *ACube, const char *AValue, const QString &ACaption)
{
    auto *uv = static_cast<TtvxCommonUVField *>(ACube->Fields()->Items(0))->UniqueValues();
    // Custom captions are turned on before one is set, and the caption is keyed by the dictionary
    // position found from the value.
    uv->SetWithCustomCaption(true);
    uv->SetCaption(uv->GetUVIndex(Variant(QString::fromLatin1(AValue))), ACaption);
}

} // namespace

TEST(CubeFileTest, AppendedCaptionsReachEveryValueTheFileCarries)
{
    // The file captions b, which the cube may already hold, and c, which is new to it.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("captions.mdc"));
    auto file = texts({"b", "c", "d"});
    setCaption(file->Cube.get(), "b", QStringLiteral("Be"));
    setCaption(file->Cube.get(), "c", QStringLiteral("Ce"));
    // Saved to a file so that the append goes through AppendFromFile.
    file->Cube->SaveToFile(path);

    struct {
        std::initializer_list<const char *> values;
        bool captioned; // the cube captions a, b and d before the append
    } cases[] = {{{"a"}, false}, {{"a", "b", "d"}, false}, {{"a", "b", "d"}, true}};
    for (const auto &c : cases) {
        auto t = texts(c.values);
        if (c.captioned)
            for (const char *v : {"a", "b", "d"})
                setCaption(t->Cube.get(), v, QStringLiteral("own %1").arg(QLatin1String(v)));
        ASSERT_TRUE(t->Cube->AppendFromFile(path));
        // As a first load of the file would show them.
        EXPECT_EQ(captionOf(t->Cube.get(), "b"), QStringLiteral("Be")) << c.captioned;
        EXPECT_EQ(captionOf(t->Cube.get(), "c"), QStringLiteral("Ce")) << c.captioned;
        // What the file does not caption keeps the cube's own caption.
        EXPECT_EQ(captionOf(t->Cube.get(), "a"), c.captioned ? QStringLiteral("own a") : QStringLiteral("a"));
        EXPECT_EQ(captionOf(t->Cube.get(), "d"), c.captioned ? QStringLiteral("own d") : QStringLiteral("d"));
    }
    // Loading the file on its own shows the same caption for b as the appends did.
    TtvxCube first;
    ASSERT_TRUE(first.LoadFromFile(path));
    EXPECT_EQ(captionOf(&first, "b"), QStringLiteral("Be"));
}

// A cube file keeps a text in at most 65,535 bytes (UTF-8) or code units: a save
// writes a longer one cut there, and says how many it cut.
TEST(CubeFileTest, ASaveTellsHowManyTextsItCut)
{
    // 70,000 characters exceed the 65,535 limit in both the single-byte field and the wide one.
    const QString longText = QString(70000, QLatin1Char('x'));
    auto t = std::make_unique<TestCube>();
    t->Data->AddField(QStringLiteral("S"), ftString, 0); // sized by the longest value
    t->Data->AddField(QStringLiteral("W"), ftWideString, 0);
    t->Data->AppendRecord({Variant(longText), Variant(QStringLiteral("corto"))});
    t->Data->AppendRecord({Variant(QStringLiteral("a")), Variant(QString(70000, QChar(0xF1)))});
    t->Open();
    ASSERT_TRUE(t->Cube->Active());
    {
        TMemoryStream m;
        // Two texts are cut, S's long value and W's 70,000 ñ characters; corto and a fit within
        // the limit.
        EXPECT_EQ(t->Cube->SaveToStream(m, TCompressionLevel::clNone), 2);
    }
    // A caption of a value, a group's caption and the cube's own caption count as well.
    auto *s = static_cast<TtvxCommonUVField *>(t->Cube->Fields()->Items(0));
    TtvxBaseUniqueValues *uv = s->UniqueValues();
    uv->SetWithCustomCaption(true);
    const QString longCaption(70000, QLatin1Char('y'));
    uv->SetCaption(1, longCaption);
    uv->SetWithGroup(true);
    const QString wideText(40000, QChar(0xF1)); // 80,000 bytes in UTF-8
    uv->GroupManager()->AddUVInGroup(0, uv->GroupManager()->CreateGroup(wideText)->Index);
    t->Cube->SetCaption(longText);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("long.mdc"));
    // Five cuts in all: the two field values, the value's caption, the group's caption and the
    // cube's caption.
    EXPECT_EQ(t->Cube->SaveToFile(path), 5);

    TtvxCube back;
    ASSERT_TRUE(back.LoadFromFile(path));
    auto text = [&](int AField, int ARecord) {
        return VarToStr(back.SourceHolder()->GetUniqueValueAsVariant(ARecord, back.Fields()->Items(AField)));
    };
    // A cut text keeps its first MaxStreamTextLength units.
    EXPECT_EQ(text(0, 0), longText.left(MaxStreamTextLength));
    EXPECT_EQ(text(1, 1), QString(MaxStreamTextLength, QChar(0xF1)));
    EXPECT_EQ(text(1, 0), QStringLiteral("corto"));
    EXPECT_EQ(back.Caption(), longText.left(MaxStreamTextLength));
    TtvxBaseUniqueValues *backUV = static_cast<TtvxCommonUVField *>(back.Fields()->Items(0))->UniqueValues();
    EXPECT_EQ(backUV->GetCaption(1), longCaption.left(MaxStreamTextLength));
    // Cut on a character: two bytes each, so 32,767 of them.
    ASSERT_TRUE(backUV->WithGroup());
    EXPECT_EQ(backUV->GroupManager()->GetCaption(0), wideText.left(MaxStreamTextLength / 2));

    // Nothing too long, nothing told.
    auto small = texts({"a", "b"});
    TMemoryStream m;
    // Short values cut nothing, so the count returned is 0.
    EXPECT_EQ(small->Cube->SaveToStream(m, TCompressionLevel::clMax), 0);
}
