/*
 * Links the program to the company's tables on a MySQL server in the cloud, and installs three
 * command handlers. Sending the open cube's rows, emptying and rekeying every table, and opening
 * the dashboard form each follow the same order. DatosHost reads and checks the settings,
 * Conectar_amazon builds a fresh connection and query from them and checks the company key and
 * every table, then the work runs and DesconectarAmazon closes the link. The key kept in the
 * shared state by KeyEmpresaNube forms every table name, so a key that changes between calls
 * changes which tables TableNamed recognises.
 */
#include "app/QuelvaNube.h"

#include "app/AppCipher.h"
#include "app/AppForms.h"
#include "app/AppState.h"
#include "app/Catalogue.h"
#include "app/CloudFile.h"
#include "app/CommandTable.h"
#include "app/Connections.h"
#include "app/CubeService.h"
#include "app/Form33.h"
#include "app/LoginForm.h"
#include "app/QuelvaNubeCarga.h"
#include "app/QuelvaNubeViews.h"
#include "app/RightsCommands.h"
#include "app/SplashScreen.h"

#include <optional>

// These are the names of the settings read under kQuelvaKey of the configuration store; the
// messages name the file they come from.
const QString kNubeServidor = QStringLiteral("NUBE_SERVIDOR");
const QString kNubePuerto = QStringLiteral("NUBE_PUERTO");
const QString kNubeUsuario = QStringLiteral("NUBE_USUARIO");
const QString kNubePassword = QStringLiteral("NUBE_PASSWORD");
const QString kNubeEmpresa = QStringLiteral("NUBE_EMPRESA");
const QString kNubeSsl = QStringLiteral("NUBE_SSL");
const QString kNubeSslCa = QStringLiteral("NUBE_SSL_CA");
const QString kNubeSslVerificar = QStringLiteral("NUBE_SSL_VERIFICAR");

namespace {

const QString kQuelvaKey = QStringLiteral("\\SOFTWARE\\Quelva\\");
// This is the right that VerificaPermiso checks before a sync and before the dashboard opens.
const QString kRight = QStringLiteral("148");
// The server's error number for a refused login.
constexpr unsigned kAccesoDenegado = 1045;

const QString kClaveInvalida =
    QStringLiteral("La clave de empresa de Quelva en la Nube no está configurada o no es válida "
                   "(de 1 a 40 letras, dígitos o \"_\").");
const QString kPasswordIlegible =
    QStringLiteral("No se puede descifrar la contraseña de Quelva en la Nube (NUBE_PASSWORD en Quelva_Params.xml): "
                   "no está cifrada o está dañada.");

// The value is trimmed, so a setting of only spaces reads as absent.
QString setting(const TAppState &state, const QString &name)
{
    return state.ConfigStore.GetRegistryText(kQuelvaKey, name).trimmed();
}

// A setting that holds S or N (either case), or nothing for `absent`. Any
// other value ("SI", "1") is told and refused rather than guessed, since a
// wrong guess would send the rows in clear.
std::optional<bool> yesNoSetting(const TAppState &state, const QString &name, bool absent)
{
    const QString value = setting(state, name);
    if (value.isEmpty())
        return absent;
    if (value.compare(QLatin1String("S"), Qt::CaseInsensitive) == 0)
        return true;
    if (value.compare(QLatin1String("N"), Qt::CaseInsensitive) == 0)
        return false;
    state.Ui().Information(QStringLiteral("El valor de %1 en Quelva_Params.xml debe ser S o N, no \"%2\". "
                                          "No se conectó a Quelva en la Nube.")
                               .arg(name, value));
    return std::nullopt;
}

} // namespace

// Each entry gives a table's name suffix, its name in messages and its key columns as one comma
// list. The list is built once on first call and lives for the whole program, so the pointers that
// TableNamed returns stay valid.
const std::vector<TCloudTable> &CloudTables()
{
    static const std::vector<TCloudTable> tables = {
        {QStringLiteral("_VE_PV_IN_NETAS"), QStringLiteral("Ventas, PDV e Inventarios"),
         QStringLiteral("CLAVE_SIS, FOLIO_VE_PV, ARTICULO")},
        {QStringLiteral("_DOCTOS_CC"), QStringLiteral("Cuentas por Cobrar (Documentos)"),
         QStringLiteral("FOLIO, CONCEPTO_CC")},
        {QStringLiteral("_COMPRAS_NETAS_MENSUALES"), QStringLiteral("Compras"),
         QStringLiteral("PROVEEDOR, ARTICULO, FECHA")},
        {QStringLiteral("_DOCTOS_CP"), QStringLiteral("Cuentas por Pagar (Documentos)"),
         QStringLiteral("PROVEEDOR, FOLIO, CONCEPTO_CP ")},
        {QStringLiteral("_DOCTOS_IN"), QStringLiteral("Inventarios (Documentos)"),
         QStringLiteral("CONCEPTO_IN, FOLIO, ARTICULO")},
    };
    return tables;
}

