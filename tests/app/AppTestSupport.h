#pragma once
// Demo databases and program folders for the tests of the program.

#include "platform/firebird/FbDatabase.h"
#include "platform/rtl/DateTime.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTime>
#include <QVariant>

#include <optional>

// The folder demo/make-demo built once (for the sources of the generator):
// DIR/datos and DIR/home, with data up to DemoLastDay(). Empty when make-demo
// failed. The full demo adds the branch and the marketing databases to the
// company. A character set names the company's default one (make-demo
// --charset) instead of the ERP's ISO8859_1; it makes no full demo.
QString DemoTemplateFolder(bool full = false, const QString &charset = QString());

// The last day of the demo's data, whatever the machine's date.
QDate DemoLastDay();

// The program's clock set on the demo's last day at `time` while it lives;
// the clock it found comes back when it goes.
class TDemoClock {
public:
    explicit TDemoClock(QTime time = QTime(12, 0));
    ~TDemoClock();
    TDemoClock(const TDemoClock &) = delete;
    TDemoClock &operator=(const TDemoClock &) = delete;

private:
    std::optional<TDateTime> saved;
};

// A private copy of the demo for one test: its own databases and program
// folder, with QUELVA_HOME pointing at the program folder and the registry
// file inside it, and the program's clock at noon of the demo's last day, so
// that the dialogs' "today" finds the demo's recent documents. The
// environment and the clock are restored when the copy goes.
class TDemoCopy {
public:
    explicit TDemoCopy(bool full = false, const QString &charset = QString());
    ~TDemoCopy();
    bool Valid() const { return !home.isEmpty(); }
    QString Root() const { return dir.path(); }
    QString Datos() const { return datos; } // with a trailing "/"
    QString Home() const { return home; }
    QString Company(const QString &name = QStringLiteral("EMPRESA_DEMO")) const { return datos + name + ".fdb"; }
    QString Marketing() const { return Company(QStringLiteral("VELMO_MARKETING")); }

private:
    QTemporaryDir dir;
    QString datos, home;
    QByteArray savedHome, savedRegistry;
    TDemoClock clock;
};

// An empty program folder in a temporary directory, set as QUELVA_HOME while it lives.
class TEmptyHome {
public:
    TEmptyHome();
    ~TEmptyHome();
    QString Path() const { return dir.path(); }

private:
    QTemporaryDir dir;
    QByteArray savedHome, savedRegistry;
};

#include <vector>

class TAppState;
// The handlers of the commands whose right is checked on the main connection:
// the catalogue's modules and custom cubes, the cube types and the catalogue itself.
std::vector<QString> MainConnectionCommands();
// The user of a login on the ERP of the main connection (the demo's), as the
// login leaves it: the rights of that ERP count for him there.
void SignInOnTheMainErp(TAppState &state, qint32 userId, const QString &userName);

// A new company-like database holding what the own tables need of the ERP:
// the role, the generator, the id procedure and the version table. Returns
// the file's name.
QString CreateErpShell(const QString &file);

// Runs one statement in a transaction of its own on a new connection as SYSDBA.
void ExecSql(const QString &file, const QString &sql);
// The first column of the first row of a select, on a new connection as SYSDBA.
QVariant SelectValue(const QString &file, const QString &sql);
// The first column of every row (of the first maxRows when given), likewise.
QVariantList SelectColumn(const QString &file, const QString &sql, int maxRows = -1);
// What each "SELECT COUNT(*) ..." of `counts` gives, asked of isql-fb as
// SYSDBA on the embedded engine: a reader outside the program. isql-fb
// cannot open a file this process holds open; ask before opening it.
std::vector<qint64> IsqlCounts(const QString &file, const QStringList &counts);
// The rows of each select of one column, asked of isql-fb likewise: each
// value as isql-fb shows it (a NUMERIC with every decimal of its type,
// "2.50"; a date "2025-01-31"; "<null>" for none) without the blanks after
// it, in the order it gives them.
std::vector<QStringList> IsqlRows(const QString &file, const QStringList &selects);
