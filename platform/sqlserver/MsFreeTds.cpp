// The SQL Server driver over FreeTDS's db-lib.
#include "platform/sqlserver/MsDriver.h"
#include "platform/sqlserver/MsSqlParams.h"

// This must be defined before sybdb.h is included, because the header reads it.
#define MSDBLIB 1 // the Microsoft forms of the date records (months 1 to 12)
#include <sybdb.h>
#include <sybfront.h>

#include <QDate>
#include <QDateTime>
#include <QMutex>
#include <QStringList>
#include <QTime>

namespace {

// --- messages of the library and the server ---

// db-lib reports through process-wide handlers; the last texts are kept per
// thread and read right after the call that failed.
thread_local QStringList gLastMessages;

// Collects the library's text and the operating system's text, if any; INT_CANCEL makes the
// failing db-lib call return FAIL instead of ending the process.
int onError(DBPROCESS *, int, int, int, char *dberrstr, char *oserrstr)
{
    if (dberrstr)
        gLastMessages << QString::fromUtf8(dberrstr);
    if (oserrstr && *oserrstr)
        gLastMessages << QString::fromUtf8(oserrstr);
    return INT_CANCEL;
}

// Returning 0 lets processing go on; only messages above severity 10 are kept for fail.
int onMessage(DBPROCESS *, DBINT, int, int severity, char *msgtext, char *, char *, int)
{
    // Severity 10 and below are information (a changed database, a language).
    if (severity > 10 && msgtext)
        gLastMessages << QString::fromUtf8(msgtext);
    return 0;
}

// Prefers the collected messages over the fallback and clears them, so a later failure on this
// thread does not repeat them.
[[noreturn]] void fail(const QString &fallback)
{
    const QString text = gLastMessages.isEmpty() ? fallback : gLastMessages.join(QLatin1Char('\n'));
    gLastMessages.clear();
    throw EMsError(text);
}

void initLibrary()
{
    static QMutex mutex;
    static bool done = false;
    // The mutex makes the first Connect from any thread run dbinit once; done is set only after
    // success, so a failed dbinit is tried again on the next Connect.
    QMutexLocker lock(&mutex);
    if (done)
        return;
    if (dbinit() == FAIL)
        throw EMsError(QStringLiteral("The SQL Server client library could not be initialised"));
    dberrhandle(onError);
    dbmsghandle(onMessage);
    done = true;
}

// --- values ---

TFieldType fieldTypeOf(int type, int length)
{
    switch (type) {
    case SYBBIT:
    case SYBBITN: return ftBoolean;
    case SYBINT1:
    case SYBINT2: return ftSmallint;
    case SYBINT4: return ftInteger;
    case SYBINT8: return ftLargeint;
    // A nullable integer is typed by its width: length 2 gives smallint, 4 gives integer, 8 gives
    // largeint.
    case SYBINTN: return length <= 2 ? ftSmallint : length <= 4 ? ftInteger : ftLargeint;
    case SYBREAL:
    case SYBFLT8:
    case SYBFLTN: return ftFloat;
    case SYBMONEY:
    case SYBMONEY4:
    case SYBMONEYN: return ftCurrency;
    case SYBDECIMAL:
    case SYBNUMERIC: return ftBCD;
    case SYBMSDATE: return ftDate;
    case SYBMSTIME: return ftTime;
    case SYBDATETIME:
    case SYBDATETIME4:
    case SYBDATETIMN:
    case SYBMSDATETIME2:
    case SYBMSDATETIMEOFFSET: return ftDateTime;
    case SYBTEXT:
    case SYBNTEXT: return ftMemo;
    case SYBBINARY:
    case SYBVARBINARY:
    case SYBIMAGE: return ftBlob;
    default: return ftString;
    }
}

QVariant readValue(DBPROCESS *proc, int column, TFieldType type)
{
    BYTE *data = dbdata(proc, column);
    const DBINT length = dbdatlen(proc, column);
    // A null data pointer is how db-lib reports NULL, which becomes an invalid QVariant.
    if (!data)
        return QVariant();
    const int source = dbcoltype(proc, column);
    switch (type) {
    case ftBoolean:
    case ftSmallint:
    case ftInteger:
    case ftLargeint: {
        DBBIGINT v = 0;
        // Bit and every integer width are widened to 8 bytes; a bit becomes true when it is
        // non-zero.
        dbconvert(proc, source, data, length, SYBINT8, reinterpret_cast<BYTE *>(&v), sizeof v);
        return type == ftBoolean ? QVariant(v != 0) : QVariant(qint64(v));
    }
    case ftFloat:
    case ftCurrency: {
        DBFLT8 v = 0;
        dbconvert(proc, source, data, length, SYBFLT8, reinterpret_cast<BYTE *>(&v), sizeof v);
        return double(v);
    }
    case ftDate:
    case ftTime:
    case ftDateTime: {
        DBDATEREC2 r{};
        if (dbanydatecrack(proc, &r, source, data) == FAIL)
            return QVariant();
        const QDate date(r.year, r.month, r.day);
        // Nanoseconds are cut to milliseconds: 123456700 ns gives 123 ms.
        const QTime time(r.hour, r.minute, r.second, r.nanosecond / 1000000);
        if (type == ftDate)
            return date;
        if (type == ftTime)
            return time;
        return QDateTime(date, time, Qt::UTC);
    }
    case ftBlob: return QByteArray(reinterpret_cast<const char *>(data), length);
    default: break;
    }
    switch (source) {
    case SYBCHAR:
    case SYBVARCHAR:
    case SYBNVARCHAR:
    case SYBTEXT:
    // Texts are decoded as UTF-8 because Connect asks for the UTF-8 character set at login.
    case SYBNTEXT: return QString::fromUtf8(reinterpret_cast<const char *>(data), length);
    default: break;
    }
    // Exact decimals and the rest (unique identifiers...) as the library writes them.
    QByteArray text(64 + length * 2, '\0');
    const DBINT n =
        dbconvert(proc, source, data, length, SYBCHAR, reinterpret_cast<BYTE *>(text.data()), DBINT(text.size()));
    // A negative count means the conversion failed, which gives NULL; trimmed drops any padding.
    return n < 0 ? QVariant() : QVariant(QString::fromUtf8(text.constData(), n).trimmed());
}

TMsColumn columnOf(DBPROCESS *proc, int column)
{
    TMsColumn c;
    c.Name = QString::fromUtf8(dbcolname(proc, column));
    const int length = dbcollen(proc, column);
    c.FieldType = fieldTypeOf(dbcoltype(proc, column), length);
    // Only texts get a Size, their column length, and only decimals get one, their scale from the
    // type info.
    if (c.FieldType == ftString)
        c.Size = length;
    else if (c.FieldType == ftBCD)
        if (const DBTYPEINFO *info = dbcoltypeinfo(proc, column))
            c.Size = info->scale;
    return c;
}

// --- session ---

class TFreeTdsSession : public TMsSession {
public:
    explicit TFreeTdsSession(DBPROCESS *proc) : FProc(proc) {}
    // The session owns its DBPROCESS and closes it when destroyed.
    ~TFreeTdsSession() override { dbclose(FProc); }

