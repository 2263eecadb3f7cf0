#pragma once

#include "app/UiPort.h"

class TForm1;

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
TPasswordPrincipal ConfirmaPasswordPrincipal(TForm1 &form);

// Adds the rights dialog, the password prompt and the two commands that open them.
void AddRightsCommands(TForm1 &form);
