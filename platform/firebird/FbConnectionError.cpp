/*
 * Maps a driver message to the Spanish text shown to the user by testing known fragments in a
 * fixed order, so the first match wins. A message matching none is shown whole after a general
 * lead-in. Only the refused-login wording depends on mainConnection.
 */
#include "platform/firebird/FbConnectionError.h"

QString FbConnectionErrorText(const QString &driverMessage, bool mainConnection)
{
    if (driverMessage.contains(QLatin1String("Your user name and password are not defined")))
        return mainConnection
            ? QStringLiteral("El usuario o la contraseña no son válidos. Configure correctamente su Conexión Principal")
            : QStringLiteral("El usuario o la contraseña no son válidos.");
    if (driverMessage.contains(QLatin1String("Unable to complete network request")))
        return QStringLiteral("No se puede hacer contacto con el servidor.");
    if (driverMessage.contains(QLatin1String("I/O error")))
        return QStringLiteral("La carpeta de datos Microsip no es válida.");
    if (driverMessage.contains(QLatin1String("load library fbclient")))
        return QStringLiteral("No es posible cargar la librería fbclient.dll. \r"
                              "Intente copiarla a la carpeta del programa e intente nuevamente.");
    return QStringLiteral("Ha ocurrido un error al intentarse conectar a la base de datos. \rError: ") + driverMessage;
}
