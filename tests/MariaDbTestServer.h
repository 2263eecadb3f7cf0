#pragma once
// The private loopback MariaDB server of scripts/mariadb-server, started in a
// folder of its own for one test program and stopped when this object goes.
// It holds the database bd_sorvan_aplicaciones and the user quelva/nube.

#include "PrivateServerScript.h"

class TMariaDbTestServer {
public:
    ~TMariaDbTestServer()
    {
        if (port_ != 0)
            script_.Run(QStringLiteral("stop"));
    }
    // arguments: "--tls", CERT, KEY for a server that lets the user in over TLS only.
    bool Start(const QStringList &arguments = {})
    {
        port_ = script_.Run(QStringLiteral("start"), arguments).trimmed().toInt();
        return port_ != 0;
    }
    int Port() const { return port_; }
    static QString Host() { return QStringLiteral("127.0.0.1"); }
    static QString Database() { return QStringLiteral("bd_sorvan_aplicaciones"); }
    static QString User() { return QStringLiteral("quelva"); }
    static QString Password() { return QStringLiteral("nube"); }

private:
    TPrivateServerScript script_{"mariadb-server", "QUELVA_MARIADB_DIR", 120000};
    int port_ = 0;
};
