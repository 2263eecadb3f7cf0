#include "platform/data/CsvDataSet.h"

#include "platform/data/CsvFastValues.h"
#include "platform/data/CsvFileParts.h"
#include "platform/data/CsvRecordReader.h"
#include "platform/data/MemColumn.h"
#include "platform/rtl/Bcd.h"
#include "platform/rtl/Cp1252.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/LargeBuffer.h"
#include "platform/rtl/Parallel.h"

#include <QFile>
#include <QIODevice>
#include <QRegularExpression>
#include <QStringDecoder>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <atomic>
#include <cerrno>
#include <limits>
#include <mutex>
#include <unistd.h>

namespace {

struct Cell {
    QString text;
    bool quoted = false;
};

// UTF-8 bytes as text, keeping a byte-order mark (which, inside the file, is text).
QString utf8Text(std::string_view bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
}

struct ColumnHeader {
    QString name;
    TFieldType type;
    int size;
};

ColumnHeader parseHeaderCell(const QString &cell, int column)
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
    ColumnHeader parsed{m.captured(1).trimmed(), CsvTypeByName(m.captured(2)), int(size)};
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
    out = ComposeDateTime(date, time);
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
Variant cellValue(const Cell &cell, const ColumnHeader &column, int line)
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
        double v = 0;
        if (!CsvFast::IsCsvNumber(t.cbegin(), t.cend(), CsvFast::CsvNumber) || !NumberToDouble(t.cbegin(), t.cend(), v))
            throw bad("number");
        return Variant(v);
    }
    case ftBCD: {
        TBcd b;
        if (!CsvFast::IsCsvNumber(t.cbegin(), t.cend(), CsvFast::CsvDecimal) || !TryStrToBcd(t, b))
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

// --- writing cells into the dataset's columns ---

// Writes one column's cells into its storage, each into the row it is
// given: the common forms directly, anything else through cellValue, which
// knows every form and every error.
class TColumnWriter {
public:
    // AColumn takes the values, ATexts the distinct texts their ids point
    // into (AColumn itself, or a column of the writer's own). AGeneral, when
    // given, is held while an uncommon cell is read (writers of other threads
    // share it).
    TColumnWriter(TMemDataSet::Column &AColumn, TMemDataSet::Column &ATexts, const ColumnHeader &AHeader,
                  TField *AField, std::mutex *AGeneral)
        : FColumn(AColumn), FTexts(ATexts), FHeader(AHeader), FField(AField), FText(isTextType(AHeader.type)),
          FGeneral(AGeneral)
    {
    }

    void Write(const TCsvCell &ACell, size_t ARow, int ALine, std::string &AScratch)
    {
        const std::string_view text = CsvCellText(ACell, AScratch);
        if (!ACell.Quoted && text.empty()) {
            WriteNull(ARow);
            return;
        }
        if (FText) {
            FColumn.textIds[ARow] = TextId(text, ACell.Ascii);
            FColumn.nulls[ARow] = 0;
            return;
        }
        const char *b = text.data();
        const char *e = b + text.size();
        CsvFast::TrimBlanks(b, e);
        if (!ACell.Ascii || !WriteAscii(b, e, ARow))
            WriteGeneral(text, ACell.Quoted, ALine, ARow);
    }

private:
    void WriteNull(size_t ARow)
    {
        switch (FColumn.storage) {
        case TMemStorage::Int: FColumn.ints[ARow] = 0; break;
        case TMemStorage::Float: FColumn.floats[ARow] = 0; break;
        case TMemStorage::Bcd: FColumn.bcds[ARow] = TBcd{}; break;
        case TMemStorage::Stamp: FColumn.stamps[ARow] = TSQLTimeStamp{}; break;
        case TMemStorage::Ansi: FColumn.textIds[ARow] = FTexts.ansi.Intern({}); break;
        case TMemStorage::Wide: FColumn.textIds[ARow] = FTexts.wide.Intern({}); break;
        case TMemStorage::None: break;
        }
        FColumn.nulls[ARow] = 1;
    }

    // The text id of a cell's text. Texts outside ASCII are converted once
    // per distinct form, found again through FRaw.
    quint32 TextId(std::string_view AText, bool AAscii)
    {
        if (AAscii && FColumn.storage == TMemStorage::Ansi)
            return FTexts.ansi.Intern(AText); // ASCII is its own single-byte text
        bool added;
        const quint32 raw = FRaw.Intern(AText, added);
        if (added) {
            const QString text = utf8Text(AText);
            if (FColumn.storage == TMemStorage::Ansi) {
                const QByteArray bytes = UnicodeToCp1252(text);
                FRawIds.push_back(FTexts.ansi.Intern(std::string_view(bytes.constData(), size_t(bytes.size()))));
            } else {
                FRawIds.push_back(FTexts.wide.Intern(
                    std::u16string_view(reinterpret_cast<const char16_t *>(text.utf16()), size_t(text.size()))));
            }
        }
        return FRawIds[raw];
    }

    // A non-empty ASCII value without blanks around it; false when it is not
    // in a common form (nothing written then).
    bool WriteAscii(const char *b, const char *e, size_t ARow)
    {
        if (b == e) {
            WriteNull(ARow);
            return true;
        }
        switch (FHeader.type) {
        case ftInteger:
        case ftSmallint:
        case ftWord:
        case ftLargeint: {
            qint64 v;
            if (!CsvFast::ParseInteger(b, e, v))
                return false;
            if ((FHeader.type == ftInteger && (v < INT32_MIN || v > INT32_MAX)) ||
                (FHeader.type == ftSmallint && (v < INT16_MIN || v > INT16_MAX)) ||
                (FHeader.type == ftWord && (v < 0 || v > 65535)))
                return false;
            FColumn.ints[ARow] = v;
            break;
        }
        case ftFloat:
        case ftCurrency: {
            double v;
            if (!CsvFast::ParseFloat(b, e, v))
                return false;
            FColumn.floats[ARow] = v;
            break;
        }
        case ftBCD: {
            TBcd v;
            if (!CsvFast::IsDecimal(b, e) || !TryStrToBcd(QString::fromLatin1(b, qsizetype(e - b)), v))
                return false;
            FColumn.bcds[ARow] = v;
            break;
        }
        case ftDate: {
            TDateTime v;
            if (!CsvFast::ParseDate(b, e, v))
                return false;
            FColumn.floats[ARow] = double(qint64(v));
            break;
        }
        case ftTime:
        case ftDateTime: {
            TDateTime v;
            if (!(FHeader.type == ftTime ? CsvFast::ParseTime(b, e, v) : CsvFast::ParseDateTime(b, e, v, nullptr)))
                return false;
            FColumn.floats[ARow] = v;
            break;
        }
        case ftTimeStamp: {
            TDateTime v;
            TSQLTimeStamp stamp;
            if (!CsvFast::ParseDateTime(b, e, v, &stamp))
                return false;
            FColumn.stamps[ARow] = stamp;
            break;
        }
        case ftBoolean: {
            bool v;
            if (!CsvFast::ParseBoolean(b, e, v))
                return false;
            FColumn.ints[ARow] = v ? 1 : 0;
            break;
        }
        default: return false;
        }
        FColumn.nulls[ARow] = 0;
        return true;
    }

    // Only cells of columns other than texts come here: the column's distinct texts are not touched.
    void WriteGeneral(std::string_view AText, bool AQuoted, int ALine, size_t ARow)
    {
        std::unique_lock<std::mutex> lock;
        if (FGeneral)
            lock = std::unique_lock<std::mutex>(*FGeneral);
        const Cell cell{utf8Text(AText), AQuoted};
        FColumn.setRow(ARow, cellValue(cell, FHeader, ALine), FField);
    }

    TMemDataSet::Column &FColumn;
    TMemDataSet::Column &FTexts;
    const ColumnHeader &FHeader;
    TField *FField;
    bool FText;
    std::mutex *FGeneral;
    TTextDictionary<char> FRaw;   // text cells as they stand in the file
    std::vector<quint32> FRawIds; // the text id of each
};

// Writes the reader's records into the writers' columns from row ARow on,
// until the reader's end; ARow ends after the last record written whole.
// At ALimit rows the columns AGrowing grow; without them the part fails
// (more records than line feeds: lines that end in a lone carriage return),
// and the records are read again in one pass. Raises at a bad record.
void writeRecords(TCsvRecordReader &AReader, std::vector<TColumnWriter> &AWriters, size_t &ARow, size_t ALimit,
                  const std::vector<TMemDataSet::Column *> *AGrowing)
{
    std::vector<TCsvCell> cells;
    std::string scratch;
    int line = 0;
    while (AReader.Next(cells, line)) {
        if (cells.size() == 1 && cells[0].Begin == cells[0].End && !cells[0].Quoted)
            continue; // a blank line
        if (cells.size() != AWriters.size())
            throw ECsvError(QStringLiteral("Line %1: %2 cells where the header has %3")
                                .arg(line).arg(cells.size()).arg(AWriters.size()));
        if (ARow == ALimit) {
            if (!AGrowing)
                throw ECsvError(QStringLiteral("Line %1: more records than lines").arg(line));
            ALimit = std::max<size_t>(16, ALimit * 2);
            for (TMemDataSet::Column *c : *AGrowing)
                c->resizeRows(ALimit);
        }
        for (size_t i = 0; i < AWriters.size(); ++i)
            AWriters[i].Write(cells[i], ARow, line, scratch);
        ++ARow;
    }
}

std::vector<TMemDataSet::Column *> columnsOf(TMemDataSet &ADataSet, size_t ACount)
{
    std::vector<TMemDataSet::Column *> columns;
    for (size_t i = 0; i < ACount; ++i)
        columns.push_back(&ADataSet.ColumnStorage(int(i)));
    return columns;
}

void truncateColumns(const std::vector<TMemDataSet::Column *> &AColumns, size_t ARows)
{
    for (TMemDataSet::Column *c : AColumns)
        c->truncate(ARows);
}

// Reads the records after the header into the dataset's columns, which
// make room for AExpectedRows first and grow if more come. A bad record
// raises; the records before it stay in the dataset.
void readRecords(TMemDataSet &dataSet, const std::vector<ColumnHeader> &columns, TCsvRecordReader &reader,
                 size_t expectedRows)
{
    const std::vector<TMemDataSet::Column *> targets = columnsOf(dataSet, columns.size());
    size_t rows = targets.front()->rows();
    const size_t limit = rows + expectedRows;
    std::vector<TColumnWriter> writers;
    writers.reserve(columns.size());
    for (size_t i = 0; i < columns.size(); ++i) {
        targets[i]->resizeRows(limit);
        writers.emplace_back(*targets[i], *targets[i], columns[i], dataSet.Fields(int(i)), nullptr);
    }
    try {
        writeRecords(reader, writers, rows, limit, &targets);
    } catch (...) {
        truncateColumns(targets, rows);
        dataSet.CommitBulkRows();
        throw;
    }
    truncateColumns(targets, rows);
    dataSet.CommitBulkRows();
}

// --- reading in parts at once ---

// Below this many bytes a part costs more than it saves.
constexpr qint64 kMinPartBytes = 4 << 20;

int partsFor(qint64 ABytes)
{
    return int(std::clamp<qint64>(ABytes / kMinPartBytes, 1, WorkerThreads()));
}

// The whole text of the device. A file is read in parts at once: the copy
// out of the system's cache is a large share of a load. It is read rather
// than mapped: a file cut short while it is read gives an error, not a fault.
QByteArray readWhole(QIODevice &device, int parts)
{
    auto *file = qobject_cast<QFileDevice *>(&device);
    const qint64 size = file ? file->size() : 0;
    if (parts <= 1 || !file || file->handle() < 0 || file->pos() != 0 || size <= 0)
        return device.readAll();
    QByteArray bytes(size, Qt::Uninitialized);
    char *data = bytes.data();
    PrepareLargeBuffer(data, size_t(size), false); // each part maps its own pages as it reads
    const int fd = file->handle();
    std::atomic<bool> shrank{false};
    RunInParallel(parts, [&](int i) {
        qint64 at = size * i / parts;
        const qint64 to = size * (i + 1) / parts;
        while (at < to) {
            const ssize_t n = ::pread(fd, data + at, size_t(to - at), off_t(at));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                shrank = true;
                return;
            }
            at += n;
        }
    });
    if (shrank) { // the file shrank: what it holds now, read once
        file->seek(0);
        return device.readAll();
    }
    file->seek(size);
    bytes += device.readAll(); // what was added meanwhile, as a single read would see it
    return bytes;
}

