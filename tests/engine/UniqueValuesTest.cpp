/*
 * Tests the unique-value dictionary of a stored field. Values are added while loading and merged
 * when equal; then Sort, SetIndex and SetLoading(false), run in that order by finishLoading, put
 * them in order with the null entry first. Once loaded, each entry's Index equals its position.
 * The helpers build a field outside any cube, add a Variant and report whether it made a new
 * entry, and list the values as text. Random tests compare the dictionary against a naive sorted,
 * de-duplicated reference and use fixed seeds, so every run sees the same values.
 */
#include "engine/tvxCubeField.h"
#include "engine/tvxError.h"
#include "engine/tvxGroups.h"
#include "engine/tvxUniqueValue.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numeric>
#include <random>

namespace {

// A stored field with its dictionary, outside any cube.
std::unique_ptr<TtvxUVField> fieldOf(TtvxDataType type, bool caseSensitive = true)
{
    // The unique_ptr returned here keeps the field alive; each test uses the dictionary pointer
    // from UniqueValues() only while its local field is in scope.
    TtvxFieldProperties p;
    p.CubeFieldName = QStringLiteral("F");
    p.DataType = type;
    p.CaseSensitive = caseSensitive;
    p.NullStr = QStringLiteral("(vacío)");
    p.Saved = true;
    return std::make_unique<TtvxUVField>(nullptr, p);
}

// AddNewVarValue returns true only when it made a new entry, and in both cases writes the entry
// for the value to uv; isNew is optional.
PtvxCommonUV add(TtvxBaseUniqueValues *d, const Variant &v, bool *isNew = nullptr)
{
    PtvxCommonUV uv = nullptr;
    const bool n = d->AddNewVarValue(v, uv);
    if (isNew)
        *isNew = n;
    return uv;
}

// A null entry is shown as "<null>" so that it cannot be mistaken for a text value passed through
// VarToStr.
QStringList values(const TtvxBaseUniqueValues *d)
{
    QStringList l;
    for (int i = 0; i < d->Count(); ++i)
        l << (d->GetIsNull(i) ? QStringLiteral("<null>") : VarToStr(d->GetValueAsVariantByIndex(i)));
    return l;
}

// Sort must come first because it is refused once loading has ended (see
// SortingOutsideLoadingIsRefused); after SetIndex the tests expect each entry's Index to match its
// position.
void finishLoading(TtvxBaseUniqueValues *d)
{
    d->Sort(true);
    d->SetIndex();
    d->SetLoading(false);
}

} // namespace

// Null() and a default Variant land on the same null entry, so the count is 2: the 5 and the null.
TEST(TtvxBaseUniqueValues, AddingTwiceGivesTheFirstEntry)
{
    auto f = fieldOf(tvdt_Integer);
    TtvxBaseUniqueValues *d = f->UniqueValues();
    d->SetLoading(true);
    bool isNew = false;
    PtvxCommonUV a = add(d, Variant(5), &isNew);
    EXPECT_TRUE(isNew);
    PtvxCommonUV b = add(d, Variant(5), &isNew);
    EXPECT_FALSE(isNew);
    EXPECT_EQ(a, b);
    PtvxCommonUV n1 = add(d, Variant::Null());
    PtvxCommonUV n2 = add(d, Variant());
    EXPECT_EQ(n1, n2);
    EXPECT_EQ(d->Count(), 2);
}

TEST(TtvxBaseUniqueValues, NullFirstAfterSortingWhateverTheOrder)
{
    for (int n : {5, 40}) { // insertion sort range and quicksort range alike
        auto f = fieldOf(tvdt_Integer);
        TtvxBaseUniqueValues *d = f->UniqueValues();
        d->SetLoading(true);
        std::vector<int> v = std::vector<int>(size_t(n));
        // Values run from -n/2 upward: -2..2 for n=5 and -20..19 for n=40, shuffled with a fixed
        // seed.
        std::iota(v.begin(), v.end(), -n / 2);
        std::shuffle(v.begin(), v.end(), std::mt19937(3));
        for (size_t i = 0; i < v.size(); ++i) {
            add(d, Variant(v[i]));
            // The null goes in midway, so a null found first afterwards comes from the sort and
            // not from the insertion order.
            if (i == v.size() / 2)
                add(d, Variant::Null());
        }
        finishLoading(d);
        ASSERT_EQ(d->Count(), n + 1);
        EXPECT_TRUE(d->GetIsNull(0));
        // The loop starts at 2 because entry 0 is the null; values 1..n must rise strictly.
        for (int i = 2; i < d->Count(); ++i)
            EXPECT_LT(d->GetValueAsVariantByIndex(i - 1).AsInteger(), d->GetValueAsVariantByIndex(i).AsInteger());
        for (int i = 0; i < d->Count(); ++i)
            EXPECT_EQ(d->GetUValue(i)->Index, i);
    }
}

