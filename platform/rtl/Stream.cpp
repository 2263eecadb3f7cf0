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

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

// --- TStream ---

qint64 TStream::Size()
{
    const qint64 position = Seek(0, soCurrent);
    const qint64 size = Seek(0, soEnd);
    Seek(position, soBeginning);
    return size;
}

void TStream::SetSize(qint64)
{
    throw EStreamError(QStringLiteral("Stream does not support SetSize"));
}

void TStream::ReadBuffer(void *buffer, qint64 count)
{
    if (count < 0)
        throw EReadError(QStringLiteral("Stream read error"));
    // Some streams deliver in pieces (pipes, decompression): keep reading.
    auto *out = static_cast<char *>(buffer);
    qint64 done = 0;
    while (done < count) {
        const qint64 n = Read(out + done, count - done);
        if (n <= 0)
            throw EReadError(QStringLiteral("Stream read error"));
        done += n;
    }
}

void TStream::WriteBuffer(const void *buffer, qint64 count)
{
    if (count < 0 || (count > 0 && Write(buffer, count) != count))
        throw EStreamError(QStringLiteral("Stream write error"));
}

QByteArray TStream::ReadBytes(qint64 count)
{
    if (count < 0)
        throw EReadError(QStringLiteral("Stream read error"));
    // Grow with what arrives instead of trusting a count read from a file.
    QByteArray bytes;
    constexpr qint64 kChunk = qint64(1) << 20;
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
    if (count <= 0) {
        src.SetPosition(0);
        count = src.Size();
        toEnd = count < 0; // unknown size: copy until the source ends
    }
    const qint64 bufferSize = toEnd ? kCopyBufferSize : std::clamp<qint64>(count, 1, kCopyBufferSize);
    std::unique_ptr<char[]> buffer(new char[size_t(bufferSize)]);
    qint64 copied = 0;
    if (toEnd) {
        for (;;) {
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
        src.ReadBuffer(buffer.get(), n);
        WriteBuffer(buffer.get(), n);
        copied += n;
    }
    return copied;
}

// --- TMemoryStream ---

qint64 TMemoryStream::Read(void *buffer, qint64 count)
{
    if (count <= 0 || position_ >= data_.size())
        return 0;
    const qint64 n = std::min(count, qint64(data_.size()) - position_);
    std::memcpy(buffer, data_.constData() + position_, size_t(n));
    position_ += n;
    return n;
}

qint64 TMemoryStream::Write(const void *buffer, qint64 count)
{
    if (count <= 0)
        return 0;
    const qint64 end = position_ + count;
    if (end > data_.size()) {
        if (end > data_.capacity())
            data_.reserve(std::max<qint64>(end, qint64(data_.capacity()) * 2));
        const qsizetype old = data_.size();
        data_.resize(end);
        // A gap left by seeking beyond the end reads as zeros.
        if (position_ > old)
            std::memset(data_.data() + old, 0, size_t(position_ - old));
    }
    std::memcpy(data_.data() + position_, buffer, size_t(count));
    position_ = end;
    return count;
}

qint64 TMemoryStream::Seek(qint64 offset, TSeekOrigin origin)
{
    qint64 target = offset;
    if (origin == soCurrent)
        target += position_;
    else if (origin == soEnd)
        target += data_.size();
    if (target < 0)
        throw EStreamError(QStringLiteral("Stream seek error"));
    position_ = target;
    return position_;
}

void TMemoryStream::SetSize(qint64 size)
{
    if (size < 0)
        throw EStreamError(QStringLiteral("Stream seek error"));
    const qsizetype old = data_.size();
    data_.resize(size);
    if (size > old)
        std::memset(data_.data() + old, 0, size_t(size - old));
    position_ = std::min(position_, size);
}

void TMemoryStream::Clear()
{
    data_.clear();
    position_ = 0;
}

void TMemoryStream::setBytes(QByteArray bytes)
{
    data_ = std::move(bytes);
    position_ = 0;
}

void TMemoryStream::LoadFromStream(TStream &src)
{
    src.SetPosition(0);
    const qint64 size = src.Size();
    QByteArray bytes;
    if (size >= 0) {
        bytes.resize(size);
        src.ReadBuffer(bytes.data(), size);
    } else {
        TMemoryStream collected;
        collected.CopyFrom(src, 0);
        bytes = collected.data_;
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
    dest.WriteBuffer(data_.constData(), data_.size());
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

THandleStream::THandleStream(int handle) : handle_(handle) {}

THandleStream::~THandleStream()
{
    if (handle_ >= 0)
        ::close(handle_);
}

qint64 THandleStream::Read(void *buffer, qint64 count)
{
    if (count <= 0)
        return 0;
    for (;;) {
        const ssize_t n = ::read(handle_, buffer, size_t(count));
        if (n >= 0)
            return n;
        if (errno != EINTR)
            throw EReadError(QStringLiteral("Stream read error. %1").arg(systemError(errno)));
    }
}

qint64 THandleStream::Write(const void *buffer, qint64 count)
{
    auto *in = static_cast<const char *>(buffer);
    qint64 done = 0;
    while (done < count) {
        const ssize_t n = ::write(handle_, in + done, size_t(count - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        done += n;
    }
    return done;
}

qint64 THandleStream::Seek(qint64 offset, TSeekOrigin origin)
{
    const int whence = origin == soBeginning ? SEEK_SET : origin == soCurrent ? SEEK_CUR : SEEK_END;
    const off_t result = ::lseek(handle_, off_t(offset), whence);
    if (result < 0)
        throw EStreamError(QStringLiteral("Stream seek error. %1").arg(systemError(errno)));
    return qint64(result);
}

qint64 THandleStream::Size()
{
    struct stat st {};
    if (::fstat(handle_, &st) != 0)
        throw EStreamError(QStringLiteral("Stream seek error. %1").arg(systemError(errno)));
    return qint64(st.st_size);
}

void THandleStream::SetSize(qint64 size)
{
    if (size < 0 || ::ftruncate(handle_, off_t(size)) != 0)
        throw EStreamError(QStringLiteral("Stream write error. %1").arg(systemError(errno)));
    if (Position() > size)
        SetPosition(size);
}

void THandleStream::Sync()
{
    if (::fsync(handle_) != 0)
        throw EFileError(QStringLiteral("Stream write error. %1").arg(systemError(errno)));
}

// --- TFileStream ---

TFileStream::TFileStream(const QString &fileName, quint16 mode, unsigned rights)
    : fileName_(fileName)
{
    const QByteArray path = QFile::encodeName(fileName);
    if (mode == fmCreate || (mode & 0xFF00) == fmCreate) {
        handle_ = ::open(path.constData(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, mode_t(rights));
        if (handle_ < 0)
            throw EFileError(QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, systemError(errno)));
        return;
    }
    int flags = O_CLOEXEC;
    switch (mode & 0x3) {
    case fmOpenWrite: flags |= O_WRONLY; break;
    case fmOpenReadWrite: flags |= O_RDWR; break;
    default: flags |= O_RDONLY; break;
    }
    handle_ = ::open(path.constData(), flags);
    if (handle_ >= 0) {
        struct stat st {};
        if (::fstat(handle_, &st) == 0 && S_ISDIR(st.st_mode)) {
            ::close(handle_);
            handle_ = -1;
            errno = EISDIR;
        }
    }
    if (handle_ < 0)
        throw EFileError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, systemError(errno)));
}
