// Scrolling the slice grid: a slice of 1,000,000 records with 50,000 rows (two row fields of
// 50 and 1,000 values, every pair present) and 12 columns, shown in a 1920 x 1080 grid
// offscreen. Each iteration scrolls down by a screenful and repaints the whole grid, as a
// frame does; a frame has 16 ms.
#include "views/tvxSliceGrid.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>

#include <chrono>
#include <memory>
#include <random>
#include <vector>

namespace {

// A field over a column of value indexes; its values are the indexes.
class TIndexField : public TtvxSliceField {
public:
    TIndexField(TtvxSlice *ASlice, QString AName, int AValueCount, const std::vector<qint32> *AColumn)
        : TtvxSliceField(ASlice), FName(std::move(AName)), FCount(AValueCount), FColumn(AColumn)
    {
    }
    QString FieldName() const override { return FName; }
    int UVCount() const override { return FCount; }
    QString GetUVCaption(int v) const override { return QStringLiteral("Member %1").arg(v); }
    Variant GetUVValue(int v) const override { return Variant(v); }
    int GetUVIndexFromRec(int r) const override { return (*FColumn)[size_t(r)]; }

private:
    QString FName;
    int FCount;
    const std::vector<qint32> *FColumn;  // not owned
};

// Record r has the row pair r mod 50,000, so that every pair is present.
class TRowsSource : public TtvxSliceSource {
public:
    explicit TRowsSource(int ARecords) : FRecords(ARecords)
    {
        std::mt19937 rng(11);
        for (auto &c : FColumns)
            c.resize(size_t(ARecords));
        for (int r = 0; r < ARecords; ++r) {
            FColumns[0][size_t(r)] = (r % 50000) / 1000;
            FColumns[1][size_t(r)] = r % 1000;
            FColumns[2][size_t(r)] = qint32(rng() % 12u);
            FColumns[3][size_t(r)] = qint32(rng() % 1000u);
        }
    }
    bool Active() const override { return true; }
    int RecordCount() const override { return FRecords; }
    int GoodRecordCount() const override { return FRecords; }
    int GetGoodIndex(int r) const override { return r; }
    int GetAbsoluteIndex(int g) const override { return g; }
    void AddSliceFields(TtvxSlice *ASlice, TtvxSliceFields *AFields) override
    {
        const char *names[4] = {"Region", "Customer", "Month", "Amount"};
        const int counts[4] = {50, 1000, 12, 1000};
        for (int f = 0; f < 4; ++f)
            AFields->AddField(std::make_unique<TIndexField>(ASlice, QString::fromLatin1(names[f]), counts[f], &FColumns[f]));
    }

private:
    int FRecords;
    std::vector<qint32> FColumns[4];
};

QApplication &App()
{
    static int argc = 1;
    static char name[] = "grid_repaint";
    static char *argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(argc, argv);
    return app;
}

void ScrollAndRepaint(benchmark::State &state)
{
    App();
    TRowsSource source(1000000);
    TtvxSlice slice;
    slice.SetSource(&source);
    auto f = [&](const char *n) { return slice.GetSliceFieldByName(QString::fromLatin1(n)); };
    slice.BeginUpdate();
    slice.YAxisContainer()->InsertFieldAtPos(f("Region"), 0);
    slice.YAxisContainer()->InsertFieldAtPos(f("Customer"), 1);
    slice.XAxisContainer()->InsertFieldAtPos(f("Month"), 0);
    slice.MeasuresContainer()->AddMeasure(f("Amount"), QStringLiteral("Amount"), af_Sum);
    slice.EndUpdate();

    TtvxSliceGrid grid;
    grid.resize(1920, 1080);
    grid.SetSlice(&slice);
    grid.show();
    QImage frame(grid.size(), QImage::Format_RGB32);
    grid.render(&frame);
    TtvxSliceDataZone *data = grid.DataZone();
    const int page = std::max(1, data->LastVisibleRow() - data->FirstVisibleRow());
    int row = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        row = row + page < slice.RowCount() - page ? row + page : 0;
        data->SetFirstVisibleRowValue(row);
        grid.render(&frame);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["rows"] = slice.RowCount();
    grid.SetSlice(nullptr);
}

BENCHMARK(ScrollAndRepaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);

} // namespace
