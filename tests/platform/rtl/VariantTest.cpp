/*
 * Tests Variant under Spanish (Mexico) format settings: storage and copying, the type each
 * constructor picks, conversions to integer, double, boolean, string and currency, range checks in
 * AsType, text output, a comparison that can raise and a total order that cannot, and arithmetic
 * with its promotions and errors. The fixture applies the locale before every case, so expected
 * dates read day/month and the decimal separator is a point unless a case switches locale. Expect
 * and run turn each attempt into either the converted text or the EVariantError message, so table
 * rows compare successes and failures the same way.
 */
#include "platform/rtl/Variant.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"

#include <gtest/gtest.h>

#include <ostream>

// Readable failures: texts as UTF-8.
static void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

#include <cmath>
#include <functional>
#include <limits>

namespace {

class VariantEsMx : public ::testing::Test {
protected:
    // Applied before every case, so a locale switched inside a case does not carry over to the
    // next one.
    void SetUp() override { SetFormatSettingsFromLocale(QLocale(QLocale::Spanish, QLocale::Mexico)); }
};

// What a conversion should give: a value, or the exception text.
struct Expect {
    // true when the conversion gave a value, false when it raised.
    bool ok;
    QString text;   // the converted value as text, or the error message
};

Expect ok(const QString &text) { return {true, text}; }
// Builds the exact message for a refused conversion, naming the source type and the target type.
Expect fails(const char *from, const char *to)
{
    return {false, QStringLiteral("Could not convert variant of type (%1) into type (%2)")
                       .arg(QLatin1String(from), QLatin1String(to))};
}
Expect overflow() { return {false, QStringLiteral("Variant overflow")}; }

// Runs f and records its text, or the message of an EVariantError. Any other exception passes
// through and fails the case.
template <class F>
Expect run(F f)
{
    try {
        return {true, f()};
    } catch (const EVariantError &e) {
        return {false, e.Message};
    }
}

} // namespace

TEST_F(VariantEsMx, HoldsNumbersInsideAndCopiesTexts)
{
    static_assert(sizeof(Variant) <= 32, "variants are created by the million");
    Variant a(QStringLiteral("texto"));
    // b gets its own copy of the text, so replacing a afterwards leaves b unchanged.
    Variant b = a;
    a = Variant(5);
    EXPECT_EQ(b.AsString(), QStringLiteral("texto"));
    EXPECT_EQ(a.VarType(), varInteger);
    Variant c = std::move(b);
    EXPECT_EQ(c.VarType(), varOleStr);
    Variant bcd(StrToBcd("12.50"));
    Variant bcd2 = bcd;
    // Clearing the source keeps the BCD value of the copy.
    bcd = Variant();
    EXPECT_EQ(BcdToStr(bcd2.AsBcd()), QStringLiteral("12.5"));
    Variant &self = c;
    c = self;   // self-assignment keeps the value
    EXPECT_EQ(c.AsString(), QStringLiteral("texto"));
    Variant n(2.5);
    Variant &sameNumber = n;
    // Move-assigning a variant to itself keeps its value, 2.5.
    n = std::move(sameNumber);
    EXPECT_EQ(n.AsDouble(), 2.5);
    Variant stamp(DateTimeToSQLTimeStamp(EncodeDateTime(2024, 3, 5, 1, 2, 3, 4)));
    Variant stampCopy = stamp;
    // The copy keeps the fractions field of the timestamp.
    EXPECT_EQ(stampCopy.AsSQLTimeStamp().Fractions, 4u);
}

