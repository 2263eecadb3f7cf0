// The main connection (the company that holds the own tables for databases
// other than the ERP's) and the catalogue of those databases.
#include "app/Catalogue.h"

#include "app/AdminViews.h"
#include "app/AppCipher.h"
#include "app/AppForms.h"
#include "app/AppState.h"
#include "app/CatalogueEditor.h"
#include "app/CommandTable.h"
#include "app/Connections.h"
#include "app/CubeService.h"
#include "app/ErpKey.h"
#include "app/RightsCommands.h"

#include "platform/firebird/FbConnectionError.h"
#include "platform/rtl/ProcessObjects.h"

namespace {

const QString kQuelvaKey = QStringLiteral("\\SOFTWARE\\Quelva\\");
const QString kAsignar = QStringLiteral("Para utilizar esta función tiene que \"Asignar una Conexión Principal\", "
                                        "esta opción la encontrará en el Menú Herramientas. ");

// What the connection routines work with.
struct TCatalogueParts {
    TAppState &state;
    TAppForms &forms;
    TConnections &connections;
};

struct TMainValues {
    QString servidor, datos, bd, user, password;
};

// Raises when a value is missing or the password cannot be deciphered.
TMainValues readMainValues(const TAppState &state)
{
    auto value = [&](const char *name) {
        return state.ConfigStore.GetRegistryText(kQuelvaKey, QString::fromLatin1(name));
    };
    TMainValues v{value("FB_SERVIDOR"), value("FB_DATOS"), value("FB_BD"), value("FB_USER"), QString()};
    v.password = DescifrarTexto(value("FB_PASS"));
    return v;
}

bool conectarBaseFireBirdPrincipal(const TCatalogueParts &parts)
{
    TUiPort &ui = parts.state.Ui();
    TMainValues v;
    try {
        v = readMainValues(parts.state);
    } catch (const Exception &) {
        ui.Information(QStringLiteral("Error al conectarse con la conexión principal. \r") + kAsignar);
        return false;
    }
    TFbDatabase &db = parts.state.IBDatabase1;
    if (db.Connected()) {
        parts.connections.CloseOwnTables();
        // The company's own tables are gone, and with them the company kind:
        // the next ERP command logs in to a company again and is judged by
        // that company's rights, not by the main connection's.
        if (parts.state.TIPO_CONN == QLatin1String("MSP"))
            parts.state.TIPO_CONN.clear();
    }
    if (db.Connected())
        return false;
    db.DatabaseName = MainDatabaseName(v.servidor, v.datos, v.bd);
    db.SetLoginParams(v.user, v.password);
    try {
        db.Open();
    } catch (const EFbError &e) {
        const QString text = FbConnectionErrorText(e.Message);
        if (text == QLatin1String("El usuario o la contraseña no son válidos."))
            ui.Information(text + QStringLiteral(" Configure correctamente su Conexión Principal"));
        else
            ui.Error(text);
        parts.state.TIPO_CONN.clear(); // no own-tables connection is left to any kind
        parts.state.Changed();
        return false;
    }
    parts.state.trTrans.SetActive(true);
    parts.state.OwnTablesErp = ErpKey(MainDatabaseName(v.servidor, v.datos, QString()));
    parts.state.StatusPanels[0] = db.DatabaseName;
    // The rights of the catalogue's commands stay those of the user who logged
    // in to the ERP: the main connection always logs in as SYSDBA, and taking
    // that name would let everyone pass every right check.
    parts.connections.Verifica_Tabla();
    parts.connections.VersionMsp();
    parts.state.Changed();
    return true;
}

// The main connection was opened, with its stored SYSDBA password, for the
// pick alone: when nothing is picked it closes again.
bool elegirConexionCat(const TCatalogueParts &parts)
{
    auto &picker = dynamic_cast<TfmConexionCat &>(*parts.forms.FindForm(QStringLiteral("fmConexionCat")));
    picker.ShowModal(parts.state.Ui());
    if (!picker.CONEXION) {
        parts.connections.CloseOwnTables();
        return false;
    }
    parts.state.TIPO_CONN = QStringLiteral("CAT");
    parts.state.Changed();
    return true;
}

bool conectarABaseCat(const TCatalogueParts &parts)
{
    if (parts.state.TIPO_CONN == QLatin1String("CAT"))
        return true;
    parts.connections.Desconectar();
    return conectarBaseFireBirdPrincipal(parts) && elegirConexionCat(parts);
}

} // namespace

QString MainDatabaseName(const QString &servidor, const QString &datos, const QString &bd)
{
    return (servidor.isEmpty() ? QString() : servidor + QLatin1Char(':')) + datos + bd;
}

QString MainConnectionErp(const TAppState &state)
{
    try {
        const TMainValues v = readMainValues(state);
        return ErpKey(MainDatabaseName(v.servidor, v.datos, QString()));
    } catch (const Exception &) {
        return QString();
    }
}

// --- TfmConexionPpal ---

