// One application object for a test program of widgets (fonts and widgets need it).
#include "platform/firebird/FbSanitizerDefaults.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace {
class TAppEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        static int argc = 1;
        static char name[] = "quelva_tests";
        static char *argv[] = {name, nullptr};
        if (!QCoreApplication::instance())
            new QApplication(argc, argv);
    }
};
[[maybe_unused]] auto *const kEnv = ::testing::AddGlobalTestEnvironment(new TAppEnvironment);
} // namespace

// Fontconfig keeps its configuration until the process ends; that is not our leak.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig\n";
}

// Qt's image plugins open libjpeg at run time, and JPEG images drawn or
// written give it thread-local storage in the main thread: a dynamic TLS
// block, which the sanitizer's runtime misreads as the Firebird client's
// (FbSanitizerDefaults.h), so such programs leave it untracked too.
extern "C" const char *__asan_default_options()
{
    return QUELVA_FB_ASAN_OPTIONS;
}
