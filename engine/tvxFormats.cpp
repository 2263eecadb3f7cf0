/*
 * Turns values into display text and keeps the settings that control it. TtvxFormat joins a type
 * format (kind, format string, decimal separator) with a date-part format (display modes for
 * month, weekday, quarter and week number). The date-part format is either its own or one shared
 * through ShareDatePathFormat. Setter changes in a part fire that part's OnChange, and
 * TtvxFormat's constructor wires both of its own parts to its own OnChange. FormatData picks a
 * route by kind and falls back to plain text on failure; FormatDatePath names months and weekdays
 * from the locale tables. XML persistence writes both parts onto one item, storing enum values as
 * names.
 */
#include "engine/tvxFormats.h"

#include "engine/tvxCustomFormat.h"
#include "engine/tvxXml.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/FormatSettings.h"

// The text shown for any date-part format set to a custom mode; no custom date-part formatting is
// done here.
const char *const tvxCustomFormatNotAssigned = "Custom format not assigned";

namespace {

// Names for XML, indexed by enum value. NameOf reads entry N for value N, and EnumOf casts a found
// position back, so each list must stay in the order of its enum.
const std::initializer_list<const char *> KindNames = {"fkText", "fkNumeric", "fkDateTime", "fkBoolean",
                                                       "fkCustom"};
const std::initializer_list<const char *> QuarterNames = {"qdf_System", "qdf_Custom"};
const std::initializer_list<const char *> WeekDayNames = {"wddf_Long", "wddf_Short", "wddf_Custom"};
const std::initializer_list<const char *> WeekNumberNames = {"wndf_System", "wndf_Custom"};
const std::initializer_list<const char *> MonthNames = {"mdf_Long", "mdf_Short", "mdf_Custom"};

// Out-of-range values give an empty QString. With the five kind names, both -1 and 5 give an empty
// name rather than reading past the list.
QString NameOf(std::initializer_list<const char *> ANames, int AValue)
{
    return AValue >= 0 && AValue < int(ANames.size()) ? QString::fromLatin1(ANames.begin()[AValue]) : QString();
}

// A negative result from tvxEnumFromName becomes AInvalid; otherwise the position is cast straight
// to E.
template <class E> E EnumOf(const QString &AName, std::initializer_list<const char *> ANames, E AInvalid)
{
    const int i = tvxEnumFromName(AName, ANames);
    return i < 0 ? AInvalid : E(i);
}

// The default separator of a new type format, taken from the current FormatSettings at
// construction.
QString LocaleDecimalSeparator()
{
    return QString(FormatSettings().DecimalSeparator);
}

} // namespace

// Scans each % directive, skips flag, width and precision characters, and answers true at the
// first directive ending in d or u of either case. For example, "%.2f of %d" passes the f and then
// finds d, so it gives true, while "%5.2n" gives false. A trailing % breaks out with false. In
// "%%d" the second % ends the first directive, so the d is read as plain text and the result is
// false.
bool tvxIsIntegerFormat(const QString &AFormatStr)
{
    const int n = int(AFormatStr.size());
    int i = 0;
    while (i < n) {
        if (AFormatStr[i] != u'%') {
            ++i;
            continue;
        }
        ++i;
        while (i < n && (AFormatStr[i] == u'*' || AFormatStr[i] == u',' || AFormatStr[i] == u'-' ||
                         AFormatStr[i] == u'.' || AFormatStr[i] == u':' || AFormatStr[i].isDigit()))
            ++i;
        if (i >= n)
            break;
        const char16_t c = AFormatStr[i].unicode();
        if (c == u'd' || c == u'u' || c == u'D' || c == u'U')
            return true;
        // e f g m n p s x end the directive without deciding; anything else too.
        ++i;
    }
    return false;
}

// --- type format ---

TtvxTypeFormat::TtvxTypeFormat() : FDecimalSeparator(LocaleDecimalSeparator()) {}

