// The program's own path on sales records: a typed CSV loaded into a memory
// dataset, a cube with date parts on it, and a slice with rows Zona > Vendedor >
// Articulo, columns the year of Fecha, SUM(Importe) and COUNT(Cantidad), every
// total shown; then Vendedor moved to the columns under the year. Runs at 1M
// records, and at 10M too with --ten-million (minutes on a shared machine), on
// two shapes of data: "dates", whose Fecha is a plain date and whose amounts are
// never empty, and "stamps", shaped like the ERP's sales: Fecha a time stamp to
// the second (about 1.5 lines a document share one) and Importe and Costo empty
// in 2 % of records each. The CSVs come from a seeded generator and are written
// once into the build tree. Each step prints its cell count and grand totals, so
// that a wrong shortcut shows; the pivot prints the first one after the load
// apart, and every step its best run beside the mean; the first run also shows
// its processor time and the pages it had to map, beside those of the others.
#include "slice/tvxSlice.h"

#include "engine/tvxCube.h"
#include "engine/tvxDataSource.h"

#include "platform/data/CsvDataSet.h"
#include "platform/rtl/ProcessObjects.h"

#include "bench/bench_data.h"
#include "bench/bench_memory.h"
#include "bench/bench_run.h"

#include <benchmark/benchmark.h>

#include <QDate>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <memory>
#include <random>
#include <malloc.h>
#include <sys/resource.h>

namespace {

// Pages the process has had to map so far (each cleared before first use): the cost of fresh
// memory, which a first run pays and later runs may not.
long PageFaults()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_minflt;
}

// --- the data ---

// Zonas with their length as single-byte text.
const struct {
    const char *Utf8;
    size_t Bytes;
} kZonas[] = {{"Centro", 6}, {"Norte", 5}, {"Sur", 3}, {"Bajío", 5}, {"Occidente", 9}, {"Sureste", 7}};
constexpr int kVendedores = 22;
constexpr int kArticulos = 180;
constexpr int kDays = 731; // 2023-01-01 .. 2024-12-31

enum class TShape { Dates, Stamps };

const char *ShapeName(TShape AShape)
{
    return AShape == TShape::Dates ? "dates" : "stamps";
}

// A document's time stamp: a day of the two years and a second of its opening hours.
struct TStamp {
    int Day = 0;
    int Second = 0;
};

// Writes the sales CSV of ARecords records in AShape (the same seed gives the
// same file) and answers the raw size of its column data: texts as single-byte
// text with their terminator, a 4-byte date (an 8-byte time stamp), a 4-byte
// integer and two doubles a record.
size_t WriteSalesCsv(const QString &APath, int ARecords, TShape AShape)
{
    std::mt19937_64 rng(20240531);
    std::mt19937_64 stampRng(20240601); // apart, so that the dates shape stays as it was
    TBenchDataWriter out(APath);
    const bool stamps = AShape == TShape::Stamps;
    std::string &buf = out.Text();
    buf = stamps ? "Zona:string,Vendedor:string,Articulo:string,Fecha:timestamp,Cantidad:integer,"
                   "Importe:float,Costo:float\n"
                 : "Zona:string,Vendedor:string,Articulo:string,Fecha:date,Cantidad:integer,"
                   "Importe:float,Costo:float\n";
    size_t raw = 0;
    TStamp stamp;
    auto number = [&buf](auto v) {
        char text[32];
        buf.append(text, std::to_chars(text, text + sizeof text, v).ptr);
    };
    char dates[kDays][11];
    for (int d = 0; d < kDays; ++d) {
        const QDate date = QDate(2023, 1, 1).addDays(d);
        std::snprintf(dates[d], sizeof dates[d], "%04d-%02d-%02d", date.year(), date.month(), date.day());
    }
    for (int i = 0; i < ARecords; ++i) {
        const auto &zona = kZonas[rng() % 6];
        const int vendedor = int(rng() % kVendedores) + 1;
        const int articulo = int(rng() % kArticulos) + 1;
        const int day = int(rng() % kDays);
        const bool nullCantidad = rng() % 50 == 0;
        const int cantidad = int(rng() % 40) + 1;
        const double importe = double(rng() % 5000000) / 100.0;
        const double costo = double(rng() % 3000000) / 100.0;
        bool nullImporte = false, nullCosto = false;
        char names[96];
        int n;
        if (stamps) {
            // A new document two times in three, else another line of the last one.
            if (i == 0 || stampRng() % 3 != 0)
                stamp = {int(stampRng() % kDays), 8 * 3600 + int(stampRng() % (12 * 3600))};
            nullImporte = stampRng() % 50 == 0;
            nullCosto = stampRng() % 50 == 0;
            n = std::snprintf(names, sizeof names, "%s,Vendedor %02d,Artículo %03d,%s %02d:%02d:%02d,", zona.Utf8,
                              vendedor, articulo, dates[stamp.Day], stamp.Second / 3600, stamp.Second / 60 % 60,
                              stamp.Second % 60);
        } else {
            n = std::snprintf(names, sizeof names, "%s,Vendedor %02d,Artículo %03d,%s,", zona.Utf8, vendedor, articulo,
                              dates[day]);
        }
        buf.append(names, size_t(n));
        if (!nullCantidad)
            number(cantidad);
        buf += ',';
        if (!nullImporte)
            number(importe);
        buf += ',';
        if (!nullCosto)
            number(costo);
        buf += '\n';
        raw += zona.Bytes + 1 + 12 + 13 + (stamps ? 8 : 4) + 4 + 8 + 8;
        out.WriteWhenLarge();
    }
    out.Finish();
    return raw;
}

