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

// Adds the rights dialog, the password prompt and the two commands that open them.
void AddRightsCommands(TForm1 &form);