TEST(TtvxBaseUniqueValues, CaseInsensitiveFieldsKeepTheFirstSpelling)
{
    // Without case sensitivity "ABC" merges into the first spelling "abc"; with it both stay, and
    // "abc" sorts before "ABC".
    const struct {
        bool sensitive;
        QStringList expected;
    } cases[] = {{false, {QStringLiteral("abc")}}, {true, {QStringLiteral("abc"), QStringLiteral("ABC")}}};
    for (const auto &c : cases) {
        auto f = fieldOf(tvdt_WideString, c.sensitive);
        TtvxBaseUniqueValues *d = f->UniqueValues();
        d->SetLoading(true);
        add(d, Variant(QStringLiteral("abc")));
        add(d, Variant(QStringLiteral("ABC")));
        finishLoading(d);
        EXPECT_EQ(values(d), c.expected);
    }
}

TEST(TtvxBaseUniqueValues, LookupsAfterLoading)
{
    auto f = fieldOf(tvdt_WideString);
    TtvxBaseUniqueValues *d = f->UniqueValues();
    d->SetLoading(true);
    for (const char *s : {"pera", "manzana", "uva"})
        add(d, Variant(QString::fromLatin1(s)));
    finishLoading(d);
    PtvxCommonUV uv = nullptr;
    int at = -1;
    TtvxValueBuffer zz;
    // VarValueToPointer turns the Variant into the stored binary form that FindUValue takes as a
    // raw pointer.
    d->VarValueToPointer(Variant(QStringLiteral("zzz")), zz);
    EXPECT_FALSE(d->FindUValue(zz.Data(), uv, at));
    // When the value is missing, at gives the position where it would go: "zzz" sorts after
    // manzana, pera and uva, so at is 3, which equals Count().
    EXPECT_EQ(at, d->Count());
    // A null pointer stands for the null value; none is stored, and it would go first, so at is 0.
    EXPECT_FALSE(d->FindUValue(nullptr, uv, at));
    EXPECT_EQ(at, 0);
    // Sorted order is manzana, pera, uva, so pera is at 1; a missing value gives -1.
    EXPECT_EQ(d->GetUVIndex(Variant(QStringLiteral("pera"))), 1);
    EXPECT_EQ(d->GetUVIndex(Variant(QStringLiteral("kiwi"))), -1);
}

