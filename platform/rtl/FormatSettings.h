#pragma once

#include <QChar>
#include <QLocale>
#include <QString>

// The process-wide locale record every formatting and parsing routine reads.
// Date and time formats use the classic picture letters (d m y h n s z, "/" and
// ":" stand for the separators), not QLocale's.
struct TFormatSettings {
    QChar DecimalSeparator = u'.';
    QChar ThousandSeparator = u',';
    QString CurrencyString = QStringLiteral("$");
    quint8 CurrencyFormat = 0;   // 0 "$1", 1 "1$", 2 "$ 1", 3 "1 $"
    quint8 NegCurrFormat = 1;    // 0 "($1)", 1 "-$1", 2 "$-1", 3 "$1-", 4 "(1$)", 5 "-1$", 6 "1-$",
                                 // 7 "1$-", 8 "-1 $", 9 "-$ 1", 10 "1 $-", 11 "$ 1-", 12 "$ -1",
                                 // 13 "1- $", 14 "($ 1)", 15 "(1 $)"
    quint8 CurrencyDecimals = 2;
    QChar DateSeparator = u'/';
    QChar TimeSeparator = u':';
    QChar ListSeparator = u',';
    QString ShortDateFormat = QStringLiteral("dd/mm/yyyy");
    QString LongDateFormat;
    QString ShortTimeFormat = QStringLiteral("hh:nn");
    QString LongTimeFormat = QStringLiteral("hh:nn:ss");
    QString TimeAMString = QStringLiteral("AM");
    QString TimePMString = QStringLiteral("PM");
    QString EraName = QStringLiteral("d. C."); // 'g' and 'gg': the name of the common era
    QString ShortMonthNames[12];
    QString LongMonthNames[12];
    QString ShortDayNames[7];    // [0] Sunday
    QString LongDayNames[7];     // [0] Sunday
    int TwoDigitYearCenturyWindow = 50;
    QLocale Locale{QLocale::Spanish, QLocale::Mexico}; // the locale the record was made from (collation)
};

// The process-wide record; the first use sets it from es_MX, never from the machine's locale.
TFormatSettings &FormatSettings();
// Replaces the process-wide record with one made from the locale.
void SetFormatSettingsFromLocale(const QLocale &locale);
// A record made from a locale, leaving the process-wide one alone.
TFormatSettings FormatSettingsFromLocale(const QLocale &locale);
// Bumped on every change of the process-wide record (lets callers cache collators and the like).
quint32 FormatSettingsGeneration();
// Call after changing fields of FormatSettings() by hand.
void FormatSettingsChanged();

// Converts a QLocale date/time format ("dd/MM/yy", "HH:mm:ss") to the classic letters
// ("dd/mm/yy", "hh:nn:ss"); QLocale's time zone letters are dropped.
QString ClassicFormatFromQt(const QString &qtFormat);
