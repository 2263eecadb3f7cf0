// Appending a cube file to an open cube, as the grid's append button does,
// beside saving the same records from their CSV (as `qvcube save` does: the
// typed CSV loaded into a cube with the default date and time parts, then
// written at the cube's own compression). Sales records shaped as the ERP
// keeps them: Fecha a time stamp to the second (about 1.5 lines a document
// share one), Importe and Costo empty in 2 % of records each, and 200,000
// customers of whom a few buy most. The appended records come from another
// seed: nearly all of their time stamps are new to the cube and fall among
// its own. Runs 100,000 records onto 1,000,000 and onto 3,000,000, and with
// --large also 1,000,000 onto 3,000,000. Each run prints the records and the
// sum of Importe after the append, which must be those of both files, and
// beside the append the time of the save and their ratio. The same records
// are also appended from their CSV as a data source (10,000 and 100,000 onto 1,000,000),
// once reading through and once failing at its last row, when the cube takes
// back every value the append brought: the failed append must cost about what
// the one that goes through does. The CSVs and the cube files come from a
// seeded generator and are written once into the build tree.
#include "engine/tvxCube.h"
#include "engine/tvxDataSource.h"

#include "platform/data/CsvDataSet.h"
#include "platform/data/MemDataSet.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/ProcessObjects.h"
#include "tools/common/CsvCube.h"

#include "bench/bench_data.h"
#include "bench/bench_run.h"

#include <benchmark/benchmark.h>

#include <QDate>
#include <QFile>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>

