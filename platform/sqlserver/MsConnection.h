#pragma once

#include "platform/sqlserver/MsDriver.h"

#include <memory>

// A connection to a SQL Server database.
class TMSConnection {
public:
    TMSConnection() = default;
    ~TMSConnection();
    TMSConnection(const TMSConnection &) = delete;
    TMSConnection &operator=(const TMSConnection &) = delete;

    TMsLogin Login;
    // Who logs in; nullptr: FreeTDS. Tests put a fake here.
    TMsDriver *Driver = nullptr;

    // Reads "Key=Value;" pairs into Login: Data Source or Server, Initial
    // Catalog or Database, User ID, Password, Connect Timeout, Port. Values
    // may be quoted; keys are matched without regard to case; other keys are
    // ignored. A key missing from the text leaves its field as it was.
    void SetConnectString(const QString &text);

    void Open();  // raises EMsError when the login fails
    void Close();
    bool Connected() const { return FSession != nullptr; }
    // The open session; raises EMsError when the connection is closed.
    TMsSession &Session();

private:
    std::unique_ptr<TMsSession> FSession;
};
