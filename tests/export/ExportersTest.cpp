// The exporters' own rules: number formats, sheet names, passwords, escaping,
// XML names and values, and the behaviour of a failed or refused export.
#include "export/tvxBIFFExport.h"
#include "export/tvxBiffStyleCache.h"
#include "export/tvxExportCells.h"
#include "export/tvxHTMLExport.h"
#include "export/tvxXMLExport.h"

#include "slice/tvxSlice.h"
#include "tools/common/CsvCube.h"
#include "XlsTestSupport.h"

#include "engine/tvxCube.h"
#include "engine/tvxFormats.h"
#include "platform/rtl/Bcd.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Stream.h"
#include "platform/widgets/Dialogs.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Kind is the field kind and Text the display picture. BuiltIn is the expected built-in format
// number, with 0 meaning Code is used instead.
struct FormatCase {
    int Kind;
    const char *Text;
    int BuiltIn;
    const char *Code;
};

TEST(ExcelFormats, DisplayFormatsBecomeExcelCodes)
{
    TFormatSettings fs;
    // An empty picture picks built-in 2 for numbers and 22 for dates. Printf-style pictures become
    // codes: %2.2n gives grouping and two decimals, %.3f three decimals, and %d a whole number. %g
    // gives neither a code nor a built-in. Codes already in spreadsheet form, and pictures the
    // converter cannot read such as %x and %.zf, pass through unchanged.
    const FormatCase cases[] = {
        {fkNumeric, "", 2, ""},           {fkDateTime, "", 22, ""},     {fkText, "", 0, ""},
        {fkNumeric, "%2.2n", 0, "#,##0.00"}, {fkNumeric, "%.3f", 0, "0.000"}, {fkNumeric, "%d", 0, "0"},
        {fkNumeric, "%.0n", 0, "#,##0"},  {fkNumeric, "%g", 0, ""},     {fkNumeric, "#0.##", 0, "#0.##"},
        {fkNumeric, "%x", 0, "%x"},       {fkNumeric, "%.zf", 0, "%.zf"},
    };
    for (const FormatCase &c : cases) {
        const TtvxExcelFormat f = ExcelFormatOf(c.Kind, QString::fromLatin1(c.Text), fs);
        EXPECT_EQ(f.BuiltIn, c.BuiltIn) << c.Text;
        EXPECT_EQ(f.Code, QString::fromLatin1(c.Code)) << c.Text;
    }
    const char *const currency[] = {"$#,##0.00", "#,##0.00$", "$ #,##0.00", "#,##0.00 $"};
    // CurrencyFormat 0 to 3 puts the symbol before or after the number, with or without a space.
    // The default settings supply "$".
    for (int position = 0; position < 4; ++position) {
        fs.CurrencyFormat = quint8(position);
        EXPECT_EQ(ExcelFormatOf(fkNumeric, QStringLiteral("%2.2m"), fs).Code, QLatin1String(currency[position]));
    }
    // A non-ASCII symbol goes into double quotes in the code.
    fs.CurrencyString = QStringLiteral("€");
    fs.CurrencyFormat = 3;
    EXPECT_EQ(ExcelFormatOf(fkNumeric, QStringLiteral("%.2m"), fs).Code, QStringLiteral("#,##0.00 \"€\""));
}