// A float dictionary keeps a NaN after every number and finds it there; one without a NaN finds
// nothing for it (a binary search that took NaN for any number found whichever value it probed).
TEST(TtvxBaseUniqueValues, ANaNSortsLastAndIsFoundOnlyWhereItIs)
{
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    for (int n : {5, 40}) {
        SCOPED_TRACE(n);
        auto plain = fieldOf(tvdt_Double);
        TtvxBaseUniqueValues *d = plain->UniqueValues();
        d->SetLoading(true);
        for (int i = 0; i < n; ++i)
            add(d, Variant(i + 0.5));
        finishLoading(d);
        EXPECT_EQ(d->GetUVIndex(Variant(nan)), -1);
        // The plain values are 0.5, 1.5, 2.5, and so on, so 2.5 is at index 2.
        EXPECT_EQ(d->GetUVIndex(Variant(2.5)), 2);

        // Loaded with NaNs of both signs, infinities and a null, in a scrambled order.
        auto mixed = fieldOf(tvdt_Double);
        d = mixed->UniqueValues();
        d->SetLoading(true);
        // Besides n numbers, there are two NaNs of opposite sign, both infinities and a null; the
        // two NaNs merge into one entry, which gives n + 4 entries.
        std::vector<Variant> loaded{Variant(nan), Variant(-nan), Variant(inf), Variant(-inf), Variant::Null()};
        for (int i = 0; i < n; ++i)
            loaded.push_back(Variant(n - i - 0.5));
        std::shuffle(loaded.begin(), loaded.end(), std::mt19937(n));
        for (const Variant &v : loaded)
            add(d, v);
        finishLoading(d);
        ASSERT_EQ(d->Count(), n + 4);
        // Expected layout: null at 0, -inf at 1, the numbers at 2..n+1, +inf at n+2 and the single
        // NaN at n+3.
        EXPECT_TRUE(d->GetIsNull(0));
        EXPECT_EQ(d->GetValueAsVariantByIndex(1).AsDouble(), -inf);
        for (int i = 0; i < n; ++i)
            EXPECT_EQ(d->GetValueAsVariantByIndex(2 + i).AsDouble(), i + 0.5);
        EXPECT_EQ(d->GetValueAsVariantByIndex(n + 2).AsDouble(), inf);
        EXPECT_TRUE(std::isnan(d->GetValueAsVariantByIndex(n + 3).AsDouble()));
        // Index 0 is skipped because it holds the null; every other stored value must be found at
        // its own position.
        for (int i = 1; i < d->Count(); ++i)
            EXPECT_EQ(d->GetUVIndex(d->GetValueAsVariantByIndex(i)), i);
        EXPECT_EQ(d->GetUVIndex(Variant(-nan)), n + 3);

        // Added after loading, a NaN goes after every number, and every value is still found.
        d = plain->UniqueValues();
        bool isNew = false;
        add(d, Variant(nan), &isNew);
        EXPECT_TRUE(isNew);
        ASSERT_EQ(d->Count(), n + 1);
        for (int i = 0; i < n; ++i)
            EXPECT_EQ(d->GetUVIndex(Variant(i + 0.5)), i);
        EXPECT_EQ(d->GetUVIndex(Variant(nan)), n);
    }
}

// Only Empty and Null stand for the null value.
TEST(TtvxBaseUniqueValues, ZeroAndEmptyTextAreValues)
{
    auto ints = fieldOf(tvdt_Integer);
    TtvxBaseUniqueValues *d = ints->UniqueValues();
    d->SetLoading(true);
    add(d, Variant::Null());
    add(d, Variant(0));
    finishLoading(d);
    // The null sorts first, so zero is found at 1 and an empty Variant finds the null at 0.
    EXPECT_EQ(d->GetUVIndex(Variant(0)), 1);
    EXPECT_EQ(d->GetUVIndex(Variant()), 0);

    auto texts = fieldOf(tvdt_WideString);
    TtvxBaseUniqueValues *t = texts->UniqueValues();
    t->SetLoading(true);
    add(t, Variant(QStringLiteral("a")));
    finishLoading(t);
    // An empty QString is a text value and not null; the dictionary holds only "a" and no null, so
    // the lookup gives -1.
    EXPECT_EQ(t->GetUVIndex(Variant(QString())), -1);
}

TEST(TtvxBaseUniqueValues, InsertingAfterLoadingRenumbers)
{
    auto f = fieldOf(tvdt_Integer);
    TtvxBaseUniqueValues *d = f->UniqueValues();
    d->SetLoading(true);
    add(d, Variant(10));
    add(d, Variant(30));
    finishLoading(d);
    PtvxCommonUV thirty = d->GetUValue(1);
    // 20 is inserted between 10 and 30 after loading; it takes index 1, and the existing entry for
    // 30 is renumbered to 2.
    PtvxCommonUV twenty = add(d, Variant(20));
    EXPECT_EQ(twenty->Index, 1);
    EXPECT_EQ(thirty->Index, 2);
    EXPECT_TRUE(d->AddedUValues());
}

TEST(TtvxBaseUniqueValues, SortingOutsideLoadingIsRefused)
{
    auto f = fieldOf(tvdt_Integer);
    TtvxBaseUniqueValues *d = f->UniqueValues();
    d->SetLoading(true);
    add(d, Variant(1));
    d->SetLoading(false);
    try {
        d->Sort(true);
        FAIL();
    } catch (const EtvError &e) {
        EXPECT_EQ(e.ErrorCode(), 10);
        EXPECT_EQ(e.Message, QStringLiteral("Function is only for data loading"));
    }
}

