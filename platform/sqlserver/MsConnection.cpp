/*
 * Fills a SQL Server login from a connection string and keeps at most one open session.
 * connectionPairs splits "key=value;" text into lower-cased keys and unquoted values, and
 * SetConnectString maps the recognised keys onto Login. Open connects through Driver, or FreeTDS
 * when Driver is null, and keeps the session. Close drops it, and Session hands it out only while
 * it is open.
 */
#include "platform/sqlserver/MsConnection.h"

#include <QStringList>

namespace {

// The pairs of a connection string; a value in quotes may hold ";" and "=".
std::vector<std::pair<QString, QString>> connectionPairs(const QString &text)
{
    std::vector<std::pair<QString, QString>> pairs;
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        // Text after the last "=" holds no pair and is ignored.
        const qsizetype eq = text.indexOf(QLatin1Char('='), i);
        if (eq < 0)
            break;
        // Keys are trimmed and lower-cased, so "Data Source" and " DATA SOURCE" both match "data
        // source".
        const QString key = text.mid(i, eq - i).trimmed().toLower();
        qsizetype j = eq + 1;
        while (j < n && text[j].isSpace())
            ++j;
        QString value;
        if (j < n && (text[j] == QLatin1Char('"') || text[j] == QLatin1Char('\''))) {
            const QChar quote = text[j++];
            while (j < n) {
                // A doubled quote stands for one quote: Password='a''b' gives a'b.
                if (text[j] == quote && j + 1 < n && text[j + 1] == quote) {
                    value += quote;
                    j += 2;
                } else if (text[j] == quote) {
                    ++j;
                    break;
                } else {
                    value += text[j++];
                }
            }
            // Whatever follows the closing quote, up to the next ";", is dropped.
            const qsizetype semi = text.indexOf(QLatin1Char(';'), j);
            i = semi < 0 ? n : semi + 1;
        } else {
            const qsizetype semi = text.indexOf(QLatin1Char(';'), j);
            const qsizetype end = semi < 0 ? n : semi;
            // "Server = db1 ; Database=x" gives ("server", "db1"), and reading resumes after the
            // ";".
            value = text.mid(j, end - j).trimmed();
            i = end + 1;
        }
        // A pair such as "=x", whose key is empty, is skipped.
        if (!key.isEmpty())
            pairs.emplace_back(key, value);
    }
    return pairs;
}

} // namespace

TMSConnection::~TMSConnection() = default;

void TMSConnection::SetConnectString(const QString &text)
{
    static const QStringList serverKeys = {QStringLiteral("data source"), QStringLiteral("server"),
                                           QStringLiteral("address"), QStringLiteral("addr"),
                                           QStringLiteral("network address")};
    static const QStringList databaseKeys = {QStringLiteral("initial catalog"), QStringLiteral("database")};
    static const QStringList userKeys = {QStringLiteral("user id"), QStringLiteral("uid"), QStringLiteral("user")};
    static const QStringList passwordKeys = {QStringLiteral("password"), QStringLiteral("pwd")};
    static const QStringList timeoutKeys = {QStringLiteral("connect timeout"), QStringLiteral("connection timeout"),
                                            QStringLiteral("login timeout")};
    // Pairs are applied in text order, so a key that repeats, or a synonym such as Server after
    // Data Source, overwrites the earlier value.
    for (const auto &[key, value] : connectionPairs(text)) {
        if (serverKeys.contains(key))
            Login.Server = value;
        else if (databaseKeys.contains(key))
            Login.Database = value;
        else if (userKeys.contains(key))
            Login.User = value;
        else if (passwordKeys.contains(key))
            Login.Password = value;
        else if (timeoutKeys.contains(key))
            Login.LoginTimeout = value.toInt();
        else if (key == QLatin1String("port"))
            Login.Port = value.toInt();
    }
}

void TMSConnection::Open()
{
    // An open connection keeps its session, so changes to Login take effect only after Close and
    // Open.
    if (FSession)
        return;
    // If Connect throws, FSession stays null and the connection remains closed.
    FSession = (Driver ? *Driver : FreeTdsDriver()).Connect(Login);
}

void TMSConnection::Close()
{
    // Destroying the session ends the login; for FreeTDS the session's destructor calls dbclose.
    FSession.reset();
}

TMsSession &TMSConnection::Session()
{
    if (!FSession)
        throw EMsError(QStringLiteral("The SQL Server connection is not open"));
    return *FSession;
}