TEST(ExcelFormats, DatePicturesBecomeExcelDateCodes)
{
    TFormatSettings fs;
    // These settings supply what "c" and "ddddd t" expand to.
    fs.ShortDateFormat = QStringLiteral("dd/mm/yyyy");
    fs.LongTimeFormat = QStringLiteral("hh:nn:ss");
    fs.ShortTimeFormat = QStringLiteral("h:nn ampm");
    // The cases show these rules: nn becomes mm, MM becomes mm, and AMPM becomes AM/PM. zzz
    // becomes 000, single quotes become double quotes, and aaaa becomes yyyy. c is short date plus
    // long time, ddddd t is short date plus short time, and # or Q in unquoted text is escaped
    // with a backslash.
    const std::pair<const char *, const char *> cases[] = {
        {"dd/MM/yyyy", "dd/mm/yyyy"},
        {"dd/mm/yy hh:nn", "dd/mm/yy hh:mm"},
        {"hh:mm AMPM", "hh:mm AM/PM"},
        {"h:nn am/pm", "h:mm am/pm"},
        {"yyyy-mm-dd\"T\"hh:nn:ss.zzz", "yyyy-mm-dd\"T\"hh:mm:ss.000"},
        {"dddd d 'de' mmmm 'de' aaaa", "dddd d \"de\" mmmm \"de\" yyyy"},
        {"c", "dd/mm/yyyy hh:mm:ss"},
        {"ddddd t", "dd/mm/yyyy h:mm AM/PM"},
        {"hh\"h\"nn", "hh\"h\"mm"},
        {"dd#mm", "dd\\#mm"},
        {"hh:nn Q", "hh:mm \\Q"},
    };
    for (const auto &[picture, code] : cases) {
        const TtvxExcelFormat f = ExcelFormatOf(fkDateTime, QString::fromUtf8(picture), fs);
        EXPECT_EQ(f.BuiltIn, 0) << picture;
        EXPECT_EQ(f.Code, QString::fromUtf8(code)) << picture;
    }
}

TEST(BIFFExport, SheetNamesHoldNoForbiddenCharacterAndAtMost31)
{
    // ':', '/' and '?' become '_', then the name is cut to 31 characters, which drops ".mds".
    // "Nombre_ Ventas  -  Esquema_ a_b" is exactly 31 characters long.
    EXPECT_EQ(TtvxBIFFExport::SheetName(QStringLiteral("Nombre: Ventas  -  Esquema: a/b?.mds")),
              QStringLiteral("Nombre_ Ventas  -  Esquema_ a_b"));
    EXPECT_EQ(TtvxBIFFExport::SheetName(QStringLiteral("[x]*\\")), QStringLiteral("_x___"));
    // A name of blanks only falls back to "Sheet1".
    EXPECT_EQ(TtvxBIFFExport::SheetName(QStringLiteral("  ")), QStringLiteral("Sheet1"));
}

TEST(BIFFExport, SheetNamesAreCutBetweenCharacters)
{
    // 30 characters and an emoji (two UTF-16 units): the pair is left out whole.
    const QString caption = QStringLiteral("Ventas por cliente y artículo 😀");
    // 30 characters, including the trailing space, then a surrogate pair at units 30 and 31.
    // Cutting at 31 would split it, so only the first 30 are kept.
    ASSERT_EQ(caption.size(), 32);
    EXPECT_EQ(TtvxBIFFExport::SheetName(caption), caption.left(30));
    // 28 characters plus the pair make 30 units, which fit whole.
    EXPECT_EQ(TtvxBIFFExport::SheetName(QStringLiteral("Ventas por cliente y artícul😀")), QStringLiteral("Ventas por cliente y artícul😀"));
}

TEST(BIFFExport, APasswordOf256CharactersIsRefused)
{
    TtvxBIFFExport filter{TtvxNoRegister{}};
    EXPECT_NO_THROW(filter.SetPassword(QString(255, QLatin1Char('a'))));
    try {
        // The error names both the given length and the limit.
        filter.SetPassword(QString(256, QLatin1Char('a')));
        FAIL() << "no exception";
    } catch (const Exception &e) {
        EXPECT_TRUE(e.Message.contains(QStringLiteral("256"))) << e.Message.toStdString();
        EXPECT_TRUE(e.Message.contains(QStringLiteral("255"))) << e.Message.toStdString();
    }
    // The refused password leaves the previous 255-character one in place.
    EXPECT_EQ(filter.Password().size(), 255);
}

// Answers every message with OK and records it; save dialogs are cancelled.
class RecordingDialogs : public TDialogService {
public:
    int MessageDlg(const QString &text, TMsgDlgType, TMsgDlgButtons) override
    {
        Messages << text;
        return mrOk;
    }
    bool SaveDialog(TFileDialogRequest &) override
    {
        ++SaveDialogs;
        return false;
    }
    QStringList Messages;
    int SaveDialogs = 0;
};

