#pragma once

#include "app/UiPort.h"

#include <QStringList>

class TAppForms;

// "Seleccionar empresa": the companies of the last login, one of which the
// user picks. Typing searches the list by the start of the name.
class TfmEmpresas : public TAppForm {
public:
    explicit TfmEmpresas(TAppForms &forms);

    // The companies of the last login (the login's list).
    const QStringList &Companies() const;

    int Row = 0;          // the current row of the list
    QString SearchText;   // the incremental search's text

    // A key typed in the list becomes the whole search text and moves to the
    // first company that starts with it.
    void dbEmpresasKeyPress(const QString &text);
    void btnAceptarClick(); // also Enter in the list
    void btnCancelarClick();

protected:
    void FormShow() override;

private:
    TAppForms &forms_;
};
