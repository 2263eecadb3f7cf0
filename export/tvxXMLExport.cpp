/*
 * Builds the exporter's dialog, its run from start to finish, and the helpers its dialects share.
 * ShowModal settles the dialect and the file, Start opens the target and a fresh XML document, Run
 * hands that document to one dialect, and Finish either commits or discards the output. The record
 * dialects write their text through FTarget while Run goes, so Finish has nothing more to add for
 * them; XML for Analysis is held whole in the document and saved at Finish. XMLName, XMLValue,
 * DecimalText and SchemaTypeName are static and keep no state; CollectColumns fills FColumns and
 * FColumnNames, which the dialects read and Finish clears.
 */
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

// The program's own dialog is the default; with a null function, ShowModal goes on as if the
// dialog had returned mrOk.
std::function<int(TtvxXMLExport *, TtvxXMLExportOptions &)> TtvxXMLExport::OptionsDialog = ShowXMLExportDialog;

namespace {

bool IsNameStart(QChar c)
{
    // A name's first character may be a letter or an underscore only; digits, "-" and "." may only
    // follow it.
    return c.isLetter() || c == QLatin1Char('_');
}

bool IsNameChar(QChar c)
{
    // Later characters also allow digits, "-", "." and combining marks; ":" is not among them, so
    // a field name holding one is escaped rather than read as a namespace prefix.
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('-') || c == QLatin1Char('.') ||
           c.category() == QChar::Mark_NonSpacing || c.category() == QChar::Mark_SpacingCombining;
}

// _xHHHH_: how readers of these dialects expect a character that a name cannot hold.
QString Escaped(QChar c)
{
    // Four upper-case hexadecimal digits, zero-padded: a space becomes _x0020_.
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
    // When the caller has set a stream, there is neither an options dialog nor a file to choose.
    if (Stream())
        return mrOk;
    // XML for Analysis needs a slice, so without one the dialog opens on Rowset instead.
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
    // Cancelling the save dialog cancels the export and leaves the file name as it was.
    if (!Dialogs().SaveDialog(dialog))
        return mrCancel;
    SetFileName(dialog.FileName);
    return mrOk;
}

// --- the export ---

bool TtvxXMLExport::Start()
{
    // With neither a file nor a stream there is nothing to write to, so the export does not run.
    if (FileName().isEmpty() && !Stream())
        return false;
    if (FXMLFormat == xfXMLA && !Slice())
        return false; // the computed cells of a slice are what this dialect holds
    SetFileName(ResolvedFileName());
    FTarget.Open(Stream(), FileName());
    // Each run gets a new document; Finish takes it back.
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
    // Moving the document out releases it on every return below and leaves FXML empty for the next
    // run.
    const std::unique_ptr<TtvxXMLDocument> xml = std::move(FXML);
    FColumns.clear();
    FColumnNames.clear();
    // A failed run, or one whose Start never made a document, leaves nothing behind: the target
    // drops whatever was written.
    if (RunFailed() || !xml) {
        FTarget.Discard();
        return;
    }
    // Only XML for Analysis lives whole in the document; it is serialized here and written in one
    // piece.
    if (FXMLFormat == xfXMLA) {
        TMemoryStream bytes;
        xml->SaveToStream(bytes);
        FTarget.Commit(bytes.Bytes());
    } else {
        FTarget.Commit(); // the records went out as they were read
    }
    if (FOpenAfterExport && !Stream())
        OpenExportedFile();
}

// --- names and values ---

QString TtvxXMLExport::XMLName(const QString &AFieldName)
{
    QString name = AFieldName;
    // "#Total" becomes "sysfield_Total". Trimming comes after this step, so a space after the "#"
    // stays inside the name and is escaped as _x0020_.
    if (name.startsWith(QLatin1Char('#')))
        name = QStringLiteral("sysfield_") + name.mid(1);
    name = name.trimmed();
    // A blank field name still yields a valid name.
    if (name.isEmpty())
        return QStringLiteral("_");
    QString out;
    for (int i = 0; i < name.size(); ++i) {
        const QChar c = name[i];
        // "_x" followed by four hexadecimal digits would read back as an escape: its "_" is escaped itself.
        const bool looksEscaped = c == QLatin1Char('_') && name.mid(i + 1, 1) == QLatin1String("x") &&
                                  QRegularExpression(QStringLiteral("^[0-9A-Fa-f]{4}_")).match(name.mid(i + 2)).hasMatch();
        // "1st" becomes "_x0031_st", because a digit may not come first; "a b" becomes
        // "a_x0020_b".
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
    case varDouble: return FloatToStrDot(AValue.AsDouble());
    // Decimals with all their digits, in the plain notation of an xs:decimal.
    case varCurrency: return CurrToStr(AValue.RawInt64(), TFormatSettings());
    case varFMTBcd: return BcdToStrDot(AValue.RawBcd());
    case varBoolean: return AValue.AsBoolean() ? QStringLiteral("true") : QStringLiteral("false");
    case varDate:
    case varSQLTimeStamp:
        // ".zzz" gives three fraction digits, and the appended "0000" pads them to seven.
        return FormatDateTime(QStringLiteral("yyyy-mm-dd\"T\"hh:nn:ss.zzz"), AValue.AsDateTime()) + QStringLiteral("0000");
    default: return XMLCleanText(VariantToText(AValue));
    }
}

QString TtvxXMLExport::DecimalText(double AValue, QChar ASeparator)
{
    // The shortest text, with an exponent moved into the digits: an xs:decimal
    // has no exponent.
    const QString general = FloatToStrShortest(AValue);
    // With "1.5E-7", the exponent is -7 and the digits are "15", one of them before the point;
    // moving the point leaves -6, so the text is "0.00000015".
    const int e = general.indexOf(QLatin1Char('E'));
    if (e < 0)
        return QString(general).replace(QLatin1Char('.'), ASeparator);
    bool ok = false;
    const int exponent = general.mid(e + 1).toInt(&ok);
    // An exponent that does not parse leaves the text as FloatToStrShortest made it, still with
    // its ".".
    if (!ok)
        return general;
    QString mantissa = general.left(e);
    const bool negative = mantissa.startsWith(QLatin1Char('-'));
    if (negative)
        mantissa.remove(0, 1);
    int point = mantissa.indexOf(QLatin1Char('.'));
    if (point < 0)
        point = int(mantissa.size());
    QString digits = mantissa;
    digits.remove(QLatin1Char('.'));
    point += exponent; // the digits before the point
    // There are three cases. A point before all the digits pads zeros after "0."; a point at or
    // past their end pads trailing zeros, so "1.25E20" gives "125" followed by eighteen zeros;
    // otherwise the separator goes between them, so "1.2345E2" gives "123.45".
    if (point <= 0)
        digits = QLatin1Char('0') + ASeparator + QString(-point, QLatin1Char('0')) + digits;
    else if (point >= digits.size())
        digits += QString(point - int(digits.size()), QLatin1Char('0'));
    else
        digits.insert(point, ASeparator);
    return negative ? QLatin1Char('-') + digits : digits;
}

QString TtvxXMLExport::SchemaTypeName(int AVarType)
{
    // Both decimal kinds map to xs:decimal, and any type not listed becomes anyType.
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
    // The lists start empty so that a second run does not append to the first.
    FColumns.clear();
    FColumnNames.clear();
    TtvxCubeDataColumns *columns = GetCubeColumns();
    QSet<QString> used;
    for (int c = 0; c < columns->VisibleCount(); ++c) {
        const TtvxCommonField *field = columns->GetVisItem(c)->Field;
        // Two fields whose names encode alike would make one name twice: the later ones get a number.
        const QString base = XMLName(field->CubeFieldName());
        QString name = base;
        // Names are compared lower-cased, so "Name" followed by "name" gives "name_2"; the loop
        // keeps counting while a suffixed name is already taken.
        for (int n = 2; used.contains(name.toLower()); ++n)
            name = base + QStringLiteral("_") + QString::number(n);
        used.insert(name.toLower());
        FColumns.push_back(field);
        FColumnNames << name;
    }
}
