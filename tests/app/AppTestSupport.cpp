/*
 * Sets up what the program's tests share, together with the helpers they call. There is one
 * QApplication with a fixed style and font, sanitizer settings, and a Firebird client that is shut
 * down after the last test. Demo templates are built at most once per process and kept in statics.
 * TDemoCopy copies one into a temporary folder, rewrites the copied settings so they name the
 * copy, and points QUELVA_HOME there while it lives; setHome and restoreHome pair up that change
 * to the environment. The SQL helpers each open a new SYSDBA connection, while the isql-fb helpers
 * read through a separate process and parse its list output.
 */
#include "AppTestSupport.h"
#include "app/AppState.h"
#include "app/Catalogue.h"
#include "app/CubeCommands.h"

#include "platform/firebird/FbTestSupport.h"

#include "platform/firebird/FbClient.h"
#include "platform/firebird/FbQuery.h"
#include "platform/firebird/FbSanitizerDefaults.h"
#include "platform/firebird/FbTransaction.h"
#include "platform/rtl/Clock.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFont>
#include <QHash>
#include <QLockFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStyleFactory>

#include <gtest/gtest.h>

namespace {

// One application object for the whole test program. The Firebird client
// stops before the program ends: its threads would otherwise still be ending
// while the leak checker looks at the process on its way out.
class AppTestEnvironment : public ::testing::Environment {
public:
    void TearDown() override { FbClient::Shutdown(); }

    void SetUp() override
    {
        // These are static because QApplication keeps argc and argv for its whole life, so they
        // must outlive SetUp.
        static int argc = 1;
        static char name[] = "test_app";
        static char *argv[] = {name, nullptr};
        if (!QCoreApplication::instance()) {
            new QApplication(argc, argv);
            // The fixed style and font apply to every widget the tests create afterwards.
            QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
            QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 8));
        }
    }
};
[[maybe_unused]] auto *const env = ::testing::AddGlobalTestEnvironment(new AppTestEnvironment);

void copyTree(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // path.mid(from.size()) keeps the leading slash, so with from set to /t/datos the file
        // /t/datos/a/x.fdb lands at to/a/x.fdb. Copy errors are ignored.
        const QString target = to + path.mid(from.size());
        if (it.fileInfo().isDir())
            QDir().mkpath(target);
        else
            QFile::copy(path, target);
    }
}

void setHome(const QString &home, QByteArray &savedHome, QByteArray &savedRegistry)
{
    savedHome = qgetenv("QUELVA_HOME");
    savedRegistry = qgetenv("QUELVA_REGISTRY");
    qputenv("QUELVA_HOME", home.toUtf8());
    // QUELVA_REGISTRY is removed rather than pointed anywhere; restoreHome brings back its old
    // value.
    qunsetenv("QUELVA_REGISTRY");
}

void restoreHome(const QByteArray &savedHome, const QByteArray &savedRegistry)
{
    for (const auto &[name, value] : {std::pair{"QUELVA_HOME", savedHome}, std::pair{"QUELVA_REGISTRY", savedRegistry}}) {
        // qgetenv cannot tell an unset variable from an empty one, so a variable that was set but
        // empty comes back unset.
        if (value.isEmpty())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
}

} // namespace

extern "C" const char *__asan_default_options()
{
    return QUELVA_FB_ASAN_OPTIONS;
}

// Fontconfig keeps its configuration until the process ends; that is not our leak.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig\n" QUELVA_FB_LEAK_SUPPRESSIONS;
}

QString DemoTemplateFolder(bool full, const QString &charset)
{
    // A charset build is cached per charset and ignores `full`. A failed build caches its empty
    // name too, so make-demo is never retried for the same kind within the process.
    if (!charset.isEmpty()) {
        static QHash<QString, QString> folders;
        if (!folders.contains(charset))
            folders.insert(charset,
                           FbDemoFolder(QStringLiteral("quelva-app-demo-"),
                                        {QStringLiteral("--only-empresa"), QStringLiteral("--charset"), charset}));
        return folders.value(charset);
    }
    if (full) {
        // The same folder the demo databases' own tests build.
        static const QString all = FbDemoFolder(QStringLiteral("quelva-demo-test-"), {});
        return all;
    }
    static const QString folder = FbDemoFolder(QStringLiteral("quelva-app-demo-"), {QStringLiteral("--only-empresa")});
    return folder;
}

QDate DemoLastDay()
{
    return FbDemoLastDay();
}

