#include "platform/data/CsvDataSet.h"

#include "platform/rtl/Bcd.h"
#include "platform/rtl/Cp1252.h"
#include "platform/rtl/DateTime.h"

#include <QFile>
#include <QIODevice>
#include <QRegularExpression>
#include <QStringDecoder>
#include <cstdint>
#include <limits>

namespace {

struct Cell {
    QString text;
    bool quoted = false;
};

// Splits UTF-8 text into records of cells (RFC 4180), remembering each record's first line.
class CsvReader {
public:
    explicit CsvReader(QString text) : s(std::move(text)) {}

    // False at the end of the text.
    bool next(std::vector<Cell> &cells, int &line)
    {
        cells.clear();
        if (pos >= s.size())
            return false;
        line = lineNo;
        Cell cell;
        for (;;) {
            if (pos >= s.size()) {
                cells.push_back(std::move(cell));
                return true;
            }
            const QChar c = s[pos];
            if (c == u'"' && cell.text.isEmpty() && !cell.quoted) {
                cell.quoted = true;
                ++pos;
                readQuoted(cell.text, line);
                // After the closing quote only a separator or the end of the record may follow.
                if (pos < s.size() && s[pos] != u',' && s[pos] != u'\r' && s[pos] != u'\n')
                    throw ECsvError(QStringLiteral("Line %1: unexpected text after a closing quote").arg(lineNo));
                continue;
            }
            if (c == u',') {
                cells.push_back(std::move(cell));
                cell = Cell();
                ++pos;
                continue;
            }
            if (c == u'\r' || c == u'\n') {
                if (c == u'\r' && pos + 1 < s.size() && s[pos + 1] == u'\n')
                    ++pos;
                ++pos;
                ++lineNo;
                cells.push_back(std::move(cell));
                return true;
            }
            if (cell.quoted)
                throw ECsvError(QStringLiteral("Line %1: unexpected text after a closing quote").arg(lineNo));
            if (c == u'"')
                throw ECsvError(QStringLiteral("Line %1: a quote inside an unquoted cell").arg(lineNo));
            cell.text += c;
            ++pos;
        }
    }

private:
    void readQuoted(QString &out, int startLine)
    {
        for (;;) {
            if (pos >= s.size())
                throw ECsvError(QStringLiteral("Line %1: a quoted cell is not closed").arg(startLine));
            const QChar c = s[pos++];
            if (c == u'"') {
                if (pos < s.size() && s[pos] == u'"') {
                    out += u'"';
                    ++pos;
                    continue;
                }
                return;
            }
            if (c == u'\n')
                ++lineNo;
            else if (c == u'\r' && !(pos < s.size() && s[pos] == u'\n'))
                ++lineNo;
            out += c;
        }
    }

    QString s;
    qsizetype pos = 0;
    int lineNo = 1;
};

struct ColumnSpec {
    QString name;
    TFieldType type;
    int size;
};

ColumnSpec parseHeaderCell(const QString &cell, int column)
{
    static const QRegularExpression re(QStringLiteral("^(.+):\\s*([A-Za-z]+)\\s*(?:\\(\\s*(\\d+)\\s*\\))?\\s*$"));
    const QRegularExpressionMatch m = re.match(cell);
    if (!m.hasMatch())
        throw ECsvError(QStringLiteral("Line 1: column %1 \"%2\" is not name:type").arg(column + 1).arg(cell));
    // The size is read as the digits stand, so that a huge one is refused rather than wrapped.
    const qlonglong size = m.captured(3).size() > 9 ? qlonglong(MaxFieldSize) + 1 : m.captured(3).toLongLong();
    if (size > MaxFieldSize)
        throw ECsvError(QStringLiteral("Line 1: column \"%1\" declares the size %2, above %3")
                            .arg(m.captured(1).trimmed(), m.captured(3)).arg(MaxFieldSize));
    ColumnSpec parsed{m.captured(1).trimmed(), CsvTypeByName(m.captured(2)), int(size)};
    if (parsed.type == ftUnknown)
        throw ECsvError(QStringLiteral("Line 1: column \"%1\" has the unknown type \"%2\"").arg(parsed.name, m.captured(2)));
    if (parsed.name.isEmpty())
        throw ECsvError(QStringLiteral("Line 1: column %1 has no name").arg(column + 1));
    return parsed;
}

bool parseDate(const QString &t, TDateTime &out)
{
    static const QRegularExpression re(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})$"));
    const auto m = re.match(t);
    return m.hasMatch() && TryEncodeDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(), out);
}

