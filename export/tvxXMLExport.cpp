#include "export/tvxXMLExport.h"

#include "export/tvxExportCells.h"
#include "export/tvxExportDialogs.h"

#include "slice/tvxSlice.h"

#include "engine/tvxCube.h"
#include "engine/tvxCubeField.h"
#include "engine/tvxRes.h"
#include "engine/tvxUtils.h"
#include "engine/tvxXml.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Stream.h"
#include "platform/widgets/Dialogs.h"

#include <QRegularExpression>
#include <QSet>

std::function<int(TtvxXMLExport *, TtvxXMLExportOptions &)> TtvxXMLExport::OptionsDialog = ShowXMLExportDialog;

namespace {

// The variant type a cube field's values take.
int FieldVarType(TtvxDataType AType)
{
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
    default: return 10; // the error variant
    }
}

bool IsNameStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_');
}

bool IsNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('-') || c == QLatin1Char('.') ||
           c.category() == QChar::Mark_NonSpacing || c.category() == QChar::Mark_SpacingCombining;
}

// _xHHHH_: how readers of these dialects expect a character that a name cannot hold.
QString Escaped(QChar c)
{
    return QStringLiteral("_x") + QString::number(c.unicode(), 16).toUpper().rightJustified(4, QLatin1Char('0')) +
           QLatin1Char('_');
}

} // namespace

// --- life and dialog ---

TtvxXMLExport::TtvxXMLExport(TComponent *AOwner) : TtvxCustomExportFilter(AOwner)
{
    Init();
}

TtvxXMLExport::TtvxXMLExport(TtvxNoRegister ANoRegister) : TtvxCustomExportFilter(ANoRegister)
{
    Init();
}

TtvxXMLExport::~TtvxXMLExport() = default;

void TtvxXMLExport::Init()
{
    SetFilterDesc(GetResources()->Get(QStringLiteral("sXMLFilter")));
    SetDefaultExt(GetResources()->Get(QStringLiteral("sXMLExt")));
}

QString TtvxXMLExport::GetDescription() const
{
    return GetResources()->Get(QStringLiteral("sXMLexport"));
}

QStringList TtvxXMLExport::FormatNames() const
{
    QStringList names{QStringLiteral("Rowset"), QStringLiteral("Dataset"), QStringLiteral("DataPacket")};
    if (Slice())
        names << QStringLiteral("XML for Analysis");
    return names;
}

int TtvxXMLExport::ShowModal()
{
    if (Stream())
        return mrOk;
    if (!Slice() && FXMLFormat == xfXMLA)
        FXMLFormat = xfRowset;
    TtvxXMLExportOptions o{FXMLFormat, FOpenAfterExport};
    const int result = OptionsDialog ? OptionsDialog(this, o) : mrOk;
    if (result != mrOk)
        return result;
    FXMLFormat = o.XMLFormat;
    FOpenAfterExport = o.OpenAfterExport;
    TFileDialogRequest dialog;
    PrepareSaveDialog(dialog);
    dialog.InitialDir = DefaultPath();
    if (!Dialogs().SaveDialog(dialog))
        return mrCancel;
    SetFileName(dialog.FileName);
    return mrOk;
}

// --- the export ---

bool TtvxXMLExport::Start()
{
    if (FileName().isEmpty() && !Stream())
        return false;
    if (FXMLFormat == xfXMLA && !Slice())
        return false; // the computed cells of a slice are what this dialect holds
    SetFileName(ResolvedFileName());
    FTarget.Open(Stream(), FileName());
    FXML = std::make_unique<TtvxXMLDocument>();
    return true;
}

void TtvxXMLExport::Run()
{
    switch (FXMLFormat) {
    case xfRowset: ExportRowset(*FXML); break;
    case xfDataset: ExportDataset(*FXML); break;
    case xfDataPacket: ExportDataPacket(*FXML); break;
    case xfXMLA: ExportXMLA(*FXML); break;
    }
}

void TtvxXMLExport::Finish()
{
    const std::unique_ptr<TtvxXMLDocument> xml = std::move(FXML);
    FColumns.clear();
    FColumnNames.clear();
    if (RunFailed() || !xml) {
        FTarget.Discard();
        return;
    }
    TMemoryStream bytes;
    xml->SaveToStream(bytes);
    FTarget.Commit(bytes.Bytes());
    if (FOpenAfterExport && !Stream())
        OpenExportedFile();
}

// --- names and values ---

QString TtvxXMLExport::XMLName(const QString &AFieldName)
{
    QString name = AFieldName;
    if (name.startsWith(QLatin1Char('#')))
        name = QStringLiteral("sysfield_") + name.mid(1);
    name = name.trimmed();
    if (name.isEmpty())
        return QStringLiteral("_");
    QString out;
    for (int i = 0; i < name.size(); ++i) {
        const QChar c = name[i];
        // "_x" followed by four hexadecimal digits would read back as an escape: its "_" is escaped itself.
        const bool looksEscaped = c == QLatin1Char('_') && name.mid(i + 1, 1) == QLatin1String("x") &&
                                  QRegularExpression(QStringLiteral("^[0-9A-Fa-f]{4}_")).match(name.mid(i + 2)).hasMatch();
        if (looksEscaped || !(i == 0 ? IsNameStart(c) : IsNameChar(c)))
            out += Escaped(c);
        else
            out += c;
    }
    return out;
}

