/*
 * Writes a seeded 70000-record typed CSV into a temporary directory, loads it through a data set
 * and a data source into a cube, and binds a slice to that cube. The test then checks four slice
 * fields, including the year part split off the date, and asks that the bulk FillUVIndexes give
 * each record the same value index as GetUVIndexFromRec does for that record alone.
 */
#include "slice/tvxSlice.h"
#include "slice/tvxSliceField.h"

#include "engine/tvxCube.h"
#include "engine/tvxDataSource.h"
#include "platform/data/CsvDataSet.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>

namespace {
// Enough records for the value indexes to be read in several blocks: a date with its year part,
// a text with empty values, and amounts that are nearly all distinct.
struct ManyRecordsOnCube : ::testing::Test {
    static constexpr int Records = 70000;
    QTemporaryDir Dir;
    std::unique_ptr<TMemDataSet> Data;
    TtvxDBDataSet Rows;
    TtvxDataSource Source;
    TtvxCube Cube;
    TtvxSlice Slice;

    void SetUp() override
    {
        ASSERT_TRUE(Dir.isValid());
        const QString path = Dir.filePath(QStringLiteral("many.csv"));
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        // A fixed seed makes the file, and so any failure, the same on every run.
        std::mt19937 rng(7);
        QByteArray text = "Fecha:date,Nombre:string,Importe:float\n";
        for (int r = 0; r < Records; ++r) {
            // day spans 0 to 899, so years 2023 to 2025; the month is 1 to 12 and the day of month
            // 1 to 28, so every date is valid. Day 400 gives 2024-02-09.
            const int day = int(rng() % 900);
            const int name = int(rng() % 40);
            text += QByteArray::number(2023 + day / 365) + '-' + QByteArray::number(1 + day % 365 / 31).rightJustified(2, '0')
                    + '-' + QByteArray::number(1 + day % 28).rightJustified(2, '0') + ',';
            // Name 0 leaves the text empty, about one record in forty.
            if (name > 0)
                text += "N" + QByteArray::number(name);
            // Amounts run from 0.00 to 99999.99 with two decimals.
            text += ',' + QByteArray::number(double(rng() % 10000000) / 100.0, 'f', 2) + '\n';
        }
        out.write(text);
        out.close();
        Data = LoadTypedCsv(path);
        Rows.SetDataSet(Data.get());
        Source.SetDataSet(&Rows);
        // The year split is what adds the "#Year_Fecha" field read by the test.
        Source.SetDefaultDateSplitPaths(TtvxDateTypes{odt_Year});
        Cube.SetDataSource(&Source);
        Cube.SetCubeSource(tvcs_DataSource);
        Slice.SetCube(&Cube);
        Cube.SetActive(true);
        ASSERT_TRUE(Cube.Active());
    }
    // Unbinds the slice from the cube before the fixture's members are destroyed.
    void TearDown() override { Slice.SetCube(nullptr); }
};
} // namespace

TEST_F(ManyRecordsOnCube, EveryRecordsValueIndexIsTheOneReadOnItsOwn)
{
    for (const char *name : {"Fecha", "#Year_Fecha", "Nombre", "Importe"}) {
        const TtvxSliceField *f = Slice.GetSliceFieldByName(QString::fromUtf8(name));
        ASSERT_NE(f, nullptr) << name;
        // Pre-filled with -2, so any entry the bulk call leaves unwritten is counted wrong unless
        // the single-record read also gives -2.
        std::vector<qint32> all(Records, -2);
        f->FillUVIndexes(Records, all.data());
        int wrong = 0;
        for (int r = 0; r < Records; ++r)
            wrong += all[size_t(r)] != f->GetUVIndexFromRec(r) ? 1 : 0;
        EXPECT_EQ(wrong, 0) << name;
    }
}
