#include "custom/LookupValues.h"

#include "platform/firebird/FbQuery.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/FormatSettings.h"

namespace {

// "hh:mm:ss", and the milliseconds when there are any.
QString timeText(const QTime &ATime)
{
    return ATime.toString(ATime.msec() != 0 ? QStringLiteral("hh:mm:ss.zzz") : QStringLiteral("hh:mm:ss"));
}

} // namespace

TLookupValue LookupValue(const TFbQuery &AQuery, int AColumn)
{
    const QVariant value = AQuery.Value(AColumn);
    const TFbColumn &column = AQuery.Column(AColumn);
    if (LookupServerType(column).isEmpty())
        return {value.toString(), value.toString()};
    if (!value.isValid())
        return {QString(), QVariant()};
    switch (column.FieldType) {
    case ftBCD: {
        // Read as the unscaled integer: its text with the column's decimals.
        const QString plain = FbScaledToString(value.toLongLong(), column.Scale);
        return {QString(plain).replace(QLatin1Char('.'), FormatSettings().DecimalSeparator), plain};
    }
    case ftFloat:
        return {FloatToStr(value.toDouble()), value.toDouble()};
    case ftDate:
        return {value.toDate().toString(QStringLiteral("dd/MM/yyyy")), value};
    case ftTime:
        return {timeText(value.toTime()), value};
    case ftDateTime: {
        const QDateTime stamp = value.toDateTime();
        return {stamp.date().toString(QStringLiteral("dd/MM/yyyy ")) + timeText(stamp.time()), value};
    }
    default:
        return {value.toString(), value};
    }
}

QString LookupServerType(const TFbColumn &AColumn)
{
    switch (AColumn.FieldType) {
    case ftBCD:
        return QStringLiteral("NUMERIC(18,%1)").arg(-AColumn.Scale);
    case ftSmallint:
    case ftInteger:
    case ftLargeint:
        return QStringLiteral("BIGINT");
    case ftFloat:
        return QStringLiteral("DOUBLE PRECISION");
    case ftDate:
        return QStringLiteral("DATE");
    case ftTime:
        return QStringLiteral("TIME");
    case ftDateTime:
        return QStringLiteral("TIMESTAMP");
    default:
        return {};
    }
}
