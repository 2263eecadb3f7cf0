// The three print buttons: a report template of the "Reportes" folder with
// the name of the open cube.
#include "app/Form1.h"

#include <QFileInfo>

void TForm1::Imprimir(const QString &templateName)
{
    if (!CubeQueryOpen())
        return;
    const QString file = PATH + templateName;
    if (!QFileInfo(file).isFile()) {
        ui_.MessageDlg(QStringLiteral("No se encuentran el archivo de la forma. Verifique su instalación."), mtError,
                       mbOK | mbCancel);
        return;
    }
    if (ShowReport)
        ShowReport(*this, file, QLatin1Char('\'') + CUBO + QLatin1Char('\''));
}
