#include "platform/rtl/Format.h"

#include "platform/rtl/FormatDigits.h"

#include <cmath>

// Picture formatting of numbers (FormatFloat, FormatCurr).

namespace {

// One section of a picture, read once before the digits are placed.
struct Picture {
    QString text;
    int intPlaceholders = 0;     // '0' and '#' before the decimal point
    int firstIntZero = -1;       // index among them of the first '0'
    int fracPlaceholders = 0;    // '0' and '#' after the point
    int fracMinDigits = 0;       // up to and including the last '0' after the point
    bool thousands = false;
    bool scientific = false;
    bool expPlus = false;        // E+ (sign always) rather than E- (sign when negative)
    int expDigits = 0;

    // A section without placeholders ("n/a", "%") shows its text and no number.
    bool HasDigits() const { return intPlaceholders + fracPlaceholders > 0; }
};

// Splits at ';' outside quotes.
QStringList sections(const QString &picture)
{
    QStringList out;
    QString current;
    QChar quote;
    for (QChar c : picture) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else if (c == QLatin1Char(';')) {
            out << current;
            current.clear();
            continue;
        }
        current += c;
    }
    out << current;
    return out;
}

Picture analyse(const QString &text)
{
    Picture p;
    p.text = text;
    bool afterPoint = false;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            const qsizetype end = text.indexOf(c, i + 1);
            i = end < 0 ? n : end;
            continue;
        }
        if (p.scientific)
            continue;
        switch (c.unicode()) {
        case '0': case '#':
            if (afterPoint) {
                ++p.fracPlaceholders;
                if (c == QLatin1Char('0'))
                    p.fracMinDigits = p.fracPlaceholders;
            } else {
                if (c == QLatin1Char('0') && p.firstIntZero < 0)
                    p.firstIntZero = p.intPlaceholders;
                ++p.intPlaceholders;
            }
            break;
        case '.':
            afterPoint = true;
            break;
        case ',':
            p.thousands = true;
            break;
        case 'E': case 'e':
            if (i + 1 < n && (text.at(i + 1) == QLatin1Char('+') || text.at(i + 1) == QLatin1Char('-'))) {
                p.scientific = true;
                p.expPlus = text.at(i + 1) == QLatin1Char('+');
                qsizetype j = i + 2;
                while (j < n && text.at(j) == QLatin1Char('0')) {
                    ++p.expDigits;
                    ++j;
                }
                i = j - 1;
            }
            break;
        default:
            break;
        }
    }
    return p;
}