// One of near equal stretches of the text and what a scan of it found.
struct TTextStretch {
    const char *Begin;
    const char *End;
    bool Utf8 = true;
    size_t Quotes = 0;
    size_t LineFeeds = 0;
};

// The text cut into AParts stretches, each starting on the first byte of a
// character, scanned at once (quotes are counted when there are parts).
std::vector<TTextStretch> scanText(const char *ABegin, const char *AEnd, int AParts)
{
    std::vector<TTextStretch> stretches;
    const char *from = ABegin;
    for (int i = 1; i <= AParts; ++i) {
        const char *to = i == AParts ? AEnd : std::max(from, ABegin + (AEnd - ABegin) * i / AParts);
        while (to < AEnd && (static_cast<unsigned char>(*to) & 0xC0) == 0x80)
            ++to; // a continuation byte belongs to the stretch (and the block) of its character
        stretches.push_back({from, to});
        from = to;
    }
    RunInParallel(AParts, [&](int i) {
        TTextStretch &s = stretches[size_t(i)];
        // A block at a time, so that the counts read it from the cache.
        constexpr ptrdiff_t kBlock = 128 << 10;
        for (const char *b = s.Begin; b < s.End && s.Utf8;) {
            const char *e = s.End - b > kBlock ? b + kBlock : s.End;
            while (e < s.End && (static_cast<unsigned char>(*e) & 0xC0) == 0x80)
                ++e;
            s.Utf8 = IsUtf8(b, e);
            s.LineFeeds += size_t(std::count(b, e, '\n'));
            if (AParts > 1)
                s.Quotes += size_t(std::count(b, e, '"'));
            b = e;
        }
    });
    return stretches;
}