QString TtvxXMLExport::XMLValue(const Variant &AValue)
{
    switch (AValue.VarType()) {
    case varSingle:
    case varDouble:
    case varCurrency:
    case varFMTBcd: return FloatToStrDot(AValue.AsDouble());
    case varBoolean: return AValue.AsBoolean() ? QStringLiteral("true") : QStringLiteral("false");
    case varDate:
    case varSQLTimeStamp:
        return FormatDateTime(QStringLiteral("yyyy-mm-dd\"T\"hh:nn:ss.zzz"), AValue.AsDateTime()) + QStringLiteral("0000");
    default: return XMLCleanText(VariantToText(AValue));
    }
}

QString TtvxXMLExport::SchemaTypeName(int AVarType)
{
    switch (AVarType) {
    case varSmallint: return QStringLiteral("short");
    case varInteger: return QStringLiteral("int");
    case varSingle: return QStringLiteral("float");
    case varDouble: return QStringLiteral("double");
    case varCurrency:
    case varFMTBcd: return QStringLiteral("decimal");
    case varDate:
    case varSQLTimeStamp: return QStringLiteral("dateTime");
    case varOleStr:
    case varString: return QStringLiteral("string");
    case varBoolean: return QStringLiteral("boolean");
    case 0x000E: return QStringLiteral("decimal");
    case varShortInt: return QStringLiteral("byte");
    case varByte: return QStringLiteral("unsignedByte");
    case varWord: return QStringLiteral("unsignedShort");
    case varLongWord: return QStringLiteral("unsignedInt");
    case varInt64: return QStringLiteral("long");
    default: return QStringLiteral("anyType");
    }
}

void TtvxXMLExport::CollectColumns()
{
    FColumns.clear();
    FColumnNames.clear();
    TtvxCubeDataColumns *columns = GetCubeColumns();
    QSet<QString> used;
    for (int c = 0; c < columns->VisibleCount(); ++c) {
        const TtvxCommonField *field = columns->GetVisItem(c)->Field;
        // Two fields whose names encode alike would make one name twice: the later ones get a number.
        const QString base = XMLName(field->CubeFieldName());
        QString name = base;
        for (int n = 2; used.contains(name.toLower()); ++n)
            name = base + QStringLiteral("_") + QString::number(n);
        used.insert(name.toLower());
        FColumns.push_back(field);
        FColumnNames << name;
    }
}

Variant TtvxXMLExport::RecordValue(int ARecord, int AColumn) const
{
    TtvxSourceHolder *records = Cube() ? Cube()->SourceHolder() : nullptr;
    return records ? records->GetUniqueValueAsVariant(ARecord, FColumns[size_t(AColumn)]) : Variant();
}

// --- raw-record dialects ---

void TtvxXMLExport::ExportRowset(TtvxXMLDocument &AXML)
{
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
    TtvxXMLItem *data = root->Add(QStringLiteral("rs:data"));
    const int rows = GetCubeRowCount();
    for (int r = 0; r < rows; ++r) {
        const int record = GetCubeRowIndex(r);
        TtvxXMLItem *row = data->Add(QStringLiteral("z:row"));
        for (int c = 0; c < FColumnNames.size(); ++c) {
            const Variant v = RecordValue(record, c);
            if (!v.IsNullOrEmpty())
                row->SetProp(FColumnNames[c], XMLCleanText(VariantToText(v)));
        }
        DoProgress(r);
    }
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
        e->SetProp(QStringLiteral("type"), QStringLiteral("xs:") + SchemaTypeName(FieldVarType(FColumns[size_t(c)]->DataType())));
        e->SetProp(QStringLiteral("minOccurs"), QStringLiteral("0"));
    }
    const int rows = GetCubeRowCount();
    for (int r = 0; r < rows; ++r) {
        const int record = GetCubeRowIndex(r);
        TtvxXMLItem *row = root->Add(QStringLiteral("FlatDS"));
        for (int c = 0; c < FColumnNames.size(); ++c) {
            const Variant v = RecordValue(record, c);
            if (!v.IsNullOrEmpty())
                row->Add(FColumnNames[c])->SetValue(XMLValue(v));
        }
        DoProgress(r);
    }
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
        switch (FColumns[size_t(c)]->DataType()) {
        case tvdt_Integer:
        case tvdt_Word:
        case tvdt_SmallInteger:
        case tvdt_LargeInteger: f->SetProp(QStringLiteral("fieldtype"), QStringLiteral("i4")); break;
        case tvdt_DateTime: f->SetProp(QStringLiteral("fieldtype"), QStringLiteral("datetime")); break;
        case tvdt_Date: f->SetProp(QStringLiteral("fieldtype"), QStringLiteral("date")); break;
        case tvdt_Time: f->SetProp(QStringLiteral("fieldtype"), QStringLiteral("time")); break;
        case tvdt_Double:
        case tvdt_BCD:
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
        case tvdt_Currency:
            f->SetProp(QStringLiteral("fieldtype"), QStringLiteral("r8"));
            f->SetProp(QStringLiteral("SUBTYPE"), QStringLiteral("Money"));
            break;
        default: break;
        }
    }
    TtvxXMLItem *data = root->Add(QStringLiteral("ROWDATA"));
    const int rows = GetCubeRowCount();
    for (int r = 0; r < rows; ++r) {
        const int record = GetCubeRowIndex(r);
        TtvxXMLItem *row = data->Add(QStringLiteral("ROW"));
        for (int c = 0; c < FColumnNames.size(); ++c) {
            const Variant v = RecordValue(record, c);
            if (!v.IsNullOrEmpty())
                row->SetProp(FColumnNames[c], XMLCleanText(VariantToText(v)));
        }
    }
}
