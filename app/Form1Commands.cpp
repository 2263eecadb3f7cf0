// How every command that fills the cube begins: the open cube closed, the
// connection made, the right checked; and the layout folder offered after.
#include "app/Form1.h"

#include "app/CubeCommands.h"
#include "app/ModuleDialog.h"
#include "app/RightsCommands.h"
#include "app/RightsQuery.h"

#include "platform/rtl/Files.h"
#include "platform/rtl/Stream.h"

#include <QFileInfo>

namespace {

// Makes the connection the command needs; for a catalogue command that has
// still to pick its entry, only the main connection.
bool connectFor(TForm1 &form, const TCubeCommand &command, bool picksEntry)
{
    switch (command.Connection) {
    case TCommandConnection::Erp: return form.Conectar_a_Base_Microsip();
    case TCommandConnection::Catalogue:
        if (!picksEntry)
            return true;
        form.Desconectar();
        break;
    case TCommandConnection::MainAlone: form.Desconectar(); break;
    case TCommandConnection::Main: break;
    case TCommandConnection::None: return true;
    }
    return form.Conectar_Base_FireBird_Principal && form.Conectar_Base_FireBird_Principal();
}

void needsConnection(TForm1 &form, const TCubeCommand &command)
{
    if (!command.SilentConnection)
        form.Ui().Information(QStringLiteral("Es necesario conectarse a una base de Microsip para ejecutar un nuevo "
                                             "cubo. No es posible continuar."));
}

// The right of the user who logged in to the ERP. Before anyone has, a
// command on the main connection lets in the administrator who types that
// connection's SYSDBA password; the session is then SYSDBA's until an ERP
// login. A refusal is told here.
bool rightGranted(TForm1 &form, const TCubeCommand &command)
{
    if (form.VerificaPermiso(command.Key))
        return true;
    const bool onMain = command.Connection == TCommandConnection::Catalogue ||
                        command.Connection == TCommandConnection::Main ||
                        command.Connection == TCommandConnection::MainAlone;
    if (form.G_UsuarioId == TForm1::kNadieConectado && onMain) {
        switch (ConfirmaPasswordPrincipal(form)) {
        case TPasswordPrincipal::Confirmado:
            form.G_UsuarioId = 0;
            form.G_NomUsuario = QStringLiteral("SYSDBA");
            return true;
        case TPasswordPrincipal::Rechazado: return false; // the prompt said why
        case TPasswordPrincipal::Cancelado: break;
        }
    }
    form.Ui().Information(gMensajeSinDerecho);
    return false;
}

} // namespace

bool TForm1::Esta_el_Cubo_cerrado()
{
    if (!tvCube1.Active())
        return true;
    if (!ui_.ConfirmYesNo(QStringLiteral("Actualmente tiene un Cubo Abierto, ¿Desea cerrar el Cubo actual?")))
        return false;
    // gEnvDatos stays: the upload state is reset by the commands that prepare one.
    tvCube1.SetCubeFile(QString());
    CUBO.clear();
    gCampoLlave.clear();
    gTablaAmazon.clear();
    tvCube1.Close();
    tvCube1.SetActive(false);
    return true;
}

qint32 TForm1::VerificaPermiso(const QString &ClaveObjeto)
{
    if (G_NomUsuario == QLatin1String("SYSDBA"))
        return 1;
    return CountUserRights(dsWQuery1, G_UsuarioId, ClaveObjeto);
}

void TForm1::CargaEsquema(const QString &Ruta)
{
    const QString caption = QStringLiteral("Nombre: ") + CUBO;
    tvCube1.SetCaption(caption);
    WPath = ProgramFolder();
    TFileDialogRequest request;
    request.FileName.clear();
    request.InitialDir = WPath + Ruta;
    ui_.OpenDialog(request);
    const QString file = request.FileName;
    if (file.isEmpty() || !QFileInfo(file).isFile())
        return;
    // The caption names the file even when the layout could not be read.
    struct Caption {
        TForm1 *form;
        QString text;
        ~Caption() { form->tvCube1.SetCaption(text); }
    } named{this, caption + QStringLiteral("  -  Esquema: ") + QFileInfo(file).fileName()};
    TFileStream stream(file, fmOpenRead | fmShareDenyWrite);
    tvSlice1.LoadFromStream(&stream);
}

void TForm1::RunCubeCommand(const TCubeCommand &command)
{
    if (command.ClosesCube && !Esta_el_Cubo_cerrado())
        return;
    // A catalogue command checks its right on the main connection, before any
    // entry is picked: the entry's database and login are the cube's, never the user's.
    const bool picksEntry = command.Connection == TCommandConnection::Catalogue && TIPO_CONN != QLatin1String("CAT");
    if (!connectFor(*this, command, picksEntry)) {
        needsConnection(*this, command);
        return;
    }
    if (!rightGranted(*this, command))
        return;
    if (picksEntry && !(Elegir_Conexion_Cat && Elegir_Conexion_Cat())) {
        needsConnection(*this, command);
        return;
    }
    if (command.ResetsUpload) {
        gEnvDatos = QStringLiteral("N");
        gCampoLlave.clear();
        gTablaAmazon.clear();
    }
    TAppForm *dialog = FindForm(command.Dialog);
    if (!dialog)
        return;
    if (command.UploadPlaceholder)
        if (auto *module = dynamic_cast<TModuleDialog *>(dialog))
            module->FEmpresa = QStringLiteral("DATOS_EMPRESA");
    if (dialog->ShowModal(ui_) == mrOk && !command.LayoutFolder.isEmpty())
        CargaEsquema(command.LayoutFolder);
}