// Fires OnChange only when a handler is set.
void TtvxTypeFormat::Changed()
{
    if (OnChange)
        OnChange(this);
}

// Each setter returns early on an equal value, so only real changes reach OnChange.
void TtvxTypeFormat::SetKind(TtvxFormatKind Value)
{
    if (FKind == Value)
        return;
    FKind = Value;
    Changed();
}

void TtvxTypeFormat::SetFormatStr(const QString &Value)
{
    if (FFormatStr == Value)
        return;
    FFormatStr = Value;
    Changed();
}

void TtvxTypeFormat::SetDecSeparator(const QString &Value)
{
    if (FDecimalSeparator == Value)
        return;
    FDecimalSeparator = Value;
    Changed();
}

// A null argument compares unequal.
bool TtvxTypeFormat::Equal(const TtvxTypeFormat *ATypeFormat) const
{
    return ATypeFormat && FKind == ATypeFormat->FKind && FFormatStr == ATypeFormat->FFormatStr &&
           FDecimalSeparator == ATypeFormat->FDecimalSeparator;
}

// Copies all three fields and fires Changed once, even when nothing differs. A source that is not
// a type format goes to TPersistent::Assign.
void TtvxTypeFormat::Assign(const TPersistent *Source)
{
    const auto *src = dynamic_cast<const TtvxTypeFormat *>(Source);
    if (!src) {
        TPersistent::Assign(Source);
        return;
    }
    FKind = src->FKind;
    FFormatStr = src->FFormatStr;
    FDecimalSeparator = src->FDecimalSeparator;
    Changed();
}

// A kind outside KindNames is written as an empty name.
void TtvxTypeFormat::ToXML(TtvxXMLItem *AItem) const
{
    AItem->SetProp(QStringLiteral("decimal_separator"), FDecimalSeparator);
    AItem->SetProp(QStringLiteral("format_str"), FFormatStr);
    AItem->SetProp(QStringLiteral("kind"), NameOf(KindNames, FKind));
}

// Overwrites all three fields from the item and then fires Changed; a kind name not in KindNames
// becomes fkInvalid.
void TtvxTypeFormat::FromXML(const TtvxXMLItem *AItem)
{
    FDecimalSeparator = AItem->GetProp(QStringLiteral("decimal_separator"));
    FFormatStr = AItem->GetProp(QStringLiteral("format_str"));
    FKind = EnumOf(AItem->GetProp(QStringLiteral("kind")), KindNames, fkInvalid);
    Changed();
}

// --- date-part format ---

void TtvxDatePathFormat::SetDefaults()
{
    FMonthDisplayFormat = mdf_Long;
    FWeekDayDisplayFormat = wddf_Long;
    FQuarterDisplayFormat = qdf_System;
    FWeekNumberDisplayFormat = wndf_System;
}

void TtvxDatePathFormat::Changed()
{
    if (OnChange)
        OnChange(this);
}

void TtvxDatePathFormat::SetQuarterDisplayFormat(TtvxQuarterDisplayFormat Value)
{
    if (FQuarterDisplayFormat == Value)
        return;
    FQuarterDisplayFormat = Value;
    Changed();
}

void TtvxDatePathFormat::SetWeekDayDisplayFormat(TtvxWeekDayDisplayFormat Value)
{
    if (FWeekDayDisplayFormat == Value)
        return;
    FWeekDayDisplayFormat = Value;
    Changed();
}

void TtvxDatePathFormat::SetWeekNumberDisplayFormat(TtvxWeekNumberDisplayFormat Value)
{
    if (FWeekNumberDisplayFormat == Value)
        return;
    FWeekNumberDisplayFormat = Value;
    Changed();
}

void TtvxDatePathFormat::SetMonthDisplayFormat(TtvxMonthDisplayFormat Value)
{
    if (FMonthDisplayFormat == Value)
        return;
    FMonthDisplayFormat = Value;
    Changed();
}

