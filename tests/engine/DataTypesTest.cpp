/*
 * Tests the processors that store, compare, hash and convert cube values, and the date and time
 * part processors built on them. Processors made by CreateDataTypeProcessor ask their owner, here
 * CaseOwner, whether text ignores case; ProcessorClass(type) is used wherever no owner is
 * involved. Values are tested in their stored buffer form, made either by the processor's own
 * ToPointer or by raw byte copies. Part processors must be driven in order: CreatePathValuesArray,
 * one AddPathValue per record, CreatePathUVsArray, and only then the index and value queries.
 */
#include "engine/tvxDataTypes.h"

#include "platform/data/DataSet.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Stream.h"

#include <gtest/gtest.h>

#include <QSet>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// A dictionary that only answers the case rule.
struct CaseOwner : TtvxProcessorOwner {
    // False keeps text comparison and hashing case sensitive; the tests set it to true for the
    // folding processor.
    bool ignore = false;
    bool OwnerIgnoreCase() const override { return ignore; }
};

// Converts a Variant through the type's own ToPointer, so each test hashes and compares the exact
// bytes the engine would store.
TtvxValueBuffer bufferOf(TtvxDataType type, const Variant &v)
{
    TtvxValueBuffer b;
    ProcessorClass(type)->ToPointer(v, b);
    return b;
}

// Copies the bytes of v into a buffer of exactly sizeof v. This builds stored forms ToPointer
// would not produce, such as a Boolean of 0xFFFF or a NaN with its sign bit set.
template <class T>
TtvxValueBuffer raw(T v)
{
    TtvxValueBuffer b;
    std::memcpy(b.Alloc(sizeof v), &v, sizeof v);
    return b;
}

} // namespace

TEST(TtvxDataTypeProcessor, BucketsOfTheSpecifiedHashes)
{
    CaseOwner sensitive, insensitive;
    insensitive.ignore = true;
    auto plain = CreateDataTypeProcessor(tvdt_String, &sensitive);
    auto folded = CreateDataTypeProcessor(tvdt_String, &insensitive);
    const TtvxValueBuffer abc = bufferOf(tvdt_String, Variant(QStringLiteral("abc")));
    const TtvxValueBuffer ABC = bufferOf(tvdt_String, Variant(QStringLiteral("ABC")));
    // The bucket numbers are pinned exactly, so any change to a hash function shows up here. The
    // folded processor must give "abc" and "ABC" the same bucket.
    EXPECT_EQ(plain->Hash(abc.Data()), 30833);
    EXPECT_EQ(folded->Hash(abc.Data()), 64578);
    EXPECT_EQ(folded->Hash(ABC.Data()), 64578);
    // In these two cases a negative integer hashes to its magnitude: -5 gives 5 and -1 gives 1.
    EXPECT_EQ(ProcessorClass(tvdt_SmallInteger)->Hash(raw<qint16>(-5).Data()), 5);
    EXPECT_EQ(ProcessorClass(tvdt_LargeInteger)->Hash(raw<qint64>(-1).Data()), 1);
    // HashBucketSize bounds what Hash returns; the time stamp test below checks its results
    // against 251.
    EXPECT_EQ(ProcessorClass(tvdt_Byte)->HashBucketSize(), 256);
    EXPECT_EQ(ProcessorClass(tvdt_TimeStamp)->HashBucketSize(), 251);
    EXPECT_EQ(ProcessorClass(tvdt_String)->HashBucketSize(), 65521);
}

