/*
 * Installs Qt's Spanish translation catalogues on the application and sets Mexican Spanish as the
 * default locale.
 */
#include "platform/widgets/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

bool InstallQtSpanishTranslations(QCoreApplication &AApp)
{
    // "qt_es" loads the Spanish catalogues of every Qt module installed.
    auto *translator = new QTranslator(&AApp);
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // load tries the locale's file names, such as qt_es, in Qt's translations folder. On failure
    // the translator is deleted rather than left parented to the application.
    if (!translator->load(QLocale(QLocale::Spanish), QStringLiteral("qt"), QStringLiteral("_"), folder)) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

void UseSpanishLocale()
{
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Mexico));
}
