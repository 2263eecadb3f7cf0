// A plain SELECT of a million sales lines from the embedded demo database
// (demo/make-demo --scale N, made once in the build tree) into a cube, and the
// same rows only fetched and read, so that the cube's share shows. Prints rows
// per second and the distinct values of some fields, so that a wrong shortcut
// shows. QUELVA_FB_LOAD_DB names another database with the same tables.
#include "engine/tvxCube.h"
#include "engine/tvxCubeField.h"
#include "engine/tvxDataSource.h"

#include "platform/firebird/FbClient.h"
#include "platform/firebird/FbDataSet.h"
#include "platform/firebird/FbDatabase.h"
#include "platform/firebird/FbTransaction.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <chrono>
#include <cstdio>
#include <memory>

#ifndef QUELVA_BENCH_DATA_DIR
#define QUELVA_BENCH_DATA_DIR "."
#endif

namespace {

constexpr int kRows = 1000000;
constexpr int kScale = 140; // about 1.02 million sales and point-of-sale lines

// The sales and point-of-sale lines, one row a line: two plain table scans.
const char *const kSelect =
    "SELECT FIRST 1000000 * FROM ("
    " SELECT DOCTO_VE_ID AS DOCTO_ID, ARTICULO_ID, UNIDADES, PRECIO_UNITARIO, PRECIO_TOTAL_NETO, COSTO_TOTAL"
    " FROM DOCTOS_VE_DET"
    " UNION ALL"
    " SELECT DOCTO_PV_ID, ARTICULO_ID, UNIDADES, PRECIO_UNITARIO, PRECIO_TOTAL_NETO, COSTO_TOTAL"
    " FROM DOCTOS_PV_DET)";

// The demo company's database, made the first time.
QString DemoDatabase()
{
    if (const char *given = std::getenv("QUELVA_FB_LOAD_DB"); given && *given)
        return QString::fromLocal8Bit(given);
    const QString dir = QStringLiteral(QUELVA_BENCH_DATA_DIR "/demo-%1").arg(kScale);
    const QString path = dir + QStringLiteral("/datos/EMPRESA_DEMO.fdb");
    if (!QFile::exists(path)) {
        std::fprintf(stderr, "making %s (a few minutes)\n", qPrintable(dir));
        FbClient::Get(); // the lock folder make-demo shares
        const int rc = QProcess::execute(QStringLiteral(QUELVA_SOURCE_DIR "/demo/make-demo"),
                                         {dir, QStringLiteral("--scale"), QString::number(kScale),
                                          QStringLiteral("--only-empresa")});
        if (rc != 0 || !QFile::exists(path))
            qFatal("make-demo failed");
    }
    return path;
}

struct TConnection {
    TFbDatabase Db;
    TFbTransaction Tr;

    TConnection()
    {
        Db.DatabaseName = DemoDatabase();
        Db.SetLoginParams(QStringLiteral("SYSDBA"), QStringLiteral("masterkey"));
        Db.Open();
        Tr.Database = &Db;
    }

    std::unique_ptr<TFbDataSet> Select()
    {
        auto ds = std::make_unique<TFbDataSet>();
        ds->SetDatabase(&Db);
        ds->SetTransaction(&Tr);
        ds->SetSelectSQL(QString::fromLatin1(kSelect));
        return ds;
    }
};

TConnection &Connection()
{
    static TConnection c;
    return c;
}

double Seconds(std::chrono::steady_clock::time_point AStart)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - AStart).count();
}

// The rows fetched and every column read raw, as the cube reads them.
void Fetch(benchmark::State &AState)
{
    std::vector<char> buffer(1 << 16);
    int rows = 0;
    for (auto _ : AState) {
        auto ds = Connection().Select();
        const auto t0 = std::chrono::steady_clock::now();
        ds->Open();
        rows = 0;
        for (; !ds->Eof(); ds->Next(), ++rows)
            for (int i = 0; i < ds->FieldCount(); ++i)
                ds->Fields(i)->GetData(buffer.data());
        AState.SetIterationTime(Seconds(t0));
        ds->Close();
        Connection().Tr.Commit();
    }
    if (rows != kRows)
        AState.SkipWithError("fewer rows than asked for: make the demo with a larger --scale");
    AState.counters["rows_per_s"] = benchmark::Counter(double(rows), benchmark::Counter::kIsIterationInvariantRate);
}

void CubeLoad(benchmark::State &AState)
{
    int records = 0;
    for (auto _ : AState) {
        auto ds = Connection().Select();
        TtvxDBDataSet rows;
        rows.SetDataSet(ds.get());
        TtvxDataSource source;
        source.SetDefaultDateSplitPaths({odt_Year, odt_Month, odt_Day, odt_DayOfWeek, odt_Quarter, odt_WeekNumber,
                                         odt_DayOfYear});
        source.SetDataSet(&rows);
        TtvxCube cube;
        cube.SetDataSource(&source);
        cube.SetCubeSource(tvcs_DataSource);
        const auto t0 = std::chrono::steady_clock::now();
        cube.SetActive(true);
        AState.SetIterationTime(Seconds(t0));
        records = cube.Active() ? cube.SourceHolder()->RecordsCount() : 0;
        const TtvxCubeTimeStat &took = *cube.TimeStat();
        std::fprintf(stderr, "cube: %d records (ms: open %u, rows %u, sort %u, all %u);", records, took.DBOpenTime,
                     took.DBGetDataTime + took.DBMoveTime, took.SortTime, took.FullTime);
        for (int i = 0; i < cube.Fields()->Count() && i < 6; ++i)
            std::fprintf(stderr, " %s %d", qPrintable(cube.Fields()->Field(i)->CubeFieldName()),
                         cube.Fields()->Field(i)->UniqueValues()->Count());
        std::fprintf(stderr, "\n");
        Connection().Tr.Commit();
    }
    if (records != kRows)
        AState.SkipWithError("the cube did not load every row");
    AState.counters["rows_per_s"] = benchmark::Counter(double(records), benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(Fetch)->Iterations(2)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(CubeLoad)->Iterations(2)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

