/*
 * Writes one Excel 97-2003 worksheet through ShowModal, Start, Run and Finish, which must run in
 * that order. ShowModal takes the options from the dialog, or skips it for a stream target. Start
 * opens the target and makes a fresh workbook bound to the style cache; Run builds the sheet from
 * the slice, or from the cube's raw records when there is none. Finish saves with the summary and
 * password, then commits or discards the target. The cell writers share FWB, FCurrentSheet and the
 * style cache, which hold a value only between Start and Finish.
 */
#include "export/tvxBIFFExport.h"

#include "export/BiffWorkbook.h"
#include "export/XlsPackage.h"
#include "export/tvxExportDialogs.h"
#include "export/tvxExportCells.h"

#include "slice/tvxSlice.h"

#include "engine/tvxCube.h"
#include "engine/tvxFormats.h"
#include "engine/tvxRes.h"
#include "engine/tvxUtils.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/widgets/Dialogs.h"

#include <QDateTime>
#include <QFile>

// The default shows the exporter's own dialog; a null function makes ShowModal accept the current
// options without asking.
std::function<int(TtvxBIFFExport *, TtvxBIFFExportOptions &)> TtvxBIFFExport::OptionsDialog = ShowBIFFExportDialog;

namespace {

// Days since 1899-12-30 as Excel's 1900 date system counts them: the same from
// 1 March 1900 on, and a time of day (of a time field) as it is; false for earlier
// dates: serial 0 with a date format is no date to a reader, not 1899-12-30.
bool ExcelDateSerial(double ADays, bool ATimeOfDay, double &ASerial)
{
    // A value in [0, 1) passes only for a time field; any other value needs 61 or more, 61 being 1
    // March 1900. Thus 0.5 gives 0.5 for a time field but fails for a date field and goes out as
    // text, while 45000.25 stays 45000.25.
    if (!((ATimeOfDay && ADays >= 0 && ADays < 1) || ADays >= 61))
        return false;
    ASerial = ADays;
    return true;
}

QDateTime LocalDateTime(TDateTime AValue)
{
    int year, month, day, hour, minute, second, msec;
    DecodeDate(AValue, year, month, day);
    DecodeTime(AValue, hour, minute, second, msec);
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second, msec), Qt::LocalTime);
}

} // namespace

// --- life and settings ---

TtvxBIFFExport::TtvxBIFFExport(TComponent *AOwner) : TtvxCustomExportFilter(AOwner)
{
    Init();
}

TtvxBIFFExport::TtvxBIFFExport(TtvxNoRegister ANoRegister) : TtvxCustomExportFilter(ANoRegister)
{
    Init();
}

void TtvxBIFFExport::Init()
{
    FStyleCache = std::make_unique<TtvxBiffStyleCache>();
    FDateTimeFormat = std::make_unique<TtvxFormat>();
    FDateTimeFormat->TypeFormat()->SetKind(fkDateTime);
    SetDefaultExt(QStringLiteral(".xls"));
    SetFilterDesc(QStringLiteral("Microsoft Excel 97/2000/XP (*.xls)|*.xls|All files|*.*"));
}

TtvxBIFFExport::~TtvxBIFFExport() = default;

QString TtvxBIFFExport::GetDescription() const
{
    return ResourceStringById(9151);
}

void TtvxBIFFExport::SetPassword(const QString &Value)
{
    // 255 characters is the most accepted; the message gets the actual length and 255.
    if (Value.size() >= 256)
        throw Exception(Format(ResourceStringById(9180), {int(Value.size()), 255}));
    FPassword = Value;
}

QString TtvxBIFFExport::SheetName(const QString &ATitle)
{
    QString name = ATitle;
    for (QChar &c : name)
        if (QStringLiteral(":\\/?*[]").contains(c))
            c = QLatin1Char('_');
    // At most 31 UTF-16 units, never half a surrogate pair: a reader refuses the workbook then.
    name = name.left(name.size() > 31 && name[30].isHighSurrogate() ? 30 : 31);
    // A name that is blank after trimming becomes "Sheet1"; any other name is returned untrimmed.
    return name.trimmed().isEmpty() ? QStringLiteral("Sheet1") : name;
}

// --- options dialog ---

