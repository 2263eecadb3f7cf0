// The ERP connection of the main window: closing everything, the company
// login, the version check and the cube connection.
#include "app/Form1.h"

#include "app/LoginForm.h"

#include "platform/firebird/FbConnectionError.h"

void TForm1::CloseQuery(TFbQuery &query)
{
    // Setting the text again drops the statement while its attachment is
    // still there, so that no stale statement handle outlives it.
    query.Close();
    query.SetSQL(query.SQL());
}

void TForm1::Desconectar()
{
    TIPO_CONN.clear();
    if (IBDatabase1.Connected()) {
        CloseQuery(dsWQuery1);
        CloseQuery(dsVersion);
        trTrans.Rollback();
        trVersion.Rollback();
        IBDatabase1.Close();
        lblEmpresa.clear();
        StatusPanels[0] = kSinConexionMicrosip;
    }
    if (IBDatabase2.Connected()) {
        dsDataset.Close();
        dsDataset.SetSelectSQL(dsDataset.SelectSQL());
        trTrans2.Rollback();
        IBDatabase2.Close();
        StatusPanels[1] = kSinConexionCubo;
    }
    if (MSConnection1.Connected()) {
        MSQuery1.Close();
        MSConnection1.Close();
        StatusPanels[1] = kSinConexionCubo;
    }
    Changed();
}

bool TForm1::Conectar_a_Base_Microsip()
{
    if (TIPO_CONN == QLatin1String("MSP"))
        return true;
    Desconectar();
    if (!IBDatabase1.Connected())
        fmConfigConexion().ShowModal(ui_);
    if (!IBDatabase1.Connected())
        return false;
    if (Verifica_Tabla() && VersionMsp()) {
        TIPO_CONN = QStringLiteral("MSP");
        const TfmConfigConexion &login = fmConfigConexion();
        Conectar_Base_FireBird_Para_Cubo(login.EditUsuario, login.EditContrasenia, IBDatabase1.DatabaseName);
        Changed();
        return true;
    }
    Desconectar();
    return false;
}

bool TForm1::VersionMsp()
{
    try {
        trVersion.Rollback();
        trVersion.StartTransaction();
        dsVersion.Close();
        dsVersion.SetSQL(QStringLiteral("SELECT FIRST 1 A.VERSION_DB FROM VERSIONES_DB A ORDER BY A.VERSION_DB DESC"));
        dsVersion.ExecQuery();
        const qint64 version = dsVersion.Next() ? dsVersion.FieldByName(QStringLiteral("VERSION_DB")).toLongLong() : 0;
        if (version > 1168) {
            if (trVersion.Active())
                trVersion.Commit();
            return true;
        }
        ui_.Information(QStringLiteral("La versión Microsip debe ser la primera 2021 o superiores.\n"
                                       "La aplicación se cerrará.\nActualice su versión Microsip."));
        return false;
    } catch (const Exception &e) {
        try {
            trVersion.Rollback();
        } catch (const Exception &) {
            // The message below says what went wrong first.
        }
        ui_.Information(QStringLiteral("Error al verificar versión Microsip.\r") + e.Message);
        return false;
    }
}

bool TForm1::Conectar_Base_FireBird_Para_Cubo(const QString &user, const QString &password,
                                              const QString &databaseName)
{
    if (databaseName.isEmpty())
        return false;
    try {
        if (IBDatabase2.Connected()) {
            dsDataset.Close();
            IBDatabase2.Close();
            if (IBDatabase2.Connected())
                return false;
        }
        IBDatabase2.DatabaseName = databaseName;
        IBDatabase2.SetLoginParams(user, password);
        try {
            IBDatabase2.Open();
        } catch (const EFbError &e) {
            ui_.Error(FbConnectionErrorText(e.Message));
            return false;
        }
        trTrans2.SetActive(true);
        StatusPanels[1] = databaseName;
        // The user and password are this connection's database login only:
        // the user whose rights count stays the one who logged in to the ERP.
        Changed();
        return true;
    } catch (const Exception &e) {
        ui_.Information(QStringLiteral("Error al conectarse con la base de datos Firebird. ") + e.Message);
        return false;
    }
}
