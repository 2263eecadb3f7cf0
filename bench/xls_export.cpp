// The raw records of a cube of numbers as an Excel 97-2003 workbook beside the HTML
// table of the same records: 20 float fields at 6,553 and 65,535 records (the most a
// sheet holds below its header row). Each export goes to a file in a temporary folder,
// as the toolbar's export writes it. Each size prints the time by the wall clock and by
// the processor, the time per record, and the process's peak resident memory during the
// export (the cube it holds included, as a user's machine sees it); at the end the
// workbook's time and peak beside the HTML's at each size.
// The CSVs come from a seeded generator and are written once into the build tree.
#include "tools/common/CsvCube.h"

#include "export/tvxBIFFExport.h"
#include "export/tvxHTMLExport.h"
#include "views/tvxGridStyles.h"

#include "platform/rtl/ProcessObjects.h"

#include "bench/bench_data.h"
#include "bench/bench_memory.h"
#include "bench/bench_run.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <malloc.h>

namespace {

constexpr int kFields = 20;

// --- the data ---

// ARecords records of kFields floats with two decimals, written once into the build tree.
QString NumbersCsv(int ARecords)
{
    const QString path = QStringLiteral(QUELVA_BENCH_DATA_DIR "/xls_numbers_%1.csv").arg(ARecords);
    qint64 records = 0;
    return KeptDataFile(path, ".records", records, [&] {
        std::mt19937_64 rng(20250601);
        TBenchDataWriter out(path);
        std::string &buf = out.Text();
        for (int f = 0; f < kFields; ++f)
            buf += (f ? ",N" : "N") + std::to_string(f + 1) + ":float";
        buf += '\n';
        for (int r = 0; r < ARecords; ++r) {
            for (int f = 0; f < kFields; ++f) {
                if (f)
                    buf += ',';
                buf += std::to_string(double(rng() % 100000000) / 100.0);
            }
            buf += '\n';
            out.WriteWhenLarge();
        }
        out.Finish();
        return qint64(ARecords);
    });
}

// --- the export ---

struct TExportFigures {
    double Seconds = 0, CpuSeconds = 0;
    size_t PeakBytes = 0, FileBytes = 0;
};

std::map<std::pair<int, bool>, TExportFigures> gFigures; // by records and workbook-or-not

// range(0): records; range(1): 1 for the workbook, 0 for the HTML table.
void ExportRecords(benchmark::State &AState)
{
    const bool workbook = AState.range(1) != 0;
    const int records = int(AState.range(0));
    TCsvCubeSource source;
    TtvxCube cube;
    source.OpenCube(cube, NumbersCsv(records));
    QTemporaryDir dir;
    const QString file = dir.filePath(workbook ? QStringLiteral("records.xls") : QStringLiteral("records.html"));
    const auto styles = TtvxCustomThemeStyles::Create<TtvxCustomGridStyles>(nullptr);
    TExportFigures figures;
    for (auto _ : AState) {
        std::unique_ptr<TtvxCustomExportFilter> filter;
        if (workbook)
            filter = std::make_unique<TtvxBIFFExport>(TtvxNoRegister{});
        else
            filter = std::make_unique<TtvxHTMLExport>(TtvxNoRegister{});
        filter->SetShowDialog(false);
        filter->SetFileName(file);
        filter->SetCube(&cube);
        filter->SetStyles(styles.get());
        malloc_trim(0);
        ResetPeak();
        const Clock::time_point t0 = Clock::now();
        const double c0 = CpuSeconds();
        filter->PerformExport();
        figures.Seconds = Seconds(t0);
        figures.CpuSeconds = CpuSeconds() - c0;
        AState.SetIterationTime(figures.Seconds);
        size_t rss, peak;
        MemoryNow(rss, peak);
        figures.PeakBytes = peak;
        figures.FileBytes = size_t(QFileInfo(file).size());
        if (figures.FileBytes == 0)
            AState.SkipWithError("nothing was written");
    }
    gFigures[{records, workbook}] = figures;
    AState.counters["records"] = records;
    AState.counters["file_MB"] = double(figures.FileBytes) / 1e6;
    AState.counters["us_per_record"] = figures.Seconds * 1e6 / records;
    AState.counters["cpu_us_per_record"] = figures.CpuSeconds * 1e6 / records;
    AState.counters["peak_MB"] = double(figures.PeakBytes) / 1e6;
}

// The workbook's time and peak beside the HTML's, size by size.
void PrintSummary()
{
    std::printf("the workbook beside the HTML of the same records:\n");
    for (const auto &[key, xls] : gFigures) {
        const auto html = gFigures.find({key.first, false});
        if (!key.second || html == gFigures.end())
            continue;
        const TExportFigures &h = html->second;
        std::printf("%6d records: time %.2f s / %.2f s (%.2fx), processor %.2f s / %.2f s (%.2fx), "
                    "peak %.0f MB / %.0f MB (%.2fx)\n",
                    key.first, xls.Seconds, h.Seconds, xls.Seconds / h.Seconds, xls.CpuSeconds, h.CpuSeconds,
                    xls.CpuSeconds / h.CpuSeconds, double(xls.PeakBytes) / 1e6, double(h.PeakBytes) / 1e6,
                    double(xls.PeakBytes) / double(h.PeakBytes));
    }
}

} // namespace

// Each size's HTML table first, then its workbook.
BENCHMARK(ExportRecords)
    ->ArgNames({"records", "xls"})
    ->Args({6553, 0})
    ->Args({6553, 1})
    ->Args({65535, 0})
    ->Args({65535, 1})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    TProcessObjects processObjects;
    return RunBenchmarks(argc, argv, PrintSummary);
}
