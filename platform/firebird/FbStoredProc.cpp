/*
 * Builds an EXECUTE PROCEDURE statement for a procedure name by reading its input parameters from
 * the system tables. One TFbQuery, kept per object, holds and runs that statement. Params() and
 * ExecProc() both call Prepare first, so the text is rebuilt only when the trimmed, upper-cased
 * name changes.
 */
#include "platform/firebird/FbStoredProc.h"

#include "platform/firebird/FbDatabase.h"
#include "platform/firebird/FbTransaction.h"

void TFbStoredProc::Prepare()
{
    const QString name = StoredProcName.trimmed().toUpper();
    // An empty name is never taken as already prepared.
    if (FPreparedFor == name && !name.isEmpty())
        return;
    TFbQuery inputs(Database, Transaction);
    inputs.SetSQL(QStringLiteral(
        "SELECT TRIM(RDB$PARAMETER_NAME) FROM RDB$PROCEDURE_PARAMETERS "
        "WHERE RDB$PROCEDURE_NAME = :P AND RDB$PARAMETER_TYPE = 0 ORDER BY RDB$PARAMETER_NUMBER"));
    inputs.Params.ByName(QStringLiteral("P")).SetAsString(name);
    inputs.ExecQuery();
    QStringList names;
    while (inputs.Next())
        names << inputs.Value(0).toString();
    inputs.Close();
    QString sql = QStringLiteral("EXECUTE PROCEDURE ") + name;
    // A procedure P with no inputs gives "EXECUTE PROCEDURE P". With inputs A and B it gives
    // "EXECUTE PROCEDURE P(:A, :B)", so each input becomes a parameter of its own name.
    if (!names.isEmpty()) {
        QStringList markers;
        for (const QString &n : names)
            markers << QLatin1Char(':') + n;
        sql += QLatin1Char('(') + markers.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    FQuery.Database = Database;
    FQuery.Transaction = Transaction;
    FQuery.SetSQL(sql);
    // Set only after the lookup and SetSQL succeed, so a failed attempt is retried on the next
    // call.
    FPreparedFor = name;
}

TFbParams &TFbStoredProc::Params()
{
    Prepare();
    return FQuery.Params;
}

void TFbStoredProc::ExecProc()
{
    Prepare();
    FQuery.ExecQuery();
}