namespace {

// --- the data ---

const char *const kZonas[] = {"Centro", "Norte", "Sur", "Bajío", "Occidente", "Sureste"};
constexpr int kClientes = 200000;
constexpr int kVendedores = 22;
constexpr int kArticulos = 180;
constexpr int kDays = 731; // 2023-01-01 .. 2024-12-31
constexpr unsigned kBaseSeed = 20240531, kAddedSeed = 20250101;

// A customer: the smaller numbers buy most (a record's customer is the
// 2.5th power of an even draw, so that a tenth of them take two thirds).
int Cliente(std::mt19937_64 &ARng)
{
    const double u = double(ARng() >> 11) / double(1ULL << 53);
    return std::min(kClientes - 1, int(kClientes * std::pow(u, 2.5)));
}

// Writes ARecords sales records from ASeed as a typed CSV and answers their
// sum of Importe in cents (whole, so that sums compare exactly).
qint64 WriteSalesCsv(const QString &APath, int ARecords, unsigned ASeed)
{
    std::mt19937_64 rng(ASeed);
    TBenchDataWriter out(APath);
    std::string &buf = out.Text();
    buf = "Cliente:string,Zona:string,Vendedor:string,Articulo:string,Fecha:timestamp,"
          "Cantidad:integer,Importe:float,Costo:float\n";
    char dates[kDays][11];
    for (int d = 0; d < kDays; ++d) {
        const QDate date = QDate(2023, 1, 1).addDays(d);
        std::snprintf(dates[d], sizeof dates[d], "%04d-%02d-%02d", date.year(), date.month(), date.day());
    }
    auto number = [&buf](auto v) {
        char text[32];
        buf.append(text, std::to_chars(text, text + sizeof text, v).ptr);
    };
    qint64 cents = 0;
    int day = 0, second = 0, cliente = 0;
    for (int i = 0; i < ARecords; ++i) {
        // A new document two times in three, else another line of the last one.
        if (i == 0 || rng() % 3 != 0) {
            day = int(rng() % kDays);
            second = 8 * 3600 + int(rng() % (12 * 3600));
            cliente = Cliente(rng);
        }
        const char *zona = kZonas[cliente % 6];
        char line[128];
        const int n = std::snprintf(line, sizeof line, "Cliente %06d,%s,Vendedor %02d,Artículo %03d,%s %02d:%02d:%02d,",
                                    cliente, zona, int(rng() % kVendedores) + 1, int(rng() % kArticulos) + 1,
                                    dates[day], second / 3600, second / 60 % 60, second % 60);
        buf.append(line, size_t(n));
        if (rng() % 50 != 0)
            number(int(rng() % 40) + 1);
        buf += ',';
        const qint64 importe = qint64(rng() % 5000000);
        if (rng() % 50 != 0) {
            number(double(importe) / 100.0);
            cents += importe;
        }
        buf += ',';
        if (rng() % 50 != 0)
            number(double(rng() % 3000000) / 100.0);
        buf += '\n';
        out.WriteWhenLarge();
    }
    out.Finish();
    return cents;
}

// The CSV of ARecords records from ASeed in the build tree, written the first
// time; ACents is their sum of Importe in cents, kept beside it.
QString SalesCsv(int ARecords, unsigned ASeed, qint64 &ACents)
{
    const QString path = QStringLiteral(QUELVA_BENCH_DATA_DIR "/append_%1_%2.csv").arg(ASeed).arg(ARecords);
    return KeptDataFile(path, ".sum", ACents, [&] { return WriteSalesCsv(path, ARecords, ASeed); });
}

// Saves the records of a CSV as a cube file, as `qvcube save` does; answers the seconds it took.
double SaveFromCsv(const QString &ACsv, const QString &ACubeFile)
{
    const Clock::time_point t0 = Clock::now();
    TCsvCubeSource source;
    TtvxCube cube;
    source.OpenCube(cube, ACsv);
    if (!cube.Active())
        qFatal("%s did not open", qPrintable(ACsv));
    cube.SaveToFile(ACubeFile);
    return Seconds(t0);
}

// The cube file of a CSV beside it, saved the first time.
QString CubeFileOf(const QString &ACsv)
{
    const QString path = QString(ACsv).replace(QStringLiteral(".csv"), QStringLiteral(".mdc"));
    if (!QFile::exists(path))
        SaveFromCsv(ACsv, path);
    return path;
}

// The records of a cube and their sum of Importe in cents.
void Totals(TtvxCube &ACube, int &ARecords, qint64 &ACents)
{
    TtvxSourceHolder *holder = ACube.SourceHolder();
    TtvxCommonField *importe = ACube.Fields()->Items(ACube.Fields()->FieldIndex(QStringLiteral("Importe")));
    ARecords = holder->RecordsCount();
    ACents = 0;
    for (int r = 0; r < ARecords; ++r) {
        const Variant v = holder->GetUniqueValueAsVariant(r, importe);
        if (!v.IsNull())
            ACents += std::llround(v.AsDouble() * 100.0);
    }
}

// --- the benchmark ---

// Appends the cube file of range(1) records onto a cube of range(0) records
// read from its own cube file (untimed), then saves the appended records
// from their CSV as often.
void Append(benchmark::State &AState)
{
    const int base = int(AState.range(0)), added = int(AState.range(1));
    qint64 baseCents = 0, addedCents = 0;
    const QString baseFile = CubeFileOf(SalesCsv(base, kBaseSeed, baseCents));
    const QString addedCsv = SalesCsv(added, kAddedSeed, addedCents);
    const QString addedFile = CubeFileOf(addedCsv);
    double append = 0, best = 1e9;
    int records = 0;
    qint64 cents = 0;
    for (auto _ : AState) {
        TtvxCube cube;
        if (!cube.LoadFromFile(baseFile))
            qFatal("%s did not load", qPrintable(baseFile));
        const Clock::time_point t0 = Clock::now();
        cube.AppendFromFile(addedFile);
        const double took = Seconds(t0);
        AState.SetIterationTime(took);
        append += took;
        best = std::min(best, took);
        Totals(cube, records, cents);
    }
    // The same records saved from their CSV, as often, into a file of their own.
    double save = 0, bestSave = 1e9;
    const QString scratch = QString(addedFile).replace(QStringLiteral(".mdc"), QStringLiteral("-save.mdc"));
    for (int64_t i = 0; i < AState.iterations(); ++i) {
        const double took = SaveFromCsv(addedCsv, scratch);
        save += took;
        bestSave = std::min(bestSave, took);
    }
    QFile::remove(scratch);
    const double n = double(AState.iterations());
    std::fprintf(stderr,
                 "append %d onto %d: %d records, SUM(Importe) %.2f (expected %d, %.2f); append %.0f ms, "
                 "save from CSV %.0f ms, ratio %.2f (best %.0f / %.0f ms)\n",
                 added, base, records, double(cents) / 100.0, base + added, double(baseCents + addedCents) / 100.0,
                 append / n * 1000, save / n * 1000, append / save, best * 1000, bestSave * 1000);
    AState.counters["append_ms"] = append / n * 1000;
    AState.counters["save_csv_ms"] = save / n * 1000;
    AState.counters["ratio"] = append / save;
    AState.counters["append_ns_per_record"] = append / n / double(added) * 1e9;
    if (records != base + added || cents != baseCents + addedCents)
        AState.SkipWithError("the appended cube lost or changed records");
}

// The rows of a CSV whose cursor fails, when asked to, as it would move past the last row.
class TFailingRows : public TMemDataSet {
public:
    bool FailAtEnd = false;

protected:
    bool InternalNext() override
    {
        if (FailAtEnd && CurrentRow() == RecordCount() - 1)
            throw EDatabaseError(QStringLiteral("Conexión perdida en la última fila"));
        return TMemDataSet::InternalNext();
    }
};

// Appends the CSV of range(1) records as a data source onto a cube of range(0)
// records read from its cube file (untimed); with AFail set the source fails
// at its last row and the cube must be left with its own records alone.
void AppendRows(benchmark::State &AState, bool AFail)
{
    const int base = int(AState.range(0)), added = int(AState.range(1));
    qint64 baseCents = 0, addedCents = 0;
    const QString baseFile = CubeFileOf(SalesCsv(base, kBaseSeed, baseCents));
    QFile csv(SalesCsv(added, kAddedSeed, addedCents));
    if (!csv.open(QIODevice::ReadOnly))
        qFatal("%s cannot be read", qPrintable(csv.fileName()));
    TFailingRows rows;
    LoadTypedCsvInto(rows, csv);
    rows.FailAtEnd = AFail;
    TtvxDBDataSet dataSet;
    dataSet.SetDataSet(&rows);
    TtvxDataSource source;
    source.SetDataSet(&dataSet);
    double took = 0, cpu = 0;
    int records = 0;
    qint64 cents = 0;
    bool failed = false;
    for (auto _ : AState) {
        TtvxCube cube;
        if (!cube.LoadFromFile(baseFile))
            qFatal("%s did not load", qPrintable(baseFile));
        cube.SetDataSource(&source);
        cube.SetCubeSource(tvcs_DataSource);
        const Clock::time_point t0 = Clock::now();
        const double c0 = CpuSeconds();
        try {
            cube.AppendData();
        } catch (const Exception &) {
            failed = true;
        }
        cpu += CpuSeconds() - c0;
        const double t = Seconds(t0);
        AState.SetIterationTime(t);
        took += t;
        Totals(cube, records, cents);
        cube.SetDataSource(nullptr);
    }
    const double n = double(AState.iterations());
    const int expected = AFail ? base : base + added;
    const qint64 expectedCents = AFail ? baseCents : baseCents + addedCents;
    std::fprintf(stderr,
                 "append rows %d onto %d, %s: %d records, SUM(Importe) %.2f (expected %d, %.2f); %.0f ms, "
                 "processor %.0f ms\n",
                 added, base, AFail ? "failing at the last row" : "reading through", records, double(cents) / 100.0,
                 expected, double(expectedCents) / 100.0, took / n * 1000, cpu / n * 1000);
    AState.counters["append_ms"] = took / n * 1000;
    AState.counters["cpu_ms"] = cpu / n * 1000;
    if (failed != AFail || records != expected || cents != expectedCents)
        AState.SkipWithError("the append kept, lost or changed records");
}

} // namespace

int main(int argc, char **argv)
{
    TProcessObjects processObjects;
    benchmark::Initialize(&argc, argv);
    bool large = false;
    if (!ReadBenchSwitch(argc, argv, "--large", large))
        return 2;
    const struct {
        int Base, Added, Iterations;
        bool Large;
    } runs[] = {{1000000, 100000, 3, false}, {3000000, 100000, 2, false}, {3000000, 1000000, 1, true}};
    for (const auto &r : runs)
        if (!r.Large || large)
            benchmark::RegisterBenchmark("Append/stamps", Append)
                ->Args({r.Base, r.Added})
                ->Iterations(r.Iterations)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
    for (const int added : {10000, 100000})
        for (const bool fail : {false, true})
            benchmark::RegisterBenchmark(fail ? "AppendRows/fails" : "AppendRows/succeeds", AppendRows, fail)
                ->Args({1000000, added})
                ->Iterations(1)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
