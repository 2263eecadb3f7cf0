/*
 * Writes a slice, or the cube's raw source records, as one HTML table, optionally with the extra
 * markup that lets a spreadsheet open the page as a worksheet. ShowModal collects the options and
 * the file name, and Start opens FTarget. Run writes head, table and foot line by line, and Finish
 * commits or discards the output. For a slice, header rows and row-header cells are first gathered
 * in ATempArray as CRLF-joined cell markup by the axis traversal callbacks. Each table row is then
 * written with its data cells appended. The gsN classes written in the head are the ones the cells
 * name by style index.
 */
#include "export/tvxHTMLExport.h"

#include "export/tvxBIFFExport.h"
#include "export/tvxExportCells.h"
#include "export/tvxExportDialogs.h"

#include "slice/tvxAxisTextBuilder.h"
#include "slice/tvxHeaders.h"
#include "slice/tvxSlice.h"

#include "engine/tvxCube.h"
#include "engine/tvxRes.h"
#include "engine/tvxUtils.h"
#include "platform/rtl/Format.h"
#include "platform/widgets/Dialogs.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>

// Replaceable. When it is empty, ShowModal skips the options and goes straight to the save dialog
// with the stored settings.
std::function<int(TtvxHTMLExport *, TtvxHTMLExportOptions &)> TtvxHTMLExport::OptionsDialog = ShowHTMLExportDialog;

namespace {

// Indexed by a TAlignment value in the cell builders, so its order follows that enum.
const char *const AlignmentWords[] = {"left", "right", "center"};
const QString CRLF = QStringLiteral("\r\n");

bool IsBlank(const QString &AText)
{
    // Text made only of whitespace, or of characters XMLCleanText removes, counts as blank.
    return XMLCleanText(AText).trimmed().isEmpty();
}

QString Nbsp(const QString &AText)
{
    // A blank cell gets a non-breaking space instead of empty content.
    return IsBlank(AText) ? QStringLiteral("&nbsp;") : HTMLEscape(AText);
}

// The text number format of a cell, in the two forms spreadsheets read from a page: the
// style Excel takes and the number-format attribute LibreOffice takes. A cell so marked
// stays the text it shows, even one that reads as a formula or a number ("=1+1", "+5").
// Browsers know neither, and show the page as before.
const QString AsTextAttributes = QStringLiteral(" style='mso-number-format:\"\\@\"' sdnum=\"1033;0;@\"");

} // namespace

QString HTMLEscape(const QString &AText)
{
    // Only &, < and > are replaced, after XMLCleanText. For example, "a<b & c" becomes "a&lt;b
    // &amp; c".
    QString out;
    out.reserve(AText.size());
    for (const QChar c : XMLCleanText(AText)) {
        if (c == QLatin1Char('&'))
            out += QStringLiteral("&amp;");
        else if (c == QLatin1Char('<'))
            out += QStringLiteral("&lt;");
        else if (c == QLatin1Char('>'))
            out += QStringLiteral("&gt;");
        else
            out += c;
    }
    return out;
}

// --- life and dialog ---

TtvxHTMLExport::TtvxHTMLExport(TComponent *AOwner) : TtvxCustomExportFilter(AOwner)
{
    Init();
}

TtvxHTMLExport::TtvxHTMLExport(TtvxNoRegister ANoRegister) : TtvxCustomExportFilter(ANoRegister)
{
    Init();
}

void TtvxHTMLExport::Init()
{
    SetFilterDesc(ResourceStringById(8210));
    SetDefaultExt(ResourceStringById(8211));
}

QString TtvxHTMLExport::GetDescription() const
{
    return GetResources()->Get(QStringLiteral("HTMLexport"));
}

