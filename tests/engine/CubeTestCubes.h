#pragma once

// Small cubes built from memory datasets, shared by the filter and cube-file tests.

#include "engine/tvxCube.h"
#include "engine/tvxDataSource.h"
#include "platform/data/MemDataSet.h"
#include "platform/rtl/Stream.h"

#include <memory>
#include <vector>

struct TestCube {
    std::unique_ptr<TMemDataSet> Data = std::make_unique<TMemDataSet>();
    std::unique_ptr<TtvxDBDataSet> Rows = std::make_unique<TtvxDBDataSet>();
    std::unique_ptr<TtvxDataSource> Source = std::make_unique<TtvxDataSource>();
    std::unique_ptr<TtvxCube> Cube = std::make_unique<TtvxCube>();

    // Loads the cube from the dataset as it stands.
    void Open()
    {
        Rows->SetDataSet(Data.get());
        Source->SetDataSet(Rows.get());
        Cube->SetDataSource(Source.get());
        Cube->SetCubeSource(tvcs_DataSource);
        Cube->SetActive(true);
    }
};

// Ten records: K = 0..9, G = K mod 2 (both integer).
inline std::unique_ptr<TestCube> tenRecords()
{
    auto t = std::make_unique<TestCube>();
    t->Data->AddField(QStringLiteral("K"), ftInteger);
    t->Data->AddField(QStringLiteral("G"), ftInteger);
    for (int k = 0; k < 10; ++k)
        t->Data->AppendRecord({Variant(k), Variant(k % 2)});
    t->Open();
    return t;
}
