/*
 * Tests formatting and parsing under Mexican Spanish settings set by the FormatEsMx fixture.
 * Format handles %-directives with Variant arguments, FormatFloat and FormatCurr handle pictures
 * of up to three sections, and FormatDateTime handles classic-letter pictures. The file also
 * covers the FloatToStr family, integer and float parsing, and date-time parsing with a two-digit
 * year window. Most tests walk tables of cases and echo the input on failure. A robustness test
 * feeds odd pictures and extreme values, and from Format it accepts only EConvertError as a
 * failure.
 */
#include "platform/rtl/Format.h"

#include "platform/rtl/Clock.h"
#include "platform/rtl/Exception.h"

#include <gtest/gtest.h>

#include <ostream>

// Readable failures: texts as UTF-8.
static void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

#include <cmath>
#include <limits>

namespace {

class FormatEsMx : public ::testing::Test {
protected:
    // SetUp sets the process-wide settings that FormatSettings() returns. Calls given an explicit
    // TFormatSettings, such as the German ones below, read that argument instead.
    void SetUp() override { SetFormatSettingsFromLocale(QLocale(QLocale::Spanish, QLocale::Mexico)); }
};

// One format, one argument and the text it must give.
struct DirectiveCase {
    const char *format;
    Variant arg;
    const char *expected;
};

} // namespace

TEST_F(FormatEsMx, SettingsOfMexicanSpanish)
{
    const TFormatSettings &fs = FormatSettings();
    EXPECT_EQ(fs.DecimalSeparator, QLatin1Char('.'));
    EXPECT_EQ(fs.ThousandSeparator, QLatin1Char(','));
    EXPECT_EQ(fs.CurrencyString, QStringLiteral("$"));
    EXPECT_EQ(fs.CurrencyFormat, 0);
    EXPECT_EQ(fs.CurrencyDecimals, 2);
    // Classic picture letters: mm is the month and nn the minutes, as the translation test below
    // produces from Qt pictures.
    EXPECT_EQ(fs.ShortDateFormat, QStringLiteral("dd/mm/yyyy"));
    EXPECT_EQ(fs.DateSeparator, QLatin1Char('/'));
    EXPECT_EQ(fs.ShortTimeFormat, QStringLiteral("hh:nn"));
    EXPECT_EQ(fs.LongTimeFormat, QStringLiteral("hh:nn:ss"));
    EXPECT_EQ(fs.LongMonthNames[0], QStringLiteral("enero"));
    EXPECT_EQ(fs.LongDayNames[0], QStringLiteral("domingo"));
}