// The CSV of ARecords records in AShape in the build tree, written the first
// time; its raw size beside it.
QString SalesCsv(int ARecords, TShape AShape, size_t &ARawBytes)
{
    const QString path = AShape == TShape::Dates
                             ? QStringLiteral(QUELVA_BENCH_DATA_DIR "/sales_%1.csv").arg(ARecords)
                             : QStringLiteral(QUELVA_BENCH_DATA_DIR "/sales_stamps_%1.csv").arg(ARecords);
    qint64 raw = 0;
    KeptDataFile(path, ".raw", raw, [&] { return qint64(WriteSalesCsv(path, ARecords, AShape)); });
    ARawBytes = size_t(raw);
    return path;
}

// --- the loaded cube of one size ---

struct TSales {
    int Records = 0;
    TShape Shape = TShape::Dates;
    size_t RawBytes = 0;
    // Declared in the order they are built, so that each goes before what it uses.
    std::unique_ptr<TtvxDBDataSet> Rows;
    std::unique_ptr<TtvxDataSource> Source;
    std::unique_ptr<TtvxCube> Cube;
    std::unique_ptr<TtvxSlice> Slice;

    double CsvCpuSeconds = 0, CubeCpuSeconds = 0; // of the last load

    // Loads the CSV into a fresh cube; answers the seconds of the CSV and of the cube.
    void Load(const QString &APath, double &ACsvSeconds, double &ACubeSeconds, size_t &ACubeBytes, size_t &APeakBytes)
    {
        Slice.reset();
        Cube.reset();
        Source.reset();
        Rows = std::make_unique<TtvxDBDataSet>();
        Source = std::make_unique<TtvxDataSource>();
        Cube = std::make_unique<TtvxCube>();
        const Clock::time_point t0 = Clock::now();
        const double c0 = CpuSeconds();
        std::unique_ptr<TMemDataSet> data = LoadTypedCsv(APath);
        ACsvSeconds = Seconds(t0);
        CsvCpuSeconds = CpuSeconds() - c0;
        Rows->SetDataSet(data.get());
        Source->SetDefaultDateSplitPaths({odt_Year, odt_Month, odt_Day, odt_DayOfWeek, odt_Quarter, odt_WeekNumber,
                                          odt_DayOfYear});
        Source->SetDefaultTimeSplitPaths({ott_Hour, ott_Minute});
        Source->SetDataSet(Rows.get());
        Cube->SetDataSource(Source.get());
        Cube->SetCubeSource(tvcs_DataSource);
        // What the cube of the last run (or of the other shape) freed goes back before the
        // figure is taken, or the new cube would reuse it unseen.
        malloc_trim(0);
        size_t rss0, peak0;
        MemoryNow(rss0, peak0);
        ResetPeak();
        const Clock::time_point t1 = Clock::now();
        const double c1 = CpuSeconds();
        Cube->SetActive(true);
        ACubeSeconds = Seconds(t1);
        CubeCpuSeconds = CpuSeconds() - c1;
        // Memory the load freed and the allocator kept for later goes back
        // first, so that the figure is what the cube holds.
        malloc_trim(0);
        size_t rss1, peak1;
        MemoryNow(rss1, peak1);
        // The dataset is the cube's source only while it loads.
        Rows->SetDataSet(nullptr);
        data.reset();
        ACubeBytes = rss1 > rss0 ? rss1 - rss0 : 0;
        APeakBytes = peak1 > rss0 ? peak1 - rss0 : 0;
        if (!Cube->Active() || Cube->SourceHolder()->RecordsCount() != Records)
            qFatal("the cube did not load %d records", Records);
    }
};

std::unique_ptr<TSales> gSales; // the cube of the size and shape running now

TSales &Sales(int ARecords, TShape AShape)
{
    if (!gSales || gSales->Records != ARecords || gSales->Shape != AShape) {
        gSales.reset(); // one cube in memory at a time
        gSales = std::make_unique<TSales>();
        gSales->Records = ARecords;
        gSales->Shape = AShape;
    }
    return *gSales;
}

