/*
 * Tests the number scanner and converters over a table of inputs, each run twice: once over a byte
 * string and once over a QString built from the same Latin-1 text, so both character types must
 * report the same length and float flag. Further cases check that non-ASCII digits are not taken,
 * that conversion to double reports overflow and underflow as failure while still storing the
 * infinite or zero result, and that whole-number conversion stops at the qint64 maximum.
 */
#include "platform/rtl/NumberScan.h"

#include <QString>
#include <cmath>

#include <gtest/gtest.h>

namespace {

struct ScanCase {
    const char *Text;
    TNumberSyntax Syntax;
    qsizetype Length; // of the number at the start
    bool IsFloat;
};

// With the default syntax a leading sign is left to the caller as an operator, and a point counts
// only when a digit follows it, so "1." and "1.e5" stop after the 1.
constexpr TNumberSyntax Script{};
// BareSeparator lets a point have digits on one side only, as in "1." or ".5", but the mantissa
// still needs a digit, so "." and "-.e5" scan as length 0.
constexpr TNumberSyntax Csv{.Sign = true, .BareSeparator = true};
// With Exponent off, "1e5" stops after the 1 and is an integer.
constexpr TNumberSyntax CsvDecimal{.Sign = true, .BareSeparator = true, .Exponent = false};

// A length shorter than the text means the scan stopped there; a length of 0 always comes with
// IsFloat false.
const ScanCase scanCases[] = {
    {"42", Script, 2, false},
    {"42;", Script, 2, false},
    {"1.5", Script, 3, true},
    {"1..5", Script, 1, false}, // a range
    {"1.", Script, 1, false},
    {".5", Script, 2, true},
    {"1e5", Script, 3, true},
    {"1E+5", Script, 4, true},
    {"1e-5x", Script, 4, true},
    {"1e", Script, 1, false},   // "e" starts a name
    {"1e+", Script, 1, false},
    {"1.e5", Script, 1, false},
    {"-1", Script, 0, false},   // the sign is an operator
    {"x1", Script, 0, false},
    {"", Script, 0, false},
    {"-1", Csv, 2, false},
    {"+1.25", Csv, 5, true},
    {"1.", Csv, 2, true},
    {".5", Csv, 2, true},
    {"-.5e3", Csv, 5, true},
    {"1.e5", Csv, 4, true},
    {".", Csv, 0, false},
    {"+", Csv, 0, false},
    {"-.e5", Csv, 0, false},
    {"1e5", CsvDecimal, 1, false},
    {"12.50", CsvDecimal, 5, true},
};

TEST(NumberScan, FindsTheLongestNumberOfEachSyntax)
{
    for (const ScanCase &c : scanCases) {
        const std::string bytes = c.Text;
        const TNumberScan narrow = ScanNumber(bytes.data(), bytes.data() + bytes.size(), c.Syntax);
        EXPECT_EQ(narrow.Length, c.Length) << c.Text;
        EXPECT_EQ(narrow.IsFloat, c.IsFloat) << c.Text;
        // Latin-1 maps each byte to one QChar, so the wide scan sees the same characters and the
        // same lengths apply.
        const QString wide = QString::fromLatin1(c.Text);
        const TNumberScan w = ScanNumber(wide.cbegin(), wide.cend(), c.Syntax);
        EXPECT_EQ(w.Length, c.Length) << c.Text;
        EXPECT_EQ(w.IsFloat, c.IsFloat) << c.Text;
    }
}

TEST(NumberScan, OnlyAsciiDigitsCount)
{
    // This Arabic-Indic digit is a digit to Unicode but not ASCII, so nothing is scanned.
    const QString arabicThree = QStringLiteral("\u0663");
    EXPECT_EQ(ScanNumber(arabicThree.cbegin(), arabicThree.cend(), Csv).Length, 0);
}

TEST(NumberScan, ConvertsOneWayForBothCharacterTypes)
{
    struct Case {
        const char *Text;
        bool Ok;
        double Value;
    };
    // 4.9e-324 is the smallest subnormal double and still converts, while 1e-400 underflows to 0
    // and 1e400 overflows to infinity with its sign, both reported as failure.
    const Case cases[] = {
        {"0.1", true, 0.1},   {"+2.5", true, 2.5},         {"-.5", true, -0.5},   {"1.", true, 1.0},
        {"1e3", true, 1000},  {"4.9e-324", true, 4.9e-324}, {"1e400", false, INFINITY},
        {"-1e400", false, -INFINITY}, {"1e-400", false, 0.0},
    };
    for (const Case &c : cases) {
        // Both start at 7, so the equality checks prove the converter wrote a value even when it
        // returned false.
        double narrow = 7, wide = 7;
        const std::string bytes = c.Text;
        EXPECT_EQ(NumberToDouble(bytes.data(), bytes.data() + bytes.size(), narrow), c.Ok) << c.Text;
        const QString text = QString::fromLatin1(c.Text);
        EXPECT_EQ(NumberToDouble(text.cbegin(), text.cend(), wide), c.Ok) << c.Text;
        EXPECT_EQ(narrow, c.Value) << c.Text;
        EXPECT_EQ(wide, c.Value) << c.Text;
    }
}

TEST(NumberScan, WholeNumbersBeyondInt64AreRefused)
{
    qint64 v = 0;
    const QString max = QStringLiteral("9223372036854775807");
    ASSERT_TRUE(NumberToInt64(max.cbegin(), max.cend(), v));
    EXPECT_EQ(v, std::numeric_limits<qint64>::max());
    // One above the maximum must be refused rather than wrap to a negative value.
    const QString over = QStringLiteral("9223372036854775808");
    EXPECT_FALSE(NumberToInt64(over.cbegin(), over.cend(), v));
}

} // namespace