TEST(TtvxBaseUniqueValues, CustomCaptions)
{
    auto f = fieldOf(tvdt_Integer);
    TtvxBaseUniqueValues *d = f->UniqueValues();
    d->SetLoading(true);
    add(d, Variant(1));
    finishLoading(d);
    // Setting a caption throws error code 1 until custom captions are switched on.
    try {
        d->SetCaption(0, QStringLiteral("uno"));
        FAIL();
    } catch (const EtvError &e) {
        EXPECT_EQ(e.ErrorCode(), 1);
    }
    d->SetWithCustomCaption(true);
    d->SetCaption(0, QStringLiteral("uno"));
    EXPECT_EQ(d->GetCaption(0), QStringLiteral("uno"));
    // a value added later has no custom caption
    add(d, Variant(0));
    // Value 0 sorts before 1, so the entry captioned "uno" has moved to index 1 and its caption
    // moved with it.
    EXPECT_EQ(d->GetCaption(1), QStringLiteral("uno"));
    EXPECT_FALSE(d->CustomCaptionManager()->HasCaption(0));
}

TEST(TtvxBaseUniqueValues, GroupsNeedToBeSwitchedOn)
{
    auto f = fieldOf(tvdt_Integer);
    // This field never switched groups on, so asking for the group manager throws code 2.
    try {
        f->UniqueValues()->GroupManager();
        FAIL();
    } catch (const EtvError &e) {
        EXPECT_EQ(e.ErrorCode(), 2);
        EXPECT_EQ(e.Message, QStringLiteral("Group is not supported"));
    }
}

// Random typed values against a naive reference: distinct values, sorted, null first.
TEST(TtvxBaseUniqueValues, DictionariesEqualANaiveReference)
{
    std::mt19937 rng(11);
    for (TtvxDataType type : {tvdt_Integer, tvdt_Double, tvdt_LargeInteger, tvdt_Boolean, tvdt_SmallInteger}) {
        auto f = fieldOf(type);
        TtvxBaseUniqueValues *d = f->UniqueValues();
        d->SetLoading(true);
        std::vector<double> reference;
        bool sawNull = false;
        for (int i = 0; i < 3000; ++i) {
            // About one draw in 17 adds a null; continue skips adding a value in that round.
            if (rng() % 17 == 0) {
                add(d, Variant::Null());
                sawNull = true;
                continue;
            }
            // x lies in [-200, 199]; doubles become quarters of x, and booleans become true for
            // odd x.
            const int x = int(rng() % 400) - 200;
            Variant v = type == tvdt_Double ? Variant(x / 4.0) : type == tvdt_Boolean ? Variant(x % 2 != 0) : Variant(x);
            TtvxValueBuffer b;
            // The reference takes each value back from its stored binary form, so it holds
            // whatever conversion the field type applies rather than the raw x.
            d->VarValueToPointer(v, b);
            const Variant stored = ProcessorClass(type)->PointerAsVariant(b.Data());
            reference.push_back(type == tvdt_Boolean ? (stored.AsBoolean() ? 1 : 0) : stored.AsDouble());
            add(d, v);
        }
        finishLoading(d);
        std::sort(reference.begin(), reference.end());
        reference.erase(std::unique(reference.begin(), reference.end()), reference.end());
        // The null, if any was added, is one extra entry on top of the distinct values.
        ASSERT_EQ(d->Count(), int(reference.size()) + (sawNull ? 1 : 0)) << type;
        const int first = sawNull ? 1 : 0;
        EXPECT_EQ(d->GetIsNull(0), sawNull);
        for (size_t i = 0; i < reference.size(); ++i) {
            const Variant got = d->GetValueAsVariantByIndex(first + int(i));
            EXPECT_EQ(type == tvdt_Boolean ? (got.AsBoolean() ? 1 : 0) : got.AsDouble(), reference[i]) << type;
        }
    }
}

