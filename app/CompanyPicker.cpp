/*
 * Lets the user pick one company from the list the connection form holds, and writes the choice
 * back into that form's NombreEmpresa: the row's name on accept, "_NINGUNA_" on cancel. Row and
 * SearchText are reset at each showing and moved by typed keys.
 */
#include "app/CompanyPicker.h"

#include "app/AppForms.h"
#include "app/LoginForm.h"

TfmEmpresas::TfmEmpresas(TAppForms &forms)
    : TAppForm(QStringLiteral("fmEmpresas"), QStringLiteral("Seleccionar empresa")), forms_(forms)
{
}

const QStringList &TfmEmpresas::Companies() const
{
    return forms_.fmConfigConexion().Empresas;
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
    // The first case-insensitive prefix match wins; with no match Row keeps its value.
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
    forms_.fmConfigConexion().NombreEmpresa = Companies().value(Row);
    ModalResult = mrOk;
}

void TfmEmpresas::btnCancelarClick()
{
    forms_.fmConfigConexion().NombreEmpresa = QStringLiteral("_NINGUNA_");
    ModalResult = mrCancel;
}
