/*
 * Checks how TtvxFormat turns values into text: by format kind and format string under a pinned
 * Spanish (Mexico) locale, with the decimal separator, Null captions and the global custom-format
 * registry. It also covers integer-format detection, captions for date and time parts, XML
 * attribute text and its reading back, change events on copies, and the shared default-settings
 * store. Most tests format through Show, which builds a fresh TtvxFormat for each call.
 */
#include "engine/tvxCustomFormat.h"
#include "engine/tvxDefaultSettings.h"
#include "engine/tvxFormats.h"
#include "engine/tvxXml.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/FormatSettings.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace {

class FormatTest : public ::testing::Test {
protected:
    // SetUp and TearDown both pin es-MX, so a test that switches locale, such as the Spain case,
    // does not leak into the next test.
    void SetUp() override { SetFormatSettingsFromLocale(QLocale(QLocale::Spanish, QLocale::Mexico)); }
    void TearDown() override { SetFormatSettingsFromLocale(QLocale(QLocale::Spanish, QLocale::Mexico)); }

    // Sets kind, format string and decimal separator on the type part, then formats one value; the
    // separator defaults to ".".
    QString Show(TtvxFormatKind kind, const QString &formatStr, const Variant &value, const QString &sep = ".")
    {
        TtvxFormat format;
        format.TypeFormat()->SetKind(kind);
        format.TypeFormat()->SetFormatStr(formatStr);
        format.TypeFormat()->SetDecSeparator(sep);
        return format.FormatData(value);
    }
};

// Supplies the caption FormatData shows for Null when this object is passed as its second
// argument.
class NullCaption : public TObject, public TtvxNullCaptionSource {
public:
    QString GetNullCaption() const override { return QStringLiteral("(vacío)"); }
};

// Custom-format callback; it receives the separator of the formatting TtvxTypeFormat, so 5 with
// "|" gives "5|%".
QString Percentish(const Variant &value, const QString &sep)
{
    return VarToStr(value) + sep + QStringLiteral("%");
}

const Variant Date1 = Variant::FromDateTime(44371.0); // 24.06.2021

} // namespace

TEST_F(FormatTest, ValuesUnderPinnedLocale)
{
    // One row per case. Rows that can't be formatted fall back to the value's plain text: a
    // float-only conversion such as %x, text values, fkText, fkInvalid and unregistered custom
    // names. A one-part boolean string shows "" for false. An empty Variant formats as 0.00, while
    // Null formats differently.
    struct {
        TtvxFormatKind kind;
        const char *formatStr;
        Variant value;
        const char *expected;
    } cases[] = {
        {fkNumeric, "%2.2n", Variant(1234.5), "1,234.50"},
        {fkNumeric, "#,##0.00", Variant(1234.5), "1,234.50"},
        {fkNumeric, "%2.2m", Variant(1234.5), "$1,234.50"},
        {fkNumeric, "%g", Variant(0.5), "0.5"},
        // Integers show whole in the general form, past its 15 digits too.
        {fkNumeric, "%g", Variant::FromInt64(1234567890123456), "1234567890123456"},
        {fkNumeric, "%g", Variant::FromInt64(-1234567890123457), "-1234567890123457"},
        {fkNumeric, "%g", Variant::FromInt64(922337203685477580), "922337203685477580"},
        {fkNumeric, "%g", Variant(qint32(42)), "42"},
        {fkNumeric, "%d", Variant(7.0), "7"},
        {fkNumeric, "%x", Variant(255), "255"},              // takes a float argument: plain text
        {fkNumeric, "%2.2n", Variant("abc"), "abc"},          // text values stay as they are
        {fkText, "%2.2n", Variant(1234.5), "1234.5"},
        {fkDateTime, "dd/mm/yyyy", Date1, "24/06/2021"},
        {fkBoolean, "No,Yes", Variant(true), "Yes"},
        {fkBoolean, "No,Yes", Variant(false), "No"},
        {fkBoolean, "Yes", Variant(true), "Yes"},
        {fkBoolean, "Yes", Variant(false), ""},
        {fkCustom, "NotRegistered", Variant(12), "12"},
        {fkInvalid, "%2.2n", Variant(1234.5), "1234.5"},
        {fkNumeric, "%2.2n", Variant(), "0.00"},              // an empty value is not Null
    };
    // Each row uses the default "." separator; the format string is streamed out to identify a
    // failing row.
    for (const auto &c : cases)
        EXPECT_EQ(Show(c.kind, c.formatStr, c.value), QString::fromUtf8(c.expected)) << c.formatStr;
}

