#pragma once
// Quelva en la Nube: the upload of a module's rows to the company's tables in
// the cloud MySQL database, the emptying of those tables, and the link to the
// web dashboard that reads them.

#include "platform/mysql/MySqlConnection.h"
#include "platform/mysql/MySqlQuery.h"

#include <QString>

#include <memory>
#include <vector>

class TAppForms;
class TAppState;
class TCommandTable;
class TConnections;
class TCubeService;

// One of the company's cloud tables: "QVX_" + company key + Suffix.
struct TCloudTable {
    QString Suffix;      // "_DOCTOS_CC"
    QString MessageName; // how the messages name it
    QString KeyColumns;  // the upload's key columns, as the module lists them
};

// The five tables, in the order they are checked and emptied.
const std::vector<TCloudTable> &CloudTables();

// The cloud settings of the configuration file, under "\SOFTWARE\Quelva\".
// None has a default: without a server, a user and a company key nothing is
// sent anywhere.
extern const QString kNubeServidor; // host name or address
extern const QString kNubePuerto;   // port; empty or 0: the client's default
extern const QString kNubeUsuario;
extern const QString kNubePassword; // enciphered as the main connection's password
extern const QString kNubeEmpresa;  // the company key of the table names
// TLS: NUBE_SSL "S" encrypts the connection (or makes none), "N" or empty
// does not; NUBE_SSL_CA names the CA certificate (PEM) of the server's
// certificate, empty for the system's CAs; NUBE_SSL_VERIFICAR "N" skips
// checking that certificate and its name (encrypted, but anyone may answer),
// "S" or empty checks them. Any other value of the two is refused.
extern const QString kNubeSsl;
extern const QString kNubeSslCa;
extern const QString kNubeSslVerificar;

// The cloud part of the main window: its connection routines and the three
// commands (upload button, dashboard button, "Inicializar Quelva en la
// Nube (AWS)"), which it installs on the window.
class TQuelvaNube {
public:
    // Installs its commands in the table.
    TQuelvaNube(TAppState &state, TAppForms &forms, TConnections &connections, TCubeService &cubes,
                TCommandTable &commands);
    ~TQuelvaNube();

    // --- connection settings, set by DatosHost before every connection ---
    QString gHostNameAmazon;
    int gPortAmazon = 0;
    QString gDatabaseAmazon;
    QString gUserAmazon;
    QString gPasswordAmazon;
    bool gSslAmazon = false;
    QString gSslCaAmazon;
    bool gSslVerificarAmazon = true;
    // The result of the last upload's file and load.
    bool gMetadatosCorrecto = false;

    // Created by each connection, dropped when the window goes.
    std::unique_ptr<TMySqlConnection> FConnection;
    std::unique_ptr<TMySqlQuery> FDataset;

    // --- connection routines ---
    // False, after telling the user, when the stored password cannot be deciphered.
    bool DatosHost();
    void DatosConexionAmazon();
    bool Conectar_amazon();
    bool RevisarTablasAWS();
    bool RevisarExisteTablaAWS(const QString &Destino);
    void DesconectarAmazon();
    // FEmpresa := the configured company key; false (and FEmpresa emptied)
    // when it is missing or not a valid key.
    bool KeyEmpresaNube();
    static QString NomEmpresa() { return QStringLiteral("DATOS_EMPRESA"); }
    // "QVX_" + the company key + the table's suffix.
    QString TableName(const TCloudTable &table) const;
    // The company's table of that name; null for another name.
    const TCloudTable *TableNamed(const QString &name) const;
    // Loads an upload file into a table of the company, keeping every line;
    // the lines the table holds now. Raises on any failure.
    qint64 CargarArchivo(const QString &fileName, const QString &Destino, const QStringList &columns, qint64 lines);

    // --- commands ---
    void tbtnSincronizarQuelvaNubeClick();
    void ProcesoAmazon();
    void InicializarQuelvaNube1Click();
    bool InicializarNube(const QString &NomTab, const QString &Cubo);
    // Gives a table made before RENGLON its wider key; false after telling the user.
    bool PrepararClave(const TCloudTable &table);
    void tbtnEnlaceQuelvaNubeClick();

private:
    bool SesionDelErpPrincipal();
    void InicializarTablas();
    bool ConectarConDatos();
    bool TablaConservaRenglones(const QString &Destino);
    // False, after telling the user, for a table whose engine has no transactions.
    bool TablaTransaccional(const QString &Destino);

    QString FConnectError; // why the last connection failed, when the client said

    TAppState &state_;
    TAppForms &forms_;
    TConnections &connections_;
    TCubeService &cubes_;
};