TtvxBIFFExportOptions TtvxBIFFExport::Options() const
{
    TtvxBIFFExportOptions o;
    o.RepeatValues = FRepeatValues;
    o.GridLines = FGridLines;
    o.OpenAfterExport = FOpenAfterExport;
    o.UseDefPalette = FUseDefPalette;
    o.AutoCreateFile = FAutoCreateFile;
    o.Title = Title;
    o.Author = Author;
    o.Keywords = Keywords;
    o.Revision = Revision;
    o.AppName = AppName;
    o.Subject = Subject;
    o.Category = Category;
    o.Company = Company;
    o.Manager = Manager;
    o.Comment = Comment;
    return o; // the password edits start empty
}

bool TtvxBIFFExport::ApplyOptions(const TtvxBIFFExportOptions &AOptions)
{
    // Checked before any field is set, so a refused dialog leaves every option as it was.
    if (AOptions.Password != AOptions.PasswordConfirmation) {
        MessageDlg(ResourceStringById(9179), mtError, mbOK);
        return false;
    }
    FRepeatValues = AOptions.RepeatValues;
    FGridLines = AOptions.GridLines;
    FOpenAfterExport = AOptions.OpenAfterExport;
    FUseDefPalette = AOptions.UseDefPalette;
    FAutoCreateFile = AOptions.AutoCreateFile;
    Title = AOptions.Title;
    Author = AOptions.Author;
    Keywords = AOptions.Keywords;
    Revision = AOptions.Revision;
    AppName = AOptions.AppName;
    Subject = AOptions.Subject;
    Category = AOptions.Category;
    Company = AOptions.Company;
    Manager = AOptions.Manager;
    Comment = AOptions.Comment;
    FPassword = AOptions.Password;
    return true;
}

int TtvxBIFFExport::ShowModal()
{
    // Writing to a stream needs neither options nor a file name, so the dialog is skipped.
    if (Stream())
        return mrOk;
    TtvxBIFFExportOptions o = Options();
    const int result = OptionsDialog ? OptionsDialog(this, o) : mrOk;
    if (result != mrOk)
        return result;
    if (!ApplyOptions(o))
        return mrCancel;
    if (FAutoCreateFile) {
        // A fresh name in the temporary folder; its placeholder file goes, the export's own file replaces it.
        const QString placeholder = MakeTempFileName();
        QFile::remove(placeholder);
        SetFileName(placeholder + DefaultExt());
        return mrOk;
    }
    TFileDialogRequest dialog;
    PrepareSaveDialog(dialog);
    dialog.InitialDir = DefaultPath();
    if (!Dialogs().SaveDialog(dialog))
        return mrCancel;
    SetFileName(dialog.FileName);
    return mrOk;
}

// --- the export ---

bool TtvxBIFFExport::Start()
{
    // With neither a file name nor a stream there is nowhere to write, so nothing is opened or
    // created.
    if (FileName().isEmpty() && !Stream())
        return false;
    SetFileName(ResolvedFileName());
    FTarget.Open(Stream(), FileName());
    // Reset for each export, so CutTexts and the closing warning count only this run.
    FCutTexts = 0;
    FWB = std::make_unique<TBiffWorkbook>();
    // Style IDs must be made in the workbook the cells go to, so the cache is bound to the new
    // one.
    FStyleCache->SetWorkBook(FWB.get());
    // With the default palette it is added here with true; otherwise Finish adds it with false
    // just before saving.
    if (FUseDefPalette)
        FWB->AddDefPalette(true);
    return true;
}

void TtvxBIFFExport::Run()
{
    std::unique_ptr<TBiffSheet> sheet = Slice() ? ExportSlice(*FWB) : ExportCube(*FWB);
    // Without grid lines the bit with value 2 of the view options is cleared, so 6 becomes 4.
    if (!FGridLines)
        sheet->View.Options &= quint16(~2u);
    FWB->AddSheet(std::move(sheet));
}