TEST(TtvxDataTypeProcessor, TextsCompareByTheCaseRule)
{
    CaseOwner sensitive, insensitive;
    insensitive.ignore = true;
    for (TtvxDataType t : {tvdt_String, tvdt_WideString}) {
        auto plain = CreateDataTypeProcessor(t, &sensitive);
        auto folded = CreateDataTypeProcessor(t, &insensitive);
        const TtvxValueBuffer a = bufferOf(t, Variant(QStringLiteral("abc")));
        const TtvxValueBuffer b = bufferOf(t, Variant(QStringLiteral("ABC")));
        EXPECT_NE(plain->CompareValues(a.Data(), b.Data()), 0);
        EXPECT_FALSE(plain->SameValue(a.Data(), b.Data()));
        EXPECT_EQ(folded->CompareValues(a.Data(), b.Data()), 0);
        EXPECT_TRUE(folded->SameValue(a.Data(), b.Data()));
        // Under folding, values that SameValue accepts must also share a CanonicalHash.
        EXPECT_EQ(folded->CanonicalHash(a.Data()), folded->CanonicalHash(b.Data()));
    }
}

// Values the locale collates as equal stay distinct and keep one order.
TEST(TtvxDataTypeProcessor, CollationTiesAreBrokenByCodeUnits)
{
    CaseOwner sensitive;
    auto p = CreateDataTypeProcessor(tvdt_WideString, &sensitive);
    // A precomposed é and "e" followed by a combining acute accent may collate as equal. The
    // processor must still order them one way, with opposite signs when swapped, and never call
    // them the same.
    const TtvxValueBuffer composed = bufferOf(tvdt_WideString, Variant(QString(QChar(0x00E9))));
    const TtvxValueBuffer decomposed = bufferOf(tvdt_WideString, Variant(QStringLiteral("e") + QChar(0x0301)));
    const int c = p->CompareValues(composed.Data(), decomposed.Data());
    EXPECT_NE(c, 0);
    EXPECT_EQ(p->CompareValues(decomposed.Data(), composed.Data()), -c);
    EXPECT_FALSE(p->SameValue(composed.Data(), decomposed.Data()));
}

TEST(TtvxDataTypeProcessor, EqualValuesHashAlike)
{
    // Both flags are True; -0 and +0 are one number.
    const auto *b = ProcessorClass(tvdt_Boolean);
    // As 16-bit flags, 0xFFFF and 1 both mean True, so they must compare, hash and key alike.
    const TtvxValueBuffer minusOne = raw<quint16>(0xFFFF), one = raw<quint16>(1);
    EXPECT_EQ(b->CompareValues(minusOne.Data(), one.Data()), 0);
    EXPECT_EQ(b->Hash(minusOne.Data()), b->Hash(one.Data()));
    EXPECT_EQ(b->CanonicalKey(minusOne.Data()), b->CanonicalKey(one.Data()));
    const auto *d = ProcessorClass(tvdt_Double);
    const TtvxValueBuffer neg = raw<double>(-0.0), pos = raw<double>(0.0);
    EXPECT_EQ(d->CompareValues(neg.Data(), pos.Data()), 0);
    EXPECT_EQ(d->Hash(neg.Data()), d->Hash(pos.Data()));
    EXPECT_EQ(d->CanonicalKey(neg.Data()), d->CanonicalKey(pos.Data()));
}

// Floats of every kind in one total order: -INF, numbers, +INF, then NaN of any sign and payload,
// equal to one another; -0 equal to +0. The sort key orders them the same way, as signed integers.
TEST(TtvxDataTypeProcessor, FloatsOrderTotallyWithNaNLast)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Each inner vector holds values that count as equal, and the groups run in ascending order.
    // Every pair across all groups is checked both ways round, so the expected result comes only
    // from the group indices.
    const std::vector<std::vector<double>> ascending = {
        {-inf}, {-1e308}, {-2.5}, {-0.0, 0.0}, {1e-300}, {4.5}, {inf}, {nan, -nan, std::copysign(nan, -1.0)}};
    // Currency is fed the same raw doubles, so its stored form here is a double.
    for (TtvxDataType t : {tvdt_Double, tvdt_Currency}) {
        const auto *p = ProcessorClass(t);
        for (size_t i = 0; i < ascending.size(); ++i)
            for (size_t j = 0; j < ascending.size(); ++j)
                for (double a : ascending[i])
                    for (double b : ascending[j]) {
                        const TtvxValueBuffer x = raw(a), y = raw(b);
                        const int expected = i < j ? -1 : i > j ? 1 : 0;
                        EXPECT_EQ(p->CompareValues(x.Data(), y.Data()), expected) << t << ' ' << a << ' ' << b;
                        // Read as signed 64-bit integers, the keys must order exactly as
                        // CompareValues does, including NaN after +INF.
                        const qint64 kx = qint64(p->CanonicalKey(x.Data())), ky = qint64(p->CanonicalKey(y.Data()));
                        EXPECT_EQ(kx < ky ? -1 : kx > ky ? 1 : 0, expected) << t << ' ' << a << ' ' << b;
                    }
        EXPECT_EQ(p->KeyOrder(), 1);
    }
}

