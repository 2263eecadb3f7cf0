// One application object for the whole test program, with a fixed style and font.
#include <QApplication>
#include <QFont>
#include <QStyleFactory>
#include <gtest/gtest.h>

namespace {
class WidgetAppEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        static int argc = 1;
        static char name[] = "test_platform_widgets";
        static char *argv[] = {name, nullptr};
        if (!QCoreApplication::instance()) {
            new QApplication(argc, argv);
            QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
            QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 8));
        }
    }
};
[[maybe_unused]] auto *const env = ::testing::AddGlobalTestEnvironment(new WidgetAppEnvironment);
} // namespace

// Fontconfig keeps its configuration until the process ends; that is not our leak.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig\n";
}
