#include "app/ConfigStore.h"

#include "platform/registry/SettingsXml.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Stream.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <memory>
#include <optional>
#include <vector>

// --- a small element tree, enough to load, change and save the file ---

namespace {

struct Element {
    QString name;     // empty for a comment
    bool comment = false;
    QXmlStreamAttributes attributes;
    QString text; // the element's own text (settings hold text-only elements); a comment's text
    std::vector<std::unique_ptr<Element>> children; // elements and comments, in the file's order

    Element *Child(const QString &n) const
    {
        for (const auto &c : children)
            if (!c->comment && c->name == n)
                return c.get();
        return nullptr;
    }
    bool HasElements() const
    {
        for (const auto &c : children)
            if (!c->comment)
                return true;
        return false;
    }
    void AddComment(const QString &t)
    {
        Add(QString(), t)->comment = true;
    }
    Element *Add(const QString &n, const QString &t = QString())
    {
        children.push_back(std::make_unique<Element>());
        children.back()->name = n;
        children.back()->text = t;
        return children.back().get();
    }
    QString ChildText(const QString &n) const
    {
        const Element *c = Child(n);
        return c ? c->text : QString();
    }
};

const QString kFileKind = QStringLiteral("archivo de configuración");

// The file's tree; raises, naming the file, when it cannot be used. Comments
// are kept in their places, those around the root element in `document`.
std::unique_ptr<Element> parse(const QString &path, Element &document)
{
    TSettingsXmlReader reader(path, kFileKind, QStringLiteral("DatosAplicacion"));
    const QXmlStreamReader &xml = reader.Xml();
    std::unique_ptr<Element> root;
    std::vector<Element *> stack;
    while (reader.ReadNext()) {
        if (xml.isStartElement()) {
            Element *e;
            if (stack.empty()) {
                root = std::make_unique<Element>();
                e = root.get();
                e->name = xml.name().toString();
                document.Add(QString()); // where the root stands among the comments
            } else {
                e = stack.back()->Add(xml.name().toString());
            }
            e->attributes = xml.attributes();
            stack.push_back(e);
        } else if (xml.isComment()) {
            (stack.empty() ? document : *stack.back()).AddComment(xml.text().toString());
        } else if (xml.isCharacters() && !stack.empty()) {
            stack.back()->text += xml.text();
        } else if (xml.isEndElement() && !stack.empty()) {
            Element *e = stack.back();
            if (e->HasElements())
                e->text.clear(); // layout blanks between child elements
            stack.pop_back();
        }
    }
    return root;
}

void write(TSettingsXmlWriter &xml, const Element &e)
{
    xml.StartElement(e.name);
    xml.Xml().writeAttributes(e.attributes);
    if (!e.HasElements()) {
        if (!e.text.isEmpty())
            xml.Xml().writeCharacters(e.text);
        for (const auto &c : e.children)
            xml.Xml().writeComment(c->text); // a value's comments follow its text
    } else {
        for (const auto &c : e.children) {
            if (c->comment)
                xml.Comment(c->text);
            else
                write(xml, *c);
        }
    }
    xml.EndElement();
}

// Written through a temporary file. A new file is made owner-only, since it
// will hold an enciphered password; a file that is there keeps its mode and
// owner, so that one the administrator shared among the machine's users
// stays shared. The tree is as shallow as the reader allows, so recursion is safe.
void save(const QString &path, const Element &root, const Element &document, std::optional<unsigned> newMode)
{
    QByteArray out;
    TSettingsXmlWriter xml(&out);
    bool rootWritten = false;
    for (const auto &c : document.children) {
        if (c->comment) {
            xml.Comment(c->text);
        } else {
            write(xml, root);
            rootWritten = true;
        }
    }
    if (!rootWritten)
        write(xml, root);
    xml.EndDocument();
    try {
        xml.CheckSize();
        SaveFileThroughRename(path, [&](TStream &s) { s.WriteBytes(out); }, newMode);
    } catch (const Exception &e) {
        throw Exception(QStringLiteral("No se puede guardar el %1 \"%2\": %3").arg(kFileKind, path, e.Message));
    }
}

// The entry name of a key path: the path without the ERP's connection key.
QString entryName(const QString &path)
{
    QString s = path;
    const QString erpKey = QStringLiteral("\\SOFTWARE\\Microsip\\Conexiones\\");
    for (qsizetype i = s.indexOf(erpKey, 0, Qt::CaseInsensitive); i >= 0; i = s.indexOf(erpKey, i, Qt::CaseInsensitive))
        s.remove(i, erpKey.size());
    return s;
}

bool sameText(const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// A reason ended as a sentence, so that another sentence can follow it.
QString sentence(const QString &text)
{
    return text.endsWith(QLatin1Char('.')) ? text : text + QLatin1Char('.');
}

// Sets one value in the tree: in every entry or parameter that holds it
// (entries matched by their exact name), else in a new one.
void putValue(Element &root, const QString &NombreRuta, const QString &Value, const QString &text)
{
    const QString element = TConfigStore::Biblioteca(Value);
    const QString entry = entryName(NombreRuta);
    const QString ruta = NombreRuta + QLatin1Char('\\');
    const bool erpEntry = NombreRuta.contains(QLatin1String("Conexiones"));
    bool matched = false;
    for (const auto &section : root.children) {
        if (section->name == QLatin1String("Conexiones")) {
            for (const auto &c : section->children) {
                if (c->name == QLatin1String("Conexion") && c->ChildText(QStringLiteral("Nombre")) == entry) {
                    Element *v = c->Child(element);
                    (v ? v : c->Add(element))->text = text;
                    matched = true;
                }
            }
        } else if (section->name == QLatin1String("Parametros")) {
            for (const auto &p : section->children) {
                if (p->name == QLatin1String("Parametro") && sameText(p->ChildText(QStringLiteral("Ruta")), ruta) &&
                    sameText(p->ChildText(QStringLiteral("Nombre")), element)) {
                    Element *v = p->Child(QStringLiteral("Valor"));
                    (v ? v : p->Add(QStringLiteral("Valor")))->text = text;
                    matched = true;
                }
            }
        }
    }
    if (matched)
        return;
    const QString sectionName = erpEntry ? QStringLiteral("Conexiones") : QStringLiteral("Parametros");
    Element *section = root.Child(sectionName);
    if (!section)
        section = root.Add(sectionName);
    if (erpEntry) {
        Element *c = section->Add(QStringLiteral("Conexion"));
        c->Add(QStringLiteral("Nombre"), entry);
        c->Add(element, text);
    } else {
        Element *p = section->Add(QStringLiteral("Parametro"));
        p->Add(QStringLiteral("Ruta"), ruta);
        p->Add(QStringLiteral("Nombre"), element);
        p->Add(QStringLiteral("Valor"), text);
    }
}

// The file's bytes as they are, to put back later. The store has just read
// the file: a regular one, no larger than the reader allows.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("No se puede leer el %1 \"%2\": %3").arg(kFileKind, path, f.errorString()));
    return f.readAll();
}

} // namespace