TEST_F(VariantEsMx, ConstructorsPickTheClassicTypes)
{
    EXPECT_EQ(Variant().VarType(), varEmpty);
    EXPECT_EQ(Variant::Null().VarType(), varNull);
    EXPECT_EQ(Variant(true).VarType(), varBoolean);
    EXPECT_EQ(Variant(1).VarType(), varInteger);
    EXPECT_EQ(Variant(qint64(1)).VarType(), varInt64);
    EXPECT_EQ(Variant(1.0).VarType(), varDouble);
    EXPECT_EQ(Variant(1.0f).VarType(), varSingle);
    // A string literal becomes wide text (OleStr), while a QByteArray becomes single-byte text
    // (String).
    EXPECT_EQ(Variant("a").VarType(), varOleStr);
    EXPECT_EQ(Variant(QByteArray("a")).VarType(), varString);
    EXPECT_EQ(Variant::FromDateTime(1.0).VarType(), varDate);
    // Currency is held scaled by 10000, so 10000 stands for 1.
    EXPECT_EQ(Variant::FromCurrency(10000).VarType(), varCurrency);
    EXPECT_EQ(Variant(TBcd()).VarType(), varFMTBcd);
    EXPECT_EQ(Variant(TSQLTimeStamp()).VarType(), varSQLTimeStamp);
}

TEST_F(VariantEsMx, ConversionTable)
{
    // date and stamp describe the same moment, so their rows expect the same results.
    const Variant date = Variant::FromDateTime(EncodeDateTime(2024, 3, 5, 14, 7, 0, 0));
    TSQLTimeStamp stamp;
    stamp.Year = 2024; stamp.Month = 3; stamp.Day = 5; stamp.Hour = 14; stamp.Minute = 7;
    // Each row gives a value and its results as integer, double, boolean, string and currency.
    // Integer conversion rounds halves to even, so 2.5 gives 2 and 3.5 gives 4. Currency is the
    // value times 10000, and true converts to -1. Null refuses every target, while Empty gives
    // zero, False or empty text. Numeric text is trimmed and may hold thousands separators. Values
    // too large for 32 bits or for currency overflow.
    const struct Row {
        const char *name;
        Variant value;
        Expect integer, dbl, boolean, string, currency;
    } rows[] = {
        {"Empty", Variant(), ok("0"), ok("0"), ok("False"), ok(""), ok("0")},
        {"Null", Variant::Null(), fails("Null", "Integer"), fails("Null", "Double"), fails("Null", "Boolean"),
         fails("Null", "OleStr"), fails("Null", "Currency")},
        {"Integer", Variant(-7), ok("-7"), ok("-7"), ok("True"), ok("-7"), ok("-70000")},
        {"Int64 big", Variant(qint64(5000000000LL)), overflow(), ok("5000000000"), ok("True"),
         ok("5000000000"), ok("50000000000000")},
        {"Double", Variant(2.5), ok("2"), ok("2.5"), ok("True"), ok("2.5"), ok("25000")},
        {"Double 3.5", Variant(3.5), ok("4"), ok("3.5"), ok("True"), ok("3.5"), ok("35000")},
        {"Double huge", Variant(1e300), overflow(), ok("1E300"), ok("True"), ok("1E300"), overflow()},
        {"Single", Variant(0.1f), ok("0"), ok("0.100000001490116"), ok("True"), ok("0.1"), ok("1000")},
        {"Currency", Variant::FromCurrency(12345), ok("1"), ok("1.2345"), ok("True"), ok("1.2345"), ok("12345")},
        {"Boolean", Variant(true), ok("-1"), ok("-1"), ok("True"), ok("True"), ok("-10000")},
        {"False", Variant(false), ok("0"), ok("0"), ok("False"), ok("False"), ok("0")},
        {"Date", date, ok("45357"), ok("45356.5881944444"), ok("True"), ok("05/03/2024 14:07:00"),
         ok("453565882")},
        {"Text number", Variant(" 1,234.5 "), ok("1234"), ok("1234.5"), ok("True"), ok(" 1,234.5 "),
         ok("12345000")},
        {"Text true", Variant("True"), fails("OleStr", "Integer"), fails("OleStr", "Double"), ok("True"),
         ok("True"), fails("OleStr", "Currency")},
        {"Text word", Variant("abc"), fails("OleStr", "Integer"), fails("OleStr", "Double"),
         fails("OleStr", "Boolean"), ok("abc"), fails("OleStr", "Currency")},
        {"Ansi", Variant(QByteArray("caf\xe9 \x80")), fails("String", "Integer"), fails("String", "Double"),
         fails("String", "Boolean"), ok(QStringLiteral("café €")), fails("String", "Currency")},
        {"Ansi number", Variant(QByteArray("42")), ok("42"), ok("42"), ok("True"), ok("42"), ok("420000")},
        {"FMTBcd", Variant(StrToBcd("-12.345")), ok("-12"), ok("-12.345"), ok("True"), ok("-12.345"),
         ok("-123450")},
        {"SQLTimeStamp", Variant(stamp), ok("45357"), ok("45356.5881944444"), ok("True"),
         ok("05/03/2024 14:07:00"), ok("453565882")},
        {"Error", Variant::FromError(5), fails("Error", "Integer"), fails("Error", "Double"),
         fails("Error", "Boolean"), fails("Error", "OleStr"), fails("Error", "Currency")},
    };
    for (const Row &r : rows) {
        const Variant &v = r.value;
        // The five conversions run separately, so one failure does not hide the others.
        const Expect got[5] = {
            run([&] { return QString::number(v.AsInteger()); }),
            run([&] { return FloatToStr(v.AsDouble()); }),
            run([&] { return v.AsBoolean() ? QStringLiteral("True") : QStringLiteral("False"); }),
            run([&] { return v.AsString(); }),
            run([&] { return QString::number(v.AsCurrency()); }),
        };
        const Expect *want[5] = {&r.integer, &r.dbl, &r.boolean, &r.string, &r.currency};
        // These names only label failure output.
        const char *target[5] = {"Integer", "Double", "Boolean", "String", "Currency"};
        for (int k = 0; k < 5; ++k) {
            // Both the success flag and the text must match, so a conversion that raises the wrong
            // message also fails.
            EXPECT_EQ(got[k].ok, want[k]->ok) << r.name << " -> " << target[k] << ": " << got[k].text.toStdString();
            EXPECT_EQ(got[k].text, want[k]->text) << r.name << " -> " << target[k];
        }
    }
}

