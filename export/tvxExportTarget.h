#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

class TFileThroughRename;
class TSpillFile;
class TStream;

// Where an export goes: the caller's stream, or a file that is written through a
// temporary file beside it and renamed into place only when the export is
// complete, so that a failed export leaves the old file as it was and no partial
// or temporary file behind. Every write, the flush to the disk and the rename are
// checked; a failure raises EFileError naming the file with the system's reason,
// and drops what was written. Output is written as it is produced, so an export of
// many records needs no more memory than one of a few: what goes to a caller's
// stream waits in a temporary file until the export is complete.
class TtvxExportTarget {
public:
    TtvxExportTarget();
    ~TtvxExportTarget(); // drops what was not committed

    // Raises EFileError when the file cannot be created.
    void Open(TStream *AStream, const QString &AFileName);
    bool IsOpen() const { return FStream || FFile; }
    // Appends to the output.
    void Write(const QByteArray &ABytes);
    // Writes ABytes after what was written, and puts the whole output in place.
    void Commit(const QByteArray &ABytes = {});
    // Drops the output; nothing reaches the caller's stream.
    void Discard();

private:
    void Flush();
    void CommitToStream();

    TStream *FStream = nullptr;                // not owned
    std::unique_ptr<TFileThroughRename> FFile; // the file being written
    std::unique_ptr<TSpillFile> FSpool;        // what waits for the caller's stream
    QByteArray FBuffer;                        // output not yet handed to the file
};
