// Análisis Quelva: the program. It takes no arguments; its folder is
// QUELVA_HOME (or the folder of this executable) and the ERP's list of
// connections is the registry file named by QUELVA_REGISTRY (or the one in
// that folder).
#include "app/AppServices.h"
#include "app/MainWindow.h"
#include "app/QtUiPort.h"
#include "app/QuelvaApplication.h"
#include "app/StartupCheck.h"
#include "custom/CustomCubes.h"
#include "platform/firebird/FbClient.h"
#include "platform/firebird/FbSanitizerDefaults.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/ProcessObjects.h"

#include <QTimer>

namespace {

// Builds the window and runs the message loop; the exit code.
int run(TQtUiPort &ui)
{
    TAppServices app(ui);
    InstallCustomCubes(app.State(), app.Forms(), app.Cubes(), app.Commands());
    TMainWindow window(app);
    window.showMaximized();
    // Once the window is up: what could not be read at start.
    QTimer::singleShot(0, &window, [&app] { ReportStartupFaults(app.State()); });
    return QApplication::exec();
}

} // namespace

int main(int argc, char **argv)
{
    TQtUiPort ui;
    TQuelvaApplication app(argc, argv, ui);
    TProcessObjects processObjects; // freed after the window, before the application
    QApplication::setApplicationName(QStringLiteral("quelva"));
    QApplication::setApplicationDisplayName(QStringLiteral("Análisis Quelva"));
    int result = 1;
    // A start that fails says why and ends the program cleanly.
    const QString cannotStart = QStringLiteral("Análisis Quelva no puede iniciar.\r");
    try {
        result = run(ui);
    } catch (const Exception &e) {
        ui.Error(cannotStart + e.Message);
    } catch (const std::exception &e) {
        ui.Error(cannotStart + QString::fromUtf8(e.what()));
    }
    // Its connections closed, the Firebird client stops before the process
    // ends, so none of its threads is still ending during the exit.
    FbClient::Shutdown();
    return result;
}

// In the sanitizer builds: what loading the Firebird client needs of them.
QUELVA_FB_SANITIZER_DEFAULTS()
