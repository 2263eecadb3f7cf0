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
#include "../slice/SliceLayoutBuilder.h"

#include "tools/common/CsvCube.h"

#include "slice/tvxSlice.h"

#include <gtest/gtest.h>

// The six records as a cube, opened by Open (after the views that watch it are attached).
struct SixSalesCube {
    TCsvCubeSource Source;
    TtvxCube Cube;
    void Open() { Source.OpenCube(Cube, QStringLiteral(QUELVA_SOURCE_DIR "/tests/views/fixtures/chart_sales.csv")); }
};

// The chart tests open the cube with a slice and an active chart on it; members go
// before the cube they listen to.
struct ChartOnSlice : ::testing::Test, SixSalesCube, TFieldByName<ChartOnSlice> {
    TtvxSlice Slice;
    TtvxChart Chart;
    int Fills = 0; // OnChartFilled calls

    void SetUp() override
    {
        Slice.SetCube(&Cube);
        Open();
        ASSERT_TRUE(Cube.Active());
        Chart.resize(480, 300);
        Chart.OnChartFilled = [this](TtvxCustomChart *) { ++Fills; };
        Chart.SetSlice(&Slice);
        Chart.SetActive(true);
    }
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