// --- life ---

TQuelvaNube::TQuelvaNube(TAppState &state, TAppForms &forms, TConnections &connections, TCubeService &cubes,
                         TCommandTable &commands)
    : state_(state), forms_(forms), connections_(connections), cubes_(cubes)
{
    // The dashboard form registered here is the one tbtnEnlaceQuelvaNubeClick finds by name. The
    // handlers call through this, so they work only while this object lives.
    RegisterQuelvaNubeViews();
    forms_.AddForm(std::make_unique<TForm33>(state_));
    commands.SetHandler(QStringLiteral("tbtnSincronizarQuelvaNubeClick"), [this] { tbtnSincronizarQuelvaNubeClick(); });
    commands.SetHandler(QStringLiteral("tbtnEnlaceQuelvaNubeClick"), [this] { tbtnEnlaceQuelvaNubeClick(); });
    commands.SetHandler(QStringLiteral("InicializarQuelvaNube1Click"), [this] { InicializarQuelvaNube1Click(); });
}

TQuelvaNube::~TQuelvaNube() = default;

// --- connection ---

bool TQuelvaNube::DatosHost()
{
    // The database name is fixed. The port becomes 0 when the setting is missing or not a number.
    gHostNameAmazon = setting(state_, kNubeServidor);
    gPortAmazon = setting(state_, kNubePuerto).toInt();
    gDatabaseAmazon = QStringLiteral("bd_sorvan_aplicaciones");
    gUserAmazon = setting(state_, kNubeUsuario);
    const std::optional<bool> ssl = yesNoSetting(state_, kNubeSsl, false);
    // Verification is read whenever NUBE_SSL read as S, N or absent, and defaults to on. A refused
    // NUBE_SSL leaves verify empty, so the single check below covers both refusals.
    const std::optional<bool> verify = ssl ? yesNoSetting(state_, kNubeSslVerificar, true) : std::nullopt;
    if (!verify)
        return false;
    gSslAmazon = *ssl;
    gSslVerificarAmazon = *verify;
    gSslCaAmazon = setting(state_, kNubeSslCa);
    const QString password = setting(state_, kNubePassword);
    // A damaged or plain password would otherwise be sent deciphered into garbage.
    if (!password.isEmpty() && !EsTextoCifrado(password)) {
        gPasswordAmazon.clear();
        state_.Ui().Information(kPasswordIlegible);
        return false;
    }
    // An empty setting means an empty password; any other value is deciphered.
    gPasswordAmazon = password.isEmpty() ? QString() : DescifrarTexto(password);
    return true;
}

void TQuelvaNube::DatosConexionAmazon()
{
    // This copies the settings DatosHost read onto the new connection.
    FConnection->Protocol = QStringLiteral("mysql");
    FConnection->HostName = gHostNameAmazon;
    FConnection->Port = gPortAmazon;
    FConnection->Database = gDatabaseAmazon;
    FConnection->User = gUserAmazon;
    FConnection->Password = gPasswordAmazon;
    FConnection->UseTls = gSslAmazon;
    FConnection->TlsCa = gSslCaAmazon;
    FConnection->VerifyServerCert = gSslVerificarAmazon;
    // No earlier result of the query stays open.
    FDataset->Close();
}

