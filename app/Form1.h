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
#include <map>
#include <memory>
#include <vector>

class TfmConfigConexion;
class TfmEmpresas;
class TfmConexion;
class TForm2;
class TQuelvaNube;
struct TCubeCommand;

// The texts both status panels show while nothing is connected.
extern const QString kSinConexionMicrosip;
extern const QString kSinConexionCubo;
// Shown by every command whose right check fails.
extern QString gMensajeSinDerecho;

// One tool button of the main window as its view shows it.
struct TToolButtonState {
    bool Enabled = false;
    int ImageIndex = -1;
};

// The main window's state and routines: the three connections, the cube
// chain, the fields the dialogs share, and the commands of the menu. The
// widgets (TMainWindow) show this state and call its handlers; every question
// to the user goes through the UI port, so that each command runs the same
// under a script as in the window.
class TForm1 : public TAppForm {
public:
    // The registry file comes from QUELVA_REGISTRY, else the default
    // one in the program folder.
    explicit TForm1(TUiPort &ui);
    ~TForm1() override; // FormDestroy

    TUiPort &Ui() const { return ui_; }

    // --- fields shared by the dialogs ---
    QString FEmpresa;     // company key of the cloud tables
    QString PATH;         // report folder, with a trailing separator
    QString CUBO;         // name of the open cube: cube caption and report variable
    // The user whose rights decide every command: set by the ERP login alone
    // (or, before any, by the main connection's SYSDBA password typed in);
    // the database logins of the connections never change it.
    QString G_NomUsuario; // upper-cased; "SYSDBA" passes every right check
    QString TIPO_CONN;    // "MSP" (ERP company), "CAT" (catalogue connection) or empty
    QString WPath;        // program folder, set by the layout chooser
    static constexpr qint32 kNadieConectado = -1; // G_UsuarioId until someone logs in: holds no right
    qint32 G_UsuarioId = kNadieConectado;
    QString gTablaAmazon; // cloud table of the open cube, with the placeholder "DATOS_EMPRESA"
    QString gCampoLlave;  // key columns of the open cube's upload
    QString gEnvDatos;    // "S" when the open cube may be uploaded

    // --- what the window shows ---
    std::array<QString, 2> StatusPanels;
    QString lblEmpresa;
    TToolButtonState ToolButton1, ToolButton4, ToolButton6; // print grid, chart, both
    TToolButtonState tbtnSincronizarQuelvaNube;             // upload: image 17 enabled, 19 disabled
    // Asks the view to close the main window (after "Salir" is confirmed).
    std::function<void()> OnCloseRequest;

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
    TMSConnection MSConnection1; // a SQL Server entry of the catalogue
    TMSQuery MSQuery1;           // the cube query on it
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

    // --- the program's dialogs, one instance each ---
    TfmConfigConexion &fmConfigConexion() const { return *fmConfigConexion_; }
    TfmEmpresas &fmEmpresas() const { return *fmEmpresas_; }
    TfmConexion &fmConexion() const { return *fmConexion_; }
    // A dialog by its component name ("fmVentas1"); nullptr when the program has none of that name.
    TAppForm *FindForm(const QString &name) const;
    // Adds a dialog to the program (it lives as long as the window).
    TAppForm &AddForm(std::unique_ptr<TAppForm> form);

    // --- menu and tool-button handlers, by their component handler names ---
    // Runs the handler; an error that escapes it is shown in the error box.
    void Click(const QString &handler);
    bool HasHandler(const QString &handler) const { return handlers_.count(handler) != 0; }
    // Later parts of the program plug their commands in here.
    void SetHandler(const QString &handler, std::function<void()> run) { handlers_[handler] = std::move(run); }

    // --- connections (Form1Connections.cpp) ---
    void Desconectar();
    bool Conectar_a_Base_Microsip();
    bool VersionMsp();
    bool Conectar_Base_FireBird_Para_Cubo(const QString &user, const QString &password, const QString &databaseName);
    // The catalogue and the main connection; without them a command that
    // needs them fails as a refused connection does.
    std::function<bool()> Conectar_a_Base_Cat;
    // Its second half: on the open main connection the user picks an entry of
    // the catalogue, whose database becomes the cube connection and the kind "CAT".
    std::function<bool()> Elegir_Conexion_Cat;
    std::function<bool()> Conectar_Base_FireBird_Principal;

    // --- own tables (Form1OwnTables.cpp) ---
    bool Verifica_Tabla();
    void Inicializar_Transacciones(const QString &SN_Rollback);

    // --- cube commands (Form1Commands.cpp) ---
    bool Esta_el_Cubo_cerrado();
    qint32 VerificaPermiso(const QString &ClaveObjeto);
    void CargaEsquema(const QString &Ruta);
    void RunCubeCommand(const TCubeCommand &command);

    // --- the cube of a query (Form1Cube.cpp) ---
    // Refills the cube from a select on the cube connection: the cube is
    // deactivated, the query given its text and parameters and opened, then
    // `afterOpen` runs (cube name, upload preparation) and the cube is opened
    // on the query's rows. A database error propagates; the cube stays inactive.
    void LoadQueryCube(const QString &sql, const std::function<void(TFbParams &)> &setParams,
                       const std::function<void()> &afterOpen);
    // True when the query the cube reads through the dataset adapter is open:
    // dsDataset, or the query a later part of the program binds instead.
    bool CubeQueryOpen() const;

    // --- printing (Form1Print.cpp) ---
    void Imprimir(const QString &templateName);
    // Loads a template, sets CUBO and shows the preview; installed by the report layer.
    std::function<void(TForm1 &form, const QString &templateFile, const QString &cuboValue)> ShowReport;

private:
    void FormCreate();
    void SetupCube();
    void SetupExporters();
    void RegisterHandlers();
    void ShowPrintButtons(bool enabled);
    void ShowUploadButton(bool enabled);
    void CloseQuery(TFbQuery &query);
    void Salir2Click();

    TUiPort &ui_;
    std::vector<std::unique_ptr<TAppForm>> forms_; // every dialog, in creation order
    TfmConfigConexion *fmConfigConexion_ = nullptr;
    TfmEmpresas *fmEmpresas_ = nullptr;
    TfmConexion *fmConexion_ = nullptr;
    std::map<QString, std::function<void()>> handlers_;
    std::unique_ptr<TQuelvaNube> nube_; // the cloud commands; goes first, it uses the rest
};