// The file as last read: its tree, the comments around its root, or why it
// cannot be used; and the state of the file it was read from.
struct TConfigStore::TLoaded {
    TFileStamp stamp;
    std::unique_ptr<Element> root; // null: no file, or one that cannot be used
    Element document;              // the comments around the root, and its place among them
    QString fault;                 // why the file cannot be used; empty when it can or is missing
};

// --- the store ---

TConfigStore::TConfigStore(const QString &folder) : folder_(folder) {}

TConfigStore::~TConfigStore() = default;

TConfigStore::TLoaded &TConfigStore::Load() const
{
    const TFileStamp stamp = TFileStamp::Of(FileName());
    if (loaded_ && loaded_->stamp == stamp)
        return *loaded_;
    auto fresh = std::make_unique<TLoaded>();
    fresh->stamp = stamp;
    if (stamp.Exists()) {
        ++fileReads_;
        try {
            fresh->root = parse(FileName(), fresh->document);
        } catch (const Exception &e) {
            fresh->root.reset();
            fresh->document.children.clear();
            fresh->fault = e.Message;
        }
    }
    loaded_ = std::move(fresh);
    return *loaded_;
}

QString TConfigStore::FileName() const
{
    return QDir(folder_.isEmpty() ? ProgramFolder() : folder_).filePath(QStringLiteral("Quelva_Params.xml"));
}

QString TConfigStore::Biblioteca(const QString &Value)
{
    const QString v = Value.trimmed();
    if (sameText(v, QStringLiteral("Tipo de acceso")))
        return QStringLiteral("Tipo");
    if (sameText(v, QStringLiteral("Directorio de datos")))
        return QStringLiteral("CarpetaDatos");
    if (sameText(v, QStringLiteral("Nombre del servidor")))
        return QStringLiteral("Servidor");
    return Value;
}

void TConfigStore::CrearArchivo() const
{
    Element root;
    root.name = QStringLiteral("DatosAplicacion");
    save(FileName(), root, Element(), 0600);
}

QString TConfigStore::Notice(const QString &fault, bool tell) const
{
    if (fault.isEmpty()) {
        toldFault_.clear();
        return QString();
    }
    const QString notice =
        fault + QStringLiteral("\rEl archivo se deja como está y sus valores no se usan mientras no se corrija.");
    if (tell && fault != toldFault_ && OnError)
        OnError(notice);
    toldFault_ = fault;
    return notice;
}

QString TConfigStore::CheckFile() const
{
    return Notice(Load().fault, false);
}

