/*
 * Keeps a tree of keys and typed values in an XML file and writes each change to that file at
 * once. Load parses the file into Node trees only when its TFileStamp has changed. Save writes the
 * whole tree back and records the new stamp, while FLoaded and FLoadError record whether the tree
 * in memory matches the file. Each method that changes the tree takes the save turn, reloads,
 * changes the tree and saves, so it edits the file as it stands now; the readers work on the tree
 * as last loaded. The open key is kept as a normalized path and looked up again on each use.
 */
#include "platform/registry/Registry.h"

#include "platform/registry/SettingsXml.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Stream.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <vector>

// --- tree ---

struct TRegistry::Node {
    // Kept with the spelling the file or caller gave; every lookup compares it without regard to
    // case.
    QString name;
    struct Value {
        QString name;
        // rdUnknown when the file's Tipo names no known kind; such a value is kept and written
        // back as Unknown.
        TRegDataType type;
        QString text; // integers in decimal, binary data in hexadecimal
    };
    // In file order, then in the order added; Save writes them back in this order.
    std::vector<Value> values;
    // Owned by this node; erasing an entry frees its whole subtree. File order comes first and
    // creation order after it, which GetKeyNames reports.
    std::vector<std::unique_ptr<Node>> children;
    // Comments the file holds inside the key, written back before its
    // values; on the root, also those before and after the root element.
    std::vector<QString> comments, commentsBefore, commentsAfter;

    // Returns the first match without regard to case, so "software" finds "SOFTWARE"; null when no
    // child matches.
    Node *Child(const QString &n) const
    {
        for (const auto &c : children)
            if (c->name.compare(n, Qt::CaseInsensitive) == 0)
                return c.get();
        return nullptr;
    }
    const Value *FindValue(const QString &n) const
    {
        for (const Value &v : values)
            if (v.name.compare(n, Qt::CaseInsensitive) == 0)
                return &v;
        return nullptr;
    }
    // Sets a value, adding it when the key lacks it.
    void SetValue(const Value &value)
    {
        // Replacing keeps the stored name's spelling and position; only the type and text change.
        for (Value &v : values) {
            if (v.name.compare(value.name, Qt::CaseInsensitive) == 0) {
                v.type = value.type;
                v.text = value.text;
                return;
            }
        }
        values.push_back(value);
    }
};

namespace {

// Subkeys below the root a key may have, so that the file reads back (the
// root element and a value's element take the other two levels).
constexpr int kMaxKeyLevels = TSettingsXmlReader::kMaxDepth - 2;

// The turn at changing the file: what is changed goes on top of the file as
// another program may have left it since it was read, and that program
// waits meanwhile. Without a turn nothing is changed, and the message says so.
std::unique_ptr<TFileSaveLock> saveTurn(const QString &fileName)
{
    // The lock's own message is kept inside the wrapped one, so the user sees both the file and
    // the reason.
    try {
        return std::make_unique<TFileSaveLock>(fileName);
    } catch (const Exception &e) {
        throw ERegistryException(QStringLiteral("No se puede escribir en el registro \"%1\": %2 No se guardó el "
                                                "cambio: el archivo se deja como está.")
                                     .arg(fileName, e.Message));
    }
}

// Empty parts are dropped, so a leading, trailing or doubled backslash adds no part, and an empty
// path gives no parts, which Find takes as the root.
QStringList splitPath(const QString &key)
{
    return key.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
}

// Refuses a key nested deeper than the file can hold.
void checkKeyDepth(const QString &key)
{
    // Parts are counted after splitting; with kMaxDepth at 32 the limit is 30, so 30 parts pass
    // and 31 raise.
    if (splitPath(key).size() > kMaxKeyLevels)
        throw ERegistryException(
            QStringLiteral("La clave del registro \"%1\" tiene más de %2 niveles.").arg(key).arg(kMaxKeyLevels));
}

// These names go in the Tipo attribute and typeByName maps them back; any other kind is written as
// Unknown.
const char *typeName(TRegDataType t)
{
    switch (t) {
    case rdString: return "String";
    case rdExpandString: return "ExpandString";
    case rdInteger: return "Integer";
    case rdBinary: return "Binary";
    default: return "Unknown";
    }
}

// A value's data as the file keeps it for its kind (integers in decimal,
// binary data in hexadecimal).
QString valueText(TRegDataType type, const Variant &data, const QString &name, const QString &key)
{
    switch (type) {
    case rdString:
    case rdExpandString:
        return data.AsString();
    case rdInteger:
        return QString::number(data.AsInteger());
    // Each character of the text stands for one byte, so "AB" becomes "4142".
    case rdBinary:
        return QString::fromLatin1(data.AsString().toLatin1().toHex());
    // No text can be made for rdUnknown, so WriteValues refuses the whole call here, before
    // anything changes.
    default:
        throw ERegistryException(
            QStringLiteral("No se puede escribir el valor \"%1\" en la clave del registro \"%2\".").arg(name, key));
    }
}

TRegDataType typeByName(QStringView s)
{
    // A missing or unrecognised Tipo attribute gives rdUnknown instead of failing the load.
    for (TRegDataType t : {rdString, rdExpandString, rdInteger, rdBinary})
        if (s.compare(QLatin1String(typeName(t)), Qt::CaseInsensitive) == 0)
            return t;
    return rdUnknown;
}

} // namespace

