#include "platform/rtl/FormatSettings.h"

#include "platform/rtl/ProcessObjects.h"

#include <QRegularExpression>

namespace {

quint32 gGeneration = 0;

// Finds where the number and the sign sit in QLocale's currency texts and
// answers the classic CurrencyFormat / NegCurrFormat codes.
void currencyLayout(const QLocale &locale, quint8 &positive, quint8 &negative, quint8 &decimals)
{
    const QString pos = locale.toCurrencyString(1.0, QStringLiteral("\x01"));
    // Positive: symbol before/after, with or without a space.
    const qsizetype s = pos.indexOf(QChar(1));
    const qsizetype n = pos.indexOf(QLatin1Char('1'));
    const bool symbolFirst = s < n;
    const bool spaced = pos.contains(QChar(0x20)) || pos.contains(QChar(0xA0)) || pos.contains(QChar(0x202F));
    positive = symbolFirst ? (spaced ? 2 : 0) : (spaced ? 3 : 1);

    const qsizetype dp = pos.indexOf(locale.decimalPoint());
    decimals = 0;
    if (dp >= 0) {
        int count = 0;
        for (qsizetype i = dp + 1; i < pos.size() && pos.at(i).isDigit(); ++i)
            ++count;
        decimals = quint8(count);
    }

    // Qt writes the minus next to the number ("$-1.00") where the locale data
    // puts it in front of the whole amount; the classic layout with the sign first
    // that matches the positive one.
    static const quint8 signFirst[4] = {1, 5, 9, 8};   // "-$1", "-1$", "-$ 1", "-1 $"
    negative = signFirst[positive];
    }

// QLocale's texts use no-break spaces ("p.\u00a0m."); the desktop's use plain ones.
QString plainSpaces(QString text)
{
    text.replace(QChar(0xA0), QLatin1Char(' '));
    text.replace(QChar(0x202F), QLatin1Char(' '));
    return text;
}

// Qt's locale data names no eras; the languages the program meets get theirs here.
QString eraName(const QLocale &locale)
{
    switch (locale.language()) {
    case QLocale::Spanish: return QStringLiteral("d. C.");
    case QLocale::English: return QStringLiteral("A.D.");
    default: return QString();
    }
}

} // namespace

QString ClassicFormatFromQt(const QString &qtFormat)
{
    // QLocale letters: d M y (date), H h (hour), m (minute), s, z, AP/ap/A/a (am/pm), t (zone).
    QString out;
    const qsizetype n = qtFormat.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = qtFormat.at(i);
        if (c == QLatin1Char('\'')) {
            // Quoted literal; '' is a quote.
            qsizetype j = i + 1;
            QString literal;
            while (j < n) {
                if (qtFormat.at(j) == QLatin1Char('\'')) {
                    if (j + 1 < n && qtFormat.at(j + 1) == QLatin1Char('\'')) {
                        literal += QLatin1Char('\'');
                        j += 2;
                        continue;
                    }
                    break;
                }
                literal += qtFormat.at(j++);
            }
            if (!literal.isEmpty())
                out += QLatin1Char('"') + literal + QLatin1Char('"');
            i = j + 1;
            continue;
        }
        qsizetype run = 1;
        while (i + run < n && qtFormat.at(i + run) == c)
            ++run;
        const QString rep(run, c);
        switch (c.unicode()) {
        case 'd': out += QString(run, QLatin1Char('d')); break;
        case 'M': out += QString(run, QLatin1Char('m')); break;
        case 'y': out += QString(run, QLatin1Char('y')); break;
        case 'H': case 'h': out += QString(qMin<qsizetype>(run, 2), QLatin1Char('h')); break;
        case 'm': out += QString(qMin<qsizetype>(run, 2), QLatin1Char('n')); break;
        case 's': out += QString(qMin<qsizetype>(run, 2), QLatin1Char('s')); break;
        case 'z': out += run >= 3 ? QStringLiteral("zzz") : QStringLiteral("z"); break;
        case 't':
            // The time zone has no classic letter: drop it with the blank before it.
            if (out.endsWith(QLatin1Char(' ')))
                out.chop(1);
            break;
        case 'A': case 'a':
            if (i + 1 < n && (qtFormat.at(i + 1) == QLatin1Char('P') || qtFormat.at(i + 1) == QLatin1Char('p'))) {
                out += QStringLiteral("ampm");
                i += 2;
                continue;
            }
            out += QStringLiteral("ampm");
            break;
        case '/': case ':': case '.': case ',': case ' ': case '-':
            out += rep;
            break;
        default:
            if (c.isLetter())
                out += QLatin1Char('"') + rep + QLatin1Char('"');
            else
                out += rep;
            break;
        }
        i += run;
    }
    return out.trimmed();
}

