// Cube file throughput: 1,000,000 records x 8 fields written and read back,
// stored plainly and at maximum compression. Bytes are those of the file body.
#include "engine/tvxCubeFile.h"
#include "engine/tvxDataSource.h"
#include "platform/data/MemDataSet.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>

namespace {

constexpr int kRecords = 1000000;

// Rows are fed from Data through Rows and Source into Cube. The members are declared in that
// order, so each object is built before the one that points to it and is destroyed after it.
struct BenchCube {
    TMemDataSet Data;
    TtvxDBDataSet Rows;
    TtvxDataSource Source;
    TtvxCube Cube;

    BenchCube()
    {
        // The number of distinct values in each field, from 2 to 1,000,000. F3 is a float holding
        // v / 4.0, for example v = 7 gives 1.75.
        const int distinct[] = {2, 10, 100, 1000, 10000, 100000, 500000, 1000000};
        for (int f = 0; f < 8; ++f)
            Data.AddField(QStringLiteral("F%1").arg(f), f == 3 ? ftFloat : ftInteger);
        Data.Reserve(kRecords);
        // The fixed seed gives every run the same records.
        std::mt19937 rng(7);
        std::vector<Variant> row(8);
        for (int r = 0; r < kRecords; ++r) {
            for (int f = 0; f < 8; ++f) {
                const int v = int(rng() % unsigned(distinct[f]));
                row[size_t(f)] = f == 3 ? Variant(v / 4.0) : Variant(v);
            }
            Data.AppendRecord(row);
        }
        Rows.SetDataSet(&Data);
        Source.SetDataSet(&Rows);
        Cube.SetDataSource(&Source);
        Cube.SetCubeSource(tvcs_DataSource);
        // Activating the cube reads all kRecords rows from the source.
        Cube.SetActive(true);
    }
};

BenchCube &cube()
{
    // Built on the first call and shared by every benchmark in the program.
    static BenchCube c;
    return c;
}

QByteArray fileOf(TCompressionLevel ALevel)
{
    TMemoryStream m;
    cube().Cube.SaveToStream(m, ALevel);
    return m.Bytes();
}

void Write(benchmark::State &state)
{
    const auto level = TCompressionLevel(state.range(0));
    // Calling cube() here keeps the building of the data out of the timed loop.
    cube(); // built outside the timing
    qint64 bytes = 0;
    for (auto _ : state) {
        TMemoryStream m;
        cube().Cube.SaveToStream(m, level);
        bytes = m.Size();
        benchmark::DoNotOptimize(m.Memory());
    }
    // Counts 4 bytes per value: 1,000,000 × 8 × 4 = 32,000,000 bytes per iteration, whatever the
    // file's size.
    state.SetBytesProcessed(state.iterations() * qint64(kRecords) * 8 * 4);
    state.counters["file_MB"] = double(bytes) / 1e6;
}

void Read(benchmark::State &state)
{
    const auto level = TCompressionLevel(state.range(0));
    // The file is saved once, outside the loop, so only loading is timed.
    const QByteArray file = fileOf(level);
    for (auto _ : state) {
        TtvxCube back;
        TBytesStream s(file);
        back.LoadFromStream(&s);
        if (!back.Active() || back.SourceHolder()->RecordsCount() != kRecords)
            state.SkipWithError("the cube did not load");
    }
    state.SetBytesProcessed(state.iterations() * qint64(kRecords) * 8 * 4);
}

void WriteAndRead(benchmark::State &state)
{
    const auto level = TCompressionLevel(state.range(0));
    cube();
    for (auto _ : state) {
        TMemoryStream m;
        cube().Cube.SaveToStream(m, level);
        // Rewinding lets the load read what was just written.
        m.SetPosition(0);
        TtvxCube back;
        back.LoadFromStream(&m);
        if (!back.Active())
            state.SkipWithError("the cube did not load");
    }
    // Doubled because each iteration both writes and reads the data.
    state.SetBytesProcessed(state.iterations() * qint64(kRecords) * 8 * 4 * 2);
}

} // namespace

// Write and Read run both uncompressed and at maximum compression; WriteAndRead runs only
// uncompressed.
BENCHMARK(Write)->Arg(int(TCompressionLevel::clNone))->Arg(int(TCompressionLevel::clMax))->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Read)->Arg(int(TCompressionLevel::clNone))->Arg(int(TCompressionLevel::clMax))->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(WriteAndRead)->Arg(int(TCompressionLevel::clNone))->Unit(benchmark::kMillisecond)->UseRealTime();