bool TtvxDatePathFormat::Equal(const TtvxDatePathFormat *AFormat) const
{
    return AFormat && FQuarterDisplayFormat == AFormat->FQuarterDisplayFormat &&
           FWeekDayDisplayFormat == AFormat->FWeekDayDisplayFormat &&
           FWeekNumberDisplayFormat == AFormat->FWeekNumberDisplayFormat &&
           FMonthDisplayFormat == AFormat->FMonthDisplayFormat;
}

// Copies all four modes and fires Changed once, even when nothing differs.
void TtvxDatePathFormat::Assign(const TPersistent *Source)
{
    const auto *src = dynamic_cast<const TtvxDatePathFormat *>(Source);
    if (!src) {
        TPersistent::Assign(Source);
        return;
    }
    FQuarterDisplayFormat = src->FQuarterDisplayFormat;
    FWeekDayDisplayFormat = src->FWeekDayDisplayFormat;
    FWeekNumberDisplayFormat = src->FWeekNumberDisplayFormat;
    FMonthDisplayFormat = src->FMonthDisplayFormat;
    Changed();
}

// Each mode goes under its own property name, beside the type format's properties on the same
// item.
void TtvxDatePathFormat::ToXML(TtvxXMLItem *AItem) const
{
    AItem->SetProp(QStringLiteral("QuarterDisplayFormat"), NameOf(QuarterNames, FQuarterDisplayFormat));
    AItem->SetProp(QStringLiteral("WeekDayDisplayFormat"), NameOf(WeekDayNames, FWeekDayDisplayFormat));
    AItem->SetProp(QStringLiteral("WeekNumberDisplayFormat"), NameOf(WeekNumberNames, FWeekNumberDisplayFormat));
    AItem->SetProp(QStringLiteral("MonthDisplayFormat"), NameOf(MonthNames, FMonthDisplayFormat));
}

// Unknown names become the matching _Invalid values. Unlike TtvxTypeFormat::FromXML, no Changed
// fires here.
void TtvxDatePathFormat::FromXML(const TtvxXMLItem *AItem)
{
    FQuarterDisplayFormat = EnumOf(AItem->GetProp(QStringLiteral("QuarterDisplayFormat")), QuarterNames, qdf_Invalid);
    FWeekDayDisplayFormat = EnumOf(AItem->GetProp(QStringLiteral("WeekDayDisplayFormat")), WeekDayNames, wddf_Invalid);
    FWeekNumberDisplayFormat =
        EnumOf(AItem->GetProp(QStringLiteral("WeekNumberDisplayFormat")), WeekNumberNames, wndf_Invalid);
    FMonthDisplayFormat = EnumOf(AItem->GetProp(QStringLiteral("MonthDisplayFormat")), MonthNames, mdf_Invalid);
}

// --- format ---

TtvxFormat::TtvxFormat()
    : FTypeFormat(std::make_unique<TtvxTypeFormat>()),
      FOwnDatePathFormat(std::make_unique<TtvxDatePathFormat>()),
      FDatePathFormat(FOwnDatePathFormat.get())
{
    // Both handlers relay to PartChanged. The date-part handler is set on the owned object, since
    // FDatePathFormat still points at it here. A format later passed to ShareDatePathFormat keeps
    // whatever handler it already has.
    FTypeFormat->OnChange = [this](TObject *) { PartChanged(); };
    FDatePathFormat->OnChange = [this](TObject *) { PartChanged(); };
}

TtvxFormat::TtvxFormat(TObject *AUniqueArray) : TtvxFormat()
{
    FUniqueArray = AUniqueArray;
}

TtvxFormat::~TtvxFormat() = default;

// Relays a part's change as a change of the whole format.
void TtvxFormat::PartChanged()
{
    if (OnChange)
        OnChange(this);
}

// A null argument returns to the owned date-part format, which lives as long as this object. A
// shared one is only pointed at, not owned.
void TtvxFormat::ShareDatePathFormat(TtvxDatePathFormat *AShared)
{
    FDatePathFormat = AShared ? AShared : FOwnDatePathFormat.get();
}

