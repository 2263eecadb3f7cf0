// The ERP connection of the program: closing everything, the company
// login, the version check and the cube connection.
#include "app/Connections.h"

#include "app/AppForms.h"
#include "app/AppState.h"
#include "app/LoginForm.h"

#include "platform/firebird/FbConnectionError.h"

#include <QScopeGuard>

void TConnections::CloseQuery(TFbQuery &query)
{
    // Setting the text again drops the statement while its attachment is
    // still there, so that no stale statement handle outlives it.
    query.Close();
    query.SetSQL(query.SQL());
}

void TConnections::CloseOwnTables()
{
    if (!state_.IBDatabase1.Connected())
        return;
    CloseQuery(state_.dsWQuery1);
    CloseQuery(state_.dsVersion);
    state_.trTrans.Rollback();
    state_.trVersion.Rollback();
    state_.IBDatabase1.Close();
    state_.OwnTablesErp.clear();
    state_.lblEmpresa.clear();
    state_.StatusPanels[0] = kSinConexionMicrosip;
    state_.Changed();
}

void TConnections::Desconectar()
{
    state_.TIPO_CONN.clear();
    CloseOwnTables();
    if (state_.IBDatabase2.Connected()) {
        state_.dsDataset.Close();
        state_.dsDataset.SetSelectSQL(state_.dsDataset.SelectSQL());
        state_.trTrans2.Rollback();
        state_.IBDatabase2.Close();
        state_.StatusPanels[1] = kSinConexionCubo;
    }
    if (state_.MSConnection1.Connected()) {
        state_.MSQuery1.Close();
        state_.MSConnection1.Close();
        state_.StatusPanels[1] = kSinConexionCubo;
    }
    state_.Changed();
}

bool TConnections::Conectar_a_Base_Microsip()
{
    if (state_.TIPO_CONN == QLatin1String("MSP"))
        return true;
    Desconectar();
    if (!state_.IBDatabase1.Connected())
        forms_.fmConfigConexion().ShowModal(state_.Ui());
    return AbrirEmpresaMicrosip();
}

bool TConnections::Conectar_como_Administrador()
{
    TfmConfigConexion &login = forms_.fmConfigConexion();
    // What the user's session took from the login (the cube connection, the
    // query builder and the upload file use them), given back on a cancel.
    const QString user = login.EditUsuario;
    const QString password = login.EditContrasenia;
    login.EditUsuario = QStringLiteral("SYSDBA");
    login.EditUsuarioEnabled = false;
    bool opened = false;
    {
        // Given back however the dialog ends, a throw included.
        const auto restore = qScopeGuard([&] {
            login.EditUsuarioEnabled = true;
            if (!opened) {
                login.EditUsuario = user;
                login.EditContrasenia = password;
            }
        });
        opened = login.ShowModal(state_.Ui()) == mrOk;
    }
    if (!opened) {
        // A SYSDBA attachment to the system database may be left by the
        // attempt; nothing of the user's session uses it.
        login.CloseSystemDatabase();
        state_.Changed();
        return false;
    }
    return AbrirEmpresaMicrosip();
}

bool TConnections::AbrirEmpresaMicrosip()
{
    if (!state_.IBDatabase1.Connected())
        return false;
    if (Verifica_Tabla() && VersionMsp()) {
        state_.TIPO_CONN = QStringLiteral("MSP");
        const TfmConfigConexion &login = forms_.fmConfigConexion();
        Conectar_Base_FireBird_Para_Cubo(login.EditUsuario, login.EditContrasenia, state_.IBDatabase1.DatabaseName);
        state_.Changed();
        return true;
    }
    Desconectar();
    return false;
}

bool TConnections::VersionMsp()
{
    try {
        state_.trVersion.Rollback();
        state_.trVersion.StartTransaction();
        state_.dsVersion.Close();
        state_.dsVersion.SetSQL(
            QStringLiteral("SELECT FIRST 1 A.VERSION_DB FROM VERSIONES_DB A ORDER BY A.VERSION_DB DESC"));
        state_.dsVersion.ExecQuery();
        const qint64 version =
            state_.dsVersion.Next() ? state_.dsVersion.FieldByName(QStringLiteral("VERSION_DB")).toLongLong() : 0;
        if (version > 1168) {
            if (state_.trVersion.Active())
                state_.trVersion.Commit();
            return true;
        }
        state_.Ui().Information(QStringLiteral("La versión Microsip debe ser la primera 2021 o superiores.\n"
                                               "La aplicación se cerrará.\nActualice su versión Microsip."));
        return false;
    } catch (const Exception &e) {
        try {
            state_.trVersion.Rollback();
        } catch (const Exception &) {
            // The message below says what went wrong first.
        }
        state_.Ui().Information(QStringLiteral("Error al verificar versión Microsip.\r") + e.Message);
        return false;
    }
}

bool TConnections::Conectar_Base_FireBird_Para_Cubo(const QString &user, const QString &password,
                                                    const QString &databaseName)
{
    if (databaseName.isEmpty())
        return false;
    try {
        if (state_.IBDatabase2.Connected()) {
            state_.dsDataset.Close();
            state_.IBDatabase2.Close();
            if (state_.IBDatabase2.Connected())
                return false;
        }
        state_.IBDatabase2.DatabaseName = databaseName;
        state_.IBDatabase2.SetLoginParams(user, password);
        try {
            state_.IBDatabase2.Open();
        } catch (const EFbError &e) {
            state_.Ui().Error(FbConnectionErrorText(e.Message));
            return false;
        }
        state_.trTrans2.SetActive(true);
        state_.StatusPanels[1] = databaseName;
        // The user and password are this connection's database login only:
        // the user whose rights count stays the one who logged in to the ERP.
        state_.Changed();
        return true;
    } catch (const Exception &e) {
        state_.Ui().Information(QStringLiteral("Error al conectarse con la base de datos Firebird. ") + e.Message);
        return false;
    }
}
