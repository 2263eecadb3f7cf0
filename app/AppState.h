#pragma once

#include "app/ConfigStore.h"
#include "app/UiPort.h"

#include "slice/tvxSlice.h"

#include "export/tvxBIFFExport.h"
#include "export/tvxHTMLExport.h"
#include "export/tvxXMLExport.h"

#include "engine/tvxCube.h"
#include "engine/tvxDataSource.h"

#include "platform/firebird/FbDataSet.h"
#include "platform/firebird/FbDatabase.h"
#include "platform/firebird/FbQuery.h"
#include "platform/firebird/FbTransaction.h"
#include "platform/registry/Registry.h"
#include "platform/sqlserver/MsConnection.h"
#include "platform/sqlserver/MsQuery.h"

#include <array>
#include <functional>

// The texts both status panels show while nothing is connected.
extern const QString kSinConexionMicrosip;
extern const QString kSinConexionCubo;

// One tool button of the main window as its view shows it.
struct TToolButtonState {
    bool Enabled = false;
    int ImageIndex = -1;
};

// The cube's caption once a layout file is read: the caption without the
// layout it named before, then "  -  Esquema: " and the file's name.
QString LayoutCaption(const QString &ACaption, const QString &AFileName);

// The program's state: the three connections, the user and the rights, the
// company, the cube chain, the settings and the ERP's registry, and what the
// main window shows of them. The services of the program work on it; the
// window shows it again whenever it changes. Every question to the user goes
// through the UI port, so that each command runs the same under a script as
// in the window.
class TAppState {
public:
    // The registry file comes from QUELVA_REGISTRY, else the default
    // one in the program folder.
    explicit TAppState(TUiPort &ui);
    ~TAppState();
    TAppState(const TAppState &) = delete;
    TAppState &operator=(const TAppState &) = delete;

    TUiPort &Ui() const { return ui_; }
    // Tells the main window to show the state again.
    void Changed();
    std::function<void()> OnChanged;

    // --- fields shared by the dialogs, report variables and scripts ---
    QString FEmpresa; // company key of the cloud tables
    QString PATH;     // report folder, with a trailing separator
    QString CUBO;     // name of the open cube: cube caption and report variable
    // The user whose rights decide every command: set by the ERP login alone
    // (or, before any, by the main connection's SYSDBA password typed in);
    // the database logins of the connections never change it.
    QString G_NomUsuario;                         // upper-cased; "SYSDBA" passes every right check
    QString TIPO_CONN;                            // "MSP" (ERP company), "CAT" (catalogue connection) or empty
    QString WPath;                                // program folder, set by the layout chooser
    static constexpr qint32 kNadieConectado = -1; // G_UsuarioId until someone logs in: holds no right
    qint32 G_UsuarioId = kNadieConectado;
    // Where the user's rights count: the ERP (its ErpKey) the user logged in
    // to, and the ERP of the database open on IBDatabase1, whose own tables
    // hold the rights. A right, SYSDBA's pass included, counts only where the
    // two are the same ERP. The login sets both, the main connection the
    // second; closing IBDatabase1 empties the second.
    QString SessionErp;
    QString OwnTablesErp;
    // The database login of that ERP login, as the user typed it: what the
    // user's own reads of the own tables (a report's queries) run under.
    // Empty while the session holds no ERP login.
    struct {
        QString User, Password;
    } SessionLogin;
    QString gTablaAmazon; // cloud table of the open cube, with the placeholder "DATOS_EMPRESA"
    QString gCampoLlave;  // key columns of the open cube's upload
    QString gEnvDatos;    // "S" when the open cube may be uploaded

    // --- what the main window shows ---
    std::array<QString, 2> StatusPanels;
    QString lblEmpresa;
    TToolButtonState ToolButton1, ToolButton4, ToolButton6; // print grid, chart, both
    TToolButtonState tbtnSincronizarQuelvaNube;             // upload: image 17 enabled, 19 disabled
    void ShowPrintButtons(bool enabled);
    void ShowUploadButton(bool enabled);

    // --- components ---
    TRegistry Registry;       // the ERP's list of connections
    TConfigStore ConfigStore; // Quelva_Params.xml
    TFbDatabase IBDatabase1;  // own tables and rights
    TFbTransaction trTrans;
    TFbQuery dsWQuery1;
    TFbTransaction trVersion;
    TFbQuery dsVersion;
    TFbDatabase IBDatabase2; // the cube query's connection
    TFbTransaction trTrans2;
    TFbDataSet dsDataset;
    TtvxDBDataSet tvxDBDataSet1;
    TtvxDataSource dsoConsulta;
    TtvxCube tvCube1;
    TtvxSlice tvSlice1;
    TtvxDefaultSettings tvxDefaultSettings1; // the cube's formats as the defaults of every view
    TMSConnection MSConnection1;             // a SQL Server entry of the catalogue
    TMSQuery MSQuery1;                       // the cube query on it
    // The catalogue connection as its picker left it: the entry's engine
    // ("FB" Firebird, "MS" SQL Server) and, for a Firebird entry, the
    // database, user and password the query builder is handed.
    struct {
        QString MOTOR, bd, user, pass;
    } CatalogueLogin;
    // The exporters of the grid's tool bar, listed in this order in its export menu.
    TtvxBIFFExport tvxBIFFExport1;
    TtvxXMLExport tvxXMLExport1;
    TtvxHTMLExport tvxHTMLExport1;

    // True when the query the cube reads through the dataset adapter is open:
    // dsDataset, or the query a later part of the program binds instead.
    bool CubeQueryOpen() const;
    // CubeQueryOpen for a command that needs it ("imprimir"...): when it is
    // not, a cube that is open (loaded from a file, or whose query a login
    // closed with the connection it ran on) tells the user "No es posible "
    // + AWhat and why; with no cube nothing is said.
    bool CubeQueryAtHand(const QString &AWhat);

private:
    void SetupCube();
    // The print and upload buttons go off when the cube's query closes under
    // the open cube, as a login that changes the connections closes it.
    void FollowCubeQuery();
    void SetupExporters();

    TUiPort &ui_;
};