// Time stamps hash by the whole value, so a day of many times is not one bucket.
TEST(TtvxDataTypeProcessor, TimeStampsHashByTheWholeValue)
{
    const auto *p = ProcessorClass(tvdt_TimeStamp);
    QSet<int> buckets;
    // These are the 24 whole hours of one day. Each hash must fall in [0, 251), and more than 12
    // distinct buckets show that the time of day feeds the hash.
    for (quint16 h = 0; h < 24; ++h) {
        TSQLTimeStamp ts{2021, 6, 24, h, 0, 0, 0};
        const int b = p->Hash(raw(ts).Data());
        EXPECT_GE(b, 0);
        EXPECT_LT(b, 251);
        buckets.insert(b);
    }
    EXPECT_GT(buckets.size(), 12);
    const TSQLTimeStamp a{2021, 6, 24, 10, 0, 0, 0}, later{2021, 6, 24, 10, 0, 0, 5};
    // A difference only in the last field still orders the values, and the result is exactly -1.
    EXPECT_EQ(p->CompareValues(raw(a).Data(), raw(later).Data()), -1);
}

TEST(TtvxDataTypeProcessor, ConversionsOfNullAndBadValues)
{
    // A null, an empty value and an unconvertible text all store as a null Date buffer, without
    // failing.
    for (const Variant &v : {Variant::Null(), Variant(), Variant(QStringLiteral("x"))}) {
        TtvxValueBuffer b;
        ProcessorClass(tvdt_Date)->ToPointer(v, b);
        EXPECT_TRUE(b.IsNull());
    }
    // Steps through every type from tvdt_Error to tvdt_TimeStamp by integer value. A null pointer
    // reads back as Empty for the two types without values and as Null for all the others.
    for (int t = tvdt_Error; t <= tvdt_TimeStamp; ++t) {
        const Variant v = ProcessorClass(TtvxDataType(t))->PointerAsVariant(nullptr);
        if (t == tvdt_Error || t == tvdt_NotImplemented)
            EXPECT_TRUE(v.IsEmpty()) << t;
        else
            EXPECT_TRUE(v.IsNull()) << t;
    }
}

