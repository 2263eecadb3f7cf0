#pragma once
// Qt's own Spanish texts: the buttons, titles and messages of file dialogs,
// message boxes, print dialogs and context menus that Qt itself draws.

class QCoreApplication;

// Installs Qt's Spanish translations on the application, which takes them.
// True when they were found; without them Qt's own texts stay in English.
bool InstallQtSpanishTranslations(QCoreApplication &AApp);
