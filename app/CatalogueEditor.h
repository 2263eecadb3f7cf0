#pragma once

#include "app/UiPort.h"

#include "platform/firebird/FbEditDataSet.h"
#include "platform/firebird/FbQuery.h"
#include "platform/firebird/FbTransaction.h"

class TAppForms;
class TAppState;

// "Catálogo de Conexiones a BDs": the entries of QVX_CONEXIONES on the main
// connection, edited inside one transaction that "Guardar" commits.
class TfmConexiones : public TAppForm {
public:
    explicit TfmConexiones(TAppState &state, TAppForms &forms);

    TFbTransaction trTrans;
    TFbEditDataSet dsConexiones;

    void GuardarYCerrarClick();
    void GuardarClick();
    void CancelarClick() { Close(); }
    // The password column's button: "Indique su password:".
    void PasswdClick();
    TUiPort &Ui();

protected:
    void FormShow() override;
    void FormClose() override;

private:
    bool BeforePost(TFbEditDataSet &data);
    bool Post();

    TAppState &state_;
    TAppForms &forms_;
    TFbQuery spGenId, IBQuery1;
};

// "Indique su password:": the typed password goes into the edited entry enciphered.
class TfmPasswd : public TAppForm {
public:
    // The length of the column PASSWD of QVX_CONEXIONES, which holds the enciphered text.
    static constexpr int kPasswdColumnLength = 50;

    explicit TfmPasswd(TfmConexiones &editor);
    QString Edit1;
    void AceptarClick();
    void CancelarClick() { Close(); }

protected:
    void FormShow() override;

private:
    TfmConexiones &editor_;
};
