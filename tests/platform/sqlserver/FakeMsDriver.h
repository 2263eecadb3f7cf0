#pragma once
// A SQL Server that answers from a table: the logins it accepts, and for each
// statement text the result it gives (a transaction's beginning or end
// gives none). It records what it was sent.

#include "platform/sqlserver/MsDriver.h"

#include <map>

class TFakeMsDriver : public TMsDriver {
public:
    struct Call {
        QString Sql;
        std::vector<TMsParamValue> Params;
    };

    QString AcceptedUser = QStringLiteral("sa");
    QString AcceptedPassword;
    std::map<QString, TMsResult> Results; // by the statement's text as sent
    std::vector<TMsLogin> Logins;         // every login tried
    std::vector<Call> Calls;              // every statement run

    std::unique_ptr<TMsSession> Connect(const TMsLogin &login) override
    {
        Logins.push_back(login);
        if (login.User != AcceptedUser || login.Password != AcceptedPassword)
            throw EMsError(QStringLiteral("Login failed for user '%1'.").arg(login.User));
        return std::make_unique<Session>(*this);
    }

private:
    class Session : public TMsSession {
    public:
        explicit Session(TFakeMsDriver &driver) : FDriver(driver) {}
        TMsResult Execute(const QString &sql, const std::vector<TMsParamValue> &params) override
        {
            FDriver.Calls.push_back({sql, params});
            const auto it = FDriver.Results.find(sql);
            // Transaction control gives no rows.
            if (it == FDriver.Results.end() && sql.contains(QLatin1String("TRANSACTION")))
                return {};
            if (it == FDriver.Results.end())
                throw EMsError(QStringLiteral("Incorrect syntax near '%1'.").arg(sql.section(QLatin1Char(' '), 0, 0)));
            return it->second;
        }

    private:
        TFakeMsDriver &FDriver;
    };
};
