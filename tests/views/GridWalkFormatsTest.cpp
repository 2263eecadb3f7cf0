// The texts the grid walk writes itself for the formats its starts give (tests/GridWalkFormats.h),
// against the texts a user reads: rounded half away from zero, thousands grouped, whole numbers
// whole; a format it does not write is told.
#include "GridWalkFormats.h"

#include "engine/tvxFormats.h"
#include "platform/rtl/Variant.h"

#include <gtest/gtest.h>

namespace {

// Each case is a format kind and format string, a value, and the exact text the walk must write
// for that value.
struct TFormatCase {
    const char *What;
    TtvxFormatKind Kind;
    const char *Format;
    Variant Value;
    const char *Expected;
};

void PrintTo(const TFormatCase &c, std::ostream *out)
{
    *out << c.What;
}

// In the %2.2n cases, 17.125 becomes 17.13 and -17.125 becomes -17.13, 999.995 carries into
// 1,000.00, and -0.004 drops its sign as 0.00. %2.1f rounds but does not group. %g and an empty
// text format write whole numbers without decimals, and 0.1 + 0.2 comes out as 0.3.
const TFormatCase kCases[] = {
    {"a third decimal that rounds up", fkNumeric, "%2.2n", Variant(48.126), "48.13"},
    {"a third decimal that rounds down", fkNumeric, "%2.2n", Variant(12.684), "12.68"},
    {"an exact half, away from zero", fkNumeric, "%2.2n", Variant(17.125), "17.13"},
    {"an exact half below zero", fkNumeric, "%2.2n", Variant(-17.125), "-17.13"},
    {"a carry into the thousands", fkNumeric, "%2.2n", Variant(999.995), "1,000.00"},
    {"thousands grouped", fkNumeric, "%2.2n", Variant(-1234567.5), "-1,234,567.50"},
    {"a value that rounds to zero has no sign", fkNumeric, "%2.2n", Variant(-0.004), "0.00"},
    {"a whole number with decimals", fkNumeric, "%2.2n", Variant(3), "3.00"},
    {"fixed decimals, no grouping", fkNumeric, "%2.1f", Variant(1234.56), "1234.6"},
    {"a whole number in the general form", fkNumeric, "%g", Variant(-12), "-12"},
    {"a fraction in the general form", fkNumeric, "%g", Variant(7.0 / 3.0), "2.33333333333333"},
    {"no format: a whole number", fkText, "", Variant(5), "5"},
    {"no format: a fraction", fkText, "", Variant(0.1 + 0.2), "0.3"},
    {"no value", fkNumeric, "%2.2n", Variant::Null(), ""},
};

class GridWalkFormats : public ::testing::TestWithParam<TFormatCase> {};

} // namespace

TEST_P(GridWalkFormats, WritesTheTextAUserReads)
{
    const TFormatCase &c = GetParam();
    TtvxTypeFormat format;
    format.SetKind(c.Kind);
    format.SetFormatStr(QString::fromLatin1(c.Format));
    // The decimal separator is set to a point, so every expected text above uses a point.
    format.SetDecSeparator(QStringLiteral("."));
    QString text, whyNot;
    // ASSERT ends the case if the format is refused, and prints the reason the walk gave.
    ASSERT_TRUE(WalkFormatText(format, c.Value, text, whyNot)) << whyNot.toStdString();
    EXPECT_EQ(text.toStdString(), c.Expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, GridWalkFormats, ::testing::ValuesIn(kCases));

TEST(GridWalkFormats, TellsAFormatItDoesNotWrite)
{
    TtvxTypeFormat format;
    format.SetKind(fkNumeric);
    // WalkFormatText refuses this picture-style format string: it returns false and fills whyNot
    // instead of writing a text.
    format.SetFormatStr(QStringLiteral("#,##0.000"));
    QString text, whyNot;
    EXPECT_FALSE(WalkFormatText(format, Variant(1.5), text, whyNot));
    EXPECT_FALSE(whyNot.isEmpty());
}