int TtvxHTMLExport::ShowModal()
{
    // Output to a caller's stream needs no file name, so neither dialog is shown and the stored
    // options are used.
    if (Stream())
        return mrOk;
    TtvxHTMLExportOptions o{FExportFormat, FRepeatValues, FOpenAfterExport};
    const int result = OptionsDialog ? OptionsDialog(this, o) : mrOk;
    if (result != mrOk)
        return result;
    // Accepted options are kept even if the save dialog that follows is cancelled.
    FExportFormat = o.HTMLFormat;
    FRepeatValues = o.RepeatValues;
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

bool TtvxHTMLExport::Start()
{
    // With nowhere to write, PerformExport counts the run as done with no output.
    if (FileName().isEmpty() && !Stream())
        return false;
    // The stored name becomes the resolved path, so OpenExportedFile later opens the same file
    // that was written.
    SetFileName(ResolvedFileName());
    // Numbers take the locale's decimal separator; the process-wide settings stay as they are.
    FNumberSettings = FormatSettings();
    const QString point = QLocale().decimalPoint();
    FNumberSettings.DecimalSeparator = point.isEmpty() ? QLatin1Char('.') : point[0];
    // If opening the file raises, PerformExport leaves before Run, and Finish is not called.
    FTarget.Open(Stream(), FileName());
    return true;
}

void TtvxHTMLExport::Run()
{
    WriteHead();
    // A slice takes precedence over a cube. With neither, only head and foot are written, giving
    // an empty table.
    if (Slice())
        PerformExportSlice();
    else if (Cube())
        PerformExportCube();
    WriteFoot();
}

void TtvxHTMLExport::Finish()
{
    // The gathered header cells are released whether or not the run succeeded.
    ATempArray.clear();
    if (RunFailed()) {
        FTarget.Discard();
        return;
    }
    FTarget.Commit();
    // Only a written file is opened; output to a stream has no path to open.
    if (FOpenAfterExport && !Stream())
        OpenExportedFile();
}

// --- markup ---

void TtvxHTMLExport::WriteLine(const QString &AText)
{
    // Each line goes out as UTF-8 ending in CRLF, matching the charset the META line declares.
    FTarget.Write(AText.toUtf8() + "\r\n");
}

QString TtvxHTMLExport::HeaderCell(int ARowSpan, int AColSpan, TAlignment AAlignment, int AStyleIndex,
                                   const QString &AText) const
{
    QString attrs;
    if (AColSpan > 1)
        attrs += QStringLiteral(" COLSPAN=%1").arg(AColSpan);
    if (ARowSpan > 1)
        attrs += QStringLiteral(" ROWSPAN=%1").arg(ARowSpan);
    // A style index of 0 or less writes no class, so the cell keeps the body's look.
    if (AStyleIndex > 0)
        attrs += QStringLiteral(" class=\"gs%1\"").arg(AStyleIndex);
    // Captions are texts, whatever they read as: a customer named "=1+1" is no formula.
    if (!IsBlank(AText))
        attrs += AsTextAttributes;
    return QStringLiteral("  <TD%1 align=%2>").arg(attrs, QLatin1String(AlignmentWords[AAlignment])) + Nbsp(AText) +
           QStringLiteral("</TD>");
}

QString TtvxHTMLExport::DataCell(const QString &AText, int AStyleIndex, TAlignment AAlignment, bool AAsText) const
{
    QString attrs;
    if (AStyleIndex > 0)
        attrs += QStringLiteral(" class=\"gs%1\"").arg(AStyleIndex);
    if (AAsText && !IsBlank(AText))
        attrs += AsTextAttributes;
    attrs += QStringLiteral(" NOWRAP");
    return QStringLiteral("  <TD%1 align=%2>").arg(attrs, QLatin1String(AlignmentWords[AAlignment])) + Nbsp(AText) +
           QStringLiteral("</TD>");
}

void TtvxHTMLExport::TableRow(const QString &ACells)
{
    WriteLine(QStringLiteral("<TR>"));
    // A row with no cells still gets one empty cell, so the table never has a row without cells.
    WriteLine(ACells.trimmed().isEmpty() ? QStringLiteral("  <TD>&nbsp;</TD>") : ACells);
    WriteLine(QStringLiteral("</TR>"));
}

void TtvxHTMLExport::WriteHead()
{
    if (FExportFormat == hfExcel) {
        WriteLine(QStringLiteral("<html xmlns:o=\"urn:schemas-microsoft-com:office:office\""));
        WriteLine(QStringLiteral("xmlns:x=\"urn:schemas-microsoft-com:office:excel\""));
        WriteLine(QStringLiteral("xmlns=\"http://www.w3.org/TR/REC-html40\">"));
        WriteLine({});
    }
    WriteLine(QStringLiteral("<HTML>"));
    WriteLine(QStringLiteral("<HEAD>"));
    WriteLine(QStringLiteral("<TITLE>") + HTMLEscape(GetTitle(rtReportHeader)) + QStringLiteral("</TITLE>"));
    WriteLine(QStringLiteral("<META content=\"text/html; charset=utf-8\" http-equiv=Content-Type>"));
    if (FExportFormat == hfExcel) {
        // The workbook block sits inside a conditional comment, which browsers skip as a comment.
        for (const char *line : {"<!--[if gte mso 9]><xml>", " <x:ExcelWorkbook>", " <x:ExcelWorksheets>",
                                 " <x:ExcelWorksheet>"})
            WriteLine(QLatin1String(line));
        // The sheet name goes through the BIFF exporter's SheetName, so both exporters name the
        // sheet alike for one title.
        WriteLine(QStringLiteral(" <x:Name>") + HTMLEscape(TtvxBIFFExport::SheetName(GetTitle(rtWorksheet))) +
                  QStringLiteral("</x:Name>"));
        for (const char *line : {" <x:WorksheetOptions>", " <x:Selected/>", " </x:WorksheetOptions>",
                                 " </x:ExcelWorksheet>", " </x:ExcelWorksheets>", " </x:ExcelWorkbook>",
                                 "</xml><![endif]-->", "", ""})
            WriteLine(QLatin1String(line));
    }
    // WriteStyles opens the STYLE element, and the next line closes it.
    WriteStyles();
    WriteLine(QStringLiteral("</STYLE>"));
    WriteLine(QStringLiteral("</HEAD>"));
    WriteLine(QStringLiteral("<BODY class=\"olap0\">"));
    WriteLine(QStringLiteral("<TABLE border=1 CELLPADDING=2 CELLSPACING=0><CAPTION>") +
              HTMLEscape(GetTitle(rtDataHeader)) + QStringLiteral("</CAPTION>"));
}

void TtvxHTMLExport::WriteStyles()
{
    WriteLine(QStringLiteral("<STYLE type=\"text/css\">"));
    const TtvxCustomThemeStyles *styles = Styles();
    // Indices with no style are skipped. Each class name carries the same index that HeaderCell
    // and DataCell write.
    for (int i = styles->FirstStyleIndex(); i <= styles->LastStyleIndex(); ++i) {
        const TtvxCustomThemeStyle *s = styles->GetStyle(i);
        if (!s)
            continue;
        WriteLine(QStringLiteral(".gs%1 {").arg(i));
        // An unset colour is left to the browser instead of being written as white.
        if (s->FillColor() != clNone)
            WriteLine(QStringLiteral("  background: ") + ColorToHtml(s->FillColor()) + QLatin1Char(';'));
        if (s->TextColor() != clNone)
            WriteLine(QStringLiteral("  color: ") + ColorToHtml(s->TextColor()) + QLatin1Char(';'));
        WriteLine(QStringLiteral("  vertical-align: top;"));
        const TFont *font = s->Font();
        QString family = font->Name();
        // Removes characters that could end the declaration or the style element. For example,
        // "Arial}<x" becomes "Arialx".
        family = XMLCleanText(family).remove(QRegularExpression(QStringLiteral("[<>{};]")));
        WriteLine(QStringLiteral(" font-family: ") + family + QLatin1Char(';'));
        // Points become pixels at 96 per inch, rounded. For example, 10 pt gives 13.33, written as
        // 13px.
        WriteLine(QStringLiteral(" font-size: %1px;").arg(std::nearbyint(font->Size() * 96.0 / 72.0)));
        QString flags;
        if (font->Style() & fsBold)
            flags += QStringLiteral(" font-weight: bold;");
        flags += (font->Style() & fsItalic) ? QStringLiteral(" font-style: italic;") : QStringLiteral(" font-style: normal;");
        const bool underline = font->Style() & fsUnderline, strike = font->Style() & fsStrikeOut;
        if (underline || strike) {
            flags += QStringLiteral(" text-decoration:");
            if (underline)
                flags += QStringLiteral(" underline");
            if (strike)
                flags += QStringLiteral(" line-through");
            flags += QLatin1Char(';');
        }
        WriteLine(flags);
        // Every class except 4, 5, 6 and 11 is marked as text for spreadsheets. Classes 5 and 11
        // are the data and total classes the tables use, so raw numbers in them stay numbers.
        if (FExportFormat == hfExcel && i != 4 && i != 5 && i != 6 && i != 11)
            WriteLine(QStringLiteral("  mso-number-format:\"\\@\";"));
        WriteLine(QStringLiteral("}"));
    }
}

void TtvxHTMLExport::WriteFoot()
{
    WriteLine(QStringLiteral("</TABLE>"));
    WriteLine(QStringLiteral("</BODY>"));
    WriteLine(QStringLiteral("</HTML>"));
}

QString TtvxHTMLExport::NumberText(const Variant &AValue) const
{
    // An integer kind goes whole: a double would round one above 2^53.
    if (AValue.IsOrdinal() && AValue.VarType() != varBoolean)
        return QString::number(AValue.AsInt64());
    const double value = AValue.AsDouble();
    // The general form's 15 significant digits would round a whole number of 16 digits;
    // one that a double holds exactly (below 2^53) is written with all its digits. Below
    // 10^15 the general form writes every digit already.
    const double magnitude = std::fabs(value);
    // For example, 1234567890123456.0 is written as "1234567890123456". A value such as 0.5, or
    // 1e16, which is at or above 2^53, goes through FloatToStr.
    if (magnitude >= 1e15 && magnitude < 9007199254740992.0 && std::trunc(value) == value)
        return QString::number(qint64(value));
    // FNumberSettings carries the locale's decimal separator set in Start.
    return FloatToStr(value, FNumberSettings);
}

bool TtvxHTMLExport::BeyondDouble(const Variant &AValue)
{
    if (!AValue.IsOrdinal() || AValue.VarType() == varBoolean)
        return false;
    const qint64 v = AValue.AsInt64();
    constexpr qint64 kExact = qint64(1) << 53;
    // For example, 9007199254740993 is beyond a double's exact range, while 2^53 itself is not.
    // Such a cell is marked as text so a spreadsheet keeps every digit.
    return v > kExact || v < -kExact;
}

QString TtvxHTMLExport::NumberCell(const Variant &AValue, int AStyleIndex, TAlignment AAlignment) const
{
    return DataCell(NumberText(AValue), AStyleIndex, AAlignment, BeyondDouble(AValue));
}

// --- tables ---

void TtvxHTMLExport::PerformExportSlice()
{
    TtvxSlice *slice = Slice();
    const TtvxAxisContainer *x = slice->XAxisContainer(), *y = slice->YAxisContainer();
    // Header rows of the columns and header columns of the rows as the axes show them: a
    // tree-like axis takes one for its members and one for the measures it holds.
    const int xDepth = TCustomAxisTextBuilder::HeaderDepth(x), yDepth = TCustomAxisTextBuilder::HeaderDepth(y);
    // There is at least one header row even without column levels, so the corner and the row
    // captions have a row to sit in.
    const int h = xDepth > 0 ? xDepth : 1;
    auto caption = [&](const TtvxLevelCaption &c) {
        return HeaderCell(1, 1, taCenter, c.IsMeasure ? 10 : 8, c.Text);
    };

    // Row 0 takes the corner and the column levels' captions. Each column header goes to the row
    // after its HeaderPlace, and row h starts with the row levels' captions beneath the corner.
    // For example, xDepth 2 gives three rows, with the corner spanning the first two.
    ATempArray = QStringList(h + 1, QString());
    // Without row headers there is no corner: the columns' captions start over the first values.
    if (x->RealLevelCount() > 0) {
        if (yDepth > 0)
            AppendCell(0, HeaderCell(h, yDepth, taCenter, 1, {}));
        for (const TtvxLevelCaption &c : HeaderCaptions(*slice, y))
            AppendCell(h, caption(c));
        for (const TtvxLevelCaption &c : HeaderCaptions(*slice, x))
            AppendCell(0, caption(c));
    } else if (yDepth > 0) {
        // Without column levels, the corner spans all h+1 rows.
        AppendCell(0, HeaderCell(h + 1, yDepth, taCenter, 1, {}));
    }
    if (xDepth > 0)
        TraverseAxis(x, 0, LastHeaderLevel(x), 0,
                     [this](const TtvxAxisContainer *, const TtvxSliceDrawHeader &hd) { return HTMLColumnHeader(hd); });
    for (const QString &row : ATempArray)
        TableRow(row);

    // Now there is one entry per data row, filled with that row's header cells before the values
    // are appended.
    ATempArray = QStringList(slice->RowCount(), QString());
    if (yDepth > 0)
        TraverseAxis(y, 0, LastHeaderLevel(y), 0,
                     [this](const TtvxAxisContainer *, const TtvxSliceDrawHeader &hd) { return HTMLRowHeader(hd); });
    TtvxMeasureCell cell;
    for (int r = 0; r < slice->RowCount(); ++r) {
        QString cells = ATempArray[r];
        for (int c = 0; c < slice->ColCount(); ++c) {
            slice->GetMeasureCell(c, r, cell);
            const TtvxCellKind kind = ClassifyCell(*slice, cell).Kind;
            // Percent and rank cells, and values that are not numbers, keep the grid's formatted
            // text. Other values are written as raw numbers, but only in the worksheet format.
            const bool raw = FExportFormat == hfExcel && kind != TtvxCellKind::Percent && kind != TtvxCellKind::Rank &&
                             IsNumberValue(cell.Value);
            // Totals and grand totals take style 11; other values take style 5.
            const int style = cell.IsTotal || cell.IsGrandTotal ? 11 : 5;
            const QString d = raw ? NumberCell(cell.Value, style, cell.Alignment)
                                  : DataCell(cell.StrValue, style, cell.Alignment, kind == TtvxCellKind::Text);
            cells += cells.isEmpty() ? d : CRLF + d;
        }
        TableRow(cells);
        // Progress reports the zero-based row just written.
        DoProgress(r);
    }
}

void TtvxHTMLExport::AppendCell(int ARow, const QString &ACell)
{
    // Rows outside the gathered range are ignored.
    if (ARow < 0 || ARow >= ATempArray.size())
        return;
    QString &row = ATempArray[ARow];
    row += row.isEmpty() ? ACell : CRLF + ACell;
}

bool TtvxHTMLExport::HTMLColumnHeader(const TtvxSliceDrawHeader &AHeader)
{
    const TtvxCellRect &t = AHeader.TreeRect;
    const int line = TCustomAxisTextBuilder::HeaderPlace(Slice()->XAxisContainer(), AHeader) + 1;
    // With repeated values, each covered header row gets its own one-row cell. For example, a
    // header spanning 2 levels and 3 columns gives two cells with COLSPAN=3. Otherwise it gives
    // one cell with COLSPAN=3 ROWSPAN=2.
    if (FRepeatValues)
        for (int k = 0; k < t.SizeLevel; ++k)
            AppendCell(line + k, HeaderCell(1, t.SizeCell, AHeader.Alignment, 2, AHeader.Text));
    else
        AppendCell(line, HeaderCell(t.SizeLevel, t.SizeCell, AHeader.Alignment, 2, AHeader.Text));
    return false;
}

bool TtvxHTMLExport::HTMLRowHeader(const TtvxSliceDrawHeader &AHeader)
{
    const TtvxCellRect &t = AHeader.TreeRect;
    // The grid layout hands a row's headers from the innermost out, the tree layout its
    // member before its measure: each comes to stand in its own place from the left.
    const bool tree = Slice()->YAxisContainer()->AxisType() == at_Tree;
    // In the tree layout a later cell goes to the right of the row's earlier ones; in the grid
    // layout it goes to the left. For example, a grid row handed "Q1" then "2024" ends up as
    // "2024" followed by "Q1".
    auto put = [this, tree](int ARow, const QString &ACell) {
        if (ARow < 0 || ARow >= ATempArray.size())
            return;
        QString &row = ATempArray[ARow];
        if (row.isEmpty())
            row = ACell;
        else
            row = tree ? row + CRLF + ACell : ACell + CRLF + row;
    };
    // The same repetition applies along rows: one cell per covered row, each spanning the header's
    // levels.
    if (FRepeatValues)
        for (int k = 0; k < t.SizeCell; ++k)
            put(t.Cell + k, HeaderCell(1, t.SizeLevel, AHeader.Alignment, 2, AHeader.Text));
    else
        put(t.Cell, HeaderCell(t.SizeCell, t.SizeLevel, AHeader.Alignment, 2, AHeader.Text));
    return false;
}

void TtvxHTMLExport::PerformExportCube()
{
    TtvxCubeDataColumns *columns = GetCubeColumns();
    const int colCount = columns->VisibleCount();
    QStringList header;
    for (int c = 0; c < colCount; ++c)
        header << HeaderCell(1, 1, taCenter, 2, columns->GetVisItem(c)->Field->CubeFieldDisplayLabel());
    TableRow(header.join(CRLF));
    TtvxSourceHolder *records = Cube()->SourceHolder();
    // The holder is checked here because the count hook may report rows even without records,
    // while RawRecordCell needs the holder.
    const int rowCount = records ? GetCubeRowCount() : 0;
    for (int r = 0; r < rowCount; ++r) {
        const int record = GetCubeRowIndex(r);
        QStringList cells;
        for (int c = 0; c < colCount; ++c) {
            const TtvxCommonField *field = columns->GetVisItem(c)->Field;
            // String fields are aligned left, and all other fields right.
            const bool text = field->DataType() == tvdt_String || field->DataType() == tvdt_WideString;
            const TtvxRawCell cell = RawRecordCell(*records, record, field);
            const TAlignment alignment = text ? taLeftJustify : taRightJustify;
            // Only in the worksheet format do number cells go out as raw values; everything else
            // keeps its text.
            cells << (FExportFormat == hfExcel && cell.Kind == TtvxCellKind::Number
                          ? NumberCell(cell.Value, 5, alignment)
                          : DataCell(cell.Text, 5, alignment, cell.Kind == TtvxCellKind::Text));
        }
        TableRow(cells.join(CRLF));
        DoProgress(r);
    }
}
