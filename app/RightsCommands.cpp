// The commands that open the rights dialog: on an ERP company with a SYSDBA
// login, and on the main connection after the SYSDBA password is confirmed;
// and that confirmation itself.
#include "app/RightsCommands.h"

#include "app/AppCipher.h"
#include "app/Form1.h"
#include "app/LoginForm.h"
#include "app/PermUsuarios.h"

namespace {

TfmPermUsuarios &rightsDialog(TForm1 &form)
{
    return dynamic_cast<TfmPermUsuarios &>(*form.FindForm(QStringLiteral("fmPermUsuarios")));
}

void PermisosaUsuarios1Click(TForm1 &form)
{
    if (!form.Esta_el_Cubo_cerrado())
        return;
    form.Desconectar();
    TfmConfigConexion &login = form.fmConfigConexion();
    login.EditUsuario = QStringLiteral("SYSDBA");
    login.EditUsuarioEnabled = false;
    struct Enable {
        TfmConfigConexion &login;
        ~Enable() { login.EditUsuarioEnabled = true; }
    } enableAgain{login};
    if (!form.Conectar_a_Base_Microsip())
        return;
    rightsDialog(form).TIPO_CONN = QStringLiteral("MSP");
    rightsDialog(form).ShowModal(form.Ui());
}

void Permisoausuarios1Click(TForm1 &form)
{
    if (!form.Esta_el_Cubo_cerrado())
        return;
    if (!form.Conectar_Base_FireBird_Principal || !form.Conectar_Base_FireBird_Principal())
        return;
    if (ConfirmaPasswordPrincipal(form) != TPasswordPrincipal::Confirmado)
        return;
    form.TIPO_CONN.clear();
    rightsDialog(form).TIPO_CONN = QStringLiteral("CAT");
    rightsDialog(form).ShowModal(form.Ui());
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

TPasswordPrincipal ConfirmaPasswordPrincipal(TForm1 &form)
{
    const QString undefined = QStringLiteral("Defina la conexión principal antes de continuar. ");
    QString stored;
    try {
        stored = form.ConfigStore.GetRegistryData(TRootKey::LocalMachine, QStringLiteral("\\SOFTWARE\\Quelva\\"),
                                                  QStringLiteral("FB_PASS"))
                     .AsString();
    } catch (const Exception &) {
        // Unreadable counts as not stored.
    }
    if (stored.isEmpty()) {
        form.Ui().MessageDlg(undefined, mtInformation, mbOK | mbCancel);
        return TPasswordPrincipal::Rechazado;
    }
    auto &prompt = dynamic_cast<TfmPasswdPpal &>(*form.FindForm(QStringLiteral("fmPasswdPpal")));
    prompt.ShowModal(form.Ui());
    if (prompt.Edit1.isEmpty())
        return TPasswordPrincipal::Cancelado;
    if (prompt.Edit1 != stored) {
        form.Ui().MessageDlg(QStringLiteral("El password de SYSDBA de la conexión principal es inválido. Se cancela "
                                            "la operación. "),
                             mtInformation, mbOK | mbCancel);
        return TPasswordPrincipal::Rechazado;
    }
    return TPasswordPrincipal::Confirmado;
}

void AddRightsCommands(TForm1 &form)
{
    form.AddForm(std::make_unique<TfmPermUsuarios>(form));
    form.AddForm(std::make_unique<TfmPasswdPpal>());
    form.SetHandler(QStringLiteral("PermisosaUsuarios1Click"), [&form] { PermisosaUsuarios1Click(form); });
    form.SetHandler(QStringLiteral("Permisoausuarios1Click"), [&form] { Permisoausuarios1Click(form); });
}