// Compares the date-part format in use, whether owned or shared.
bool TtvxFormat::Equal(const TtvxFormat *AFormat) const
{
    return AFormat && FTypeFormat->Equal(AFormat->FTypeFormat.get()) &&
           FDatePathFormat->Equal(AFormat->FDatePathFormat);
}

void TtvxFormat::Assign(const TPersistent *Source)
{
    const auto *src = dynamic_cast<const TtvxFormat *>(Source);
    if (!src) {
        TPersistent::Assign(Source);
        return;
    }
    FTypeFormat->Assign(src->FTypeFormat.get());
    // Copies into the date-part format in use. With a shared one, the copy changes it for every
    // format that shares it.
    FDatePathFormat->Assign(src->FDatePathFormat);
}

// A null value shows the null caption when ADataTypeProcessor is a TtvxNullCaptionSource, and an
// empty string otherwise. A text kind or a text value is shown as is. Other kinds are formatted
// through FormatStr.
QString TtvxFormat::FormatData(const Variant &AVarValue, const TObject *ADataTypeProcessor) const
{
    if (AVarValue.IsNull()) {
        const auto *source = dynamic_cast<const TtvxNullCaptionSource *>(ADataTypeProcessor);
        return source ? source->GetNullCaption() : QString();
    }
    const TtvxFormatKind kind = FTypeFormat->Kind();
    if (kind == fkText || AVarValue.IsText())
        return VarToStr(AVarValue);
    const QString &fmt = FTypeFormat->FormatStr();
    // Only Exception and std::exception are caught; any other exception leaves the method.
    try {
        switch (kind) {
        case fkNumeric: {
            // A leading # marks a picture format for FormatFloat.
            if (fmt.startsWith(u'#'))
                return FormatFloat(fmt, AVarValue.AsDouble());
            // The general form keeps 15 digits: a longer integer (a folio, a
            // key) would come out in exponent form and share its text with
            // its neighbours. Integers show whole.
            if (fmt == u"%g" && AVarValue.IsOrdinal() && AVarValue.VarType() != varBoolean)
                return QString::number(AVarValue.AsInt64());
            // A directive ending in d or u gets the value as an integer, and anything else as a
            // double. For example, "%5d" formats AsInteger and "%.2f" formats AsDouble.
            QString result = tvxIsIntegerFormat(fmt) ? Format(fmt, {Variant(AVarValue.AsInteger())})
                                                     : Format(fmt, {Variant(AVarValue.AsDouble())});
            // Only the decimal separator is swapped; a thousands separator equal to
            // the wanted decimal separator stays as it is.
            const QString &sep = FTypeFormat->DecSeparator();
            // The swap runs only for a one-character separator that differs from the locale's.
            // With a locale ',' and a wanted '.', "3,50" becomes "3.50". An empty or longer
            // separator leaves the text as formatted.
            const QChar localeSep = FormatSettings().DecimalSeparator;
            if (sep.size() == 1 && sep[0] != localeSep)
                result.replace(localeSep, sep[0]);
            return result;
        }
        case fkDateTime: return FormatDateTime(fmt, AVarValue.AsDateTime());
        case fkBoolean: {
            // FormatStr holds the false and true texts, split at the first comma, and VarSameValue
            // with true decides which is used. For example, "No,Yes" gives "Yes" for true and "No"
            // for false, with the true text cut at 255 characters. Without a comma, the whole
            // string is the true text and false shows empty.
            const int p = int(fmt.indexOf(u','));
            const bool isTrue = VarSameValue(AVarValue, Variant(true));
            if (p < 0)
                return isTrue ? fmt : QString();
            return isTrue ? fmt.mid(p + 1, 255) : fmt.left(p);
        }
        case fkCustom: {
            // Looks fmt up among the custom formats; when none matches, the value shows as plain
            // text.
            TtvxCustomFormats *formats = GetCustomFormats();
            const int index = formats->FindFormat(fmt);
            if (index >= 0)
                return formats->GetFormat(index)->FormatData(AVarValue, FTypeFormat->DecSeparator());
            return VarToStr(AVarValue);
        }
        default: return VarToStr(AVarValue);
        }
    } catch (const Exception &) {
    } catch (const std::exception &) {
    }
    // The fallback after a caught failure: plain text, or an empty string if even that throws.
    try {
        return VarToStr(AVarValue);
    } catch (...) {
        return QString();
    }
}

