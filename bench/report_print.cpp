// Printing a long pivot: Cliente by Zona with SUM(Importe), through the shipped grid
// template and the main window's grid provider (measured sizes, grid colours), as the
// print button prints it. Runs at 20,000, 80,000 and 200,000 customers, one row each.
// The sales look like the ERP's: five records a customer on average, most of them on
// a few customers, a time stamp to the second, names of 30 to 90 characters, 3 % of
// records without a zone and 2 % without an amount. The CSVs come from a seeded
// generator and are written once into the build tree.
// Each size prints the time of preparing the pages (the report engine's run that the
// preview and the printer wait for), the time per page by the wall clock and by the
// processor (which a loaded machine disturbs less), and the memory the print took at its
// peak beside what it holds after (per row, too); at the end the cost of a page and the
// peak per row at each size beside those at the smallest.
#include "tools/common/CsvCube.h"
#include "tools/common/SliceFlags.h"
#include "tools/common/ToolProviders.h"

#include "report/tvxpRegistration.h"

#include "platform/report/Report.h"
#include "platform/rtl/ProcessObjects.h"

#include "bench/bench_data.h"
#include "bench/bench_memory.h"
#include "bench/bench_run.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDateTime>

#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <malloc.h>

#ifndef QUELVA_SOURCE_DIR
#define QUELVA_SOURCE_DIR "."
#endif

