/*
 * Reads and writes report files as XML. rpxReadReport checks the size, the root and the version,
 * applies the root's attributes to the report, and then takes variables, a script and page objects
 * in document order, passing each "object" element to a TrpxXmlObjectReader. That reader walks
 * nested elements recursively. It gathers attributes into a text map and each "value" element's
 * decoded base64 into a binary map, and feeds both to the object's DefineProperties through an
 * input TrpxMapFiler. It records every object it reads, so that FinishDocument can call Loaded on
 * each of them once the whole file is parsed. Every refusal is an ERpxError that opens with
 * kRefused, which lets later catch blocks tell a worded message from a raw one. Writing mirrors
 * reading: DefineProperties on an output filer yields the names in order, and children are written
 * depth first.
 */
#include "platform/report/ReportXml.h"

#include "platform/report/MapFiler.h"
#include "platform/report/Report.h"
#include "platform/report/ReportRegistry.h"

#include <QRegularExpression>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <optional>

namespace {

// The limit is in characters of one value element's text and is checked before decoding; 24 Mi
// characters of base64 decode to 18 MiB.
constexpr int maxValueChars = 24 * 1024 * 1024; // base64 of a binary value
constexpr int maxScriptChars = 1024 * 1024;

// What every refusal of a file starts with; the line and the reason follow.
const QString kRefused = QStringLiteral("El archivo no es un reporte válido");

// The result looks like "El archivo no es un reporte válido (línea 12): why". isWrapped,
// valueFault and rpxRefusalAs all rely on it starting with kRefused.
QString wrapError(const QXmlStreamReader &AReader, const QString &AWhy)
{
    return QStringLiteral("%1 (línea %2): %3").arg(kRefused).arg(AReader.lineNumber()).arg(AWhy);
}

// Tells a message already worded here from a raw one, so that catch blocks rethrow it as it stands
// instead of wrapping it a second time.
bool isWrapped(const QString &AMessage)
{
    return AMessage.startsWith(kRefused);
}

// Why the XML itself cannot be read, in Spanish.
QString xmlFault(const QXmlStreamReader &AReader)
{
    // Two errors get their own wording; every other reader error is reported with its column.
    switch (AReader.error()) {
    case QXmlStreamReader::PrematureEndOfDocumentError:
        return QStringLiteral("el archivo termina antes de cerrar sus elementos (está cortado).");
    case QXmlStreamReader::UnexpectedElementError:
        return QStringLiteral("hay un elemento donde se esperaba texto.");
    default:
        return QStringLiteral("el texto no es XML bien formado (columna %1).").arg(AReader.columnNumber());
    }
}

// Why a binary value cannot be read: a document inside it says its own line too.
QString valueFault(const QString &AValue, const QString &AWhy)
{
    // A refusal from a document nested inside a binary value carries its own opening. The opening
    // and an optional "(línea N)" are stripped, so that AValue "Schema" with "…válido (línea 3):
    // x" gives "el valor Schema no es válido (su línea 3): x".
    static const QRegularExpression inner(QStringLiteral("^%1(?: \\(línea (\\d+)\\))?: ").arg(kRefused));
    const QRegularExpressionMatch m = inner.match(AWhy);
    if (!m.hasMatch())
        return QStringLiteral("el valor %1 no es válido: %2").arg(AValue, AWhy);
    // A line-less inner refusal, such as the size refusal, loses only its opening.
    if (m.captured(1).isEmpty())
        return QStringLiteral("el valor %1 no es válido: %2").arg(AValue, AWhy.mid(m.capturedEnd()));
    return QStringLiteral("el valor %1 no es válido (su línea %2): %3")
        .arg(AValue, m.captured(1), AWhy.mid(m.capturedEnd()));
}

// Applies properties (or one binary value) through the object's own DefineProperties.
void applyProperties(TrpxComponent &AObject, TrpxMapFiler::TextMap &ATexts, TrpxMapFiler::BinaryMap &ABinaries)
{
    // true makes the filer take values from the maps; rpxWriteObject passes false so that
    // DefineProperties fills them instead.
    TrpxMapFiler in(true, ATexts, ABinaries);
    AObject.DefineProperties(in);
}

} // namespace

