// The commands that open the rights dialog: on an ERP company with a SYSDBA
// login, and on the main connection after the SYSDBA password is confirmed;
// and that confirmation itself.
#include "app/RightsCommands.h"

#include "app/AppCipher.h"
#include "app/AppForms.h"
#include "app/AppState.h"
#include "app/CommandTable.h"
#include "app/Connections.h"
#include "app/CubeService.h"
#include "app/PermUsuarios.h"
#include "app/RightsQuery.h"

const QString gMensajeSinDerecho = QStringLiteral("Usted no tiene derecho a esta carpeta del sistema.");

namespace {

// What the two commands work with.
struct TRightsCommandParts {
    TAppState &state;
    TAppForms &forms;
    TConnections &connections;
    TCubeService &cubes;
};

TfmPermUsuarios &rightsDialog(const TAppForms &forms)
{
    return dynamic_cast<TfmPermUsuarios &>(*forms.FindForm(QStringLiteral("fmPermUsuarios")));
}

// Asks for the administrator's login without closing the user's session
// first: cancelled, the user is where he was.
void PermisosaUsuarios1Click(const TRightsCommandParts &parts)
{
    if (!parts.cubes.Esta_el_Cubo_cerrado())
        return;
    if (!parts.connections.Conectar_como_Administrador())
        return;
    rightsDialog(parts.forms).TIPO_CONN = QStringLiteral("MSP");
    rightsDialog(parts.forms).ShowModal(parts.state.Ui());
}

// The password before the main connection, so that a cancelled or wrong one
// leaves the user's session as it was.
void Permisoausuarios1Click(const TRightsCommandParts &parts)
{
    if (!parts.cubes.Esta_el_Cubo_cerrado())
        return;
    if (ConfirmaPasswordPrincipal(parts.state, parts.forms) != TPasswordPrincipal::Confirmado)
        return;
    if (!parts.connections.Conectar_Base_FireBird_Principal || !parts.connections.Conectar_Base_FireBird_Principal())
        return;
    parts.state.TIPO_CONN.clear();
    rightsDialog(parts.forms).TIPO_CONN = QStringLiteral("CAT");
    rightsDialog(parts.forms).ShowModal(parts.state.Ui());
}

} // namespace

TfmPasswdPpal::TfmPasswdPpal() : TAppForm(QStringLiteral("fmPasswdPpal"), QStringLiteral("Indique el password de SYSDBA:"))
{
}

void TfmPasswdPpal::FormShow()
{
    Edit1.clear();
    ActiveControl = QStringLiteral("Edit1");
}

void TfmPasswdPpal::AceptarClick()
{
    Edit1 = CifrarTexto(Edit1);
    ModalResult = mrOk;
}

void TfmPasswdPpal::CancelarClick()
{
    Edit1.clear();
    ModalResult = mrCancel;
}

qint32 VerificaPermiso(TAppState &state, const QString &ClaveObjeto)
{
    // A login on another ERP (a copy, a server of the user's own) holds no
    // right on this database, SYSDBA's pass included: its user ids and its
    // SYSDBA are that ERP's.
    if (state.SessionErp != state.OwnTablesErp)
        return 0;
    if (state.G_NomUsuario == QLatin1String("SYSDBA"))
        return 1;
    // Nobody logged in, or no own tables open to hold the rights: nothing is
    // granted, and the command refuses as for a missing right.
    if (state.G_UsuarioId == TAppState::kNadieConectado || !state.IBDatabase1.Connected())
        return 0;
    return CountUserRights(state.dsWQuery1, state.G_UsuarioId, ClaveObjeto);
}

TPasswordPrincipal ConfirmaPasswordPrincipal(TAppState &state, const TAppForms &forms)
{
    const QString undefined = QStringLiteral("Defina la conexión principal antes de continuar. ");
    QString stored;
    try {
        stored = state.ConfigStore.GetRegistryText(QStringLiteral("\\SOFTWARE\\Quelva\\"), QStringLiteral("FB_PASS"));
    } catch (const Exception &) {
        // Unreadable counts as not stored.
    }
    if (stored.isEmpty()) {
        state.Ui().MessageDlg(undefined, mtInformation, mbOK | mbCancel);
        return TPasswordPrincipal::Rechazado;
    }
    auto &prompt = dynamic_cast<TfmPasswdPpal &>(*forms.FindForm(QStringLiteral("fmPasswdPpal")));
    prompt.ShowModal(state.Ui());
    if (prompt.Edit1.isEmpty())
        return TPasswordPrincipal::Cancelado;
    if (prompt.Edit1 != stored) {
        state.Ui().MessageDlg(QStringLiteral("El password de SYSDBA de la conexión principal es inválido. Se cancela "
                                             "la operación. "),
                              mtInformation, mbOK | mbCancel);
        return TPasswordPrincipal::Rechazado;
    }
    return TPasswordPrincipal::Confirmado;
}

void AddRightsCommands(TAppState &state, TAppForms &forms, TConnections &connections, TCubeService &cubes,
                       TCommandTable &commands)
{
    forms.AddForm(std::make_unique<TfmPermUsuarios>(state, forms));
    forms.AddForm(std::make_unique<TfmPasswdPpal>());
    const TRightsCommandParts parts{state, forms, connections, cubes};
    commands.SetHandler(QStringLiteral("PermisosaUsuarios1Click"), [parts] { PermisosaUsuarios1Click(parts); });
    commands.SetHandler(QStringLiteral("Permisoausuarios1Click"), [parts] { Permisoausuarios1Click(parts); });
}
