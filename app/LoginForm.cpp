/*
 * Logs in to a company of the ERP in two steps: first the system database Config.fdb of a
 * connection listed under kConexionesKey, then the chosen company's database. FormShow fills the
 * connection list and clears the password. btnAceptarClick needs both a user and a password, then
 * runs Conectar. Conectar opens the system database with the typed login, lists the companies that
 * user may open, and shows the company picker. OpenCompany then opens the picked company on the
 * shared IBDatabase1 and records the session and the user whose rights count in the shared state.
 */
#include "app/LoginForm.h"

#include "app/AppForms.h"
#include "app/AppState.h"
#include "app/CompanyPicker.h"
#include "app/ConnectionEntryEditor.h"
#include "app/Connections.h"
#include "app/ErpKey.h"

#include "platform/firebird/FbConnectionError.h"
#include "platform/rtl/Variant.h"

// Read under LocalMachine; each subkey name is one connection offered in the combo box.
const QString kConexionesKey = QStringLiteral("\\SOFTWARE\\Microsip\\Conexiones");

namespace {

// A picked NombreEmpresa equal to this counts as no company chosen.
const QString kNinguna = QStringLiteral("_NINGUNA_");

// "Tipo de Acceso" 0, as a number or as text, means a server on the network.
bool isNetworkAccess(const Variant &tipo)
{
    // A number is compared directly. Text counts only when it trims to a number, so "0" or " 0 "
    // means network, "1" or "abc" means local, and any other kind of value means local.
    if (tipo.IsOrdinal())
        return tipo.AsInt64() == 0;
    bool number = false;
    const int value = tipo.IsText() ? tipo.AsString().trimmed().toInt(&number) : 1;
    return number && value == 0;
}

QString trimmedText(const QVariant &v)
{
    return v.toString().trimmed();
}

} // namespace

TfmConfigConexion::TfmConfigConexion(TAppState &state, TConnections &connections, TAppForms &forms)
    : TAppForm(QStringLiteral("fmConfigConexion"), QStringLiteral("Conexión a Empresa Microsip")),
      IBTransaction2(&IBDatabase2), ibquery1(&IBDatabase2, &IBTransaction2), ibquery2(&IBDatabase2, &IBTransaction2),
      state_(state), connections_(connections), forms_(forms)
{
}

void TfmConfigConexion::FormShow()
{
    ObtenerConexiones();
    // Only the password is cleared, so a reopened form keeps the last user name but asks for the
    // password again.
    EditContrasenia.clear();
    FocusUser();
}

void TfmConfigConexion::FocusUser()
{
    // The focus is named by the component, and Changed lets the window apply it.
    ActiveControl = QStringLiteral("EditUsuario");
    Changed();
}

void TfmConfigConexion::ObtenerConexiones()
{
    ComBoxConexionItems.clear();
    TRegistry &reg = state_.Registry;
    reg.RootKey = TRootKey::LocalMachine;
    if (reg.OpenKeyReadOnly(kConexionesKey)) {
        ComBoxConexionItems = reg.GetKeyNames();
        reg.CloseKey();
    }
    // On an empty list, value(0) gives an empty name rather than failing.
    ComBoxConexion = ComBoxConexionItems.value(0);
    Changed();
    if (ComBoxConexionItems.isEmpty())
        state_.Ui().ShowMessage(QStringLiteral("No existen Conexiones!"));
}

void TfmConfigConexion::btnAceptarClick()
{
    if (EditUsuario.isEmpty() || EditContrasenia.isEmpty()) {
        state_.Ui().Information(QStringLiteral("Especifíque un usuario y una contraseña."));
        return;
    }
    // The window closes only on a successful login; a failed one leaves the form open for another
    // try.
    if (Conectar())
        ModalResult = mrOk;
}

void TfmConfigConexion::AbrirConexionClick()
{
    TfmConexion &editor = forms_.fmConexion();
    editor.Modo = QStringLiteral("A");
    editor.NombreConexion = ComBoxConexion;
    editor.Caption = QStringLiteral("Abrir conexión");
    editor.ShowModal(state_.Ui());
}