void rpxFail(const QXmlStreamReader &AReader, const QString &AWhy)
{
    // An empty AWhy means the reason is the reader's own XML error.
    throw ERpxError(wrapError(AReader, AWhy.isEmpty() ? xmlFault(AReader) : AWhy));
}

QString rpxUnexpectedElement(const QXmlStreamReader &AReader)
{
    // The name from the file is cut to 64 characters so that an overlong one cannot swell the
    // message.
    return QStringLiteral("el elemento %1 no corresponde aquí.").arg(AReader.name().toString().left(64));
}

bool rpxNextElement(QXmlStreamReader &AReader)
{
    // The function returns true on the next start element and false on an end element, which it
    // consumes. Comments and processing instructions are passed over.
    while (!AReader.atEnd()) {
        const auto t = AReader.readNext();
        if (t == QXmlStreamReader::StartElement)
            return true;
        if (t == QXmlStreamReader::EndElement)
            return false;
        if (t == QXmlStreamReader::DTD || t == QXmlStreamReader::EntityReference)
            throw ERpxError(wrapError(AReader, QStringLiteral("no se admiten declaraciones de tipo de documento.")));
        // Text is refused between elements, so character data is taken only where readElementText
        // reads it.
        if (t == QXmlStreamReader::Characters && !AReader.isWhitespace())
            throw ERpxError(wrapError(AReader, QStringLiteral("hay texto fuera de todo elemento.")));
    }
    // atEnd is also true after an error, so an error is raised rather than returned as a plain
    // end.
    if (AReader.hasError())
        throw ERpxError(wrapError(AReader, xmlFault(AReader)));
    return false;
}

void rpxExpectRoot(QXmlStreamReader &AReader, const QString &ARoot)
{
    // On a fresh reader, the first element read is the root.
    if (!rpxNextElement(AReader) || AReader.name() != ARoot)
        throw ERpxError(wrapError(AReader, QStringLiteral("el elemento raíz no es %1.").arg(ARoot)));
}

QString rpxRefusalAs(const QString &AMessage, const QString &AOpening)
{
    // Only the opening words are swapped; "(línea N): why" is kept as it is.
    return isWrapped(AMessage) ? AOpening + AMessage.mid(kRefused.size()) : AMessage;
}

// --- reading objects ---

void TrpxXmlObjectReader::Fail(const QString &AWhy) const
{
    throw ERpxError(wrapError(FReader, AWhy));
}

void TrpxXmlObjectReader::ReadInto(TrpxComponent &AInto)
{
    // The class in the file is compared without regard to case.
    const QString cls = FReader.attributes().value(QLatin1String("class")).toString();
    if (cls.compare(AInto.ClassName(), Qt::CaseInsensitive) != 0)
        Fail(QStringLiteral("hay un objeto de clase %1 donde se esperaba uno de clase %2.")
                 .arg(cls.left(64), AInto.ClassName()));
    ReadBody(AInto, 0);
}

TrpxComponent *TrpxXmlObjectReader::ReadNew(TComponent *AOwner)
{
    return ReadNewAt(AOwner, 0);
}

TrpxComponent *TrpxXmlObjectReader::ReadNewAt(TComponent *AOwner, int ADepth)
{
    // The count covers everything this reader creates, at every depth, and is checked before
    // creating the object.
    if (++FObjectCount > rpxMaxObjects)
        Fail(QStringLiteral("tiene más de %1 objetos.").arg(rpxMaxObjects));
    const QString cls = FReader.attributes().value(QLatin1String("class")).toString();
    TrpxComponent *obj = nullptr;
    try {
        // A creation failure, such as an unknown class, is refused on this element's line.
        obj = rpx::CreateObject(cls, AOwner);
    } catch (const Exception &e) {
        Fail(e.Message);
    }
    // Without an owner nothing else holds it until the caller takes it.
    std::unique_ptr<TrpxComponent> guard(AOwner ? nullptr : obj);
    ReadBody(*obj, ADepth);
    // guard deletes an ownerless object if ReadBody throws; release passes it to the caller once
    // it is read.
    guard.release();
    return obj;
}