TEST_F(VariantEsMx, TextsUseTheLocaleSeparatorAndAlsoAPoint)
{
    EXPECT_EQ(Variant("2.5").AsDouble(), 2.5);
    // German settings make the comma the decimal separator, yet a point is still accepted. In
    // "1.234,5" the point is read as a thousands separator.
    SetFormatSettingsFromLocale(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(Variant("2,5").AsDouble(), 2.5);
    EXPECT_EQ(Variant("2.5").AsDouble(), 2.5);
    EXPECT_EQ(Variant("1.234,5").AsDouble(), 1234.5);
    // Output uses the separator of the current settings.
    EXPECT_EQ(VarToStr(Variant(2.5)), QStringLiteral("2,5"));
}

TEST_F(VariantEsMx, AsTypeChecksRanges)
{
    // 300 fits a Smallint but not a Byte, and -1 does not fit a Word.
    EXPECT_EQ(Variant(300).AsType(varSmallint).VarType(), varSmallint);
    EXPECT_THROW(Variant(300).AsType(varByte), EVariantError);
    EXPECT_THROW(Variant(-1).AsType(varWord), EVariantError);
    EXPECT_EQ(Variant("12").AsType(varInteger).RawInt64(), 12);
    EXPECT_EQ(Variant(12).AsType(varOleStr).RawString(), QStringLiteral("12"));
    // Converting to single-byte text encodes "ñ" as the one byte 0xF1.
    EXPECT_EQ(Variant(QStringLiteral("año")).AsType(varString).RawAnsi(), QByteArray("a\xf1o"));
    // A character with no single-byte form becomes "?".
    EXPECT_EQ(Variant(QStringLiteral("ā")).AsAnsiString(), QByteArray("?"));
    // The text is read as day/month/year, as the locale gives.
    EXPECT_EQ(Variant("05/03/2024").AsType(varDate).RawDouble(), EncodeDate(2024, 3, 5));
    EXPECT_EQ(Variant(2.5).AsType(varFMTBcd).VarType(), varFMTBcd);
    // Currency 25000 is 2.5, and the BCD keeps that value.
    EXPECT_EQ(Variant::FromCurrency(25000).AsType(varFMTBcd).AsString(), QStringLiteral("2.5"));
    // Null cannot become a number, but any value can be turned into Null.
    EXPECT_THROW(Variant::Null().AsType(varInteger), EVariantError);
    EXPECT_TRUE(Variant(5).AsType(varNull).IsNull());
}

TEST_F(VariantEsMx, VarToStrOfEveryKind)
{
    EXPECT_EQ(VarToStr(Variant::Null()), QString());
    EXPECT_EQ(VarToStr(Variant()), QString());
    EXPECT_EQ(VarToStr(Variant(0.1)), QStringLiteral("0.1"));
    // Large doubles are shown in exponent form, as in "1E20".
    EXPECT_EQ(VarToStr(Variant(1e20)), QStringLiteral("1E20"));
    EXPECT_EQ(VarToStr(Variant(true)), QStringLiteral("True"));
    EXPECT_EQ(VarToStr(Variant::FromDateTime(EncodeDate(2024, 1, 2))), QStringLiteral("02/01/2024"));
    // A time alone (day 0) shows no date; a date at midnight shows no time.
    const struct { TDateTime value; const char *text; } dates[] = {
        {0.25, "06:00:00"},
        {-0.25, "06:00:00"},
        {0.0, "00:00:00"},
        {1.25, "31/12/1899 06:00:00"},
        {-1.0, "29/12/1899"},
        {45356.5, "05/03/2024 12:00:00"},
    };
    // A negative value shows the same time of day as its positive fraction, so -0.25 and 0.25 both
    // show 06:00:00. Day 0 shows only the time, and a whole value shows only the date.
    for (const auto &d : dates)
        EXPECT_EQ(VarToStr(Variant::FromDateTime(d.value)), QString::fromUtf8(d.text)) << d.value;
    // A NaN date raises EConvertError, not EVariantError.
    EXPECT_THROW(VarToStr(Variant::FromDateTime(std::nan(""))), EConvertError);
    EXPECT_EQ(VarToStrDef(Variant::Null(), "(nulo)"), QStringLiteral("(nulo)"));
}

TEST_F(VariantEsMx, CompareTable)
{
    // VarCompare gives -1, 0 or 1. Numbers compare by value across types, so currency 15000 equals
    // 1.5. Text against a number is read as a number, and texts compare by locale with lower case
    // before upper case. Null is below everything, even Empty. Empty equals 0 and "", true equals
    // -1, BCD ignores trailing zeros, and a date equals its text.
    const struct { Variant a, b; int expected; } cases[] = {
        {1, 2, -1},
        {2, 1.5, 1},
        {Variant(qint64(3)), 3.0, 0},
        {Variant::FromCurrency(15000), 1.5, 0},
        {Variant::FromCurrency(20000), 2, 0},
        {Variant::FromDateTime(2.0), 1, 1},
        {1, "2", -1},
        {"10", 9, 1},
        {"a", "b", -1},
        {"a", "A", -1},
        {"b", "A", 1},
        {"é", "f", -1},
        {"abc", "abc", 0},
        {Variant(QByteArray("abc")), "abc", 0},
        {Variant::Null(), Variant::Null(), 0},
        {Variant::Null(), 0, -1},
        {Variant::Null(), Variant(), -1},
        {"", Variant::Null(), 1},
        {Variant(), 0, 0},
        {Variant(), "", 0},
        {Variant(), -1, 1},
        {true, false, -1},
        {true, -1, 0},
        {"True", true, 0},
        {Variant(StrToBcd("1.50")), Variant(StrToBcd("1.5")), 0},
        {Variant(StrToBcd("1.5")), 2, -1},
        {Variant::FromDateTime(EncodeDate(2024, 3, 5)), "05/03/2024", 0},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(VarCompare(c.a, c.b), c.expected) << VarToStr(c.a).toStdString() << " ? " << VarToStr(c.b).toStdString();
        // Swapping the operands must negate the result.
        EXPECT_EQ(VarCompare(c.b, c.a), -c.expected) << "reversed";
    }
    // Text that is not a number cannot be compared with a number: VarCompare raises, while == just
    // gives false.
    EXPECT_THROW(VarCompare("abc", 1), EVariantError);
    EXPECT_FALSE(Variant("abc") == Variant(1));
    EXPECT_TRUE(Variant(1) == Variant("1"));
}

TEST_F(VariantEsMx, TotalOrderNeverRaises)
{
    // Sorted as the total order wants them.
    const Variant sorted[] = {Variant(), Variant::Null(), -5, true, 0, 0.5, Variant::FromCurrency(10000),
                              Variant(qint64(2)), Variant::FromDateTime(45000.0), "a", "A", "b", "é", "z"};
    // Entries are listed in the order the total order must give: Empty, Null, numbers by value
    // with true counted as -1, then texts. The expected sign is simply the comparison of the two
    // positions, checked for every pair both ways.
    const int n = int(std::size(sorted));
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            const int want = i < j ? -1 : (i > j ? 1 : 0);
            EXPECT_EQ(VarCompareTotal(sorted[i], sorted[j]), want) << i << " vs " << j;
        }
    }
    // Where VarCompare would raise, the total order places text after numbers.
    EXPECT_EQ(VarCompareTotal("abc", 1), 1);
    EXPECT_EQ(VarCompareTotal(1, 1.0), 0);
}