TEST(BIFFExport, AMismatchedConfirmationExportsNothing)
{
    RecordingDialogs dialogs;
    // The dialog service and OptionsDialog are global, so both are reset at the end for later
    // tests.
    SetDialogService(&dialogs);
    TtvxBIFFExport filter{TtvxNoRegister{}};
    TtvxBIFFExport::OptionsDialog = [](TtvxBIFFExport *, TtvxBIFFExportOptions &o) {
        o.Password = QStringLiteral("uno");
        o.PasswordConfirmation = QStringLiteral("dos");
        return mrOk;
    };
    filter.SetFileName(QStringLiteral("/nonexistent/never.xls"));
    // The mismatch ends the export with false, after one message and before any save dialog or
    // file.
    EXPECT_FALSE(filter.PerformExport());
    ASSERT_EQ(dialogs.Messages.size(), 1);
    EXPECT_EQ(dialogs.Messages[0],
              QStringLiteral("La confirmación de la contraseña no coincide. Escriba la contraseña de nuevo."));
    EXPECT_EQ(dialogs.SaveDialogs, 0);
    TtvxBIFFExport::OptionsDialog = nullptr;
    SetDialogService(nullptr);
}

// A text longer than a cell holds is cut there, counted and told; every other value is whole.
TEST(BIFFExport, ATextLongerThanACellHoldsIsCutAndTold)
{
    QTemporaryDir dir;
    const QString csvPath = dir.filePath(QStringLiteral("long.csv"));
    // 32766 letters and an emoji straddling the limit: the pair goes whole or not at all.
    const QString longText = QString(32766, QLatin1Char('x')) + QStringLiteral("\U0001F600") + QString(32768, QLatin1Char('y'));
    {
        QFile csv(csvPath);
        ASSERT_TRUE(csv.open(QIODevice::WriteOnly));
        // The first line names the fields and their types; the three records that follow become
        // sheet rows 1 to 3 under a header row 0.
        csv.write("Name:widestring,Note:widestring,Amount:integer\nfirst,short,1\nlong," + longText.toUtf8() +
                  ",2\nlast,end,3\n");
    }
    TCsvCubeSource source;
    TtvxCube cube;
    source.OpenCube(cube, csvPath);
    RecordingDialogs dialogs;
    SetDialogService(&dialogs);
    // Accepting the options unchanged keeps any real window from opening.
    TtvxBIFFExport::OptionsDialog = [](TtvxBIFFExport *, TtvxBIFFExportOptions &) { return mrOk; };
    TtvxBIFFExport filter{TtvxNoRegister{}};
    TMemoryStream out;
    filter.SetStream(&out);
    filter.SetCube(&cube);
    EXPECT_TRUE(filter.PerformExport());
    TtvxBIFFExport::OptionsDialog = nullptr;
    SetDialogService(nullptr);
    EXPECT_EQ(filter.CutTexts(), 1);
    EXPECT_EQ(dialogs.Messages,
              QStringList{QStringLiteral("Se cortó 1 texto a 32767 caracteres, lo más que admite una celda de Excel 97-2003.")});

    const QString xlsPath = dir.filePath(QStringLiteral("long.xls"));
    {
        QFile xls(xlsPath);
        ASSERT_TRUE(xls.open(QIODevice::WriteOnly));
        xls.write(out.Bytes());
    }
    QString error;
    const QJsonObject dump = dumpXls(xlsPath, {}, &error);
    ASSERT_TRUE(dump.contains(QStringLiteral("sheets"))) << error.toStdString() << " "
                                                         << dump.value(QStringLiteral("xlrd_error")).toString().toStdString();
    // Cells keyed by row and column from the dump; a missing cell reads as an undefined value.
    QMap<QPair<int, int>, QJsonValue> cells;
    for (const QJsonValue &cell : dump[QStringLiteral("sheets")][0][QStringLiteral("cells")].toArray())
        cells[qMakePair(cell[QStringLiteral("r")].toInt(), cell[QStringLiteral("c")].toInt())] = cell[QStringLiteral("v")];
    const auto at = [&cells](int r, int c) { return cells.value(qMakePair(r, c)); };
    // The cut text keeps 32766 x's, with no half pair and none of the y's.
    EXPECT_EQ(at(2, 1).toString(), QString(32766, QLatin1Char('x')));
    EXPECT_EQ(at(1, 1).toString(), QStringLiteral("short"));
    EXPECT_EQ(at(3, 1).toString(), QStringLiteral("end"));
    EXPECT_EQ(at(3, 0).toString(), QStringLiteral("last"));
    for (int r = 1; r <= 3; ++r)
        EXPECT_EQ(at(r, 2).toDouble(), double(r));

    // Without dialogs nothing is shown, and the count says it.
    TtvxBIFFExport quiet{TtvxNoRegister{}};
    // Without dialogs the cut is only counted, not reported.
    quiet.SetShowDialog(false);
    TMemoryStream again;
    quiet.SetStream(&again);
    quiet.SetCube(&cube);
    EXPECT_TRUE(quiet.PerformExport());
    EXPECT_EQ(quiet.CutTexts(), 1);
}

