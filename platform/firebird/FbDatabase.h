#pragma once

#include "platform/firebird/FbClient.h"

#include <QString>
#include <QStringList>

#include <vector>

class TFbQuery;
class TFbTransaction;

// One attachment to a Firebird database. A plain path opens the file through
// the embedded engine; "host:/path" or "host/port:/path" goes to a server.
// Params holds "name=value" lines: user_name, password, sql_role_name.
class TFbDatabase {
public:
    TFbDatabase() = default;
    ~TFbDatabase();
    TFbDatabase(const TFbDatabase &) = delete;
    TFbDatabase &operator=(const TFbDatabase &) = delete;

    QString DatabaseName;
    QStringList Params;
    int SQLDialect = 3;

    // The login of every connection of the program: user and password, and the
    // ERP role for every user but SYSDBA.
    void SetLoginParams(const QString &user, const QString &password);
    static QStringList LoginParams(const QString &user, const QString &password);

    // Creates the file named by DatabaseName (user and password from Params)
    // with the given default character set, and leaves it connected.
    void CreateDatabase(const QString &charset = QStringLiteral("ISO8859_1"), int pageSize = 8192);

    void Open();
    void Close(); // rolls back the transactions still active on it
    bool Connected() const { return FHandle != 0; }
    void SetConnected(bool value) { value ? Open() : Close(); }

    // Runs one statement without parameters or result in a transaction of its
    // own (DDL, grants); the transaction is committed.
    void ExecuteImmediate(const QString &sql);

    // The database's default character set ("ISO8859_1"; "NONE" when it has
    // none), in which a text of the database's own is written; asked once per
    // attachment.
    QString DefaultCharacterSet();

    isc_db_handle *Handle() { return &FHandle; }
    Firebird::IAttachment *Attachment() const { return FAttachment; }

private:
    friend class TFbTransaction;
    friend class TFbQuery;
    QString ParamValue(const QString &name) const;
    // The character set in which each parameter of a statement text is
    // declared: that of the column it is compared with or stored in, or of
    // the procedure parameter it fills. The program's attachment describes
    // every text parameter in its own character set, so these come from a
    // second attachment, in character set NONE, opened on first need and
    // used for nothing else, and opened again when found gone. Empty when the
    // text cannot be described there.
    std::vector<int> DeclaredParamCharsets(const QByteArray &sqlText);
    // One try on the second attachment; lost: it was found gone.
    std::vector<int> DescribeParams(const QByteArray &sqlText, bool &lost);
    Firebird::IAttachment *Attach(const char *charset) const;
    void DetachDescriber();

    isc_db_handle FHandle = 0; // the attachment's handle, for the calls that take one
    Firebird::IAttachment *FAttachment = nullptr;
    Firebird::IAttachment *FDescriber = nullptr; // in character set NONE, see DeclaredParamCharsets
    QString FDefaultCharset;                     // asked of this attachment; empty: not yet
    std::vector<TFbTransaction *> FTransactions; // started on this attachment, not owned
    std::vector<TFbQuery *> FStatements;         // queries with a statement prepared on it, not owned
};
