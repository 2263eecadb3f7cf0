#include "platform/data/CsvFileParts.h"

#include "platform/data/CsvDataSet.h"
#include "platform/data/CsvRecordReader.h"
#include "platform/rtl/Parallel.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {

// Bytes a piece of a part or of a scan of ABytes reads at once: an eighth,
// as much as a processor's cache holds at most.
size_t pieceBytes(qint64 ABytes)
{
    return size_t(std::clamp<qint64>(ABytes / 8, 4096, 512 << 10));
}

bool isContinuation(char AByte)
{
    return (static_cast<unsigned char>(AByte) & 0xC0) == 0x80;
}

// Reads up to ABytes at AAt; answers the bytes read (fewer only at the file's end), -1 on an error.
qint64 readAt(int AFd, qint64 AAt, char *AData, size_t ABytes)
{
    size_t done = 0;
    while (done < ABytes) {
        const ssize_t n = ::pread(AFd, AData + done, ABytes - done, off_t(AAt + qint64(done)));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        done += size_t(n);
    }
    return qint64(done);
}

// One of near equal stretches of the file and what a scan of it found.
struct TStretch {
    qint64 Begin = 0, End = 0;
    bool Read = true; // every byte was read
    bool Utf8 = true;
    size_t Quotes = 0;
    size_t LineFeeds = 0;
};

// Calls AScan(begin, end) on [AFrom, ATo) a piece at a time, until it
// answers false; false when a read failed.
template <class Scan>
bool scanPieces(int AFd, qint64 AFrom, qint64 ATo, Scan AScan)
{
    const size_t piece = pieceBytes(ATo - AFrom);
    std::vector<char> buffer(piece + 3);
    qint64 at = AFrom;
    while (at < ATo) {
        const size_t read = size_t(std::min<qint64>(ATo - at, qint64(buffer.size())));
        if (readAt(AFd, at, buffer.data(), read) != qint64(read))
            return false;
        // The piece ends before the first byte of a character, as the stretches do.
        size_t cut = std::min(read, piece);
        while (cut < read && isContinuation(buffer[cut]))
            ++cut;
        if (!AScan(buffer.data(), buffer.data() + cut))
            return true;
        at += qint64(cut);
    }
    return true;
}

// The offset just after the first line feed from AFrom on outside a quoted
// cell (AInQuotes: AFrom is inside one); -1 when there is none.
qint64 recordEndAfter(int AFd, qint64 AFrom, qint64 AEnd, bool AInQuotes)
{
    qint64 found = -1;
    qint64 at = AFrom;
    bool inQuotes = AInQuotes;
    if (!scanPieces(AFd, AFrom, AEnd, [&](const char *b, const char *e) {
            for (const char *p = b; p < e; ++p)
                if (*p == '"')
                    inQuotes = !inQuotes;
                else if (*p == '\n' && !inQuotes) {
                    found = at + (p - b) + 1;
                    return false;
                }
            at += e - b;
            return true;
        }))
        return -1;
    return found;
}

size_t lineFeedsIn(int AFd, qint64 AFrom, qint64 ATo)
{
    size_t feeds = 0;
    scanPieces(AFd, AFrom, ATo, [&](const char *b, const char *e) {
        feeds += size_t(std::count(b, e, '\n'));
        return true;
    });
    return feeds;
}

// Line feeds in the file before AAt, from the stretches' counts.
size_t lineFeedsBefore(int AFd, qint64 AAt, const std::vector<TStretch> &AStretches)
{
    size_t feeds = 0;
    for (const TStretch &s : AStretches) {
        if (s.End <= AAt) {
            feeds += s.LineFeeds;
            continue;
        }
        if (s.Begin < AAt)
            feeds += lineFeedsIn(AFd, s.Begin, AAt);
        break;
    }
    return feeds;
}

// The end of the last record that a piece starting at a record's start holds whole: just after its last
// line feed outside quotes; 0 when there is none.
size_t lastRecordEnd(const char *AData, size_t ABytes)
{
    if (!std::memchr(AData, '"', ABytes)) {
        const void *feed = ::memrchr(AData, '\n', ABytes);
        return feed ? size_t(static_cast<const char *>(feed) - AData) + 1 : 0;
    }
    size_t end = 0;
    bool inQuotes = false;
    for (size_t i = 0; i < ABytes; ++i)
        if (AData[i] == '"')
            inQuotes = !inQuotes;
        else if (AData[i] == '\n' && !inQuotes)
            end = i + 1;
    return end;
}

} // namespace

