#include "app/StartupCheck.h"

#include "app/Form1.h"

#include <QtGlobal>

void ReportStartupFaults(TForm1 &form)
{
    const QString registry = form.Registry.LoadError();
    const QString notices[] = {
        registry.isEmpty() ? QString()
                           : registry + QStringLiteral("\rEl programa sigue sin la lista de conexiones; el archivo se "
                                                       "deja como está."),
        form.ConfigStore.CheckFile(),
    };
    for (const QString &notice : notices) {
        if (notice.isEmpty())
            continue;
        qWarning().noquote() << QString(notice).replace(QLatin1Char('\r'), QLatin1Char('\n'));
        form.Ui().Error(notice);
    }
}
