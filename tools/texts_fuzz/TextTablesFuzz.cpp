// libFuzzer target: any bytes given to the text-table loader, as XML or as
// key=text lines, load or fail with an Exception, never crash, overrun or
// allocate without bound; lookups then answer a text.
#include "engine/tvxRes.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/Stream.h"

#include "tools/common/FuzzSupport.h"

#include <cstdint>

namespace {

TtvxResources *gTexts = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzStartApplication();
    static TtvxResources texts;
    gTexts = &texts;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    gTexts->Clear();
    try {
        TBytesStream stream(bytes);
        gTexts->LoadFromStream(stream);
    } catch (const Exception &) {
    }
    gTexts->AddStrings(QString::fromUtf8(bytes));
    for (const char *key : {"SOkBtn", "sQuarter_2", "sNULL", "SUnknownCubeFormat", "!"})
        (void)gTexts->Get(QLatin1String(key));
    (void)gTexts->IndexOfKey(QStringLiteral("sTrue"));
    return 0;
}
