#include "export/SpillFile.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/Files.h"

#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <unistd.h>

namespace {

// Bytes held in memory before they go to the disk in one write.
constexpr qsizetype kPiece = 256 * 1024;

[[noreturn]] void RaiseSpillError(const QFile &AFile, int AError)
{
    throw EStreamError(QStringLiteral("No se pudo escribir el archivo temporal \"%1\": %2.")
                           .arg(AFile.fileName(), SysErrorMessage(AError)));
}

// Writes all of AData at AAt straight to the file's descriptor, so that a short
// write (a disk that fills up) is tried again and the second try tells why.
void WriteAt(QFile &AFile, qint64 AAt, const char *AData, qint64 ASize)
{
    while (ASize > 0) {
        const ssize_t n = ::pwrite(AFile.handle(), AData, size_t(ASize), off_t(AAt));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            RaiseSpillError(AFile, n < 0 ? errno : EIO);
        AData += n;
        AAt += n;
        ASize -= n;
    }
}

} // namespace

TSpillFile::TSpillFile(const QString &ATemplate) : FFile(ATemplate)
{
    // Named, so that the temporary folder shows what an export holds while it runs.
    if (!FFile.open() || FFile.fileName().isEmpty())
        throw EFileError(QStringLiteral("No se pudo crear un archivo temporal en \"%1\": %2.")
                             .arg(QFileInfo(ATemplate).absolutePath(), FFile.errorString()));
    open(QIODevice::ReadWrite | QIODevice::Unbuffered);
    FTail.reserve(kPiece);
}

TSpillFile::~TSpillFile()
{
    close();
}

void TSpillFile::Resize(qint64 ASize)
{
    if (ASize >= FOnDisk) {
        FTail.resize(ASize - FOnDisk, '\0');
        return;
    }
    FTail.resize(0);
    if (::ftruncate(FFile.handle(), off_t(ASize)) != 0)
        RaiseSpillError(FFile, errno);
    FOnDisk = ASize;
    if (pos() > ASize)
        seek(ASize);
}

qint64 TSpillFile::readData(char *AData, qint64 AMaxSize)
{
    qint64 at = pos(), done = 0;
    if (at < FOnDisk) {
        const qint64 n = std::min(AMaxSize, FOnDisk - at);
        ReadAt(at, AData, n);
        done = n;
        at += n;
    }
    const qint64 n = std::clamp<qint64>(std::min(AMaxSize - done, size() - at), 0, AMaxSize);
    if (n > 0)
        std::memcpy(AData + done, FTail.constData() + (at - FOnDisk), size_t(n));
    return done + n;
}

qint64 TSpillFile::writeData(const char *AData, qint64 ASize)
{
    qint64 at = pos(), done = 0;
    // A patch of bytes already on the disk goes there.
    if (at < FOnDisk) {
        const qint64 n = std::min(ASize, FOnDisk - at);
        WriteAt(FFile, at, AData, n);
        done = n;
        at += n;
    }
    if (done < ASize) {
        const qint64 end = at + (ASize - done);
        if (end - FOnDisk > FTail.size())
            FTail.resize(end - FOnDisk, '\0');
        std::memcpy(FTail.data() + (at - FOnDisk), AData + done, size_t(ASize - done));
        if (FTail.size() >= kPiece)
            WriteOut();
    }
    return ASize;
}

void TSpillFile::ReadAt(qint64 AAt, char *AData, qint64 ASize)
{
    while (ASize > 0) {
        const ssize_t n = ::pread(FFile.handle(), AData, size_t(ASize), off_t(AAt));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            throw EReadError(QStringLiteral("No se pudo leer el archivo temporal \"%1\": %2.")
                                 .arg(FFile.fileName(), SysErrorMessage(n < 0 ? errno : EIO)));
        AData += n;
        AAt += n;
        ASize -= n;
    }
}

void TSpillFile::WriteOut()
{
    WriteAt(FFile, FOnDisk, FTail.constData(), FTail.size());
    FOnDisk += FTail.size();
    FTail.resize(0); // keeps its room for the next piece
}