// --- the slice ---

TtvxSliceField *Field(TtvxSlice &ASlice, const char *AName)
{
    TtvxSliceField *f = ASlice.GetSliceFieldByName(QString::fromUtf8(AName));
    if (!f)
        qFatal("no slice field %s", AName);
    return f;
}

void ExpandAll(TtvxSlice &ASlice)
{
    ASlice.SetHideTotalForSingleValue(false);
    for (TtvxAxisContainer *axis : {ASlice.XAxisContainer(), ASlice.YAxisContainer()})
        for (int l = 0; l < axis->RealLevelCount(); ++l)
            axis->SetExpandedLevel(qint16(l), true);
}

void FirstLayout(TtvxSlice &ASlice)
{
    ASlice.BeginUpdate();
    ASlice.YAxisContainer()->InsertFieldAtPos(Field(ASlice, "Zona"), 0);
    ASlice.YAxisContainer()->InsertFieldAtPos(Field(ASlice, "Vendedor"), 1);
    ASlice.YAxisContainer()->InsertFieldAtPos(Field(ASlice, "Articulo"), 2);
    ASlice.XAxisContainer()->InsertFieldAtPos(Field(ASlice, "#Year_Fecha"), 0);
    ASlice.MeasuresContainer()->AddMeasure(Field(ASlice, "Importe"), QStringLiteral("Importe"), af_Sum);
    ASlice.MeasuresContainer()->AddMeasure(Field(ASlice, "Cantidad"), QStringLiteral("Cantidad"), af_Count);
    ExpandAll(ASlice);
    ASlice.EndUpdate();
}

void MoveVendedorToColumns(TtvxSlice &ASlice)
{
    ASlice.BeginUpdate();
    ASlice.XAxisContainer()->InsertFieldAtPos(Field(ASlice, "Vendedor"), 1);
    ExpandAll(ASlice);
    ASlice.EndUpdate();
}

// Cells shown and the grand totals of both measures, printed and checked.
void Report(TtvxSlice &ASlice, const char *AStep, const TSales &ASales, long AExpectedCells,
            benchmark::State &AState)
{
    const long cells = long(ASlice.RowCount()) * ASlice.ColCount();
    auto grand = [&](const TtvxAxisContainer *AAxis, int ACount) {
        for (int i = 0; i < ACount; ++i)
            if (AAxis->VisibleAxisNodes()->Index(i) == 0)
                return i;
        return -1;
    };
    const int row = grand(ASlice.YAxisContainer(), ASlice.RowCount());
    const int col = grand(ASlice.XAxisContainer(), ASlice.ColCount());
    Variant totals[2];
    qint16 b, s;
    qint32 bi, si;
    if (row >= 0 && col >= 0 && ASlice.ColRowToDataCellPos(col, row, b, s, bi, si))
        for (int m = 0; m < 2; ++m)
            ASlice.MeasuresContainer()->Cells().GetCell(b, s, bi, si, m, totals[m]);
    std::fprintf(stderr, "%s %s %d: %ld cells (%d x %d), SUM(Importe) %.2f, COUNT(Cantidad) %lld\n", AStep,
                 ShapeName(ASales.Shape), ASales.Records, cells, ASlice.RowCount(), ASlice.ColCount(), totals[0].IsEmpty() ? -1.0 : totals[0].AsDouble(),
                 totals[1].IsEmpty() ? -1LL : (long long)totals[1].AsInt64());
    AState.counters["cells"] = double(cells);
    if (cells != AExpectedCells)
        AState.SkipWithError("unexpected cell count");
}

// --- the benchmarks ---

void Load(benchmark::State &AState, TShape AShape)
{
    const int records = int(AState.range(0));
    TSales &sales = Sales(records, AShape);
    const QString path = SalesCsv(records, AShape, sales.RawBytes);
    double csv = 0, cube = 0, csvCpu = 0, cubeCpu = 0, best = 1e9, bestCsv = 0, bestCube = 0;
    // The memory of the first load, into the heap as the process left it; later loads
    // reuse what freeing the cube before them left behind, more or less of it from run
    // to run, so their largest figure is shown apart.
    size_t held = 0, heldMost = 0, peak = 0;
    for (auto _ : AState) {
        double c, k;
        size_t h, p;
        sales.Load(path, c, k, h, p);
        AState.SetIterationTime(c + k);
        csv += c;
        cube += k;
        if (c + k < best) {
            best = c + k;
            bestCsv = c;
            bestCube = k;
        }
        csvCpu += sales.CsvCpuSeconds;
        cubeCpu += sales.CubeCpuSeconds;
        if (held == 0)
            held = h;
        heldMost = std::max(heldMost, h);
        peak = std::max(peak, p);
    }
    const double n = double(AState.iterations());
    AState.counters["csv_ms"] = csv / n * 1000;
    AState.counters["cube_ms"] = cube / n * 1000;
    AState.counters["best_csv_ms"] = bestCsv * 1000;
    AState.counters["best_cube_ms"] = bestCube * 1000;
    AState.counters["csv_cpu_ms"] = csvCpu / n * 1000;
    AState.counters["cube_cpu_ms"] = cubeCpu / n * 1000;
    AState.counters["records_per_s"] = double(records) * n / (csv + cube);
    AState.counters["raw_MB"] = double(sales.RawBytes) / 1e6;
    AState.counters["cube_over_raw"] = double(held) / double(sales.RawBytes);
    AState.counters["most_over_raw"] = double(heldMost) / double(sales.RawBytes);
    AState.counters["peak_over_raw"] = double(peak) / double(sales.RawBytes);
}