void TrpxXmlObjectReader::ReadBody(TrpxComponent &AObject, int ADepth)
{
    // The element read first has depth 0 and each nested object adds 1, so a refusal comes once
    // the depth passes rpxMaxDepth.
    if (ADepth > rpxMaxDepth)
        Fail(QStringLiteral("tiene objetos anidados en más de %1 niveles.").arg(rpxMaxDepth));
    TrpxMapFiler::TextMap texts;
    TrpxMapFiler::BinaryMap none;
    std::optional<QString> name;
    for (const QXmlStreamAttribute &a : FReader.attributes()) {
        // Keys are lowered because the filer maps are looked up by lowered name, as
        // texts.value(n.toLower()) in rpxWriteObject shows.
        const QString key = a.name().toString().toLower();
        if (key == QLatin1String("class"))
            continue;
        if (key == QLatin1String("name"))
            name = a.value().toString();
        else
            texts.insert(key, a.value().toString());
    }
    try {
        // The properties before the name: an object of a stored value (a template's) is named
        // after them, so that a fault in them is told rather than the clash of the names.
        applyProperties(AObject, texts, none);
        if (name)
            TakeName(AObject, *name);
    } catch (const ERpxError &e) {
        // A message already worded passes unchanged; a raw one is given this element's line.
        if (isWrapped(e.Message))
            throw;
        Fail(e.Message);
    } catch (const Exception &e) {
        Fail(e.Message);
    }
    // Children are not read yet, so the line is that of this start element. Appending here records
    // parents before their children.
    FLoaded.push_back({&AObject, FReader.lineNumber()});
    while (rpxNextElement(FReader)) {
        if (FReader.name() == QLatin1String("object")) {
            ReadNewAt(&AObject, ADepth + 1);
        } else if (FReader.name() == QLatin1String("value")) {
            const QString valueName = FReader.attributes().value(QLatin1String("name")).toString();
            // ErrorOnUnexpectedElement makes a child element inside "value" an error instead of
            // skipping it.
            const QString text = FReader.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
            if (FReader.hasError())
                Fail(xmlFault(FReader));
            if (text.size() > maxValueChars)
                Fail(QStringLiteral("el valor %1 es demasiado grande.").arg(valueName.left(64)));
            // toLatin1 turns any non-Latin-1 character into '?', which the aborting decoder then
            // refuses.
            const auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
            if (!decoded)
                Fail(QStringLiteral("el valor %1 no está escrito en base64.").arg(valueName.left(64)));
            TrpxMapFiler::TextMap noTexts;
            // One value is applied at a time, and its name is lowered like the attribute keys.
            TrpxMapFiler::BinaryMap binaries{{valueName.toLower(), *decoded}};
            try {
                applyProperties(AObject, noTexts, binaries);
            } catch (const Exception &e) {
                // valueFault keeps the line of a document nested in the value.
                Fail(valueFault(valueName.left(64), e.Message));
            }
        } else {
            Fail(rpxUnexpectedElement(FReader));
        }
    }
    // The loop also ends on a reader error, so the error is checked here.
    if (FReader.hasError())
        Fail(xmlFault(FReader));
}

void TrpxXmlObjectReader::TakeName(TrpxComponent &AObject, const QString &AName)
{
    // Only a report's own objects are checked for clashes; case folding makes "Memo1" and "MEMO1"
    // clash.
    if (FReportObjects) {
        const QString key = AName.toCaseFolded();
        if (const QString fault = rpxNameFault(AName, FNames.contains(key)); !fault.isEmpty())
            Fail(fault);
        FNames.insert(key);
    }
    // An empty name leaves the object's name as it is.
    if (!AName.isEmpty())
        AObject.SetName(AName);
}