TfmConexionPpal::TfmConexionPpal(TAppState &state, const TAppForms &forms)
    : TAppForm(QStringLiteral("fmConexionPpal"), QStringLiteral("Definición de Conexión Principal Microsip")),
      state_(state), forms_(forms)
{
}

void TfmConexionPpal::FormShow()
{
    Edit5.clear();
    Edit6.clear();
    Edit7.clear();
    Edit9.clear();
    Edit8 = QStringLiteral("SYSDBA");
    ActiveControl = QStringLiteral("Edit5");
    auto value = [&](const char *name) {
        return state_.ConfigStore.GetRegistryText(kQuelvaKey, QString::fromLatin1(name));
    };
    // The saved server, folder and database show even when the password
    // cannot be deciphered (an empty one never can); the password box then stays empty.
    Edit5 = value("FB_SERVIDOR");
    Edit6 = value("FB_DATOS");
    Edit7 = value("FB_BD");
    const QString storedPassword = value("FB_PASS");
    try {
        Edit9 = DescifrarTexto(storedPassword);
    } catch (const Exception &) {
        Edit9.clear();
    }
    shownServer_ = Edit5;
    shownFolder_ = Edit6;
    shownDatabase_ = Edit7;
    shownUser_ = Edit8;
    shownPassword_ = Edit9;
    storedPassword_ = storedPassword;
    shownDefined_ = !storedPassword.isEmpty();
}

bool TfmConexionPpal::Moved() const
{
    return Edit5 != shownServer_ || Edit6 != shownFolder_ || Edit7 != shownDatabase_;
}

bool TfmConexionPpal::LoginChanged() const
{
    return Edit8 != shownUser_ || Edit9 != shownPassword_;
}

// The stored password is offered for the stored server and database only:
// kept as offered for another place, it would be sent there. The user is
// asked to type it again, and the box is emptied for that.
bool TfmConexionPpal::PasswordGoesElsewhere()
{
    if (!Moved() || shownPassword_.isEmpty() || Edit9 != shownPassword_)
        return false;
    shownPassword_.clear();
    Edit9.clear();
    ActiveControl = QStringLiteral("Edit9");
    Changed();
    state_.Ui().Information(QStringLiteral("El servidor o la base de datos cambiaron: escriba la contraseña de SYSDBA "
                                           "de la nueva conexión principal."));
    return true;
}

// A main connection that is defined moves, or changes its login, only for
// who knows its stored SYSDBA password: the connection's ERP is the one whose
// logins hold rights on the catalogue and the cloud, and a password changed
// first (emptied, or one of the user's choosing) would open the move to anyone.
// A password the cipher cannot hold is refused before anything is asked.
void TfmConexionPpal::btnAceptarClick()
{
    if (PasswordGoesElsewhere())
        return;
    // A password box left as shown keeps the stored text, also one that does
    // not decipher (the box then shows nothing): only a password typed in
    // replaces it.
    const QString password = !Moved() && Edit9 == shownPassword_ ? storedPassword_
                             : Edit9.isEmpty()                   ? QString()
                                                                 : CifrarTexto(Edit9);
    if (shownDefined_ && (Moved() || LoginChanged()) &&
        ConfirmaPasswordPrincipal(state_, forms_) != TPasswordPrincipal::Confirmado)
        return;
    // One save in one turn at the file: it holds the five new values or the
    // five it had, never a new server with the old password, whatever another
    // program saves meanwhile. A refused save is told by the store and keeps
    // the dialog open.
    const std::vector<TRegistryValue> values = {{QStringLiteral("FB_SERVIDOR"), rdString, Variant(Edit5)},
                                                {QStringLiteral("FB_DATOS"), rdString, Variant(Edit6)},
                                                {QStringLiteral("FB_BD"), rdString, Variant(Edit7)},
                                                {QStringLiteral("FB_USER"), rdString, Variant(Edit8)},
                                                {QStringLiteral("FB_PASS"), rdString, Variant(password)}};
    if (!state_.ConfigStore.SetRegistryValues(TRootKey::LocalMachine, kQuelvaKey, values))
        return;
    ModalResult = mrOk;
}

// --- TfmConexionCat ---

TfmConexionCat::TfmConexionCat(TAppState &state, TConnections &connections)
    : TAppForm(QStringLiteral("fmConexionCat"), QStringLiteral("Conexión a otra base de datos")), state_(state),
      connections_(connections), trTrans(&state.IBDatabase1), dsConexiones(&state.IBDatabase1, &trTrans)
{
}

