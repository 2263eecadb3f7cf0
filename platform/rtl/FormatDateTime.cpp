/*
 * Turns TDateTime values into text by date-time pictures and reads dates and times back from text.
 * Formatting decodes the value into DateTimeParts, then walks the picture: letter runs go to
 * formatRun and 'a' sequences to formatA. The letters that stand for whole settings pictures (c,
 * ddddd, dddddd, t, tt) recurse into formatInto with a depth counter. Reading uses a Scanner that
 * holds a reference to the text and a position; scanDate and scanTime advance it, and scanWhole or
 * TryStrToDateTime then allow only blanks after it. Each Str* function throws EConvertError with
 * the text when its Try* counterpart answers false, and the overloads without settings use
 * FormatSettings().
 */
#include "platform/rtl/Format.h"

#include "platform/rtl/Clock.h"
#include "platform/rtl/Exception.h"

// Date-time pictures and the reading of dates and times.

// --- formatting ---

namespace {

// The number with at least `digits` digits, zeros in front.
QString padded(int v, qsizetype digits)
{
    // rightJustified does not truncate here, so a value with more digits than asked keeps them
    // all: padded(7, 2) gives "07", padded(123, 2) gives "123".
    return QString::number(v).rightJustified(digits, QLatin1Char('0'));
}

bool startsWithCI(const QString &s, qsizetype at, QLatin1String what)
{
    // mid stops at the end of s, so a shorter remainder compares unequal: "am/" at the end of a
    // picture does not match "am/pm".
    return s.mid(at, what.size()).compare(what, Qt::CaseInsensitive) == 0;
}

// A name from a table of the settings by its 1-based number; a date before
// the first day decodes to month 0 and has no name.
template <size_t N>
QString nameOf(const QString (&names)[N], int number)
{
    // Any number outside 1..N gives an empty string instead of reading outside the table.
    return number >= 1 && number <= int(N) ? names[number - 1] : QString();
}

// Whether the picture has an am/pm marker outside quotes (then hours run 1..12).
bool hasAmPm(const QString &f)
{
    // The quote character that opened the current literal, null outside one; an unclosed quote
    // hides the rest of the picture from the search.
    QChar quote;
    for (qsizetype i = 0; i < f.size(); ++i) {
        const QChar c = f.at(i);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
            continue;
        }
        // Any of the three spellings turns on twelve-hour clocks for the whole picture, so in
        // "hh:nn a/p" the hours written before the marker are already 1..12.
        if (startsWithCI(f, i, QLatin1String("am/pm")) || startsWithCI(f, i, QLatin1String("a/p"))
            || startsWithCI(f, i, QLatin1String("ampm")))
            return true;
    }
    return false;
}

// The value decoded once per picture; dow is DayOfWeek's number, used as the 1-based index into
// the day name tables, and twelveHour comes from hasAmPm of the picture being formatted.
struct DateTimeParts {
    int year, month, day, hour, min, sec, msec, dow;
    bool twelveHour;
};

// Declared ahead because formatRun recurses into it for the letters that expand to settings
// pictures.
void formatInto(QString &out, const QString &f, TDateTime value, const TFormatSettings &fs, int depth);

// The am/pm markers, and "aaaa", the year as the Spanish pictures write it.
// Answers how many characters were read.
qsizetype formatA(QString &out, const QString &f, qsizetype i, const DateTimeParts &t, const TFormatSettings &fs)
{
    const bool pm = t.hour >= 12;
    if (startsWithCI(f, i, QLatin1String("am/pm"))) {
        // The marker text is picture characters 0-1 or 3-4, so at 15:00 "AM/PM" writes "PM" and
        // "am/pm" writes "pm".
        out += f.mid(pm ? i + 3 : i, 2);   // the picture's own letter case chooses the text's case
        return 5;
    }
    if (startsWithCI(f, i, QLatin1String("a/p"))) {
        // The output is the picture's own 'a' or 'p', in the case it was written.
        out += f.at(pm ? i + 2 : i);
        return 3;
    }
    if (startsWithCI(f, i, QLatin1String("ampm"))) {
        out += pm ? fs.TimePMString : fs.TimeAMString;
        return 4;
    }
    if (startsWithCI(f, i, QLatin1String("aaaa"))) {
        out += padded(t.year, 4);
        return 4;
    }
    // An 'a' that starts none of the forms is copied and only it is consumed, so "aa" gives "aa".
    out += f.at(i);
    return 1;
}