Variant TConfigStore::GetRegistryData(TRootKey, const QString &NombreRuta, const QString &Value) const
{
    const std::optional<QString> found = Lookup(NombreRuta, Value);
    if (!found) {
        const QString element = Biblioteca(Value);
        if (sameText(element, QStringLiteral("Tipo")) || sameText(element, QStringLiteral("Protocolo")))
            return Variant(0);
        return Variant(QString());
    }
    int n = 0;
    if (TryStrToInt(*found, n))
        return Variant(n);
    return Variant(*found);
}

QString TConfigStore::GetRegistryText(const QString &NombreRuta, const QString &Value) const
{
    return Lookup(NombreRuta, Value).value_or(QString());
}

std::optional<QString> TConfigStore::Lookup(const QString &NombreRuta, const QString &Value) const
{
    const QString element = Biblioteca(Value);
    const QString entry = entryName(NombreRuta);
    const QString ruta = NombreRuta + QLatin1Char('\\');
    const TLoaded &file = Load();
    Notice(file.fault, true);
    const Element *root = file.root.get();
    if (!root)
        return std::nullopt;
    QString found;
    for (const auto &section : root->children) {
        if (section->name == QLatin1String("Conexiones")) {
            for (const auto &c : section->children)
                if (c->name == QLatin1String("Conexion") && sameText(c->ChildText(QStringLiteral("Nombre")), entry))
                    found = c->ChildText(element);
        } else if (section->name == QLatin1String("Parametros")) {
            for (const auto &p : section->children)
                if (p->name == QLatin1String("Parametro") && sameText(p->ChildText(QStringLiteral("Ruta")), ruta)
                    && sameText(p->ChildText(QStringLiteral("Nombre")), element))
                    found = p->ChildText(QStringLiteral("Valor"));
        }
    }
    return found;
}

bool TConfigStore::SetRegistryData(TRootKey RootKey, const QString &NombreRuta, const QString &Value,
                                   TRegDataType RegDataType, const Variant &Data)
{
    return SetRegistryValues(RootKey, NombreRuta, {TRegistryValue{Value, RegDataType, Data}});
}

bool TConfigStore::SetRegistryValues(TRootKey, const QString &NombreRuta, const std::vector<TRegistryValue> &Values,
                                     const std::function<void()> &Alongside)
{
    std::unique_ptr<TFileSaveLock> turn;
    std::optional<QByteArray> former; // the file before the save, when Alongside may need it back
    try {
        // The values go on top of the file as it is now: another program
        // may have saved it since it was read, and waits while this one does.
        turn = std::make_unique<TFileSaveLock>(FileName());
        const bool existed = QFile::exists(FileName());
        if (!existed)
            CrearArchivo();
        TLoaded &file = Load();
        if (!file.root)
            throw Exception(file.fault);
        if (Alongside && existed)
            former = fileBytes(FileName());
        for (const TRegistryValue &v : Values)
            putValue(*file.root, NombreRuta, v.Name, VarToStr(v.Data));
        try {
            save(FileName(), *file.root, file.document, std::nullopt);
        } catch (...) {
            loaded_.reset(); // the tree holds the change the file did not take
            throw;
        }
        file.stamp = TFileStamp::Of(FileName()); // the file now is the tree
    } catch (const Exception &e) {
        TellRefused(e.Message, Values.size());
        return false;
    }
    if (Alongside) {
        try {
            Alongside();
        } catch (...) {
            PutBack(former);
            throw;
        }
    }
    return true;
}

void TConfigStore::TellRefused(const QString &reason, size_t values) const
{
    if (OnError)
        OnError(RefusedSaveText(reason, values == 1
                                            ? QStringLiteral("El valor no se guardó; el archivo se deja como estaba.")
                                            : QStringLiteral("Los valores no se guardaron; el archivo se deja como "
                                                             "estaba.")));
}

QString RefusedSaveText(const QString &reason, const QString &outcome)
{
    return QStringLiteral("Error: ") + sentence(reason) + QLatin1Char(' ') + outcome;
}

void TConfigStore::PutBack(const std::optional<QByteArray> &former)
{
    loaded_.reset(); // the tree holds what is taken back
    try {
        if (former) {
            SaveFileThroughRename(FileName(), [&](TStream &s) { s.WriteBytes(*former); });
        } else {
            // The file this save made; through a link, the file it names.
            QFile made(QFileInfo(FileName()).canonicalFilePath());
            if (!made.remove())
                throw Exception(made.errorString());
        }
    } catch (const Exception &e) {
        if (OnError)
            OnError(
                QStringLiteral("Error: No se pudo devolver el %1 \"%2\" a como estaba; guarda los valores nuevos. %3")
                    .arg(kFileKind, FileName(), sentence(e.Message)));
    }
}
