/*
 * Converts Variant values between kinds. Each As* member switches on FType and reads the matching
 * field: FInt64 for integer kinds and Currency, FDouble for Double and Date, FSingle, FBoolean,
 * FString or FAnsi for texts, FBcd or FTimeStamp. It then builds the requested kind, often by
 * chaining others: AsInteger narrows AsInt64, AsCurrency and AsBcd fall back to AsDouble, and
 * AsType dispatches to them all. Texts are parsed by the lenient textToDouble under the current
 * format settings, with ANSI text passing through code page 1252 first. Failures throw
 * EVariantError: 'Could not convert' for an unusable kind or text, 'Variant overflow' for a value
 * out of range.
 */
#include "platform/rtl/Variant.h"

#include "platform/rtl/Cp1252.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/FormatDigits.h"
#include "platform/rtl/FormatSettings.h"

#include <cmath>
#include <limits>

// --- helpers ---

namespace {

[[noreturn]] void castError(::VarType from, ::VarType to)
{
    throw EVariantError(QStringLiteral("Could not convert variant of type (%1) into type (%2)")
                            .arg(VarTypeName(from), VarTypeName(to)));
}

[[noreturn]] void overflowError()
{
    throw EVariantError(QStringLiteral("Variant overflow"));
}

// Reads a number the lenient way variant conversions do: blanks around, a sign,
// the settings' decimal separator or ".", thousands separators in the integer
// part, an exponent.
bool textToDouble(const QString &text, double &value)
{
    const TFormatSettings &fs = FormatSettings();
    const QString s = text.trimmed();
    if (s.isEmpty())
        return false;
    QChar dec = fs.DecimalSeparator;
    QChar thousands = fs.ThousandSeparator;
    // When the settings' separator is not '.' and is absent from the text, and the text has
    // exactly one '.', that '.' becomes the decimal: with ',' settings, '1.5' reads 1.5. A
    // thousands separator equal to the chosen decimal is dropped.
    if (!s.contains(dec) && dec != QLatin1Char('.') && s.count(QLatin1Char('.')) == 1) {
        dec = QLatin1Char('.');
        if (thousands == dec)
            thousands = QChar();
    }
    if (thousands == dec)
        thousands = QChar();
    QByteArray plain;
    plain.reserve(s.size());
    qsizetype i = 0;
    // One leading sign is copied; a second sign ends the scan with no digits, so '-+1' fails.
    if (s.at(i) == QLatin1Char('+') || s.at(i) == QLatin1Char('-'))
        plain += char(s.at(i++).unicode());
    int digits = 0;
    bool sawDecimal = false;
    for (; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            plain += char(c.unicode());
            ++digits;
        } else if (c == dec && !sawDecimal) {
            plain += '.';
            sawDecimal = true;
        } else if (!thousands.isNull() && c == thousands && !sawDecimal && digits > 0) {
            continue;
        } else {
            break;
        }
    }
    if (digits == 0)
        return false;
    if (!AppendExponent(s, i, plain))
        return false;
    // After any exponent the whole trimmed text must be consumed, so '12abc' fails.
    if (i != s.size())
        return false;
    bool ok = false;
    value = QLocale::c().toDouble(QLatin1String(plain), &ok);
    // Infinite results are refused as unreadable.
    return ok && std::isfinite(value);
}

bool textToInt64(const QString &text, qint64 &value)
{
    // Plain integer text is tried first so values beyond double precision keep every digit;
    // otherwise '2.5' takes the double path and rounds to 2.
    if (TryStrToInt64(text, value))
        return true;
    double d;
    if (!textToDouble(text, d))
        return false;
    d = std::nearbyint(d);
    // Bounds are -2^63 inclusive and 2^63 exclusive, the exact qint64 range as doubles.
    if (d < -9223372036854775808.0 || d >= 9223372036854775808.0)
        return false;
    value = qint64(d);
    return true;
}

qint64 roundToInt64(double d)
{
    // Classic variant conversions round half to even.
    const double r = std::nearbyint(d);
    // Written as a negated range test so NaN also fails and raises overflow.
    if (!(r >= -9223372036854775808.0 && r < 9223372036854775808.0))
        overflowError();
    return qint64(r);
}

qint64 doubleToCurrency(double d)
{
    // Scaling comes before rounding: 1.23456 becomes 12345.6 and is stored as 12346, i.e. 1.2346.
    const double scaled = std::nearbyint(d * 10000.0);
    if (!(scaled >= -9223372036854775808.0 && scaled < 9223372036854775808.0))
        overflowError();
    return qint64(scaled);
}

