#include "GridWalkFormats.h"

#include "engine/tvxFormats.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/Variant.h"

#include <QRegularExpression>

#include <charconv>
#include <cmath>

namespace {

// A number as decimal digits: 0.Digits times ten to the power Exponent.
struct TDigits {
    QByteArray Digits;
    int Exponent = 0;
    bool Negative = false;
};

constexpr int kSignificant = 15;

// VALUE to fifteen significant digits, or to all its whole digits (up to twenty) when it has more.
TDigits Significant(double value, int keep = kSignificant)
{
    TDigits d;
    d.Negative = value < 0;
    if (value == 0)
        return d;
    char buf[64];
    const auto end =
        std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific, keep - 1).ptr;
    const QByteArray text(buf, int(end - buf)); // d.dddde±xx
    const int e = int(text.indexOf('e'));
    d.Digits = text.left(e).replace(".", "");
    d.Exponent = text.mid(e + 1).toInt() + 1;
    if (keep == kSignificant && d.Exponent > kSignificant)
        return Significant(value, qMin(d.Exponent, 20));
    while (d.Digits.endsWith('0'))
        d.Digits.chop(1);
    return d;
}

// D rounded half away from zero to DECIMALS decimals.
void RoundTo(TDigits &d, int decimals)
{
    const int keep = d.Exponent + decimals;
    if (keep >= d.Digits.size())
        return;
    const bool up = keep >= 0 && d.Digits.at(keep) >= '5';
    d.Digits.truncate(qMax(keep, 0));
    if (!up)
        return;
    int i = int(d.Digits.size()) - 1;
    while (i >= 0 && d.Digits.at(i) == '9')
        d.Digits[i--] = '0';
    if (i >= 0) {
        d.Digits[i] = char(d.Digits.at(i) + 1);
    } else {
        d.Digits.prepend('1');
        ++d.Exponent;
    }
}

// The digit of D at place P (0 the units, negative the decimals).
char DigitAt(const TDigits &d, int place)
{
    const int i = d.Exponent - 1 - place;
    return i >= 0 && i < d.Digits.size() ? d.Digits.at(i) : '0';
}

QString Grouped(const QString &whole, QChar separator)
{
    QString out;
    for (int i = 0; i < whole.size(); ++i) {
        if (i > 0 && (whole.size() - i) % 3 == 0 && !separator.isNull())
            out += separator;
        out += whole.at(i);
    }
    return out;
}

// A number in the general form: whole when it is whole, else its fifteen digits without the
// zeros after them; false for one so large or small that the form writes it with an exponent.
bool GeneralText(double value, QChar decimal, QString &text)
{
    TDigits d = Significant(value);
    if (d.Exponent > kSignificant || (!d.Digits.isEmpty() && d.Exponent < -4))
        return false;
    QString whole, fraction;
    for (int place = qMax(d.Exponent, 1) - 1; place >= 0; --place)
        whole += QLatin1Char(DigitAt(d, place));
    for (int place = -1; place >= d.Exponent - int(d.Digits.size()); --place)
        fraction += QLatin1Char(DigitAt(d, place));
    text = (d.Negative && !d.Digits.isEmpty() ? QStringLiteral("-") : QString()) + whole +
           (fraction.isEmpty() ? QString() : decimal + fraction);
    return true;
}

} // namespace

QString WalkNumberText(double value, int decimals, bool grouped, QChar decimal)
{
    const TFormatSettings &fs = FormatSettings();
    TDigits d = Significant(value);
    RoundTo(d, decimals);
    QString whole, fraction;
    for (int place = qMax(d.Exponent, 1) - 1; place >= 0; --place)
        whole += QLatin1Char(DigitAt(d, place));
    for (int place = -1; place >= -decimals; --place)
        fraction += QLatin1Char(DigitAt(d, place));
    QString text = grouped ? Grouped(whole, fs.ThousandSeparator) : whole;
    if (decimals > 0)
        text += (decimal.isNull() ? fs.DecimalSeparator : decimal) + fraction;
    return d.Negative && !d.Digits.isEmpty() ? QLatin1Char('-') + text : text;
}

bool WalkFormatText(const TtvxTypeFormat &format, const Variant &value, QString &text, QString &whyNot)
{
    text.clear();
    if (value.IsNullOrEmpty())
        return true;
    if (value.IsText()) {
        text = value.AsString();
        return true;
    }
    const bool number = (value.IsOrdinal() && value.VarType() != varBoolean) || value.IsFloat();
    const QChar decimal =
        format.DecSeparator().size() == 1 ? format.DecSeparator().at(0) : FormatSettings().DecimalSeparator;
    static const QRegularExpression kFixed(QStringLiteral("^%\\d*(?:\\.(\\d+))?([nf])$"));
    const QRegularExpressionMatch fixed = kFixed.match(format.FormatStr());
    // A number of more than eighteen whole digits takes the general form with an exponent.
    if (number && format.Kind() == fkNumeric && fixed.hasMatch() && Significant(value.AsDouble()).Exponent > 18) {
        whyNot = QStringLiteral("a number too large for a fixed form");
        return false;
    }
    if (number && format.Kind() == fkNumeric && fixed.hasMatch()) {
        const int decimals = fixed.captured(1).isEmpty() ? 2 : fixed.captured(1).toInt();
        text = WalkNumberText(value.AsDouble(), decimals, fixed.captured(2) == u"n", decimal);
        return true;
    }
    const bool general = format.Kind() == fkText || (format.Kind() == fkNumeric && format.FormatStr() == u"%g");
    if (number && general && value.IsOrdinal()) {
        text = QString::number(value.AsInt64());
        return true;
    }
    if (number && general && std::isfinite(value.AsDouble()) &&
        GeneralText(value.AsDouble(), format.Kind() == fkText ? FormatSettings().DecimalSeparator : decimal, text))
        return true;
    whyNot = QStringLiteral("a format the walk's starts do not give");
    return false;
}
