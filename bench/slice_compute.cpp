// Computing a slice's cells: rows of three fields (10, 100 and 1,000 values),
// columns of one field (12 values), a double sum and a record count; the first
// computation, and the recomputation after a row field moves to the columns.
// The sum adds quarters (every partial sum exact, so totals may be taken from
// the cells below them) or, in the "Cents" run, hundredths (sums that depend on
// the order of addition, so every total is added up from its records).
// The top-N runs rank 1,000 members under 100 parents (rows R100, R1000) by their
// sum, with an Other member per parent or as a filter, against the same
// recomputation without a rule. The detail run reads the records behind the grand
// total one by one, as a script looping over a cell's records does.
#include "slice/tvxSlice.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <random>
#include <vector>

namespace {

// A field over a column of value indexes; values are their index, or that index divided by
// ADivisor as a double (for the measures).
class TColumnField : public TtvxSliceField {
public:
    TColumnField(TtvxSlice *ASlice, QString AName, int AValueCount, const std::vector<qint32> *AColumn, int ADivisor)
        : TtvxSliceField(ASlice), FName(std::move(AName)), FCount(AValueCount), FColumn(AColumn), FDivisor(ADivisor)
    {
    }
    QString FieldName() const override { return FName; }
    int UVCount() const override { return FCount; }
    QString GetUVCaption(int v) const override { return QString::number(v); }
    Variant GetUVValue(int v) const override { return FDivisor > 0 ? Variant(v / double(FDivisor)) : Variant(v); }
    int GetUVIndexFromRec(int r) const override { return (*FColumn)[size_t(r)]; }
    void FillUVIndexes(int ACount, qint32 *AOut) const override
    {
        std::copy(FColumn->begin(), FColumn->begin() + ACount, AOut);
    }

private:
    QString FName;
    int FCount;
    const std::vector<qint32> *FColumn; // not owned
    int FDivisor;
};

class TBenchSource : public TtvxSliceSource {
public:
    explicit TBenchSource(int ARecords) : FRecords(ARecords)
    {
        std::mt19937 rng(7);
        const int counts[5] = {10, 100, 1000, 12, 100000};
        for (int f = 0; f < 5; ++f) {
            FColumns[f].resize(size_t(ARecords));
            for (qint32 &v : FColumns[f])
                v = qint32(rng() % unsigned(counts[f]));
        }
    }
    bool Active() const override { return true; }
    int RecordCount() const override { return FRecords; }
    int GoodRecordCount() const override { return FRecords; }
    int GetGoodIndex(int r) const override { return r; }
    int GetAbsoluteIndex(int g) const override { return g; }
    void AddSliceFields(TtvxSlice *ASlice, TtvxSliceFields *AFields) override
    {
        const char *names[6] = {"R10", "R100", "R1000", "C12", "Amount", "Cents"};
        const int counts[6] = {10, 100, 1000, 12, 100000, 100000};
        const int divisors[6] = {0, 0, 0, 0, 4, 100};
        for (int f = 0; f < 6; ++f)
            AFields->AddField(std::make_unique<TColumnField>(ASlice, names[f], counts[f], &FColumns[f < 5 ? f : 4], divisors[f]));
    }

private:
    int FRecords;
    std::vector<qint32> FColumns[5];
};

double Seconds(std::chrono::steady_clock::time_point AStart)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - AStart).count();
}

void Layout(TtvxSlice &ASlice, const char *ASum = "Amount")
{
    auto f = [&](const char *n) { return ASlice.GetSliceFieldByName(QString::fromLatin1(n)); };
    ASlice.BeginUpdate();
    ASlice.YAxisContainer()->InsertFieldAtPos(f("R10"), 0);
    ASlice.YAxisContainer()->InsertFieldAtPos(f("R100"), 1);
    ASlice.YAxisContainer()->InsertFieldAtPos(f("R1000"), 2);
    ASlice.XAxisContainer()->InsertFieldAtPos(f("C12"), 0);
    ASlice.MeasuresContainer()->AddMeasure(f(ASum), ASum, af_Sum);
    ASlice.MeasuresContainer()->AddMeasure(nullptr, "Count", af_Count);
    ASlice.EndUpdate();
}

