#include "app/CompanyPicker.h"

#include "app/Form1.h"
#include "app/LoginForm.h"

TfmEmpresas::TfmEmpresas(TForm1 &form1)
    : TAppForm(QStringLiteral("fmEmpresas"), QStringLiteral("Seleccionar empresa")), form1_(form1)
{
}

const QStringList &TfmEmpresas::Companies() const
{
    return form1_.fmConfigConexion().Empresas;
}

void TfmEmpresas::FormShow()
{
    Row = 0;
    SearchText.clear();
    ActiveControl = QStringLiteral("dbEmpresas");
    Changed();
}

void TfmEmpresas::dbEmpresasKeyPress(const QString &text)
{
    SearchText = text;
    const QStringList &companies = Companies();
    for (int i = 0; i < companies.size(); ++i) {
        if (companies[i].startsWith(text, Qt::CaseInsensitive)) {
            Row = i;
            break;
        }
    }
    Changed();
}

void TfmEmpresas::btnAceptarClick()
{
    // An empty list has no current row: nothing is chosen.
    form1_.fmConfigConexion().NombreEmpresa = Companies().value(Row);
    ModalResult = mrOk;
}

void TfmEmpresas::btnCancelarClick()
{
    form1_.fmConfigConexion().NombreEmpresa = QStringLiteral("_NINGUNA_");
    ModalResult = mrCancel;
}
