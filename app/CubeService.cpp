// The cube of the program and the commands that fill it.
#include "app/CubeService.h"

#include "app/AppForms.h"
#include "app/AppState.h"
#include "app/Connections.h"
#include "app/CubeCommands.h"
#include "app/ModuleDialog.h"
#include "app/RightsCommands.h"

#include "platform/rtl/Files.h"
#include "platform/rtl/Stream.h"

#include <QFileInfo>

// --- the steps of a command ---

// Makes the connection the command needs; for a catalogue command that has
// still to pick its entry, only the main connection.
bool TCubeService::ConnectFor(const TCubeCommand &command, bool picksEntry)
{
    switch (command.Connection) {
    case TCommandConnection::Erp:
        return connections_.Conectar_a_Base_Microsip();
    case TCommandConnection::Catalogue:
        if (!picksEntry)
            return true;
        connections_.Desconectar();
        break;
    case TCommandConnection::MainAlone:
        connections_.Desconectar();
        break;
    case TCommandConnection::Main:
        break;
    case TCommandConnection::None:
        return true;
    }
    return connections_.Conectar_Base_FireBird_Principal && connections_.Conectar_Base_FireBird_Principal();
}

void TCubeService::NeedsConnection(const TCubeCommand &command)
{
    if (!command.SilentConnection)
        state_.Ui().Information(QStringLiteral("Es necesario conectarse a una base de Microsip para ejecutar un nuevo "
                                               "cubo. No es posible continuar."));
}

// The right of the user who logged in to the ERP. While nobody has logged in
// to the main connection's ERP (nobody at all, or only to another ERP), a
// command on the main connection lets in the administrator who types that
// connection's SYSDBA password; the session is then SYSDBA's of that ERP
// until an ERP login. A refusal is told here.
bool TCubeService::RightGranted(const TCubeCommand &command)
{
    if (VerificaPermiso(state_, command.Key))
        return true;
    const bool onMain = command.Connection == TCommandConnection::Catalogue ||
                        command.Connection == TCommandConnection::Main ||
                        command.Connection == TCommandConnection::MainAlone;
    const bool loggedInHere =
        state_.G_UsuarioId != TAppState::kNadieConectado && state_.SessionErp == state_.OwnTablesErp;
    if (onMain && !loggedInHere) {
        switch (ConfirmaPasswordPrincipal(state_, forms_)) {
        case TPasswordPrincipal::Confirmado:
            state_.G_UsuarioId = 0;
            state_.G_NomUsuario = QStringLiteral("SYSDBA");
            state_.SessionErp = state_.OwnTablesErp;
            // No ERP login of this ERP stands behind the session: nothing
            // reads under a login of the user's own until there is one.
            state_.SessionLogin = {};
            return true;
        case TPasswordPrincipal::Rechazado:
            return false; // the prompt said why
        case TPasswordPrincipal::Cancelado:
            break;
        }
    }
    state_.Ui().Information(gMensajeSinDerecho);
    return false;
}

// The main connection logs in with its stored SYSDBA password: a command
// refused on it closes what it opened there for a user it did not let
// through. A catalogue connection made before the command, whose own tables
// it is, stays.
void TCubeService::CloseMainOpenedFor(const TCubeCommand &command, bool picksEntry)
{
    const bool openedMain = command.Connection == TCommandConnection::Main ||
                            command.Connection == TCommandConnection::MainAlone ||
                            (command.Connection == TCommandConnection::Catalogue && picksEntry);
    if (openedMain && state_.TIPO_CONN != QLatin1String("CAT")) {
        connections_.CloseOwnTables();
        state_.TIPO_CONN.clear(); // no kind holds without its own tables
    }
}

// --- the cube ---

bool TCubeService::Esta_el_Cubo_cerrado()
{
    if (!state_.tvCube1.Active())
        return true;
    if (!state_.Ui().ConfirmYesNo(QStringLiteral("Actualmente tiene un Cubo Abierto, ¿Desea cerrar el Cubo actual?")))
        return false;
    // gEnvDatos stays: the upload state is reset by the commands that prepare one.
    state_.tvCube1.SetCubeFile(QString());
    state_.CUBO.clear();
    state_.gCampoLlave.clear();
    state_.gTablaAmazon.clear();
    state_.tvCube1.Close();
    state_.tvCube1.SetActive(false);
    return true;
}

void TCubeService::CargaEsquema(const QString &Ruta)
{
    const QString caption = QStringLiteral("Nombre: ") + state_.CUBO;
    state_.tvCube1.SetCaption(caption);
    state_.WPath = ProgramFolder();
    TFileDialogRequest request;
    request.FileName.clear();
    request.InitialDir = state_.WPath + Ruta;
    state_.Ui().OpenDialog(request);
    const QString file = request.FileName;
    if (file.isEmpty() || !QFileInfo(file).isFile())
        return;
    // The caption names the file even when the layout could not be read.
    struct Caption {
        TtvxCube &cube;
        QString text;
        ~Caption() { cube.SetCaption(text); }
    } named{state_.tvCube1, LayoutCaption(caption, file)};
    TFileStream stream(file, fmOpenRead | fmShareDenyWrite);
    state_.tvSlice1.LoadFromStream(&stream);
}

void TCubeService::RunCubeCommand(const TCubeCommand &command)
{
    if (command.ClosesCube && !Esta_el_Cubo_cerrado())
        return;
    // A catalogue command checks its right on the main connection, before any
    // entry is picked: the entry's database and login are the cube's, never the user's.
    const bool picksEntry =
        command.Connection == TCommandConnection::Catalogue && state_.TIPO_CONN != QLatin1String("CAT");
    if (!ConnectFor(command, picksEntry)) {
        NeedsConnection(command);
        return;
    }
    if (!RightGranted(command)) {
        CloseMainOpenedFor(command, picksEntry);
        return;
    }
    if (picksEntry && !(connections_.Elegir_Conexion_Cat && connections_.Elegir_Conexion_Cat())) {
        NeedsConnection(command);
        return;
    }
    if (command.ResetsUpload) {
        state_.gEnvDatos = QStringLiteral("N");
        state_.gCampoLlave.clear();
        state_.gTablaAmazon.clear();
    }
    TAppForm *dialog = forms_.FindForm(command.Dialog);
    if (!dialog)
        return;
    if (command.UploadPlaceholder)
        if (auto *module = dynamic_cast<TModuleDialog *>(dialog))
            module->FEmpresa = QStringLiteral("DATOS_EMPRESA");
    if (dialog->ShowModal(state_.Ui()) == mrOk && !command.LayoutFolder.isEmpty())
        CargaEsquema(command.LayoutFolder);
}