void FirstComputation(benchmark::State &state)
{
    TBenchSource source(int(state.range(0)));
    double cellsMs = 0;
    for (auto _ : state) {
        TtvxSlice slice;
        slice.SetSource(&source);
        const auto start = std::chrono::steady_clock::now();
        Layout(slice);
        state.SetIterationTime(Seconds(start));
        cellsMs += slice.TimeStat().DataBuildTime;
    }
    // The slice's own (millisecond) clock of the cell build, per iteration.
    state.counters["cells_ms"] = benchmark::Counter(cellsMs, benchmark::Counter::kAvgIterations);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void Recompute(benchmark::State &state, const char *ASum)
{
    TBenchSource source(int(state.range(0)));
    TtvxSlice slice;
    slice.SetSource(&source);
    Layout(slice, ASum);
    TtvxSliceField *moved = slice.GetSliceFieldByName(QStringLiteral("R10"));
    bool toColumns = true;
    double cellsMs = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (toColumns)
            slice.XAxisContainer()->InsertFieldAtPos(moved, 0);
        else
            slice.YAxisContainer()->InsertFieldAtPos(moved, 0);
        state.SetIterationTime(Seconds(start));
        cellsMs += slice.TimeStat().DataBuildTime; // the slice clears its clock at every apply
        toColumns = !toColumns;
    }
    state.counters["cells_ms"] = benchmark::Counter(cellsMs, benchmark::Counter::kAvgIterations);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void RecomputeAfterMove(benchmark::State &state) { Recompute(state, "Amount"); }
void RecomputeAfterMoveCents(benchmark::State &state) { Recompute(state, "Cents"); }

// Rows R100, R1000 and the sum; each iteration recomputes the slice (a filters change), with the
// rule ATopN set up first (0: none, 1: Others, 2: filtering).
void TopN(benchmark::State &state, int ATopN)
{
    TBenchSource source(int(state.range(0)));
    TtvxSlice slice;
    slice.SetSource(&source);
    auto f = [&](const char *n) { return slice.GetSliceFieldByName(QString::fromLatin1(n)); };
    slice.BeginUpdate();
    slice.YAxisContainer()->InsertFieldAtPos(f("R100"), 0);
    slice.YAxisContainer()->InsertFieldAtPos(f("R1000"), 1);
    slice.MeasuresContainer()->AddMeasure(f("Amount"), "Amount", af_Sum);
    slice.EndUpdate();
    if (ATopN > 0)
        slice.TopNs()->SetTopN(slice.YAxisContainer()->Fields()->GetItem(1), slice.MeasuresContainer()->GetMeasure(0),
                               ATopN == 1, 5, ttMax);
    double cellsMs = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        slice.SourceChanged(true);
        state.SetIterationTime(Seconds(start));
        cellsMs += slice.TimeStat().DataBuildTime; // both cell builds of a top-N apply
    }
    state.counters["cells_ms"] = benchmark::Counter(cellsMs, benchmark::Counter::kAvgIterations);
    state.counters["rows"] = double(slice.RowCount());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void TopNNone(benchmark::State &state) { TopN(state, 0); }
void TopNOthers(benchmark::State &state) { TopN(state, 1); }
void TopNFilter(benchmark::State &state) { TopN(state, 2); }

// The first 1,000 records behind the grand total of the first layout (both levels -1, off
// both leaf levels), read by position: the first read, and each of the others.
void DetailRecordsOfTheGrandTotal(benchmark::State &state)
{
    TBenchSource source(int(state.range(0)));
    TtvxSlice slice;
    slice.SetSource(&source);
    Layout(slice);
    const TtvxMeasuresContainer *mc = slice.MeasuresContainer();
    constexpr int kReads = 1000;
    double firstMs = 0, nextUs = 0;
    qint64 checksum = 0;
    for (auto _ : state) {
        slice.SourceChanged(true); // a fresh computation: nothing read yet
        const auto start = std::chrono::steady_clock::now();
        checksum += mc->GetDetailRecords(-1, -1, 0, 0, 0);
        const double first = Seconds(start);
        for (int i = 1; i < kReads; ++i)
            checksum += mc->GetDetailRecords(-1, -1, 0, 0, i);
        const double all = Seconds(start);
        state.SetIterationTime(all);
        firstMs += first * 1000;
        nextUs += (all - first) * 1e6 / (kReads - 1);
    }
    state.counters["first_read_ms"] = benchmark::Counter(firstMs, benchmark::Counter::kAvgIterations);
    state.counters["next_read_us"] = benchmark::Counter(nextUs, benchmark::Counter::kAvgIterations);
    state.counters["records"] = double(mc->GetDetailRecordsCount(-1, -1, 0, 0));
    benchmark::DoNotOptimize(checksum);
}

BENCHMARK(FirstComputation)->Arg(1000000)->Arg(10000000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(RecomputeAfterMove)->Arg(1000000)->Arg(10000000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(RecomputeAfterMoveCents)->Arg(1000000)->Arg(10000000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

BENCHMARK(TopNNone)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(TopNOthers)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(TopNFilter)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

BENCHMARK(DetailRecordsOfTheGrandTotal)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
