/*
 * Implements the byte streams. TStream's helpers build all-or-raise reads, writes and copies on
 * each subclass's Read, Write and Seek. TMemoryStream keeps its bytes in a QByteArray, with a
 * position that may lie past the end. THandleStream and TFileStream map the calls onto POSIX
 * descriptor calls, retry those interrupted by EINTR, and add the system's reason to the
 * EReadError, EStreamError or EFileError messages they raise.
 */
#include "platform/rtl/Stream.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/Files.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr qint64 kCopyBufferSize = qint64(1) << 20;

QString seekError()
{
    return QStringLiteral("Error al ubicarse en los datos");
}

} // namespace

QString SReadError()
{
    return QStringLiteral("Error al leer los datos");
}

QString SWriteError()
{
    return QStringLiteral("Error al escribir los datos");
}

// --- TStream ---

qint64 TStream::Size()
{
    // Measures by seeking to the end and back, which restores the position; a stream whose Seek
    // cannot reach its end must override Size.
    const qint64 position = Seek(0, soCurrent);
    const qint64 size = Seek(0, soEnd);
    Seek(position, soBeginning);
    return size;
}

void TStream::SetSize(qint64)
{
    throw EStreamError(QStringLiteral("Este flujo de datos no puede cambiar de tamaño"));
}

void TStream::ReadBuffer(void *buffer, qint64 count)
{
    if (count < 0)
        throw EReadError(SReadError());
    // Some streams deliver in pieces (pipes, decompression): keep reading.
    auto *out = static_cast<char *>(buffer);
    qint64 done = 0;
    while (done < count) {
        const qint64 n = Read(out + done, count - done);
        if (n <= 0)
            throw EReadError(SReadError());
        done += n;
    }
}

void TStream::WriteBuffer(const void *buffer, qint64 count)
{
    // An empty write calls nothing and succeeds; any other write must take every byte.
    if (count < 0 || (count > 0 && Write(buffer, count) != count))
        throw EStreamError(SWriteError());
}

QByteArray TStream::ReadBytes(qint64 count)
{
    if (count < 0)
        throw EReadError(SReadError());
    // Grow with what arrives instead of trusting a count read from a file.
    QByteArray bytes;
    constexpr qint64 kChunk = qint64(1) << 20;
    // The array grows at most one 1 MiB chunk ahead of what was read. A count of 4 GiB taken from
    // a 100-byte stream fails with EReadError in the first chunk instead of allocating it all.
    while (bytes.size() < count) {
        const qint64 step = std::min(kChunk, count - bytes.size());
        const qsizetype old = bytes.size();
        bytes.resize(old + step);
        ReadBuffer(bytes.data() + old, step);
    }
    return bytes;
}

void TStream::WriteBytes(const QByteArray &bytes)
{
    WriteBuffer(bytes.constData(), bytes.size());
}

qint64 TStream::CopyFrom(TStream &src, qint64 count)
{
    bool toEnd = false;
    // A count of zero or less means the whole source: it is rewound and measured, and a Size of -1
    // switches to copying until Read delivers nothing.
    if (count <= 0) {
        src.SetPosition(0);
        count = src.Size();
        toEnd = count < 0; // unknown size: copy until the source ends
    }
    // The buffer is no larger than needed: copying 300 bytes allocates 300, and a 5 MiB copy
    // reuses one 1 MiB buffer five times.
    const qint64 bufferSize = toEnd ? kCopyBufferSize : std::clamp<qint64>(count, 1, kCopyBufferSize);
    std::unique_ptr<char[]> buffer(new char[size_t(bufferSize)]);
    qint64 copied = 0;
    if (toEnd) {
        for (;;) {
            // Read, not ReadBuffer: a short read is normal here, and a result of zero or less ends
            // the copy.
            const qint64 n = src.Read(buffer.get(), bufferSize);
            if (n <= 0)
                break;
            WriteBuffer(buffer.get(), n);
            copied += n;
        }
        return copied;
    }
    while (copied < count) {
        const qint64 n = std::min(bufferSize, count - copied);
        // With a known count the source must deliver every byte, or ReadBuffer raises.
        src.ReadBuffer(buffer.get(), n);
        WriteBuffer(buffer.get(), n);
        copied += n;
    }
    return copied;
}