bool ScanCsvFile(int AFd, qint64 ASize, int AParts, TCsvFileParts &AResult)
{
    // The stretches start on the first byte of a character, as the text's cut in memory does.
    std::vector<TStretch> stretches(size_t(std::max(AParts, 1)));
    qint64 from = 0;
    for (size_t i = 0; i < stretches.size(); ++i) {
        qint64 to = i + 1 == stretches.size() ? ASize : std::max(from, ASize * qint64(i + 1) / qint64(stretches.size()));
        char probe[4];
        const qint64 n = to < ASize ? readAt(AFd, to, probe, 4) : 0;
        for (qint64 k = 0; k < n && to < ASize && isContinuation(probe[k]); ++k)
            ++to;
        stretches[i].Begin = from;
        stretches[i].End = to;
        from = to;
    }
    RunInParallel(int(stretches.size()), [&](int i) {
        TStretch &s = stretches[size_t(i)];
        s.Read = scanPieces(AFd, s.Begin, s.End, [&s](const char *b, const char *e) {
            s.Utf8 = IsUtf8(b, e);
            s.LineFeeds += size_t(std::count(b, e, '\n'));
            s.Quotes += size_t(std::count(b, e, '"'));
            return s.Utf8;
        });
    });
    for (const TStretch &s : stretches)
        if (!s.Read || !s.Utf8)
            return false;

    // The header row: the text up to the first line feed outside quotes.
    const qint64 records = recordEndAfter(AFd, 0, ASize, false);
    if (records < 0)
        return false;
    AResult.Head.resize(size_t(records));
    if (readAt(AFd, 0, AResult.Head.data(), AResult.Head.size()) != records)
        return false;

    // Each part starts just after the first line feed from a stretch's start that quotes leave outside a cell.
    AResult.Starts = {records};
    size_t quotes = 0;
    for (const TStretch &s : stretches) {
        const bool inQuotes = quotes % 2 != 0;
        quotes += s.Quotes;
        if (s.Begin <= AResult.Starts.back())
            continue;
        const qint64 start = recordEndAfter(AFd, s.Begin, ASize, inQuotes);
        if (start > 0 && start < ASize)
            AResult.Starts.push_back(start);
        else if (start < 0)
            break;
    }
    AResult.End = ASize;
    AResult.LineFeeds.clear();
    size_t before = lineFeedsBefore(AFd, AResult.Starts[0], stretches);
    for (size_t k = 0; k < AResult.Starts.size(); ++k) {
        const size_t after = k + 1 < AResult.Starts.size() ? lineFeedsBefore(AFd, AResult.Starts[k + 1], stretches)
                                                           : lineFeedsBefore(AFd, ASize, stretches);
        AResult.LineFeeds.push_back(after - before);
        before = after;
    }
    return true;
}

void ReadCsvFilePart(int AFd, qint64 AFrom, qint64 ATo, const std::function<void(const char *, const char *)> &AParse)
{
    std::vector<char> buffer(pieceBytes(ATo - AFrom));
    size_t held = 0; // bytes of a record cut by the last piece's end, at the buffer's start
    qint64 at = AFrom;
    while (at < ATo || held > 0) {
        if (at < ATo) {
            if (held == buffer.size()) // a record longer than the buffer
                buffer.resize(buffer.size() * 2);
            const size_t want = size_t(std::min<qint64>(ATo - at, qint64(buffer.size() - held)));
            if (readAt(AFd, at, buffer.data() + held, want) != qint64(want))
                throw ECsvError(QStringLiteral("The file changed while it was read"));
            at += qint64(want);
            held += want;
        }
        const size_t end = at == ATo ? held : lastRecordEnd(buffer.data(), held);
        if (end == 0)
            continue;
        AParse(buffer.data(), buffer.data() + end);
        std::memmove(buffer.data(), buffer.data() + end, held - end);
        held -= end;
    }
}
