/*
 * Owns one MySQL client handle. Connect first drops any old handle, then sets the connect timeout,
 * the latin1 charset, local infile with the callbacks below (given this connection as userdata)
 * and the TLS options before connecting; on failure it records the error number, closes the handle
 * and throws EMySqlError. Each LOAD DATA LOCAL load gets a heap TInfileState that infileInit
 * creates, infileRead and infileError use, and infileEnd deletes. Handle is the gate the other
 * calls go through, and it throws when not connected.
 */
#include "platform/mysql/MySqlConnection.h"

#include "platform/rtl/Cp1252.h"

#include <QFile>
#include <QFileInfo>

#include <errmsg.h>
#include <mysql.h>

#include <cstring>

namespace {

// --- LOAD DATA LOCAL INFILE ---

// What the client library hands from one callback to the next for one load.
struct TInfileState {
    QFile file;
    QByteArray error;
};

void setError(TInfileState &state, const QString &message)
{
    state.error = UnicodeToCp1252(message);
}

int infileInit(void **ptr, const char *fileName, void *userdata)
{
    // Allocated before any check so that infileError can find the refusal message in it.
    auto *state = new TInfileState;
    *ptr = state;
    const auto *connection = static_cast<const TMySqlConnection *>(userdata);
    // The server's name is decoded from Cp1252 and compared exactly, case included.
    const QString requested = Cp1252ToUnicode(QByteArray(fileName));
    const QString allowed = connection->LocalInfile();
    // The name the server asks for must be the very file this connection was
    // told to send; nothing else is opened.
    if (allowed.isEmpty() || requested != allowed) {
        setError(*state, QStringLiteral("LOAD DATA LOCAL refused for the file '%1'").arg(requested));
        return 1;
    }
    state->file.setFileName(allowed);
    if (!state->file.open(QIODevice::ReadOnly)) {
        setError(*state, QStringLiteral("Cannot open '%1': %2").arg(allowed, state->file.errorString()));
        return 1;
    }
    return 0;
}

int infileRead(void *ptr, char *buffer, unsigned int length)
{
    auto *state = static_cast<TInfileState *>(ptr);
    const qint64 n = state->file.read(buffer, length);
    if (n < 0) {
        setError(*state, state->file.errorString());
        return -1;
    }
    // The byte count, 0 at end of file; on a read error the message is stored above for
    // infileError.
    return int(n);
}

void infileEnd(void *ptr)
{
    delete static_cast<TInfileState *>(ptr);
}

int infileError(void *ptr, char *message, unsigned int length)
{
    const auto *state = static_cast<TInfileState *>(ptr);
    const QByteArray text = state && !state->error.isEmpty() ? state->error : QByteArray("LOAD DATA LOCAL failed");
    if (length > 0) {
        // Keeps room for the terminator: with length 512, a 600-byte message is cut to 511 bytes.
        const size_t n = std::min<size_t>(size_t(text.size()), length - 1);
        std::memcpy(message, text.constData(), n);
        message[n] = '\0';
    }
    return CR_UNKNOWN_ERROR;
}

} // namespace

// --- life ---

TMySqlConnection::TMySqlConnection() = default;

TMySqlConnection::~TMySqlConnection()
{
    Disconnect();
}

// --- connecting ---

void TMySqlConnection::Connect()
{
    // Drops any earlier handle so that reconnecting does not leak it.
    Disconnect();
    FMysql = mysql_init(nullptr);
    if (!FMysql)
        throw EMySqlError(QStringLiteral("Out of memory for the MySQL client"));
    // In seconds, as MYSQL_OPT_CONNECT_TIMEOUT counts them.
    const unsigned int timeout = 20;
    const unsigned int localInfile = 1;
    mysql_options(FMysql, MYSQL_OPT_CONNECT_TIMEOUT, &timeout);
    mysql_options(FMysql, MYSQL_SET_CHARSET_NAME, "latin1");
    mysql_options(FMysql, MYSQL_OPT_LOCAL_INFILE, &localInfile);
    mysql_set_local_infile_handler(FMysql, infileInit, infileRead, infileEnd, infileError, this);
    const QByteArray ca = QFile::encodeName(TlsCa);
    if (UseTls) {
        const my_bool enforce = 1, verify = VerifyServerCert ? 1 : 0;
        mysql_optionsv(FMysql, MYSQL_OPT_SSL_ENFORCE, &enforce);
        mysql_optionsv(FMysql, MYSQL_OPT_SSL_VERIFY_SERVER_CERT, &verify);
        // Given a CA the client checks the chain; unchecked means not at all.
        if (VerifyServerCert && !ca.isEmpty())
            mysql_optionsv(FMysql, MYSQL_OPT_SSL_CA, ca.constData());
    }

    const QByteArray host = UnicodeToCp1252(HostName), user = UnicodeToCp1252(User),
                     password = UnicodeToCp1252(Password), database = UnicodeToCp1252(Database);
    // Reset so that a successful connect reports 0.
    FLastConnectError = 0;
    // An empty Database passes nullptr, so no default database is selected.
    if (!mysql_real_connect(FMysql, host.constData(), user.constData(), password.constData(),
                            database.isEmpty() ? nullptr : database.constData(), unsigned(Port), nullptr, 0)) {
        // Message and number are read before Disconnect, since closing frees the handle they come
        // from.
        const QString message = Cp1252ToUnicode(QByteArray(mysql_error(FMysql)));
        FLastConnectError = mysql_errno(FMysql);
        Disconnect();
        throw EMySqlError(message);
    }
    // Unchecked, the client may settle for a server that offers no TLS at
    // all; then the rows would travel in clear.
    if (UseTls && TlsCipher().isEmpty()) {
        // Recorded so that LastConnectError tells this refusal apart from a failed login.
        FLastConnectError = CR_SSL_CONNECTION_ERROR;
        Disconnect();
        throw EMySqlError(QStringLiteral("El servidor no cifró la conexión (TLS); sin cifrar no se usa."));
    }
}

void TMySqlConnection::Disconnect()
{
    // With no handle nothing happens, so the destructor and Connect may call this freely.
    if (!FMysql)
        return;
    mysql_close(FMysql);
    FMysql = nullptr;
}

bool TMySqlConnection::Connected() const
{
    return FMysql != nullptr;
}

QString TMySqlConnection::TlsCipher() const
{
    const char *cipher = FMysql ? mysql_get_ssl_cipher(FMysql) : nullptr;
    return cipher ? QString::fromLatin1(cipher) : QString();
}

unsigned TMySqlConnection::WarningCount() const
{
    // Throws through Handle when not connected.
    return mysql_warning_count(Handle());
}

// --- helpers of the queries ---

QString TMySqlConnection::EscapeString(const QString &text) const
{
    // Escaped as Cp1252 bytes, to match the latin1 character set that Connect sets.
    const QByteArray from = UnicodeToCp1252(text);
    // Worst case, every byte escapes to two, plus the terminator; e.g. the 4 bytes it's get a
    // 9-byte buffer and come back as the 5 bytes it\'s.
    QByteArray to(from.size() * 2 + 1, '\0');
    const unsigned long n = mysql_real_escape_string(Handle(), to.data(), from.constData(), from.size());
    to.truncate(qsizetype(n));
    return Cp1252ToUnicode(to);
}

st_mysql *TMySqlConnection::Handle() const
{
    if (!FMysql)
        throw EMySqlError(QStringLiteral("Not connected to the MySQL server"));
    return FMysql;
}

void TMySqlConnection::RaiseLastError() const
{
    throw EMySqlError(Cp1252ToUnicode(QByteArray(mysql_error(Handle()))));
}
