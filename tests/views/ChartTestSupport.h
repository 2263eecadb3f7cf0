#pragma once
// The chart tests' fixture: six sales records in a real cube, a slice over it and a chart.
//   Region Year Month   Size Amount Units
//   Norte  2023 Enero   10   100    1
//   Norte  2023 Febrero 20   50     2
//   Norte  2024 Enero   abc  25     3
//   Sur    2023 Enero   20   30     4
//   Sur    2024 Febrero 10   70     5
//   Oeste  2024 Enero   abc  null   6

#include "views/tvxChart.h"

#include "slice/tvxSlice.h"

#include "engine/tvxCube.h"
#include "engine/tvxDataSource.h"
#include "platform/data/CsvDataSet.h"

#include <gtest/gtest.h>
#include <memory>

struct SixSalesCube {
    std::unique_ptr<TMemDataSet> Data =
        LoadTypedCsv(QStringLiteral(QUELVA_SOURCE_DIR "/tests/views/fixtures/chart_sales.csv"));
    TtvxDBDataSet Rows;
    TtvxDataSource Source;
    TtvxCube Cube;

    SixSalesCube()
    {
        Rows.SetDataSet(Data.get());
        Source.SetDataSet(&Rows);
        Cube.SetDataSource(&Source);
        Cube.SetCubeSource(tvcs_DataSource);
    }
};

// The chart tests open the cube with a slice and an active chart on it; members go
// before the cube they listen to.
struct ChartOnSlice : ::testing::Test, SixSalesCube {
    TtvxSlice Slice;
    TtvxChart Chart;
    int Fills = 0; // OnChartFilled calls

    void SetUp() override
    {
        Slice.SetCube(&Cube);
        Cube.SetActive(true);
        ASSERT_TRUE(Cube.Active());
        Chart.resize(480, 300);
        Chart.OnChartFilled = [this](TtvxCustomChart *) { ++Fills; };
        Chart.SetSlice(&Slice);
        Chart.SetActive(true);
    }
    TtvxSliceField *F(const char *AName) { return Slice.GetSliceFieldByName(QString::fromLatin1(AName)); }
    // Rows, columns and summed measures, in one change.
    void Layout(QStringList ARows, QStringList ACols, QStringList AMeasures)
    {
        Slice.BeginUpdate();
        for (const QString &r : ARows)
            Slice.YAxisContainer()->InsertFieldAtPos(F(qPrintable(r)), Slice.YAxisContainer()->Fields()->Count());
        for (const QString &c : ACols)
            Slice.XAxisContainer()->InsertFieldAtPos(F(qPrintable(c)), Slice.XAxisContainer()->Fields()->Count());
        for (const QString &m : AMeasures)
            Slice.MeasuresContainer()->AddMeasure(F(qPrintable(m)), m, af_Sum);
        Slice.EndUpdate();
    }
    QStringList Labels(int ASeries) const
    {
        QStringList out;
        for (int i = 0; i < Chart.Series(ASeries)->Count(); ++i)
            out << Chart.Series(ASeries)->Point(i).Label;
        return out;
    }
};
