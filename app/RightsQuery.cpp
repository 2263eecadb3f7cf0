/*
 * Counts a user's rows for one object key in QVX_DERECHOS_USUARIOS through a shared query, which
 * is closed and given new SQL and parameters each time.
 */
#include "app/RightsQuery.h"

qint32 CountUserRights(TFbQuery &query, qint32 userId, const QString &key)
{
    query.Close();
    query.SetSQL(QStringLiteral("SELECT COUNT(USUARIO_ID) AS NREG FROM QVX_DERECHOS_USUARIOS\r\n"
                                "WHERE USUARIO_ID =:USUARIOID AND CLAVE_OBJETO =:CLVOBJ"));
    query.Params.ByName(QStringLiteral("USUARIOID")).SetAsInteger(userId);
    query.Params.ByName(QStringLiteral("CLVOBJ")).SetAsString(key);
    query.ExecQuery();
    // With no result row, 0 means no right.
    return query.Next() ? qint32(query.FieldByName(QStringLiteral("NREG")).toLongLong()) : 0;
}
