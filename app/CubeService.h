#pragma once

#include <QString>

#include <functional>

class TAppForms;
class TAppState;
class TConnections;
class TFbParams;
struct TCubeCommand;

// The cube of the program: closing it, filling it from a query, loading a
// layout onto its slice, and the commands that fill it.
class TCubeService {
public:
    TCubeService(TAppState &state, TAppForms &forms, TConnections &connections)
        : state_(state), forms_(forms), connections_(connections)
    {
    }

    bool Esta_el_Cubo_cerrado();
    void CargaEsquema(const QString &Ruta);
    // How every command that fills the cube begins: the open cube closed, the
    // connection made, the right checked; and the layout folder offered after.
    void RunCubeCommand(const TCubeCommand &command);

    // Refills the cube from a select on the cube connection: the cube is
    // deactivated, the query given its text and parameters and opened, then
    // `afterOpen` runs (cube name, upload preparation) and the cube is opened
    // on the query's rows. A database error propagates; the cube stays inactive.
    void LoadQueryCube(const QString &sql, const std::function<void(TFbParams &)> &setParams,
                       const std::function<void()> &afterOpen);

private:
    bool ConnectFor(const TCubeCommand &command, bool picksEntry);
    void NeedsConnection(const TCubeCommand &command);
    bool RightGranted(const TCubeCommand &command);
    void CloseMainOpenedFor(const TCubeCommand &command, bool picksEntry);

    TAppState &state_;
    TAppForms &forms_;
    TConnections &connections_;
};
