#pragma once

#include "app/UiPort.h"

#include "platform/firebird/FbDatabase.h"
#include "platform/firebird/FbQuery.h"
#include "platform/firebird/FbTransaction.h"

#include <QStringList>

class TAppForms;
class TAppState;
class TConnections;

// The key of the ERP's list of connections, one subkey per connection.
extern const QString kConexionesKey;

// "Conexión a Empresa Microsip": the ERP login. It opens the ERP's system
// database of the chosen connection with the typed user and password, lists
// the companies the user may open, lets the user pick one (TfmEmpresas) and
// opens that company on the main window's own-tables connection.
class TfmConfigConexion : public TAppForm {
public:
    explicit TfmConfigConexion(TAppState &state, TConnections &connections, TAppForms &forms);

    // --- fields ---
    QString EditUsuario = QStringLiteral("SYSDBA");
    bool EditUsuarioEnabled = true; // off while the rights command forces a SYSDBA login
    QStringList ComBoxConexionItems; // the registry's connection names
    QString ComBoxConexion;          // the chosen connection's name (the combo's text)
    QString EditContrasenia;
    // The company chosen by the picker, or "_NINGUNA_".
    QString NombreEmpresa;
    // The companies the picker lists (the rows of ibquery1).
    QStringList Empresas;

    // Its own connection to the system database, left open after a login.
    TFbDatabase IBDatabase2;
    TFbTransaction IBTransaction2;
    TFbQuery ibquery1, ibquery2;

    // --- handlers ---
    void ObtenerConexiones();
    void btnAceptarClick();
    void btnCancelarClick() { Close(); }
    // The combo's pop-up menu: the entry editor on the chosen connection or on a new one.
    void AbrirConexionClick();
    void NuevaConexionClick();

    // The login; true when it opened the chosen company on the own-tables
    // connection. A session already open there stays until the company has
    // let this login in.
    bool Conectar();
    // Closes the connection to the system database (its statements first).
    void CloseSystemDatabase();

    // The system and company database names of a registry connection.
    static QString SystemDatabaseName(const QString &prefixAndFolder);
    QString DatabasePrefixAndFolder(const QString &connection) const;

protected:
    void FormShow() override;

private:
    void ListCompanies(const QString &user);
    void ReadCurrentUser(const QString &user);
    bool OpenCompany(const QString &base);
    // Opens the database with the typed user and password.
    bool OpenAsTyped(TFbDatabase &database, const QString &name);
    void FocusUser();

    TAppState &state_;
    TConnections &connections_;
    TAppForms &forms_;
};
