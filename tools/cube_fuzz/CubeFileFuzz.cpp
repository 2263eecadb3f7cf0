// libFuzzer target: any bytes given to the cube reader must load or fail
// with an exception, never crash, overrun or allocate without bound.
#include "engine/tvxCubeFile.h"

#include <QCoreApplication>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static bool registered = [] { tvxRegisterCubeFile(); return true; }();
    (void)registered;
    TtvxCube cube;
    TBytesStream stream(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    try {
        cube.LoadFromStream(&stream);
    } catch (const Exception &) {
    }
    return 0;
}
