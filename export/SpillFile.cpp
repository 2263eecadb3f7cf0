#include "export/SpillFile.h"

#include "platform/rtl/Exception.h"

#include <algorithm>
#include <cstring>

namespace {

// Bytes held in memory before they go to the disk in one write.
constexpr qsizetype kPiece = 256 * 1024;

[[noreturn]] void RaiseSpillError(const QFile &AFile)
{
    throw EStreamError(
        QStringLiteral("Cannot write the temporary file \"%1\". %2").arg(AFile.fileName(), AFile.errorString()));
}

// Writes all of AData at AAt: a short write (a disk that fills up) is tried again,
// so that the second try tells why.
void WriteAt(QFile &AFile, qint64 AAt, const char *AData, qint64 ASize)
{
    if (!AFile.seek(AAt))
        RaiseSpillError(AFile);
    while (ASize > 0) {
        const qint64 n = AFile.write(AData, ASize);
        if (n <= 0 || !AFile.flush())
            RaiseSpillError(AFile);
        AData += n;
        ASize -= n;
    }
}

} // namespace

TSpillFile::TSpillFile(const QString &ATemplate) : FFile(ATemplate)
{
    // Named, so that the temporary folder shows what an export holds while it runs.
    if (!FFile.open() || FFile.fileName().isEmpty())
        throw EFileError(QStringLiteral("Cannot create a temporary file. %1").arg(FFile.errorString()));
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
    if (!FFile.resize(ASize))
        RaiseSpillError(FFile);
    FOnDisk = ASize;
    if (pos() > ASize)
        seek(ASize);
}

qint64 TSpillFile::readData(char *AData, qint64 AMaxSize)
{
    qint64 at = pos(), done = 0;
    if (at < FOnDisk) {
        const qint64 n = std::min(AMaxSize, FOnDisk - at);
        if (!FFile.seek(at) || FFile.read(AData, n) != n)
            throw EReadError(
                QStringLiteral("Cannot read the temporary file \"%1\". %2").arg(FFile.fileName(), FFile.errorString()));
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

void TSpillFile::WriteOut()
{
    WriteAt(FFile, FOnDisk, FTail.constData(), FTail.size());
    FOnDisk += FTail.size();
    FTail.resize(0); // keeps its room for the next piece
}