bool parseTime(const QString &t, int &h, int &mi, int &se, int &ms)
{
    static const QRegularExpression re(QStringLiteral("^(\\d{1,2}):(\\d{2})(?::(\\d{2})(?:\\.(\\d{1,3}))?)?$"));
    const auto m = re.match(t);
    if (!m.hasMatch())
        return false;
    h = m.captured(1).toInt();
    mi = m.captured(2).toInt();
    se = m.captured(3).isEmpty() ? 0 : m.captured(3).toInt();
    QString frac = m.captured(4);
    while (!frac.isEmpty() && frac.size() < 3)
        frac += u'0';
    ms = frac.isEmpty() ? 0 : frac.toInt();
    return h < 24 && mi < 60 && se < 60;
}

bool parseDateTime(const QString &t, TDateTime &out, TSQLTimeStamp *stamp = nullptr)
{
    const QString trimmed = t.trimmed();
    const qsizetype sep = trimmed.indexOf(QRegularExpression(QStringLiteral("[ T]")));
    const QString datePart = sep < 0 ? trimmed : trimmed.left(sep);
    const QString timePart = sep < 0 ? QString() : trimmed.mid(sep + 1).trimmed();
    TDateTime date;
    if (!parseDate(datePart, date))
        return false;
    int h = 0, mi = 0, se = 0, ms = 0;
    if (!timePart.isEmpty() && !parseTime(timePart, h, mi, se, ms))
        return false;
    TDateTime time;
    if (!TryEncodeTime(h, mi, se, ms, time))
        return false;
    out = date + time;
    if (stamp) {
        stamp->Year = quint16(datePart.left(4).toInt());
        stamp->Month = quint16(datePart.mid(5, 2).toInt());
        stamp->Day = quint16(datePart.mid(8, 2).toInt());
        stamp->Hour = quint16(h);
        stamp->Minute = quint16(mi);
        stamp->Second = quint16(se);
        stamp->Fractions = quint32(ms);
    }
    return true;
}

bool isTextType(TFieldType t)
{
    return t == ftString || t == ftWideString || t == ftFixedChar || t == ftMemo;
}

// The cell as a value of the column's type; raises with the line for bad text.
Variant cellValue(const Cell &cell, const ColumnSpec &column, int line)
{
    if (!cell.quoted && cell.text.isEmpty())
        return Variant::Null();
    if (isTextType(column.type)) {
        if (column.type == ftWideString)
            return Variant(cell.text);
        return Variant(UnicodeToCp1252(cell.text));
    }
    const QString t = cell.text.trimmed();
    if (t.isEmpty())
        return Variant::Null();
    auto bad = [&](const char *what) -> ECsvError {
        return ECsvError(QStringLiteral("Line %1: '%2' is not a valid %3 for column \"%4\"")
                             .arg(line).arg(cell.text, QLatin1String(what), column.name));
    };
    bool ok = false;
    switch (column.type) {
    case ftInteger:
    case ftSmallint:
    case ftWord:
    case ftLargeint: {
        const qint64 v = t.toLongLong(&ok);
        qint64 lo = std::numeric_limits<qint64>::min(), hi = std::numeric_limits<qint64>::max();
        if (column.type == ftInteger) { lo = INT32_MIN; hi = INT32_MAX; }
        if (column.type == ftSmallint) { lo = INT16_MIN; hi = INT16_MAX; }
        if (column.type == ftWord) { lo = 0; hi = 65535; }
        if (!ok || v < lo || v > hi)
            throw bad("integer");
        return Variant::FromInt64(v);
    }
    case ftFloat:
    case ftCurrency: {
        static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
        const double v = t.toDouble(&ok);
        if (!ok || !number.match(t).hasMatch())
            throw bad("number");
        return Variant(v);
    }
    case ftBCD: {
        static const QRegularExpression decimal(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)$"));
        TBcd b;
        if (!decimal.match(t).hasMatch() || !TryStrToBcd(t, b))
            throw bad("decimal");
        return Variant(b);
    }
    case ftDate: {
        TDateTime d;
        if (!parseDate(t, d))
            throw bad("date");
        return Variant::FromDateTime(d);
    }
    case ftTime: {
        int h, mi, se, ms;
        TDateTime v;
        if (!parseTime(t, h, mi, se, ms) || !TryEncodeTime(h, mi, se, ms, v))
            throw bad("time");
        return Variant::FromDateTime(v);
    }
    case ftDateTime: {
        TDateTime v;
        if (!parseDateTime(t, v))
            throw bad("date-time");
        return Variant::FromDateTime(v);
    }
    case ftTimeStamp: {
        TDateTime v;
        TSQLTimeStamp stamp;
        if (!parseDateTime(t, v, &stamp))
            throw bad("time stamp");
        return Variant(stamp);
    }
    case ftBoolean: {
        const QString l = t.toLower();
        if (l == u"true" || l == u"1")
            return Variant(true);
        if (l == u"false" || l == u"0")
            return Variant(false);
        throw bad("Boolean");
    }
    default: throw bad("value");
    }
}

} // namespace

