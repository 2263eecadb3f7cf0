// One application object for the whole test program: fixed style, font and themes.
#include "views/tvxPainterLooks.h"

#include <QApplication>
#include <QFont>
#include <QStyleFactory>
#include <gtest/gtest.h>

namespace {
class ViewsAppEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        static int argc = 1;
        static char name[] = "test_views";
        static char *argv[] = {name, nullptr};
        if (!QCoreApplication::instance()) {
            new QApplication(argc, argv);
            QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
            QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 8));
        }
        SetThemesEnabled(true);
    }
};
[[maybe_unused]] auto *const env = ::testing::AddGlobalTestEnvironment(new ViewsAppEnvironment);
} // namespace

// Fontconfig keeps its configuration until the process ends; that is not our leak.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig\n";
}
