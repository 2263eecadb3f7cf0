#pragma once

#include "engine/tvxCube.h"
#include "engine/tvxDataSource.h"
#include "platform/data/CsvDataSet.h"

#include <memory>

// The twelve sales records of the slice fixtures, a typed CSV, bound to a cube
// that is not open yet (a slice attached first sees the opening). A test
// fixture derives from it, so that its slice members go before the cube.
struct TTwelveSalesCube {
    std::unique_ptr<TMemDataSet> Data =
        LoadTypedCsv(QStringLiteral(QUELVA_SOURCE_DIR "/tests/slice/fixtures/twelve_sales.csv"));
    TtvxDBDataSet Rows;
    TtvxDataSource Source;
    TtvxCube Cube;

    TTwelveSalesCube()
    {
        Rows.SetDataSet(Data.get());
        Source.SetDataSet(&Rows);
        Cube.SetDataSource(&Source);
        Cube.SetCubeSource(tvcs_DataSource);
    }
};
