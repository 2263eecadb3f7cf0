#pragma once
// The demo ERP served by a private Firebird server, where passwords are
// checked: its entries in the ERP's registry, the main connection on it,
// the own tables of its companies, and the login dialog's steps.

#include "app/AppCipher.h"
#include "app/AppServices.h"
#include "app/CompanyPicker.h"
#include "app/LoginForm.h"

#include "ScriptedUi.h"

#include <gtest/gtest.h>

// One ERP entry of the registry: a server's ("127.0.0.1/port") or, without
// one, a local folder opened by the embedded engine.
inline void AddErpEntry(const QString &name, const QString &server, const QString &folder)
{
    TRegistry registry;
    const QString key = QStringLiteral("\\SOFTWARE\\Microsip\\Conexiones\\") + name;
    SetRegistryData(registry, TRootKey::LocalMachine, key, Variant(qint32(server.isEmpty() ? 1 : 0)), rdInteger,
                    QStringLiteral("Tipo de acceso"));
    SetRegistryData(registry, TRootKey::LocalMachine, key, Variant(server), rdString,
                    QStringLiteral("Nombre del servidor"));
    SetRegistryData(registry, TRootKey::LocalMachine, key, Variant(folder), rdString,
                    QStringLiteral("Directorio de datos"));
}

// The main connection: the served demo company, with SYSDBA's real password.
inline void SetServedMainConnection(TConfigStore &store, const QString &host, const QString &datos)
{
    const std::pair<const char *, QString> values[] = {
        {"FB_SERVIDOR", host},
        {"FB_DATOS", datos},
        {"FB_BD", QStringLiteral("EMPRESA_DEMO.fdb")},
        {"FB_USER", QStringLiteral("SYSDBA")},
        {"FB_PASS", CifrarTexto(QStringLiteral("masterkey"))}};
    for (const auto &[name, value] : values)
        ASSERT_TRUE(store.SetRegistryData(TRootKey::LocalMachine, QStringLiteral("\\SOFTWARE\\Quelva\\"),
                                          QLatin1String(name), rdString, Variant(value)));
}

// The own tables in a database, made as SYSDBA.
inline void MakeServedOwnTables(TAppServices &setup, const QString &database)
{
    TFbDatabase &db = setup.State().IBDatabase1;
    db.DatabaseName = database;
    db.SetLoginParams(QStringLiteral("SYSDBA"), QStringLiteral("masterkey"));
    db.Open();
    setup.Connections().Verifica_Tabla();
    setup.Connections().Desconectar();
}

// The next login: on the entry, as the user (unless the user box is
// locked), the company picked by name.
inline void ScriptErpLogin(TScriptedUi &ui, const QString &entry, const QString &user, const QString &password,
                           const QString &company = QStringLiteral("EMPRESA_DEMO"))
{
    ui.OnForm<TfmConfigConexion>(QStringLiteral("fmConfigConexion"), [=, &ui](TfmConfigConexion &login) {
        if (login.EditUsuarioEnabled)
            login.EditUsuario = user;
        login.ComBoxConexion = entry;
        login.EditContrasenia = password;
        ui.Press([&] { login.btnAceptarClick(); });
    });
    ui.OnForm<TfmEmpresas>(QStringLiteral("fmEmpresas"), [=, &ui](TfmEmpresas &picker) {
        picker.Row = int(picker.Companies().indexOf(company));
        ui.Press([&] { picker.btnAceptarClick(); });
    });
}
