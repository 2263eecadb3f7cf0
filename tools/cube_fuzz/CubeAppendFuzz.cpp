// libFuzzer target: any bytes appended as a cube file to a cube that holds
// records (the fuzz seed's, with its date parts) append or fail with an
// exception that leaves the cube as it was (the same bytes saved), never
// crash, overrun or allocate without bound. Bytes that a load refuses, the
// append refuses for the same reason. A cube that appended is read through
// and saved again.
#include "tools/cube_fuzz/CubeReadThrough.h"

#include "engine/tvxRes.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"
#include "tools/common/CsvCube.h"
#include "tools/common/FuzzSupport.h"

#include <cstdint>
#include <cstdio>
#include <optional>

namespace {

QByteArray *gBase = nullptr; // the seed's cube, saved plainly

QByteArray SavedPlainly(TtvxCube &cube)
{
    TMemoryStream saved;
    cube.SaveToStream(saved, TCompressionLevel::clNone);
    return saved.Bytes();
}

// Why a load refuses the bytes; nothing when it loads them.
std::optional<QString> LoadRefusal(const QByteArray &bytes)
{
    TtvxCube probe;
    TBytesStream stream(bytes);
    try {
        if (probe.LoadFromStream(&stream))
            return std::nullopt;
    } catch (const Exception &e) {
        return e.Message;
    }
    return GetResources()->Get(QStringLiteral("SUnknownCubeFormat"));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzStartApplication();
    SetFixedNow(EncodeDate(2024, 3, 5) + EncodeTime(10, 20, 30, 0)); // the groups' timestamps
    static QByteArray base;
    TCsvCubeSource source;
    TtvxCube cube;
    source.OpenCube(cube, QStringLiteral(QUELVA_SOURCE_DIR "/tools/cube_fuzz/seed.csv"));
    base = SavedPlainly(cube);
    gBase = &base;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    TtvxCube cube;
    TBytesStream baseStream(*gBase);
    cube.LoadFromStream(&baseStream);
    const QByteArray before = SavedPlainly(cube);
    const std::optional<QString> refusal = LoadRefusal(bytes);
    TBytesStream stream(bytes);
    try {
        cube.AppendFromStream(&stream);
    } catch (const Exception &e) {
        if (!cube.Active() || SavedPlainly(cube) != before)
            std::abort(); // a failed append keeps the cube as it was
        const QString told = QStringLiteral("No se anexaron los registros del cubo: ");
        if (refusal && e.Message != told + *refusal) {
            std::fprintf(stderr, "the load refused: %s\nthe append: %s\n", qPrintable(*refusal), qPrintable(e.Message));
            std::abort();
        }
        return 0;
    }
    if (refusal) {
        std::fprintf(stderr, "appended what a load refuses: %s\n", qPrintable(*refusal));
        std::abort();
    }
    if (cube.Active())
        FuzzReadThrough(cube);
    return 0;
}
