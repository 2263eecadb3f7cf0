#pragma once

#include "platform/firebird/FbDatabase.h"

class TAppState;

// Why a statement a user wrote does not run: the session holds no ERP login,
// no own tables are open, or the server refused the session's login (its
// password was changed since). Each is the rest of a sentence that names the
// statement.
extern const QString kNecesitaSesionMicrosip;
extern const QString kSinConexionAbierta;
extern const QString kSesionRechazada;

// An attachment of its own to the database of the own tables, under the
// session user's own ERP login (TAppState::SessionLogin): where the
// statements users write and the program runs on that database read (the
// lookup lists of custom cubes, their test runs), with the rights that login
// has and no other. Never IBDatabase1, which the main connection opens with
// the stored SYSDBA password.
class TSessionDatabase {
public:
    explicit TSessionDatabase(TAppState &AState);
    ~TSessionDatabase();
    TSessionDatabase(const TSessionDatabase &) = delete;
    TSessionDatabase &operator=(const TSessionDatabase &) = delete;

    // The attachment, opened for the own tables' database and the login the
    // session holds now (again when either changed). Raises Exception with
    // one of the reasons above, and EFbError when the attachment fails
    // otherwise.
    TFbDatabase &Open();
    // Rolls back what is still active on it and detaches.
    void Close();
    TFbDatabase &Database() { return FDatabase; }

private:
    TAppState &FState;
    TFbDatabase FDatabase;
};
