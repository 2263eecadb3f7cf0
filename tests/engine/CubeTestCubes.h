#pragma once

// Small cubes built from memory datasets, shared by the filter and cube-file tests.

#include "engine/tvxCube.h"
#include "engine/tvxDataSource.h"
#include "engine/tvxStreams.h"
#include "platform/data/MemDataSet.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"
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

// The clock behind the timestamps a cube file carries, fixed while it lives.
struct FixedClock {
    FixedClock() { SetFixedNow(EncodeDate(2024, 3, 5) + EncodeTime(10, 20, 30, 0)); }
    ~FixedClock() { SetFixedNow(std::nullopt); }
};

// The bytes of a cube's file.
inline QByteArray saved(TtvxCube *ACube, TCompressionLevel ALevel, TtvxFilterManager *AFilter = nullptr)
{
    TMemoryStream m;
    ACube->SaveToStream(m, ALevel, AFilter);
    return m.Bytes();
}

// Appends a cube file's bytes; whether records were added.
inline bool appendBytes(TtvxCube *ACube, const QByteArray &ABytes)
{
    const int before = ACube->SourceHolder()->RecordsCount();
    TBytesStream s(ABytes);
    ACube->AppendFromStream(&s);
    return ACube->SourceHolder()->RecordsCount() > before;
}

// A plain cube file: the schema's fields (its "Field" elements), then the
// given field blocks, records and what follows them.
inline QByteArray cubeFile(const QByteArray &AFields, const QByteArray &ARest)
{
    const QByteArray schema = "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\"?>"
                              "<CubeFields version=\"2\"><Fields>" + AFields + "</Fields></CubeFields>";
    TMemoryStream s;
    s.WriteBuffer("MDC2MDCUB2 01.02", 16);
    StreamWriteUtf8String(s, QString());
    StreamWriteUtf8String(s, QString());
    StreamWriteInt32(s, qint32(schema.size()));
    s.WriteBuffer(schema.constData(), schema.size());
    s.WriteBuffer(ARest.constData(), ARest.size());
    return s.Bytes();
}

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