// Decimals written in many forms (leading and trailing zeros, more places
// than digits, negative zero) merge by value and sort by value.
TEST(TtvxBaseUniqueValues, DecimalsMergeAndSortByValue)
{
    std::mt19937 rng(5);
    auto f = fieldOf(tvdt_BCD);
    TtvxBaseUniqueValues *d = f->UniqueValues();
    d->SetLoading(true);
    std::vector<TBcd> added;
    for (int i = 0; i < 4000; ++i) {
        const qint64 mantissa = qint64(rng() % 3000) - 1500;
        const int zeros = int(rng() % 3); // trailing zeros added with as many places
        // Each trailing zero also adds a decimal place, so the value does not change: mantissa 12
        // with 2 zeros and 3 + 2 places is 0.01200, the same value as 12 with 3 places.
        const int places = int(rng() % 6) + zeros;
        QByteArray digits = QByteArray::number(mantissa < 0 ? -mantissa : mantissa) + QByteArray(zeros, '0');
        // The precision is the digit count plus 0 to 3 leading zeros, capped at 64 digits.
        const int precision = std::min(64, int(digits.size()) + int(rng() % 4)); // leading zeros
        digits = QByteArray(precision - digits.size(), '0') + digits;
        TBcd b;
        b.Precision = quint8(precision);
        // Places go in the low bits; 0x80 is set for negatives and, at random, for zero, which
        // also produces negative zero.
        b.SignSpecialPlaces = quint8(places) | (mantissa < 0 || (mantissa == 0 && rng() % 2) ? 0x80 : 0);
        for (int k = 0; k < precision; ++k)
            b.Fraction[k / 2] |= quint8((digits[k] - '0') << (k % 2 == 0 ? 4 : 0));
        added.push_back(b);
        add(d, Variant(b));
    }
    finishLoading(d);
    std::sort(added.begin(), added.end(), [](const TBcd &a, const TBcd &b) { return BcdCompare(a, b) < 0; });
    // Sorting by BcdCompare and removing equal neighbours leaves one decimal per value, which
    // gives the number of entries the dictionary should hold.
    const auto distinct = std::unique(added.begin(), added.end(), [](const TBcd &a, const TBcd &b) {
        return BcdCompare(a, b) == 0;
    }) - added.begin();
    ASSERT_EQ(d->Count(), int(distinct));
    auto bcdAt = [&](int i) {
        TBcd b;
        // The entry's raw stored bytes are copied into a TBcd through the type processor's
        // ValueOf.
        std::memcpy(&b, d->DataTypeProcessor()->ValueOf(d->GetUValue(i)), sizeof b);
        return b;
    };
    for (int i = 1; i < d->Count(); ++i)
        EXPECT_LT(BcdCompare(bcdAt(i - 1), bcdAt(i)), 0) << i;
    for (int i = 0; i < int(distinct); ++i)
        EXPECT_EQ(BcdCompare(bcdAt(i), added[size_t(i)]), 0) << i;
}

// A value that comes after the load hash was freed (before sorting) still finds its entry.
TEST(TtvxBaseUniqueValues, ValuesAfterTheLoadHashWasFreed)
{
    for (TtvxDataType type : {tvdt_Integer, tvdt_String, tvdt_BCD}) {
        auto f = fieldOf(type);
        TtvxBaseUniqueValues *d = f->UniqueValues();
        d->SetLoading(true);
        auto value = [&](int i) {
            if (type == tvdt_BCD)
                return Variant(BcdFromInt64(i));
            return type == tvdt_String ? Variant(QStringLiteral("v%1").arg(i)) : Variant(i);
        };
        std::vector<PtvxCommonUV> first;
        for (int i = 0; i < 100; ++i)
            first.push_back(add(d, value(i)));
        // The hash is freed before Sort, while still loading; adding after this must still match
        // existing entries.
        d->FreeLoadHash();
        bool isNew = true;
        // The repeated value 42 must return the very entry made first, not a new one.
        EXPECT_EQ(add(d, value(42), &isNew), first[42]) << type;
        EXPECT_FALSE(isNew);
        add(d, value(100), &isNew);
        EXPECT_TRUE(isNew);
        finishLoading(d);
        // 100 values plus the new 100 give 101 entries.
        EXPECT_EQ(d->Count(), 101) << type;
    }
}

// A loaded dictionary holds its entries and their lists: the load's hash
// table, sized for the values it took, is given back, as is the room a load
// reserved for the rows it expected.
TEST(TtvxBaseUniqueValues, ALoadedDictionaryGivesBackItsLoadMemory)
{
    auto f = fieldOf(tvdt_Double);
    TtvxBaseUniqueValues *d = f->UniqueValues();
    constexpr int kValues = 40000;
    // Room is reserved for four times as many rows as values are added, and the memory check below
    // expects it to be given back.
    d->SetExpectedRows(4 * kValues);
    d->SetLoading(true);
    for (int i = 0; i < kValues; ++i)
        add(d, Variant(i * 0.5));
    finishLoading(d);
    d->Recapacity();
    ASSERT_EQ(d->Count(), kValues);
    // An entry (id, index and value) and its place in the two lists: 32 bytes.
    EXPECT_LE(d->MemoryBytes(), size_t(kValues) * 32 + 4096);
}