bool TQuelvaNube::Conectar_amazon()
{
    TUiPort &ui = state_.Ui();
    try {
        // The new query is built on the raw pointer of the connection, so the old query is dropped
        // before the connection it points to is replaced.
        FDataset.reset();
        FConnection = std::make_unique<TMySqlConnection>();
        FDataset = std::make_unique<TMySqlQuery>(FConnection.get());
        DatosConexionAmazon();
        if (!ConectarConDatos()) {
            // The server's error, when there is one, follows on its own line, since the windowed
            // UI port turns "\r" into a break.
            ui.Information(QStringLiteral("Error al conectar al servicio de Quelva en la Nube.") +
                           (FConnectError.isEmpty() ? QString() : QStringLiteral("\r") + FConnectError));
            return false;
        }
        // The key is checked only after a successful login, and the tables only after a valid key,
        // because the table names are built from that key.
        if (!KeyEmpresaNube()) {
            ui.Information(kClaveInvalida);
            return false;
        }
        if (!RevisarTablasAWS()) {
            ui.Information(QStringLiteral("No existen las tablas de Quelva en la Nube de la empresa ") +
                           state_.FEmpresa + QStringLiteral("."));
            return false;
        }
        return true;
    } catch (const std::exception &) {
        ui.Information(QStringLiteral("Error general al conectar al servicio de Quelva en la Nube."));
        return false;
    }
}

// A refused or unreachable server leaves the connection closed. Without a
// configured server or user nothing is tried: the client would otherwise
// fall back to a local server and the system's user name. A server that lets
// the user in over TLS only refuses a plain login as it refuses a wrong
// password; nothing is tried again with a weaker check of the server than the
// settings ask (the password would go to whoever answers), the message only
// names the setting.
bool TQuelvaNube::ConectarConDatos()
{
    FConnectError.clear();
    if (gHostNameAmazon.isEmpty() || gUserAmazon.isEmpty())
        return false;
    try {
        FConnection->Connect();
    } catch (const EMySqlError &e) {
        FConnectError = e.Message;
        // The TLS hint is added only when TLS is off and the server's error number is the
        // refused-login one. With TLS on, the server's text is shown as it came.
        if (!FConnection->UseTls && FConnection->LastConnectError() == kAccesoDenegado)
            FConnectError += QStringLiteral("\rSi el servidor exige una conexión cifrada (TLS), indique S en NUBE_SSL "
                                            "de Quelva_Params.xml.");
        return false;
    }
    // The result is the connection's state after Connect, not only that nothing was thrown.
    return FConnection->Connected();
}

