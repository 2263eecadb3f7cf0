#pragma once

#include "app/UiPort.h"

#include "platform/firebird/FbEditDataSet.h"
#include "platform/firebird/FbStoredProc.h"
#include "platform/firebird/FbTransaction.h"

class TAppState;

// "Quelva Nube": the web address of the company's dashboard, kept in the own
// table QVX_CONFIG (one row), and opened in the browser.
class TForm33 : public TAppForm {
public:
    explicit TForm33(TAppState &state);

    TFbTransaction trTrans;
    TFbEditDataSet dsConfig;
    TFbStoredProc spCatId;

    // The address box DBEdit1, bound to URL of the row.
    QString DBEdit1;
    // What the label under the box shows as an example.
    static QString ExampleUrl();

    void tbVerTableroClick();
    void tbSalirClick() { Close(); }
    void Guardar(const QString &MostrarMsg);
    qint32 GenCatId();

protected:
    void FormShow() override;
    void FormClose() override;

private:
    TAppState &state_;
};
