/*
 * For each non-empty startup notice (the registry's load error with a sentence added, and the
 * settings file's check), writes a warning with line feeds in place of carriage returns and shows
 * the error box.
 */
#include "app/StartupCheck.h"

#include "app/AppState.h"

#include <QtGlobal>

void ReportStartupFaults(TAppState &state)
{
    const QString registry = state.Registry.LoadError();
    const QString notices[] = {
        registry.isEmpty() ? QString()
                           : registry + QStringLiteral("\rEl programa sigue sin la lista de conexiones; el archivo se "
                                                       "deja como está."),
        state.ConfigStore.CheckFile(),
    };
    for (const QString &notice : notices) {
        if (notice.isEmpty())
            continue;
        qWarning().noquote() << QString(notice).replace(QLatin1Char('\r'), QLatin1Char('\n'));
        state.Ui().Error(notice);
    }
}
