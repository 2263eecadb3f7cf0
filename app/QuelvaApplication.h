#pragma once

#include <QApplication>

class TUiPort;

// The program's application object. An exception that escapes an event
// handler is shown in the error box of the UI port and the message loop
// goes on: a failed command never ends the program.
class TQuelvaApplication : public QApplication {
public:
    TQuelvaApplication(int &argc, char **argv, TUiPort &ui);

    bool notify(QObject *receiver, QEvent *event) override;

private:
    TUiPort &ui_;
};
