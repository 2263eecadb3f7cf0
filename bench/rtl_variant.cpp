// Throughput of the variant operations the engine runs per record and per cell.

#include "platform/rtl/Format.h"
#include "platform/rtl/Variant.h"

#include <benchmark/benchmark.h>

#include <vector>

// Copies a vector of 1,000 variants that alternate between an integer (odd i) and a double (even
// i, i * 0.5). Each copy counts as 1,000 items, so the rate is per variant copied.
static void VariantCopyNumbers(benchmark::State &state)
{
    std::vector<Variant> source;
    for (int i = 0; i < 1000; ++i)
        source.push_back(i % 2 ? Variant(i) : Variant(i * 0.5));
    for (auto _ : state) {
        std::vector<Variant> copy = source;
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(VariantCopyNumbers);

// Sums 1,000 variants that cycle through an integer, a double (i * 0.25) and a currency built from
// i * 10000, so nearly every addition mixes two kinds of value. The sum starts as the integer 0.
static void VariantSumMixed(benchmark::State &state)
{
    std::vector<Variant> values;
    for (int i = 0; i < 1000; ++i)
        values.push_back(i % 3 == 0 ? Variant(i) : (i % 3 == 1 ? Variant(i * 0.25) : Variant::FromCurrency(i * 10000LL)));
    for (auto _ : state) {
        Variant sum(0);
        for (const Variant &v : values)
            sum = sum + v;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(VariantSumMixed);

// Odd positions hold rising integers and even positions hold falling doubles (1000.5 - i), so each
// neighbouring pair compares an integer with a double. 1,000 values give 999 pairs, which is the
// count SetItemsProcessed uses.
static void VariantCompareNumbers(benchmark::State &state)
{
    std::vector<Variant> values;
    for (int i = 0; i < 1000; ++i)
        values.push_back(i % 2 ? Variant(i) : Variant(1000.5 - i));
    for (auto _ : state) {
        int acc = 0;
        for (size_t i = 1; i < values.size(); ++i)
            acc += VarCompare(values[i - 1], values[i]);
        benchmark::DoNotOptimize(acc);
    }
    state.SetItemsProcessed(state.iterations() * 999);
}
BENCHMARK(VariantCompareNumbers);

static void VariantCompareTexts(benchmark::State &state)
{
    std::vector<Variant> values;
    // 7919 shares no factor with 1000, so (i * 7919) % 1000 visits each of 0 to 999 once, in
    // scrambled order (i = 1 gives 919, i = 2 gives 838). The names are unique and unsorted.
    for (int i = 0; i < 1000; ++i)
        values.push_back(QStringLiteral("Cliente %1").arg((i * 7919) % 1000));
    for (auto _ : state) {
        int acc = 0;
        for (size_t i = 1; i < values.size(); ++i)
            acc += VarCompareTotal(values[i - 1], values[i]);
        benchmark::DoNotOptimize(acc);
    }
    state.SetItemsProcessed(state.iterations() * 999);
}
BENCHMARK(VariantCompareTexts);

static void FormatNumberCells(benchmark::State &state)
{
    double x = 0;
    for (auto _ : state) {
        QString text = Format("%2.2n", {x});
        benchmark::DoNotOptimize(text);
        // The value grows by 1234.567 each call, so the number of digits before the point keeps
        // changing.
        x += 1234.567;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(FormatNumberCells);

static void FormatFloatPicture(benchmark::State &state)
{
    double x = 0;
    for (auto _ : state) {
        QString text = FormatFloat("#,##0.00", x);
        benchmark::DoNotOptimize(text);
        x += 1234.567;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(FormatFloatPicture);