// --- life ---

TRegistry::TRegistry(const QString &fileName)
    : FFileName(fileName.isEmpty() ? DefaultFileName() : fileName), FRoot(std::make_unique<Node>())
{
    // The tree starts empty (FRoot is made above), so an unusable or missing file leaves no keys.
    try {
        Load();
    } catch (const ERegistryException &) {
        // Kept in LoadError(): the program starts without the entries and says why.
    }
}

// Defined here, where Node is complete, because unique_ptr<Node> needs the full type to delete it.
TRegistry::~TRegistry() = default;

QString TRegistry::DefaultFileName()
{
    return QDir(ProgramFolder()).filePath(QStringLiteral("Quelva_Registro.xml"));
}

// --- file ---

void TRegistry::Load()
{
    // The stamp is taken before parsing. If the file changes while it is read, the next Load sees
    // another stamp and reads it again.
    const TFileStamp stamp = TFileStamp::Of(FFileName);
    // An unchanged file is not parsed again. When its last reading failed, the same failure is
    // raised again without re-reading.
    if (FLoaded && stamp == FStamp) {
        if (!FLoadError.isEmpty())
            throw ERegistryException(FLoadError);
        return;
    }
    FStamp = stamp;
    // The tree is marked as loaded before parsing, so a failure below is also remembered for this
    // stamp.
    FLoaded = true;
    FRoot = std::make_unique<Node>();
    FLoadError.clear();
    // A missing file counts as an empty registry, not as an error, and FLoadError stays empty.
    if (!stamp.Exists())
        return;
    ++FFileReads;
    try {
        TSettingsXmlReader reader(FFileName, QStringLiteral("archivo del registro"), QStringLiteral("Registro"));
        const QXmlStreamReader &xml = reader.Xml();
        // The innermost open Clave is on top. The root node stands for the Registro element, so
        // values and keys directly inside it go there.
        std::vector<Node *> stack{FRoot.get()};
        bool pastRoot = false;
        // Other elements are not turned into nodes, but any Clave or Valor inside them is still
        // read into the key around them, and they count toward the reader's depth limit.
        while (reader.ReadNext()) {
            // Comments inside the root element go to the innermost open key. Comments outside it
            // go to the root's before or after lists, told apart by whether the root has closed.
            if (xml.isComment()) {
                const QString text = xml.text().toString();
                if (reader.Depth() > 0)
                    stack.back()->comments.push_back(text);
                else
                    (pastRoot ? FRoot->commentsAfter : FRoot->commentsBefore).push_back(text);
            } else if (xml.isEndElement() && reader.Depth() == 0) {
                // ReadNext has already lowered the depth, so depth 0 at an end element means the
                // root element has just closed.
                pastRoot = true;
            } else if (xml.isStartElement() && xml.name() == QLatin1String("Clave")) {
                // A key without a Nombre attribute gets an empty name.
                auto node = std::make_unique<Node>();
                node->name = xml.attributes().value(QLatin1String("Nombre")).toString();
                Node *raw = node.get();
                stack.back()->children.push_back(std::move(node));
                stack.push_back(raw);
            } else if (xml.isStartElement() && xml.name() == QLatin1String("Valor")) {
                Node::Value v;
                v.name = xml.attributes().value(QLatin1String("Nombre")).toString();
                v.type = typeByName(xml.attributes().value(QLatin1String("Tipo")));
                // Reads up to the Valor's end element, so that end never reaches this loop. A
                // Valor that holds child elements makes the reader raise.
                v.text = reader.ReadElementText();
                // Added even when a value of that name exists already; FindValue and the readers
                // then see the first one.
                stack.back()->values.push_back(v);
            } else if (xml.isEndElement() && xml.name() == QLatin1String("Clave")) {
                // Well-formed XML pairs this with the push above, and the root is Registro, so the
                // root node is never popped.
                stack.pop_back();
            }
        }
    } catch (const Exception &e) {
        // Nothing of a damaged file is used, and nothing is saved over it.
        FRoot = std::make_unique<Node>();
        // Kept so that Save refuses and a Load of the same stamp raises again.
        FLoadError = e.Message;
        throw ERegistryException(e.Message);
    }
}