// Turns a date-part number into text by part type and the matching display mode. Custom modes give
// the fixed not-assigned text, and unlisted modes give an empty string.
QString TtvxFormat::FormatDatePath(quint16 AValue, TtvxDateType ADateType, bool ADateTimeConsts) const
{
    const TFormatSettings &fs = FormatSettings();
    switch (ADateType) {
    case odt_Month:
        // Months outside 1..12 give an empty string rather than indexing past the name tables.
        if (AValue < 1 || AValue > 12)
            return QString();
        switch (FDatePathFormat->MonthDisplayFormat()) {
        case mdf_Long: return fs.LongMonthNames[AValue - 1];
        case mdf_Short: return fs.ShortMonthNames[AValue - 1];
        case mdf_Custom: return QString::fromLatin1(tvxCustomFormatNotAssigned);
        default: return QString();
        }
    case odt_DayOfWeek: {
        // With ADateTimeConsts, Monday 1 becomes 1%7+1 = 2 and Sunday 7 becomes 0+1 = 1.
        int day = AValue;
        if (ADateTimeConsts) // 1 = Monday .. 7 = Sunday to 1 = Sunday .. 7 = Saturday
            day = day % 7 + 1;
        if (day < 1 || day > 7)
            return QString();
        switch (FDatePathFormat->WeekDayDisplayFormat()) {
        case wddf_Long: return fs.LongDayNames[day - 1];
        case wddf_Short: return fs.ShortDayNames[day - 1];
        case wddf_Custom: return QString::fromLatin1(tvxCustomFormatNotAssigned);
        default: return QString();
        }
    }
    case odt_Quarter:
        switch (FDatePathFormat->QuarterDisplayFormat()) {
        // The text comes from resources by key, so value 3 looks up "SQuarter_3"; the value is not
        // range-checked.
        case qdf_System: return GetResources()->Get(QStringLiteral("SQuarter_") + QString::number(AValue));
        case qdf_Custom: return QString::fromLatin1(tvxCustomFormatNotAssigned);
        default: return QString();
        }
    case odt_WeekNumber:
        switch (FDatePathFormat->WeekNumberDisplayFormat()) {
        // Week numbers up to 53 are shown as weeks of the previous year. Values from 100 to 199
        // lose the 100, so 105 shows "5". Values of 200 and above show "1 (Next Year)".
        case wndf_System:
            if (AValue <= 53)
                return QString::number(AValue) + QStringLiteral(" (Prev Year)");
            if (AValue < 200)
                return QString::number(AValue - 100);
            return QStringLiteral("1 (Next Year)");
        case wndf_Custom: return QString::fromLatin1(tvxCustomFormatNotAssigned);
        default: return QString();
        }
    // Any other date part is shown as its bare number.
    default: return QString::number(AValue);
    }
}

// The time-part type is ignored; every value is shown as its bare number.
QString TtvxFormat::FormatTimePath(quint16 AValue, TtvxTimeType ATimeType) const
{
    (void)ATimeType;
    return QString::number(AValue);
}

// Both parts write onto one item; the date-part one is whichever is in use.
void TtvxFormat::ToXML(TtvxXMLItem *AItem) const
{
    FTypeFormat->ToXML(AItem);
    FDatePathFormat->ToXML(AItem);
}

// Reads into the date-part format in use, so a shared one is overwritten as well.
void TtvxFormat::FromXML(const TtvxXMLItem *AItem)
{
    FTypeFormat->FromXML(AItem);
    FDatePathFormat->FromXML(AItem);
}
