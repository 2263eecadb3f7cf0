/*
 * Loads, edits and saves a cube definition as an XML document. TXMLNodeType addresses an element
 * by a path of tag names from the root element: reads follow the path without changing the
 * document, while SetAttribute creates whatever elements of the path are missing. LoadFromFile
 * checks the bytes with a streaming pass before building the document, and GetCubos then requires
 * the root to be "Cubos" and returns a node with an empty path, which is the root itself.
 * SaveToFile writes the bytes of EncodedText, which keep the encoding the declaration names when
 * it is known and otherwise declare UTF-8.
 */
#include "custom/NuevoCuboXML.h"

#include "platform/rtl/Cp1252.h"
#include "platform/rtl/Exception.h"

#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QXmlStreamReader>

#include <optional>

// --- elements ---

QDomElement TXMLNodeType::Find() const
{
    // Each step takes the first child with that tag. Once a step finds none, the result stays
    // null, so Attribute returns an empty string.
    QDomElement e = doc_->documentElement();
    for (const QString &tag : path_) {
        if (e.isNull())
            break;
        e = e.firstChildElement(tag);
    }
    return e;
}

QDomElement TXMLNodeType::Make()
{
    QDomElement e = doc_->documentElement();
    for (const QString &tag : path_) {
        QDomElement child = e.firstChildElement(tag);
        // Only a missing step is created; an existing first match is reused, so with repeated tags
        // only the first one is ever reached.
        if (child.isNull())
            child = e.appendChild(doc_->createElement(tag)).toElement();
        e = child;
    }
    return e;
}

QString TXMLNodeType::Attribute(const QString &name) const
{
    const QDomElement e = Find();
    return e.isNull() ? QString() : e.attribute(name);
}

void TXMLNodeType::SetAttribute(const QString &name, const QString &value)
{
    // Setting an attribute creates the path, so a write to an absent element adds it.
    Make().setAttribute(name, value);
}

// --- document ---

void TNuevoCuboXML::LoadFromFile(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EFileError(QStringLiteral("No es posible abrir el archivo \"%1\". %2").arg(fileName, file.errorString()));
    // The whole file is read once and these bytes feed both passes.
    const QByteArray bytes = file.readAll();
    // A first pass that stops at what the document reader would choke on:
    // the document reader's time grows much faster than the depth.
    QXmlStreamReader reader(bytes);
    int depth = 0;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        // A document type definition is refused outright, before anything is parsed into the
        // document.
        case QXmlStreamReader::DTD:
            throw Exception(QStringLiteral("El archivo \"%1\" no es válido: trae una definición de tipo de documento "
                                           "(DTD), que no se acepta.")
                                .arg(fileName));
        case QXmlStreamReader::StartElement:
            // Depth counts the elements that are open at once; one level beyond kMaxDepth stops
            // the load.
            if (++depth > kMaxDepth)
                throw Exception(QStringLiteral("El archivo \"%1\" no es válido: sus elementos se anidan en más de %2 "
                                               "niveles.")
                                    .arg(fileName)
                                    .arg(kMaxDepth));
            break;
        case QXmlStreamReader::EndElement: --depth; break;
        default: break;
        }
    }
    // After an error atEnd is true, so the loop above has ended; the stream reader's error is
    // reported with its line and column.
    if (reader.hasError())
        throw Exception(QStringLiteral("El archivo \"%1\" no es un XML válido: %2 (línea %3, columna %4).")
                            .arg(fileName, reader.errorString())
                            .arg(reader.lineNumber())
                            .arg(reader.columnNumber()));
    QDomDocument doc;
    QString error;
    // doc_ is replaced only after both passes succeed, so a failed load leaves the previous
    // document in place.
    if (!doc.setContent(bytes, &error))
        throw Exception(QStringLiteral("El archivo \"%1\" no es un XML válido: %2.").arg(fileName, error));
    doc_ = doc;
}

TXMLCubosType TNuevoCuboXML::GetCubos()
{
    // An empty document has an empty tag name, which the message quotes as "".
    const QString root = doc_.documentElement().tagName();
    if (root != QLatin1String("Cubos"))
        throw Exception(QStringLiteral("El archivo no trae un cubo: su elemento raíz es \"%1\" y debe ser \"Cubos\".")
                            .arg(root));
    return {&doc_, {}};
}

