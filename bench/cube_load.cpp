// Loading a cube from a memory dataset of a million rows and eight columns:
// integer, double, BCD, date-time, Boolean and three texts with 10, 1,000 and
// 100,000 distinct values. Prints rows per second and the memory the cube
// takes beside the raw column data.
#include "engine/tvxCube.h"
#include "engine/tvxDataSource.h"

#include "platform/data/MemDataSet.h"
#include "platform/rtl/DateTime.h"

#include "bench/bench_memory.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <algorithm>
#include <random>
#include <sys/resource.h>

namespace {

// Row count of the dataset; the load check, items processed and rows_per_s all rely on it.
constexpr int kRows = 1000000;

// Minor page faults of the whole process so far; the difference across one load counts the fresh
// pages that load had to map.
long minorFaults()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_minflt;
}

struct Fixture {
    std::unique_ptr<TMemDataSet> data = std::make_unique<TMemDataSet>();
    // Summed per record in the constructor: 4 + 8 + sizeof(TBcd) + 8 + 2 bytes plus the three
    // texts with one terminator each.
    size_t rawBytes = 0; // the column data as raw values (texts with their terminator)

    Fixture()
    {
        data->AddField(QStringLiteral("Cliente"), ftInteger);
        data->AddField(QStringLiteral("Importe"), ftFloat);
        data->AddField(QStringLiteral("Precio"), ftBCD, 12);
        data->AddField(QStringLiteral("Fecha"), ftDateTime);
        data->AddField(QStringLiteral("Pagado"), ftBoolean);
        data->AddField(QStringLiteral("Zona"), ftString, 20);
        data->AddField(QStringLiteral("Producto"), ftString, 20);
        data->AddField(QStringLiteral("Cuenta"), ftString, 20);
        data->Reserve(kRows);
        // A fixed seed gives the same million rows on every run.
        std::mt19937 rng(7);
        // rng() % 17520 hours divided by 24 puts each date-time up to 730 days after this start,
        // e.g. 17519 gives start + 729.96.
        const TDateTime start = EncodeDate(2023, 1, 1);
        for (int r = 0; r < kRows; ++r) {
            const QByteArray zona = "Zona " + QByteArray::number(int(rng() % 10));
            const QByteArray producto = "Producto " + QByteArray::number(int(rng() % 1000));
            const QByteArray cuenta = "Cuenta " + QByteArray::number(int(rng() % 100000));
            data->AppendRecord({Variant(int(rng() % 50000)), Variant(double(rng() % 20000000) / 100.0),
                                Variant(StrToBcd(QString::number(rng() % 100000) + QStringLiteral(".25"))),
                                Variant::FromDateTime(start + double(rng() % 17520) / 24.0), Variant(rng() % 2 == 0),
                                Variant(zona), Variant(producto), Variant(cuenta)});
            // With "Zona 3", "Producto 42" and "Cuenta 7" the texts add 6 + 11 + 8 + 3 = 28 bytes.
            rawBytes += 4 + 8 + sizeof(TBcd) + 8 + 2 + size_t(zona.size() + producto.size() + cuenta.size() + 3);
        }
    }
};

Fixture &fixture()
{
    // Built on first call and kept, so generating the rows stays outside every timed loop and all
    // iterations share them.
    static Fixture f;
    return f;
}

void CubeLoad(benchmark::State &state)
{
    Fixture &fx = fixture();
    TtvxDBDataSet rows;
    rows.SetDataSet(fx.data.get());
    TtvxDataSource source;
    source.SetDefaultDateSplitPaths({odt_Year, odt_Month, odt_Day, odt_DayOfWeek, odt_Quarter, odt_WeekNumber, odt_DayOfYear});
    source.SetDefaultTimeSplitPaths({ott_Hour, ott_Minute});
    source.SetDataSet(&rows);
    size_t cubeBytes = 0;
    for (auto _ : state) {
        // The cube is built and memory is sampled with timing paused, so only SetActive(true) is
        // timed.
        state.PauseTiming();
        auto owned = std::make_unique<TtvxCube>();
        TtvxCube &cube = *owned;
        cube.SetDataSource(&source);
        cube.SetCubeSource(tvcs_DataSource);
        size_t rss0, peak0;
        MemoryNow(rss0, peak0);
        // Cleared so that peak1 reflects this load only and not the dataset build or earlier
        // iterations.
        ResetPeak();
        const long faults0 = minorFaults();
        state.ResumeTiming();
        cube.SetActive(true);
        state.PauseTiming();
        state.counters["page_faults"] = double(minorFaults() - faults0);
        size_t rss1, peak1;
        MemoryNow(rss1, peak1);
        // The worst load counts: later ones may find memory the allocator kept.
        cubeBytes = std::max(cubeBytes, peak1 > rss0 ? peak1 - rss0 : 0);
        // SkipWithError does not leave the loop, so the counters below are still read from this
        // cube.
        if (!cube.Active() || cube.SourceHolder()->RecordsCount() != kRows)
            state.SkipWithError("the cube did not load");
        const TtvxCubeTimeStat *ts = cube.TimeStat();
        state.counters["get_ms"] = ts->DBGetDataTime;
        state.counters["move_ms"] = ts->DBMoveTime;
        state.counters["sort_ms"] = ts->SortTime;
        state.counters["full_ms"] = ts->FullTime;
        // Done while paused, so the time of freeing the cube is left out of the load time.
        owned.reset(); // freeing the cube is not loading it
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kRows);
    // This flag multiplies kRows by the iteration count and divides by the total time, which gives
    // rows per second.
    state.counters["rows_per_s"] = benchmark::Counter(double(kRows), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["raw_MB"] = double(fx.rawBytes) / 1e6;
    state.counters["peak_cube_MB"] = double(cubeBytes) / 1e6;
    // Uses the largest of the three per-iteration figures against the raw column size.
    state.counters["peak_over_raw"] = double(cubeBytes) / double(fx.rawBytes);
}
// Three iterations on wall-clock time, since a load of a million rows takes long enough per
// iteration.
BENCHMARK(CubeLoad)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

