/*
 * Checks a packed decimal type: parsing and printing text, the digit packing, conversions to and
 * from double and 64-bit integers, comparison regardless of precision, rounding with NormalizeBcd,
 * and exact arithmetic. A fixture sets Spanish (Mexico) format settings before each test, so every
 * result is checked under that locale.
 */
#include "platform/rtl/Bcd.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/FormatSettings.h"

#include <gtest/gtest.h>

#include <ostream>

// Readable failures: texts as UTF-8.
static void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

#include <cstring>

namespace {

class BcdEsMx : public ::testing::Test {
protected:
    // Runs before each TEST_F, so every test sees the same format settings whatever order the
    // tests run in.
    void SetUp() override { SetFormatSettingsFromLocale(QLocale(QLocale::Spanish, QLocale::Mexico)); }
};

} // namespace

TEST_F(BcdEsMx, PacksTwoDigitsPerByteHighNibbleFirst)
{
    // Worked example: five digits give Precision 5; the sign bit 0x80 is ORed with the 2 decimal
    // places; digits 1,2,3,4,5 pack as 0x12, 0x34, 0x50, with the unused low nibble and later
    // bytes zero.
    const TBcd b = StrToBcd("-123.45");
    EXPECT_EQ(b.Precision, 5);
    EXPECT_EQ(b.SignSpecialPlaces, 0x80 | 2);
    EXPECT_EQ(b.Fraction[0], 0x12);
    EXPECT_EQ(b.Fraction[1], 0x34);
    EXPECT_EQ(b.Fraction[2], 0x50);
    EXPECT_EQ(b.Fraction[3], 0x00);
}

