// libFuzzer target: any bytes given to a slice as its layout (XML of either
// version or the legacy binary form) must load or fail with an exception that
// leaves the slice usable, never crash, overrun or allocate without bound.
#include "tools/common/CsvCube.h"
#include "tools/common/FuzzSupport.h"

#include "slice/tvxSlice.h"

#include "platform/rtl/Stream.h"

#include <cstdint>

namespace {

// The twelve sales records, loaded once; each input gets a fresh slice on them.
struct TSales {
    TCsvCubeSource Source;
    TtvxCube Cube;
    TSales() { Source.OpenCube(Cube, QStringLiteral(QUELVA_SOURCE_DIR "/tests/slice/fixtures/twelve_sales.csv")); }
};

TSales *gSales = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzStartApplication();
    static TSales loaded;
    gSales = &loaded;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    {
        TtvxSlice slice;
        slice.SetCube(&gSales->Cube);
        TBytesStream stream(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
        try {
            slice.LoadFromStream(&stream);
        } catch (const Exception &) {
        }
        // Whatever happened, the slice takes a change and rebuilds.
        slice.SetHideRowZeros(!slice.HideRowZeros());
    }
    gSales->Cube.ClearGroups(); // a layout may have replaced them
    return 0;
}