void TrpxXmlObjectReader::FinishDocument()
{
    if (FReader.hasError())
        Fail(xmlFault(FReader));
    // Nothing may follow the root element.
    while (!FReader.atEnd()) {
        const auto t = FReader.readNext();
        // Comments, processing instructions and white space may follow the root; elements and text
        // may not.
        if (t == QXmlStreamReader::StartElement || (t == QXmlStreamReader::Characters && !FReader.isWhitespace()))
            Fail(QStringLiteral("hay contenido después del elemento raíz."));
    }
    // With the root closed, running out of input is tolerated.
    if (FReader.hasError() && FReader.error() != QXmlStreamReader::PrematureEndOfDocumentError)
        Fail(xmlFault(FReader));
    FinishLoading();
}

void TrpxXmlObjectReader::FinishLoading()
{
    // Non-visual components (data sources) are ready before the objects that use them.
    std::stable_partition(FLoaded.begin(), FLoaded.end(),
                          [](const TLoaded &o) { return dynamic_cast<TrpxDialogComponent *>(o.Object) != nullptr; });
    for (const auto &[object, line] : FLoaded) {
        try {
            object->Loaded();
        } catch (const Exception &e) {
            // What an object refuses once the whole file is read (a link to a name the file
            // lacks) is told on the line of that object.
            if (isWrapped(e.Message))
                throw ERpxError(e.Message);
            throw ERpxError(QStringLiteral("%1 (línea %2): %3").arg(kRefused).arg(line).arg(e.Message));
        }
    }
    // The list is cleared so that a second call runs no Loaded twice.
    FLoaded.clear();
}

// --- writing objects ---

void rpxWriteObject(QXmlStreamWriter &AWriter, const TrpxComponent &AObject)
{
    TrpxMapFiler::TextMap texts;
    TrpxMapFiler::BinaryMap binaries;
    TrpxMapFiler out(false, texts, binaries);
    // DefineProperties takes a non-const object; with a writing filer it fills texts and binaries.
    const_cast<TrpxComponent &>(AObject).DefineProperties(out);
    AWriter.writeStartElement(QStringLiteral("object"));
    AWriter.writeAttribute(QStringLiteral("class"), AObject.ClassName());
    // The name is written only when set, which matches TakeName leaving an empty name unapplied.
    if (!AObject.Name().isEmpty())
        AWriter.writeAttribute(QStringLiteral("name"), AObject.Name());
    // Order gives the names in DefineProperties order as written, while the maps are keyed by
    // lowered name.
    for (const QString &n : out.Order())
        AWriter.writeAttribute(n, texts.value(n.toLower()));
    for (const QString &n : out.BinaryOrder()) {
        AWriter.writeStartElement(QStringLiteral("value"));
        AWriter.writeAttribute(QStringLiteral("name"), n);
        // base64 is plain ASCII, so reading it as Latin-1 keeps every character.
        AWriter.writeCharacters(QString::fromLatin1(binaries.value(n.toLower()).toBase64()));
        AWriter.writeEndElement();
    }
    for (int i = 0; i < AObject.ObjectCount(); ++i)
        if (const TrpxComponent *child = AObject.Object(i))
            rpxWriteObject(AWriter, *child);
    AWriter.writeEndElement();
}

// --- whole reports ---