TEST_F(BcdEsMx, TextRoundTrips)
{
    // Printing drops trailing zeros, shows negative zero as 0, adds a leading 0 before '.', and
    // parsing skips spaces and a '+'; the 64-digit case shows 64 digits are accepted.
    const struct { const char *in, *out; } cases[] = {
        {"0", "0"},
        {"-0.000", "0"},
        {"12.50", "12.5"},
        {"  +7 ", "7"},
        {"0.001", "0.001"},
        {".5", "0.5"},
        {"-99999999999999999999.123456789", "-99999999999999999999.123456789"},
        {"1234567890123456789012345678901234567890123456789012345678901234", "1234567890123456789012345678901234567890123456789012345678901234"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(BcdToStr(StrToBcd(QString::fromUtf8(c.in))), QString::fromUtf8(c.out)) << c.in;
    TBcd b;
    // Empty text, an exponent and a second point are all refused.
    EXPECT_FALSE(TryStrToBcd("", b));
    EXPECT_FALSE(TryStrToBcd("1e5", b));
    EXPECT_FALSE(TryStrToBcd("1.2.3", b));
    // 65 digits, one more than the 64-digit case above accepts, so this text is refused.
    EXPECT_FALSE(TryStrToBcd("12345678901234567890123456789012345678901234567890123456789012345", b));
    try {
        StrToBcd("abc");
        ADD_FAILURE();
    } catch (const EConvertError &e) {
        EXPECT_EQ(e.Message, QStringLiteral("'abc' is not a valid BCD value"));
    }
}

TEST_F(BcdEsMx, DoubleAndIntegerRoundTrips)
{
    const double values[] = {0.0, 0.1, -2.5, 1234567.891, 1e-10, 123456789012345.0};
    for (double v : values)
        EXPECT_EQ(BcdToDouble(DoubleToBcd(v)), v) << v;
    // 0.1 + 0.2 is not exactly 0.3 as a double, yet it converts to 0.3, so DoubleToBcd does not
    // keep every binary digit.
    EXPECT_EQ(BcdToStr(DoubleToBcd(0.1 + 0.2)), QStringLiteral("0.3"));
    const qint64 ints[] = {0, 1, -1, std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::min()};
    for (qint64 v : ints) {
        qint64 back = 0;
        EXPECT_TRUE(BcdToInt64(BcdFromInt64(v), back));
        EXPECT_EQ(back, v);
    }
    qint64 back;
    // 9223372036854775808 is one more than the largest qint64, so the conversion reports failure.
    EXPECT_FALSE(BcdToInt64(StrToBcd("9223372036854775808"), back));
    // -12.9 becomes -12: the fraction is cut toward zero, not rounded.
    EXPECT_TRUE(BcdToInt64(StrToBcd("-12.9"), back));
    EXPECT_EQ(back, -12);
}

TEST_F(BcdEsMx, EqualValuesCompareEqualWhateverTheirPrecision)
{
    TBcd padded;
    // Pads 1.5 to precision 20 and scale 6, then checks that it compares equal to an unpadded 1.5.
    ASSERT_TRUE(NormalizeBcd(StrToBcd("1.5"), padded, 20, 6));
    EXPECT_EQ(padded.Precision, 20);
    EXPECT_EQ(BcdScale(padded), 6);
    const struct { const char *a; TBcd b; int expected; } cases[] = {
        {"1.5", padded, 0},
        {"1.50", StrToBcd("1.5"), 0},
        {"0", StrToBcd("-0.00"), 0},
        {"-1", StrToBcd("1"), -1},
        {"-2", StrToBcd("-1.99"), -1},
        {"10", StrToBcd("9.999"), 1},
        {"0.001", StrToBcd("0"), 1},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(BcdCompare(StrToBcd(QString::fromUtf8(c.a)), c.b), c.expected) << c.a;
        // Swapping the operands must negate the result, so the comparison is antisymmetric.
        EXPECT_EQ(BcdCompare(c.b, StrToBcd(QString::fromUtf8(c.a))), -c.expected) << c.a;
    }
    // The one-argument NormalizeBcd trims the padding back to precision 2 and scale 1.
    const TBcd n = NormalizeBcd(padded);
    EXPECT_EQ(n.Precision, 2);
    EXPECT_EQ(BcdScale(n), 1);
}

TEST_F(BcdEsMx, NormalizeRoundsHalfAwayFromZero)
{
    TBcd r;
    ASSERT_TRUE(NormalizeBcd(StrToBcd("2.345"), r, 10, 2));
    EXPECT_EQ(BcdToStr(r), QStringLiteral("2.35"));
    ASSERT_TRUE(NormalizeBcd(StrToBcd("-2.345"), r, 10, 2));
    EXPECT_EQ(BcdToStr(r), QStringLiteral("-2.35"));
    // 9.995 rounds up to 10.00; the carry adds an integer digit while the two requested places
    // stay.
    ASSERT_TRUE(NormalizeBcd(StrToBcd("9.995"), r, 10, 2));
    EXPECT_EQ(BcdToStr(r), QStringLiteral("10.00"));   // the requested places stay
    // 12345 needs five digits, more than precision 4 allows, so NormalizeBcd reports failure.
    EXPECT_FALSE(NormalizeBcd(StrToBcd("12345"), r, 4, 0));
}

TEST_F(BcdEsMx, ExactArithmetic)
{
    // Division keeps 20 decimal places and rounds the last one: 1/3 ends in 3 and 2/3 ends in 7;
    // the carry case grows from 20 to 21 digits.
    const struct { const char *a, *op, *b, *expected; } cases[] = {
        {"0.1", "+", "0.2", "0.3"},
        {"1", "-", "1.001", "-0.001"},
        {"-5", "+", "5", "0"},
        {"1.25", "*", "-4", "-5"},
        {"99999999999999999999", "+", "1", "100000000000000000000"},
        {"1", "/", "3", "0.33333333333333333333"},
        {"2", "/", "3", "0.66666666666666666667"},
        {"10", "/", "4", "2.5"},
        {"-7.5", "/", "2.5", "-3"},
    };
    for (const auto &c : cases) {
        const TBcd a = StrToBcd(QString::fromUtf8(c.a)), b = StrToBcd(QString::fromUtf8(c.b));
        TBcd r;
        switch (c.op[0]) {
        case '+': r = BcdAdd(a, b); break;
        case '-': r = BcdSubtract(a, b); break;
        case '*': r = BcdMultiply(a, b); break;
        default: r = BcdDivide(a, b); break;
        }
        EXPECT_EQ(BcdToStr(r), QString::fromUtf8(c.expected)) << c.a << c.op << c.b;
    }
    // Division by zero throws EConvertError instead of returning a value.
    EXPECT_THROW(BcdDivide(StrToBcd("1"), StrToBcd("0")), EConvertError);
}
