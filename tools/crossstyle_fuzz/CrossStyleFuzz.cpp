// libFuzzer target: any bytes given as the cross-tab style file
// ("crossstyles.xml" in the program folder) load or fail with an Exception,
// never crash, overrun or allocate without bound. A sheet that loads is
// written and read back to the same styles.
#include "export/report/tvxpCrossStyles.h"

#include "platform/rtl/Exception.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

QTemporaryDir *gDir = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    static int argc = 1;
    static char name[] = "crossstyle_fuzz";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static QTemporaryDir dir;
    gDir = &dir;
    qputenv("QUELVA_HOME", QFile::encodeName(dir.path())); // the style file's program folder
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    {
        QFile f(QDir(gDir->path()).filePath(QStringLiteral("crossstyles.xml")));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    TrpxStyles sheet;
    try {
        tvxpLoadCrossStyles(sheet);
    } catch (const Exception &) {
        return 0;
    }
    TrpxStyles back;
    try {
        back.LoadFromXml(sheet.SaveToXml());
    } catch (const Exception &e) {
        std::fprintf(stderr, "a saved style sheet does not load: %s\n", qPrintable(e.Message));
        std::abort();
    }
    if (back.Count() != sheet.Count())
        std::abort();
    return 0;
}
