#pragma once

#include "app/UiPort.h"

#include "platform/firebird/FbQuery.h"
#include "platform/firebird/FbTransaction.h"

#include <vector>

class TAppForms;
class TAppState;
class TCommandTable;
class TConnections;
class TCubeService;

// The main connection's database name: server, ":" and the data folder with
// the file; without a server the file alone, which the embedded engine opens.
QString MainDatabaseName(const QString &servidor, const QString &datos, const QString &bd);
// The ERP the main connection belongs to (its ErpKey): the ERP whose logins
// hold rights on the main connection, the catalogue and the cloud. Empty
// while no main connection is defined (values missing, password unreadable).
QString MainConnectionErp(const TAppState &state);

// "Definición de Conexión Principal Microsip": the five main-connection
// values of the configuration store.
class TfmConexionPpal : public TAppForm {
public:
    TfmConexionPpal(TAppState &state, const TAppForms &forms);
    QString Edit5, Edit6, Edit7, Edit8, Edit9; // server, data folder, database, user, password
    void btnAceptarClick();
    void btnCancelarClick() { Close(); }

protected:
    void FormShow() override;

private:
    bool Moved() const;
    bool LoginChanged() const;
    bool PasswordGoesElsewhere();

    TAppState &state_;
    const TAppForms &forms_;
    // What the dialog showed: the stored place, and the stored password it
    // offered for that place only.
    QString shownServer_, shownFolder_, shownDatabase_, shownUser_, shownPassword_;
    QString storedPassword_;    // FB_PASS as stored when shown, enciphered
    bool shownDefined_ = false; // a main connection with a password was stored, readable or not
};

// "Conexión a otra base de datos": picks an entry of the catalogue and opens
// its database as the cube connection.
class TfmConexionCat : public TAppForm {
public:
    TfmConexionCat(TAppState &state, TConnections &connections);

    struct TEntry {
        QString NOMBRE, USUARIO, PASSWD, STRING_CONN, MOTOR;
    };
    std::vector<TEntry> Entries; // the catalogue, by name
    int Row = 0;                 // the entry dbNombre shows
    bool CONEXION = false;       // the last pick opened a connection
    bool btnAceptarEnabled = false;
    QString Edit5, Edit6, Edit7, Edit8, Edit9; // the main connection, read only

    void btnAceptarClick();
    void btnCancelarClick();

protected:
    void FormShow() override;
    void FormClose() override;

private:
    void OpenSqlServer(const TEntry &entry, const QString &password);

    TAppState &state_;
    TConnections &connections_;
    TFbTransaction trTrans;
    TFbQuery dsConexiones;
};

// Installs the main-connection and catalogue routines and their commands.
void AddCatalogueCommands(TAppState &state, TAppForms &forms, TConnections &connections, TCubeService &cubes,
                          TCommandTable &commands);
