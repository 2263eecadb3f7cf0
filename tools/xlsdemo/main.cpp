// xlsdemo OUTDIR [--password PW]: writes the fixture workbooks (plain, styled,
// long strings, encrypted, larger than 8 MB) and a manifest of their contents.
#include "tools/xlsdemo/XlsFixtures.h"

#include "platform/rtl/Exception.h"

#include <QCoreApplication>
#include <QDir>
#include <QStringList>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QString password = QStringLiteral("Contraseña 2026");
    const int at = int(args.indexOf(QStringLiteral("--password")));
    if (at >= 0) {
        if (at + 1 >= args.size()) {
            std::fprintf(stderr, "--password needs a value\n");
            return 2;
        }
        password = args.at(at + 1);
        args.remove(at, 2);
    }
    if (args.size() != 1 || password.isEmpty()) {
        std::fprintf(stderr, "usage: xlsdemo OUTDIR [--password PW]\n");
        return 2;
    }
    if (!QDir().mkpath(args.at(0))) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(args.at(0)));
        return 1;
    }
    try {
        XlsFixtures(args.at(0), password).WriteAll();
    } catch (const Exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