void TtvxBIFFExport::Finish()
{
    // Taking the workbook out leaves FWB null on every path and frees the workbook when Finish
    // returns; a null one means Start made none.
    const std::unique_ptr<TBiffWorkbook> workbook = std::move(FWB);
    FStyleCache->SetWorkBook(nullptr);
    FCurrentSheet = nullptr;
    // A failed run or a missing workbook discards the target with no save, warning or opening.
    if (RunFailed() || !workbook) {
        FTarget.Discard();
        return;
    }
    try {
        if (!FUseDefPalette)
            workbook->AddDefPalette(false);
        if (!FPassword.isEmpty())
            workbook->SetPassword(FPassword);
        TXlsSummary summary;
        summary.Title = Title;
        summary.Subject = Subject;
        summary.Author = Author;
        summary.Keywords = Keywords;
        summary.Revision = Revision;
        summary.AppName = AppName;
        summary.Comment = Comment;
        summary.Category = Category;
        summary.Company = Company;
        summary.Manager = Manager;
        summary.Access = FAccess;
        // File times are UTC by definition; the stamp is local time.
        summary.CreationTime = LocalDateTime(CreationTime()).toUTC();
        SaveXlsDocument(*workbook, summary,
                        [this](const char *AData, qint64 ASize) { FTarget.Write(QByteArray(AData, ASize)); });
        FTarget.Commit();
    } catch (...) {
        FTarget.Discard();
        throw;
    }
    // The warning, singular for one text and with the count otherwise, appears only when the
    // export shows dialogs.
    if (FCutTexts > 0 && ShowDialog())
        MessageDlg(FCutTexts == 1 ? QStringLiteral("Se cortó 1 texto a %1 caracteres, lo más que admite una celda de "
                                                   "Excel 97-2003.")
                                        .arg(MaxCellText)
                                  : QStringLiteral("Se cortaron %1 textos a %2 caracteres, lo más que admite una "
                                                   "celda de Excel 97-2003.")
                                        .arg(FCutTexts)
                                        .arg(MaxCellText),
                   mtWarning, mbOK);
    if (FOpenAfterExport && !Stream())
        OpenExportedFile();
}

// --- cells ---

std::unique_ptr<TBiffSheet> TtvxBIFFExport::NewSheet(TBiffWorkbook &AWorkbook)
{
    auto sheet = std::make_unique<TBiffSheet>(&AWorkbook);
    sheet->Name = SheetName(GetTitle(rtWorksheet));
#ifndef NDEBUG
    // Every heading and value has a place of its own: in the debug builds, which the tests
    // run, a cell written over another is an error instead of a heading lost without a word.
    sheet->RefuseSharedPlaces = true;
#endif
    FCurrentSheet = sheet.get();
    return sheet;
}

const TtvxCustomThemeStyle *TtvxBIFFExport::Style(int AIndex) const
{
    return Styles()->GetStyle(AIndex);
}

QString TtvxBIFFExport::CellText(const QString &AText)
{
    // A string's length is 16 bits in the file: a longer text would wrap it and
    // leave the sheet unreadable.
    if (AText.size() <= MaxCellText)
        return AText;
    ++FCutTexts;
    // A 40000-unit text whose unit at index 32766 is a high surrogate keeps 32766 units; otherwise
    // it keeps 32767.
    return AText.left(AText[MaxCellText - 1].isHighSurrogate() ? MaxCellText - 1 : MaxCellText);
}

void TtvxBIFFExport::WriteTextCell(int ACol, int ARow, int AXF, const QString &AText)
{
    // The text is added to the workbook's string table, and the cell holds the index that
    // AddString returns.
    FCurrentSheet->AddCell(std::make_unique<TBiffTextCell>(ARow, ACol, AXF, FWB->AddString(CellText(AText))));
}

void TtvxBIFFExport::WriteDateCell(int ACol, int ARow, const TtvxCustomThemeStyle *AStyle, TAlignment AAlignment,
                                   const TtvxFormat *AFormat, double ADate, TtvxDataType AType)
{
    // A format is used for the number only when it is of the date-time kind; otherwise the
    // built-in date-time format made in Init is used.
    const bool dateFormat = AFormat && AFormat->TypeFormat()->Kind() == fkDateTime;
    const int xf = FStyleCache->GetStyleID(AStyle, AAlignment, dateFormat ? AFormat : FDateTimeFormat.get());
    double serial = 0;
    if (ExcelDateSerial(ADate, AType == tvdt_Time, serial))
        FCurrentSheet->AddCell(std::make_unique<TBiffNumberCell>(ARow, ACol, xf, serial));
    else
        WriteTextCell(ACol, ARow, xf, WholeDateText(ADate, AType));
}