struct TypedSales {
    TCsvCubeSource Source;
    TtvxCube Cube;
    TtvxSlice Slice;
    TypedSales()
    {
        Slice.SetCube(&Cube);
        Source.OpenCube(Cube, QStringLiteral(QUELVA_SOURCE_DIR "/tests/export/fixtures/typed_sales.csv"));
    }
};

TEST(BIFFExport, TooManyColumnsIsRefusedAndTheOldFileStays)
{
    TypedSales data;
    data.Slice.BeginUpdate();
    // Sold goes onto the X axis, so the slice has a column dimension.
    data.Slice.XAxisContainer()->InsertFieldAtPos(data.Slice.GetSliceFieldByName(QStringLiteral("Sold")), 0);
    data.Slice.EndUpdate();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("old.xls"));
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    TtvxBIFFExport filter{TtvxNoRegister{}};
    filter.SetShowDialog(false);
    filter.SetFileName(path);
    filter.SetSlice(&data.Slice);
    // The slice stays within 256 columns, so the limit is reached through the raw-records hook
    // instead.
    ASSERT_LE(data.Slice.ColCount(), 256) << "the fixture is small";
    // A raw-records export of a sheet wider than the format: the hook asks for 300 columns.
    filter.SetSlice(nullptr);
    filter.SetCube(&data.Cube);
    // Columns are rebuilt with no cube and then forced to 300, beyond the 256 the format holds.
    filter.OnGetCubeColumns = [](TObject *, TtvxCubeDataColumns *c) {
        c->Update(nullptr);
        c->SetCount(300);
    };
    EXPECT_THROW(filter.PerformExport(), Exception);
    QFile back(path);
    ASSERT_TRUE(back.open(QIODevice::ReadOnly));
    EXPECT_EQ(back.readAll(), QByteArray("old"));
    // The refused export leaves the old content and no extra file in the folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1) << "no temporary file is left";
}