// One run of a letter (any case); a run is read whole, longer runs than a
// letter knows taking its longest form ("sss" as "ss", "mmmmm" as "mmmm").
// Answers false for a letter that stands for nothing.
bool formatRun(QString &out, QChar letter, qsizetype run, const DateTimeParts &t, TDateTime value,
               const TFormatSettings &fs, int depth)
{
    switch (letter.unicode()) {
    case 'Y':
        // A run of one or two gives the last two digits (year 5 as "05"), three or more the year
        // padded to four.
        out += run <= 2 ? padded(t.year % 100, 2) : padded(t.year, 4);
        break;
    case 'M':
        // m writes the month without a leading zero, mm with one; mmm gives the short name and
        // longer runs the long name.
        if (run <= 2)
            out += padded(t.month, run);
        else
            out += nameOf(run == 3 ? fs.ShortMonthNames : fs.LongMonthNames, t.month);
        break;
    case 'D':
        // Runs beyond six act like six, the long date picture.
        switch (qMin<qsizetype>(run, 6)) {
        case 1: case 2: out += padded(t.day, run); break;
        case 3: out += nameOf(fs.ShortDayNames, t.dow); break;
        case 4: out += nameOf(fs.LongDayNames, t.dow); break;
        case 5: formatInto(out, fs.ShortDateFormat, value, fs, depth + 1); break;
        default: formatInto(out, fs.LongDateFormat, value, fs, depth + 1); break;
        }
        break;
    case 'E':
        // Gregorian calendar: the era year is the year.
        out += run == 1 ? QString::number(t.year) : padded(t.year % 100, 2);
        break;
    case 'G':
        out += fs.EraName;
        break;
    case 'H': {
        int h = t.hour;
        // Hour 0 becomes 12 and 13 becomes 1, so midnight shows as 12 beside its marker.
        if (t.twelveHour) {
            h = t.hour % 12;
            if (h == 0)
                h = 12;
        }
        out += padded(h, qMin<qsizetype>(run, 2));
        break;
    }
    case 'N':
        out += padded(t.min, qMin<qsizetype>(run, 2));
        break;
    case 'S':
        out += padded(t.sec, qMin<qsizetype>(run, 2));
        break;
    case 'Z':
        // At most three digits: z gives "5" for 5 ms, zzz gives "005".
        out += padded(t.msec, qMin<qsizetype>(run, 3));
        break;
    case 'T':
        // A single t is the short time picture, tt and longer runs the long one.
        formatInto(out, run == 1 ? fs.ShortTimeFormat : fs.LongTimeFormat, value, fs, depth + 1);
        break;
    case 'C':
        formatInto(out, fs.ShortDateFormat, value, fs, depth + 1);
        // The time is added only when some part is nonzero, so a value at exactly midnight shows
        // the date alone.
        if (t.hour != 0 || t.min != 0 || t.sec != 0 || t.msec != 0) {
            out += QLatin1Char(' ');
            formatInto(out, fs.LongTimeFormat, value, fs, depth + 1);
        }
        break;
    default:
        return false;
    }
    return true;
}

void formatInto(QString &out, const QString &f, TDateTime value, const TFormatSettings &fs, int depth)
{
    // Bounds nesting: a settings picture that again contains c, ddddd, dddddd or t recurses at
    // most to depth 2; deeper pictures write nothing.
    if (depth > 2)
        return;
    DateTimeParts t;
    // Decoding happens per call, so each nested picture works from the same value with its own
    // twelveHour.
    DecodeDateTime(value, t.year, t.month, t.day, t.hour, t.min, t.sec, t.msec);
    t.dow = DayOfWeek(value);
    t.twelveHour = hasAmPm(f);
    // Starts as a non-letter so that an m at the start of the picture is a month.
    QChar lastLetter = QChar(u' ');
    const qsizetype n = f.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = f.at(i);
        QChar letter = c.toUpper();
        if (letter >= QLatin1Char('A') && letter <= QLatin1Char('Z')) {
            // Only letters update lastLetter, so separators and blanks between them do not matter:
            // in "hh:mm" and "h mm" the mm are minutes.
            if (letter == QLatin1Char('M') && lastLetter == QLatin1Char('H'))
                letter = QLatin1Char('N');   // m right after an hour is minutes, however many
            lastLetter = letter;
            if (letter == QLatin1Char('A')) {
                i += formatA(out, f, i, t, fs);
                continue;
            }
            qsizetype run = 1;
            // The run compares against the letter as written, so after an h, "mm" still forms one
            // run of two while being written as minutes.
            while (i + run < n && f.at(i + run).toUpper() == c.toUpper())
                ++run;
            // Letters with no meaning, such as x, are copied as written, the whole run at once.
            if (!formatRun(out, letter, run, t, value, fs, depth))
                out += f.mid(i, run);
            i += run;
            continue;
        }
        switch (c.unicode()) {
        case '"': case '\'': {
            // A literal runs to the next matching quote; an unclosed one takes the rest of the
            // picture, and a doubled quote writes nothing.
            qsizetype end = f.indexOf(c, i + 1);
            if (end < 0)
                end = n;
            out += f.mid(i + 1, end - i - 1);
            i = end + 1;
            continue;
        }
        case '/':
            // A null separator drops the '/' entirely instead of writing it.
            if (!fs.DateSeparator.isNull())
                out += fs.DateSeparator;
            break;
        case ':':
            if (!fs.TimeSeparator.isNull())
                out += fs.TimeSeparator;
            break;
        default:
            out += c;
            break;
        }
        ++i;
    }
}

} // namespace