bool TQuelvaNube::RevisarTablasAWS()
{
    try {
        // The loop stops at the first missing table, and any exception also counts as missing.
        for (const TCloudTable &table : CloudTables())
            if (!RevisarExisteTablaAWS(TableName(table)))
                return false;
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

bool TQuelvaNube::RevisarExisteTablaAWS(const QString &Destino)
{
    try {
        FDataset->Close();
        // Opening succeeds for any existing table, empty or not; any failure to open counts as a
        // missing table.
        FDataset->SQL = QStringLiteral("SELECT COUNT(*) AS CONTEO FROM ") + CloudQuotedName(Destino) +
                        QStringLiteral(" LIMIT 1");
        FDataset->Open();
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

void TQuelvaNube::DesconectarAmazon()
{
    // This does nothing without a connection or when the link is already closed, so every path may
    // call it.
    if (!FConnection || !FConnection->Connected())
        return;
    try {
        FConnection->Disconnect();
    } catch (const std::exception &) {
        state_.Ui().Information(QStringLiteral("Error al desconectar servicio AWS."));
    }
}

bool TQuelvaNube::KeyEmpresaNube()
{
    const QString key = setting(state_, kNubeEmpresa);
    // An invalid key clears FEmpresa in the shared state, so no table name is built from it until
    // a valid key is read.
    state_.FEmpresa = IsValidCloudCompanyKey(key) ? key : QString();
    return !state_.FEmpresa.isEmpty();
}

QString TQuelvaNube::TableName(const TCloudTable &table) const
{
    // For example, key "ABC" and suffix "_DOCTOS_CC" give "QVX_ABC_DOCTOS_CC".
    return QStringLiteral("QVX_") + state_.FEmpresa + table.Suffix;
}

// This matches a full name against the current key's table names. It returns nullptr for any other
// name, including one built under another key.
const TCloudTable *TQuelvaNube::TableNamed(const QString &name) const
{
    for (const TCloudTable &table : CloudTables())
        if (TableName(table) == name)
            return &table;
    return nullptr;
}

bool TQuelvaNube::TablaConservaRenglones(const QString &Destino)
{
    // An unknown table, a failed check and a thrown one all give the same message and false.
    const TCloudTable *table = TableNamed(Destino);
    try {
        if (table && CloudTableKeepsEveryLine(*FConnection, Destino, CloudKeyColumns(table->KeyColumns)))
            return true;
    } catch (const std::exception &) {
    }
    state_.Ui().Information(QStringLiteral("La tabla %1 de Quelva en la Nube no conserva los renglones de igual clave. "
                                           "Ejecute \"Inicializar Quelva en la Nube (AWS)\" antes de sincronizar.")
                                .arg(Destino));
    return false;
}

bool TQuelvaNube::TablaTransaccional(const QString &Destino)
{
    QString refusal;
    try {
        // An empty text means the table takes transactions; otherwise that text, or the server's
        // error, is shown.
        refusal = CloudTableWithoutTransactions(*FConnection, Destino);
    } catch (const EMySqlError &e) {
        refusal = e.Message;
    }
    if (refusal.isEmpty())
        return true;
    state_.Ui().Information(refusal);
    return false;
}

qint64 TQuelvaNube::CargarArchivo(const QString &fileName, const QString &Destino, const QStringList &columns,
                                  qint64 lines)
{
    const TCloudTable *table = TableNamed(Destino);
    // A name outside CloudTables for the current key throws before anything is sent.
    if (!table)
        throw EMySqlError(QStringLiteral("%1 no es una tabla de Quelva en la Nube.").arg(Destino));
    // The loaded file keeps the key columns of the matching table entry.
    return LoadCloudFile(*FConnection, fileName, Destino, columns, CloudKeyColumns(table->KeyColumns), lines);
}

// --- upload ---

// The cloud tables are the main connection's ERP's: a right, or SYSDBA's
// login, on another ERP (a copy, a server of the user's own) reaches none of
// them. Told here when the user's login is not on that ERP.
bool TQuelvaNube::SesionDelErpPrincipal()
{
    const QString mainErp = MainConnectionErp(state_);
    // The user's session ERP must equal the main connection's ERP. When no main connection is
    // defined, a message of its own asks for one.
    if (state_.SessionErp == mainErp)
        return true;
    state_.Ui().Information(mainErp.isEmpty() ? QStringLiteral("Defina la conexión principal antes de continuar. ")
                                              : gMensajeSinDerecho);
    return false;
}

void TQuelvaNube::tbtnSincronizarQuelvaNubeClick()
{
    // The checks run in this order: the right, then the ERP session, then an open cube; the first
    // to fail stops the command.
    if (!VerificaPermiso(state_, kRight)) {
        state_.Ui().Information(gMensajeSinDerecho);
        return;
    }
    if (!SesionDelErpPrincipal())
        return;
    if (!state_.CubeQueryAtHand(QStringLiteral("sincronizar información con el servicio AWS")))
        return;
    // The button is off while the rows travel, and on again however it ends.
    struct Busy {
        TAppState &state;
        explicit Busy(TAppState &s) : state(s) { state.ShowUploadButton(false); }
        ~Busy() { state.ShowUploadButton(true); }
    } busy(state_);
    ProcesoAmazon();
}

void TQuelvaNube::ProcesoAmazon()
{
    TUiPort &ui = state_.Ui();
    // Only the exact value "S" sends rows; anything else returns without a message.
    if (state_.gEnvDatos != QLatin1String("S"))
        return;
    // An invalid key never reaches the table name, so that the placeholder
    // stays for a later try.
    if (!KeyEmpresaNube()) {
        ui.Information(kClaveInvalida);
        return;
    }
    // Each occurrence of NomEmpresa() in the stored name is replaced by the key, and the changed
    // name stays in the shared state.
    state_.gTablaAmazon = state_.gTablaAmazon.trimmed().replace(NomEmpresa(), state_.FEmpresa);
    if (state_.gCampoLlave.isEmpty() || state_.gTablaAmazon.isEmpty()) {
        ui.Information(QStringLiteral("No es posible sincronizar información con el servicio AWS, no existe un cubo "
                                      "de información abierto."));
        return;
    }
    // The settings are read afresh on each try, and only after the cube checks pass.
    if (!DatosHost())
        return;
    if (!Conectar_amazon()) {
        ui.Information(QStringLiteral("Conexión fallida, no es posible sincronizar información con el servicio AWS."));
        DesconectarAmazon();
        return;
    }
    // Both checks run on the target table before the user is asked, and each refusal shows its own
    // message.
    if (!TablaConservaRenglones(state_.gTablaAmazon) || !TablaTransaccional(state_.gTablaAmazon)) {
        DesconectarAmazon();
        return;
    }
    if (ui.ConfirmYesNo(QStringLiteral("¿Está seguro que desea sincronizar información al servicio AWS?"))) {
        try {
            TfmSplashScreen splash(state_, *this);
            splash.Timer1.stop();
            const TDataSet *query = state_.tvxDBDataSet1.DataSet();
            // A missing dataset or a negative record count gives a total of 0.
            splash.FTotalReg = query ? std::max(query->RecordCount(), 0) : 0;
            splash.FTablaAmazon = state_.gTablaAmazon;
            splash.FUsuario = forms_.fmConfigConexion().EditUsuario;
            splash.ShowModal(ui);
        } catch (const std::exception &) {
            ui.Information(QStringLiteral("Ocurrió un error al crear el módulo para sincronizar información al "
                                          "servicio AWS."));
        }
    }
    // This runs whether the user said yes or no, and also after the splash threw.
    DesconectarAmazon();
}

// --- emptying the company's tables ---

// The administrator's login is asked without closing the user's session
// first: cancelled, the user is where he was.
void TQuelvaNube::InicializarQuelvaNube1Click()
{
    // The command runs only with the cube closed, then after the administrator login and the ERP
    // check.
    if (!cubes_.Esta_el_Cubo_cerrado())
        return;
    if (!connections_.Conectar_como_Administrador() || !SesionDelErpPrincipal())
        return;
    // DesconectarAmazon runs even when the settings or the connection failed; without an open link
    // it does nothing.
    if (DatosHost() && Conectar_amazon())
        InicializarTablas();
    DesconectarAmazon();
}

void TQuelvaNube::InicializarTablas()
{
    TUiPort &ui = state_.Ui();
    if (!ui.ConfirmYesNo(QStringLiteral("¿Está seguro que desea inicializar Quelva en la Nube?")))
        return;
    try {
        // Each table is emptied and then rekeyed. The first failure stops the loop with only its
        // own message, leaving the tables before it already emptied and those after it untouched.
        for (const TCloudTable &table : CloudTables())
            if (!InicializarNube(TableName(table), table.MessageName) || !PrepararClave(table))
                return;
        ui.Information(QStringLiteral("La inicialización de Quelva en la Nube terminó correctamente.\r"
                                      "La actualización de datos en la caché web puede demorar hasta 12 horas."));
    } catch (const std::exception &) {
        ui.Information(QStringLiteral("Error general al inicializar Quelva en la Nube."));
    }
}

bool TQuelvaNube::InicializarNube(const QString &NomTab, const QString &Cubo)
{
    try {
        FDataset->Close();
        // Every row of the company's table is deleted.
        FDataset->SQL = QStringLiteral("DELETE FROM ") + CloudQuotedName(NomTab) + QStringLiteral(" ");
        FDataset->ExecSQL();
        return true;
    } catch (const std::exception &) {
        state_.Ui().Information(QStringLiteral("No fue posible inicializar cubo ") + Cubo +
                                QStringLiteral("de Quelva en la Nube, verifique que no haya usuarios conectados."));
        return false;
    }
}

// Tables made before RENGLON get it, and the key that keeps every line, now
// that they are empty.
bool TQuelvaNube::PrepararClave(const TCloudTable &table)
{
    try {
        WidenCloudTableKey(*FConnection, TableName(table), CloudKeyColumns(table.KeyColumns));
        return true;
    } catch (const std::exception &e) {
        state_.Ui().Information(QStringLiteral("No fue posible preparar la tabla %1 de Quelva en la Nube para "
                                               "conservar todos los renglones.\r")
                                    .arg(TableName(table)) +
                                QString::fromUtf8(e.what()));
        return false;
    }
}

// --- dashboard link ---

void TQuelvaNube::tbtnEnlaceQuelvaNubeClick()
{
    TUiPort &ui = state_.Ui();
    // The ERP database comes first, then the right, then the session's ERP and the settings.
    if (!connections_.Conectar_a_Base_Microsip()) {
        ui.Information(
            QStringLiteral("Es necesario conectarse a una base de Microsip para ver cubo. No es posible continuar."));
        return;
    }
    if (!VerificaPermiso(state_, kRight)) {
        ui.Information(gMensajeSinDerecho);
        return;
    }
    if (!SesionDelErpPrincipal() || !DatosHost())
        return;
    // The cloud link is only a test, and it is closed before the dashboard shows.
    const bool connected = Conectar_amazon();
    DesconectarAmazon();
    if (connected)
        if (TAppForm *dashboard = forms_.FindForm(QStringLiteral("Form33")))
            dashboard->ShowModal(ui);
}