TEST(FormatSettingsTranslation, QtPicturesBecomeClassicLetters)
{
    // Qt's MM becomes mm and mm becomes nn. AP becomes ampm, and single-quoted text becomes
    // double-quoted. A trailing t, Qt's time zone, is dropped along with its space.
    const struct { const char *qt, *classic; } cases[] = {
        {"dd/MM/yy", "dd/mm/yy"},
        {"HH:mm:ss", "hh:nn:ss"},
        {"h:mm AP", "h:nn ampm"},
        {"dddd, d 'de' MMMM 'de' yyyy", "dddd, d \"de\" mmmm \"de\" yyyy"},
        {"HH:mm:ss t", "hh:nn:ss"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ClassicFormatFromQt(QString::fromUtf8(c.qt)), QString::fromUtf8(c.classic)) << c.qt;
}

TEST_F(FormatEsMx, DirectivesTable)
{
    // Worked examples: FromCurrency(12345000) is 1234.5 with four implied decimals. %.0f rounds
    // 2.5 away from zero to 3. %x and %u read -1 as its 32-bit unsigned value. %e gives 15 digits
    // and a three-digit exponent. %2.2n rounds -0.001 to 0.00 and drops the sign.
    const DirectiveCase cases[] = {
        {"%2.2n", 1234.5, "1,234.50"},
        {"%2.2n", -1234567.891, "-1,234,567.89"},
        {"%2.2m", 1234.5, "$1,234.50"},
        {"%m", Variant::FromCurrency(12345000), "$1,234.50"},
        {"%d", 42, "42"},
        {"%d", -7, "-7"},
        {"%.4d", 42, "0042"},
        {"%5d|", 42, "   42|"},
        {"%-5d|", 42, "42   |"},
        {"%5.1f", 3.14159, "  3.1"},
        {"%f", 2.5, "2.50"},
        {"%.0f", 2.5, "3"},
        {"%-5s|", "ab", "ab   |"},
        {"%5s|", "ab", "   ab|"},
        {"%.2s", "abcdef", "ab"},
        {"%x", 255, "FF"},
        {"%.4x", 255, "00FF"},
        {"%x", -1, "FFFFFFFF"},
        {"%u", -1, "4294967295"},
        {"%.3e", 1234.5, "1.23E+003"},
        {"%e", 0.5, "5.00000000000000E-001"},
        {"%g", 0.5, "0.5"},
        {"%g", 1234.0, "1234"},
        {"%n", 0.005, "0.01"},
        {"%2.2n", -0.001, "0.00"},
        {"100%%", 1, "100%"},
    };
    for (const auto &c : cases) {
        QString got;
        // A %% case is given no arguments, so the table's arg is ignored for it.
        if (QString::fromUtf8(c.format).contains(QLatin1String("%%")))
            got = Format(QString::fromUtf8(c.format), std::vector<Variant>{});
        else
            got = Format(QString::fromUtf8(c.format), {c.arg});
        EXPECT_EQ(got, QString::fromUtf8(c.expected)) << c.format;
    }
}

TEST_F(FormatEsMx, IndexesStarsAndSeveralArguments)
{
    EXPECT_EQ(Format("%s tiene %d años", {"Ana", 30}), QStringLiteral("Ana tiene 30 años"));
    // An explicit index moves the argument cursor: after %0:s, the plain %s takes index 1, b.
    EXPECT_EQ(Format("%1:s %0:s %s", {"a", "b"}), QStringLiteral("b a b"));
    // The star takes the width, 6, from the arguments before the value.
    EXPECT_EQ(Format("%*d|", {6, 42}), QStringLiteral("    42|"));
    EXPECT_EQ(Format("%.*f", {3, 1.0}), QStringLiteral("1.000"));
    // An int64 past 32 bits prints whole, and the QByteArray's byte 0xE9 comes out as é.
    EXPECT_EQ(Format("%d %s", {Variant::FromInt64(10000000000LL), QByteArray("caf\xe9")}),
              QStringLiteral("10000000000 café"));
}

TEST_F(FormatEsMx, MismatchedArgumentsRaise)
{
    // Each raises the same message: %d with a float, %f with an int, %s with a number, a missing
    // or Null argument, the unknown letter k, and a lone trailing %.
    const struct { const char *format; std::vector<Variant> args; } cases[] = {
        {"%d", {1.5}},
        {"%x", {255.0}},
        {"%f", {1}},
        {"%s", {1}},
        {"%d", {}},
        {"%d", {Variant::Null()}},
        {"%k", {1}},
        {"abc%", {1}},
    };
    for (const auto &c : cases) {
        try {
            Format(QString::fromUtf8(c.format), c.args);
            ADD_FAILURE() << c.format << " did not raise";
        } catch (const EConvertError &e) {
            EXPECT_EQ(e.Message, QStringLiteral("Format '%1' invalid or incompatible with argument")
                                     .arg(QString::fromUtf8(c.format)));
        }
    }
}

TEST_F(FormatEsMx, PicturesTable)
{
    // The sections are positive;negative;zero, chosen from the unrounded value, so 0.001 stays in
    // the first and shows 0.00. An empty negative section falls back to the first with a minus
    // sign. # prints nothing for zero, and 1e20 falls back to the general form.
    const struct { const char *picture; double value; const char *expected; } cases[] = {
        {"#,##0.00", 1234.5, "1,234.50"},
        {"#,##0.00", 0.5, "0.50"},
        {"#,##0.00", -1234567.5, "-1,234,567.50"},
        {"#,##0", 999.5, "1,000"},
        {"0.00;(0.00);zero", 12.345, "12.35"},
        {"0.00;(0.00);zero", -12.345, "(12.35)"},
        {"0.00;(0.00);zero", 0.0, "zero"},
        {"0.00;(0.00);zero", 0.001, "0.00"},
        {"0.00;;zero", -3.0, "-3.00"},
        {"0.00;(0.00)", -0.001, "(0.00)"},
        {"0.00;(0.00)", -0.005, "(0.01)"},
        {"0.##", 1.0, "1"},
        {"0.##", 1.5, "1.5"},
        {"#.##", 0.25, ".25"},
        {"000", 7.0, "007"},
        {"#", 0.0, ""},
        {"0", 2.5, "3"},
        {"0", -2.5, "-3"},
        {"0.00", 1.005, "1.01"},
        {"0.0E+00", 12345.0, "1.2E+04"},
        {"0.00E-0", 0.000123, "1.23E-4"},
        {"0.00e+000", 1.0, "1.00e+000"},
        {"'Total: '#,##0", 1500.0, "Total: 1,500"},
        {"\"$\"0.00", 3.5, "$3.50"},
        {"0 %", 50.0, "50 %"},
        {"0000.0", -12.34, "-0012.3"},
        {"#,##0.###", 1000.0, "1,000"},
        {"###-###", 123456.0, "123-456"},
        {"#,##0.00", 1234567.891, "1,234,567.89"},
        {"", 0.1, "0.1"},
        {"0.00", 1e20, "1E20"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FormatFloat(QString::fromUtf8(c.picture), c.value), QString::fromUtf8(c.expected))
            << c.picture << " " << c.value;
    // 12345678 is 1234.5678 with four implied decimals, rounded to 1,234.57.
    EXPECT_EQ(FormatCurr("#,##0.00", 12345678), QStringLiteral("1,234.57"));
}

TEST_F(FormatEsMx, PlaceholdersAfterTheExponentShowNothing)
{
    // After E, # and later placeholders print nothing beyond the exponent's own digits. 0E+0#.#0
    // turns -25 into -2.5E+1 with a one-digit mantissa, which rounds away from zero to -3E+1.
    const struct { const char *picture; double value; const char *expected; } cases[] = {
        {"E-#", 1.0, "E0"},
        {"#E-#", 1.0, "1E0"},
        {"#E-#", 1234.5, "1E3"},
        {"0.0E+00#", 12345.0, "1.2E+04"},
        {"0E+0#.#0", -25.0, "-3E+1"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FormatFloat(QString::fromUtf8(c.picture), c.value), QString::fromUtf8(c.expected))
            << c.picture << " " << c.value;
    // 10000 with four implied decimals is 1.0.
    EXPECT_EQ(FormatCurr("#E-#", 10000), QStringLiteral("1E0"));
}

TEST_F(FormatEsMx, AnyPictureGivesATextOrRaisesAConversionError)
{
    const char *const pictures[] = {
        "", ";", ";;", ";;;", "E", "E+", "E-", "e+0", "E-#", "#E-#", "#E-#.#", ".E+0", ",E-", "0E+0E+0#",
        "0.0E+00.00#", "E+0000000000", "#.#.#", "\"", "'", "0'", "'0", "\"0;", "%", "%%", "%*", "%-", "%.",
        "%1:", "%0:%", "%.*f", "%*.*f", "%-*d", "%999999s", "%1000001d", "a/p", "am/pm", "ampm", "A", "aaaa",
        "c", "t", "tt", "dddddd", "ddddddd", "mmmmm", "hm", "hmm", "nn", "zzzz", "yyyyy", "g", "gg", "e", "ee",
        "dd/mm/yyyy hh:nn:ss.zzz AMPM", "\"\"''", "#,##0.00;(#,##0.00);\"cero\"", "0;;",
    };
    // The extremes include values no date can hold. For FormatCurr, values past ±1e15 are given 0,
    // since scaled by 10000 they would not fit a qint64.
    const double values[] = {0.0, 1.0, -1.0, 0.5, 1234.5678, -1e-10, 1e17, 1e300, -1e300};
    const Variant args[] = {Variant(7), Variant(2.5), Variant(QStringLiteral("texto")), Variant::FromCurrency(12345)};
    for (const char *picture : pictures) {
        const QString p = QString::fromUtf8(picture);
        for (double v : values) {
            EXPECT_NO_THROW((void)FormatFloat(p, v)) << picture << " " << v;
            EXPECT_NO_THROW((void)FormatCurr(p, qint64(v > 1e15 || v < -1e15 ? 0 : v * 10000))) << picture;
            try {
                (void)FormatDateTime(p, v);
            } catch (const EConvertError &) {
                EXPECT_TRUE(std::abs(v) > 1e10) << picture << " " << v; // only dates no time stamp holds
            }
        }
        // Each picture is also tried as a Format string with 0 to 4 arguments, and only
        // EConvertError may escape.
        for (size_t n = 0; n <= std::size(args); ++n) {
            try {
                (void)Format(p, std::vector<Variant>(args, args + n));
            } catch (const EConvertError &) {
            }
        }
    }
    // A width or precision taken from the arguments is bounded as a written one is.
    EXPECT_THROW(Format("%*d", {2000000000, 1}), EConvertError);
    EXPECT_THROW(Format("%.*s", {2000000000, "a"}), EConvertError);
    // A huge negative star width gives no padding at all rather than raising.
    EXPECT_EQ(Format("%*d|", {-2000000000, 42}), QStringLiteral("42|"));
}

TEST_F(FormatEsMx, PicturesUseTheLocaleSeparators)
{
    // German settings swap the separators: the comma becomes the decimal point and the dot groups
    // thousands. FloatToStrDot keeps the dot whatever the settings.
    TFormatSettings de = FormatSettingsFromLocale(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(FormatFloat("#,##0.00", 1234.5, de), QStringLiteral("1.234,50"));
    EXPECT_EQ(Format("%2.2n", {1234.5}, de), QStringLiteral("1.234,50"));
    EXPECT_EQ(FloatToStr(0.5, de), QStringLiteral("0,5"));
    EXPECT_EQ(FloatToStrDot(0.5), QStringLiteral("0.5"));
}

TEST_F(FormatEsMx, FloatToStrEdgeValues)
{
    // The general form uses 15 significant digits: 1/3 shows fifteen threes. 1e14 stays fixed
    // while 1e15 switches to exponent form, and 0.0001 stays fixed while 0.00001 switches. 0.1+0.2
    // rounds to 0.3 at 15 digits.
    const struct { double value; const char *expected; } cases[] = {
        {0.0, "0"},
        {0.1, "0.1"},
        {-0.1, "-0.1"},
        {1.0 / 3.0, "0.333333333333333"},
        {2.0 / 3.0, "0.666666666666667"},
        {100.0, "100"},
        {1e14, "100000000000000"},
        {1e15, "1E15"},
        {1e20, "1E20"},
        {1.5e-5, "1.5E-5"},
        {0.0001, "0.0001"},
        {0.00001, "1E-5"},
        {123456789012345678.0, "1.23456789012346E17"},
        {-2.5e-10, "-2.5E-10"},
        {0.1 + 0.2, "0.3"},
        {std::numeric_limits<double>::infinity(), "INF"},
        {-std::numeric_limits<double>::infinity(), "-INF"},
        {std::nan(""), "NAN"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FloatToStr(c.value), QString::fromUtf8(c.expected)) << c.value;
}

// The largest doubles round up past the largest double at 15 digits: they keep the
// fewest digits that read back as themselves, and every other value its 15 digits.
TEST_F(FormatEsMx, LargestDoublesReadBackFinite)
{
    const double largest = std::numeric_limits<double>::max();
    const double below = std::nextafter(largest, 0.0);
    // 1.79769313486231e308 already reads back as itself at 15 digits, so it keeps them. The
    // largest double and its neighbour need 17 digits.
    const struct { double value; const char *general; } cases[] = {
        {largest, "1.7976931348623157E308"},
        {-largest, "-1.7976931348623157E308"},
        {below, "1.7976931348623155E308"},
        {1.79769313486231e308, "1.79769313486231E308"},
        {1e308, "1E308"},
    };
    TFormatSettings de = FormatSettingsFromLocale(QLocale(QLocale::German, QLocale::Germany));
    for (const auto &c : cases) {
        const QString general = QString::fromUtf8(c.general);
        EXPECT_EQ(FloatToStr(c.value), general) << c.value;
        EXPECT_EQ(FloatToStrDot(c.value), general) << c.value;
        // The German text differs only by the decimal comma.
        EXPECT_EQ(FloatToStr(c.value, de), QString(general).replace(QLatin1Char('.'), QLatin1Char(','))) << c.value;
        EXPECT_EQ(StrToFloatDot(FloatToStrDot(c.value)), c.value) << c.value;
        for (int precision : {7, 15, 16}) {
            const QString exponent = FloatToStrF(c.value, ffExponent, precision, 3);
            // At precisions 7, 15 and 16 the exponent form must read back as a finite number, so
            // rounding up never passes the largest double.
            EXPECT_TRUE(std::isfinite(StrToFloatDot(QString(exponent).remove(QLatin1Char('+'))))) << exponent.toStdString();
        }
    }
    // Precision 15 still gives 17 digits here, the fewest that read back as the largest double.
    EXPECT_EQ(FloatToStrF(largest, ffExponent, 15, 3), QStringLiteral("1.7976931348623157E+308"));
}

TEST_F(FormatEsMx, ShortestTextReadsBack)
{
    // The values include the smallest subnormal and the largest double.
    const double values[] = {0.1, 0.1 + 0.2, 1.0 / 3.0, 1e20, 1.5e-5, -123.456, 5e-324, 1.7976931348623157e308, 0.0};
    for (double v : values) {
        const QString text = FloatToStrShortest(v);
        EXPECT_EQ(StrToFloatDot(text), v) << text.toStdString();
    }
    // The shortest form keeps the 17 digits that FloatToStr's 15-digit cut would round to 0.3.
    EXPECT_EQ(FloatToStrShortest(0.1 + 0.2), QStringLiteral("0.30000000000000004"));
    EXPECT_EQ(FloatToStrShortest(2.5), QStringLiteral("2.5"));
    EXPECT_EQ(FloatToStrShortest(1e20), QStringLiteral("1E20"));
}

TEST_F(FormatEsMx, FloatToStrFFormats)
{
    // ffFixed rounds to the given decimals, and ffNumber also groups thousands. ffCurrency puts
    // the minus before the symbol. ffExponent at precision 4 gives 1.235 with a two-digit
    // exponent. CurrToStr reads four implied decimals, so 12345 is 1.2345.
    EXPECT_EQ(FloatToStrF(1234.5678, ffFixed, 15, 2), QStringLiteral("1234.57"));
    EXPECT_EQ(FloatToStrF(1234.5678, ffNumber, 15, 1), QStringLiteral("1,234.6"));
    EXPECT_EQ(FloatToStrF(-1234.5, ffCurrency, 15, 2), QStringLiteral("-$1,234.50"));
    EXPECT_EQ(FloatToStrF(1234.5, ffExponent, 4, 2), QStringLiteral("1.235E+03"));
    EXPECT_EQ(CurrToStr(12345), QStringLiteral("1.2345"));
    EXPECT_EQ(CurrToStr(-50000), QStringLiteral("-5"));
}

TEST_F(FormatEsMx, StrToIntTable)
{
    // $ and 0x mark hex, and surrounding spaces are allowed. $FFFFFFFF wraps to -1 as a 32-bit
    // value, while decimal 2147483648 is out of range and fails. A space between the sign and the
    // digits fails.
    const struct { const char *text; bool ok; int value; } cases[] = {
        {"42", true, 42},
        {"  -42  ", true, -42},
        {"+7", true, 7},
        {"$FF", true, 255},
        {"0x1F", true, 31},
        {"0X1f", true, 31},
        {"-$10", true, -16},
        {"$FFFFFFFF", true, -1},
        {"2147483647", true, 2147483647},
        {"2147483648", false, 0},
        {"-2147483648", true, std::numeric_limits<int>::min()},
        {"", false, 0},
        {"12a", false, 0},
        {"1.5", false, 0},
        {"$", false, 0},
        {"- 1", false, 0},
    };
    for (const auto &c : cases) {
        int v = 0;
        EXPECT_EQ(TryStrToInt(QString::fromUtf8(c.text), v), c.ok) << c.text;
        if (c.ok) {
            // The value is checked only when parsing succeeded.
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
    EXPECT_EQ(StrToInt64("9223372036854775807"), std::numeric_limits<qint64>::max());
    EXPECT_EQ(StrToIntDef("x", -1), -1);
    try {
        StrToInt("abc");
        ADD_FAILURE();
    } catch (const EConvertError &e) {
        EXPECT_EQ(e.Message, QStringLiteral("'abc' is not a valid integer value"));
    }
}

TEST_F(FormatEsMx, StrToFloatTable)
{
    // Without settings the fixture's dot is the decimal point, so 1,5 fails. With German settings
    // 1,5 reads and 1.5 fails.
    const TFormatSettings de = FormatSettingsFromLocale(QLocale(QLocale::German, QLocale::Germany));
    double v = 0;
    EXPECT_TRUE(TryStrToFloat(" 1.5 ", v));
    EXPECT_EQ(v, 1.5);
    EXPECT_TRUE(TryStrToFloat("-2.5E3", v));
    EXPECT_EQ(v, -2500.0);
    EXPECT_FALSE(TryStrToFloat("1,5", v));
    EXPECT_FALSE(TryStrToFloat("1.5.2", v));
    EXPECT_FALSE(TryStrToFloat("", v));
    EXPECT_TRUE(TryStrToFloat("1,5", v, de));
    EXPECT_EQ(v, 1.5);
    EXPECT_FALSE(TryStrToFloat("1.5", v, de));
    EXPECT_EQ(StrToFloatDot("3.25"), 3.25);
    EXPECT_THROW(StrToFloat("x"), EConvertError);
}

TEST_F(FormatEsMx, DateTimePicturesTable)
{
    // Tuesday 2024-03-05 at 14:07:09.045.
    const TDateTime value = EncodeDateTime(2024, 3, 5, 14, 7, 9, 45);
    // mm after hh or in a time reads as minutes, so hh:mm AMPM gives 02:07, and even mmmm after hh
    // gives 07. AMPM uses the locale's p. m., while am/pm and A/P keep their own case. c is short
    // date plus long time, t the short time and tt the long time. Upper-case letters read as
    // lower.
    const struct { const char *picture; const char *expected; } cases[] = {
        {"dd/mm/yyyy hh:nn:ss", "05/03/2024 14:07:09"},
        {"d/m/yy h:n:s", "5/3/24 14:7:9"},
        {"dddd d 'de' mmmm", "martes 5 de marzo"},
        {"ddd mmm", "mar mar"},
        {"hh:nn AMPM", "02:07 p. m."},
        {"hh:mm AMPM", "02:07 p. m."},
        {"h:mm am/pm", "2:07 pm"},
        {"h:mm A/P", "2:07 P"},
        {"dd/MM/yyyy", "05/03/2024"},
        {"hh:nn:ss.zzz", "14:07:09.045"},
        {"yyyy-mm-dd\"T\"hh:nn", "2024-03-05T14:07"},
        {"c", "05/03/2024 14:07:09"},
        {"ddddd", "05/03/2024"},
        {"t", "14:07"},
        {"tt", "14:07:09"},
        {"DD.MM.YYYY", "05.03.2024"},
        {"hh mmmm", "14 07"},
        {"hh:mm:ss:zzz", "14:07:09:045"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FormatDateTime(QString::fromUtf8(c.picture), value), QString::fromUtf8(c.expected)) << c.picture;
    // 00:30 shows 12 in the 12-hour form.
    EXPECT_EQ(FormatDateTime("hh:nn AMPM", EncodeTime(0, 30, 0, 0)), QStringLiteral("12:30 a. m."));
    // A whole date shows no time part.
    EXPECT_EQ(DateTimeToStr(EncodeDate(2024, 3, 5)), QStringLiteral("05/03/2024"));
    EXPECT_EQ(DateToStr(value), QStringLiteral("05/03/2024"));
    EXPECT_EQ(TimeToStr(value), QStringLiteral("14:07:09"));
}

TEST_F(FormatEsMx, StrToDateAndTime)
{
    EXPECT_EQ(StrToDate("05/03/2024"), EncodeDate(2024, 3, 5));
    // Other separators and surrounding spaces are accepted, and single digits read.
    EXPECT_EQ(StrToDate(" 5-3-2024 "), EncodeDate(2024, 3, 5));
    EXPECT_EQ(StrToDateTime("05/03/2024 14:07:09"), EncodeDateTime(2024, 3, 5, 14, 7, 9, 0));
    // The locale's p. m. is read back, giving 14:07.
    EXPECT_EQ(StrToDateTime("05/03/2024 2:07 p. m."), EncodeDateTime(2024, 3, 5, 14, 7, 0, 0));
    EXPECT_EQ(StrToTime("14:07:09.5"), EncodeTime(14, 7, 9, 500));
    // 12:00 AM is midnight, 0.
    EXPECT_EQ(StrToTime("12:00 AM"), 0.0);
    // A colon before the milliseconds also reads, as in the picture hh:mm:ss:zzz above.
    EXPECT_EQ(StrToTime("14:07:09:045"), EncodeTime(14, 7, 9, 45));
    EXPECT_EQ(StrToDate("2024-03-05"), EncodeDate(2024, 3, 5));   // a four-digit first part is the year
    TDateTime v;
    EXPECT_FALSE(TryStrToDate("31/02/2024", v));
    // A lone year is not a date.
    EXPECT_FALSE(TryStrToDate("2024", v));
    EXPECT_FALSE(TryStrToDateTime("05/03/2024 25:00", v));
    // 13 with PM is invalid, and a bare 7 is not a time, but 2 PM is.
    EXPECT_FALSE(TryStrToTime("13:00 PM", v));
    EXPECT_FALSE(TryStrToTime("7", v));
    EXPECT_EQ(StrToTime("2 PM"), EncodeTime(14, 0, 0, 0));
    try {
        StrToDate("hoy");
        ADD_FAILURE();
    } catch (const EConvertError &e) {
        EXPECT_EQ(e.Message, QStringLiteral("'hoy' is not a valid date"));
    }
    // Month-first pictures read month first.
    TFormatSettings us = FormatSettingsFromLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(StrToDate("3/5/2024", us), EncodeDate(2024, 3, 5));
}

TEST_F(FormatEsMx, ShortYearsFollowTheCenturyWindow)
{
    // With today pinned in 2026, a missing year takes 2026. Two-digit years place 76 in 1976 and
    // 75 in 2075.
    SetFixedNow(EncodeDate(2026, 6, 1));
    EXPECT_EQ(StrToDate("05/03"), EncodeDate(2026, 3, 5));
    EXPECT_EQ(StrToDate("05/03/24"), EncodeDate(2024, 3, 5));
    EXPECT_EQ(StrToDate("05/03/76"), EncodeDate(1976, 3, 5));
    EXPECT_EQ(StrToDate("05/03/75"), EncodeDate(2075, 3, 5));
    // The clock is unpinned so later tests see the system time.
    SetFixedNow(std::nullopt);
}

namespace {

struct PictureCase {
    const char *picture;
    double value;
    const char *expected;
};

// Runs FormatFloat with the given settings over each case and echoes the picture and value on
// failure.
void expectPictures(const std::initializer_list<PictureCase> &cases, const TFormatSettings &fs)
{
    for (const auto &c : cases)
        EXPECT_EQ(FormatFloat(QString::fromUtf8(c.picture), c.value, fs), QString::fromUtf8(c.expected))
            << c.picture << " " << c.value;
}

} // namespace

TEST_F(FormatEsMx, PictureSectionIsChosenBeforeRounding)
{
    // The section is chosen from the unrounded value. -0.3 is negative, so the second section
    // shows it rounded with its literal minus as -0. Only exact 0.0 takes the third section. With
    // a single section, -0.3 rounds to 0 without a sign, while -0.5 gives -1.
    expectPictures({
        {"#,##0;-#,##0;0.000", -0.3, "-0"},
        {"#,##0;-#,##0;0.000", -0.5, "-1"},
        {"#,##0;-#,##0;0.000", 0.3, "0"},
        {"#,##0;-#,##0;0.000", 0.0, "0.000"},
        {"#,##0;(#,##0);0.00", -0.4, "(0)"},
        {"#,##0;(#,##0);0.00", -1234.5, "(1,235)"},
        {"0.00;(0)", -0.4, "(0)"},
        {"0.00;(0)", 0.4, "0.40"},
        {"0.00;(0)", 0.0, "0.00"},
        {"0.00;;", -3.0, "-3.00"},
        {"0.00;;", 0.0, "0.00"},
        {"0", -0.3, "0"},
        {"0", -0.5, "-1"},
    }, FormatSettings());
}

TEST_F(FormatEsMx, PictureSectionWithoutPlaceholdersShowsItsTextAlone)
{
    // A section with no digit placeholders prints only its text. In 0%, the % stays a literal, and
    // 42 is not scaled.
    expectPictures({
        {"#,##0;\"neg\"", -5.0, "neg"},
        {"#,##0;\"neg\"", 5.0, "5"},
        {"#,##0;\"neg\"", 0.0, "0"},
        {"\"n/a\"", 5.0, "n/a"},
        {"\"n/a\"", -5.0, "n/a"},
        {"%", 42.0, "%"},
        {"0%", 42.0, "42%"},
        {"0;0;\"cero\"", 0.0, "cero"},
    }, FormatSettings());
}

TEST_F(FormatEsMx, EmptyFirstPictureSectionGivesTheGeneralForm)
{
    // An empty first section gives the general form without picture rounding, so 0.125 keeps three
    // decimals and 1e-7 shows as 1E-7.
    expectPictures({
        {";0.00", 5.25, "5.25"},
        {";0.00", 0.125, "0.125"},
        {";0.00", 0.0, "0"},
        {";0.00", -5.25, "5.25"},
        {";", 1e-7, "1E-7"},
    }, FormatSettings());
    // 52500 with four implied decimals is 5.25.
    EXPECT_EQ(FormatCurr(";0.00", 52500), QStringLiteral("5.25"));
}

TEST_F(FormatEsMx, LongNumbersKeepEveryIntegerDigit)
{
    // Past 15 significant digits, integer digits are the double's exact ones (…568, …872), up to
    // 1e18, which falls back to the general form. 2.675 is stored just below itself but rounds to
    // 2.68 at the 15-digit cut.
    expectPictures({
        {"#,##0", 12345678901234567.0, "12,345,678,901,234,568"},
        {"#,##0", 123456789012345678.0, "123,456,789,012,345,680"},
        {"#,##0", 999999999999999872.0, "999,999,999,999,999,872"},
        {"#,##0", 1e18, "1E18"},
        {"0.00", 1000000000000005.0, "1000000000000005.00"},
        {"0.00", 2.675, "2.68"},
        {"0.00", 123456789.125, "123456789.13"},
    }, FormatSettings());
    const TFormatSettings de = FormatSettingsFromLocale(QLocale(QLocale::German, QLocale::Germany));
    expectPictures({{"#,##0", 12345678901234567.0, "12.345.678.901.234.568"}}, de);
    const DirectiveCase directives[] = {
        {"%.2f", 1000000000000005.0, "1000000000000005.00"},
        {"%.0n", 12345678901234567.0, "12,345,678,901,234,568"},
        {"%.2m", 1000000000000005.0, "$1,000,000,000,000,005.00"},
        {"%.2f", 2.675, "2.68"},
        {"%g", 1000000000000005.0, "1.00000000000001E015"},
    };
    for (const auto &c : directives)
        EXPECT_EQ(Format(QString::fromUtf8(c.format), {c.arg}), QString::fromUtf8(c.expected)) << c.format;
}

TEST_F(FormatEsMx, FifteenDigitCutRoundsTiesAwayFromZero)
{
    // Each value lies exactly halfway at the sixteenth digit.
    expectPictures({
        {"0", 100000000000000.5, "100000000000001"},
        {"0", -100000000000000.5, "-100000000000001"},
        {"0", 100000000000000.4, "100000000000000"},
        {"0.0", 10000000000000.25, "10000000000000.3"},
        {"0", 2.5, "3"},
    }, FormatSettings());
    EXPECT_EQ(Format("%.0f", {100000000000000.5}), QStringLiteral("100000000000001"));
    EXPECT_EQ(FloatToStr(100000000000000.5), QStringLiteral("100000000000001"));
    EXPECT_EQ(FloatToStr(10000000000000.25), QStringLiteral("10000000000000.3"));
    // 10000000000000.2 is no tie at the sixteenth digit, so it stays .2.
    EXPECT_EQ(FloatToStr(10000000000000.2), QStringLiteral("10000000000000.2"));
}

TEST_F(FormatEsMx, DateTimeLetterRunsAreReadWhole)
{
    const TDateTime value = EncodeDateTime(2024, 3, 5, 14, 7, 9, 45);
    const TDateTime fiveMs = EncodeDateTime(2024, 3, 5, 14, 7, 9, 5);
    // Runs of one letter are read whole. mmm after hh is minutes, and hhh and nnn act as two
    // digits. s prints at most two digits, and zzzz acts as zzz. cc on a whole date drops the
    // time. aaaa and AAAA read as the year, and g and gg give the era.
    const struct { const char *picture; TDateTime value; const char *expected; } cases[] = {
        {"hh:mmm", value, "14:07"},
        {"hh:mmmm", value, "14:07"},
        {"h:m", value, "14:7"},
        {"mmm hh", value, "mar 14"},
        {"hhh:nnn", value, "14:07"},
        {"s|ss|sss", value, "9|09|09"},
        {"z|zz|zzz|zzzz", value, "45|45|045|045"},
        {"z|zz|zzz", fiveMs, "5|05|005"},
        {"cc", value, "05/03/2024 14:07:09"},
        {"cc", EncodeDate(2024, 3, 5), "05/03/2024"},
        {"yyyyy mmmmm", value, "2024 marzo"},
        {"ttt", value, "14:07:09"},
        {"g|gg", value, "d. C.|d. C."},
        {"mm.dd.aaaa", value, "03.05.2024"},
        {"dd mmm aaaa", value, "05 mar 2024"},
        {"mmmm dd, AAAA", value, "marzo 05, 2024"},
        {"hh:mm am/pm, mmmm dd, aaaa", value, "02:07 pm, marzo 05, 2024"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FormatDateTime(QString::fromUtf8(c.picture), c.value), QString::fromUtf8(c.expected)) << c.picture;
    // Seven d's act as six.
    EXPECT_EQ(FormatDateTime("ddddddd", value), FormatDateTime("dddddd", value));
    const TFormatSettings us = FormatSettingsFromLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    // The era text follows the settings passed, here English.
    EXPECT_EQ(FormatDateTime("yyyy gg", value, us), QStringLiteral("2024 A.D."));
}

TEST_F(FormatEsMx, DatesBeforeTheFirstDayHaveNoNames)
{
    // Values before 0001-01-01 (day -693593) print zero date parts and empty month names without
    // raising, and the long date still gives some text.
    for (const TDateTime early : {-693594.0, -693594.5, -693600.0, -1e6}) {
        EXPECT_EQ(FormatDateTime("[mmm][mmmm]", early), QStringLiteral("[][]")) << early;
        EXPECT_EQ(FormatDateTime("dd/mm/yyyy", early), QStringLiteral("00/00/0000")) << early;
        EXPECT_FALSE(FormatDateTime("dddddd", early).isEmpty()) << early;
    }
    EXPECT_EQ(FormatDateTime("mmm yyyy", -693593.0), QStringLiteral("ene 0001"));
}

TEST_F(FormatEsMx, DatesNoTimeStampHoldsRaise)
{
    // Non-finite and huge values can't become a time stamp and raise with the value written as
    // text.
    const struct { double value; const char *text; } cases[] = {
        {std::nan(""), "NAN"},
        {std::numeric_limits<double>::infinity(), "INF"},
        {-std::numeric_limits<double>::infinity(), "-INF"},
        {1e300, "1E300"},
        {-3e9, "-3000000000"},
    };
    for (const auto &c : cases) {
        try {
            FormatDateTime("dd/mm/yyyy mmm dddddd", c.value);
            ADD_FAILURE() << c.text;
        } catch (const EConvertError &e) {
            EXPECT_EQ(e.Message, QStringLiteral("'%1' is not a valid date and time").arg(QLatin1String(c.text)));
        }
    }
    // Just inside the time-stamp range, yyyy prints the whole year, seven characters, not cut to
    // four.
    EXPECT_EQ(FormatDateTime("yyyy", MaxTimeStampDays - 1).size(), 7);
}
