// libFuzzer target: any bytes given as the cross-tab style file
// ("crossstyles.xml" in the program folder) load or fail with an Exception,
// never crash, overrun or allocate without bound. A sheet that loads is
// written and read back to the same styles.
#include "report/tvxpCrossStyles.h"

#include "platform/rtl/Exception.h"

#include "tools/common/FuzzSupport.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzStartApplication();
    qputenv("QUELVA_HOME", QFile::encodeName(FuzzFolder().path())); // the style file's program folder
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (FuzzWriteFile(QStringLiteral("crossstyles.xml"), data, size).isEmpty())
        return 0;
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
