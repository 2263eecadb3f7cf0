#pragma once

#include "app/AppForms.h"
#include "app/AppState.h"
#include "app/CommandTable.h"
#include "app/Connections.h"
#include "app/CubeService.h"
#include "app/Printing.h"

#include <memory>

class TQuelvaNube;

// The program without its window: the state, the dialogs, the services that
// work on them and the table of commands the menu runs, made in the order
// they reach one another. The main window shows the state and clicks the
// commands; scripted tests do the same without it.
class TAppServices {
public:
    explicit TAppServices(TUiPort &ui);
    ~TAppServices(); // the cube goes first, then every connection
    TAppServices(const TAppServices &) = delete;
    TAppServices &operator=(const TAppServices &) = delete;

    TAppState &State() { return state_; }
    TAppForms &Forms() { return forms_; }
    TCommandTable &Commands() { return commands_; }
    TConnections &Connections() { return connections_; }
    TCubeService &Cubes() { return cubes_; }
    TPrinting &Printing() { return printing_; }
    TQuelvaNube &Nube() { return *nube_; }

private:
    void AddDialogs();
    void RegisterHandlers();

    TAppState state_;
    TAppForms forms_;
    TCommandTable commands_;
    TConnections connections_;
    TCubeService cubes_;
    TPrinting printing_;
    std::unique_ptr<TQuelvaNube> nube_; // the cloud commands; made last, it uses the rest
};
