// The window of the cube types' catalogue.
#include "custom/CustomViews.h"
#include "custom/TiposCubos.h"

#include "app/DataSetGrid.h"

// Builds a grid over the form's dsTiposCubos showing only the NOMBRE column, captioned "Nombre",
// with three buttons and one hint line on how to delete a row.
std::unique_ptr<TFormView> MakeTiposCubosView(TfmTiposCubos &form, TUiPort &ui, QWidget *parent)
{
    // Each button has an object name, a caption, a longer text and the form method it runs; the
    // lambdas capture the form by reference, so the form must outlive the view.
    const std::vector<TToolBarButton> buttons = {
        {QStringLiteral("tbAbrir"), QStringLiteral("Guardar y Cerrar"), QStringLiteral("Guardar y cerrar"),
         [&form] { form.tbAbrirClick(); }},
        {QStringLiteral("ToolButton1"), QStringLiteral("Guardar"), QStringLiteral("Guardar"),
         [&form] { form.ToolButton1Click(); }},
        {QStringLiteral("tbNuevo"), QStringLiteral("Cancelar"), QStringLiteral("Cancelar y salir"),
         [&form] { form.tbNuevoClick(); }},
    };
    // The grid works on the form's own data set, so its edits go through the form's insert, update
    // and delete statements and its BeforePost check.
    return std::make_unique<TDataSetGridView>(
        form, ui, parent, form.dsTiposCubos, QStringLiteral("dbTiposCubos"),
        std::vector<TDataSetColumn>{{QStringLiteral("NOMBRE"), QStringLiteral("Nombre"), 50}}, buttons,
        QStringList{QStringLiteral("Para eliminar un renglón presione las teclas Control + Suprimir.")});
}
