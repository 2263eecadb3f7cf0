// libFuzzer target: any bytes appended as a cube file to a cube that holds
// records (the fuzz seed's, with its date parts) append or fail with an
// exception that leaves the records as they were, never crash, overrun or
// allocate without bound. The cube is then read through and saved again.
#include "tools/cube_fuzz/CubeReadThrough.h"

#include "tools/common/CsvCube.h"
#include "tools/common/FuzzSupport.h"

#include <cstdint>

namespace {

QByteArray *gBase = nullptr; // the seed's cube, saved plainly

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzStartApplication();
    static QByteArray base;
    TCsvCubeSource source;
    TtvxCube cube;
    source.OpenCube(cube, QStringLiteral(QUELVA_SOURCE_DIR "/tools/cube_fuzz/seed.csv"));
    TMemoryStream saved;
    cube.SaveToStream(saved, TCompressionLevel::clNone);
    base = saved.Bytes();
    gBase = &base;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    TtvxCube cube;
    TBytesStream baseStream(*gBase);
    cube.LoadFromStream(&baseStream);
    const int before = cube.SourceHolder()->RecordsCount();
    TBytesStream stream(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    try {
        cube.AppendFromStream(&stream);
    } catch (const Exception &) {
        if (!cube.Active() || cube.SourceHolder()->RecordsCount() != before)
            std::abort(); // a failed append keeps the records
        return 0;
    }
    if (cube.Active())
        FuzzReadThrough(cube);
    return 0;
}
