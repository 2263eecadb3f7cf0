#include "custom/NumericParam.h"

#include "platform/rtl/FormatSettings.h"

#include <QRegularExpression>

#include <cmath>

namespace {

// Digits, grouped or not, with decimals, or decimals alone; then the exponent.
QString numberPattern()
{
    const TFormatSettings &settings = FormatSettings();
    const QString group = QRegularExpression::escape(QString(settings.ThousandSeparator));
    const QString point = QRegularExpression::escape(QString(settings.DecimalSeparator));
    return QStringLiteral(R"((?:(?:\d+|\d{1,3}(?:%1\d{3})+)(?:%2\d*)?|%2\d+)(?:[Ee][+-]?\d{1,3})?)").arg(group, point);
}

// The digits with the decimal point moved `shift` places to the right, and
// no leading zeros but the one before the point.
QString shiftPoint(const QString &whole, const QString &decimals, int shift)
{
    const QString digits = whole + decimals;
    const qsizetype point = whole.size() + shift;
    QString text;
    if (point <= 0)
        text = QStringLiteral("0.") + QString(-point, QLatin1Char('0')) + digits;
    else if (point >= digits.size())
        text = digits + QString(point - digits.size(), QLatin1Char('0'));
    else
        text = digits.left(point) + QLatin1Char('.') + digits.mid(point);
    qsizetype zeros = 0;
    while (zeros + 1 < text.size() && text[zeros] == QLatin1Char('0') && text[zeros + 1] != QLatin1Char('.'))
        ++zeros;
    return text.mid(zeros);
}

// The whole text: a number, signed by a minus or by parentheses. "\z", not
// "$", which also ends a match before a final line feed.
QString signedNumberPattern()
{
    const QString number = numberPattern();
    return QStringLiteral(R"(\A(?:-?%1|\(%1\))\z)").arg(number);
}

} // namespace

std::optional<QString> PlainNumber(const QString &typed)
{
    if (!QRegularExpression(signedNumberPattern()).match(typed).hasMatch())
        return std::nullopt;
    const TFormatSettings &settings = FormatSettings();
    QString body = typed;
    const bool negative = body.startsWith(QLatin1Char('-')) || body.startsWith(QLatin1Char('('));
    if (body.startsWith(QLatin1Char('-')))
        body.remove(0, 1);
    else if (body.startsWith(QLatin1Char('(')))
        body = body.mid(1).chopped(1);
    int exponent = 0;
    const qsizetype e = body.indexOf(QLatin1Char('e'), 0, Qt::CaseInsensitive);
    if (e >= 0) {
        exponent = body.mid(e + 1).toInt(); // one to three digits, signed
        body.truncate(e);
    }
    body.remove(settings.ThousandSeparator);
    const qsizetype point = body.indexOf(settings.DecimalSeparator);
    const QString whole = point < 0 ? body : body.left(point);
    const QString decimals = point < 0 ? QString() : body.mid(point + 1);
    const QString plain = shiftPoint(whole, decimals, exponent);
    bool ok = false;
    const double value = plain.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return negative && value != 0 ? QLatin1Char('-') + plain : plain;
}

std::optional<QString> ExactNumericType(const QString &plain)
{
    const qsizetype point = plain.indexOf(QLatin1Char('.'));
    QString whole = point < 0 ? plain : plain.left(point);
    const qsizetype decimals = point < 0 ? 0 : plain.size() - point - 1;
    whole.remove(QLatin1Char('-'));
    while (whole.startsWith(QLatin1Char('0')))
        whole.remove(0, 1);
    if (whole.size() + decimals > kExactDigits)
        return std::nullopt;
    return QStringLiteral("NUMERIC(%1,%2)").arg(kExactDigits).arg(decimals);
}
