#pragma once

#include "platform/data/FieldType.h"
#include "platform/rtl/Exception.h"

#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

// A failure of a SQL Server connection or statement; Message is the driver's
// or the server's text.
QUELVA_DECLARE_EXCEPTION(EMsError, Exception)

// Where and as whom to log in. User and password travel as login fields of
// their own, never inside a connection string.
struct TMsLogin {
    QString Server;       // host, "host\instance" or "host,port"
    int Port = 0;         // 0: the driver's default (1433)
    QString Database;     // empty: the login's default database
    QString User;
    QString Password;
    int LoginTimeout = 15; // seconds
};

// One column of a result: its name and the dataset type it is read as.
struct TMsColumn {
    QString Name;
    TFieldType FieldType = ftUnknown;
    int Size = 0; // characters of a text, digits after the point of a decimal
};

// The rows of a statement. Values are QVariants: invalid for NULL; qint64,
// double, bool, QString (texts and exact decimals as text), QDate, QTime,
// QDateTime (as stored), QByteArray.
struct TMsResult {
    std::vector<TMsColumn> Columns;
    std::vector<std::vector<QVariant>> Rows;
};

// A named value of a statement (the name without its colon, upper-cased).
struct TMsParamValue {
    QString Name;
    QVariant Value; // invalid: NULL
};

// One login to a server.
class TMsSession {
public:
    virtual ~TMsSession();
    // Runs a statement whose parameters are written "@NAME"; the first
    // result with columns comes back (none: an empty result).
    virtual TMsResult Execute(const QString &sql, const std::vector<TMsParamValue> &params) = 0;
};

// What logs in: FreeTDS in the program, a fake in the tests.
class TMsDriver {
public:
    virtual ~TMsDriver();
    // Raises EMsError when the server cannot be reached or refuses the login.
    virtual std::unique_ptr<TMsSession> Connect(const TMsLogin &login) = 0;
};

// The driver of the program: FreeTDS's db-lib.
TMsDriver &FreeTdsDriver();