// Times AStep on a fresh slice of the loaded cube, after AUntimed; the
// wall clock is the iteration's time, the processor time a counter. The
// first run (the first after the load, when the step runs right after it)
// and the best of the others are counters too.
template <class Untimed, class Step>
void TimeSliceStep(benchmark::State &AState, TShape AShape, const char *AName, long AExpectedCells,
                   Untimed AUntimed, Step AStep)
{
    const int records = int(AState.range(0));
    TSales &sales = Sales(records, AShape);
    if (!sales.Cube || !sales.Cube->Active())
        qFatal("run the load of %d records first", records);
    double cpu = 0, first = -1, firstCpu = 0, bestNext = -1;
    long firstFaults = -1, nextFaults = 0;
    for (auto _ : AState) {
        sales.Slice = std::make_unique<TtvxSlice>();
        AUntimed(sales);
        const long f0 = PageFaults();
        const Clock::time_point t0 = Clock::now();
        const double c0 = CpuSeconds();
        AStep(sales);
        const double took = Seconds(t0);
        AState.SetIterationTime(took);
        const double stepCpu = CpuSeconds() - c0;
        cpu += stepCpu;
        const long faults = PageFaults() - f0;
        if (first < 0) {
            first = took;
            firstCpu = stepCpu;
            firstFaults = faults;
        } else {
            nextFaults += faults;
            if (bestNext < 0 || took < bestNext)
                bestNext = took;
        }
    }
    AState.counters["cpu_ms"] = cpu / double(AState.iterations()) * 1000;
    AState.counters["first_ms"] = first * 1000;
    AState.counters["first_cpu_ms"] = firstCpu * 1000;
    AState.counters["best_next_ms"] = bestNext * 1000;
    AState.counters["first_faults"] = double(firstFaults);
    if (AState.iterations() > 1)
        AState.counters["next_faults"] = double(nextFaults) / double(AState.iterations() - 1);
    Report(*sales.Slice, AName, sales, AExpectedCells, AState);
}

void Pivot(benchmark::State &AState, TShape AShape)
{
    TimeSliceStep(AState, AShape, "pivot", 71697, [](TSales &) {}, [](TSales &ASales) {
        ASales.Slice->SetCube(ASales.Cube.get());
        FirstLayout(*ASales.Slice);
    });
}

void RePivot(benchmark::State &AState, TShape AShape)
{
    TimeSliceStep(
        AState, AShape, "re-pivot", 51089,
        [](TSales &ASales) {
            ASales.Slice->SetCube(ASales.Cube.get());
            FirstLayout(*ASales.Slice);
        },
        [](TSales &ASales) { MoveVendedorToColumns(*ASales.Slice); });
}

} // namespace

int main(int argc, char **argv)
{
    TProcessObjects processObjects;
    benchmark::Initialize(&argc, argv);
    bool tenMillion = false;
    if (!ReadBenchSwitch(argc, argv, "--ten-million", tenMillion))
        return 2;
    // Each size and shape loads, pivots and re-pivots before the next one takes the memory.
    for (const int records : {1000000, 10000000}) {
        if (records > 1000000 && !tenMillion)
            break;
        const int repeats = records > 1000000 ? 2 : 5;
        for (const TShape shape : {TShape::Dates, TShape::Stamps}) {
            const std::string name = ShapeName(shape);
            benchmark::RegisterBenchmark(("Load/" + name).c_str(), Load, shape)->Arg(records)
                ->Iterations(records > 1000000 ? 1 : 3)->UseManualTime()->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(("Pivot/" + name).c_str(), Pivot, shape)->Arg(records)
                ->Iterations(repeats)->UseManualTime()->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(("RePivot/" + name).c_str(), RePivot, shape)->Arg(records)
                ->Iterations(repeats)->UseManualTime()->Unit(benchmark::kMillisecond);
        }
    }
    benchmark::RunSpecifiedBenchmarks();
    gSales.reset();
    benchmark::Shutdown();
    return 0;
}
