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
    // The template reads CUBO as a quoted text: a quote in a custom cube's
    // name is doubled so that the name stays one text.
    if (ShowReport)
        ShowReport(*this, file,
                   QLatin1Char('\'') + QString(CUBO).replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\''));
}
