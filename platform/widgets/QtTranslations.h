#pragma once
// Qt's own Spanish texts: the buttons, titles and messages of file dialogs,
// message boxes, print dialogs and context menus that Qt itself draws; and the
// Spanish locale of the month and day names, dates and numbers Qt shows.

class QCoreApplication;

// Installs Qt's Spanish translations on the application, which takes them.
// True when they were found; without them Qt's own texts stay in English.
bool InstallQtSpanishTranslations(QCoreApplication &AApp);

// Makes Mexican Spanish the locale of every widget, whatever the system's is:
// the calendar popup's month and day names, the file dialog's dates.
void UseSpanishLocale();
