#pragma once

#include "app/UiPort.h"

#include <functional>

class TAppServices;

// The main window's controller: the window's name and caption, its "Salir"
// command, and the notice that the state it shows has changed. The program's
// state, dialogs and commands are the services' (TAppServices); the widgets
// (TMainWindow) show the state and click the commands.
class TForm1 : public TAppForm {
public:
    // Adds "Salir2Click" to the commands and follows the state's changes.
    explicit TForm1(TAppServices &app);
    ~TForm1() override;

    TAppServices &App() const { return app_; }
    // Asks the view to close the main window (after "Salir" is confirmed).
    std::function<void()> OnCloseRequest;

private:
    void Salir2Click();

    TAppServices &app_;
};
