#pragma once

#include "platform/rtl/Exception.h"

#include <QString>

#include <memory>

struct st_mysql;

// An error of the MySQL client or server, with the server's message.
QUELVA_DECLARE_EXCEPTION(EMySqlError, Exception)

// A connection to a MySQL (or MariaDB) server in the Windows-1252 character
// set ("latin1" on the server). LOAD DATA LOCAL INFILE is answered only for
// the one file the program names with SetLocalInfile: a server that asks for
// any other file is refused, so that a hostile server cannot read the
// machine's files.
class TMySqlConnection {
public:
    TMySqlConnection();
    ~TMySqlConnection();
    TMySqlConnection(const TMySqlConnection &) = delete;
    TMySqlConnection &operator=(const TMySqlConnection &) = delete;

    QString Protocol = QStringLiteral("mysql");
    QString HostName;
    int Port = 0; // 0: the client's default
    QString Database;
    QString User;
    QString Password;
    // TLS. With UseTls the connection is encrypted or not made at all;
    // TlsCa names the CA certificate (PEM) the server's certificate must come
    // from, empty for the system's CAs; VerifyServerCert checks that
    // certificate and that it names HostName, so that no one else can answer.
    bool UseTls = false;
    QString TlsCa;
    bool VerifyServerCert = true;

    // Raises EMySqlError when the server cannot be reached or refuses the
    // login, and with UseTls when the session it gave is not encrypted.
    void Connect();
    void Disconnect();
    bool Connected() const;
    // The cipher of an encrypted connection; empty when it is not encrypted.
    QString TlsCipher() const;
    // The client's or server's error number of the last Connect that
    // failed (1045: access denied); 0 after one that succeeded.
    unsigned LastConnectError() const { return FLastConnectError; }
    // The warnings the server gave for the last statement (values it cut,
    // clipped or could not read).
    unsigned WarningCount() const;

    // The file a LOAD DATA LOCAL INFILE of this connection may send; empty: none.
    void SetLocalInfile(const QString &fileName) { FLocalInfile = fileName; }
    QString LocalInfile() const { return FLocalInfile; }

    // A text as the server reads it inside single quotes (the connection's
    // character set and escaping rules).
    QString EscapeString(const QString &text) const;

    // The client handle, for the queries of this connection; raises when not connected.
    st_mysql *Handle() const;
    // Raises EMySqlError with the connection's last error.
    [[noreturn]] void RaiseLastError() const;

private:
    st_mysql *FMysql = nullptr;
    QString FLocalInfile;
    unsigned FLastConnectError = 0;
};
