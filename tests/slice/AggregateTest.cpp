/*
 * Checks the aggregate column one cell at a time. Each table case runs through RunCell, which
 * feeds one cell the way the cell computation does, then compares the result's type and value. The
 * remaining tests cover cells kept apart, the typed storage of the value column, aggregates over a
 * plain list, and the float and compare helpers.
 */
#include "slice/tvxAggregates.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The null value, distinct from the empty Variant(): SumAllNull expects N, while
// MinAllNullStaysEmpty expects Variant().
const Variant N = Variant::Null();

struct AggregateCase {
    const char *name;
    TtvxAgrFunc func;
    std::vector<Variant> values; // accumulated in order
    std::vector<int> uniqueIndexes; // parallel to values; empty: -1 for all
    bool reached;                   // false: the cell never gets a value
    Variant expected;
};

// Runs the cell the way the cell computation does: a variance round first when the function needs it.
Variant RunCell(const AggregateCase &c)
{
    TtvxAggregateColumn column(c.func);
    column.Resize(1);
    // A cell that is never accumulated is read through FinishState alone, without FinishAll, so
    // the table checks what an untouched cell gives.
    if (!c.reached)
        return column.FinishState(0);
    // With no indexes every value passes -1, which CountOfUniqueWithoutIndexCountsAll shows still
    // counts each value.
    auto uniqueOf = [&](size_t i) { return c.uniqueIndexes.empty() ? -1 : c.uniqueIndexes[i]; };
    // Variance functions go over the values twice: round 1, then TakeMeans, then round 2. For {2,
    // 4, 6} the mean is 4 and the squared deviations sum to 8; the table expects 8/2 = 4 from
    // af_Variance and 8/3 from af_VarianceS.
    if (TtvxAggregateColumn::IsVariance(c.func)) {
        for (size_t i = 0; i < c.values.size(); ++i)
            column.Accumulate(0, c.values[i], 1, uniqueOf(i));
        column.TakeMeans();
    }
    // For every other function this round 2 is the only round.
    for (size_t i = 0; i < c.values.size(); ++i)
        column.Accumulate(0, c.values[i], 2, uniqueOf(i));
    column.FinishAll();
    return column.Value(0);
}

const std::vector<AggregateCase> &Cases()
{
    static const std::vector<AggregateCase> cases = {
        {"SumNullThenNumber", af_Sum, {N, 5}, {}, true, 5},
        {"SumAllNull", af_Sum, {N, N}, {}, true, N},
        {"SumNeverReached", af_Sum, {}, {}, false, Variant()},
        {"SumTexts", af_Sum, {"a", "b"}, {}, true, "ab"},
        {"SumNumberAndNumericText", af_Sum, {1, "2"}, {}, true, 3.0},
        {"SumSkipsWhatCannotAdd", af_Sum, {1, "x"}, {}, true, 1},
        {"SumIntegers", af_Sum, {1, 2, N, 3}, {}, true, 6},
        {"SumPastInt32Widens", af_Sum, {2147483647, 1}, {}, true, Variant::FromInt64(2147483648LL)},
        {"SumDoubles", af_Sum, {0.5, 0.25}, {}, true, 0.75},
        {"MulNullThenNumbers", af_Mul, {N, 3, 4}, {}, true, 12},
        {"CountSkipsNulls", af_Count, {1, N, "x"}, {}, true, 2},
        {"CountAllNull", af_Count, {N, N}, {}, true, 0},
        {"CountNeverReached", af_Count, {}, {}, false, Variant()},
        {"MinIgnoresNulls", af_Min, {N, 4, 2, N, 3}, {}, true, 2},
        {"MaxIgnoresNulls", af_Max, {N, 4, 9, N, 3}, {}, true, 9},
        {"MinAllNullStaysEmpty", af_Min, {N}, {}, true, Variant()},
        {"FirstValueSkipsNull", af_FirstValue, {N, 7, 8}, {}, true, 7},
        {"LastValueSkipsNull", af_LastValue, {7, 8, N}, {}, true, 8},
        {"AvgOneIntegerStaysInteger", af_Avg, {7}, {}, true, 7},
        {"AvgTwo", af_Avg, {1, 2}, {}, true, 1.5},
        {"AvgTexts", af_Avg, {"ab", "cd", "ef"}, {}, true, "ab"},
        {"AvgNeverReached", af_Avg, {}, {}, false, Variant()},
        {"Variance", af_Variance, {2, 4, 6}, {}, true, 4.0},
        {"VarianceS", af_VarianceS, {2, 4, 6}, {}, true, 8.0 / 3.0},
        {"StdDev", af_StdDev, {2, 4, 6}, {}, true, 2.0},
        {"StdDevS", af_StdDevS, {2, 4, 6}, {}, true, std::sqrt(8.0 / 3.0)},
        {"VarianceOfOneIsZero", af_Variance, {5}, {}, true, 0},
        {"VarianceOfNoneIsZero", af_Variance, {}, {}, false, 0},
        {"CountOfUnique", af_CountOfUnique, {"A", "B", "A", N}, {1, 2, 1, 0}, true, 2},
        {"ListOfUnique", af_ListOfUnique, {"A", "B", "A", N}, {1, 2, 1, 0}, true, "A, B"},
        {"CountOfUniqueWithoutIndexCountsAll", af_CountOfUnique, {3, 3}, {-1, -1}, true, 2},
    };
    return cases;
}