TEST(TtvxDataTypeProcessor, RoundTripsThroughVariants)
{
    const struct {
        TtvxDataType type;
        Variant in;
        VarType kind;
    } cases[] = {
        {tvdt_Integer, Variant(-7), varInteger},
        {tvdt_Byte, Variant(300), varByte}, // truncated to 8 bits
        {tvdt_Word, Variant(65537), varWord},
        {tvdt_SmallInteger, Variant(-3), varSmallint},
        {tvdt_LargeInteger, Variant(qint64(1) << 40), varInt64},
        {tvdt_Double, Variant(2.5), varDouble},
        {tvdt_Currency, Variant(2.5), varDouble},
        {tvdt_BCD, Variant(StrToBcd(QStringLiteral("10.25"))), varDouble},
        {tvdt_DateTime, Variant::FromDateTime(44371.5), varDate},
        {tvdt_Date, Variant::FromDateTime(44371.75), varDate},
        {tvdt_Time, Variant::FromDateTime(44371.75), varDate},
        {tvdt_String, Variant(QStringLiteral("Año")), varString},
        {tvdt_WideString, Variant(QStringLiteral("Año")), varOleStr},
        {tvdt_Boolean, Variant(true), varBoolean},
    };
    // Only the Variant kind is checked here; Currency and BCD both come back as doubles.
    for (const auto &c : cases) {
        const auto *p = ProcessorClass(c.type);
        TtvxValueBuffer b;
        ASSERT_TRUE(p->ToPointer(c.in, b)) << c.type;
        const Variant out = p->PointerAsVariant(b.Data());
        EXPECT_EQ(out.VarType(), c.kind) << c.type;
    }
    // 300 kept to 8 bits is 300 - 256 = 44.
    EXPECT_EQ(ProcessorClass(tvdt_Byte)->PointerAsVariant(bufferOf(tvdt_Byte, Variant(300)).Data()).AsInteger(), 44);
    // Date keeps the whole day, 44371 from 44371.75; Time keeps the fraction, 0.75.
    EXPECT_DOUBLE_EQ(ProcessorClass(tvdt_Date)->PointerAsVariant(bufferOf(tvdt_Date, Variant::FromDateTime(44371.75)).Data()).AsDateTime(), 44371.0);
    EXPECT_DOUBLE_EQ(ProcessorClass(tvdt_Time)->PointerAsVariant(bufferOf(tvdt_Time, Variant::FromDateTime(44371.75)).Data()).AsDateTime(), 0.75);
}

TEST(TtvxDataTypeProcessor, RawDateTimesAreCorrected)
{
    // 2021-06-24 12:00 is 44371.5 as a TDateTime. CorrectBuffer must turn the raw form back into
    // that number in place.
    TtvxValueBuffer b = raw<double>(DateTimeToRawDateTime(EncodeDateTime(2021, 6, 24, 12, 0, 0, 0)));
    ProcessorClass(tvdt_DateTime)->CorrectBuffer(b);
    double d;
    std::memcpy(&d, b.Data(), 8);
    EXPECT_DOUBLE_EQ(d, 44371.5);
}

TEST(TtvxDataTypeProcessor, StreamFormsOfValues)
{
    CaseOwner owner;
    auto p = CreateDataTypeProcessor(tvdt_String, &owner);
    const TtvxValueBuffer text = bufferOf(tvdt_String, Variant(QStringLiteral("ab")));
    PtvxCommonUV uv = p->NewUValue(&text);
    TMemoryStream ms;
    p->SaveToStream(uv, ms);
    // The stream form is a little-endian 16-bit length, then the bytes with no terminator.
    EXPECT_EQ(ms.Bytes(), QByteArray("\x02\x00" "ab", 4));
    ms.SetPosition(0);
    TtvxValueBuffer back;
    p->LoadValueFromStream(ms, back);
    // STREQ works here because the loaded buffer ends with a zero.
    EXPECT_STREQ(static_cast<const char *>(back.Data()), "ab");
    TMemoryStream empty;
    // A zero length loads as a null value, not an empty string.
    empty.Write("\0\0", 2);
    empty.SetPosition(0);
    p->LoadValueFromStream(empty, back);
    EXPECT_TRUE(back.IsNull());
}

TEST(TtvxDataTypeProcessor, ColumnTypesAndCategories)
{
    // Both BCD column types share one data type; Single and Guid columns have no processor.
    EXPECT_EQ(tvxFieldTypeToDataType(ftFMTBcd), tvdt_BCD);
    EXPECT_EQ(tvxFieldTypeToDataType(ftBCD), tvdt_BCD);
    EXPECT_EQ(tvxFieldTypeToDataType(ftMemo), tvdt_String);
    EXPECT_EQ(tvxFieldTypeToDataType(ftSingle), tvdt_NotImplemented);
    EXPECT_EQ(tvxFieldTypeToDataType(ftGuid), tvdt_NotImplemented);
    EXPECT_EQ(tvxDataTypeName(tvdt_SmallInteger), QStringLiteral("SmallInteger"));
    TtvxDataType t;
    // The identifier is the enumerator's own spelling; an unknown name returns false.
    EXPECT_TRUE(tvxDataTypeFromIdent(QStringLiteral("tvdt_TimeStamp"), t));
    EXPECT_EQ(t, tvdt_TimeStamp);
    EXPECT_FALSE(tvxDataTypeFromIdent(QStringLiteral("tvdt_Bogus"), t));
}

