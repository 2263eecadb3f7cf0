#pragma once

#include <QString>

#include <vector>

// The connection a command makes sure of before it checks its right.
enum class TCommandConnection {
    Erp,         // the ERP company (login and company picker)
    Catalogue,   // a database of the catalogue of connections
    Main,        // the main connection
    MainAlone,   // every connection closed first, then the main connection
    None,        // uses the cube that is open
};

// One command that fills the cube or administers a part of the system: its
// right key, the connection it needs, whether it asks to close the open cube
// first, whether it resets the upload state, the dialog it shows and the
// layout folder it offers afterwards.
struct TCubeCommand {
    QString Key;             // right key, three digits
    QString Handler;         // the menu or tool-button handler that runs it
    TCommandConnection Connection;
    bool ClosesCube;         // asks to close an open cube first
    bool ResetsUpload;       // gEnvDatos "N", key list and cloud table emptied
    bool UploadPlaceholder;  // the dialog's FEmpresa gets "DATOS_EMPRESA"
    bool SilentConnection;   // a failed connection ends without a message (custom cubes)
    QString Dialog;          // component name of the dialog shown
    QString LayoutFolder;    // below the program folder, with a leading and a trailing "/"; empty: none
};

// Every such command, in the order of the menu.
const std::vector<TCubeCommand> &CubeCommands();
// The command a handler runs; nullptr for other handlers.
const TCubeCommand *FindCubeCommand(const QString &handler);
