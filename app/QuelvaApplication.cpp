/*
 * Starts the application with the program's locale and Qt's Spanish translations. An exception
 * thrown while any event is handled becomes an error box of the UI port instead of ending the
 * program.
 */
#include "app/QuelvaApplication.h"

#include "app/UiPort.h"

#include "platform/rtl/CNumberFormat.h"
#include "platform/rtl/Exception.h"
#include "platform/widgets/QtTranslations.h"

TQuelvaApplication::TQuelvaApplication(int &argc, char **argv, TUiPort &ui) : QApplication(argc, argv), ui_(ui)
{
    UseProgramLocale();
    InstallQtSpanishTranslations(*this);
}

void TQuelvaApplication::UseProgramLocale()
{
    // The program speaks Spanish on any system, even under the C locale.
    UseSpanishLocale();
    KeepCNumberFormat();
}

bool TQuelvaApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const Exception &e) {
        ui_.Error(e.Message);
    } catch (const std::exception &e) {
        ui_.Error(QString::fromUtf8(e.what()));
    }
    // An event whose handler threw counts as not handled.
    return false;
}