TEST(AggregateColumn, TableOfCases)
{
    for (const AggregateCase &c : Cases()) {
        SCOPED_TRACE(c.name);
        const Variant got = RunCell(c);
        // The types must match first, which separates null from empty and an integer 7 from a
        // double 1.5.
        EXPECT_EQ(got.VarType(), c.expected.VarType());
        // Doubles compare within a few ulps, since 8/3 and its square root are not exact.
        if (got.VarType() == varDouble) {
            EXPECT_DOUBLE_EQ(got.RawDouble(), c.expected.RawDouble());
        } else if (!got.IsNullOrEmpty()) {
            EXPECT_EQ(got, c.expected);
        }
    }
}

TEST(AggregateColumn, CellsAreIndependent)
{
    TtvxAggregateColumn column(af_CountOfUnique);
    column.Resize(2);
    // Each cell keeps its own unique values: cell 1 sees "A" twice under index 1 and still counts
    // one.
    column.Accumulate(0, "A", 2, 1);
    column.Accumulate(1, "A", 2, 1); // the same value counts again in another cell
    column.Accumulate(1, "A", 2, 1);
    EXPECT_EQ(column.FinishState(0), Variant(1));
    EXPECT_EQ(column.FinishState(1), Variant(1));
}

TEST(AggregateColumn, TextsKeepTheirValueOnTheSide)
{
    TtvxValueColumn column;
    column.Resize(3);
    column.Set(0, Variant(QStringLiteral("x")));
    column.Set(1, Variant::FromCurrency(12345));
    column.Set(2, Variant::FromDateTime(45000.5));
    // Overwriting the text in cell 0 replaces it, and the currency and date cells keep their types
    // and raw numbers.
    column.Set(0, Variant(QStringLiteral("xy")));
    EXPECT_EQ(column.Get(0).AsString(), QStringLiteral("xy"));
    EXPECT_EQ(column.Get(1).VarType(), varCurrency);
    EXPECT_EQ(column.Get(1).RawInt64(), 12345);
    EXPECT_EQ(column.Get(2).VarType(), varDate);
    EXPECT_EQ(column.Get(2).RawDouble(), 45000.5);
}

TEST(AggregateValues, SelectionAggregates)
{
    EXPECT_EQ(AggregateValues(af_Sum, {10, 5, Variant()}), Variant(15));
    // An empty list gives an empty result, not zero.
    EXPECT_TRUE(AggregateValues(af_Sum, {}).IsEmpty());
    EXPECT_EQ(AggregateValues(af_Avg, {1, 2}), Variant(1.5));
    // Both empty and null values are left out of the count.
    EXPECT_EQ(AggregateValues(af_Count, {1, Variant(), N}), Variant(1));
}

TEST(CellValueHelpers, FloatAndCompare)
{
    EXPECT_EQ(CellValueToFloat(Variant()), 0.0);
    EXPECT_EQ(CellValueToFloat(N), 0.0);
    // Numeric text is not converted here, though Sum adds 1 and "2" to give 3.0.
    EXPECT_EQ(CellValueToFloat(Variant(QStringLiteral("12"))), 0.0);
    EXPECT_EQ(CellValueToFloat(Variant(3)), 3.0);
    EXPECT_EQ(CompareCellValues(Variant(3), Variant(1.5)), 1);
    // An integer and a double compare by value.
    EXPECT_EQ(CompareCellValues(Variant(1), Variant(1.0)), 0);
    EXPECT_EQ(CompareCellValues(Variant(1), Variant(2)), -1);
}

} // namespace