// Where the parts of the records start: the first at ARecords, each other
// just after the first line feed from a stretch's start that an even number
// of quotes goes before. Sound quoting puts that line feed outside quoted
// cells, so it ends a record; where the quoting is not sound, a part fails
// and the records are read again in one pass.
std::vector<const char *> partStarts(const char *ARecords, const char *AEnd, const std::vector<TTextStretch> &AStretches)
{
    std::vector<const char *> starts{ARecords};
    size_t quotes = 0; // before the stretch
    for (const TTextStretch &s : AStretches) {
        bool inQuotes = quotes % 2 != 0;
        quotes += s.Quotes;
        if (s.Begin <= starts.back())
            continue;
        for (const char *p = s.Begin; p < AEnd; ++p) {
            if (*p == '"') {
                inQuotes = !inQuotes;
            } else if (*p == '\n' && !inQuotes) {
                if (p + 1 < AEnd)
                    starts.push_back(p + 1);
                break;
            }
        }
    }
    return starts;
}

// Line feeds in the text before AAt, from the stretches' counts.
size_t lineFeedsBefore(const char *AAt, const std::vector<TTextStretch> &AStretches)
{
    size_t feeds = 0;
    for (const TTextStretch &s : AStretches) {
        if (s.End <= AAt) {
            feeds += s.LineFeeds;
            continue;
        }
        if (s.Begin < AAt)
            feeds += size_t(std::count(s.Begin, AAt, '\n'));
        break;
    }
    return feeds;
}

