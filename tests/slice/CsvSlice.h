#pragma once

#include "slice/tvxSlice.h"

#include "engine/tvxCube.h"
#include "engine/tvxDataSource.h"
#include "platform/data/CsvDataSet.h"
#include "platform/rtl/Stream.h"

#include <QBuffer>

#include <memory>

// A cube read from a typed CSV text, open, and a slice on it; its date and time columns get
// the parts asked for (none unless asked).
struct TCsvSlice {
    std::unique_ptr<TMemDataSet> Data;
    TtvxDBDataSet Rows;
    TtvxDataSource Source;
    TtvxCube Cube;
    TtvxSlice Slice;

    explicit TCsvSlice(QByteArray ACsv, TtvxDateTypes ADateParts = {}, TtvxTimeTypes ATimeParts = {})
    {
        QBuffer device(&ACsv);
        device.open(QIODevice::ReadOnly);
        Data = LoadTypedCsv(device);
        Rows.SetDataSet(Data.get());
        Source.SetDefaultDateSplitPaths(ADateParts);
        Source.SetDefaultTimeSplitPaths(ATimeParts);
        Source.SetDataSet(&Rows);
        Cube.SetDataSource(&Source);
        Cube.SetCubeSource(tvcs_DataSource);
        Slice.SetCube(&Cube);
        Cube.SetActive(true);
    }
    ~TCsvSlice() { Slice.SetCube(nullptr); }

    TtvxSliceField *F(const char *AName) const { return Slice.GetSliceFieldByName(QString::fromLatin1(AName)); }
    QByteArray Layout(TtvxItemsForStoreWithSlice AItems = {tvxiss_Groups, tvxiss_Filters})
    {
        TMemoryStream s;
        Slice.SaveToStream(&s, AItems);
        return s.Bytes();
    }
    bool Load(const QByteArray &ALayout)
    {
        TBytesStream s(ALayout);
        return Slice.LoadFromStream(&s);
    }
};
