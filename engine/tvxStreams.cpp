/*
 * Reads and writes the engine's binary values on a TStream: little-endian numbers, length-prefixed
 * texts in UTF-8, Windows-1252 or UTF-16, timestamps, BCD, sized blocks and type-coded variants.
 * Every text writer runs its length through a clip helper, and each cut is reported to
 * TtvxClippedTexts::Add, which bumps the innermost counter alive on the calling thread. Counters
 * form a per-thread stack through the thread_local pointer and each one's FOuter, so they must end
 * in the reverse order they began. The Text readers return malloc'd NUL-terminated buffers, or
 * nullptr for a zero length.
 */
#include "engine/tvxStreams.h"

#include "platform/rtl/Cp1252.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/StreamIO.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// Top of this thread's stack of live counters; null when none is alive, and then clips go
// uncounted.
thread_local TtvxClippedTexts *clippedTexts = nullptr;

// Throws std::bad_alloc instead of returning null, so the Text readers never return a null buffer
// for a non-zero length.
void *allocOrThrow(size_t bytes)
{
    void *p = std::malloc(bytes);
    if (!p)
        throw std::bad_alloc();
    return p;
}

// Longest prefix of UTF-8 bytes that fits the length field and ends on a character.
qsizetype clipUtf8(const QByteArray &bytes)
{
    qsizetype n = bytes.size();
    if (n <= MaxStreamTextLength)
        return n;
    TtvxClippedTexts::Add();
    n = MaxStreamTextLength;
    // Steps back over continuation bytes (10xxxxxx); for example, if byte 65534 starts a two-byte
    // character, bytes[65535] is its continuation, so n drops to 65534 and that whole character is
    // left out.
    while (n > 0 && (uchar(bytes[n]) & 0xC0) == 0x80)
        --n; // bytes[n] continues a character that starts before the cut
    return n;
}

// Code units that fit, never splitting a surrogate pair.
qsizetype clipUtf16(const char16_t *text, qsizetype n)
{
    if (n <= MaxStreamTextLength)
        return n;
    TtvxClippedTexts::Add();
    n = MaxStreamTextLength;
    // A high surrogate as the last kept unit would lose its low half, so it is dropped as well,
    // leaving 65534 units.
    if (QChar::isHighSurrogate(text[n - 1]))
        --n;
    return n;
}

// The length is cut to 16 bits here; the callers clip it first, so it stays within 0..65535.
void writeLength(TStream &stream, qsizetype n)
{
    WriteLE<quint16>(stream, quint16(n));
}

void writeUtf16(TStream &stream, const char16_t *text, qsizetype n)
{
    n = clipUtf16(text, n);
    writeLength(stream, n);
    if (n == 0)
        return;
    // On little-endian hosts the char16_t array already has the stream's layout and goes out in
    // one write; otherwise each unit is written through WriteLE.
    if constexpr (Q_BYTE_ORDER == Q_LITTLE_ENDIAN) {
        stream.WriteBuffer(text, n * 2);
    } else {
        for (qsizetype i = 0; i < n; ++i)
            WriteLE<quint16>(stream, quint16(text[i]));
    }
}

QString readUtf16(TStream &stream)
{
    const quint16 n = StreamReadUInt16(stream);
    // Room for n code units left uninitialised; ReadBuffer fills all n*2 bytes or throws.
    QString s(n, Qt::Uninitialized);
    if (n > 0)
        stream.ReadBuffer(s.data(), qint64(n) * 2);
    // On big-endian hosts the units were read in stream order and are swapped back in place.
    if constexpr (Q_BYTE_ORDER != Q_LITTLE_ENDIAN)
        for (QChar &c : s)
            c = QChar(qFromLittleEndian(c.unicode()));
    return s;
}

// Single-byte texts: every byte is a character.
qsizetype clipBytes(qsizetype n)
{
    if (n <= MaxStreamTextLength)
        return n;
    TtvxClippedTexts::Add();
    return MaxStreamTextLength;
}

} // namespace

// Pushes this counter: it remembers the current top as FOuter and becomes the new top.
TtvxClippedTexts::TtvxClippedTexts() : FOuter(clippedTexts)
{
    clippedTexts = this;
}

TtvxClippedTexts::~TtvxClippedTexts()
{
    // Pops back to the outer counter and hands on this count; an inner counter with 2 clips inside
    // an outer with 1 leaves the outer at 3.
    clippedTexts = FOuter;
    if (FOuter)
        FOuter->FCount += FCount;
}

void TtvxClippedTexts::Add()
{
    // Only the innermost counter is bumped; the outer ones learn of it when the inner one ends.
    if (clippedTexts)
        ++clippedTexts->FCount;
}

// --- texts ---

void StreamWriteUtf8String(TStream &Stream, const QString &S)
{
    // Clipping works on the encoded bytes, so a string of fewer than 65535 characters can still be
    // cut when its UTF-8 form is longer.
    const QByteArray bytes = S.toUtf8();
    const qsizetype n = clipUtf8(bytes);
    writeLength(Stream, n);
    if (n > 0)
        Stream.WriteBuffer(bytes.constData(), n);
}

