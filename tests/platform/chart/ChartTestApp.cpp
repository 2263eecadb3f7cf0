// One application object for the whole test program (fonts need it).
#include <QGuiApplication>
#include <gtest/gtest.h>

namespace {
class GuiAppEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        static int argc = 1;
        static char name[] = "test_platform_chart";
        static char *argv[] = {name, nullptr};
        if (!QCoreApplication::instance())
            app = new QGuiApplication(argc, argv);
    }
    QGuiApplication *app = nullptr;
};
[[maybe_unused]] auto *const env = ::testing::AddGlobalTestEnvironment(new GuiAppEnvironment);
} // namespace

// Fontconfig keeps its configuration until the process ends; that is not our leak.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig\n";
}
