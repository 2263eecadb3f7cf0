#pragma once

#include <QString>

#include <functional>

class TAppForms;
class TAppState;
class TFbQuery;

// The program's connections: the ERP company (its login, version check and
// own tables), the cube connection, the catalogue's, and closing them all.
// The status panels follow what is connected.
class TConnections {
public:
    TConnections(TAppState &state, TAppForms &forms) : state_(state), forms_(forms) {}

    void Desconectar();
    // Closes the own-tables connection alone (its statements first); the
    // cube connections stay.
    void CloseOwnTables();
    bool Conectar_a_Base_Microsip();
    // The administrator's login of "Permisos a usuarios" and "Inicializar
    // Quelva en la Nube": the login dialog as SYSDBA, its user box locked. The
    // session stays as it was until this login has opened a company, which is
    // then the ERP connection as after Conectar_a_Base_Microsip; cancelled,
    // the user is where he was. True when the company is open.
    bool Conectar_como_Administrador();
    bool VersionMsp();
    bool Conectar_Base_FireBird_Para_Cubo(const QString &user, const QString &password, const QString &databaseName);
    // The catalogue and the main connection; without them a command that
    // needs them fails as a refused connection does.
    std::function<bool()> Conectar_a_Base_Cat;
    // Its second half: on the open main connection the user picks an entry of
    // the catalogue, whose database becomes the cube connection and the kind "CAT".
    std::function<bool()> Elegir_Conexion_Cat;
    std::function<bool()> Conectar_Base_FireBird_Principal;

    // --- own tables (ConnectionsOwnTables.cpp) ---
    bool Verifica_Tabla();
    void Inicializar_Transacciones(const QString &SN_Rollback);

private:
    static void CloseQuery(TFbQuery &query);
    // After a login opened a company: its own tables and version checked,
    // the kind "MSP" and the cube connection; else everything closed.
    bool AbrirEmpresaMicrosip();

    TAppState &state_;
    TAppForms &forms_;
};
