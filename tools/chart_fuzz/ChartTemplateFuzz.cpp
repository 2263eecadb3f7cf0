// libFuzzer target: any bytes given to the chart template reader (XML or the
// older binary form) must load or fail with an exception, never crash, overrun
// or allocate without bound.
#include "views/tvxChart.h"

#include "platform/rtl/Stream.h"
#include "platform/rtl/ProcessObjects.h"

#include <QApplication>

#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "chart_template_fuzz";
    static char *argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    static TProcessObjects processObjects;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    TtvxChart chart;
    TBytesStream stream(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    try {
        chart.LoadFromStream(stream);
    } catch (const Exception &) {
    }
    return 0;
}

// Fontconfig keeps its configuration until the process ends; that is not our leak.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig\n";
}
