// libFuzzer target: any bytes given to the typed CSV reader load or fail with an
// Exception, never crash, overrun or allocate without bound; and the reader
// agrees with itself: read whole or in three parts at once, a text gives the
// same columns and cells, or the same error.
#include "platform/data/CsvDataSet.h"

#include "platform/rtl/Variant.h"

#include "tools/common/FuzzSupport.h"

#include <QBuffer>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// The columns and every cell as text (with its type), or the error's message.
QString ReadAll(const QByteArray &bytes, int parts)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    TMemDataSet data;
    try {
        LoadTypedCsvInto(data, buffer, parts);
        data.Open();
    } catch (const Exception &e) {
        return QStringLiteral("error: ") + e.Message;
    }
    QString out;
    for (int f = 0; f < data.FieldCount(); ++f)
        out += data.Fields(f)->FieldName() + QLatin1Char(':') + QString::number(int(data.Fields(f)->DataType())) +
               QLatin1Char(',');
    for (data.First(); !data.Eof(); data.Next()) {
        out += QLatin1Char('\n');
        for (int f = 0; f < data.FieldCount(); ++f) {
            const Variant v = data.Fields(f)->Value();
            out += QString::number(int(v.VarType())) + QLatin1Char('=') + VarToStr(v) + QLatin1Char('|');
        }
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzStartApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString whole = ReadAll(bytes, 1);
    const QString parts = ReadAll(bytes, 3);
    if (whole != parts) {
        std::fprintf(stderr, "read whole:\n%s\nread in parts:\n%s\n", qPrintable(whole), qPrintable(parts));
        std::abort();
    }
    return 0;
}