TEST_F(VariantEsMx, ArithmeticTable)
{
    const qint64 int64Max = std::numeric_limits<qint64>::max();
    // Numeric text added to a number gives a Double, but two texts concatenate even if numeric.
    // Single-byte plus single-byte text stays String, and mixing with wide text gives OleStr. Null
    // spreads through any operation, and Empty acts as 0 or "". Integer overflow moves to Int64,
    // and Int64 overflow moves to Double. / always gives a Double. VarIntDiv rounds its operands
    // first (7.6 becomes 8, and 8 div 2 is 4), and mod takes the sign of the dividend. Currency
    // stays Currency with integers but becomes Double with a double.
    const struct { const char *what; Variant result; ::VarType type; const char *text; } cases[] = {
        {"1 + \"2\"", Variant(1) + Variant("2"), varDouble, "3"},
        {"\"a\" + \"b\"", Variant("a") + Variant("b"), varOleStr, "ab"},
        {"ansi + ansi", Variant(QByteArray("a")) + Variant(QByteArray("b")), varString, "ab"},
        {"ansi + wide", Variant(QByteArray("a")) + Variant("b"), varOleStr, "ab"},
        {"\"1\" + \"2\"", Variant("1") + Variant("2"), varOleStr, "12"},
        {"Null + 1", Variant::Null() + Variant(1), varNull, ""},
        {"1 * Null", Variant(1) * Variant::Null(), varNull, ""},
        {"Empty + 1", Variant() + Variant(1), varInteger, "1"},
        {"Empty + \"x\"", Variant() + Variant("x"), varOleStr, "x"},
        {"2 + 3", Variant(2) + Variant(3), varInteger, "5"},
        {"int overflow", Variant(2147483647) + Variant(1), varInt64, "2147483648"},
        {"int product", Variant(100000) * Variant(100000), varInt64, "10000000000"},
        {"int64 overflow", Variant(int64Max) + Variant(1), varDouble, "9.22337203685478E18"},
        {"7 / 2", Variant(7) / Variant(2), varDouble, "3.5"},
        {"6 / 3", Variant(6) / Variant(3), varDouble, "2"},
        {"7 div 2", VarIntDiv(7, 2), varInteger, "3"},
        {"-7 mod 2", VarMod(-7, 2), varInteger, "-1"},
        {"7.6 div 2", VarIntDiv(7.6, 2), varInteger, "4"},
        {"1.5 + 1", Variant(1.5) + Variant(1), varDouble, "2.5"},
        {"single + single", Variant(1.5f) + Variant(1.0f), varSingle, "2.5"},
        {"cur + cur", Variant::FromCurrency(15000) + Variant::FromCurrency(25000), varCurrency, "4"},
        {"cur - int", Variant::FromCurrency(15000) - Variant(1), varCurrency, "0.5"},
        {"cur * int", Variant::FromCurrency(15000) * Variant(3), varCurrency, "4.5"},
        {"cur + double", Variant::FromCurrency(15000) + Variant(0.25), varDouble, "1.75"},
        {"date + 1", Variant::FromDateTime(EncodeDate(2024, 2, 28)) + Variant(1), varDate, "29/02/2024"},
        {"date + \"1\"", Variant::FromDateTime(EncodeDate(2024, 2, 28)) + Variant("1"), varDate, "29/02/2024"},
        {"date - date", Variant::FromDateTime(EncodeDate(2024, 3, 1)) - Variant::FromDateTime(EncodeDate(2024, 2, 1)),
         varDouble, "29"},
        {"bool + 1", Variant(true) + Variant(1), varInteger, "0"},
        {"-int", -Variant(5), varInteger, "-5"},
        {"-min int", -Variant(std::numeric_limits<int>::min()), varInt64, "2147483648"},
        {"-text", -Variant("2.5"), varDouble, "-2.5"},
        {"-Null", -Variant::Null(), varNull, ""},
        {"bcd + bcd", Variant(StrToBcd("0.1")) + Variant(StrToBcd("0.2")), varFMTBcd, "0.3"},
        {"bcd * int", Variant(StrToBcd("1.25")) * Variant(4), varFMTBcd, "5"},
    };
    for (const auto &c : cases) {
        // A date plus a number stays a date, and a date minus a date is a Double count of days.
        // true counts as -1, so true + 1 gives 0. Negating the lowest int moves to Int64, and BCD
        // sums are exact, so 0.1 + 0.2 shows 0.3.
        EXPECT_EQ(c.result.VarType(), c.type) << c.what;
        EXPECT_EQ(VarToStr(c.result), QString::fromUtf8(c.text)) << c.what;
    }
}