// The value itself when it lies in [lo, hi], else "Variant overflow".
qint64 checkedRange(qint64 v, qint64 lo, qint64 hi)
{
    if (v < lo || v > hi)
        overflowError();
    return v;
}

} // namespace

// --- conversions ---

qint64 Variant::AsInt64() const
{
    switch (FType) {
    case varEmpty: return 0;
    case varSmallint: case varInteger: case varShortInt: case varByte: case varWord:
    case varLongWord: case varInt64:
        return FInt64;
    case varBoolean: return FBoolean ? -1 : 0;
    case varSingle: return roundToInt64(FSingle);
    case varDouble: case varDate: return roundToInt64(FDouble);
    // Currency rounds to whole units half to even: 25000 (2.5) gives 2, 35000 (3.5) gives 4.
    case varCurrency: return roundToInt64(double(FInt64) / 10000.0);
    case varOleStr: case varString: {
        qint64 v;
        // Unreadable text is a conversion error, not an overflow.
        if (!textToInt64(AsString(), v))
            castError(FType, varInt64);
        return v;
    }
    case varSQLTimeStamp: return roundToInt64(AsDouble());
    case varFMTBcd: {
        qint64 v;
        if (!BcdToInt64(*FBcd, v))
            overflowError();
        return v;
    }
    default:
        castError(FType, varInt64);
    }
}

qint32 Variant::AsInteger() const
{
    switch (FType) {
    case varSmallint: case varInteger: case varShortInt: case varByte: case varWord:
    case varLongWord: case varInt64: case varSingle: case varDouble: case varDate: case varCurrency:
    case varFMTBcd: case varEmpty: case varBoolean: case varSQLTimeStamp:
        // Every non-text kind is narrowed through AsInt64, so LongWord 3000000000 or Double 2.5e9
        // raise overflow rather than wrap.
        return qint32(checkedRange(AsInt64(), std::numeric_limits<qint32>::min(),
                                   std::numeric_limits<qint32>::max()));
    case varOleStr: case varString: {
        qint64 v;
        if (!textToInt64(AsString(), v))
            castError(FType, varInteger);
        return qint32(checkedRange(v, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()));
    }
    default:
        castError(FType, varInteger);
    }
}

double Variant::AsDouble() const
{
    switch (FType) {
    case varEmpty: return 0.0;
    case varSmallint: case varInteger: case varShortInt: case varByte: case varWord:
    case varLongWord: case varInt64:
        return double(FInt64);
    case varBoolean: return FBoolean ? -1.0 : 0.0;
    case varSingle: return double(FSingle);
    case varDouble: case varDate: return FDouble;
    case varCurrency: return double(FInt64) / 10000.0;
    case varOleStr: case varString: {
        double v;
        // ANSI text is widened from code page 1252 before parsing.
        if (!textToDouble(FType == varOleStr ? FString : Cp1252ToUnicode(FAnsi), v))
            castError(FType, varDouble);
        return v;
    }
    case varFMTBcd: return BcdToDouble(*FBcd);
    case varSQLTimeStamp: {
        TDateTime v;
        if (!TrySQLTimeStampToDateTime(FTimeStamp, v))
            castError(FType, varDouble);
        return v;
    }
    default:
        castError(FType, varDouble);
    }
}