TEST(ExportCells, DatesNoSheetNumberHoldsAreWrittenWhole)
{
    // DateTime and TimeStamp give date and time, Date gives the date only, and Time gives the time
    // only. The value 0 is 30/12/1899.
    const TDateTime day = EncodeDateTime(1850, 6, 15, 0, 0, 0, 0);
    const struct {
        TtvxDataType Type;
        TDateTime Value;
        const char *Text;
    } cases[] = {
        {tvdt_DateTime, EncodeDateTime(1850, 6, 15, 8, 30, 15, 0), "15/06/1850 08:30:15"},
        {tvdt_DateTime, 0, "30/12/1899 00:00:00"},
        {tvdt_TimeStamp, 0.25, "30/12/1899 06:00:00"},
        {tvdt_Date, day, "15/06/1850"},
        {tvdt_Date, 0, "30/12/1899"},
        {tvdt_Time, 0.5, "12:00:00"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(WholeDateText(c.Value, c.Type), QLatin1String(c.Text)) << c.Type << " " << c.Value;
}

TEST(HTMLExport, MarkupInTextsIsEscapedAndControlCharactersLeftOut)
{
    EXPECT_EQ(HTMLEscape(QStringLiteral("<script>a & b</script>")),
              QStringLiteral("&lt;script&gt;a &amp; b&lt;/script&gt;"));
    // Bell, escape and form feed are dropped, while tab is kept.
    EXPECT_EQ(HTMLEscape(QStringLiteral("bell\x07 <x>\x1b\tok\x0c")), QStringLiteral("bell &lt;x&gt;\tok"));
}

TEST(HTMLExport, NumbersTakeTheLocaleSeparatorAndLeaveTheProcessSettingsAlone)
{
    TypedSales data;
    const QLocale before;
    // The separator is read under the German locale before the export and compared afterwards,
    // showing the export leaves process settings alone. The locale is restored before the page is
    // checked.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QChar separator = FormatSettings().DecimalSeparator;
    TtvxHTMLExport filter{TtvxNoRegister{}};
    TMemoryStream out;
    filter.SetStream(&out);
    filter.SetHTMLFormat(hfExcel);
    filter.SetSlice(nullptr);
    filter.SetCube(&data.Cube);
    EXPECT_TRUE(filter.PerformExport());
    QLocale::setDefault(before);
    const QString page = QString::fromUtf8(out.Bytes());
    // The German decimal comma is used, and markup inside a field value is escaped.
    EXPECT_TRUE(page.contains(QStringLiteral(">10,5</TD>"))) << page.toStdString();
    EXPECT_TRUE(page.contains(QStringLiteral("&lt;b&gt;Plum&lt;/b&gt; &amp; Co")));
    EXPECT_EQ(FormatSettings().DecimalSeparator, separator);
}

// The raw records of a fixture of tests/export/fixtures through a filter, as text.
QString ExportFixture(TtvxCustomExportFilter &AFilter, const char *AFixture)
{
    TCsvCubeSource source;
    TtvxCube cube;
    source.OpenCube(cube, QStringLiteral(QUELVA_SOURCE_DIR "/tests/export/fixtures/") + QLatin1String(AFixture));
    TMemoryStream out;
    AFilter.SetStream(&out);
    AFilter.SetCube(&cube);
    EXPECT_TRUE(AFilter.PerformExport());
    // The stream and cube are locals of this function, so the filter lets go of them before they
    // are destroyed.
    AFilter.SetStream(nullptr);
    AFilter.SetCube(nullptr);
    return QString::fromUtf8(out.Bytes());
}

TEST(HTMLExport, WholeNumbersKeepAllTheirDigitsAndFloatsFifteen)
{
    TtvxHTMLExport filter{TtvxNoRegister{}};
    filter.SetHTMLFormat(hfExcel);
    // The 16-digit integers exceed 15 significant digits, so they appear whole only if not
    // formatted as doubles.
    const QString page = ExportFixture(filter, "whole_values.csv");
    // Integers and a float holding a whole number below 2^53; floats with a fraction.
    for (const char *cell : {">1234567890123456</TD>", ">-1234567890123456</TD>", ">2345678901234567</TD>", ">1</TD>",
                             ">0.1</TD>", ">0.3</TD>", ">-2.5</TD>"})
        EXPECT_TRUE(page.contains(QLatin1String(cell))) << cell;
    EXPECT_FALSE(page.contains(QStringLiteral("E15"))) << page.toStdString();
}

TEST(HTMLExport, IntegersBeyondTwoToThe53GoWholeAsText)
{
    TtvxHTMLExport filter{TtvxNoRegister{}};
    filter.SetHTMLFormat(hfExcel);
    const QString page = ExportFixture(filter, "extreme_values.csv");
    // The attributes that mark a cell as text for spreadsheets.
    const QString asText = QStringLiteral(" style='mso-number-format:\"\\@\"' sdnum=\"1033;0;@\" NOWRAP align=right>");
    // These are 2^63 - 1, -2^63 and 2^53 + 1, none of which a double holds exactly, so they go as
    // text.
    for (const char *value : {"9223372036854775807", "-9223372036854775808", "9007199254740993"})
        EXPECT_TRUE(page.contains(asText + QLatin1String(value) + QStringLiteral("</TD>"))) << value;
    // Integers a double holds stay numbers; the largest doubles stay finite.
    for (const char *cell : {" NOWRAP align=right>2147483647</TD>", " NOWRAP align=right>-2147483648</TD>",
                             ">1.7976931348623157E308</TD>", ">-1.7976931348623157E308</TD>"})
        EXPECT_TRUE(page.contains(QLatin1String(cell))) << cell;
    // Exactly these three numeric-looking values are marked as text; every other number stays a
    // number.
    EXPECT_EQ(page.count(QRegularExpression(QRegularExpression::escape(asText) + QStringLiteral("-?[0-9]"))), 3);
}

// Every text goes marked as a text for the spreadsheets that open the page, in both dialects:
// a caption, a text field, a date part's name. Numbers, dates and empty cells go as they
// were, so that a spreadsheet reads them as numbers and dates.
TEST(HTMLExport, TextsAreMarkedAsTextsAndNumbersDatesAndBlanksAreNot)
{
    const QRegularExpression cellPattern(QStringLiteral("<TD([^>]*)>([^<]*)</TD>"));
    // Digits and date or number punctuation, or the &nbsp; written for an empty cell.
    const QRegularExpression numberOrDate(QStringLiteral("^[-0-9.,/: ]+$|^&nbsp;$"));
    for (const TtvxHTMLFormat format : {hfHTML, hfExcel}) {
        TtvxHTMLExport filter{TtvxNoRegister{}};
        filter.SetHTMLFormat(format);
        const QString page = ExportFixture(filter, "dated_sales.csv");
        QStringList marked, unmarked;
        for (const QRegularExpressionMatch &m : cellPattern.globalMatch(page)) {
            const bool asText =
                m.captured(1).contains(QStringLiteral(" style='mso-number-format:\"\\@\"' sdnum=\"1033;0;@\""));
            (asText ? marked : unmarked) << m.captured(2);
        }
        // Captions, field values and date-part names must be marked, and never also appear
        // unmarked.
        for (const char *text : {"Region", "Note", "North", "South", "plain", "lunes", "abril"})
            EXPECT_TRUE(marked.contains(QLatin1String(text)) && !unmarked.contains(QLatin1String(text)))
                << format << " " << text;
        // Every unmarked cell must look like a number, a date or a blank.
        EXPECT_EQ(unmarked.filter(numberOrDate).size(), unmarked.size())
            << format << " " << unmarked.join(u'|').toStdString();
        EXPECT_TRUE(marked.filter(numberOrDate).isEmpty()) << format << " " << marked.join(u'|').toStdString();
        EXPECT_TRUE(unmarked.contains(QStringLiteral("08/04/2024"))) << format;
    }
}

TEST(XMLExport, NamesAreEncodedWhereXMLForbidsThem)
{
    // A leading '#' becomes "sysfield_", a space becomes _x0020_, and a leading digit is encoded.
    // Letters such as ñ stay. A literal "_x" gets its underscore encoded as _x005F_, and outer
    // blanks are trimmed.
    const std::pair<const char *, const char *> cases[] = {
        {"#Count", "sysfield_Count"}, {"Importe Neto", "Importe_x0020_Neto"}, {"2020", "_x0032_020"},
        {"Año", "Año"}, {"a_x0041_b", "a_x005F_x0041_b"}, {" Precio ", "Precio"},
    };
    for (const auto &[in, out] : cases)
        EXPECT_EQ(TtvxXMLExport::XMLName(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
}

TEST(XMLExport, ValuesAreWrittenTheSchemaWay)
{
    TDateTime date = 0;
    ASSERT_TRUE(TryEncodeDate(2021, 6, 24, date));
    TDateTime time = 0;
    ASSERT_TRUE(TryEncodeTime(13, 5, 7, 250, time));
    // 250 ms is written with seven fractional digits, .2500000.
    EXPECT_EQ(TtvxXMLExport::XMLValue(Variant::FromDateTime(date + time)), QStringLiteral("2021-06-24T13:05:07.2500000"));
    EXPECT_EQ(TtvxXMLExport::XMLValue(Variant(1234.5)), QStringLiteral("1234.5"));
    EXPECT_EQ(TtvxXMLExport::XMLValue(Variant(true)), QStringLiteral("true"));
    // The control character is dropped from text.
    EXPECT_EQ(TtvxXMLExport::XMLValue(Variant(QStringLiteral("a\x01" "b"))), QStringLiteral("ab"));
    // Decimals with every digit, never an exponent.
    EXPECT_EQ(TtvxXMLExport::XMLValue(Variant(StrToBcd(QStringLiteral("12345678901234567890.123456789")))),
              QStringLiteral("12345678901234567890.123456789"));
    EXPECT_EQ(TtvxXMLExport::XMLValue(Variant(StrToBcd(QStringLiteral("0.000001")))), QStringLiteral("0.000001"));
    // The currency integer is scaled by 10000: 987654321098765400 / 10000 = 98765432109876.54.
    EXPECT_EQ(TtvxXMLExport::XMLValue(Variant::FromCurrency(987654321098765400)), QStringLiteral("98765432109876.54"));
    // A double this large is written with an exponent, unlike the decimals above.
    EXPECT_EQ(TtvxXMLExport::XMLValue(Variant(1.7976931348623157e308)), QStringLiteral("1.7976931348623157E308"));
}

TEST(XMLExport, DecimalsAreWrittenWithoutAnExponent)
{
    // DecimalText spells out every digit: 1.5e20 gives 21 digits and -1.5e-7 gives seven places.
    const std::pair<double, const char *> cases[] = {
        {0.000001, "0.000001"}, {-1.5e-7, "-0.00000015"}, {1234.5, "1234.5"}, {0, "0"},
        {1.5e20, "150000000000000000000"}, {1.23456789012345e-10, "0.000000000123456789012345"},
    };
    for (const auto &[value, text] : cases)
        EXPECT_EQ(TtvxXMLExport::DecimalText(value), QLatin1String(text)) << value;
}

TEST(XMLExport, DecimalsKeepTheDigitsOfTheirDouble)
{
    // A currency the cube holds as a double: its fewest digits that read back as that double.
    EXPECT_EQ(TtvxXMLExport::DecimalText(98765432109876.54), QStringLiteral("98765432109876.55"));
    EXPECT_EQ(StrToFloatDot(TtvxXMLExport::DecimalText(98765432109876.54)), 98765432109876.54);
    // The second argument sets the decimal separator.
    EXPECT_EQ(TtvxXMLExport::DecimalText(-1.5e-7, QLatin1Char(',')), QStringLiteral("-0,00000015"));
    EXPECT_EQ(TtvxXMLExport::DecimalText(1234.5, QLatin1Char(',')), QStringLiteral("1234,5"));
}

TEST(XMLExport, DecimalsAndIntegersComeWholeFromEveryRecordDialect)
{
    const char *whole[] = {"1234567890123456", "-0.000001", "123456789012.345678", "9223372036854775807",
                           "-9223372036854775808", "9007199254740993", "1.7976931348623157E308", "-1.7976931348623157E308"};
    for (TtvxXMLFormat format : {xfRowset, xfDataPacket, xfDataset}) {
        TtvxXMLExport filter{TtvxNoRegister{}};
        filter.SetXMLFormat(format);
        const QString xml = ExportFixture(filter, "extreme_values.csv");
        // The dataset dialect writes values as element text, while the others write them as quoted
        // attributes.
        const bool elements = format == xfDataset;
        for (const char *value : whole) {
            const QString text = QLatin1String(value);
            EXPECT_TRUE(xml.contains(elements ? QLatin1Char('>') + text + QLatin1Char('<')
                                              : QLatin1Char('"') + text + QLatin1Char('"')))
                << format << " " << value;
        }
        EXPECT_FALSE(xml.contains(QStringLiteral("E15"))) << format;
        EXPECT_FALSE(xml.contains(QStringLiteral("E-6"))) << format;
        // The currencies read back as the doubles the cube holds.
        const QRegularExpression money(elements ? QStringLiteral("<Money>([^<]*)<") : QStringLiteral(" Money=\"([^\"]*)\""));
        QList<double> got;
        for (auto it = money.globalMatch(xml); it.hasNext();)
            got << StrToFloatDot(it.next().captured(1));
        // Each Money value must read back as the double the cube holds.
        EXPECT_EQ(got, (QList<double>{98765432109876.54, -98765432109876.54, 0.0001})) << format;
    }
}

// The hooks repeat the fixture's records until the output is far larger than one write.
void ManyRecords(TtvxCustomExportFilter &AFilter, TtvxCube &ACube, int AFailAt)
{
    // The hooks cycle through the fixture's records: row r reads record r mod the record count.
    const int records = ACube.SourceHolder()->RecordsCount();
    // 5000 rows make output far larger than one write.
    AFilter.OnGetCubeRowCount = [](TObject *, int &v) { v = 5000; };
    AFilter.OnGetCubeRowIndex = [records, AFailAt](TObject *, int r, int &v) {
        // Reading row AFailAt throws, and -1 never matches, so that case never fails.
        if (r == AFailAt)
            throw Exception(QStringLiteral("read error"));
        v = r % records;
    };
}

TEST(XMLExport, RecordsReachTheCallersStreamWholeOrNotAtAll)
{
    TypedSales data;
    TtvxXMLExport filter{TtvxNoRegister{}};
    filter.SetXMLFormat(xfRowset);
    filter.SetCube(&data.Cube);
    TMemoryStream whole;
    filter.SetStream(&whole);
    ManyRecords(filter, data.Cube, -1);
    EXPECT_TRUE(filter.PerformExport());
    const QString xml = QString::fromUtf8(whole.Bytes());
    EXPECT_TRUE(xml.startsWith(QStringLiteral("<?xml"))) << xml.left(200).toStdString();
    EXPECT_TRUE(xml.endsWith(QStringLiteral("</rs:data></xml>"))) << xml.right(200).toStdString();
    // All 5000 rows arrive, between a complete prolog and closing tag.
    EXPECT_EQ(xml.count(QStringLiteral("<z:row ")), 5000);

    TMemoryStream failed;
    filter.SetStream(&failed);
    // Failing at row 4000 must leave the caller's stream untouched, so the output is held until
    // the export succeeds.
    ManyRecords(filter, data.Cube, 4000);
    EXPECT_THROW(filter.PerformExport(), Exception);
    EXPECT_EQ(failed.Size(), 0);
}

TEST(XMLExport, XMLAWithoutASliceWritesNothing)
{
    TypedSales data;
    TtvxXMLExport filter{TtvxNoRegister{}};
    TMemoryStream out;
    filter.SetStream(&out);
    filter.SetCube(&data.Cube);
    // XMLA is the default format. Without a slice it writes nothing and still reports success, and
    // the filter lists three format names.
    EXPECT_EQ(filter.XMLFormat(), xfXMLA);
    EXPECT_TRUE(filter.PerformExport());
    EXPECT_EQ(out.Size(), 0);
    EXPECT_EQ(filter.FormatNames().size(), 3);
}

TEST(XMLExport, DuplicateNamesGetANumber)
{
    TypedSales data;
    TtvxXMLExport filter{TtvxNoRegister{}};
    TMemoryStream out;
    filter.SetStream(&out);
    filter.SetXMLFormat(xfDataPacket);
    filter.SetCube(&data.Cube);
    // A copy of the first column is appended, so two columns share the name Region.
    filter.OnGetCubeColumns = [&](TObject *, TtvxCubeDataColumns *c) {
        c->Update(&data.Cube);
        const int n = c->Count();
        c->SetCount(n + 1);
        *c->GetAbsItem(n) = *c->GetAbsItem(0);
    };
    EXPECT_TRUE(filter.PerformExport());
    const QString xml = QString::fromUtf8(out.Bytes());
    EXPECT_TRUE(xml.contains(QStringLiteral("attrname=\"Region\""))) << xml.left(600).toStdString();
    // The second Region is given the suffix _2.
    EXPECT_TRUE(xml.contains(QStringLiteral("attrname=\"Region_2\"")));
    // The cube's "#Count" column is written as sysfield_Count.
    EXPECT_TRUE(xml.contains(QStringLiteral("attrname=\"sysfield_Count\"")));
}

} // namespace
