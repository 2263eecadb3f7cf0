/*
 * Drops any trailing slashes or backslashes, then adds the system database path: "C:/Erp//" gives
 * "C:/Erp/System/Config.fdb".
 */
#include "app/ErpKey.h"

QString ErpKey(const QString &prefixAndFolder)
{
    QString folder = prefixAndFolder;
    while (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\')))
        folder.chop(1);
    return folder + QStringLiteral("/System/Config.fdb");
}
