/*
 * Wraps zlib's deflate and inflate as byte streams. The compression stream feeds written bytes
 * through deflate into a fixed output buffer. It writes that buffer to its destination whenever
 * the buffer fills, and again during Finish. The decompression stream refills its input buffer
 * from the source, inflates straight into the caller's memory, and seeks the source back over any
 * bytes it read past the end of the compressed data. Each keeps its z_stream in a heap-held state;
 * zlib failures become EZlibError with a translated reason, and a source that runs dry mid-data
 * raises EReadError.
 */
#include "platform/rtl/ZStream.h"

#include "platform/rtl/Exception.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <zlib.h>

struct ZStreamState {
    // Value-initialised, so zalloc, zfree and opaque start null, which tells deflateInit and
    // inflateInit to use zlib's default allocator; next_in and avail_in also start empty.
    z_stream z{};
};

namespace {

// Large enough that a big body goes through in few calls.
constexpr qint64 kBufferSize = qint64(256) << 10;

// zcDefault, and any value outside the four listed, falls through to Z_DEFAULT_COMPRESSION.
int zlibLevel(TZCompressionLevel level)
{
    switch (level) {
    case zcNone: return Z_NO_COMPRESSION;
    case zcFastest: return Z_BEST_SPEED;
    case zcMax: return Z_BEST_COMPRESSION;
    case zcDefault: break;
    }
    return Z_DEFAULT_COMPRESSION;
}

// What zlib's message (or, without one, its code) says, in the program's language.
QString zlibReason(const char *AMessage, int ACode)
{
    static const struct {
        const char *Message, *Reason;
    } reasons[] = {
        {"incorrect header check", "encabezado incorrecto"},
        {"unknown compression method", "método de compresión desconocido"},
        {"invalid window size", "tamaño de ventana no válido"},
        {"unknown header flags set", "indicadores de encabezado desconocidos"},
        {"header crc mismatch", "la suma de verificación del encabezado no coincide"},
        {"invalid block type", "tipo de bloque no válido"},
        {"invalid stored block lengths", "longitudes de bloque almacenado no válidas"},
        {"too many length or distance symbols", "demasiados símbolos de longitud o distancia"},
        {"invalid code lengths set", "longitudes de código no válidas"},
        {"invalid bit length repeat", "repetición de longitud de bits no válida"},
        {"invalid code -- missing end-of-block", "código no válido: falta el fin de bloque"},
        {"invalid literal/lengths set", "longitudes de literales no válidas"},
        {"invalid distances set", "distancias no válidas"},
        {"invalid literal/length code", "código de literal o longitud no válido"},
        {"invalid distance code", "código de distancia no válido"},
        {"invalid distance too far back", "distancia no válida, demasiado atrás"},
        {"incorrect data check", "la suma de verificación de los datos no coincide"},
        {"incorrect length check", "la longitud de los datos no coincide"},
    };
    // Messages are matched exactly. A null message, or one not in the table, falls back to the
    // return code below.
    if (AMessage)
        for (const auto &r : reasons)
            if (std::strcmp(AMessage, r.Message) == 0)
                return QString::fromUtf8(r.Reason);
    switch (ACode) {
    case Z_MEM_ERROR:
        return QStringLiteral("memoria insuficiente");
    case Z_BUF_ERROR:
        return QStringLiteral("error de búfer");
    case Z_VERSION_ERROR:
        return QStringLiteral("versión de zlib incompatible");
    case Z_STREAM_ERROR:
        return QStringLiteral("error de flujo");
    case Z_DATA_ERROR:
        return QStringLiteral("datos no válidos");
    default:
        return QStringLiteral("error %1 de zlib").arg(ACode);
    }
}

// Always throws; passing the stream lets zlib's own message text, when set, pick the reason before
// the bare code does.
[[noreturn]] void zlibError(const z_stream &z, int code)
{
    throw EZlibError(QStringLiteral("Los datos comprimidos están dañados (%1)").arg(zlibReason(z.msg, code)));
}

QString invalidOperation()
{
    return QStringLiteral("Operación no válida con datos comprimidos");
}

// zlib counts in uInt; larger requests go in pieces.
constexpr qint64 kMaxChunk = std::numeric_limits<uInt>::max() / 2;

} // namespace

// --- compression ---

