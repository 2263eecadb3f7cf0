// Análisis Quelva: the program. It takes no arguments; its folder is
// QUELVA_HOME (or the folder of this executable) and the ERP's list of
// connections is the registry file named by QUELVA_REGISTRY (or the one in
// that folder).
#include "app/Form1.h"
#include "app/MainWindow.h"
#include "app/QtUiPort.h"
#include "custom/CustomCubes.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("quelva"));
    QApplication::setApplicationDisplayName(QStringLiteral("Análisis Quelva"));
    TQtUiPort ui;
    TForm1 form(ui);
    InstallCustomCubes(form);
    TMainWindow window(form);
    window.showMaximized();
    return QApplication::exec();
}

// In the sanitizer builds: the Firebird client keeps threads and caches that
// live until the process ends, and the leak checker's pass at exit crashes on them.
extern "C" const char *__asan_default_options()
{
    return "detect_leaks=0";
}