// The clock is saved first, including when no fixed time was set. The new value is the demo's last
// day plus the milliseconds of `time`: 43,200,000 for the default noon.
TDemoClock::TDemoClock(QTime time) : saved(FixedNow())
{
    const QDate day = DemoLastDay();
    SetFixedNow(DaysSinceEpoch(day.year(), day.month(), day.day(), time.msecsSinceStartOfDay()));
}

TDemoClock::~TDemoClock()
{
    SetFixedNow(saved);
}

// The clock member is set before this body runs, so even an invalid copy has the demo's clock. An
// invalid copy leaves the environment alone, and its destructor then skips the restore.
TDemoCopy::TDemoCopy(bool full, const QString &charset)
{
    const QString source = DemoTemplateFolder(full, charset);
    if (source.isEmpty() || !dir.isValid())
        return;
    // The full demo's databases are opened by other test programs too: copy
    // them between their turns.
    QLockFile turn(source + QStringLiteral("/in-use.lock"));
    // The lock file lies in the template's root, outside the two folders copied. Only the full
    // demo takes a turn: lock() waits for other holders, and the lock ends when `turn` goes at the
    // end of the constructor, after the settings files have been rewritten.
    turn.setStaleLockTime(0);
    if (full)
        turn.lock();
    copyTree(source + QStringLiteral("/datos"), dir.filePath(QStringLiteral("datos")));
    copyTree(source + QStringLiteral("/home"), dir.filePath(QStringLiteral("home")));
    // The trailing slash lets Company() append a file name directly, and it matches the slash in
    // the path that is replaced below.
    datos = dir.filePath(QStringLiteral("datos")) + QLatin1Char('/');
    home = dir.filePath(QStringLiteral("home"));
    // The copied home names the template's data folder; point it at the copy.
    for (const QString &name : {QStringLiteral("Quelva_Registro.xml"), QStringLiteral("Quelva_Params.xml")}) {
        QFile f(home + QLatin1Char('/') + name);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        QByteArray text = f.readAll();
        f.close();
        // Both sides end in /datos/, so a template path such as SOURCE/datos/EMPRESA_DEMO.fdb
        // becomes the copy's datos folder followed by EMPRESA_DEMO.fdb.
        text.replace((source + QStringLiteral("/datos/")).toUtf8(), datos.toUtf8());
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(text);
    }
    // The environment is changed last, so a copy that returned early never touched it; Valid() is
    // true exactly when this line was reached.
    setHome(home, savedHome, savedRegistry);
}

TDemoCopy::~TDemoCopy()
{
    if (Valid())
        restoreHome(savedHome, savedRegistry);
}

// Unlike TDemoCopy, it sets the environment without any check and always restores it.
TEmptyHome::TEmptyHome()
{
    setHome(dir.path(), savedHome, savedRegistry);
}

TEmptyHome::~TEmptyHome()
{
    restoreHome(savedHome, savedRegistry);
}

QString CreateErpShell(const QString &file)
{
    TFbDatabase db;
    db.DatabaseName = file;
    db.SetLoginParams(QStringLiteral("SYSDBA"), QStringLiteral("masterkey"));
    db.CreateDatabase();
    db.ExecuteImmediate(QStringLiteral("CREATE ROLE USUARIO_MICROSIP"));
    db.ExecuteImmediate(QStringLiteral("CREATE SEQUENCE ID_CATALOGOS"));
    db.ExecuteImmediate(QStringLiteral("CREATE PROCEDURE GEN_CATALOGO_ID RETURNS (CATALOGO_ID INTEGER) AS "
                                       "BEGIN CATALOGO_ID = GEN_ID(ID_CATALOGOS, 1); END"));
    db.ExecuteImmediate(QStringLiteral("CREATE TABLE VERSIONES_DB (VERSION_DB INTEGER NOT NULL)"));
    return file;
}

void ExecSql(const QString &file, const QString &sql)
{
    TFbDatabase db;
    db.DatabaseName = file;
    db.SetLoginParams(QStringLiteral("SYSDBA"), QStringLiteral("masterkey"));
    db.Open();
    db.ExecuteImmediate(sql);
}

QVariant SelectValue(const QString &file, const QString &sql)
{
    const QVariantList values = SelectColumn(file, sql, 1);
    // At most one row is fetched; a select with no rows gives an empty QVariant.
    return values.isEmpty() ? QVariant() : values.first();
}

QVariantList SelectColumn(const QString &file, const QString &sql, int maxRows)
{
    TFbDatabase db;
    db.DatabaseName = file;
    db.SetLoginParams(QStringLiteral("SYSDBA"), QStringLiteral("masterkey"));
    db.Open();
    TFbTransaction tr(&db);
    TFbQuery q(&db, &tr);
    q.SetSQL(sql);
    q.ExecQuery();
    QVariantList values;
    // The count is checked before Next(), so no row past maxRows is fetched; a negative maxRows
    // reads every row.
    while ((maxRows < 0 || values.size() < maxRows) && q.Next())
        values << q.Value(0);
    return values;
}