void TRegistry::Save()
{
    // The tree holds a change the file did not take: read the file again next time.
    FLoaded = false;
    // The file could not be read, so it may hold entries that the empty tree lacks; writing over
    // it would lose them.
    if (!FLoadError.isEmpty())
        throw ERegistryException(FLoadError + QStringLiteral(" No se guardó el cambio: el archivo se deja como está."));
    QByteArray out;
    // The document is built in memory, and the file is touched only after it passes the size
    // check.
    TSettingsXmlWriter xml(&out);
    for (const QString &c : FRoot->commentsBefore)
        xml.Comment(c);
    xml.StartElement(QStringLiteral("Registro"));
    // Keys nest no deeper than the reader allows, so recursion is safe.
    std::function<void(const Node &)> write = [&](const Node &n) {
        // Within a key, comments come first, then values, then subkeys, so comments read from
        // between values move to the key's start on each save.
        for (const QString &c : n.comments)
            xml.Comment(c);
        for (const Node::Value &v : n.values) {
            // A value has no child elements, so the writer puts its end tag right after the text,
            // on the same line.
            xml.StartElement(QStringLiteral("Valor"));
            xml.Xml().writeAttribute(QStringLiteral("Nombre"), v.name);
            xml.Xml().writeAttribute(QStringLiteral("Tipo"), QLatin1String(typeName(v.type)));
            xml.Xml().writeCharacters(v.text);
            xml.EndElement();
        }
        for (const auto &c : n.children) {
            xml.StartElement(QStringLiteral("Clave"));
            xml.Xml().writeAttribute(QStringLiteral("Nombre"), c->name);
            write(*c);
            xml.EndElement();
        }
    };
    write(*FRoot);
    xml.EndElement();
    for (const QString &c : FRoot->commentsAfter)
        xml.Comment(c);
    xml.EndDocument();
    // A tree too large to be read back is refused here and leaves the old file. Both kinds of
    // failure are reported with the file's name.
    try {
        xml.CheckSize();
        SaveFileThroughRename(FFileName, [&](TStream &s) { s.WriteBytes(out); });
    } catch (const Exception &e) {
        throw ERegistryException(QStringLiteral("No se puede escribir en el registro \"%1\": %2").arg(FFileName, e.Message));
    }
    FStamp = TFileStamp::Of(FFileName); // the file now is the tree
    // With the new stamp and FLoaded set again, the next Load treats the file as current and does
    // not parse the program's own save.
    FLoaded = true;
}

