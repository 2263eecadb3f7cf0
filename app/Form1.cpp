/*
 * Connects the main window's controller to the services: it takes the state's change notice and
 * the "Salir2Click" command when constructed, and gives both back when destroyed.
 */
#include "app/Form1.h"

#include "app/AppServices.h"

TForm1::TForm1(TAppServices &app)
    : TAppForm(QStringLiteral("Form1"), QStringLiteral("Procesamiento Analítico en Línea    V3.00.01")), app_(app)
{
    app_.State().OnChanged = [this] { Changed(); };
    app_.Commands().SetHandler(QStringLiteral("Salir2Click"), [this] { Salir2Click(); });
}

TForm1::~TForm1()
{
    app_.Commands().RemoveHandler(QStringLiteral("Salir2Click"));
    app_.State().OnChanged = nullptr;
}

void TForm1::Salir2Click()
{
    // Nothing closes unless the question is confirmed and OnCloseRequest is set.
    if (app_.State().Ui().ConfirmYesNo(QStringLiteral("¿Desea salir del sistema?")) && OnCloseRequest)
        OnCloseRequest();
}
