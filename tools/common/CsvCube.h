#pragma once

// The rows of a typed CSV as the source of a cube, with the program's default
// date and time parts (every date part, hour and minute). Declare it before the
// cube it feeds: the cube reads through it while it is open.

#include "engine/tvxCube.h"
#include "engine/tvxDataSource.h"

#include "platform/data/CsvDataSet.h"

#include <memory>

class TCsvCubeSource {
public:
    // Loads the CSV (raising on a bad file) and opens the cube on it.
    void OpenCube(TtvxCube &cube, const QString &csvPath)
    {
        data_ = LoadTypedCsv(csvPath);
        rows_.SetDataSet(data_.get());
        source_.SetDefaultDateSplitPaths({odt_Year, odt_Month, odt_Day, odt_DayOfWeek, odt_Quarter,
                                          odt_WeekNumber, odt_DayOfYear});
        source_.SetDefaultTimeSplitPaths({ott_Hour, ott_Minute});
        source_.SetDataSet(&rows_);
        cube.SetDataSource(&source_);
        cube.SetCubeSource(tvcs_DataSource);
        cube.SetActive(true);
    }

private:
    std::unique_ptr<TMemDataSet> data_;
    TtvxDBDataSet rows_;
    TtvxDataSource source_;
};
