#include "app/Printing.h"

#include "app/AppState.h"

#include <QFileInfo>

void TPrinting::Imprimir(const QString &templateName)
{
    if (!state_.CubeQueryAtHand(QStringLiteral("imprimir")))
        return;
    const QString file = state_.PATH + templateName;
    if (!QFileInfo(file).isFile()) {
        state_.Ui().MessageDlg(QStringLiteral("No se encuentran el archivo de la forma. Verifique su instalación."),
                               mtError, mbOK | mbCancel);
        return;
    }
    // The template reads CUBO as a quoted text: a quote in a custom cube's
    // name is doubled so that the name stays one text.
    if (ShowReport)
        ShowReport(file, QLatin1Char('\'') + QString(state_.CUBO).replace(QLatin1Char('\''), QLatin1String("''")) +
                             QLatin1Char('\''));
}
