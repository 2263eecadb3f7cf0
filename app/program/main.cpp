// Análisis Quelva: the program. It takes no arguments; its folder is
// QUELVA_HOME (or the folder of this executable) and the ERP's list of
// connections is the registry file named by QUELVA_REGISTRY (or the one in
// that folder).
#include "app/Form1.h"
#include "app/MainWindow.h"
#include "app/QtUiPort.h"
#include "custom/CustomCubes.h"
#include "platform/firebird/FbClient.h"
#include "platform/firebird/FbSanitizerDefaults.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("quelva"));
    QApplication::setApplicationDisplayName(QStringLiteral("Análisis Quelva"));
    int result = 0;
    {
        TQtUiPort ui;
        TForm1 form(ui);
        InstallCustomCubes(form);
        TMainWindow window(form);
        window.showMaximized();
        result = QApplication::exec();
    }
    // Its connections closed, the Firebird client stops before the process
    // ends, so none of its threads is still ending during the exit.
    FbClient::Shutdown();
    return result;
}

// In the sanitizer builds: what loading the Firebird client needs of them.
QUELVA_FB_SANITIZER_DEFAULTS()
