#pragma once

#include "platform/registry/SettingsXml.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Variant.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// A registry failure: a key or value that is not there, a value of another
// type, or a file that cannot be written.
QUELVA_DECLARE_EXCEPTION(ERegistryException, Exception)

// Registry value kinds, numbered as the callers pass them (0: keep the
// value's own kind).
enum TRegDataType { rdUnknown = 0, rdString = 1, rdExpandString = 2, rdInteger = 3, rdBinary = 4 };

// Root keys; only the local machine's is kept, the others are accepted and
// read as the same tree.
enum class TRootKey { LocalMachine, CurrentUser };

// One value of a key written together with others (TRegistry::WriteValues):
// its name, its kind and its data.
struct TRegistryValue {
    QString Name;
    TRegDataType Type;
    Variant Data;
};

// The registry keys the program reads and writes (the ERP's list of
// connections under \SOFTWARE\Microsip\Conexiones), kept in an XML file in
// the program folder. Key and value names are matched without regard to
// case; key paths use backslashes and may start or end with one.
class TRegistry {
public:
    // fileName: the file of the tree; empty means "Quelva_Registro.xml" in the program folder.
    explicit TRegistry(const QString &fileName = QString());
    ~TRegistry();
    TRegistry(const TRegistry &) = delete;
    TRegistry &operator=(const TRegistry &) = delete;

    static QString DefaultFileName();
    QString FileName() const { return FFileName; }
    // Why the file could not be used when it was last read (it names the
    // file); empty when it read well or does not exist. While it is set the
    // tree is empty and nothing is saved over the file.
    QString LoadError() const { return FLoadError; }
    // How many times the file was parsed: it is read again only when it changed.
    int FileReads() const { return FFileReads; }
    TRootKey RootKey = TRootKey::LocalMachine;

    // Opens a key; with canCreate missing keys are made. False when it does
    // not exist. Opening reads the file anew when it changed, and raises
    // ERegistryException when it cannot be used (the constructor keeps that
    // in LoadError()).
    bool OpenKey(const QString &key, bool canCreate);
    bool OpenKeyReadOnly(const QString &key);
    void CloseKey();
    QString CurrentPath() const { return FCurrent; }
    bool KeyExists(const QString &key) const;
    // Removes a key with its subkeys and values; false when it was not there.
    bool DeleteKey(const QString &key);
    // Subkey names of the open key, in the order they were created.
    QStringList GetKeyNames() const;
    QStringList GetValueNames() const;

    bool ValueExists(const QString &name) const;
    TRegDataType GetDataType(const QString &name) const;
    // Readers raise ERegistryException for a missing value or one of another kind.
    QString ReadString(const QString &name) const;
    qint32 ReadInteger(const QString &name) const;
    QByteArray ReadBinaryData(const QString &name) const;
    bool DeleteValue(const QString &name);
    // Writers save the file at once; a failed save raises ERegistryException
    // and leaves the file as it was.
    void WriteString(const QString &name, const QString &value);
    void WriteExpandString(const QString &name, const QString &value);
    void WriteInteger(const QString &name, qint32 value);
    void WriteBinaryData(const QString &name, const QByteArray &value);
    // Writes several values into a key, creating the key when missing, in
    // one save: every value is written or, when the save is refused
    // (ERegistryException), none, and the file stays as it was. Each kind
    // must be given (rdUnknown is refused before anything changes).
    void WriteValues(const QString &key, const std::vector<TRegistryValue> &values);

private:
    struct Node;
    Node *Find(const QString &key, bool create) const;
    Node *Open() const; // the open key; raises when none
    void WriteValue(const QString &name, TRegDataType type, const QString &text);
    void Load();
    void Save();

    QString FFileName;
    QString FLoadError;
    TFileStamp FStamp;    // the file's state when the tree was read from it or saved to it
    bool FLoaded = false; // whether the tree (or FLoadError) is that of FStamp
    int FFileReads = 0;
    std::unique_ptr<Node> FRoot;
    QString FCurrent; // the open key's path, without surrounding backslashes; empty: none
    bool FOpen = false;
    bool FReadOnly = false;
};

// The login dialog's registry routines. GetRegistryData reads a value by its
// own kind (texts as text, integers as integer, binary data as a text of its
// bytes); a key that cannot be opened or a value that is missing raises
// ERegistryException. SetRegistryData opens the key, creating it, and writes
// by the kind given (rdUnknown: the kind the value already has).
Variant GetRegistryData(TRegistry &reg, TRootKey root, const QString &keyPath, const QString &valueName);
void SetRegistryData(TRegistry &reg, TRootKey root, const QString &keyPath, const Variant &data,
                     TRegDataType type, const QString &valueName);
