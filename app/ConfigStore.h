#pragma once

#include "platform/registry/Registry.h"
#include "platform/rtl/Variant.h"

#include <QString>

#include <functional>

// The program's own settings, kept in "Quelva_Params.xml" in the program
// folder but read and written as registry values (root key, key path, value
// name). ERP connection entries ("\SOFTWARE\Microsip\Conexiones\<name>") go
// to DatosAplicacion/Conexiones/Conexion elements, everything else to
// DatosAplicacion/Parametros/Parametro (Ruta, Nombre, Valor). The store keeps
// no state: every call loads the file and every write saves all of it. The
// file holds the enciphered main-connection password, so it is written
// owner-only.
class TConfigStore {
public:
    // folder: where the file lives; empty means the program folder.
    explicit TConfigStore(const QString &folder = QString());

    QString FileName() const;

    // The value, as an integer when its text reads as one, else the text
    // (empty when nothing matched). Without a readable file "Tipo" and
    // "Protocolo" read 0 and everything else "".
    Variant GetRegistryData(TRootKey RootKey, const QString &NombreRuta, const QString &Value) const;
    // Stores Data as its text (RootKey and RegDataType are accepted and not
    // used). A failure is reported through OnError as "Error:" and the
    // reason, and false is returned; the file is then left as it was.
    bool SetRegistryData(TRootKey RootKey, const QString &NombreRuta, const QString &Value,
                         TRegDataType RegDataType, const Variant &Data);
    // Creates the file holding only the empty root.
    void CrearArchivo() const;
    // The element that holds a registry value name.
    static QString Biblioteca(const QString &Value);

    // Shows the failure of a write (the caller's information box).
    std::function<void(const QString &message)> OnError;

private:
    QString folder_;
};

// The holder of these routines as the rest of the program names it.
using TfmDatosAplicacion = TConfigStore;
