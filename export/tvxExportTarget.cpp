/*
 * Collects export output in a memory buffer and passes it on in 64 KiB pieces. With a file, the
 * pieces go to a file written through a rename. With a caller's stream, they go to a temporary
 * spool that is copied to the stream only at Commit. Open picks the destination, Write and Flush
 * move the bytes, and Commit or Discard ends the target. After that IsOpen is false and Write does
 * nothing.
 */
#include "export/tvxExportTarget.h"

#include "export/SpillFile.h"

#include "platform/rtl/Files.h"
#include "platform/rtl/Stream.h"

#include <QDir>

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
    // Reopening first drops anything left uncommitted by a previous Open.
    Discard();
    if (AStream)
        FStream = AStream;
    else
        FFile = std::make_unique<TFileThroughRename>(AFileName);
}

// --- writing ---

void TtvxExportTarget::Write(const QByteArray &ABytes)
{
    if (!IsOpen())
        return;
    FBuffer += ABytes;
    // Small writes pile up until the buffer reaches 65536 bytes, then go out in one call.
    if (FBuffer.size() >= kBufferSize)
        Flush();
}

// Hands the buffer to the file or the spool; what failed to be written is dropped.
void TtvxExportTarget::Flush()
{
    if (FBuffer.isEmpty())
        return;
    try {
        if (FFile) {
            FFile->WriteBuffer(FBuffer.constData(), FBuffer.size());
        } else {
            // Made on the first flush, so a stream export that stays under 64 KiB never touches
            // the disk.
            if (!FSpool)
                FSpool = std::make_unique<TSpillFile>(QDir::tempPath() + QStringLiteral("/quelva-export-XXXXXX"));
            FSpool->write(FBuffer); // raises when the disk refuses it
        }
    } catch (...) {
        // A failed write closes the target, so later Write and Commit calls do nothing.
        Discard();
        throw;
    }
    FBuffer.clear();
}

// --- completing ---

void TtvxExportTarget::Commit(const QByteArray &ABytes)
{
    if (!IsOpen())
        return;
    FBuffer += ABytes;
    if (FStream) {
        CommitToStream();
        return;
    }
    Flush();
    // Moving the file out closes the target before the rename, whether or not the rename succeeds.
    const std::unique_ptr<TFileThroughRename> file = std::move(FFile);
    file->Commit();
}

void TtvxExportTarget::CommitToStream()
{
    // All state is taken out first, so the target is closed even if a write to the stream raises.
    TStream *stream = std::exchange(FStream, nullptr);
    const std::unique_ptr<TSpillFile> spool = std::move(FSpool);
    const QByteArray tail = std::exchange(FBuffer, {});
    if (spool) {
        spool->seek(0);
        for (QByteArray piece = spool->read(kBufferSize); !piece.isEmpty(); piece = spool->read(kBufferSize))
            stream->WriteBytes(piece);
    }
    stream->WriteBytes(tail);
}

void TtvxExportTarget::Discard()
{
    FStream = nullptr;
    FBuffer.clear();
    FSpool.reset();
    FFile.reset();
}