void TNuevoCuboXML::SaveToFile(const QString &fileName) const
{
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves the existing file untouched.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw EFileError(QStringLiteral("No es posible crear el archivo \"%1\". %2").arg(fileName, file.errorString()));
    file.write(EncodedText());
    if (!file.commit())
        throw EFileError(QStringLiteral("No es posible escribir el archivo \"%1\". %2").arg(fileName, file.errorString()));
}

// --- encoding ---

namespace {

// The encodings a file is written in as its declaration names them; any
// other name is declared anew as UTF-8.
enum class TDeclaredEncoding { Utf8, Windows1252, Latin1 };

std::optional<TDeclaredEncoding> declaredEncoding(const QString &name)
{
    // Names are compared trimmed and lower-cased; an empty name counts as UTF-8.
    const QString n = name.trimmed().toLower();
    if (n.isEmpty() || n == QLatin1String("utf-8") || n == QLatin1String("utf8"))
        return TDeclaredEncoding::Utf8;
    if (n == QLatin1String("windows-1252") || n == QLatin1String("cp1252") || n == QLatin1String("x-cp1252"))
        return TDeclaredEncoding::Windows1252;
    if (n == QLatin1String("iso-8859-1") || n == QLatin1String("iso8859-1") || n == QLatin1String("latin1") ||
        n == QLatin1String("iso_8859-1") || n == QLatin1String("l1"))
        return TDeclaredEncoding::Latin1;
    return std::nullopt;
}

const QRegularExpression &encodingPattern()
{
    // The backreference requires the closing quote to match the opening one; capture 2 is the name
    // between them.
    static const QRegularExpression pattern(QStringLiteral("encoding\\s*=\\s*([\"'])([^\"']*)\\1"));
    return pattern;
}

// A character the single-byte encoding lacks is written as a character
// reference: the document's only text outside names is in attribute values.
QByteArray singleByte(const QString &text, TDeclaredEncoding encoding)
{
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        // For Latin-1 a unit below 0x100 is its own byte; Windows-1252 takes its byte and its
        // verdict from CharToCp1252 instead.
        bool ok = unit < 0x100;
        uchar byte = uchar(unit);
        if (encoding == TDeclaredEncoding::Windows1252)
            byte = CharToCp1252(unit, &ok);
        if (ok) {
            out.append(char(byte));
            continue;
        }
        char32_t code = unit;
        // A surrogate pair becomes one reference for the whole code point. A unit the encoding
        // lacks is written in lower-case hex, so "€" in Latin-1 becomes "&#x20ac;".
        if (QChar::isHighSurrogate(unit) && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            code = QChar::surrogateToUcs4(unit, text[++i].unicode());
        out.append("&#x" + QByteArray::number(uint(code), 16) + ';');
    }
    return out;
}

} // namespace

QByteArray TNuevoCuboXML::EncodedText() const
{
    // The declaration is written here, not by the document, which knows
    // fewer encodings than it reads.
    QDomDocument doc = doc_.cloneNode(true).toDocument();
    TDeclaredEncoding encoding = TDeclaredEncoding::Utf8;
    QString declaration;
    const QDomNode first = doc.firstChild();
    // Only a declaration standing first is read; without one, nothing is declared and the text
    // goes as UTF-8.
    if (first.isProcessingInstruction() && first.nodeName() == QLatin1String("xml")) {
        QString data = first.toProcessingInstruction().data();
        const QRegularExpressionMatch match = encodingPattern().match(data);
        if (match.hasMatch()) {
            // An unknown name is rewritten as "UTF-8" in the declaration's text, and the encoding
            // stays UTF-8 to match it.
            if (const auto known = declaredEncoding(match.captured(2)))
                encoding = *known;
            else
                data.replace(match.capturedStart(2), match.capturedLength(2), QStringLiteral("UTF-8"));
        }
        // The declaration is rebuilt from its data and removed from the clone, so toString does
        // not write it a second time.
        declaration = QStringLiteral("<?xml ") + data + QStringLiteral("?>\n");
        doc.removeChild(first);
    }
    // The document is written with an indent of two spaces after the rebuilt declaration.
    const QString text = declaration + doc.toString(2);
    return encoding == TDeclaredEncoding::Utf8 ? text.toUtf8() : singleByte(text, encoding);
}
