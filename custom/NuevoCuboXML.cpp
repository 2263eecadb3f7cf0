#include "custom/NuevoCuboXML.h"

#include "platform/rtl/Exception.h"

#include <QFile>
#include <QSaveFile>
#include <QTextStream>
#include <QXmlStreamReader>

// --- elements ---

QDomElement TXMLNodeType::Find() const
{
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
    Make().setAttribute(name, value);
}

// --- document ---

void TNuevoCuboXML::LoadFromFile(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EFileError(QStringLiteral("No es posible abrir el archivo \"%1\". %2").arg(fileName, file.errorString()));
    const QByteArray bytes = file.readAll();
    // A first pass that stops at what the document reader would choke on:
    // the document reader's time grows much faster than the depth.
    QXmlStreamReader reader(bytes);
    int depth = 0;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::DTD:
            throw Exception(QStringLiteral("El archivo \"%1\" no es válido: trae una definición de tipo de documento "
                                           "(DTD), que no se acepta.")
                                .arg(fileName));
        case QXmlStreamReader::StartElement:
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
    if (reader.hasError())
        throw Exception(QStringLiteral("El archivo \"%1\" no es un XML válido: %2 (línea %3, columna %4).")
                            .arg(fileName, reader.errorString())
                            .arg(reader.lineNumber())
                            .arg(reader.columnNumber()));
    QDomDocument doc;
    QString error;
    if (!doc.setContent(bytes, &error))
        throw Exception(QStringLiteral("El archivo \"%1\" no es un XML válido: %2.").arg(fileName, error));
    doc_ = doc;
}

TXMLCubosType TNuevoCuboXML::GetCubos()
{
    const QString root = doc_.documentElement().tagName();
    if (root != QLatin1String("Cubos"))
        throw Exception(QStringLiteral("El archivo no trae un cubo: su elemento raíz es \"%1\" y debe ser \"Cubos\".")
                            .arg(root));
    return {&doc_, {}};
}

void TNuevoCuboXML::SaveToFile(const QString &fileName) const
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw EFileError(QStringLiteral("No es posible crear el archivo \"%1\". %2").arg(fileName, file.errorString()));
    QTextStream stream(&file);
    // The template's declaration names the encoding the file is written in.
    doc_.save(stream, 2, QDomNode::EncodingFromDocument);
    stream.flush();
    if (!file.commit())
        throw EFileError(QStringLiteral("No es posible escribir el archivo \"%1\". %2").arg(fileName, file.errorString()));
}