void TtvxBIFFExport::WriteHeaderCell(int ACol, int ARow, int AXF, int AStringIndex, int ARowCount, int AColCount)
{
    FCurrentSheet->AddCell(std::make_unique<TBiffTextCell>(ARow, ACol, AXF, AStringIndex));
    if (ARowCount <= 1 && AColCount <= 1)
        return;
    // Each other place of the span gets a blank cell in the same style. With 2 rows and 3 columns
    // at column 4, row 1, that is 5 blank cells and the merge {4, 1, 6, 2}.
    for (int r = 0; r < ARowCount; ++r)
        for (int c = 0; c < AColCount; ++c)
            if (r || c)
                FCurrentSheet->AddCell(std::make_unique<TBiffCell>(ARow + r, ACol + c, AXF));
    FCurrentSheet->MergeCells({ACol, ARow, ACol + AColCount - 1, ARow + ARowCount - 1});
}

// --- raw records ---

void TtvxBIFFExport::CheckLimits(qint64 ARows, qint64 ACols)
{
    if (ARows > 65536 || ACols > 256)
        throw Exception(QStringLiteral("La hoja tendría %1 filas y %2 columnas; un libro de Excel 97-2003 admite "
                                       "como máximo 65536 filas y 256 columnas.")
                            .arg(ARows)
                            .arg(ACols));
}

std::unique_ptr<TBiffSheet> TtvxBIFFExport::ExportCube(TBiffWorkbook &AWorkbook)
{
    std::unique_ptr<TBiffSheet> sheet = NewSheet(AWorkbook);
    TtvxCubeDataColumns *columns = GetCubeColumns();
    const int colCount = columns->VisibleCount();
    const int rowCount = GetCubeRowCount();
    // One row more for the heading; the sum is taken in 64 bits so it cannot overflow int.
    CheckLimits(qint64(rowCount) + 1, colCount);
    // Headings use theme style 2, centred; every record cell uses style 5.
    const int headerXF = FStyleCache->GetStyleID(Style(2), taCenter, nullptr);
    for (int c = 0; c < colCount; ++c)
        WriteTextCell(c, 0, headerXF, columns->GetVisItem(c)->Field->CubeFieldDisplayLabel());
    TtvxSourceHolder *records = Cube() ? Cube()->SourceHolder() : nullptr;
    for (int r = 0; records && r < rowCount; ++r) {
        // Visible row r maps to a record index of the source, and its values go to sheet row r +
        // 1, below the heading.
        const int record = GetCubeRowIndex(r);
        for (int c = 0; c < colCount; ++c) {
            const TtvxCommonField *field = columns->GetVisItem(c)->Field;
            ExportRecordCell(c, r + 1, RawRecordCell(*records, record, field), field);
        }
        DoProgress(r);
    }
    return sheet;
}

void TtvxBIFFExport::ExportRecordCell(int ACol, int ARow, const TtvxRawCell &ACell, const TtvxCommonField *AField)
{
    // A date or time part holds codes, not values in its master's format: its numbers take none.
    const TtvxFormat *format = dynamic_cast<const TtvxCommonStdPathField *>(AField) ? nullptr : AField->DisplayFormat();
    // A blank is aligned left for string fields and right for any other type.
    const bool text = AField->DataType() == tvdt_String || AField->DataType() == tvdt_WideString;
    switch (ACell.Kind) {
    case TtvxCellKind::Blank:
        FCurrentSheet->AddCell(std::make_unique<TBiffCell>(
            ARow, ACol, FStyleCache->GetStyleID(Style(5), text ? taLeftJustify : taRightJustify, nullptr)));
        break;
    case TtvxCellKind::Number:
        FCurrentSheet->AddCell(std::make_unique<TBiffNumberCell>(
            ARow, ACol, FStyleCache->GetStyleID(Style(5), taRightJustify, format), ACell.Number));
        break;
    case TtvxCellKind::Date:
        WriteDateCell(ACol, ARow, Style(5), taRightJustify, format, ACell.Number, AField->DataType());
        break;
    case TtvxCellKind::Boolean:
        // A Boolean cell of its own: a display format such as "False,True" is no number format.
        FCurrentSheet->AddCell(std::make_unique<TBiffBoolCell>(
            ARow, ACol, FStyleCache->GetStyleID(Style(5), taLeftJustify, nullptr), ACell.Number != 0));
        break;
    // Text and any other kind go as left-aligned text in the field's format, cut if too long.
    default:
        WriteTextCell(ACol, ARow, FStyleCache->GetStyleID(Style(5), taLeftJustify, format), ACell.Text);
        break;
    }
}