    TMsResult Execute(const QString &sql, const std::vector<TMsParamValue> &params) override
    {
        // Clears messages left from earlier calls, so a failure reports only this statement's.
        gLastMessages.clear();
        const QByteArray text = MsExecuteSqlText(sql, params).toUtf8();
        if (dbcmd(FProc, text.constData()) == FAIL || dbsqlexec(FProc) == FAIL) {
            // dbcancel discards what is pending, so the process can take another command after the
            // error.
            dbcancel(FProc);
            fail(QStringLiteral("The statement failed"));
        }
        TMsResult result;
        bool taken = false;
        RETCODE rc;
        // Every result must be read to the end before the next command; only one of them is kept.
        while ((rc = dbresults(FProc)) != NO_MORE_RESULTS) {
            if (rc == FAIL) {
                dbcancel(FProc);
                fail(QStringLiteral("The statement failed"));
            }
            const int columns = dbnumcols(FProc);
            // For "INSERT ...; SELECT ..." the INSERT's result has no columns and is skipped, and
            // the SELECT's is taken.
            const bool take = !taken && columns > 0;
            if (take) {
                taken = true;
                for (int c = 1; c <= columns; ++c)
                    result.Columns.push_back(columnOf(FProc, c));
            }
            while ((rc = dbnextrow(FProc)) != NO_MORE_ROWS) {
                if (rc == FAIL)
                    fail(QStringLiteral("A row could not be read"));
                // Rows of results other than the taken one are read and dropped.
                if (!take)
                    continue;
                std::vector<QVariant> row;
                row.reserve(size_t(columns));
                for (int c = 1; c <= columns; ++c)
                    row.push_back(readValue(FProc, c, result.Columns[size_t(c - 1)].FieldType));
                result.Rows.push_back(std::move(row));
            }
        }
        return result;
    }

private:
    DBPROCESS *FProc;
};

class TFreeTds : public TMsDriver {
public:
    std::unique_ptr<TMsSession> Connect(const TMsLogin &login) override
    {
        // The library and its handlers must be set up before dblogin.
        initLibrary();
        gLastMessages.clear();
        LOGINREC *rec = dblogin();
        if (!rec)
            fail(QStringLiteral("Out of memory"));
        // These byte arrays stay alive until after dbopen, which uses the pointers given to the
        // login record.
        const QByteArray user = login.User.toUtf8(), password = login.Password.toUtf8();
        const QByteArray database = login.Database.toUtf8();
        DBSETLUSER(rec, user.constData());
        DBSETLPWD(rec, password.constData());
        DBSETLAPP(rec, "quelva");
        DBSETLCHARSET(rec, "UTF-8");
        DBSETLVERSION(rec, DBVERSION_74);
        if (!database.isEmpty())
            DBSETLDBNAME(rec, database.constData());
        // The timeout is set just before dbopen, which is the call it applies to.
        dbsetlogintime(login.LoginTimeout);
        const QByteArray server = serverName(login).toUtf8();
        DBPROCESS *proc = dbopen(rec, server.constData());
        // The login record is freed whether or not dbopen succeeded.
        dbloginfree(rec);
        if (!proc)
            fail(QStringLiteral("Unable to connect to %1").arg(login.Server));
        return std::make_unique<TFreeTdsSession>(proc);
    }

private:
    // FreeTDS names a port after a colon; the common "host,port" means the same.
    static QString serverName(const TMsLogin &login)
    {
        QString server = login.Server;
        // "db1,1444" becomes "db1:1444"; Port is added only when the server names no port, so
        // "db1" with Port 1444 also gives "db1:1444".
        server.replace(QLatin1Char(','), QLatin1Char(':'));
        if (login.Port > 0 && !server.contains(QLatin1Char(':')))
            server += QLatin1Char(':') + QString::number(login.Port);
        return server;
    }
};

} // namespace

TMsDriver &FreeTdsDriver()
{
    // A single driver, created on first use, serves every connection.
    static TFreeTds driver;
    return driver;
}
