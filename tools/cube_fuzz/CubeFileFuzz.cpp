// libFuzzer target: any bytes given to the cube reader must load or fail
// with an exception, never crash, overrun or allocate without bound. A cube
// that loads is read through (every caption of every field, every record's
// value of every field, the groups) and saved again; what it saves must load.
#include "tools/cube_fuzz/CubeReadThrough.h"
#include "tools/common/FuzzSupport.h"

#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzStartApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    TtvxCube cube;
    if (FuzzLoadCube(cube, QByteArray(reinterpret_cast<const char *>(data), qsizetype(size))))
        FuzzReadThrough(cube);
    return 0;
}
