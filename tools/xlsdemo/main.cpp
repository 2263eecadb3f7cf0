// xlsdemo OUTDIR [--password PW]: writes the fixture workbooks (plain, styled,
// long strings, encrypted, larger than 8 MB) and a manifest of their contents.
#include "tools/xlsdemo/XlsFixtures.h"
#include "tools/common/ToolFlags.h"
#include "tools/common/ToolMain.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/ProcessObjects.h"

#include <QCoreApplication>
#include <QDir>
#include <QStringList>

#include <cstdio>

namespace {

const char kUsage[] =
    "usage: xlsdemo OUTDIR [--password PW]\n"
    "Writes the fixture workbooks (plain, styled, long strings, encrypted, larger than 8 MB)\n"
    "and a manifest of their contents into OUTDIR, made when missing.\n";

struct TOptions {
    QString Folder;
    QString Password = QStringLiteral("Contraseña 2026");
};

// False, with the reason on stderr, for a command line that names no one folder.
bool Parse(const QStringList &args, TOptions &o)
{
    QStringList folders;
    try {
        ReadToolFlags(args, 1, {{"--password", FlagInto(o.Password)}}, {}, [&](const QString &arg) {
            if (arg.startsWith(QLatin1Char('-')))
                throw Exception(QStringLiteral("unknown option %1").arg(arg));
            folders << arg;
        });
    } catch (const Exception &e) {
        std::fprintf(stderr, "xlsdemo: %s\n", qPrintable(e.Message));
        return false;
    }
    if (folders.size() != 1 || o.Password.isEmpty())
        return false;
    o.Folder = folders[0];
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (AnswerHelp(argc, argv, QLatin1String(kUsage)))
        return 0;
    QCoreApplication app(argc, argv);
    TProcessObjects processObjects;
    TOptions o;
    if (!Parse(app.arguments(), o))
        return RefuseUsage(QLatin1String(kUsage));
    return RunTool("xlsdemo", [&] {
        if (!QDir().mkpath(o.Folder))
            throw Exception(QStringLiteral("cannot create %1").arg(o.Folder));
        TXlsFixtures(o.Folder, o.Password).WriteAll();
        return 0;
    });
}