// --- keys ---

TRegistry::Node *TRegistry::Find(const QString &key, bool create) const
{
    // An empty path walks nothing and returns the root node.
    Node *n = FRoot.get();
    for (const QString &part : splitPath(key)) {
        Node *c = n->Child(part);
        if (!c) {
            if (!create)
                return nullptr;
            // const covers only the FRoot pointer, not the nodes, so create can still add keys. A
            // new key takes the spelling of its path part.
            n->children.push_back(std::make_unique<Node>());
            c = n->children.back().get();
            c->name = part;
        }
        n = c;
    }
    return n;
}

bool TRegistry::OpenKey(const QString &key, bool canCreate)
{
    // Only a creating open can save, so only it takes the turn. The lock is held until the method
    // returns.
    const std::unique_ptr<TFileSaveLock> turn = canCreate ? saveTurn(FFileName) : nullptr;
    Load(); // another program may have changed it
    // Depth is checked only when keys may be made; opening a missing deeper key without canCreate
    // just returns false.
    if (canCreate)
        checkKeyDepth(key);
    const bool existed = Find(key, false) != nullptr;
    if (!existed && !canCreate)
        return false;
    // Makes any missing part of the path; for an existing key it only walks the path.
    Find(key, true);
    // Saves only when something was created, so opening an existing key leaves the file untouched.
    if (!existed)
        Save();
    // Leading, doubled and trailing backslashes are dropped, so "\A\\B\" is kept as "A\B".
    FCurrent = splitPath(key).join(QLatin1Char('\\'));
    FOpen = true;
    FReadOnly = false;
    return true;
}

bool TRegistry::OpenKeyReadOnly(const QString &key)
{
    // Reloads without the save turn, because nothing is written.
    Load();
    if (!Find(key, false))
        return false;
    FCurrent = splitPath(key).join(QLatin1Char('\\'));
    FOpen = true;
    FReadOnly = true;
    return true;
}

void TRegistry::CloseKey()
{
    FOpen = false;
    FCurrent.clear();
}

// Looks only at the tree as last loaded and does not read the file again.
bool TRegistry::KeyExists(const QString &key) const
{
    return Find(key, false) != nullptr;
}

bool TRegistry::DeleteKey(const QString &key)
{
    const std::unique_ptr<TFileSaveLock> turn = saveTurn(FFileName);
    Load();
    QStringList parts = splitPath(key);
    // An empty path names the root, which cannot be removed.
    if (parts.isEmpty())
        return false;
    const QString last = parts.takeLast();
    // The parent path is rebuilt from the remaining parts; for a one-part key it is empty, which
    // means the root.
    Node *parent = Find(parts.join(QLatin1Char('\\')), false);
    if (!parent)
        return false;
    auto &kids = parent->children;
    for (auto it = kids.begin(); it != kids.end(); ++it) {
        if ((*it)->name.compare(last, Qt::CaseInsensitive) == 0) {
            kids.erase(it);
            Save();
            return true;
        }
    }
    return false;
}

TRegistry::Node *TRegistry::Open() const
{
    // The key is looked up on every call, so a key that a reload removed raises here rather than
    // leaving a pointer into a freed tree.
    Node *n = FOpen ? Find(FCurrent, false) : nullptr;
    if (!n)
        throw ERegistryException(QStringLiteral("No hay una clave del registro abierta."));
    return n;
}

QStringList TRegistry::GetKeyNames() const
{
    QStringList names;
    for (const auto &c : Open()->children)
        names << c->name;
    return names;
}

QStringList TRegistry::GetValueNames() const
{
    QStringList names;
    // Reports values in tree order; names the file holds twice appear twice.
    for (const auto &v : Open()->values)
        names << v.name;
    return names;
}

// --- values ---

bool TRegistry::ValueExists(const QString &name) const
{
    return Open()->FindValue(name) != nullptr;
}

