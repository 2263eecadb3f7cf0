#pragma once

#include <QApplication>

class TUiPort;

// The program's application object. An exception that escapes an event
// handler is shown in the error box of the UI port and the message loop
// goes on: a failed command never ends the program.
class TQuelvaApplication : public QApplication {
public:
    TQuelvaApplication(int &argc, char **argv, TUiPort &ui);

    // What the program takes of the machine's locale once Qt took it all: the
    // widgets speak Mexican Spanish, and the C library keeps C's number
    // format (KeepCNumberFormat).
    static void UseProgramLocale();

    bool notify(QObject *receiver, QEvent *event) override;

private:
    TUiPort &ui_;
};