// --- TMemoryStream ---

qint64 TMemoryStream::Read(void *buffer, qint64 count)
{
    if (count <= 0 || FPosition >= FData.size())
        return 0;
    const qint64 n = std::min(count, qint64(FData.size()) - FPosition);
    std::memcpy(buffer, FData.constData() + FPosition, size_t(n));
    FPosition += n;
    return n;
}

qint64 TMemoryStream::Write(const void *buffer, qint64 count)
{
    if (count <= 0)
        return 0;
    const qint64 end = FPosition + count;
    // Reserving at least double the capacity keeps a run of small writes from reallocating on each
    // one.
    if (end > FData.size()) {
        if (end > FData.capacity())
            FData.reserve(std::max<qint64>(end, qint64(FData.capacity()) * 2));
        const qsizetype old = FData.size();
        FData.resize(end);
        // A gap left by seeking beyond the end reads as zeros.
        if (FPosition > old)
            std::memset(FData.data() + old, 0, size_t(FPosition - old));
    }
    std::memcpy(FData.data() + FPosition, buffer, size_t(count));
    FPosition = end;
    return count;
}

qint64 TMemoryStream::Seek(qint64 offset, TSeekOrigin origin)
{
    qint64 target = offset;
    if (origin == soCurrent)
        target += FPosition;
    else if (origin == soEnd)
        target += FData.size();
    // Only a negative target raises. Seek(10, soEnd) on 4 bytes gives 14, and a later write fills
    // bytes 4 to 13 with zeros.
    if (target < 0)
        throw EStreamError(seekError());
    FPosition = target;
    return FPosition;
}

void TMemoryStream::SetSize(qint64 size)
{
    if (size < 0)
        throw EStreamError(seekError());
    const qsizetype old = FData.size();
    FData.resize(size);
    if (size > old)
        std::memset(FData.data() + old, 0, size_t(size - old));
    // Shrinking below the position pulls the position back to the new end.
    FPosition = std::min(FPosition, size);
}

void TMemoryStream::Clear()
{
    FData.clear();
    FPosition = 0;
}

void TMemoryStream::setBytes(QByteArray bytes)
{
    FData = std::move(bytes);
    FPosition = 0;
}

void TMemoryStream::LoadFromStream(TStream &src)
{
    src.SetPosition(0);
    const qint64 size = src.Size();
    QByteArray bytes;
    // A known size is read into a buffer of exactly that size; an unknown one is collected through
    // a temporary memory stream.
    if (size >= 0) {
        bytes.resize(size);
        src.ReadBuffer(bytes.data(), size);
    } else {
        TMemoryStream collected;
        collected.CopyFrom(src, 0);
        bytes = collected.FData;
    }
    setBytes(std::move(bytes));
}

void TMemoryStream::LoadFromFile(const QString &fileName)
{
    TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(file);
}

void TMemoryStream::SaveToStream(TStream &dest) const
{
    dest.WriteBuffer(FData.constData(), FData.size());
}

void TMemoryStream::SaveToFile(const QString &fileName) const
{
    SaveFileThroughRename(fileName, [this](TStream &out) { SaveToStream(out); });
}

TBytesStream::TBytesStream(QByteArray bytes)
{
    setBytes(std::move(bytes));
}

TStringStream::TStringStream(const QString &text) : TBytesStream(text.toUtf8()) {}

QString TStringStream::DataString() const
{
    return QString::fromUtf8(Bytes());
}

// --- THandleStream ---

THandleStream::THandleStream(int handle) : FHandle(handle) {}

