/*
 * Holds a vector of string/object pairs behind the TStrings interface and reads and writes it as
 * UTF-16LE text with CR LF line ends. Around it sit free helpers for colour text, temporary files,
 * opening a file with its default program and turning a split calendar time into ticks. Text
 * builds one string from the list and SetText splits one back, so SaveToStream and the load
 * methods both go through them, and every load clears the list first. The helpers share no state;
 * MakeTempFileName goes through MakeTempFileNameIn, which falls back to GetTempFolder.
 */
#include "engine/tvxUtils.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/Stream.h"

#include <QDate>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryFile>
#include <QUrl>

// --- wide strings ---

TtvxWideStrings::~TtvxWideStrings() = default;

QString TtvxWideStrings::Get(int Index) const
{
    // An index outside 0..Count-1 yields an empty string, so callers cannot tell a missing line
    // from an empty one by this call alone.
    if (Index < 0 || Index >= Count())
        return QString();
    return FWideStringList[size_t(Index)].S;
}

TObject *TtvxWideStrings::GetObject(int Index) const
{
    if (Index < 0 || Index >= Count())
        return nullptr;
    return FWideStringList[size_t(Index)].Object;
}

void TtvxWideStrings::PutObject(int Index, TObject *Value)
{
    // Out-of-range indexes are ignored without an error.
    if (Index >= 0 && Index < Count())
        FWideStringList[size_t(Index)].Object = Value;
}

int TtvxWideStrings::Add(const QString &S)
{
    FWideStringList.push_back(Item{S, nullptr});
    // The new item is always last, so its index is the old count.
    return Count() - 1;
}

int TtvxWideStrings::AddObject(const QString &S, TObject *AObject)
{
    const int i = Add(S);
    PutObject(i, AObject);
    return i;
}

void TtvxWideStrings::Insert(int Index, const QString &S)
{
    // Example: with 2 items, Insert(1, s) replaces the second, Insert(2, s) appends a third and
    // Insert(3, s) throws.
    if (Index >= 0 && Index < Count())
        FWideStringList[size_t(Index)].S = S;
    else if (Index == Count())
        Add(S);
    else
        throw Exception(QStringLiteral("Wide String Out of Bounds"));
}

void TtvxWideStrings::Delete(int Index)
{
    if (Index < 0 || Index >= Count())
        ListIndexError(Index);
    FWideStringList.erase(FWideStringList.begin() + Index);
}

void TtvxWideStrings::Clear()
{
    FWideStringList.clear();
}

int TtvxWideStrings::IndexOf(const QString &S) const
{
    // Linear, case-sensitive scan; with duplicates the lowest index wins.
    for (int i = 0; i < Count(); ++i)
        if (FWideStringList[size_t(i)].S == S)
            return i;
    return -1;
}

QString TtvxWideStrings::Text() const
{
    // Example: the list "a", "b" gives "a\r\nb\r\n"; an empty list gives an empty string.
    QString text;
    for (const Item &item : FWideStringList) {
        text += item.S;
        text += QLatin1String("\r\n");
    }
    return text;
}

void TtvxWideStrings::SetText(const QString &Value)
{
    Clear();
    qsizetype start = 0;
    const qsizetype n = Value.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = Value[i];
        // Example: "a\r\nb\rc\n" gives "a", "b", "c"; "\n\n" gives two empty lines, since each
        // break adds the text before it.
        if (c == u'\r' || c == u'\n' || c == QChar(0x2028)) {
            Add(Value.mid(start, i - start));
            // A CR directly followed by LF counts as one break, not two.
            if (c == u'\r' && i + 1 < n && Value[i + 1] == u'\n')
                ++i;
            start = ++i;
        } else {
            ++i;
        }
    }
    // Text after the last break becomes a final line; when the text ends in a break nothing more
    // is added.
    if (start < n)
        Add(Value.mid(start));
}

void TtvxWideStrings::SaveToStream(TStream &Stream) const
{
    const QString text = Text();
    // Each UTF-16 unit takes two bytes, low byte first: 'A' (0x0041) becomes 41 00.
    QByteArray bytes(text.size() * 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        bytes[2 * i] = char(u & 0xFF);
        bytes[2 * i + 1] = char(u >> 8);
    }
    Stream.WriteBytes(bytes);
}

void TtvxWideStrings::SaveToFile(const QString &FileName) const
{
    TFileStream file(FileName, fmCreate);
    SaveToStream(file);
}