bool Variant::AsBoolean() const
{
    switch (FType) {
    case varEmpty: return false;
    case varBoolean: return FBoolean;
    case varSmallint: case varInteger: case varShortInt: case varByte: case varWord:
    case varLongWord: case varInt64: case varCurrency:
        return FInt64 != 0;
    case varSingle: return FSingle != 0.0f;
    case varDouble: case varDate: return FDouble != 0.0;
    case varFMTBcd: return !BcdIsZero(*FBcd);
    // A time stamp is true unless its date-time value is 0, day 0 at midnight.
    case varSQLTimeStamp: return AsDouble() != 0.0;
    case varOleStr: case varString: {
        const QString s = AsString().trimmed();
        // 'True' and 'False' match case-insensitively after trimming; other text must be a number,
        // nonzero meaning true, so '0.0' is false and 'yes' is a conversion error.
        if (s.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
            return true;
        if (s.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
            return false;
        double v;
        if (!textToDouble(s, v))
            castError(FType, varBoolean);
        return v != 0.0;
    }
    default:
        castError(FType, varBoolean);
    }
}

QString Variant::AsString() const
{
    switch (FType) {
    case varEmpty: return QString();
    case varOleStr: return FString;
    case varString: return Cp1252ToUnicode(FAnsi);
    case varSmallint: case varInteger: case varShortInt: case varByte: case varWord:
    case varLongWord: case varInt64:
        return QString::number(FInt64);
    case varBoolean: return FBoolean ? QStringLiteral("True") : QStringLiteral("False");
    // Single is formatted in general format with precision 7.
    case varSingle: return FloatToStrF(double(FSingle), ffGeneral, 7, 0);
    case varDouble: return FloatToStr(FDouble);
    case varCurrency: return CurrToStr(FInt64);
    case varDate:
        // A time alone (day 0, 1899-12-30) shows no date.
        return DateTimeToTimeStamp(FDouble).Date == DateDelta ? TimeToStr(FDouble) : DateTimeToStr(FDouble);
    case varFMTBcd: return BcdToStr(*FBcd);
    case varSQLTimeStamp: return DateTimeToStr(AsDateTime());
    default:
        castError(FType, varOleStr);
    }
}

QByteArray Variant::AsAnsiString() const
{
    // ANSI text is returned as stored, skipping a round trip through Unicode.
    if (FType == varString)
        return FAnsi;
    // Null and Error are refused; every other kind goes through AsString and then to code page
    // 1252.
    if (FType == varNull || FType == varError)
        castError(FType, varString);
    return UnicodeToCp1252(AsString());
}

TDateTime Variant::AsDateTime() const
{
    switch (FType) {
    case varOleStr: case varString: {
        const QString s = AsString();
        TDateTime v;
        // Text is read as a date-time first and only then as a plain number, which becomes the day
        // count.
        if (TryStrToDateTime(s, v))
            return v;
        double d;
        if (textToDouble(s, d))
            return d;
        castError(FType, varDate);
    }
    case varSQLTimeStamp: {
        TDateTime v;
        if (!TrySQLTimeStampToDateTime(FTimeStamp, v))
            castError(FType, varDate);
        return v;
    }
    case varNull: case varError:
        castError(FType, varDate);
    default:
        // Other kinds use their numeric value as the date-time, so Empty gives day 0 and True day
        // -1.
        return AsDouble();
    }
}

qint64 Variant::AsCurrency() const
{
    switch (FType) {
    case varEmpty: return 0;
    case varCurrency: return FInt64;
    case varSmallint: case varInteger: case varShortInt: case varByte: case varWord:
    case varLongWord: case varInt64: {
        // Integers are scaled by 10000 only within plus or minus 922337203685477, so the product
        // stays inside 64 bits.
        if (FInt64 > std::numeric_limits<qint64>::max() / 10000 || FInt64 < std::numeric_limits<qint64>::min() / 10000)
            overflowError();
        return FInt64 * 10000;
    }
    case varBoolean: return FBoolean ? -10000 : 0;
    case varFMTBcd: {
        // Exact: through the decimal digits rounded to four places.
        TBcd rounded;
        if (!NormalizeBcd(*FBcd, rounded, 64, 4))
            overflowError();
        // The four-place result is turned into text with its point removed, and the digits are
        // read as a count of ten-thousandths.
        const QString digits = BcdToStrDot(rounded).remove(QLatin1Char('.'));
        bool ok = false;
        const qint64 v = digits.toLongLong(&ok);
        if (!ok)
            overflowError();
        return v;
    }
    case varOleStr: case varString: {
        qint64 v;
        // Currency text is tried exactly first; otherwise any lenient number is scaled and
        // rounded.
        if (TryStrToCurr(AsString(), v))
            return v;
        double d;
        if (!textToDouble(AsString(), d))
            castError(FType, varCurrency);
        return doubleToCurrency(d);
    }
    case varNull: case varError:
        castError(FType, varCurrency);
    default:
        // Remaining kinds (Single, Double, Date, time stamps) go through AsDouble and
        // doubleToCurrency.
        return doubleToCurrency(AsDouble());
    }
}

TBcd Variant::AsBcd() const
{
    switch (FType) {
    case varFMTBcd: return *FBcd;
    case varEmpty: return BcdFromInt64(0);
    case varSmallint: case varInteger: case varShortInt: case varByte: case varWord:
    case varLongWord: case varInt64: case varBoolean:
        return BcdFromInt64(AsInt64());
    case varCurrency: {
        TBcd b = BcdFromInt64(FInt64);
        TBcd scaled;
        // The scaled integer with its last four digits as decimals.
        QString text = BcdToStrDot(b);
        const bool negative = text.startsWith(QLatin1Char('-'));
        if (negative)
            text.remove(0, 1);
        // The point goes four digits from the right after padding: -123 gives '123', padded to
        // '00123', pointed as '0.0123' and signed '-0.0123'; 25000 gives '2.5000'.
        text = text.rightJustified(5, QLatin1Char('0'));
        text.insert(text.size() - 4, QLatin1Char('.'));
        if (negative)
            text.prepend(QLatin1Char('-'));
        if (!TryStrToBcd(text, scaled))
            overflowError();
        return NormalizeBcd(scaled);
    }
    case varOleStr: case varString: {
        TBcd b;
        // Exact decimal text first; otherwise a lenient number through double.
        if (TryStrToBcd(AsString(), b))
            return b;
        double d;
        if (!textToDouble(AsString(), d) || !TryDoubleToBcd(d, b))
            castError(FType, varFMTBcd);
        return b;
    }
    // Time stamps have no BCD conversion here and are refused, as are Null and Error.
    case varNull: case varError: case varSQLTimeStamp:
        castError(FType, varFMTBcd);
    default: {
        TBcd b;
        if (!TryDoubleToBcd(AsDouble(), b))
            castError(FType, varFMTBcd);
        return b;
    }
    }
}

TSQLTimeStamp Variant::AsSQLTimeStamp() const
{
    if (FType == varSQLTimeStamp)
        return FTimeStamp;
    // BCD is refused; Empty, numbers and texts become time stamps through their date-time value.
    if (FType == varNull || FType == varError || FType == varFMTBcd)
        castError(FType, varSQLTimeStamp);
    return DateTimeToSQLTimeStamp(AsDateTime());
}

Variant Variant::AsType(::VarType target) const
{
    // The same kind returns a copy unchanged; Empty and Null targets succeed from any source,
    // Error included.
    if (target == FType)
        return *this;
    if (target == varEmpty)
        return Variant();
    if (target == varNull)
        return Null();
    if (FType == varNull || FType == varError)
        castError(FType, target);
    switch (target) {
    // Narrow integer targets pass through AsInteger and then their own range: 300 to Byte raises
    // overflow, as does -1 to Word.
    case varSmallint: return FromSmallint(qint16(checkedRange(AsInteger(), -32768, 32767)));
    case varInteger: return Variant(int(AsInteger()));
    case varShortInt: return FromShortInt(qint8(checkedRange(AsInteger(), -128, 127)));
    case varByte: return FromByte(quint8(checkedRange(AsInteger(), 0, 255)));
    case varWord: return FromWord(quint16(checkedRange(AsInteger(), 0, 65535)));
    // LongWord goes through AsInt64 so values from 2^31 to 2^32 - 1 are accepted.
    case varLongWord: return FromLongWord(quint32(checkedRange(AsInt64(), 0, 0xFFFFFFFFLL)));
    case varInt64: return FromInt64(AsInt64());
    case varSingle: {
        const double d = AsDouble();
        // Doubles beyond the float range raise overflow instead of becoming infinite.
        if (std::fabs(d) > double(std::numeric_limits<float>::max()))
            overflowError();
        return Variant(float(d));
    }
    case varDouble: return Variant(AsDouble());
    case varCurrency: return FromCurrency(AsCurrency());
    case varDate: return FromDateTime(AsDateTime());
    case varBoolean: return Variant(AsBoolean());
    case varOleStr: return Variant(AsString());
    case varString: return Variant(AsAnsiString());
    case varFMTBcd: return Variant(AsBcd());
    case varSQLTimeStamp: return Variant(AsSQLTimeStamp());
    default:
        castError(FType, target);
    }
}

QString VarToStr(const Variant &v)
{
    // Null gives an empty string instead of a conversion error.
    return v.IsNull() ? QString() : v.AsString();
}

QString VarToStrDef(const Variant &v, const QString &nullText)
{
    // Null gives the caller's text; other values convert as AsString does.
    return v.IsNull() ? nullText : v.AsString();
}

TDateTime VarToDateTime(const Variant &v)
{
    return v.AsDateTime();
}
