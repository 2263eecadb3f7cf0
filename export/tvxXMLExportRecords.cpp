// The three raw-records dialects: the persisted Rowset, the DataSet with its
// inline schema and the DataPacket. The head (root and schema) is built with the
// engine's XML model; the records are written as they are read, so that memory
// stays flat however many records the cube holds.
#include "export/tvxXMLExport.h"

#include "export/tvxExportCells.h"

#include "engine/tvxCube.h"
#include "engine/tvxCubeField.h"
#include "engine/tvxUtils.h"
#include "engine/tvxXml.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Stream.h"

namespace {

// The variant type a cube field's values take.
int FieldVarType(TtvxDataType AType)
{
    // Date, DateTime and Time all map to varDate, so the DataSet schema types all three as
    // dateTime through SchemaTypeName.
    switch (AType) {
    case tvdt_Integer: return varInteger;
    case tvdt_Byte: return varByte;
    case tvdt_Word: return varWord;
    case tvdt_DateTime:
    case tvdt_Date:
    case tvdt_Time: return varDate;
    case tvdt_SmallInteger: return varSmallint;
    case tvdt_LargeInteger: return varInt64;
    case tvdt_Double: return varDouble;
    case tvdt_BCD: return varFMTBcd;
    case tvdt_String: return varString;
    case tvdt_WideString: return varOleStr;
    case tvdt_Boolean: return varBoolean;
    case tvdt_Currency: return varCurrency;
    case tvdt_TimeStamp: return varSQLTimeStamp;
    default: return 10; // the error variant
    }
}

// Attribute values and element texts with every character an XML reader would
// change written as a reference: a tab, line feed or carriage return inside an
// attribute reads back as a space otherwise.
QString Escaped(const QString &AText)
{
    // The text first goes through XMLCleanText; the reserve only saves a few reallocations for the
    // added references.
    QString out;
    out.reserve(AText.size() + 8);
    for (const QChar c : XMLCleanText(AText)) {
        switch (c.unicode()) {
        case u'&': out += u"&amp;"; break;
        case u'<': out += u"&lt;"; break;
        case u'>': out += u"&gt;"; break;
        // The double quote is escaped because WriteRecords quotes attribute values with double
        // quotes; an apostrophe needs nothing.
        case u'"': out += u"&quot;"; break;
        case u'\t': out += u"&#9;"; break;
        case u'\n': out += u"&#10;"; break;
        case u'\r': out += u"&#13;"; break;
        default: out += c;
        }
    }
    return out;
}

// A date on 1899-12-30, which the variant's text writes as its time alone, of a
// field whose values are dates: the day is part of the value.
bool IsBareTime(const Variant &AValue, const TtvxCommonField *AField)
{
    // Only a varDate value qualifies, and never for a Time field, whose values carry no day.
    return AValue.VarType() == varDate && AField->DataType() != tvdt_Time &&
           DateTimeToTimeStamp(AValue.AsDateTime()).Date == DateDelta;
}

} // namespace

// --- the common frame ---

void TtvxXMLExport::WriteDocument(const TtvxXMLDocument &AXML, const TtvxXMLItem *AContainer,
                                  const QString &ARecord, bool AAsElements, bool AProgress)
{
    // The order matters. WriteHead writes everything up to the inside of the container and returns
    // what closes it; the records follow, then the closing tags.
    const QByteArray tail = WriteHead(AXML, AContainer);
    WriteRecords(ARecord, AAsElements, AProgress);
    FTarget.Write(tail);
}

QByteArray TtvxXMLExport::WriteHead(const TtvxXMLDocument &AXML, const TtvxXMLItem *AContainer)
{
    TMemoryStream bytes;
    // The head is the whole document, serialized with its container still empty, then cut at the
    // container.
    AXML.SaveToStream(bytes);
    QByteArray head = bytes.Bytes();
    const TtvxXMLItem *root = AXML.Root();
    const QByteArray rootEnd = "</" + root->Name().toUtf8() + '>';
    // When the container is the root, the records go just before the root's end tag and nothing is
    // opened.
    QByteArray written = rootEnd, open, tail = rootEnd;
    if (AContainer != root) {
        // Only a last, empty child is serialized as an empty tag directly before the root's end
        // tag, and the cut below relies on that.
        Q_ASSERT(AContainer == root->Items(root->Count() - 1) && AContainer->Count() == 0);
        const QByteArray child = AContainer->Name().toUtf8();
        // For the Rowset, written is "<rs:data/></xml>", open is "<rs:data>" and tail is
        // "</rs:data></xml>".
        written = '<' + child + "/>" + rootEnd;
        open = '<' + child + '>';
        tail = "</" + child + '>' + rootEnd;
    }
    // If the serialized document ends in any other way, cutting it would break the document, so
    // the export fails instead.
    if (!head.endsWith(written))
        throw Exception(QStringLiteral("The XML head does not end with \"%1\"; the records cannot be placed in it")
                            .arg(QString::fromUtf8(written)));
    head.chop(written.size());
    FTarget.Write(head + open);
    return tail;
}