void TfmConfigConexion::NuevaConexionClick()
{
    TfmConexion &editor = forms_.fmConexion();
    editor.Modo = QStringLiteral("I");
    editor.Caption = QStringLiteral("Nueva conexión");
    editor.ShowModal(state_.Ui());
}

// --- the login ---

QString TfmConfigConexion::DatabasePrefixAndFolder(const QString &connection) const
{
    TRegistry &reg = state_.Registry;
    // For a connection named "Local" the key is kConexionesKey followed by "\Local".
    const QString key = kConexionesKey + QLatin1Char('\\') + connection;
    const Variant tipo = GetRegistryData(reg, TRootKey::LocalMachine, key, QStringLiteral("Tipo de Acceso"));
    const QString folder =
        GetRegistryData(reg, TRootKey::LocalMachine, key, QStringLiteral("Directorio de Datos")).AsString();
    if (!isNetworkAccess(tipo))
        return folder;
    // For network access the server name and the folder are joined with a colon, e.g. server "srv"
    // and folder "C:\Datos\" give "srv:C:\Datos\". No separator is added after the folder, here or
    // in SystemDatabaseName, so the folder value must end with one.
    return GetRegistryData(reg, TRootKey::LocalMachine, key, QStringLiteral("Nombre del servidor")).AsString() +
           QLatin1Char(':') + folder;
}

QString TfmConfigConexion::SystemDatabaseName(const QString &prefixAndFolder)
{
    return prefixAndFolder + QStringLiteral("System/Config.fdb");
}

bool TfmConfigConexion::Conectar()
{
    TUiPort &ui = state_.Ui();
    // Drops any system database left from an earlier attempt, so the new login is the one that is
    // tried.
    CloseSystemDatabase();
    const QString base = DatabasePrefixAndFolder(ComBoxConexion);
    if (!OpenAsTyped(IBDatabase2, SystemDatabaseName(base)))
        return false;
    IBTransaction2.SetActive(true);

    ListCompanies(EditUsuario.toUpper());
    // An empty list still passes if the user has ACCESO_EMPRESAS "T"; without it the system
    // database is closed and the login fails.
    if (Empresas.isEmpty()) {
        ibquery2.SetSQL(QStringLiteral("SELECT ACCESO_EMPRESAS FROM USUARIOS\r\nWHERE NOMBRE =:NOM"));
        ibquery2.Params.ByName(QStringLiteral("NOM")).SetAsString(EditUsuario.toUpper());
        ibquery2.ExecQuery();
        const QString acceso = ibquery2.Next() ? trimmedText(ibquery2.Value(0)) : QString();
        if (acceso != QLatin1String("T")) {
            ui.Information(QStringLiteral("No existen empresas declaradas."));
            ibquery2.SetSQL(QString());
            IBTransaction2.Rollback();
            IBDatabase2.Close();
            return false;
        }
        ibquery2.SetSQL(QStringLiteral("SELECT NOMBRE_CORTO FROM EMPRESAS"));
        ibquery2.ExecQuery();
    }
    // The picker runs even when the user is SYSDBA or has every company.
    forms_.fmEmpresas().ShowModal(ui);

    // OpenCompany runs only when a real company was picked; the short-circuit skips it for an
    // empty name or kNinguna.
    const bool opened = NombreEmpresa != kNinguna && !NombreEmpresa.isEmpty() && OpenCompany(base);
    ibquery1.Close();
    ibquery2.Close();
    // The queries are closed and the work is committed whether or not the company opened; the
    // system database itself stays connected.
    IBTransaction2.Commit();
    return opened;
}

void TfmConfigConexion::CloseSystemDatabase()
{
    if (!IBDatabase2.Connected())
        return;
    ibquery1.SetSQL(QString());
    ibquery2.SetSQL(QString());
    IBDatabase2.Close();
}

