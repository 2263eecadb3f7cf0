#pragma once

#include "platform/registry/Registry.h"
#include "platform/rtl/Variant.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The program's own settings, kept in "Quelva_Params.xml" in the program
// folder but read and written as registry values (root key, key path, value
// name). ERP connection entries ("\SOFTWARE\Microsip\Conexiones\<name>") go
// to DatosAplicacion/Conexiones/Conexion elements, everything else to
// DatosAplicacion/Parametros/Parametro (Ruta, Nombre, Valor). The file is
// read once and again only when it changed (its size, time or inode), so a
// large file costs one reading, not one per value; every write saves all of
// it, comments included. The file holds the enciphered main-connection
// password, so a new one is made owner-only; a save keeps the mode and owner
// of the file it replaces (one shared by the administrator stays shared). A
// read-only file is not written over, a symbolic link is written through,
// and anything but a regular file (a FIFO) is refused without waiting on it.
// Programs sharing the file take turns at writing it (TFileSaveLock), each
// writing its value into the file as the other left it; a value that gets no
// turn (another program keeps it longer than a save takes, or the lock file
// cannot be opened) is not written, and OnError says why.
class TConfigStore {
public:
    // folder: where the file lives; empty means the program folder.
    explicit TConfigStore(const QString &folder = QString());
    ~TConfigStore();
    TConfigStore(const TConfigStore &) = delete;
    TConfigStore &operator=(const TConfigStore &) = delete;

    QString FileName() const;

    // The value, as an integer when its text reads as one, else the text
    // (empty when nothing matched). Without a usable file "Tipo" and
    // "Protocolo" read 0 and everything else "". A file that is there but
    // cannot be used (damaged, unreadable, a folder) is reported through
    // OnError once, until it reads well again.
    Variant GetRegistryData(TRootKey RootKey, const QString &NombreRuta, const QString &Value) const;
    // The value's text as it is stored, for the settings that are texts
    // whatever they hold (a company key "0012" stays "0012"); "" when nothing
    // matched or there is no usable file, told as GetRegistryData tells it.
    QString GetRegistryText(const QString &NombreRuta, const QString &Value) const;
    // Reads the file and returns the notice of a file that cannot be used
    // (naming it), which then counts as told; "" when the file is usable or
    // missing. The caller shows it (the program does at start).
    QString CheckFile() const;
    // Stores Data as its text (RootKey and RegDataType are accepted and not
    // used). A failure, a damaged file included, is reported through OnError
    // as "Error: " and the reason naming the file, and false is returned; the
    // file is then left as it was.
    bool SetRegistryData(TRootKey RootKey, const QString &NombreRuta, const QString &Value,
                         TRegDataType RegDataType, const Variant &Data);
    // Stores several values of one key together, in one save: all of them,
    // or none when the store refuses, told (that the values were not saved)
    // and answered as SetRegistryData tells and answers it. Alongside, when
    // given, runs once they are saved, while this program still holds the
    // file's turn; when it raises, the file is put back as it was before (no
    // other program can have saved it meanwhile) and the exception goes on
    // to the caller.
    bool SetRegistryValues(TRootKey RootKey, const QString &NombreRuta, const std::vector<TRegistryValue> &Values,
                           const std::function<void()> &Alongside = nullptr);
    // Creates the file holding only the empty root.
    void CrearArchivo() const;
    // The element that holds a registry value name.
    static QString Biblioteca(const QString &Value);

    // Shows a failure of a write or a file that cannot be used (the caller's information box).
    std::function<void(const QString &message)> OnError;

    // How many times the file was parsed.
    int FileReads() const { return fileReads_; }

private:
    struct TLoaded;
    // The stored text of a value ("" when nothing matched); nullopt without a usable file.
    std::optional<QString> Lookup(const QString &NombreRuta, const QString &Value) const;
    // The file as last read, read anew when it changed since.
    TLoaded &Load() const;

    // The notice of a fault of the file, shown through OnError when `tell`
    // and it was not told already; an empty fault (a usable file) forgets
    // what was told.
    QString Notice(const QString &fault, bool tell) const;
    // Tells through OnError that a save of that many values was refused, and why.
    void TellRefused(const QString &reason, size_t values) const;
    // Puts the file back as `former` held it (nullopt: there was none),
    // after Alongside of SetRegistryValues raised.
    void PutBack(const std::optional<QByteArray> &former);

    QString folder_;
    mutable QString toldFault_; // the fault last reported, so that it is told once
    mutable std::unique_ptr<TLoaded> loaded_;
    mutable int fileReads_ = 0;
};

// The message of a refused save: "Error: ", why (ended as a sentence) and
// what was left as it was. The registry's refusals are told so too, so that
// a refusal of either file looks alike.
QString RefusedSaveText(const QString &reason, const QString &outcome);

// The holder of these routines as the rest of the program names it.
using TfmDatosAplicacion = TConfigStore;