bool TtvxXMLExport::RecordText(int ARecord, int AColumn, bool ASchemaTyped, QString &AText) const
{
    // Without a cube or its source, no record has a value, so every column is skipped.
    const TtvxSourceHolder *records = Cube() ? Cube()->SourceHolder() : nullptr;
    if (!records)
        return false;
    const TtvxCommonField *field = FColumns[size_t(AColumn)];
    // A field of this class is read through RawPartNumber rather than through its unique values.
    if (dynamic_cast<const TtvxCommonStdPathField *>(field)) {
        // A date or time part holds a code (115 for week 15): its own number is written.
        int number = 0;
        if (!RawPartNumber(*records, ARecord, field, number))
            return false;
        AText = QString::number(number);
        return true;
    }
    const int index = records->GetUniqueValueIndex(ARecord, field);
    // When the record has no unique value, nothing is written for this column.
    if (index < 0)
        return false;
    // A decimal as the cube stores it (every digit of a bcd), not the double it reads as.
    const Variant value = field->DataType() == tvdt_BCD ? field->GetStoredValueAtIndex(index)
                                                        : field->GetValueAsVariantAtIndex(index);
    // A null or empty value is left out of the output entirely: no attribute and no element, which
    // is how these dialects show a null.
    if (value.IsNullOrEmpty())
        return false;
    // The Rowset and the DataPacket write with the locale's decimal separator, the DataSet with ".".
    const QChar separator = ASchemaTyped ? QLatin1Char('.') : FormatSettings().DecimalSeparator;
    // The checks run in this order. A stored bcd keeps its digits; a BCD or currency field that
    // still reads as a double goes through DecimalText. Then, for the locale dialects only, a date
    // on the base day keeps its date and any other value takes the variant's text; the DataSet
    // takes XMLValue.
    if (value.VarType() == varFMTBcd)
        AText = ASchemaTyped ? BcdToStrDot(value.RawBcd()) : BcdToStr(value.RawBcd());
    else if (field->DataType() == tvdt_BCD || field->DataType() == tvdt_Currency)
        AText = DecimalText(value.AsDouble(), separator); // a decimal held as a double
    else if (!ASchemaTyped && IsBareTime(value, field))
        AText = WholeDateText(value.AsDateTime(), field->DataType());
    else if (!ASchemaTyped)
        AText = VariantToText(value);
    else
        AText = XMLValue(value);
    return true;
}

void TtvxXMLExport::WriteRecords(const QString &ARecord, bool AAsElements, bool AProgress)
{
    const QString start = QLatin1Char('<') + ARecord;
    const QString end = QStringLiteral("</") + ARecord + QLatin1Char('>');
    // rows counts export rows, and GetCubeRowIndex gives the cube record behind each one.
    const int rows = GetCubeRowCount();
    QString text;
    for (int r = 0; r < rows; ++r) {
        const int record = GetCubeRowIndex(r);
        QString row = start;
        QString children;
        for (int c = 0; c < FColumnNames.size(); ++c) {
            // A column with no value writes nothing for this record; text is reused across columns
            // and holds a valid value only when RecordText returns true.
            if (!RecordText(record, c, AAsElements, text))
                continue;
            const QString &name = FColumnNames[c];
            // In the attribute dialects, children stays empty, so each row ends with "/>".
            if (!AAsElements)
                row += QLatin1Char(' ') + name + QStringLiteral("=\"") + Escaped(text) + QLatin1Char('"');
            else if (text.isEmpty())
                children += QLatin1Char('<') + name + QStringLiteral("/>");
            else
                children += QLatin1Char('<') + name + QLatin1Char('>') + Escaped(text) + QStringLiteral("</") + name +
                            QLatin1Char('>');
        }
        // A DataSet record with no value in any column still appears, as an empty element.
        row += children.isEmpty() ? QStringLiteral("/>") : QLatin1Char('>') + children + end;
        FTarget.Write(row.toUtf8());
        // Progress is reported by the row's position r, not by its record index.
        if (AProgress)
            DoProgress(r);
    }
}