TRegDataType TRegistry::GetDataType(const QString &name) const
{
    const Node::Value *v = Open()->FindValue(name);
    // A missing value gives rdUnknown instead of raising; only a missing open key raises.
    return v ? v->type : rdUnknown;
}

QString TRegistry::ReadString(const QString &name) const
{
    const Node::Value *v = Open()->FindValue(name);
    if (!v)
        throw ERegistryException(QStringLiteral("No existe el valor \"%1\" en la clave \\%2 del registro.").arg(name, FCurrent));
    // Both text kinds read alike, and an ExpandString's text is returned as stored.
    if (v->type != rdString && v->type != rdExpandString)
        throw ERegistryException(QStringLiteral("El valor \"%1\" de la clave \\%2 del registro no es un texto.").arg(name, FCurrent));
    return v->text;
}

qint32 TRegistry::ReadInteger(const QString &name) const
{
    const Node::Value *v = Open()->FindValue(name);
    if (!v)
        throw ERegistryException(QStringLiteral("No existe el valor \"%1\" en la clave \\%2 del registro.").arg(name, FCurrent));
    bool ok = false;
    // The text is parsed before the kind is checked, but either failure raises the same message;
    // "12a" and "2147483648" both fail the parse.
    const qint32 n = v->text.toInt(&ok);
    if (v->type != rdInteger || !ok)
        throw ERegistryException(QStringLiteral("El valor \"%1\" de la clave \\%2 del registro no es un entero.").arg(name, FCurrent));
    return n;
}

QByteArray TRegistry::ReadBinaryData(const QString &name) const
{
    const Node::Value *v = Open()->FindValue(name);
    if (!v)
        throw ERegistryException(QStringLiteral("No existe el valor \"%1\" en la clave \\%2 del registro.").arg(name, FCurrent));
    if (v->type != rdBinary)
        throw ERegistryException(QStringLiteral("El valor \"%1\" de la clave \\%2 del registro no es binario.").arg(name, FCurrent));
    // Reverses the hex form that WriteBinaryData stores: "01ff" gives the bytes 0x01 and 0xFF.
    return QByteArray::fromHex(v->text.toLatin1());
}

void TRegistry::WriteValue(const QString &name, TRegDataType type, const QString &text)
{
    // Refused before the turn is taken, so a read-only open never waits on the lock.
    if (FReadOnly)
        throw ERegistryException(QStringLiteral("La clave \\%1 del registro se abrió sólo para lectura.").arg(FCurrent));
    const std::unique_ptr<TFileSaveLock> turn = saveTurn(FFileName);
    try {
        Load();
    } catch (const ERegistryException &) {
        // A file that cannot be used: the save below refuses, naming it.
    }
    // The open key stays open even when another program removed it meanwhile.
    Node *n = FOpen ? Find(FCurrent, true) : Open();
    n->SetValue(Node::Value{name, type, text});
    // Save raises when FLoadError is set or the write fails. The change then lasts in memory only
    // until the next Load reads the file again.
    Save();
}

void TRegistry::WriteValues(const QString &key, const std::vector<TRegistryValue> &values)
{
    // Every value is made text first, so that one of an unknown kind
    // refuses them all before the tree changes.
    std::vector<Node::Value> texts;
    // Names are matched without regard to case, so two entries whose names differ only in case end
    // as one value holding the later data.
    for (const TRegistryValue &v : values)
        texts.push_back(Node::Value{v.Name, v.Type, valueText(v.Type, v.Data, v.Name, key)});
    // Checked before the turn, so a key nested too deep never waits on the lock.
    checkKeyDepth(key);
    const std::unique_ptr<TFileSaveLock> turn = saveTurn(FFileName);
    try {
        Load();
    } catch (const ERegistryException &) {
        // A file that cannot be used: the save below refuses, naming it.
    }
    // Creates any missing part of the key. The open key and FCurrent are left as they were.
    Node *n = Find(key, true);
    for (const Node::Value &v : texts)
        n->SetValue(v);
    Save(); // a refused save drops the changed tree: the file is read again
}