// Places rounded digits into the picture.
QString render(const Picture &p, const DecimalDigits &d, const TFormatSettings &fs, bool withMinus)
{
    QByteArray intDigits;
    QByteArray fracDigits;
    int exponent = 0;
    if (p.scientific) {
        // Mantissa with as many integer digits as the picture has integer placeholders (at least one).
        const int intCount = qMax(1, p.intPlaceholders);
        exponent = d.IsZero() ? 0 : d.Exponent - intCount;
        DecimalDigits m = d;
        m.Exponent = d.IsZero() ? 0 : intCount;
        intDigits = IntegerPart(m);
        fracDigits = FractionPart(m, p.fracPlaceholders);
    } else {
        intDigits = IntegerPart(d);
        fracDigits = FractionPart(d, p.fracPlaceholders);
    }
    while (fracDigits.size() > p.fracMinDigits && fracDigits.endsWith('0'))
        fracDigits.chop(1);

    const int zeroCount = p.firstIntZero < 0 ? 0 : p.intPlaceholders - p.firstIntZero;
    const int total = qMax<int>(int(intDigits.size()), zeroCount);   // integer digits that will show
    if (intDigits.size() < total)
        intDigits.prepend(QByteArray(total - intDigits.size(), '0'));

    QString out;
    if (withMinus)
        out += QLatin1Char('-');
    int intSeen = 0;       // integer placeholders passed
    int shown = 0;         // integer digits written
    int fracSeen = 0;
    bool afterPoint = false;
    bool pointWritten = false;
    bool exponentWritten = false; // the number is complete: later placeholders show nothing
    const QString &t = p.text;
    const qsizetype n = t.size();
    auto writeIntDigit = [&](int count) {
        for (int k = 0; k < count; ++k) {
            out += QLatin1Char(intDigits.at(shown++));
            const int left = total - shown;
            if (p.thousands && left > 0 && left % 3 == 0)
                out += fs.ThousandSeparator;
        }
    };
    auto writePoint = [&]() {
        if (!pointWritten && !fracDigits.isEmpty())
            out += fs.DecimalSeparator;
        pointWritten = true;
    };
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = t.at(i);
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            qsizetype end = t.indexOf(c, i + 1);
            if (end < 0)
                end = n;
            out += t.mid(i + 1, end - i - 1);
            i = end;
            continue;
        }
        switch (c.unicode()) {
        case '0': case '#':
            if (exponentWritten)
                break;
            if (!afterPoint) {
                // The first placeholder takes the digits beyond the placeholder count.
                const int remainingPlaceholders = p.intPlaceholders - intSeen;
                const int remainingDigits = total - shown;
                if (remainingDigits >= remainingPlaceholders)
                    writeIntDigit(remainingDigits - remainingPlaceholders + 1);
                ++intSeen;
            } else {
                if (fracSeen < fracDigits.size())
                    out += QLatin1Char(fracDigits.at(fracSeen));
                ++fracSeen;
            }
            break;
        case '.':
            if (!afterPoint) {
                writeIntDigit(total - shown);
                afterPoint = true;
                writePoint();
            } else {
                out += c;
            }
            break;
        case ',':
            break;
        case 'E': case 'e':
            if (p.scientific && i + 1 < n && (t.at(i + 1) == QLatin1Char('+') || t.at(i + 1) == QLatin1Char('-'))) {
                writeIntDigit(total - shown);
                out += c;
                if (exponent < 0)
                    out += QLatin1Char('-');
                else if (p.expPlus)
                    out += QLatin1Char('+');
                out += QString::number(std::abs(exponent)).rightJustified(p.expDigits, QLatin1Char('0'));
                exponentWritten = true;
                qsizetype j = i + 2;
                while (j < n && t.at(j) == QLatin1Char('0'))
                    ++j;
                i = j - 1;
                break;
            }
            out += c;
            break;
        default:
            out += c;
            break;
        }
    }
    writeIntDigit(total - shown);
    return out;
}

// Rounds the digits as the section asks.
DecimalDigits roundFor(const Picture &p, DecimalDigits d)
{
    if (p.scientific)
        RoundSignificant(d, qMax(1, p.intPlaceholders) + p.fracPlaceholders);
    else
        RoundDecimals(d, p.fracPlaceholders);
    return d;
}

// The section a value takes: the zero section for zero, the negative one for a
// negative value, each where the picture has it and it is not empty, else the
// first. The choice is made on the value before the section rounds it, so a
// value that rounds to zero keeps its section ("0;(0)" shows -0.4 as "(0)").
int sectionFor(const QStringList &parts, const DecimalDigits &digits)
{
    const int wanted = digits.IsZero() ? 2 : digits.Negative ? 1 : 0;
    return wanted < parts.size() && !parts.at(wanted).isEmpty() ? wanted : 0;
}

// General answers the general form, for an empty section and for values too
// large for a picture (beyond 1E18).
template <class General>
QString formatDigits(const QString &picture, const DecimalDigits &digits, const TFormatSettings &fs,
                     General general)
{
    const QStringList parts = sections(picture);
    const int index = sectionFor(parts, digits);
    if (parts.at(index).isEmpty())
        return general();
    const Picture p = analyse(parts.at(index));
    if (!p.scientific && digits.Exponent > 18)
        return general();
    const DecimalDigits rounded = p.HasDigits() ? roundFor(p, digits) : DecimalDigits();
    // Only the first section takes the value's sign; the others carry their own.
    const bool minus = digits.Negative && index == 0 && !rounded.IsZero();
    return render(p, rounded, fs, minus);
}

} // namespace

QString FormatFloat(const QString &picture, double value, const TFormatSettings &fs)
{
    if (!std::isfinite(value))
        return FloatToStr(value, fs);
    return formatDigits(picture, FixedPointDigits(value), fs, [&] { return FloatToStr(value, fs); });
}

QString FormatFloat(const QString &picture, double value)
{
    return FormatFloat(picture, value, FormatSettings());
}

QString FormatCurr(const QString &picture, qint64 currency, const TFormatSettings &fs)
{
    return formatDigits(picture, ScaledDigits(currency, 4), fs, [&] { return CurrToStr(currency, fs); });
}

QString FormatCurr(const QString &picture, qint64 currency)
{
    return FormatCurr(picture, currency, FormatSettings());
}