// Opens the chosen company of the ERP at `base` on the own-tables connection;
// the user logged in to that ERP is the one whose rights count from now on.
bool TfmConfigConexion::OpenCompany(const QString &base)
{
    TFbDatabase &company = state_.IBDatabase1;
    // The company file sits in the same folder, e.g. "srv:C:\Datos\" and "EMPRESA1" give
    // "srv:C:\Datos\EMPRESA1.fdb".
    const QString name = base + NombreEmpresa + QStringLiteral(".fdb");
    if (company.Connected()) {
        // Tried on a connection of its own first, so that a refusal leaves
        // the open session as it was.
        TFbDatabase probe;
        if (!OpenAsTyped(probe, name))
            return false;
        probe.Close();
        // The current session is ended only after the probe opened, and the company is then opened
        // again on the shared connection.
        connections_.Desconectar();
    }
    if (!OpenAsTyped(company, name))
        return false;
    state_.trTrans.SetActive(true);
    state_.StatusPanels[0] = company.DatabaseName;
    state_.lblEmpresa = NombreEmpresa;
    // The user is read from the system database, which is still open here.
    ReadCurrentUser(EditUsuario.toUpper());
    state_.SessionErp = state_.OwnTablesErp = ErpKey(base);
    state_.SessionLogin = {EditUsuario, EditContrasenia};
    state_.Changed();
    return true;
}

// A refusal is told and the focus goes back to the user box.
bool TfmConfigConexion::OpenAsTyped(TFbDatabase &database, const QString &name)
{
    database.DatabaseName = name;
    // The login is used as typed; only the lookups of user and companies use the upper-case name.
    database.SetLoginParams(EditUsuario, EditContrasenia);
    try {
        database.Open();
    } catch (const EFbError &e) {
        state_.Ui().Error(FbConnectionErrorText(e.Message));
        FocusUser();
        return false;
    }
    return true;
}

void TfmConfigConexion::ListCompanies(const QString &user)
{
    const QString all = QStringLiteral("SELECT NOMBRE_CORTO FROM EMPRESAS ORDER BY NOMBRE_CORTO");
    QString sql = all;
    // SYSDBA skips the lookup and gets every company.
    if (user != QLatin1String("SYSDBA")) {
        ibquery1.Close();
        ibquery1.SetSQL(QStringLiteral("SELECT ACCESO_EMPRESAS FROM USUARIOS WHERE NOMBRE = :NOM"));
        ibquery1.Params.ByName(QStringLiteral("NOM")).SetAsString(user);
        ibquery1.ExecQuery();
        // A user missing from USUARIOS gets the restricted query, which then finds no companies.
        const bool everyCompany = ibquery1.Next() && trimmedText(ibquery1.Value(0)) == QLatin1String("T");
        if (!everyCompany)
            sql = QStringLiteral("SELECT C.NOMBRE_CORTO FROM USUARIOS A INNER JOIN EMPRESAS_USUARIOS B ON "
                                 "(A.USUARIO_ID = B.USUARIO_ID) INNER JOIN EMPRESAS C ON (B.EMPRESA_ID = "
                                 "C.EMPRESA_ID) WHERE A.NOMBRE = :NOM ORDER BY NOMBRE_CORTO");
    }
    ibquery1.Close();
    ibquery1.SetSQL(sql);
    // FindParam, because the all-companies query has no :NOM parameter.
    if (TFbParam *nom = ibquery1.Params.FindParam(QStringLiteral("NOM")))
        nom->SetAsString(user);
    ibquery1.ExecQuery();
    Empresas.clear();
    while (ibquery1.Next())
        Empresas << trimmedText(ibquery1.Value(0));
}

void TfmConfigConexion::ReadCurrentUser(const QString &user)
{
    ibquery1.Close();
    ibquery1.SetSQL(QStringLiteral("SELECT USUARIO_ID,NOMBRE FROM USUARIOS\r\nWHERE NOMBRE =:NOM"));
    ibquery1.Params.ByName(QStringLiteral("NOM")).SetAsString(user);
    ibquery1.ExecQuery();
    qint32 id = 0;
    QString name;
    if (ibquery1.Next()) {
        id = ibquery1.FieldByName(QStringLiteral("USUARIO_ID")).toInt();
        name = trimmedText(ibquery1.FieldByName(QStringLiteral("NOMBRE"))).toUpper();
    }
    // A user not found, or one with id 0, is left with id 0. Only SYSDBA keeps a name; anyone else
    // gets an empty one.
    if (id != 0) {
        state_.G_UsuarioId = id;
        state_.G_NomUsuario = name;
    } else {
        state_.G_UsuarioId = 0;
        state_.G_NomUsuario = user == QLatin1String("SYSDBA") ? user : QString();
    }
}