QString FormatDateTime(const QString &fmt, TDateTime value, const TFormatSettings &fs)
{
    QString out;
    // An empty picture means "c": short date, plus long time unless at midnight.
    formatInto(out, fmt.isEmpty() ? QStringLiteral("c") : fmt, value, fs, 0);
    return out;
}

QString FormatDateTime(const QString &fmt, TDateTime value)
{
    return FormatDateTime(fmt, value, FormatSettings());
}

QString DateTimeToStr(TDateTime value, const TFormatSettings &fs)
{
    return FormatDateTime(QStringLiteral("c"), value, fs);
}

QString DateTimeToStr(TDateTime value)
{
    return DateTimeToStr(value, FormatSettings());
}

QString DateToStr(TDateTime value, const TFormatSettings &fs)
{
    // ddddd expands, through formatRun, to the settings' short date picture.
    return FormatDateTime(QStringLiteral("ddddd"), value, fs);
}

QString DateToStr(TDateTime value)
{
    return DateToStr(value, FormatSettings());
}

QString TimeToStr(TDateTime value, const TFormatSettings &fs)
{
    // tt expands, through formatRun, to the settings' long time picture.
    return FormatDateTime(QStringLiteral("tt"), value, fs);
}

QString TimeToStr(TDateTime value)
{
    return TimeToStr(value, FormatSettings());
}

// --- reading ---

namespace {

struct Scanner {
    // A reference, so the text must outlive the scanner; each caller here scans a parameter of its
    // own.
    const QString &s;
    qsizetype pos = 0;