TEST_F(VariantEsMx, ImpossibleArithmeticRaises)
{
    // Each row gives an operation and the exact message it must raise. Floating division by zero
    // and 0/0 raise different messages, while integer div and mod by zero both raise "Division by
    // zero".
    const struct { const char *what; std::function<Variant()> op; const char *message; } cases[] = {
        {"\"a\" + 1", [] { return Variant("a") + Variant(1); }, "Could not convert variant of type (OleStr) into type (Double)"},
        {"\"a\" * \"b\"", [] { return Variant("a") * Variant("b"); }, "Could not convert variant of type (OleStr) into type (Double)"},
        {"1 / 0", [] { return Variant(1) / Variant(0); }, "Floating point division by zero"},
        {"0 / 0", [] { return Variant(0) / Variant(0); }, "Invalid floating point operation"},
        {"1 div 0", [] { return VarIntDiv(1, 0); }, "Division by zero"},
        {"1 mod 0", [] { return VarMod(1, 0); }, "Division by zero"},
        {"error + 1", [] { return Variant::FromError(1) + Variant(1); }, "Invalid variant operation"},
        {"currency overflow", [] { return Variant::FromCurrency(std::numeric_limits<qint64>::max()) + Variant::FromCurrency(1); },
         "Variant overflow"},
    };
    for (const auto &c : cases) {
        try {
            c.op();
            // Reached only if the operation returned instead of raising.
            ADD_FAILURE() << c.what << " did not raise";
        } catch (const EVariantError &e) {
            EXPECT_EQ(e.Message, QString::fromUtf8(c.message)) << c.what;
        }
    }
}
