#pragma once

#include "app/UiPort.h"

class TAppForms;
class TAppState;
class TCommandTable;
class TConnections;
class TCubeService;

// Shown by every command whose right check fails.
extern const QString gMensajeSinDerecho;

// Above 0 when the user who logged in holds the right of the key in the own
// tables of IBDatabase1; "SYSDBA" holds every right. Only on a database of
// the ERP the user logged in to.
qint32 VerificaPermiso(TAppState &state, const QString &ClaveObjeto);

// "Indique el password de SYSDBA:": the typed password comes back enciphered,
// so that it compares with the stored one; empty when cancelled.
class TfmPasswdPpal : public TAppForm {
public:
    TfmPasswdPpal();
    QString Edit1;
    void AceptarClick();
    void CancelarClick();

protected:
    void FormShow() override;
};

// What became of the main connection's SYSDBA password asked for.
enum class TPasswordPrincipal {
    Confirmado, // typed as stored
    Cancelado,  // the prompt was cancelled; nothing was said
    Rechazado,  // none stored, or another typed: the user was told
};
// Asks for the main connection's SYSDBA password ("Indique el password de
// SYSDBA:") and compares it with the stored one.
TPasswordPrincipal ConfirmaPasswordPrincipal(TAppState &state, const TAppForms &forms);

// Adds the rights dialog, the password prompt and the two commands that open them.
void AddRightsCommands(TAppState &state, TAppForms &forms, TConnections &connections, TCubeService &cubes,
                       TCommandTable &commands);
