// The number line of the parameter dialog: what it takes as a number, in the
// program's separators, the plain number the query is handed, and the exact
// type Firebird is to compare it in.
#include "custom/NumericParam.h"

#include "PinnedSeparators.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

struct TNumberCase {
    const char *typed;
    std::optional<const char *> plain; // none: refused
};

void expectNumbers(const std::vector<TNumberCase> &cases)
{
    for (const TNumberCase &c : cases) {
        const std::optional<QString> expected =
            c.plain ? std::optional<QString>(QString::fromLatin1(*c.plain)) : std::nullopt;
        EXPECT_EQ(PlainNumber(QString::fromUtf8(c.typed)), expected) << c.typed;
    }
}

} // namespace

TEST(NumericParam, GroupsDecimalsSignsAndExponentsBecomeAPlainNumber)
{
    const TPinnedSeparators mexican(u'.', u',');
    expectNumbers({
        {"1,000.50", "1000.50"},
        {"1000.50", "1000.50"},
        {"1,000", "1000"},
        {"-1,234,567.5", "-1234567.5"},
        {"(5)", "-5"},
        {"(1,000.5E1)", "-10005"},
        {".5", "0.5"},
        {"-.5", "-0.5"},
        {"1.", "1"},
        {"1.5E3", "1500"},
        {"2.50e-2", "0.0250"},
        {"1E-3", "0.001"},
        {"1e+2", "100"},
        {"007", "7"},
        {"00.5", "0.5"},
        {"-0", "0"},
        {"0.00", "0.00"},
        // Neither a whole number nor one in these separators.
        {"", std::nullopt},
        {"1,0", std::nullopt},
        {"1,00.5", std::nullopt},
        {"10,00", std::nullopt},
        {"1.000,50", std::nullopt},
        {"1.2.3", std::nullopt},
        {"--1", std::nullopt},
        {"-(1)", std::nullopt},
        {"(5", std::nullopt},
        {" 1", std::nullopt},
        // A line break or a tab pasted after the number, or before it.
        {"1,000.50\n", std::nullopt},
        {"1,000.50\r\n", std::nullopt},
        {"1,000.50\t", std::nullopt},
        {"\n1,000.50", std::nullopt},
        {"1E", std::nullopt},
        {"1E1234", std::nullopt},
        {"abc", std::nullopt},
        {"١٢", std::nullopt}, // digits of another script
        // Beyond any column's range.
        {"1E999", std::nullopt},
    });
}

TEST(NumericParam, TheProgramsSeparatorsDecide)
{
    const TPinnedSeparators european(u',', u'.');
    expectNumbers({
        {"1.000,50", "1000.50"},
        {"(2,5E1)", "-25"},
        {"1.000", "1000"},
        {"1,000.50", std::nullopt},
        {"1000.50", std::nullopt},
    });
}

// The exact type holds the number's every digit; more than Firebird's
// widest exact number holds have none.
TEST(NumericParam, AnExactTypeHoldsEveryDigitTyped)
{
    const std::pair<const char *, std::optional<const char *>> cases[] = {
        {"0", "NUMERIC(18,0)"},
        {"0.5", "NUMERIC(18,1)"},
        {"-1000.50", "NUMERIC(18,2)"},
        {"10.384", "NUMERIC(18,3)"},
        {"1000000000000", "NUMERIC(18,0)"},
        {"0.000000000000000001", "NUMERIC(18,18)"},
        {"-123456789012345678", "NUMERIC(18,0)"},
        {"1234567890.12345678", "NUMERIC(18,8)"},
        {"1234567890123456789", std::nullopt},
        {"0.0000000000000000001", std::nullopt},
        {"123456789.0123456789", std::nullopt},
    };
    for (const auto &[plain, type] : cases) {
        const std::optional<QString> expected = type ? std::optional<QString>(QLatin1String(*type)) : std::nullopt;
        EXPECT_EQ(ExactNumericType(QLatin1String(plain)), expected) << plain;
    }
}
