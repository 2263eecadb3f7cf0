#include "export/tvxExportTarget.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/Stream.h"

#include <QDir>
#include <QSaveFile>
#include <QTemporaryFile>

#include <utility>

namespace {

constexpr qsizetype kBufferSize = 64 * 1024;

} // namespace

TtvxExportTarget::TtvxExportTarget() = default;

TtvxExportTarget::~TtvxExportTarget()
{
    Discard();
}

void TtvxExportTarget::Open(TStream *AStream, const QString &AFileName)
{
    Discard();
    if (AStream) {
        FStream = AStream;
        return;
    }
    auto file = std::make_unique<QSaveFile>(AFileName);
    if (!file->open(QIODevice::WriteOnly))
        throw EFileError(QStringLiteral("Cannot create file \"%1\". %2").arg(AFileName, file->errorString()));
    FFile = std::move(file);
}

// --- writing ---

void TtvxExportTarget::Write(const QByteArray &ABytes)
{
    if (!IsOpen())
        return;
    FBuffer += ABytes;
    if (FBuffer.size() >= kBufferSize)
        Flush();
}

QFileDevice *TtvxExportTarget::Device() const
{
    if (FFile)
        return FFile.get();
    return FSpool.get();
}

void TtvxExportTarget::Flush()
{
    if (FBuffer.isEmpty())
        return;
    if (FStream && !FSpool) {
        auto spool = std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/quelva-export-XXXXXX"));
        if (!spool->open())
            throw EFileError(QStringLiteral("Cannot create file \"%1\". %2").arg(spool->fileTemplate(), spool->errorString()));
        FSpool = std::move(spool);
    }
    QFileDevice *device = Device();
    if (device->write(FBuffer) != FBuffer.size())
        RaiseWriteError(*device);
    FBuffer.clear();
}

void TtvxExportTarget::RaiseWriteError(const QFileDevice &ADevice) const
{
    throw EFileError(QStringLiteral("Cannot write file \"%1\". %2").arg(ADevice.fileName(), ADevice.errorString()));
}

// --- completing ---

void TtvxExportTarget::Commit(const QByteArray &ABytes)
{
    if (!IsOpen())
        return;
    if (FStream) {
        TStream *stream = std::exchange(FStream, nullptr);
        const std::unique_ptr<QTemporaryFile> spool = std::move(FSpool);
        if (spool) {
            if (!spool->flush() || !spool->seek(0))
                RaiseWriteError(*spool);
            for (QByteArray chunk = spool->read(kBufferSize); !chunk.isEmpty(); chunk = spool->read(kBufferSize))
                stream->WriteBytes(chunk);
            if (!spool->atEnd())
                RaiseWriteError(*spool);
        }
        stream->WriteBytes(std::exchange(FBuffer, {}));
        stream->WriteBytes(ABytes);
        return;
    }
    Flush();
    const std::unique_ptr<QSaveFile> file = std::move(FFile);
    if (file->write(ABytes) != ABytes.size() || !file->commit())
        RaiseWriteError(*file);
}

void TtvxExportTarget::Discard()
{
    FStream = nullptr;
    FBuffer.clear();
    FSpool.reset();
    if (FFile) {
        FFile->cancelWriting();
        FFile.reset();
    }
}