TEST_F(FormatTest, CommaDecimalLocaleSwapsOnlyTheDecimalSeparator)
{
    // Under es-ES the locale supplies "." for thousands. The format's own DecSeparator picks the
    // decimal mark, and a separator that is not one character falls back to the locale's ",".
    SetFormatSettingsFromLocale(QLocale(QLocale::Spanish, QLocale::Spain));
    ASSERT_EQ(FormatSettings().DecimalSeparator, u',');
    ASSERT_EQ(FormatSettings().ThousandSeparator, u'.');
    EXPECT_EQ(Show(fkNumeric, "%2.2n", Variant(1234.5), "."), "1.234.50");
    EXPECT_EQ(Show(fkNumeric, "%2.2n", Variant(1234.5), ","), "1.234,50");
    EXPECT_EQ(Show(fkNumeric, "%2.2n", Variant(1234.5), ".."), "1.234,50"); // not one character
    TtvxTypeFormat fresh;
    // A new type format takes the locale's decimal separator.
    EXPECT_EQ(fresh.DecSeparator(), ",");
}

TEST_F(FormatTest, NullShowsTheProcessorsCaption)
{
    TtvxFormat format;
    NullCaption processor;
    // Without a caption source, Null formats as an empty string.
    EXPECT_EQ(format.FormatData(Variant::Null(), &processor), QString::fromUtf8("(vacío)"));
    EXPECT_EQ(format.FormatData(Variant::Null()), QString());
}

TEST_F(FormatTest, CustomFormatsAreFoundByExactName)
{
    TtvxCustomFormats *formats = GetCustomFormats();
    // Adding an existing name replaces that entry and returns its old index. Lookup is exact, so
    // "pct" and "PCT" are not found, and "PCT" falls back to plain text. The registry is global,
    // so "Pct" stays registered.
    const int index = formats->AddFormat("Pct", "Porcentaje", ",", Percentish);
    EXPECT_EQ(formats->AddFormat("Pct", "Porcentaje 2", ";", Percentish), index);
    EXPECT_EQ(formats->GetFormat(index)->Caption(), "Porcentaje 2");
    EXPECT_EQ(formats->FindFormat("pct"), -1);
    EXPECT_EQ(Show(fkCustom, "Pct", Variant(5), "|"), "5|%"); // the format's separator, not the entry's
    EXPECT_EQ(Show(fkCustom, "PCT", Variant(5)), "5");
}

TEST_F(FormatTest, IntegerFormatTest)
{
    struct {
        const char *formatStr;
        bool integer;
    } cases[] = {{"%d", true}, {"%5.2d", true}, {"x %-*U", true}, {"%g", false}, {"%2.2n", false},
                 {"%s %d", true}, {"%x", false}, {"plain", false}, {"%", false}};
    for (const auto &c : cases)
        EXPECT_EQ(tvxIsIntegerFormat(c.formatStr), c.integer) << c.formatStr;
}