namespace {

// --- the data ---

const char *const kZonas[] = {"Centro", "Norte", "Sur", "Bajío", "Occidente", "Sureste", "Noreste", "Pacífico"};
// Most sales fall on the first zones.
const int kZonaWeights[] = {30, 22, 15, 10, 9, 7, 4, 3};

const char *const kKinds[] = {"Distribuidora", "Comercializadora", "Abarrotes", "Ferretería", "Farmacia",
                              "Materiales para Construcción", "Papelería", "Refaccionaria"};
const char *const kPlaces[] = {"del Noroeste", "de Occidente", "San Juan", "La Esperanza", "Hermanos Gutiérrez",
                               "y Asociados del Centro de la República", "El Porvenir", "Santa María de Guadalupe"};
const char *const kForms[] = {"S.A. de C.V.", "S. de R.L. de C.V.", "", "S.C."};

// Customer c's name: 30 to 90 characters, unique by its number.
std::string CustomerName(int c)
{
    char name[160];
    std::snprintf(name, sizeof name, "%s %s %s %06d", kKinds[c % 8], kPlaces[(c / 8) % 8], kForms[(c / 64) % 4], c);
    return name;
}

// Writes the sales of ACustomers customers: each has one sale, the other four in five
// go to customers drawn with a strong skew (the first hundredth takes half of them).
// Answers the number of records.
qint64 WriteSalesCsv(const QString &APath, int ACustomers)
{
    std::mt19937_64 rng(20240711);
    std::discrete_distribution<int> zona(std::begin(kZonaWeights), std::end(kZonaWeights));
    TBenchDataWriter out(APath);
    std::string &buf = out.Text();
    buf = "Cliente:string(100),Zona:string,Fecha:timestamp,Importe:float\n";
    const QDateTime first(QDate(2023, 1, 1), QTime(0, 0));
    const int records = ACustomers * 5;
    for (int i = 0; i < records; ++i) {
        int customer = i;
        if (i >= ACustomers) {
            const double u = double(rng() % 1000000) / 1e6;
            customer = int(double(ACustomers) * u * u * u * u * u * u * u * u * u * u) % ACustomers;
        }
        const QDateTime stamp = first.addSecs(qint64(rng() % (730u * 86400u)));
        char line[256];
        const bool noZona = rng() % 100 < 3, noImporte = rng() % 100 < 2;
        const int n = std::snprintf(line, sizeof line, "\"%s\",%s,%s,", CustomerName(customer).c_str(),
                                    noZona ? "" : kZonas[zona(rng)],
                                    stamp.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")).toUtf8().constData());
        buf.append(line, size_t(n));
        if (!noImporte)
            buf += std::to_string(double(rng() % 5000000) / 100.0);
        buf += '\n';
        out.WriteWhenLarge();
    }
    out.Finish();
    return records;
}

QString SalesCsv(int ACustomers)
{
    const QString path = QStringLiteral(QUELVA_BENCH_DATA_DIR "/print_sales_%1.csv").arg(ACustomers);
    qint64 records = 0;
    return KeptDataFile(path, ".records", records, [&] { return WriteSalesCsv(path, ACustomers); });
}

// --- the print ---

struct TPrintFigures {
    int Rows = 0, Pages = 0;
    double Seconds = 0, CpuSeconds = 0;
    size_t PeakBytes = 0, HeldBytes = 0;
};

std::map<int, TPrintFigures> gFigures; // by customers, for the summary

void PrintPivot(benchmark::State &AState)
{
    const int customers = int(AState.range(0));
    TCsvCubeSource source;
    TtvxCube cube;
    source.OpenCube(cube, SalesCsv(customers));
    TtvxSlice slice;
    slice.SetCube(&cube);
    TSliceFlags flags;
    flags.Rows = {QStringLiteral("Cliente")};
    flags.Cols = {QStringLiteral("Zona")};
    flags.Measures = {QStringLiteral("Importe:sum")};
    LayOutFlagSlice(slice, flags);
    PlaceMeasuresForPrinting(slice);
    TToolProviders providers(&slice);
    TPrintFigures figures;
    figures.Rows = slice.RowCount();
    for (auto _ : AState) {
        auto report = std::make_unique<TrpxReport>();
        report->LoadFromFile(QStringLiteral(QUELVA_SOURCE_DIR "/resources/Reportes/RepGrid.rp3"));
        report->SetVariable(QStringLiteral("CUBO"), QStringLiteral("'Ventas por cliente'"));
        malloc_trim(0);
        size_t rss0, peak0;
        MemoryNow(rss0, peak0);
        ResetPeak();
        const Clock::time_point t0 = Clock::now();
        const double c0 = CpuSeconds();
        if (!report->Prepare())
            AState.SkipWithError("the report did not prepare");
        const double took = Seconds(t0);
        figures.CpuSeconds = CpuSeconds() - c0;
        AState.SetIterationTime(took);
        size_t rss1, peak1;
        MemoryNow(rss1, peak1);
        figures.Pages = report->PreparedPages().Count();
        figures.Seconds = took;
        figures.PeakBytes = peak1 > rss0 ? peak1 - rss0 : 0;
        figures.HeldBytes = rss1 > rss0 ? rss1 - rss0 : 0;
    }
    gFigures[customers] = figures;
    AState.counters["rows"] = figures.Rows;
    AState.counters["pages"] = figures.Pages;
    AState.counters["ms_per_page"] = figures.Seconds * 1000 / std::max(1, figures.Pages);
    AState.counters["cpu_ms_per_page"] = figures.CpuSeconds * 1000 / std::max(1, figures.Pages);
    AState.counters["peak_MB"] = double(figures.PeakBytes) / 1e6;
    AState.counters["held_MB"] = double(figures.HeldBytes) / 1e6;
    AState.counters["peak_KB_per_row"] = double(figures.PeakBytes) / 1e3 / std::max(1, figures.Rows);
}

// The cost of a page and the peak memory per row at each size, beside those at the smallest.
void PrintSummary()
{
    if (gFigures.empty())
        return;
    const TPrintFigures &base = gFigures.begin()->second;
    const auto perPage = [](const TPrintFigures &f, double ASeconds) { return ASeconds * 1000 / std::max(1, f.Pages); };
    const auto perRow = [](const TPrintFigures &f) { return double(f.PeakBytes) / 1e3 / std::max(1, f.Rows); };
    std::printf("a page's cost and the peak memory of a row, beside the %d-row print:\n", base.Rows);
    for (const auto &[customers, f] : gFigures) {
        const double wall = perPage(f, f.Seconds), cpu = perPage(f, f.CpuSeconds);
        std::printf("%7d rows, %5d pages: %6.2f ms a page (%.2fx), processor %6.2f ms (%.2fx), "
                    "peak %5.2f KB a row (%.2fx)\n",
                    f.Rows, f.Pages, wall, wall / perPage(base, base.Seconds), cpu, cpu / perPage(base, base.CpuSeconds),
                    perRow(f), perRow(f) / perRow(base));
    }
}

} // namespace

BENCHMARK(PrintPivot)->Arg(20000)->Arg(80000)->Arg(200000)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TProcessObjects processObjects;
    tvxpRegisterReportObjects();
    return RunBenchmarks(argc, argv, PrintSummary);
}