    void skipBlanks()
    {
        while (pos < s.size() && s.at(pos).isSpace())
            ++pos;
    }
    bool atEnd() const { return pos >= s.size(); }
    // Up to `maxDigits` decimal digits; -1 when none.
    int number(int maxDigits, int *count = nullptr)
    {
        // Reads only ASCII digits, and with at most four digits v cannot overflow; "12ab" with
        // maxDigits 4 gives 12 and count 2, leaving pos at 'a'.
        int v = 0;
        int digits = 0;
        while (pos < s.size() && digits < maxDigits && s.at(pos).unicode() >= '0' && s.at(pos).unicode() <= '9') {
            v = v * 10 + (s.at(pos).unicode() - '0');
            ++pos;
            ++digits;
        }
        if (count)
            *count = digits;
        return digits == 0 ? -1 : v;
    }
    bool separator(QChar preferred)
    {
        // The fixed separators are accepted whatever the settings say, so "5-3" and "5.3" read
        // alike.
        if (pos < s.size() && (s.at(pos) == preferred || s.at(pos) == QLatin1Char('/')
                               || s.at(pos) == QLatin1Char('-') || s.at(pos) == QLatin1Char('.'))) {
            ++pos;
            return true;
        }
        return false;
    }
};

// The order of day, month and year in the short date picture: 'D', 'M', 'Y'.
QString dateOrder(const QString &shortDate)
{
    // Keeps the first occurrence of each letter: "yyyy/mm/dd" gives "YMD", "d.m.yy" gives "DMY"; a
    // picture lacking one of them, such as "mm/yy", falls back to "DMY".
    QString order;
    for (QChar c : shortDate) {
        const QChar u = c.toUpper();
        if ((u == QLatin1Char('D') || u == QLatin1Char('M') || u == QLatin1Char('Y')) && !order.contains(u))
            order += u;
    }
    return order.size() == 3 ? order : QStringLiteral("DMY");
}

int expandYear(int year, int digits, const TFormatSettings &fs)
{
    // Three or four digits are taken as written, so "0005" is year 5.
    if (digits > 2)
        return year;
    const int current = YearOf(Now());
    // Without a window, one or two digits join the current century: 30 becomes that century plus
    // 30.
    if (fs.TwoDigitYearCenturyWindow <= 0)
        return current / 100 * 100 + year;
    // The window: years within TwoDigitYearCenturyWindow before this one stay in the past.
    const int threshold = current - fs.TwoDigitYearCenturyWindow;
    // For a threshold of century C plus 74, year 80 gives C+80, while 30 gives C+30, which is
    // below the threshold and so moves on to C+130.
    int full = threshold / 100 * 100 + year;
    if (full < threshold)
        full += 100;
    return full;
}

bool scanDate(Scanner &sc, const TFormatSettings &fs, TDateTime &date)
{
    sc.skipBlanks();
    const QString order = dateOrder(fs.ShortDateFormat);
    int values[3] = {-1, -1, -1};
    int digits[3] = {0, 0, 0};
    int parts = 0;
    for (; parts < 3; ++parts) {
        if (parts > 0) {
            // A separator followed by something other than a digit is given back, so the date ends
            // before it and parts counts only what was read.
            const qsizetype save = sc.pos;
            if (!sc.separator(fs.DateSeparator))
                break;
            if (sc.pos < sc.s.size() && !sc.s.at(sc.pos).isDigit()) {
                sc.pos = save;
                break;
            }
        }
        // Each part takes at most four digits, so "123456" reads "1234" as one part, finds no
        // separator and fails.
        values[parts] = sc.number(4, &digits[parts]);
        if (values[parts] < 0)
            return false;
    }
    // A lone number is never a date.
    if (parts < 2)
        return false;
    int year = -1, month = -1, day = -1, yearDigits = 4;
    // This wins over the picture's order; digits counts leading zeros, so "0012" also counts as
    // four digits.
    if (parts == 3 && digits[0] == 4) {
        // A four-digit first part can only be a year: year, month, day.
        year = values[0];
        month = values[1];
        day = values[2];
    } else if (parts == 3) {
        for (int k = 0; k < 3; ++k) {
            switch (order.at(k).unicode()) {
            case 'D': day = values[k]; break;
            case 'M': month = values[k]; break;
            // yearDigits comes from the year's own part, so the century window applies only when
            // that part had one or two digits.
            default: year = values[k]; yearDigits = digits[k]; break;
            }
        }
    } else {
        // Two parts: day and month in the picture's order, this year.
        const QString dm = QString(order).remove(QLatin1Char('Y'));
        day = dm.at(0) == QLatin1Char('D') ? values[0] : values[1];
        month = dm.at(0) == QLatin1Char('D') ? values[1] : values[0];
        // yearDigits stays 4 here, so expandYear leaves this year as it is.
        year = YearOf(Now());
    }
    year = expandYear(year, yearDigits, fs);
    // Month and day ranges are not checked here; TryEncodeDate's answer decides the result.
    return TryEncodeDate(year, month, day, date);
}

bool matchMarker(Scanner &sc, const QString &marker)
{
    // An empty marker never matches, so empty settings strings fall back to the fixed forms; case
    // is ignored.
    if (!marker.isEmpty() && sc.s.mid(sc.pos, marker.size()).compare(marker, Qt::CaseInsensitive) == 0) {
        sc.pos += marker.size();
        return true;
    }
    return false;
}

bool scanTime(Scanner &sc, const TFormatSettings &fs, TDateTime &time)
{
    sc.skipBlanks();
    const int hour = sc.number(2);
    if (hour < 0)
        return false;
    int min = 0, sec = 0, msec = 0;
    bool separated = false;
    // Accepts the settings' time separator or ':'.
    auto timeSep = [&]() {
        if (sc.pos < sc.s.size() && (sc.s.at(sc.pos) == fs.TimeSeparator || sc.s.at(sc.pos) == QLatin1Char(':'))) {
            ++sc.pos;
            return true;
        }
        return false;
    };
    if (timeSep()) {
        separated = true;
        min = sc.number(2);
        if (min < 0)
            return false;
        if (timeSep()) {
            sec = sc.number(2);
            if (sec < 0)
                return false;
            // Milliseconds after a point, the decimal separator or (as files write them) a colon.
            if (sc.pos < sc.s.size() && (sc.s.at(sc.pos) == QLatin1Char('.') || sc.s.at(sc.pos) == fs.DecimalSeparator
                                         || sc.s.at(sc.pos) == QLatin1Char(':') || sc.s.at(sc.pos) == fs.TimeSeparator)) {
                ++sc.pos;
                int count = 0;
                // count scales short fractions: ".5" gives 500 ms, ".05" gives 50, ".123" gives
                // 123; a fourth digit is left unread.
                msec = sc.number(3, &count);
                if (msec < 0)
                    return false;
                for (; count < 3; ++count)
                    msec *= 10;
            }
        }
    }
    // Blanks may stand between the time and its marker, so "10:30PM" and "10:30 pm" both read.
    sc.skipBlanks();
    int h = hour;
    bool pm = false, marked = false;
    // The PM forms are tried before the AM ones.
    if (matchMarker(sc, fs.TimePMString) || matchMarker(sc, QStringLiteral("PM")) || matchMarker(sc, QStringLiteral("p. m."))) {
        pm = marked = true;
    } else if (matchMarker(sc, fs.TimeAMString) || matchMarker(sc, QStringLiteral("AM")) || matchMarker(sc, QStringLiteral("a. m."))) {
        marked = true;
    }
    // A separator or a marker makes a time: "10 pm" reads, "10" does not.
    if (!separated && !marked)
        return false;   // a bare number is no time
    if (marked) {
        if (hour < 1 || hour > 12)
            return false;
        // Marked hours map 12 AM to 0, 12 PM to 12 and 1 PM to 13; unmarked hours go to
        // TryEncodeTime as read.
        h = hour % 12 + (pm ? 12 : 0);
    }
    return TryEncodeTime(h, min, sec, msec, time);
}

// The whole text, blanks around it allowed, read by one scanner.
bool scanWhole(const QString &text, const TFormatSettings &fs,
               bool (*scan)(Scanner &, const TFormatSettings &, TDateTime &), TDateTime &value)
{
    Scanner sc{text};
    TDateTime scanned;
    // value is written only after the whole text is consumed, so a failure leaves it unchanged.
    if (!scan(sc, fs, scanned))
        return false;
    sc.skipBlanks();
    if (!sc.atEnd())
        return false;
    value = scanned;
    return true;
}

} // namespace

