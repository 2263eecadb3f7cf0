// Throughput of the engine's ordered containers at a million items.
#include "engine/tvxList.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

std::vector<int> randomInts(int n)
{
    std::mt19937 rng(42);
    std::vector<int> v(static_cast<size_t>(n));
    for (int &x : v)
        x = int(rng() % 1000000);
    return v;
}

// Appending to an order list that keeps its order on every insert.
void OrderListAutoSortAdd(benchmark::State &state)
{
    const int n = int(state.range(0));
    const std::vector<int> values = randomInts(n);
    for (auto _ : state) {
        TtvxOrderList list(true);
        list.SetCompare([&list](int a, int b) {
            return CompareIntegers(int(reinterpret_cast<intptr_t>(list.Get(a))), int(reinterpret_cast<intptr_t>(list.Get(b))));
        });
        for (int v : values)
            list.Add(reinterpret_cast<void *>(intptr_t(v)));
        benchmark::DoNotOptimize(list.GetIndexAtOrder(0));
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(OrderListAutoSortAdd)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The same with the order read after every insert: each insert then pays for
// renumbering the order map behind its place, so the cost grows with the square.
void OrderListAutoSortAddReading(benchmark::State &state)
{
    const int n = int(state.range(0));
    const std::vector<int> values = randomInts(n);
    for (auto _ : state) {
        TtvxOrderList list(true);
        list.SetCompare([&list](int a, int b) {
            return CompareIntegers(int(reinterpret_cast<intptr_t>(list.Get(a))), int(reinterpret_cast<intptr_t>(list.Get(b))));
        });
        for (int v : values) {
            const int i = list.Add(reinterpret_cast<void *>(intptr_t(v)));
            benchmark::DoNotOptimize(list.GetOrderAtIndex(i));
        }
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(OrderListAutoSortAddReading)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// ReIndex of an unsorted order list in one go.
void OrderListReIndex(benchmark::State &state)
{
    const int n = int(state.range(0));
    const std::vector<int> values = randomInts(n);
    TtvxOrderList list;
    for (int v : values)
        list.Add(reinterpret_cast<void *>(intptr_t(v)));
    list.SetCompare([&list](int a, int b) {
        return CompareIntegers(int(reinterpret_cast<intptr_t>(list.Get(a))), int(reinterpret_cast<intptr_t>(list.Get(b))));
    });
    for (auto _ : state) {
        list.ReIndex();
        benchmark::DoNotOptimize(list.GetIndexAtOrder(0));
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(OrderListReIndex)->Arg(1000000)->Unit(benchmark::kMillisecond);

// Sorting an index array through a compare on the values it indexes.
void SortIndexArrayIntegers(benchmark::State &state)
{
    const int n = int(state.range(0));
    const std::vector<int> values = randomInts(n);
    std::vector<int> index(values.size());
    TtvxSortWorkStack stack;
    for (auto _ : state) {
        state.PauseTiming();
        for (size_t i = 0; i < index.size(); ++i)
            index[i] = int(i);
        state.ResumeTiming();
        SortIndexArray(index.data(), 0, n - 1, stack,
                       [&values](int a, int b) { return CompareIntegers(values[size_t(a)], values[size_t(b)]); });
        benchmark::DoNotOptimize(index.data());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(SortIndexArrayIntegers)->Arg(1000000)->Unit(benchmark::kMillisecond);

} // namespace