// Each part's text, handed to AParse a piece at a time; pieces end at the end of a record.
using TPartText = std::function<void(size_t APart, const std::function<void(const char *, const char *)> &AParse)>;

// Reads the records in parts at once, each straight into its rows of the
// dataset's columns: a part's room is ARooms' (the line feeds in it bound
// its records). The first part's texts go into the columns' distinct
// texts, each other part's into its own, joined in order once every part
// is read; rooms that were not filled are closed then. The records and the
// texts' order come out as one pass would give them. False when a part
// failed; the dataset's columns are empty then.
bool readRecordsInParts(TMemDataSet &dataSet, const std::vector<ColumnHeader> &columns,
                        const std::vector<size_t> &rooms, const TPartText &partText)
{
    const size_t parts = rooms.size();
    const std::vector<TMemDataSet::Column *> targets = columnsOf(dataSet, columns.size());
    std::vector<size_t> first(parts + 1, targets.front()->rows()); // each part's first row
    for (size_t k = 0; k < parts; ++k)
        first[k + 1] = first[k] + rooms[k];
    for (TMemDataSet::Column *c : targets)
        c->resizeRows(first[parts]);
    std::vector<std::vector<TMemDataSet::Column>> own(parts); // the texts of the parts after the first
    std::vector<size_t> rows(parts, 0);
    std::mutex general;
    std::atomic<bool> failed{false};
    RunInParallel(int(parts), [&](int part) {
        const size_t k = size_t(part);
        try {
            std::vector<TColumnWriter> writers;
            writers.reserve(columns.size());
            own[k].reserve(columns.size());
            for (size_t i = 0; i < columns.size(); ++i) {
                TMemDataSet::Column *texts = targets[i];
                if (k > 0) {
                    own[k].push_back(TMemDataSet::Column{texts->type, texts->storage, texts->autoSize, {}, {}, {}, {}, {}, {}, {}, {}});
                    texts = &own[k].back();
                }
                writers.emplace_back(*targets[i], *texts, columns[i], dataSet.Fields(int(i)), &general);
            }
            size_t row = first[k];
            partText(k, [&](const char *ABegin, const char *AEnd) {
                TCsvRecordReader reader(ABegin, AEnd);
                writeRecords(reader, writers, row, first[k + 1], nullptr);
            });
            rows[k] = row - first[k];
        } catch (...) {
            failed = true;
        }
    });
    if (failed) {
        truncateColumns(targets, first[0]);
        return false;
    }
    // The texts join the first part's in order; then every part maps its text ids at once.
    std::vector<std::vector<std::vector<quint32>>> textIds(parts, std::vector<std::vector<quint32>>(columns.size()));
    for (size_t k = 1; k < parts; ++k)
        for (size_t i = 0; i < columns.size(); ++i) {
            if (targets[i]->storage == TMemStorage::Ansi)
                textIds[k][i] = targets[i]->joinTexts(own[k][i].ansi);
            else if (targets[i]->storage == TMemStorage::Wide)
                textIds[k][i] = targets[i]->joinTexts(own[k][i].wide);
        }
    RunInParallel(int(parts) - 1, [&](int part) {
        const size_t k = size_t(part) + 1;
        for (size_t i = 0; i < columns.size(); ++i)
            if (!textIds[k][i].empty())
                targets[i]->remapTextIds(first[k], rows[k], textIds[k][i]);
    });
    // Rooms left unfilled (blank lines, line breaks inside quotes, the last part's spare row) close up.
    size_t at = first[0] + rows[0];
    for (size_t k = 1; k < parts; ++k) {
        if (first[k] != at)
            for (TMemDataSet::Column *c : targets)
                c->moveRows(first[k], rows[k], at);
        at += rows[k];
    }
    truncateColumns(targets, at);
    dataSet.CommitBulkRows();
    return true;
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

namespace {

// The text after a byte-order mark, even a doubled one (tools that add one to a file that has one).
const char *afterByteOrderMarks(const char *ABegin, const char *AEnd)
{
    for (int mark = 0; mark < 2 && AEnd - ABegin >= 3 && std::memcmp(ABegin, "\xEF\xBB\xBF", 3) == 0; ++mark)
        ABegin += 3;
    return ABegin;
}

// Reads the header row and adds its columns to the dataset.
std::vector<ColumnHeader> readHeader(TMemDataSet &dataSet, TCsvRecordReader &reader)
{
    std::vector<TCsvCell> cells;
    std::string scratch;
    int line = 0;
    if (!reader.Next(cells, line))
        throw ECsvError(QStringLiteral("Line 1: the header row is missing"));
    std::vector<ColumnHeader> columns;
    for (size_t i = 0; i < cells.size(); ++i) {
        const std::string_view text = CsvCellText(cells[i], scratch);
        columns.push_back(parseHeaderCell(utf8Text(text), int(i)));
    }
    for (const ColumnHeader &column : columns) {
        if (dataSet.FindField(column.name))
            throw ECsvError(QStringLiteral("Line 1: the column \"%1\" appears twice").arg(column.name));
        dataSet.AddField(column.name, column.type, column.size);
    }
    return columns;
}

// A file large enough for parts is read in parts straight from the file
// (see TCsvFileParts), the records as of its size when the load starts.
// False, with nothing read, where that does not apply: the text is read
// whole then. Where a part fails, the records are read again in one pass
// over the whole text, whose error and records before it are those of one pass.
bool loadFileInParts(TMemDataSet &dataSet, QIODevice &device, int parts)
{
    auto *file = qobject_cast<QFileDevice *>(&device);
    if (parts <= 1 || !file || file->handle() < 0 || file->pos() != 0 || file->size() <= 0)
        return false;
    const int fd = file->handle();
    TCsvFileParts scan;
    if (!ScanCsvFile(fd, file->size(), parts, scan) || scan.Starts.size() < 2)
        return false;
    const char *headEnd = scan.Head.data() + scan.Head.size();
    TCsvRecordReader head(afterByteOrderMarks(scan.Head.data(), headEnd), headEnd);
    {
        // The header row must end where the records start (not at a lone carriage return).
        TCsvRecordReader probe = head;
        std::vector<TCsvCell> cells;
        int line = 0;
        try {
            if (!probe.Next(cells, line) || probe.Pos() != headEnd)
                return false;
        } catch (const ECsvError &) {
            return false;
        }
    }
    const std::vector<ColumnHeader> columns = readHeader(dataSet, head);
    std::vector<size_t> rooms = scan.LineFeeds;
    rooms.back() += 1; // the last record may end without a line feed
    if (readRecordsInParts(dataSet, columns, rooms, [&](size_t k, const auto &AParse) {
            ReadCsvFilePart(fd, scan.Starts[k], k + 1 < scan.Starts.size() ? scan.Starts[k + 1] : scan.End, AParse);
        }))
        return true;
    const QByteArray bytes = readWhole(device, parts);
    const char *end = bytes.constData() + bytes.size();
    TCsvRecordReader reader(afterByteOrderMarks(bytes.constData(), end), end);
    std::vector<TCsvCell> cells;
    int line = 0;
    reader.Next(cells, line); // the header, read above
    readRecords(dataSet, columns, reader, size_t(std::count(bytes.constData(), end, '\n')) + 1);
    return true;
}

} // namespace

void LoadTypedCsvInto(TMemDataSet &dataSet, QIODevice &device, int parts)
{
    const int partsOfDevice = parts > 0 ? parts : partsFor(device.size());
    if (loadFileInParts(dataSet, device, partsOfDevice))
        return;
    const QByteArray bytes = readWhole(device, partsOfDevice);
    const char *begin = bytes.constData();
    const char *end = begin + bytes.size();
    if (parts <= 0) // a device that did not know its size
        parts = partsFor(bytes.size());
    const std::vector<TTextStretch> stretches = scanText(begin, end, parts);
    for (const TTextStretch &s : stretches)
        if (!s.Utf8)
            throw ECsvError(QStringLiteral("The file is not UTF-8 text"));
    TCsvRecordReader reader(afterByteOrderMarks(begin, end), end);
    const std::vector<ColumnHeader> columns = readHeader(dataSet, reader);
    // Lines bound the records from above: the columns are sized once.
    size_t lines = 1;
    for (const TTextStretch &s : stretches)
        lines += s.LineFeeds;
    const std::vector<const char *> starts = partStarts(reader.Pos(), end, stretches);
    if (starts.size() > 1) {
        // A part's room: the line feeds in it, one more for the last.
        std::vector<size_t> rooms;
        size_t feeds = lineFeedsBefore(starts[0], stretches);
        for (size_t k = 0; k < starts.size(); ++k) {
            const size_t next = lineFeedsBefore(k + 1 < starts.size() ? starts[k + 1] : end, stretches);
            rooms.push_back(next - feeds + (k + 1 == starts.size() ? 1 : 0));
            feeds = next;
        }
        if (readRecordsInParts(dataSet, columns, rooms, [&](size_t k, const auto &AParse) {
                AParse(starts[k], k + 1 < starts.size() ? starts[k + 1] : end);
            }))
            return;
    }
    // In one pass, also where a part failed: its error and the records before it are those of one pass.
    readRecords(dataSet, columns, reader, lines);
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