bool TryStrToDate(const QString &text, TDateTime &value, const TFormatSettings &fs)
{
    return scanWhole(text, fs, scanDate, value);
}

bool TryStrToDate(const QString &text, TDateTime &value)
{
    return TryStrToDate(text, value, FormatSettings());
}

TDateTime StrToDate(const QString &text, const TFormatSettings &fs)
{
    TDateTime v;
    if (!TryStrToDate(text, v, fs))
        throw EConvertError(QStringLiteral("'%1' is not a valid date").arg(text));
    return v;
}

TDateTime StrToDate(const QString &text)
{
    return StrToDate(text, FormatSettings());
}

bool TryStrToTime(const QString &text, TDateTime &value, const TFormatSettings &fs)
{
    return scanWhole(text, fs, scanTime, value);
}

bool TryStrToTime(const QString &text, TDateTime &value)
{
    return TryStrToTime(text, value, FormatSettings());
}

TDateTime StrToTime(const QString &text)
{
    TDateTime v;
    if (!TryStrToTime(text, v))
        throw EConvertError(QStringLiteral("'%1' is not a valid time").arg(text));
    return v;
}

bool TryStrToDateTime(const QString &text, TDateTime &value, const TFormatSettings &fs)
{
    Scanner sc{text};
    TDateTime date;
    const qsizetype start = sc.pos;
    // When no date reads, for example "10:30" whose colon is not a date separator, the whole text
    // is read again as a time.
    if (!scanDate(sc, fs, date)) {
        // A time alone.
        sc.pos = start;
        return TryStrToTime(text, value, fs);
    }
    sc.skipBlanks();
    // A date with only blanks after it answers the date value itself.
    if (sc.atEnd()) {
        value = date;
        return true;
    }
    TDateTime time;
    // Otherwise a time must follow and reach the end of the text; every failing path returns
    // before value is written.
    if (!scanTime(sc, fs, time))
        return false;
    sc.skipBlanks();
    if (!sc.atEnd())
        return false;
    value = ComposeDateTime(date, time);
    return true;
}

bool TryStrToDateTime(const QString &text, TDateTime &value)
{
    return TryStrToDateTime(text, value, FormatSettings());
}

TDateTime StrToDateTime(const QString &text, const TFormatSettings &fs)
{
    TDateTime v;
    if (!TryStrToDateTime(text, v, fs))
        throw EConvertError(QStringLiteral("'%1' is not a valid date and time").arg(text));
    return v;
}

TDateTime StrToDateTime(const QString &text)
{
    return StrToDateTime(text, FormatSettings());
}