QString StreamReadUtf8String(TStream &Stream)
{
    const quint16 n = StreamReadUInt16(Stream);
    // A zero length reads nothing and yields a null QString.
    if (n == 0)
        return QString();
    return QString::fromUtf8(Stream.ReadBytes(n));
}

void StreamWriteAnsiString(TStream &Stream, const QString &S)
{
    // One byte per character after conversion, so clipping by byte count cannot split a character.
    const QByteArray bytes = UnicodeToCp1252(S);
    const qsizetype n = clipBytes(bytes.size());
    writeLength(Stream, n);
    if (n > 0)
        Stream.WriteBuffer(bytes.constData(), n);
}

QString StreamReadAnsiString(TStream &Stream)
{
    const quint16 n = StreamReadUInt16(Stream);
    if (n == 0)
        return QString();
    return Cp1252ToUnicode(Stream.ReadBytes(n));
}

void StreamWriteAnsiText(TStream &Stream, const char *P)
{
    // A null P is written as length 0, which StreamReadAnsiText reads back as nullptr.
    const qsizetype n = P ? clipBytes(qsizetype(std::strlen(P))) : 0;
    writeLength(Stream, n);
    if (n > 0)
        Stream.WriteBuffer(P, n);
}

char *StreamReadAnsiText(TStream &Stream)
{
    const quint16 n = StreamReadUInt16(Stream);
    if (n == 0)
        return nullptr;
    // One byte more than the text for the NUL terminator.
    char *p = static_cast<char *>(allocOrThrow(size_t(n) + 1));
    // If the stream ends early the buffer is freed before the exception goes on, so the caller
    // never receives a partly read block.
    try {
        Stream.ReadBuffer(p, n);
    } catch (...) {
        std::free(p);
        throw;
    }
    p[n] = 0;
    return p;
}

void StreamWriteWideText(TStream &Stream, const char16_t *P)
{
    qsizetype n = 0;
    // Counts units up to the NUL; a null P gives 0 and is written as an empty text.
    if (P)
        while (P[n])
            ++n;
    writeUtf16(Stream, P, n);
}

void StreamWriteWideString(TStream &Stream, const QString &S)
{
    // QString::size counts UTF-16 code units, which is the unit the length field uses here.
    writeUtf16(Stream, reinterpret_cast<const char16_t *>(S.utf16()), S.size());
}

char16_t *StreamReadWideText(TStream &Stream)
{
    const quint16 n = StreamReadUInt16(Stream);
    if (n == 0)
        return nullptr;
    auto *p = static_cast<char16_t *>(allocOrThrow((size_t(n) + 1) * 2));
    try {
        // Unit by unit through ReadLE, so the host's byte order does not matter.
        for (quint16 i = 0; i < n; ++i)
            p[i] = char16_t(ReadLE<quint16>(Stream));
    } catch (...) {
        std::free(p);
        throw;
    }
    p[n] = 0;
    return p;
}

Variant StreamReadWideStringVariant(TStream &Stream)
{
    return Variant(readUtf16(Stream));
}

// --- numbers ---

quint16 StreamReadUInt16(TStream &Stream) { return ReadLE<quint16>(Stream); }
void StreamWriteUInt16(TStream &Stream, quint16 Value) { WriteLE(Stream, Value); }
qint32 StreamReadInt32(TStream &Stream) { return ReadLE<qint32>(Stream); }
void StreamWriteInt32(TStream &Stream, qint32 Value) { WriteLE(Stream, Value); }
qint64 StreamReadInt64(TStream &Stream) { return ReadLE<qint64>(Stream); }
void StreamWriteInt64(TStream &Stream, qint64 Value) { WriteLE(Stream, Value); }
float StreamReadSingle(TStream &Stream) { return ReadLE<float>(Stream); }
double StreamReadDouble(TStream &Stream) { return ReadLE<double>(Stream); }
void StreamWriteDouble(TStream &Stream, double Value) { WriteLE(Stream, Value); }
qint64 StreamReadCurrency(TStream &Stream) { return ReadLE<qint64>(Stream); }
bool StreamReadBoolean(TStream &Stream) { return ReadLE<quint8>(Stream) != 0; }
void StreamWriteBoolean(TStream &Stream, bool Value) { WriteLE<quint8>(Stream, Value ? 1 : 0); }
quint8 StreamReadByte(TStream &Stream) { return ReadLE<quint8>(Stream); }
void StreamWriteByte(TStream &Stream, quint8 Value) { WriteLE(Stream, Value); }

TSQLTimeStamp StreamReadTimeStamp(TStream &Stream)
{
    TSQLTimeStamp t;
    t.Year = ReadLE<quint16>(Stream);
    t.Month = ReadLE<quint16>(Stream);
    t.Day = ReadLE<quint16>(Stream);
    t.Hour = ReadLE<quint16>(Stream);
    t.Minute = ReadLE<quint16>(Stream);
    t.Second = ReadLE<quint16>(Stream);
    t.Fractions = ReadLE<quint32>(Stream);
    return t;
}

