#include "app/ConfigStore.h"

#include "platform/registry/SettingsXml.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Stream.h"

#include <QDir>
#include <QFile>

#include <memory>
#include <vector>

// --- a small element tree, enough to load, change and save the file ---

namespace {

struct Element {
    QString name;
    QXmlStreamAttributes attributes;
    QString text; // the element's own text (settings hold text-only elements)
    std::vector<std::unique_ptr<Element>> children;

    Element *Child(const QString &n) const
    {
        for (const auto &c : children)
            if (c->name == n)
                return c.get();
        return nullptr;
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

// The file's tree; raises, naming the file, when it cannot be used.
std::unique_ptr<Element> parse(const QString &path)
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
            } else {
                e = stack.back()->Add(xml.name().toString());
            }
            e->attributes = xml.attributes();
            stack.push_back(e);
        } else if (xml.isCharacters() && !stack.empty()) {
            stack.back()->text += xml.text();
        } else if (xml.isEndElement() && !stack.empty()) {
            Element *e = stack.back();
            if (!e->children.empty())
                e->text.clear(); // layout blanks between child elements
            stack.pop_back();
        }
    }
    return root;
}

// The file's tree, or nullptr when there is none or it cannot be used;
// `fault` then says why (empty for a missing file).
std::unique_ptr<Element> readFile(const QString &path, QString &fault)
{
    fault.clear();
    try {
        return QFile::exists(path) ? parse(path) : nullptr;
    } catch (const Exception &e) {
        fault = e.Message;
        return nullptr;
    }
}

void write(TSettingsXmlWriter &xml, const Element &e)
{
    xml.StartElement(e.name);
    xml.Xml().writeAttributes(e.attributes);
    if (e.children.empty()) {
        if (!e.text.isEmpty())
            xml.Xml().writeCharacters(e.text);
    } else {
        for (const auto &c : e.children)
            write(xml, *c);
    }
    xml.EndElement();
}

// Written through a temporary file, owner-only: the file holds an enciphered
// password. The tree is as shallow as the reader allows, so recursion is safe.
void save(const QString &path, const Element &root)
{
    QByteArray out;
    TSettingsXmlWriter xml(&out);
    write(xml, root);
    xml.EndDocument();
    try {
        SaveFileThroughRename(path, [&](TStream &s) { s.WriteBytes(out); }, 0600);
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

} // namespace

// --- the store ---

TConfigStore::TConfigStore(const QString &folder) : folder_(folder) {}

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
    save(FileName(), root);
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
    QString fault;
    readFile(FileName(), fault);
    return Notice(fault, false);
}

Variant TConfigStore::GetRegistryData(TRootKey, const QString &NombreRuta, const QString &Value) const
{
    const QString element = Biblioteca(Value);
    const QString entry = entryName(NombreRuta);
    const QString ruta = NombreRuta + QLatin1Char('\\');
    QString fault;
    const std::unique_ptr<Element> root = readFile(FileName(), fault);
    Notice(fault, true);
    if (!root) {
        if (sameText(element, QStringLiteral("Tipo")) || sameText(element, QStringLiteral("Protocolo")))
            return Variant(0);
        return Variant(QString());
    }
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
    int n = 0;
    if (TryStrToInt(found, n))
        return Variant(n);
    return Variant(found);
}

bool TConfigStore::SetRegistryData(TRootKey, const QString &NombreRuta, const QString &Value, TRegDataType,
                                   const Variant &Data)
{
    try {
        if (!QFile::exists(FileName()))
            CrearArchivo();
        const QString element = Biblioteca(Value);
        const QString entry = entryName(NombreRuta);
        const QString ruta = NombreRuta + QLatin1Char('\\');
        const QString text = VarToStr(Data);
        const bool erpEntry = NombreRuta.contains(QLatin1String("Conexiones"));
        std::unique_ptr<Element> root = parse(FileName());
        bool matched = false;
        for (const auto &section : root->children) {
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
                    if (p->name == QLatin1String("Parametro") && sameText(p->ChildText(QStringLiteral("Ruta")), ruta)
                        && sameText(p->ChildText(QStringLiteral("Nombre")), element)) {
                        Element *v = p->Child(QStringLiteral("Valor"));
                        (v ? v : p->Add(QStringLiteral("Valor")))->text = text;
                        matched = true;
                    }
                }
            }
        }
        if (!matched) {
            const QString sectionName = erpEntry ? QStringLiteral("Conexiones") : QStringLiteral("Parametros");
            Element *section = root->Child(sectionName);
            if (!section)
                section = root->Add(sectionName);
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
        save(FileName(), *root);
        return true;
    } catch (const Exception &e) {
        if (OnError)
            OnError(QStringLiteral("Error:") + e.Message + QStringLiteral("\rEl valor no se guardó; el archivo se deja como estaba."));
        return false;
    }
}