namespace {

QByteArray restOf(TStream &stream)
{
    QByteArray bytes;
    char buffer[8192];
    for (;;) {
        // Reads from the current position, 8192 bytes at a time, until Read reports nothing more.
        const qint64 got = stream.Read(buffer, sizeof buffer);
        if (got <= 0)
            break;
        bytes.append(buffer, got);
    }
    return bytes;
}

QString fromUtf16Le(const QByteArray &bytes, qsizetype from)
{
    const qsizetype units = (bytes.size() - from) / 2; // an odd last byte is no character
    QString s(units, Qt::Uninitialized);
    // Example: bytes 41 00 42 read from 0 give "A"; the lone 42 is dropped.
    for (qsizetype i = 0; i < units; ++i)
        s[i] = QChar(char16_t(uchar(bytes[from + 2 * i]) | (uchar(bytes[from + 2 * i + 1]) << 8)));
    return s;
}

} // namespace

void TtvxWideStrings::LoadFromStream(TStream &Stream)
{
    const QByteArray bytes = restOf(Stream);
    // Only the little-endian mark FF FE is recognised; the text is decoded as little-endian either
    // way.
    const bool mark = bytes.size() >= 2 && uchar(bytes[0]) == 0xFF && uchar(bytes[1]) == 0xFE;
    SetText(fromUtf16Le(bytes, mark ? 2 : 0));
}

void TtvxWideStrings::LoadFromWStream(TStream &Stream)
{
    // A leading FF FE here stays in the text as a U+FEFF character at the start of the first line.
    SetText(fromUtf16Le(restOf(Stream), 0));
}

void TtvxWideStrings::LoadFromFile(const QString &FileName)
{
    TFileStream file(FileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(file);
}

// --- colours ---

QString ColorToHtml(TColor Color)
{
    const quint32 rgb = ColorToRGB(Color); // $00BBGGRR
    // Red sits in the low byte, so it goes first: 0x00336699 gives "#996633".
    return QStringLiteral("#%1%2%3")
        .arg(rgb & 0xFF, 2, 16, QLatin1Char('0'))
        .arg((rgb >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
        .arg((rgb >> 16) & 0xFF, 2, 16, QLatin1Char('0'))
        .toUpper();
}

// --- temporary files ---

QString GetTempFolder()
{
    QString dir = QDir::tempPath();
    // The trailing slash lets callers append a file name directly.
    if (!dir.endsWith(u'/'))
        dir += u'/';
    return dir;
}

QString MakeTempFileNameIn(const QString &Dir, const QString &Prefix)
{
    // A Dir that is empty or names no existing folder falls back to the temporary folder instead
    // of failing.
    QString dir = (!Dir.isEmpty() && QFileInfo(Dir).isDir()) ? Dir : GetTempFolder();
    if (!dir.endsWith(u'/'))
        dir += u'/';
    // QTemporaryFile replaces the XXXXXX with a unique part; a prefix "tvx1" is cut to "tvx", so
    // the name begins "tvx" and ends ".tmp".
    QTemporaryFile file(dir + Prefix.left(3) + QStringLiteral("XXXXXX.tmp"));
    // The file must outlive the QTemporaryFile object, since callers receive only its path.
    file.setAutoRemove(false);
    if (!file.open())
        throw EFileError(QStringLiteral("Cannot create a temporary file in \"%1\". %2").arg(dir, file.errorString()));
    const QString path = file.fileName();
    // Closed before returning so the caller can open the path itself.
    file.close();
    return path;
}

QString MakeTempFileName()
{
    return MakeTempFileNameIn(GetTempFolder(), QStringLiteral("tv"));
}

// --- shell ---

bool OpenDocument(const QString &FileName)
{
    if (FileName.isEmpty() || !QFileInfo::exists(FileName))
        return false;
    // With a GUI application the desktop service opens an absolute file URL; otherwise xdg-open is
    // started detached, and the result then only tells whether it could start.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(FileName).absoluteFilePath()));
    return QProcess::startDetached(QStringLiteral("xdg-open"), {FileName});
}

// --- time ---

bool SystemTimeToFileTime64(const TSystemTime &Time, qint64 &Ticks)
{
    // QDate rejects impossible dates such as month 0 or February 30, so they give false;
    // wDayOfWeek is never read.
    const QDate date(Time.wYear, Time.wMonth, Time.wDay);
    static const qint64 epoch = QDate(1601, 1, 1).toJulianDay();
    if (!date.isValid() || date.toJulianDay() < epoch || Time.wHour > 23 || Time.wMinute > 59 || Time.wSecond > 59 ||
        Time.wMilliseconds > 999)
        return false;
    // Example: 1601-01-02 00:00:00.000 gives days = 1 and ms = 0, so Ticks = 86400000 × 10000 =
    // 864000000000; one millisecond is 10000 ticks.
    const qint64 days = date.toJulianDay() - epoch;
    const qint64 ms = ((qint64(Time.wHour) * 60 + Time.wMinute) * 60 + Time.wSecond) * 1000 + Time.wMilliseconds;
    Ticks = (days * 86400000 + ms) * 10000;
    return true;
}

QString VariantToText(const Variant &Value)
{
    const Variant copy = Value;
    return VarToStr(copy);
}
