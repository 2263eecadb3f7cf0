// libFuzzer target: any display picture given to FormatFloat, FormatCurr,
// FormatDateTime or Format gives a text or raises, never reads out of bounds or
// trips an assertion. The first byte picks the routine, the next eight are the
// value, the rest is the picture as UTF-8.
#include "tools/common/FuzzSupport.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"

#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzStartProcess();
    SetFormatSettingsFromLocale(QLocale(QLocale::Spanish, QLocale::Mexico));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 9)
        return 0;
    qint64 bits;
    std::memcpy(&bits, data + 1, sizeof bits);
    double value;
    std::memcpy(&value, data + 1, sizeof value);
    const QString picture = QString::fromUtf8(reinterpret_cast<const char *>(data + 9), qsizetype(size - 9));
    try {
        switch (data[0] % 4) {
        case 0:
            (void)FormatFloat(picture, value);
            break;
        case 1:
            (void)FormatCurr(picture, bits);
            break;
        case 2:
            (void)FormatDateTime(picture, value);
            break;
        default:
            // Every kind of argument a directive may meet, the value's bits as each.
            (void)Format(picture, {Variant(qint32(bits)), Variant(value), Variant(QStringLiteral("texto")),
                                   Variant::FromCurrency(bits), Variant::FromInt64(bits)});
            break;
        }
    } catch (const Exception &) {
    }
    return 0;
}