TEST_F(FormatTest, DateParts)
{
    TtvxFormat format;
    const TFormatSettings &fs = FormatSettings();
    struct {
        quint16 value;
        TtvxDateType type;
        bool iso;
        QString expected;
    } cases[] = {
        {52, odt_WeekNumber, false, "52 (Prev Year)"},
        {105, odt_WeekNumber, false, "5"},
        {200, odt_WeekNumber, false, "1 (Next Year)"},
        {2, odt_Quarter, false, QString::fromUtf8("Cuatrimestre 2")},
        {6, odt_Month, false, fs.LongMonthNames[5]},
        {13, odt_Month, false, QString()},
        {7, odt_DayOfWeek, true, fs.LongDayNames[0]},  // Sunday
        {1, odt_DayOfWeek, true, fs.LongDayNames[1]},  // Monday
        {1, odt_DayOfWeek, false, fs.LongDayNames[0]}, // Sunday in the locale's numbering
        {2021, odt_Year, false, "2021"},
        {175, odt_DayOfYear, false, "175"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(format.FormatDatePath(c.value, c.type, c.iso), c.expected) << c.value;

    // Short month names follow mdf_Short. Custom month and quarter formats with no handler
    // assigned give a fixed placeholder text.
    format.DatePathFormat()->SetMonthDisplayFormat(mdf_Short);
    EXPECT_EQ(format.FormatDatePath(6, odt_Month, false), fs.ShortMonthNames[5]);
    format.DatePathFormat()->SetMonthDisplayFormat(mdf_Custom);
    format.DatePathFormat()->SetQuarterDisplayFormat(qdf_Custom);
    EXPECT_EQ(format.FormatDatePath(6, odt_Month, false), "Custom format not assigned");
    EXPECT_EQ(format.FormatDatePath(2, odt_Quarter, false), "Custom format not assigned");
    EXPECT_EQ(format.FormatTimePath(59, ott_Minute), "59");
}

TEST_F(FormatTest, XmlAttributesInOrderAndBack)
{
    TtvxFormat format;
    format.TypeFormat()->SetKind(fkNumeric);
    format.TypeFormat()->SetFormatStr("%2.2n");
    format.TypeFormat()->SetDecSeparator(".");
    format.DatePathFormat()->SetWeekDayDisplayFormat(wddf_Short);
    TtvxXMLItem item;
    format.ToXML(&item);
    // The type part writes its attributes first, then the date part writes its four display
    // formats, in the fixed order shown.
    EXPECT_EQ(item.Text(), "decimal_separator=\".\" format_str=\"%2.2n\" kind=\"fkNumeric\" "
                           "QuarterDisplayFormat=\"qdf_System\" WeekDayDisplayFormat=\"wddf_Short\" "
                           "WeekNumberDisplayFormat=\"wndf_System\" MonthDisplayFormat=\"mdf_Long\"");
    TtvxFormat back;
    int typeChanges = 0, formatChanges = 0;
    back.TypeFormat()->OnChange = [&](TObject *) { ++typeChanges; };
    back.OnChange = [&](TObject *) { ++formatChanges; };
    // Reading everything back raises the type part's OnChange once and yields a format Equal to
    // the source; Equal(nullptr) is false.
    back.FromXML(&item);
    EXPECT_EQ(typeChanges, 1);
    EXPECT_TRUE(back.Equal(&format));
    EXPECT_FALSE(back.Equal(nullptr));
}

TEST_F(FormatTest, UnknownNamesReadAsInvalidValues)
{
    TtvxXMLItem item;
    // Unknown enum names read as the Invalid value, and an absent attribute does so too, as with
    // the week-day format and an empty separator. Known names match without case. Invalid settings
    // then give plain text for values and empty captions for date parts.
    item.SetText("kind=\"fkRoman\" MonthDisplayFormat=\"mdf_Huge\" QuarterDisplayFormat=\"qdf_custom\"");
    TtvxFormat format;
    format.FromXML(&item);
    EXPECT_EQ(format.TypeFormat()->Kind(), fkInvalid);
    EXPECT_EQ(format.TypeFormat()->DecSeparator(), QString());
    EXPECT_EQ(format.DatePathFormat()->MonthDisplayFormat(), mdf_Invalid);
    EXPECT_EQ(format.DatePathFormat()->QuarterDisplayFormat(), qdf_Custom); // names ignore case
    EXPECT_EQ(format.DatePathFormat()->WeekDayDisplayFormat(), wddf_Invalid);
    EXPECT_EQ(format.FormatData(Variant(1234.5)), "1234.5");
    EXPECT_EQ(format.FormatDatePath(6, odt_Month, false), QString());
    EXPECT_EQ(format.FormatDatePath(3, odt_DayOfWeek, false), QString());
    EXPECT_EQ(format.FormatDatePath(3, odt_WeekNumber, false), QString());
}

TEST_F(FormatTest, CopyingAndChangeEvents)
{
    TtvxFormat a, b;
    int changes = 0;
    b.OnChange = [&](TObject *sender) {
        EXPECT_EQ(sender, &b);
        ++changes;
    };
    a.TypeFormat()->SetKind(fkBoolean);
    a.TypeFormat()->SetFormatStr("No,Si");
    a.DatePathFormat()->SetMonthDisplayFormat(mdf_Short);
    // Assign copies both parts and raises b.OnChange once per part, with b as sender. Setting an
    // equal format string afterwards raises nothing.
    b.Assign(&a);
    EXPECT_EQ(changes, 2); // one per part
    EXPECT_TRUE(b.Equal(&a));
    b.TypeFormat()->SetFormatStr("No,Si");
    EXPECT_EQ(changes, 2);
    TtvxTypeFormat t;
    // A type format refuses to be assigned from a date-part format.
    EXPECT_THROW(t.Assign(a.DatePathFormat()), EAssignError);
}

TEST(DefaultSettings, StoreDefaultsAndSharedComponents)
{
    SetFormatSettingsFromLocale(QLocale(QLocale::Spanish, QLocale::Mexico));
    TtvxDefaultSettingsStore *store = GetDefaultSettings();
    // The store is global, so SetDefaults resets any changes made by earlier tests before the
    // checks.
    store->SetDefaults();
    EXPECT_EQ(store->RowHeight(), 18);
    EXPECT_EQ(store->ColWidth(), 100);
    TtvxDefaultFormat *f = store->Format();
    EXPECT_EQ(f->IntegerFormat()->FormatStr(), "%g");
    EXPECT_EQ(f->TimeFormat()->FormatStr(), FormatSettings().ShortTimeFormat);
    EXPECT_EQ(f->DateFormat()->FormatStr(), FormatSettings().ShortDateFormat);
    EXPECT_EQ(f->BooleanFormat()->FormatStr(), "False,True");
    EXPECT_EQ(f->BooleanFormat()->Kind(), fkBoolean);
    EXPECT_EQ(f->TextFormat()->Kind(), fkText);
    EXPECT_EQ(f->CurrencyFormat()->FormatStr(), "%2.2m");
    EXPECT_EQ(store->SliceSettings()->XAxisSettings()->GrandTotalPosition(), tvtp_Before);

    struct {
        TtvxDataType type;
        TtvxFormat *format;
    } byType[] = {{tvdt_Word, f->FormatOfIntegers()},   {tvdt_LargeInteger, f->FormatOfIntegers()},
                  {tvdt_DateTime, f->FormatOfDateTimes()}, {tvdt_Date, f->FormatOfDates()},
                  {tvdt_Time, f->FormatOfTimes()},       {tvdt_BCD, f->FormatOfFloats()},
                  {tvdt_Currency, f->FormatOfCurrency()}, {tvdt_Boolean, f->FormatOfBooleans()},
                  {tvdt_TimeStamp, f->FormatOfTexts()},  {tvdt_Error, f->FormatOfTexts()}};
    for (const auto &c : byType)
        EXPECT_EQ(f->DefaultFormatByType(c.type), c.format) << int(c.type);

    // The nine formats share one date-part format.
    f->DatePathFormat()->SetMonthDisplayFormat(mdf_Short);
    EXPECT_EQ(f->FormatOfDates()->DatePathFormat()->MonthDisplayFormat(), mdf_Short);
    EXPECT_EQ(f->FormatOfPercents()->DatePathFormat(), f->DatePathFormat());

    TtvxDefaultSettings one, two;
    one.SetColWidth(140);
    // TtvxDefaultSettings instances share their values, so a width set on one is read from the
    // other, and SetDefaults on either resets both.
    EXPECT_EQ(two.ColWidth(), 140);
    EXPECT_EQ(one.Version(), "2.1.1");
    two.SetDefaults();
    EXPECT_EQ(one.ColWidth(), 100);
    EXPECT_EQ(f->DatePathFormat()->MonthDisplayFormat(), mdf_Short); // the date-part format keeps its values
    // Restores the shared date-part format, which SetDefaults on the settings leaves untouched, so
    // later tests see defaults.
    f->DatePathFormat()->SetDefaults();
}