// --- part processors ---

namespace {
// Reports count as both the record count and the capacity that the part processor sizes its arrays
// by.
struct PartOwner : TtvxPathOwner {
    int count = 0;
    int BaseCount() const override { return count; }
    int BaseCapacity() const override { return count; }
};
} // namespace

// Both insertion orders must give the same sorted values, with year 0 first and marked as null.
TEST(TtvxCommonStdPathDTP, DistinctPartValuesNullFirst)
{
    for (const std::vector<qint16> &order : {std::vector<qint16>{0, 2019, 2021}, std::vector<qint16>{2021, 0, 2019}}) {
        PartOwner owner;
        owner.count = 3;
        TtvxCommonDatePathDTP p(&owner, odt_Year);
        p.CreatePathValuesArray();
        // The second argument is the record index the value belongs to.
        for (int i = 0; i < 3; ++i)
            p.AddPathValue(order[size_t(i)], i);
        p.CreatePathUVsArray();
        ASSERT_EQ(p.CountUV(), 3);
        EXPECT_EQ(p.GetValueAtIndex(0), 0);
        EXPECT_EQ(p.GetValueAtIndex(1), 2019);
        EXPECT_EQ(p.GetValueAtIndex(2), 2021);
        EXPECT_TRUE(p.GetIsNullAtIndex(0));
    }
}

// Years at the top of the range must still sort correctly: 4096 comes before 9999.
TEST(TtvxCommonStdPathDTP, YearsUpToNineThousandNineHundredNinetyNine)
{
    PartOwner owner;
    owner.count = 2;
    TtvxCommonDatePathDTP p(&owner, odt_Year);
    p.CreatePathValuesArray();
    p.AddPathValue(9999, 0);
    p.AddPathValue(4096, 1);
    p.CreatePathUVsArray();
    ASSERT_EQ(p.CountUV(), 2);
    EXPECT_EQ(p.GetValueAtIndex(0), 4096);
    EXPECT_EQ(p.GetValueAtIndex(1), 9999);
}

TEST(TtvxCommonStdPathDTP, TimePartsOfNullsAndSearches)
{
    PartOwner owner;
    owner.count = 2;
    // -1 marks a null hour; two null records collapse into a single value.
    TtvxCommonTimePathDTP nulls(&owner, ott_Hour);
    nulls.CreatePathValuesArray();
    nulls.AddPathValue(-1, 0);
    nulls.AddPathValue(-1, 1);
    nulls.CreatePathUVsArray();
    ASSERT_EQ(nulls.CountUV(), 1);
    EXPECT_EQ(nulls.GetValueAtIndex(0), -1);

    TtvxCommonTimePathDTP hours(&owner, ott_Hour);
    hours.CreatePathValuesArray();
    hours.AddPathValue(0, 0);
    hours.AddPathValue(7, 1);
    hours.CreatePathUVsArray();
    int at = -1;
    // A hit returns the value's index. After the miss for 3, at holds 1, which is both its earlier
    // value and the slot between 0 and 7.
    EXPECT_TRUE(hours.FindIndexAtValue(7, at));
    EXPECT_EQ(at, 1);
    EXPECT_FALSE(hours.FindIndexAtValue(3, at));
    EXPECT_EQ(at, 1);
    // No record had a null hour, so -1 is not found.
    EXPECT_FALSE(hours.FindIndexAtValue(-1, at));
    EXPECT_EQ(hours.GetUVIndex(Variant(7)), 1);
    // GetUVIndex returns -1 for a value that is not present.
    EXPECT_EQ(hours.GetUVIndex(Variant(5)), -1);
}
