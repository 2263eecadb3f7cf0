#pragma once

#include "app/UiPort.h"

#include <initializer_list>

class TAppForms;
class TAppState;

// The editor of one entry of the ERP's list of connections. It writes every
// value twice: into the program's configuration file, from which it reads an
// entry back, and into the registry file that the login lists.
class TfmConexion : public TAppForm {
public:
    explicit TfmConexion(TAppState &state, TAppForms &forms);

    // "A" edits the entry NombreConexion; any other value makes a new entry.
    QString Modo;
    QString NombreConexion;

    // --- fields, in tab order ---
    int cbTipoConexion = 0; // 0 "Local", 1 "Remota"
    QString EditNombre;
    QString EditServidor;
    int cbProtocolo = 0;    // 0 "TCP/IP", 1 "NetBeui", 2 "SPX"
    QString EditCarpetaDatos;
    bool EditNombreEnabled = true;
    bool EditServidorEnabled = false;
    bool cbProtocoloEnabled = true;

    static const QStringList &TiposConexion();
    static const QStringList &Protocolos();
    // The data folder a new entry starts with.
    static QString DefaultDataFolder();

    // --- handlers ---
    void cbTipoConexionClick(int index); // the type chosen with the mouse
    void btnAceptarClick();
    void btnEliminarClick();
    void btnCancelarClick() { Close(); }

protected:
    void FormShow() override;

private:
    // The entry's stored value of that name when it is one of the choices;
    // else false, after the error box said which value is missing or not valid.
    bool ReadChoice(const QString &valueName, std::initializer_list<qint32> choices, qint32 &value);
    // True, after telling the user, for an empty name or one with a path separator.
    bool RefuseBadName(const QString &name);
    // Saves the entry's four values into the configuration file and the
    // registry, all of them or none; false when either refused them (and
    // the user was told why).
    bool WriteEntry(const QString &name);
    void ReloadLoginList();

    TAppState &state_;
    TAppForms &forms_;
};
