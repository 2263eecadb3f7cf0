// A second process for the query builder's tests, as the program and the
// builder are two processes on one database file:
//   builder_probe hold FILE   makes FILE (a database with the table CLIENTES)
//                             when missing, stays attached, says "held", and
//                             ends when its input does
//   builder_probe read FILE   reads FILE as the query builder does and prints
//                             the tables it found, or "error: " and why
#include "custom/brovek/BrovekWindow.h"

#include "platform/firebird/FbClient.h"
#include "platform/firebird/FbDatabase.h"
#include "platform/firebird/FbSanitizerDefaults.h"
#include "platform/rtl/Exception.h"

#include <QApplication>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <cstdio>

QUELVA_FB_SANITIZER_DEFAULTS()

namespace {

int hold(const QString &file)
{
    TFbDatabase db;
    db.DatabaseName = file;
    db.SetLoginParams(QStringLiteral("SYSDBA"), QStringLiteral("masterkey"));
    if (QFileInfo::exists(file)) {
        db.Open();
    } else {
        db.CreateDatabase();
        db.ExecuteImmediate(QStringLiteral("CREATE TABLE CLIENTES (NOMBRE VARCHAR(40))"));
    }
    std::puts("held");
    std::fflush(stdout);
    while (std::getchar() != EOF) {
    }
    db.Close();
    return 0;
}

int read(const QString &file)
{
    QTemporaryDir dir;
    const TBrovekWindow window(QStringLiteral("SYSDBA"), QStringLiteral("masterkey"), file,
                               dir.filePath(QStringLiteral("last_sql")));
    if (!window.DatabaseError().isEmpty()) {
        std::printf("error: %s\n", window.DatabaseError().toUtf8().constData());
        return 1;
    }
    const auto *tables = window.findChild<QTreeWidget *>(QStringLiteral("tables"));
    for (int i = 0; tables && i < tables->topLevelItemCount(); ++i)
        std::printf("%s\n", tables->topLevelItem(i)->text(0).toUtf8().constData());
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments().mid(1);
    if (args.size() != 2 || (args[0] != QLatin1String("hold") && args[0] != QLatin1String("read"))) {
        std::fputs("usage: builder_probe hold|read FILE\n", stderr);
        return 2;
    }
    int result = 2;
    try {
        result = args[0] == QLatin1String("hold") ? hold(args[1]) : read(args[1]);
    } catch (const Exception &e) {
        std::printf("error: %s\n", e.Message.toUtf8().constData());
        result = 1;
    }
    FbClient::Shutdown();
    return result;
}