namespace {

// What isql-fb prints for a script on the file, in list form: each column of
// each row on a line of its own, its name, blanks and its value.
QString isqlList(const QString &file, const QString &statements)
{
    // The embedded engine's lock folder, which isql-fb finds in the environment.
    FbClient::Get();
    // Single quotes in the path are doubled for the SQL literal, so /tmp/o'k.fdb becomes
    // '/tmp/o''k.fdb'. No password is given.
    const QString script = QStringLiteral("SET LIST ON;\nCONNECT '%1' USER 'SYSDBA';\n")
                               .arg(QString(file).replace(QLatin1Char('\''), QStringLiteral("''"))) +
                           statements;
    QProcess isql;
    // -b makes isql-fb stop at the first error with a non-zero exit, -q drops its banner, and -ch
    // UTF8 matches the encoding the script is written in.
    isql.start(QStringLiteral("isql-fb"),
               {QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("-ch"), QStringLiteral("UTF8")});
    isql.write(script.toUtf8());
    isql.closeWriteChannel();
    // There is no timeout. A failure is reported with standard error and the script and returns an
    // empty text, so callers find no lines and their size checks fail as well.
    if (!isql.waitForFinished(-1) || isql.exitStatus() != QProcess::NormalExit || isql.exitCode() != 0) {
        ADD_FAILURE() << "isql-fb: " << isql.readAllStandardError().toStdString() << script.toStdString();
        return {};
    }
    return QString::fromUtf8(isql.readAllStandardOutput());
}

} // namespace

std::vector<qint64> IsqlCounts(const QString &file, const QStringList &counts)
{
    QString script;
    for (const QString &count : counts)
        script += QStringLiteral("SELECT (%1) AS N FROM RDB$DATABASE;\n").arg(count);
    std::vector<qint64> values;
    static const QRegularExpression line(QStringLiteral("^N\\s+(-?\\d+)\\s*$"), QRegularExpression::MultilineOption);
    for (QRegularExpressionMatchIterator it = line.globalMatch(isqlList(file, script)); it.hasNext();)
        values.push_back(it.next().captured(1).toLongLong());
    EXPECT_EQ(values.size(), size_t(counts.size())) << script.toStdString();
    return values;
}

std::vector<QStringList> IsqlRows(const QString &file, const QStringList &selects)
{
    // Each select's values under the column V, and E after its last row.
    QString script;
    for (const QString &select : selects)
        script += QStringLiteral("SELECT V FROM (%1) AS Q (V);\n"
                                 "SELECT 0 AS E FROM RDB$DATABASE;\n")
                      .arg(select);
    // The list starts with one open entry: V lines fill the last entry and each E opens the next,
    // so the entry opened by the final E is popped. Two selects giving a, b and then nothing print
    // V a, V b, E, E, which builds [[a, b], [], []] and leaves [[a, b], []] after the pop.
    std::vector<QStringList> rows(1);
    // Only the names V and E followed by exactly 31 blanks match, so every other output line is
    // skipped; blanks that lead a value are kept.
    static const QRegularExpression line(QStringLiteral("^(V|E) {31}(.*)$"), QRegularExpression::MultilineOption);
    for (QRegularExpressionMatchIterator it = line.globalMatch(isqlList(file, script)); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        QString value = m.captured(2);
        while (value.endsWith(QLatin1Char(' '))) // a CHAR's padding
            value.chop(1);
        if (m.captured(1) == QLatin1String("V"))
            rows.back() << value;
        else
            rows.emplace_back();
    }
    rows.pop_back();
    EXPECT_EQ(rows.size(), size_t(selects.size())) << script.toStdString();
    return rows;
}

void SignInOnTheMainErp(TAppState &state, qint32 userId, const QString &userName)
{
    state.G_UsuarioId = userId;
    state.G_NomUsuario = userName;
    // The user fields are filled before SessionErp is taken from the main connection.
    state.SessionErp = MainConnectionErp(state);
}

std::vector<QString> MainConnectionCommands()
{
    std::vector<QString> handlers;
    // The commands keep CubeCommands' order; commands of any other connection kind are left out.
    for (const TCubeCommand &c : CubeCommands())
        if (c.Connection == TCommandConnection::Catalogue || c.Connection == TCommandConnection::Main ||
            c.Connection == TCommandConnection::MainAlone)
            handlers.push_back(c.Handler);
    return handlers;
}