void rpxReadReport(TrpxReport &AReport, const QByteArray &AData)
{
    // The size is checked before parsing; the message has no line because nothing has been read.
    if (AData.size() > rpxMaxReportFileSize)
        throw ERpxError(QStringLiteral("%1: es demasiado grande.").arg(kRefused));
    QXmlStreamReader reader(AData);
    rpxExpectRoot(reader, QStringLiteral("report"));
    const QString version = reader.attributes().value(QLatin1String("version")).toString();
    // Only version "1" is taken, and a refused version is shown cut to 16 characters.
    if (version != QLatin1String("1"))
        throw ERpxError(
            wrapError(reader, QStringLiteral("la versión de reporte '%1' no es conocida.").arg(version.left(16))));
    // true makes every object's name pass rpxNameFault, so two objects never share a name.
    TrpxXmlObjectReader objects(reader, true);
    {
        TrpxMapFiler::TextMap texts;
        TrpxMapFiler::BinaryMap none;
        // The version attribute goes into the map along with the others.
        for (const QXmlStreamAttribute &a : reader.attributes())
            texts.insert(a.name().toString().toLower(), a.value().toString());
        try {
            applyProperties(AReport, texts, none);
        } catch (const Exception &e) {
            objects.Fail(e.Message);
        }
    }
    int variables = 0;
    while (rpxNextElement(reader)) {
        if (reader.name() == QLatin1String("variable")) {
            if (++variables > 1000)
                objects.Fail(QStringLiteral("tiene más de 1000 variables."));
            const QString name = reader.attributes().value(QLatin1String("name")).toString().trimmed();
            const QString value = reader.attributes().value(QLatin1String("value")).toString();
            if (name.isEmpty())
                objects.Fail(QStringLiteral("una variable no tiene nombre."));
            // The name was trimmed and is cut here to 256 characters.
            AReport.SetVariable(name.left(256), value);
            // A variable must be empty; a false return here consumes its end element, so the loop
            // continues with its next sibling.
            if (rpxNextElement(reader))
                objects.Fail(QStringLiteral("una variable contiene un elemento."));
        } else if (reader.name() == QLatin1String("script")) {
            const QString text = reader.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
            if (reader.hasError())
                objects.Fail(xmlFault(reader));
            if (text.size() > maxScriptChars)
                objects.Fail(QStringLiteral("el script es demasiado grande."));
            AReport.SetScriptText(text);
        } else if (reader.name() == QLatin1String("object")) {
            // Each top-level object is owned by the report, so a page refused here stays with the
            // report.
            TrpxComponent *page = objects.ReadNew(&AReport);
            if (page->ClassName() != QLatin1String("TrpxReportPage"))
                objects.Fail(QStringLiteral("un reporte contiene páginas y no %1.").arg(page->ClassName()));
        } else {
            objects.Fail(rpxUnexpectedElement(reader));
        }
    }
    // Content after the root is refused, and then Loaded runs on every object read.
    objects.FinishDocument();
}

QByteArray rpxWriteReport(const TrpxReport &AReport)
{
    QByteArray bytes;
    QXmlStreamWriter w(&bytes);
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(2);
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("report"));
    w.writeAttribute(QStringLiteral("version"), QStringLiteral("1"));
    {
        TrpxMapFiler::TextMap texts;
        TrpxMapFiler::BinaryMap binaries;
        TrpxMapFiler out(false, texts, binaries);
        const_cast<TrpxReport &>(AReport).DefineProperties(out);
        for (const QString &n : out.Order())
            w.writeAttribute(n, texts.value(n.toLower()));
    }
    for (const auto &v : AReport.Variables()) {
        w.writeStartElement(QStringLiteral("variable"));
        w.writeAttribute(QStringLiteral("name"), v.first);
        w.writeAttribute(QStringLiteral("value"), v.second);
        w.writeEndElement();
    }
    // An empty script writes no element, and reading such a file never calls SetScriptText.
    if (!AReport.ScriptText().isEmpty())
        w.writeTextElement(QStringLiteral("script"), AReport.ScriptText());
    for (int i = 0; i < AReport.ObjectCount(); ++i)
        if (const TrpxComponent *child = AReport.Object(i))
            rpxWriteObject(w, *child);
    w.writeEndElement();
    w.writeEndDocument();
    return bytes;
}
