#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

class QSaveFile;
class TStream;

// Where an export goes: the caller's stream, or a file that is written through a
// temporary file beside it and renamed into place only when the export is
// complete, so that a failed export leaves the old file as it was and no empty
// file behind.
class TtvxExportTarget {
public:
    TtvxExportTarget();
    ~TtvxExportTarget(); // drops what was not committed

    // Raises EFileError when the file cannot be created.
    void Open(TStream *AStream, const QString &AFileName);
    bool IsOpen() const { return FStream || FFile; }
    // Writes the whole output and, for a file, puts it in place.
    void Commit(const QByteArray &ABytes);
    // Drops the temporary file; nothing reaches the caller's stream.
    void Discard();

private:
    TStream *FStream = nullptr;        // not owned
    std::unique_ptr<QSaveFile> FFile;  // the file being written
};