// --- the dialects ---

void TtvxXMLExport::ExportRowset(TtvxXMLDocument &AXML)
{
    // The columns are collected first, because the schema below and WriteRecords both read
    // FColumnNames, in the same order.
    CollectColumns();
    TtvxXMLItem *root = AXML.Root();
    root->SetName(QStringLiteral("xml"));
    root->SetProp(QStringLiteral("xmlns:s"), QStringLiteral("uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882"));
    root->SetProp(QStringLiteral("xmlns:dt"), QStringLiteral("uuid:C2F41010-65B3-11d1-A29F-00AA00C14882"));
    root->SetProp(QStringLiteral("xmlns:rs"), QStringLiteral("urn:schemas-microsoft-com:rowset"));
    root->SetProp(QStringLiteral("xmlns:z"), QStringLiteral("#RowsetSchema"));
    TtvxXMLItem *schema = root->Add(QStringLiteral("s:Schema"));
    schema->SetProp(QStringLiteral("id"), QStringLiteral("RowsetSchema"));
    TtvxXMLItem *type = schema->Add(QStringLiteral("s:ElementType"));
    type->SetProp(QStringLiteral("name"), QStringLiteral("row"));
    type->SetProp(QStringLiteral("content"), QStringLiteral("eltOnly"));
    type->SetProp(QStringLiteral("rs:updatable"), QStringLiteral("true"));
    // Every column is declared a string of at most 1024 characters, whatever its field type;
    // rs:number counts from 1.
    for (int c = 0; c < FColumnNames.size(); ++c) {
        TtvxXMLItem *attr = type->Add(QStringLiteral("s:AttributeType"));
        attr->SetProp(QStringLiteral("name"), FColumnNames[c]);
        attr->SetIntProp(QStringLiteral("rs:number"), c + 1);
        for (const char *flag : {"rs:nullable", "rs:maydefer", "rs:writeunknown"})
            attr->SetProp(QLatin1String(flag), QStringLiteral("true"));
        attr->SetProp(QStringLiteral("rs:basetable"), QStringLiteral("cube"));
        attr->SetProp(QStringLiteral("rs:basecolumn"), FColumnNames[c]);
        TtvxXMLItem *dataType = attr->Add(QStringLiteral("s:datatype"));
        dataType->SetProp(QStringLiteral("dt:type"), QStringLiteral("string"));
        dataType->SetIntProp(QStringLiteral("dt:maxLength"), 1024);
    }
    schema->Add(QStringLiteral("s:extends"))->SetProp(QStringLiteral("type"), QStringLiteral("rs:rowbase"));
    // rs:data is added last and empty, as WriteHead requires; values become attributes of z:row,
    // written with the locale's decimal separator.
    WriteDocument(AXML, root->Add(QStringLiteral("rs:data")), QStringLiteral("z:row"), false, true);
}