THandleStream::~THandleStream()
{
    if (FHandle >= 0)
        ::close(FHandle);
}

qint64 THandleStream::Read(void *buffer, qint64 count)
{
    if (count <= 0)
        return 0;
    for (;;) {
        // read may deliver fewer bytes than asked, and 0 means the end of the file.
        const ssize_t n = ::read(FHandle, buffer, size_t(count));
        if (n >= 0)
            return n;
        if (errno != EINTR)
            throw EReadError(QStringLiteral("%1. %2").arg(SReadError(), SysErrorMessage(errno)));
    }
}

qint64 THandleStream::Write(const void *buffer, qint64 count)
{
    auto *in = static_cast<const char *>(buffer);
    qint64 done = 0;
    // Keeps writing until every byte is out. Any failure other than EINTR stops the loop, keeps
    // errno in FLastError and returns the count written so far, which WriteBuffer turns into
    // EStreamError.
    while (done < count) {
        const ssize_t n = ::write(FHandle, in + done, size_t(count - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            FLastError = errno;
            break;
        }
        done += n;
    }
    return done;
}

qint64 THandleStream::Seek(qint64 offset, TSeekOrigin origin)
{
    const int whence = origin == soBeginning ? SEEK_SET : origin == soCurrent ? SEEK_CUR : SEEK_END;
    const off_t result = ::lseek(FHandle, off_t(offset), whence);
    if (result < 0)
        throw EStreamError(QStringLiteral("%1. %2").arg(seekError(), SysErrorMessage(errno)));
    return qint64(result);
}

qint64 THandleStream::Size()
{
    // The size comes from fstat, so the position is left untouched.
    struct stat st {};
    if (::fstat(FHandle, &st) != 0)
        throw EStreamError(QStringLiteral("%1. %2").arg(seekError(), SysErrorMessage(errno)));
    return qint64(st.st_size);
}

void THandleStream::SetSize(qint64 size)
{
    if (size < 0 || ::ftruncate(FHandle, off_t(size)) != 0)
        throw EStreamError(QStringLiteral("%1. %2").arg(SWriteError(), SysErrorMessage(errno)));
    // After truncating below the position, the position moves to the new end.
    if (Position() > size)
        SetPosition(size);
}

// --- TFileStream ---

TFileStream::TFileStream(const QString &fileName, quint16 mode, unsigned rights)
    : FFileName(fileName)
{
    const QByteArray path = QFile::encodeName(fileName);
    // fmCreate may come alone or with share bits in the low byte, such as fmCreate |
    // fmShareExclusive; either way the file is created or truncated, for reading and writing.
    if (mode == fmCreate || (mode & 0xFF00) == fmCreate) {
        FHandle = ::open(path.constData(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, mode_t(rights));
        if (FHandle < 0)
            throw EFileError(
                QStringLiteral("No se puede crear el archivo \"%1\". %2").arg(fileName, SysErrorMessage(errno)));
        return;
    }
    int flags = O_CLOEXEC;
    // Only the two low bits choose the access; 3 falls to read-only, like fmOpenRead.
    switch (mode & 0x3) {
    case fmOpenWrite: flags |= O_WRONLY; break;
    case fmOpenReadWrite: flags |= O_RDWR; break;
    default: flags |= O_RDONLY; break;
    }
    FHandle = ::open(path.constData(), flags);
    if (FHandle >= 0) {
        struct stat st {};
        // A directory can be opened for reading, so it is closed and reported as an EISDIR failure
        // through the same message as any other.
        if (::fstat(FHandle, &st) == 0 && S_ISDIR(st.st_mode)) {
            ::close(FHandle);
            FHandle = -1;
            errno = EISDIR;
        }
    }
    if (FHandle < 0)
        throw EFileError(
            QStringLiteral("No se puede abrir el archivo \"%1\". %2").arg(fileName, SysErrorMessage(errno)));
}