TZCompressionStream::TZCompressionStream(TStream &dest, TZCompressionLevel level)
    : FDest(dest), FZState(std::make_unique<ZStreamState>()), FBuffer(new unsigned char[kBufferSize])
{
    // A failing init throws from the constructor, so the destructor, with its Finish and
    // deflateEnd, never runs for this object.
    const int rc = deflateInit(&FZState->z, zlibLevel(level));
    if (rc != Z_OK)
        throw EZlibError(QStringLiteral("No se puede iniciar la compresión (%1)").arg(zlibReason(nullptr, rc)));
    // A buffer with avail_out at full size holds nothing pending, which is how flushOutput counts
    // what deflate produced.
    FZState->z.next_out = FBuffer.get();
    FZState->z.avail_out = uInt(kBufferSize);
}

TZCompressionStream::~TZCompressionStream()
{
    // Finish returns at once if it already ran, so an earlier explicit call makes this a no-op.
    try {
        Finish();
    } catch (...) {
        // A destructor cannot report; callers that care call Finish().
    }
    deflateEnd(&FZState->z);
}

void TZCompressionStream::flushOutput()
{
    // Pending bytes are the part of the buffer deflate has filled; with the 262144-byte buffer and
    // avail_out at 100, 262044 bytes go to the destination.
    const qint64 pending = kBufferSize - qint64(FZState->z.avail_out);
    if (pending > 0) {
        FDest.WriteBuffer(FBuffer.get(), pending);
        FTotalOut += pending;
    }
    FZState->z.next_out = FBuffer.get();
    FZState->z.avail_out = uInt(kBufferSize);
}

// Each piece of at most kMaxChunk bytes stays with deflate until all of it is consumed, and the
// buffer is written out whenever it fills; compressed bytes may therefore reach the destination
// during Write or only at Finish.
qint64 TZCompressionStream::Write(const void *buffer, qint64 count)
{
    if (FFinished)
        throw EZlibError(invalidOperation());
    auto *in = static_cast<const unsigned char *>(buffer);
    qint64 left = count;
    while (left > 0) {
        const qint64 chunk = std::min(left, kMaxChunk);
        FZState->z.next_in = const_cast<unsigned char *>(in);
        FZState->z.avail_in = uInt(chunk);
        while (FZState->z.avail_in > 0) {
            const int rc = deflate(&FZState->z, Z_NO_FLUSH);
            // Z_BUF_ERROR only means deflate could make no progress, here because the buffer is
            // full; the flush below frees the space and the loop retries.
            if (rc != Z_OK && rc != Z_BUF_ERROR)
                zlibError(FZState->z, rc);
            if (FZState->z.avail_out == 0)
                flushOutput();
        }
        in += chunk;
        left -= chunk;
    }
    // The total grows only once every piece is consumed, so a throw part-way leaves FTotalIn
    // unchanged.
    FTotalIn += count;
    return count;
}

void TZCompressionStream::Finish()
{
    if (FFinished)
        return;
    // Set before deflating, so a destination that throws here is not retried by the destructor,
    // and any later Write raises.
    FFinished = true;
    FZState->z.next_in = nullptr;
    FZState->z.avail_in = 0;
    // Each Z_FINISH pass fills the buffer as far as it can, and the buffer is written after every
    // pass; the loop ends only at Z_STREAM_END, after the last partial buffer is written.
    for (;;) {
        const int rc = deflate(&FZState->z, Z_FINISH);
        if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR)
            zlibError(FZState->z, rc);
        if (rc == Z_STREAM_END) {
            flushOutput();
            break;
        }
        flushOutput();
    }
}

qint64 TZCompressionStream::Read(void *, qint64)
{
    throw EZlibError(invalidOperation());
}

qint64 TZCompressionStream::Seek(qint64 offset, TSeekOrigin origin)
{
    // Reporting the position is the one seek allowed: the number of uncompressed bytes accepted so
    // far.
    if (offset == 0 && origin == soCurrent)
        return FTotalIn;
    throw EZlibError(invalidOperation());
}

double TZCompressionStream::CompressionRate() const
{
    if (FTotalIn == 0)
        return 0;
    // Percent saved, e.g. 1000 bytes in and 250 out gives (1 - 0.25) * 100 = 75; output larger
    // than input gives a negative rate. FTotalOut counts only written buffers, so before Finish it
    // can lag.
    return (1.0 - double(FTotalOut) / double(FTotalIn)) * 100.0;
}

// --- decompression ---

TZDecompressionStream::TZDecompressionStream(TStream &source)
    : FSource(source), FSourceStart(source.Position()), FZState(std::make_unique<ZStreamState>()),
      FBuffer(new unsigned char[kBufferSize])
{
    // Input starts empty, so the first Read fills the buffer from the source.
    const int rc = inflateInit(&FZState->z);
    if (rc != Z_OK)
        throw EZlibError(QStringLiteral("No se puede iniciar la descompresión (%1)").arg(zlibReason(nullptr, rc)));
}

