/*
 * Keeps a second attachment to the database IBDatabase1 has open, made with the session's own
 * login. Open checks that connection and login first, so each precondition fails with its own
 * sentence end.
 */
#include "app/SessionDatabase.h"

#include "app/AppState.h"

const QString kNecesitaSesionMicrosip = QStringLiteral("necesita la sesión de un usuario de Microsip.");
const QString kSinConexionAbierta = QStringLiteral("no hay una conexión abierta.");
const QString kSesionRechazada = QStringLiteral("el servidor rechazó el usuario y la contraseña con que inició la "
                                                "sesión de Microsip; vuelva a iniciar sesión.");

TSessionDatabase::TSessionDatabase(TAppState &AState) : FState(AState) {}

TSessionDatabase::~TSessionDatabase()
{
    // Exceptions must not leave a destructor, so a failed detach is swallowed.
    try {
        Close();
    } catch (const Exception &) {
        // A lost server cannot be detached cleanly; the attachment goes either way.
    }
}

TFbDatabase &TSessionDatabase::Open()
{
    if (!FState.IBDatabase1.Connected())
        throw Exception(kSinConexionAbierta);
    if (FState.SessionLogin.User.isEmpty())
        throw Exception(kNecesitaSesionMicrosip);
    const QStringList login = TFbDatabase::LoginParams(FState.SessionLogin.User, FState.SessionLogin.Password);
    // The attachment is reused only while the database name and login both match. After a new
    // login, Params differ and it reattaches.
    if (FDatabase.Connected() && FDatabase.DatabaseName == FState.IBDatabase1.DatabaseName && FDatabase.Params == login)
        return FDatabase;
    Close();
    FDatabase.DatabaseName = FState.IBDatabase1.DatabaseName;
    FDatabase.Params = login;
    try {
        FDatabase.Open();
    } catch (const EFbError &e) {
        // Only a refused login is turned into kSesionRechazada; every other EFbError is rethrown
        // unchanged.
        if (e.LoginRefused())
            throw Exception(kSesionRechazada);
        throw;
    }
    return FDatabase;
}

void TSessionDatabase::Close()
{
    FDatabase.Close();
}
