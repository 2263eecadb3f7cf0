#include "export/tvxExportTarget.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/Stream.h"

#include <QSaveFile>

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

void TtvxExportTarget::Commit(const QByteArray &ABytes)
{
    if (FStream) {
        FStream->WriteBytes(ABytes);
        FStream = nullptr;
        return;
    }
    if (!FFile)
        return;
    const std::unique_ptr<QSaveFile> file = std::move(FFile);
    if (file->write(ABytes) != ABytes.size() || !file->commit())
        throw EFileError(QStringLiteral("Cannot write file \"%1\". %2").arg(file->fileName(), file->errorString()));
}

void TtvxExportTarget::Discard()
{
    FStream = nullptr;
    if (FFile) {
        FFile->cancelWriting();
        FFile.reset();
    }
}