bool TRegistry::DeleteValue(const QString &name)
{
    // Raises when no key is open, before any lock is taken.
    Open();
    const std::unique_ptr<TFileSaveLock> turn = saveTurn(FFileName);
    Load();
    // Looked up again after the reload instead of reusing the node from Open(), which the reload
    // may have freed.
    Node *n = Find(FCurrent, false);
    if (!n)
        return false; // another program removed the key, and the value with it
    for (auto it = n->values.begin(); it != n->values.end(); ++it) {
        if (it->name.compare(name, Qt::CaseInsensitive) == 0) {
            n->values.erase(it);
            Save();
            return true;
        }
    }
    return false;
}

void TRegistry::WriteString(const QString &name, const QString &value) { WriteValue(name, rdString, value); }
void TRegistry::WriteExpandString(const QString &name, const QString &value) { WriteValue(name, rdExpandString, value); }
// Stored in decimal, so -5 becomes "-5".
void TRegistry::WriteInteger(const QString &name, qint32 value) { WriteValue(name, rdInteger, QString::number(value)); }
void TRegistry::WriteBinaryData(const QString &name, const QByteArray &value)
{
    // Each byte becomes two lowercase hex digits, so 0x0A and 0xFF become "0aff".
    WriteValue(name, rdBinary, QString::fromLatin1(value.toHex()));
}

// --- the dialogs' routines ---

#include "platform/rtl/Variant.h"

Variant GetRegistryData(TRegistry &reg, TRootKey root, const QString &keyPath, const QString &valueName)
{
    reg.RootKey = root;
    if (!reg.OpenKeyReadOnly(keyPath))
        throw ERegistryException(QStringLiteral("No existe la clave del registro \"%1\".").arg(keyPath));
    // Closes the key on every way out, including the raises below.
    struct Closer {
        TRegistry &r;
        ~Closer() { r.CloseKey(); }
    } closer{reg};
    // A missing value gives rdUnknown and ends in the default branch.
    switch (reg.GetDataType(valueName)) {
    case rdString:
    case rdExpandString:
        return Variant(reg.ReadString(valueName));
    case rdInteger:
        return Variant(reg.ReadInteger(valueName));
    case rdBinary:
        // Each byte becomes one character with a code from 0 to 255, so SetRegistryData's toLatin1
        // gives the same bytes back.
        return Variant(QString::fromLatin1(reg.ReadBinaryData(valueName)));
    default:
        throw ERegistryException(QStringLiteral("No se puede leer el valor \"%1\" de la clave del registro \"%2\".")
                                     .arg(valueName, keyPath));
    }
}

void SetRegistryData(TRegistry &reg, TRootKey root, const QString &keyPath, const Variant &data,
                     TRegDataType type, const QString &valueName)
{
    reg.RootKey = root;
    if (!reg.OpenKey(keyPath, true))
        throw ERegistryException(QStringLiteral("No se puede abrir la clave del registro \"%1\".").arg(keyPath));
    struct Closer {
        TRegistry &r;
        ~Closer() { r.CloseKey(); }
    } closer{reg};
    // A value that does not exist has no kind to keep, so it stays rdUnknown and raises below.
    if (type == rdUnknown)
        type = reg.GetDataType(valueName);
    switch (type) {
    case rdString: reg.WriteString(valueName, data.AsString()); break;
    case rdExpandString: reg.WriteExpandString(valueName, data.AsString()); break;
    case rdInteger: reg.WriteInteger(valueName, data.AsInteger()); break;
    // Each character's Latin-1 code becomes one byte, matching the way GetRegistryData reads the
    // value.
    case rdBinary: reg.WriteBinaryData(valueName, data.AsString().toLatin1()); break;
    default:
        throw ERegistryException(QStringLiteral("No se puede escribir el valor \"%1\" en la clave del registro \"%2\".")
                                     .arg(valueName, keyPath));
    }
}