TFormatSettings FormatSettingsFromLocale(const QLocale &locale)
{
    TFormatSettings fs;
    fs.Locale = locale;
    const QString dp = locale.decimalPoint();
    const QString gs = locale.groupSeparator();
    fs.DecimalSeparator = dp.isEmpty() ? QChar(u'.') : dp.at(0);
    fs.ThousandSeparator = gs.isEmpty() ? QChar(u',') : gs.at(0);
    if (fs.ThousandSeparator == QChar(0x202F) || fs.ThousandSeparator == QChar(0xA0))
        fs.ThousandSeparator = QChar(0xA0);
    fs.CurrencyString = locale.currencySymbol(QLocale::CurrencySymbol);
    currencyLayout(locale, fs.CurrencyFormat, fs.NegCurrFormat, fs.CurrencyDecimals);
    fs.ListSeparator = fs.DecimalSeparator == QLatin1Char(',') ? QChar(u';') : QChar(u',');

    // Short dates keep four-digit years, as the desktop's short date does.
    QString shortDate = ClassicFormatFromQt(locale.dateFormat(QLocale::ShortFormat));
    static const QRegularExpression twoDigitYear(QStringLiteral("(?<![yY])yy(?![yY])"));
    shortDate.replace(twoDigitYear, QStringLiteral("yyyy"));
    fs.ShortDateFormat = shortDate;
    fs.LongDateFormat = ClassicFormatFromQt(locale.dateFormat(QLocale::LongFormat));
    fs.ShortTimeFormat = ClassicFormatFromQt(locale.timeFormat(QLocale::ShortFormat));
    fs.LongTimeFormat = ClassicFormatFromQt(locale.timeFormat(QLocale::LongFormat));
    fs.DateSeparator = u'/';
    for (QChar c : shortDate) {
        if (!c.isLetter() && c != QLatin1Char('"')) {
            fs.DateSeparator = c;
            break;
        }
    }
    fs.TimeSeparator = u':';
    for (QChar c : fs.LongTimeFormat) {
        if (!c.isLetter() && c != QLatin1Char('"')) {
            fs.TimeSeparator = c;
            break;
        }
    }
    // The pictures above spell the separators literally; the classic letters for
    // them read the settings.
    if (fs.DateSeparator != QLatin1Char('/'))
        fs.ShortDateFormat.replace(fs.DateSeparator, QLatin1Char('/'));
    if (fs.TimeSeparator != QLatin1Char(':')) {
        fs.ShortTimeFormat.replace(fs.TimeSeparator, QLatin1Char(':'));
        fs.LongTimeFormat.replace(fs.TimeSeparator, QLatin1Char(':'));
    }
    fs.TimeAMString = plainSpaces(locale.amText());
    fs.TimePMString = plainSpaces(locale.pmText());
    fs.EraName = eraName(locale);
    for (int i = 0; i < 12; ++i) {
        fs.ShortMonthNames[i] = (locale.monthName(i + 1, QLocale::ShortFormat));
        fs.LongMonthNames[i] = locale.monthName(i + 1, QLocale::LongFormat);
    }
    for (int i = 0; i < 7; ++i) {
        const int qtDay = i == 0 ? 7 : i; // QLocale: 1 = Monday .. 7 = Sunday
        fs.ShortDayNames[i] = (locale.dayName(qtDay, QLocale::ShortFormat));
        fs.LongDayNames[i] = locale.dayName(qtDay, QLocale::LongFormat);
    }
    return fs;
}

namespace {
// The process's settings, Mexican Spanish until the program sets others. New
// settings are a change: what was cached from earlier ones is stale.
struct TProcessFormatSettings {
    TProcessFormatSettings() { FormatSettingsChanged(); }
    TFormatSettings FSettings = FormatSettingsFromLocale(QLocale(QLocale::Spanish, QLocale::Mexico));
};
} // namespace

TFormatSettings &FormatSettings()
{
    return TProcessObjects::Get<TProcessFormatSettings>().FSettings;
}

void SetFormatSettingsFromLocale(const QLocale &locale)
{
    FormatSettings() = FormatSettingsFromLocale(locale);
    FormatSettingsChanged();
}

quint32 FormatSettingsGeneration()
{
    return gGeneration;
}

void FormatSettingsChanged()
{
    ++gGeneration;
}