void TtvxXMLExport::ExportDataset(TtvxXMLDocument &AXML)
{
    CollectColumns();
    TtvxXMLItem *root = AXML.Root();
    root->SetName(QStringLiteral("Cube"));
    TtvxXMLItem *schema = root->Add(QStringLiteral("xs:schema"));
    schema->SetProp(QStringLiteral("id"), QStringLiteral("Cube"));
    schema->SetProp(QStringLiteral("xmlns:xs"), QStringLiteral("http://www.w3.org/2001/XMLSchema"));
    schema->SetProp(QStringLiteral("xmlns:msdata"), QStringLiteral("urn:schemas-microsoft-com:xml-msdata"));
    TtvxXMLItem *cube = schema->Add(QStringLiteral("xs:element"));
    cube->SetProp(QStringLiteral("name"), QStringLiteral("Cube"));
    cube->SetProp(QStringLiteral("msdata:IsDataSet"), QStringLiteral("true"));
    TtvxXMLItem *choice = cube->Add(QStringLiteral("xs:complexType"))->Add(QStringLiteral("xs:choice"));
    choice->SetProp(QStringLiteral("minOccurs"), QStringLiteral("0"));
    choice->SetProp(QStringLiteral("maxOccurs"), QStringLiteral("unbounded"));
    TtvxXMLItem *flat = choice->Add(QStringLiteral("xs:element"));
    flat->SetProp(QStringLiteral("name"), QStringLiteral("FlatDS"));
    TtvxXMLItem *sequence = flat->Add(QStringLiteral("xs:complexType"))->Add(QStringLiteral("xs:sequence"));
    for (int c = 0; c < FColumnNames.size(); ++c) {
        TtvxXMLItem *e = sequence->Add(QStringLiteral("xs:element"));
        e->SetProp(QStringLiteral("name"), FColumnNames[c]);
        // The schema type follows the field's data type, and DataSet values are written
        // schema-typed, with "." and ISO dates.
        e->SetProp(QStringLiteral("type"), QStringLiteral("xs:") + SchemaTypeName(FieldVarType(FColumns[size_t(c)]->DataType())));
        // minOccurs is 0 because RecordText leaves out any column that has no value.
        e->SetProp(QStringLiteral("minOccurs"), QStringLiteral("0"));
    }
    // The root is the container here, so FlatDS records go after the schema, just before the end
    // tag of Cube.
    WriteDocument(AXML, root, QStringLiteral("FlatDS"), true, true);
}

void TtvxXMLExport::ExportDataPacket(TtvxXMLDocument &AXML)
{
    CollectColumns();
    TtvxXMLItem *root = AXML.Root();
    root->SetName(QStringLiteral("DATAPACKET"));
    root->SetProp(QStringLiteral("Version"), QStringLiteral("2"));
    TtvxXMLItem *fields = root->Add(QStringLiteral("METADATA"))->Add(QStringLiteral("FIELDS"));
    for (int c = 0; c < FColumnNames.size(); ++c) {
        TtvxXMLItem *f = fields->Add(QStringLiteral("FIELD"));
        f->SetProp(QStringLiteral("attrname"), FColumnNames[c]);
        // Types not listed below, such as Byte and TimeStamp, get no fieldtype attribute.
        switch (FColumns[size_t(c)]->DataType()) {
        case tvdt_Integer:
        case tvdt_Word:
        case tvdt_SmallInteger: f->SetProp(QStringLiteral("fieldtype"), QStringLiteral("i4")); break;
        // A 64-bit column: its values do not fit the 32 bits of "i4".
        case tvdt_LargeInteger: f->SetProp(QStringLiteral("fieldtype"), QStringLiteral("i8")); break;
        case tvdt_DateTime: f->SetProp(QStringLiteral("fieldtype"), QStringLiteral("datetime")); break;
        case tvdt_Date: f->SetProp(QStringLiteral("fieldtype"), QStringLiteral("date")); break;
        case tvdt_Time: f->SetProp(QStringLiteral("fieldtype"), QStringLiteral("time")); break;
        case tvdt_Double:
        case tvdt_BCD:
            // BCD shares the r8 declaration of Double, with width 38 and precision 18.
            f->SetProp(QStringLiteral("fieldtype"), QStringLiteral("r8"));
            f->SetIntProp(QStringLiteral("width"), 38);
            f->SetIntProp(QStringLiteral("prec"), 18);
            break;
        case tvdt_String:
        case tvdt_WideString:
            f->SetProp(QStringLiteral("fieldtype"), QStringLiteral("string"));
            f->SetIntProp(QStringLiteral("width"), 1024);
            break;
        case tvdt_Boolean: f->SetProp(QStringLiteral("fieldtype"), QStringLiteral("boolean")); break;
        // Currency is declared r8, marked with the Money subtype and given no width or precision.
        case tvdt_Currency:
            f->SetProp(QStringLiteral("fieldtype"), QStringLiteral("r8"));
            f->SetProp(QStringLiteral("SUBTYPE"), QStringLiteral("Money"));
            break;
        default: break;
        }
    }
    // ROWDATA is the last, empty child, as WriteHead requires; this dialect reports no progress.
    WriteDocument(AXML, root->Add(QStringLiteral("ROWDATA")), QStringLiteral("ROW"), false, false);
}