void TfmConexionCat::FormShow()
{
    btnAceptarEnabled = false;
    Edit5.clear();
    Edit6.clear();
    Edit7.clear();
    Edit9.clear();
    Edit8 = QStringLiteral("SYSDBA");
    CONEXION = false;
    ActiveControl = QStringLiteral("dbNombre");
    btnAceptarEnabled = true;
    Entries.clear();
    Row = 0;
    if (!trTrans.Active())
        trTrans.StartTransaction();
    dsConexiones.Close();
    dsConexiones.SetSQL(QStringLiteral("SELECT * FROM QVX_CONEXIONES ORDER BY NOMBRE"));
    dsConexiones.ExecQuery();
    while (dsConexiones.Next()) {
        auto text = [&](const char *name) { return dsConexiones.FieldByName(QString::fromLatin1(name)).toString(); };
        Entries.push_back({text("NOMBRE"), text("USUARIO"), text("PASSWD"), text("STRING_CONN"), text("MOTOR")});
    }
    dsConexiones.Close();
    try {
        const TMainValues v = readMainValues(state_);
        Edit5 = v.servidor;
        Edit6 = v.datos;
        Edit7 = v.bd;
        Edit8 = v.user;
        Edit9 = v.password;
    } catch (const Exception &) {
        btnAceptarEnabled = false;
        state_.Ui().Information(kAsignar);
    }
}

void TfmConexionCat::btnAceptarClick()
{
    if (Row < 0 || size_t(Row) >= Entries.size())
        return;
    const TEntry &entry = Entries[size_t(Row)];
    auto &login = state_.CatalogueLogin;
    login.MOTOR = entry.MOTOR;
    CONEXION = false;
    if (entry.MOTOR == QLatin1String("FB")) {
        // An entry without a stored password cannot be deciphered: the error
        // box says so and the picker stays open.
        const QString password = DescifrarTexto(entry.PASSWD);
        login.bd = entry.STRING_CONN;
        login.user = entry.USUARIO;
        login.pass = password;
        if (connections_.Conectar_Base_FireBird_Para_Cubo(entry.USUARIO, password, entry.STRING_CONN))
            CONEXION = true;
    } else if (entry.MOTOR == QLatin1String("MS")) {
        OpenSqlServer(entry, entry.PASSWD.isEmpty() ? QString() : DescifrarTexto(entry.PASSWD));
        CONEXION = state_.MSConnection1.Connected();
    }
    ModalResult = mrOk;
}

// The entry's connect string names the server and database; user and password
// go to the driver as login fields of their own, so that a ";" in either
// cannot add keys to the string.
void TfmConexionCat::OpenSqlServer(const TEntry &entry, const QString &password)
{
    TMSConnection &ms = state_.MSConnection1;
    if (ms.Connected())
        ms.Close();
    if (ms.Connected())
        return;
    auto &login = state_.CatalogueLogin;
    login.bd.clear();
    login.user.clear();
    login.pass.clear();
    ms.Login = TMsLogin();
    ms.SetConnectString(entry.STRING_CONN);
    ms.Login.User = entry.USUARIO;
    ms.Login.Password = password;
    ms.Open();
    state_.StatusPanels[1] = entry.STRING_CONN;
    state_.Changed();
}

void TfmConexionCat::btnCancelarClick()
{
    CONEXION = false;
    Close();
}

void TfmConexionCat::FormClose()
{
    dsConexiones.Close();
    dsConexiones.SetSQL(dsConexiones.SQL());
    trTrans.Rollback();
}

// --- commands ---

namespace {

// The administration dialogs' windows among the form views, added once per
// process objects' owner.
struct TAdminViewsRegistration {
    TAdminViewsRegistration() { RegisterFormViewMaker(MakeAdminView); }
};

} // namespace

void AddCatalogueCommands(TAppState &state, TAppForms &forms, TConnections &connections, TCubeService &cubes,
                          TCommandTable &commands)
{
    TProcessObjects::Get<TAdminViewsRegistration>();
    forms.AddForm(std::make_unique<TfmConexionPpal>(state, forms));
    forms.AddForm(std::make_unique<TfmConexionCat>(state, connections));
    auto &editor = forms.Add(std::make_unique<TfmConexiones>(state, forms));
    forms.AddForm(std::make_unique<TfmPasswd>(editor));
    const TCatalogueParts parts{state, forms, connections};
    connections.Conectar_Base_FireBird_Principal = [parts] { return conectarBaseFireBirdPrincipal(parts); };
    connections.Conectar_a_Base_Cat = [parts] { return conectarABaseCat(parts); };
    connections.Elegir_Conexion_Cat = [parts] { return elegirConexionCat(parts); };
    commands.SetHandler(QStringLiteral("ConectarseaMSSQL1Click"), [parts, &cubes] {
        if (cubes.Esta_el_Cubo_cerrado() && conectarBaseFireBirdPrincipal(parts))
            conectarABaseCat(parts);
    });
    commands.SetHandler(QStringLiteral("CambiardeEmpresaMSSQL1Click"), [parts, &cubes] {
        if (!cubes.Esta_el_Cubo_cerrado())
            return;
        parts.connections.Desconectar();
        if (conectarBaseFireBirdPrincipal(parts))
            conectarABaseCat(parts);
    });
    commands.SetHandler(QStringLiteral("DefinicindeConexinMicrosipPrincipal1Click"), [parts, &cubes] {
        if (!cubes.Esta_el_Cubo_cerrado())
            return;
        parts.connections.Desconectar();
        parts.state.TIPO_CONN.clear();
        parts.forms.FindForm(QStringLiteral("fmConexionPpal"))->ShowModal(parts.state.Ui());
    });
}