TZDecompressionStream::~TZDecompressionStream()
{
    inflateEnd(&FZState->z);
}

qint64 TZDecompressionStream::Read(void *buffer, qint64 count)
{
    auto *out = static_cast<unsigned char *>(buffer);
    qint64 done = 0;
    // Inflates directly into the caller's buffer until count bytes are produced or the data ends.
    // More input is read only once zlib has consumed all it holds.
    while (done < count && !FEnded) {
        if (FZState->z.avail_in == 0) {
            const qint64 n = FSource.Read(FBuffer.get(), kBufferSize);
            // A source with nothing left while inflate still wants input means the compressed data
            // is cut short.
            if (n <= 0)
                throw EReadError(QStringLiteral("Los datos comprimidos terminan antes de tiempo"));
            FZState->z.next_in = FBuffer.get();
            FZState->z.avail_in = uInt(n);
        }
        const qint64 chunk = std::min(count - done, kMaxChunk);
        FZState->z.next_out = out + done;
        FZState->z.avail_out = uInt(chunk);
        const int rc = inflate(&FZState->z, Z_NO_FLUSH);
        // E.g. a 4096-byte chunk with avail_out left at 96 produced 4000 bytes.
        const qint64 produced = chunk - qint64(FZState->z.avail_out);
        done += produced;
        if (rc == Z_STREAM_END) {
            FEnded = true;
            // Hand back what was read beyond the end of the compressed data.
            if (FZState->z.avail_in > 0) {
                try {
                    // Steps the source back by the unused input, e.g. 1000 bytes read and 700
                    // consumed seeks back 300, leaving the source just after the compressed data.
                    FSource.Seek(-qint64(FZState->z.avail_in), soCurrent);
                } catch (const EStreamError &) {
                    // A forward-only source cannot take them back; nothing follows then.
                }
                // Cleared whether or not the seek worked, so those bytes are never fed to inflate.
                FZState->z.avail_in = 0;
            }
        } else if (rc == Z_NEED_DICT) {
            // A preset dictionary is not supported and is reported as corrupt data.
            zlibError(FZState->z, Z_DATA_ERROR);
        } else if (rc != Z_OK && rc != Z_BUF_ERROR) {
            zlibError(FZState->z, rc);
        }
    }
    // Once FEnded is set the loop does not run, so reads past the end return 0 rather than
    // throwing.
    FPosition += done;
    return done;
}

qint64 TZDecompressionStream::Write(const void *, qint64)
{
    throw EZlibError(invalidOperation());
}

void TZDecompressionStream::reset()
{
    // Needs a source that can seek back to FSourceStart; inflate is then reset to read the data
    // again from its header.
    FSource.SetPosition(FSourceStart);
    inflateReset(&FZState->z);
    FZState->z.next_in = nullptr;
    FZState->z.avail_in = 0;
    FPosition = 0;
    FEnded = false;
}

void TZDecompressionStream::skip(qint64 count)
{
    // Decompresses into an 8 KiB scratch buffer and discards it. A Read returning 0 means the data
    // ended before the target was reached.
    unsigned char scratch[8192];
    while (count > 0) {
        const qint64 n = Read(scratch, std::min<qint64>(count, sizeof scratch));
        if (n <= 0)
            throw EReadError(SReadError());
        count -= n;
    }
}

qint64 TZDecompressionStream::Seek(qint64 offset, TSeekOrigin origin)
{
    // An absolute seek behind the position restarts from the beginning and decompresses forward
    // again. E.g. at position 5000, Seek(1000, soBeginning) resets and skips 1000 bytes, while
    // Seek(6000, soBeginning) skips only 1000 more.
    if (origin == soBeginning && offset >= 0) {
        if (offset < FPosition)
            reset();
        skip(offset - FPosition);
    } else if (origin == soCurrent && offset >= 0) {
        skip(offset);
    } else {
        throw EZlibError(invalidOperation());
    }
    return FPosition;
}

// --- whole buffers ---

QByteArray ZCompress(const QByteArray &data, TZCompressionLevel level)
{
    TMemoryStream out;
    {
        // Scoped so the stream, and its deflateEnd, are gone before the bytes are taken. The
        // explicit Finish lets a destination failure throw here instead of being swallowed by the
        // destructor.
        TZCompressionStream z(out, level);
        z.WriteBuffer(data.constData(), data.size());
        z.Finish();
    }
    return out.Bytes();
}

QByteArray ZDecompress(const QByteArray &data)
{
    TBytesStream in(data);
    TZDecompressionStream z(in);
    TMemoryStream out;
    out.CopyFrom(z, 0);
    return out.Bytes();
}
