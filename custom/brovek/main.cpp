// Brovek.exe: the query builder of the custom-cube designer.
//   Brovek.exe USER DATABASE FILE
// The password of USER is read from the environment variable BROVEK_PASSWORD.
// The query in FILE is shown and, on "Aceptar", written back to it.
#include "custom/brovek/BrovekWindow.h"
#include "platform/rtl/ProcessObjects.h"

#include "platform/firebird/FbClient.h"
#include "platform/firebird/FbSanitizerDefaults.h"

#include <QApplication>

#include <cstdio>

QUELVA_FB_SANITIZER_DEFAULTS()

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    TProcessObjects processObjects;
    const QStringList args = QApplication::arguments().mid(1);
    if (args.size() != 3) {
        std::fputs("usage: Brovek.exe USER DATABASE FILE (password in BROVEK_PASSWORD)\n", stderr);
        return 2;
    }
    int result = 1;
    {
        TBrovekWindow window(args[0], qEnvironmentVariable("BROVEK_PASSWORD"), args[1], args[2]);
        window.show();
        result = window.exec() == QDialog::Accepted ? 0 : 1;
    }
    // No Firebird thread may still be ending while the process exits.
    FbClient::Shutdown();
    return result;
}
