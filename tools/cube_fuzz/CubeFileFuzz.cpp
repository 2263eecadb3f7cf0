// libFuzzer target: any bytes given to the cube reader must load or fail
// with an exception, never crash, overrun or allocate without bound. A cube
// that loads is read through (every caption of every field, every record's
// value of every field, the groups) and saved again; what it saves must load.
#include "engine/tvxCubeFile.h"
#include "engine/tvxGroups.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void readFields(const TtvxFields *AFields, const TtvxSourceHolder *AHolder)
{
    for (int i = 0; i < AFields->Count(); ++i) {
        const TtvxCommonField *f = AFields->Items(i);
        for (int v = 0; v < f->UVCount(); ++v) {
            (void)f->GetCaptionValueAtIndex(v);
            (void)f->GetValueAsVariantAtIndex(v);
        }
        for (int g = 0; g < f->GroupCount(); ++g) {
            (void)f->GetGroupCaption(g);
            for (int m = 0; m < f->GetGroupUVCount(g); ++m)
                (void)f->GetUVCaptionInGroup(g, m);
        }
        for (int r = 0; r < AHolder->RecordsCount(); ++r) {
            (void)AHolder->GetUniqueValueCaption(r, f);
            (void)AHolder->GetUniqueValueAsVariant(r, f);
        }
        if (f->Fields())
            readFields(f->Fields(), AHolder);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    TtvxCube cube;
    TBytesStream stream(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    try {
        cube.LoadFromStream(&stream);
    } catch (const Exception &) {
        return 0;
    }
    if (!cube.Active())
        return 0;
    readFields(cube.Fields(), cube.SourceHolder());
    TMemoryStream saved;
    try {
        cube.SaveToStream(saved, TCompressionLevel::clNone);
    } catch (const Exception &) {
        return 0; // what no cube file can hold (a text past 65535 bytes) is refused
    }
    saved.SetPosition(0);
    TtvxCube again;
    try {
        again.LoadFromStream(&saved);
    } catch (const Exception &e) {
        std::fprintf(stderr, "a saved cube does not load: %s\n", qPrintable(e.Message));
        std::abort();
    }
    if (!again.Active() || again.SourceHolder()->RecordsCount() != cube.SourceHolder()->RecordsCount())
        std::abort();
    return 0;
}