void StreamWriteTimeStamp(TStream &Stream, const TSQLTimeStamp &Value)
{
    WriteLE(Stream, Value.Year);
    WriteLE(Stream, Value.Month);
    WriteLE(Stream, Value.Day);
    WriteLE(Stream, Value.Hour);
    WriteLE(Stream, Value.Minute);
    WriteLE(Stream, Value.Second);
    WriteLE(Stream, Value.Fractions);
}

TBcd StreamReadBcd(TStream &Stream)
{
    TBcd b;
    Stream.ReadBuffer(&b, sizeof b); // bytes only: no byte order
    return b;
}

void StreamWriteBcd(TStream &Stream, const TBcd &Value)
{
    Stream.WriteBuffer(&Value, sizeof Value);
}

// --- blocks ---

void StreamWriteBlock(TStream &Stream, TMemoryStream &M)
{
    // The block is an i32 size followed by M's bytes taken from the start of its memory.
    const qint64 size = M.Size();
    const qint64 from = M.Position();
    // The block promises `size` bytes; a stream not rewound cannot deliver them.
    if (from != 0 && size > 0)
        throw EStreamError(SReadError());
    StreamWriteInt32(Stream, qint32(size));
    if (size > 0)
        Stream.WriteBuffer(M.Memory(), size);
    // Leaves M at its end, as though its content had been read out.
    M.SetPosition(size);
}

void StreamReadBlock(TStream &Stream, TMemoryStream &M)
{
    const qint32 size = StreamReadInt32(Stream);
    // A negative size cannot be a byte count and is rejected before anything is read.
    if (size < 0)
        throw EReadError(QStringLiteral("Tamaño de bloque no válido: %1").arg(size));
    if (size > 0) {
        // Read before growing M, so that a short stream leaves M as it was.
        const QByteArray bytes = Stream.ReadBytes(size);
        // Appends after any existing content of M, then M is rewound so it can be read from its
        // start.
        M.Seek(0, soEnd);
        M.WriteBuffer(bytes.constData(), bytes.size());
    }
    M.SetPosition(0);
}

void StreamCopy(TStream &Src, TStream &Dst)
{
    // Copies through a fixed stack buffer, so the whole source is never held in memory at once.
    char buffer[8192];
    for (;;) {
        const qint64 got = Src.Read(buffer, sizeof buffer);
        if (got <= 0)
            break; // a short read is not the end; only an empty one is
        Dst.WriteBuffer(buffer, got);
    }
    Dst.SetPosition(0);
}

// --- typed values ---

Variant StreamReadTypedVariant(TStream &Stream, int TypeCode)
{
    // Each code reads exactly the bytes its writer produced; codes not listed read nothing, so the
    // stream stays where it was.
    switch (TypeCode) {
    case varEmpty: return Variant();
    case varNull: return Variant::Null();
    case varSmallint: return Variant::FromSmallint(ReadLE<qint16>(Stream));
    case varInteger: return Variant(qint32(ReadLE<qint32>(Stream)));
    // A single is widened to double, because the variant is built from a double.
    case varSingle: return Variant(double(StreamReadSingle(Stream)));
    case varDouble: return Variant(StreamReadDouble(Stream));
    case varCurrency: return Variant::FromCurrency(StreamReadCurrency(Stream));
    case varDate: return Variant::FromDateTime(StreamReadDouble(Stream));
    case varOleStr: return StreamReadWideStringVariant(Stream);
    case varBoolean: return Variant(StreamReadBoolean(Stream));
    case varByte: return Variant::FromByte(StreamReadByte(Stream));
    case varInt64: return Variant::FromInt64(StreamReadInt64(Stream));
    case varString: {
        const quint16 n = StreamReadUInt16(Stream);
        // varString stays raw bytes, with no code page conversion.
        return Variant(n == 0 ? QByteArray() : Stream.ReadBytes(n));
    }
    case varSQLTimeStamp: return Variant(StreamReadTimeStamp(Stream));
    case varFMTBcd: return Variant(StreamReadBcd(Stream));
    default: return Variant::Null();
    }
}

// Takes ownership of P and frees it once the copy is made, so the caller must not use P
// afterwards; if allocation throws, P has not been freed yet.
char16_t *AnsiTextToWideText(char *P)
{
    if (!P)
        return nullptr;
    const QString s = Cp1252ToUnicode(P, qsizetype(std::strlen(P)));
    auto *w = static_cast<char16_t *>(allocOrThrow((size_t(s.size()) + 1) * 2));
    std::memcpy(w, s.utf16(), size_t(s.size()) * 2);
    // The copy gets its own terminator, because s.size() units are copied without one.
    w[s.size()] = 0;
    std::free(P);
    return w;
}
