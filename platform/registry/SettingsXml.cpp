#include "platform/registry/SettingsXml.h"

#include "platform/rtl/Exception.h"

#include <QFileInfo>

// --- reading ---

namespace {

// Why a file that exists did not open, as the user can act on it.
QString OpenFault(const QFile &file)
{
    if (QFileInfo(file.fileName()).isDir())
        return QStringLiteral("es una carpeta");
    if (file.error() == QFileDevice::PermissionsError)
        return QStringLiteral("no hay permiso para leerlo");
    return file.errorString();
}

} // namespace

TSettingsXmlReader::TSettingsXmlReader(const QString &fileName, const QString &kind, const QString &rootName)
    : fileName_(fileName), kind_(kind), rootName_(rootName), file_(fileName)
{
    if (!file_.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("No se puede leer el %1 \"%2\": %3.").arg(kind_, fileName_, OpenFault(file_)));
    xml_.setDevice(&file_);
}

bool TSettingsXmlReader::ReadNext()
{
    if (xml_.atEnd()) {
        CheckError();
        if (!sawRoot_)
            Damaged(QStringLiteral("no tiene elementos"));
        return false;
    }
    xml_.readNext();
    CheckError();
    if (xml_.isStartElement()) {
        if (!sawRoot_ && xml_.name() != rootName_)
            Damaged(QStringLiteral("su elemento principal es \"%1\" y debe ser \"%2\"").arg(xml_.name(), rootName_));
        sawRoot_ = true;
        if (++depth_ > kMaxDepth)
            Damaged(QStringLiteral("sus elementos se anidan en más de %1 niveles").arg(kMaxDepth));
    } else if (xml_.isEndElement()) {
        --depth_;
    }
    return true;
}

QString TSettingsXmlReader::ReadElementText()
{
    const QString text = xml_.readElementText();
    CheckError();
    --depth_;
    return text;
}

void TSettingsXmlReader::CheckError() const
{
    if (!xml_.hasError())
        return;
    QString detail = xml_.errorString();
    if (detail.endsWith(QLatin1Char('.')))
        detail.chop(1);
    Damaged(QStringLiteral("no es un XML válido (línea %1, columna %2: %3)")
                .arg(xml_.lineNumber())
                .arg(xml_.columnNumber())
                .arg(detail));
}

void TSettingsXmlReader::Damaged(const QString &reason) const
{
    throw Exception(QStringLiteral("El %1 \"%2\" está dañado: %3.").arg(kind_, fileName_, reason));
}

// --- writing ---

TSettingsXmlWriter::TSettingsXmlWriter(QByteArray *out) : xml_(out)
{
    xml_.writeStartDocument(QStringLiteral("1.0"));
}

void TSettingsXmlWriter::NewLine(size_t level)
{
    if (level <= kMaxLaidOutLevel)
        xml_.writeCharacters(QLatin1Char('\n') + QString(2 * qsizetype(level), QLatin1Char(' ')));
}

void TSettingsXmlWriter::StartElement(const QString &name)
{
    if (!hasChildren_.empty())
        hasChildren_.back() = true;
    NewLine(hasChildren_.size());
    xml_.writeStartElement(name);
    hasChildren_.push_back(false);
}

void TSettingsXmlWriter::EndElement()
{
    const bool hadChildren = hasChildren_.back();
    hasChildren_.pop_back();
    if (hadChildren)
        NewLine(hasChildren_.size());
    xml_.writeEndElement();
}

void TSettingsXmlWriter::EndDocument()
{
    while (!hasChildren_.empty())
        EndElement();
    xml_.writeEndDocument();
}
