/*
 * Turns the current row's value of a lookup query's column into the text the list shows and the
 * value the query is sent, and names the server type that sent value is cast to. LookupServerType
 * decides the path: a column it gives a type for is converted per field type in LookupValue, and
 * one it leaves empty goes as text. For such text, LookupTextType works out the VARCHAR or byte
 * type from the sent value and the database's character set.
 */
#include "custom/LookupValues.h"

#include "custom/ParameterTypes.h"

#include "platform/firebird/FbQuery.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/FormatSettings.h"

namespace {

// "hh:mm:ss", and the decimals of the second when there are any: three, or
// four when the server's ten-thousandths hold one.
QString timeText(const QTime &ATime, int AFraction)
{
    QString text = ATime.toString(QStringLiteral("hh:mm:ss"));
    // AFraction is in ten-thousandths of a second: 3215 gives ".3215", 3210 gives ".321", 70 gives
    // ".007", and 0 adds nothing.
    if (AFraction % 10 != 0)
        text += QLatin1Char('.') + QString::number(AFraction).rightJustified(4, QLatin1Char('0'));
    else if (AFraction != 0)
        text += QLatin1Char('.') + QString::number(AFraction / 10).rightJustified(3, QLatin1Char('0'));
    return text;
}

} // namespace

TLookupValue LookupValue(const TFbQuery &AQuery, int AColumn)
{
    const QVariant value = AQuery.Value(AColumn);
    const TFbColumn &column = AQuery.Column(AColumn);
    // An empty server type means the value travels as text. A string column with a value sends the
    // server's own value rather than the converted string. A null sends an empty string, not a
    // null.
    if (LookupServerType(column).isEmpty()) {
        const bool text = column.FieldType == ftString && value.isValid();
        return {value.toString(), text ? AQuery.ServerValue(AColumn) : QVariant(value.toString())};
    }
    // Past this point a null of a typed column is shown empty and sent as null.
    if (!value.isValid())
        return {QString(), QVariant()};
    switch (column.FieldType) {
    case ftBCD: {
        // Read as the unscaled integer: its text with the column's decimals.
        const QString plain = FbScaledToString(value.toLongLong(), column.Scale);
        // Only the shown text takes the program's decimal separator: with a comma, the list shows
        // "9,69" while the query still receives "9.69".
        return {QString(plain).replace(QLatin1Char('.'), FormatSettings().DecimalSeparator), plain};
    }
    case ftFloat:
        return {FloatToStr(value.toDouble()), value.toDouble()};
    case ftDate:
        return {value.toDate().toString(QStringLiteral("dd/MM/yyyy")), value};
    case ftTime: {
        // The server value keeps the fraction to 1/10,000 of a second. QTime keeps only
        // milliseconds, so that fourth digit is read from here.
        const QVariant sent = AQuery.ServerValue(AColumn);
        return {timeText(value.toTime(), sent.value<TFbServerValue>().TimeFraction()), sent};
    }
    case ftDateTime: {
        const QDateTime stamp = value.toDateTime();
        const QVariant sent = AQuery.ServerValue(AColumn);
        return {stamp.date().toString(QStringLiteral("dd/MM/yyyy ")) +
                    timeText(stamp.time(), sent.value<TFbServerValue>().TimeFraction()),
                sent};
    }
    default:
        return {value.toString(), value};
    }
}

QString LookupServerType(const TFbColumn &AColumn)
{
    switch (AColumn.FieldType) {
    case ftBCD:
        // Scale is zero or negative: a column of two decimals has Scale -2 and gives
        // "NUMERIC(18,2)".
        return QStringLiteral("NUMERIC(18,%1)").arg(-AColumn.Scale);
    case ftSmallint:
    case ftInteger:
    case ftLargeint:
        // Every integer width goes as BIGINT, so no value is narrowed.
        return QStringLiteral("BIGINT");
    case ftFloat:
        return QStringLiteral("DOUBLE PRECISION");
    case ftDate:
        return QStringLiteral("DATE");
    case ftTime:
        return QStringLiteral("TIME");
    case ftDateTime:
        return QStringLiteral("TIMESTAMP");
    case ftBoolean:
        return QStringLiteral("BOOLEAN");
    default:
        return {};
    }
}

QString LookupTextType(const QVariant &ASent, const QString &ACharset)
{
    // A sent value that is a plain QVariant is typed by its own text. This covers the string of an
    // untyped column and the empty text of no choice.
    if (ASent.metaType() != QMetaType::fromType<TFbServerValue>())
        return TextServerType(ASent.toString(), ACharset);
    const TFbServerValue text = ASent.value<TFbServerValue>();
    // Text read in NONE is typed by its byte count so that it goes byte for byte.
    if (text.InCharsetNone())
        return BytesServerType(text.Bytes.size());
    // Any other text comes in the connection's character set, UTF-8.
    return TextServerType(QString::fromUtf8(text.Bytes), ACharset);
}