TFieldType CsvTypeByName(const QString &name)
{
    static const struct { const char *name; TFieldType type; } types[] = {
        {"string", ftString}, {"widestring", ftWideString}, {"fixedchar", ftFixedChar},
        {"integer", ftInteger}, {"smallint", ftSmallint}, {"largeint", ftLargeint},
        {"word", ftWord}, {"float", ftFloat}, {"currency", ftCurrency}, {"bcd", ftBCD},
        {"date", ftDate}, {"time", ftTime}, {"datetime", ftDateTime}, {"timestamp", ftTimeStamp},
        {"boolean", ftBoolean}, {"memo", ftMemo},
    };
    for (const auto &t : types)
        if (name.compare(QLatin1String(t.name), Qt::CaseInsensitive) == 0)
            return t.type;
    return ftUnknown;
}

void LoadTypedCsvInto(TMemDataSet &dataSet, QIODevice &device)
{
    const QByteArray bytes = device.readAll();
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        throw ECsvError(QStringLiteral("The file is not UTF-8 text"));
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);

    CsvReader reader(std::move(text));
    std::vector<Cell> cells;
    int line = 0;
    if (!reader.next(cells, line))
        throw ECsvError(QStringLiteral("Line 1: the header row is missing"));
    std::vector<ColumnSpec> columns;
    for (size_t i = 0; i < cells.size(); ++i)
        columns.push_back(parseHeaderCell(cells[i].text, int(i)));
    for (const ColumnSpec &column : columns) {
        if (dataSet.FindField(column.name))
            throw ECsvError(QStringLiteral("Line 1: the column \"%1\" appears twice").arg(column.name));
        dataSet.AddField(column.name, column.type, column.size);
    }

    std::vector<Variant> values(columns.size());
    while (reader.next(cells, line)) {
        if (cells.size() == 1 && cells[0].text.isEmpty() && !cells[0].quoted)
            continue; // a blank line
        if (cells.size() != columns.size())
            throw ECsvError(QStringLiteral("Line %1: %2 cells where the header has %3")
                                .arg(line).arg(cells.size()).arg(columns.size()));
        for (size_t i = 0; i < columns.size(); ++i)
            values[i] = cellValue(cells[i], columns[i], line);
        dataSet.AppendRecord(values);
    }
}

std::unique_ptr<TMemDataSet> LoadTypedCsv(QIODevice &device, TComponent *owner)
{
    auto dataSet = std::make_unique<TMemDataSet>(owner);
    LoadTypedCsvInto(*dataSet, device);
    return dataSet;
}

std::unique_ptr<TMemDataSet> LoadTypedCsv(const QString &path, TComponent *owner)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ECsvError(QStringLiteral("Cannot open \"%1\": %2").arg(path, file.errorString()));
    return LoadTypedCsv(file, owner);
}
