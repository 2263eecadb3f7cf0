#pragma once

#include "platform/rtl/Stream.h"

#include <QString>
#include <functional>
#include <optional>

// The folder of the program's own files, without a trailing separator: the
// QUELVA_HOME environment variable when set, else the executable's folder.
QString ProgramFolder();
// The system's folder for temporary files.
QString TempFolder();
// What a system error number (errno) means, in the program's language.
QString SysErrorMessage(int AError);

// A file written under a temporary name in the folder of APath and renamed
// over the target by Commit, once every byte reached the disk. Every write,
// the flush to the disk, the close and the rename are checked: a failure
// raises EFileError naming APath with the system's reason, in Spanish. A
// file dropped without a Commit, or whose Commit failed, leaves the old file
// as it was and no temporary file behind. AMode gives the new file's
// permissions (0600 for owner-only); without it a replaced file keeps its
// permissions and a new one gets 0666 less the umask. A replaced file keeps
// its owner and group where the system lets this process give them (as root,
// or a group the owner belongs to). A symbolic link is
// written through (the file it names is replaced, the link stays); what is
// there and is not a regular file, or is a read-only one (no write right in
// its mode, or none for this user), is left alone and EFileError raised.
class TFileThroughRename : public THandleStream {
public:
    explicit TFileThroughRename(const QString &APath, std::optional<unsigned> AMode = std::nullopt);
    ~TFileThroughRename() override; // drops the file unless it was committed
    TFileThroughRename(const TFileThroughRename &) = delete;
    TFileThroughRename &operator=(const TFileThroughRename &) = delete;

    // Writes all of `count` or raises.
    qint64 Write(const void *buffer, qint64 count) override;
    // Puts the file in place of the target; on failure the file is dropped.
    void Commit();
    QString FileName() const { return FPath; }

private:
    // Makes the temporary file beside the target.
    void Create(std::optional<unsigned> AMode);
    // Closes and removes the temporary file.
    void Drop();
    [[noreturn]] void RaiseWriteError(int AError) const;

    QString FPath;      // the file as the caller named it
    QByteArray FTarget; // the file replaced at last, links followed
    QByteArray FTemp;   // the temporary file, until it is renamed or removed
};

// Writes `path` through a TFileThroughRename: `write` fills it, then it is
// committed. When anything fails the old file stays as it was, the temporary
// file is removed and the exception goes on to the caller.
void SaveFileThroughRename(const QString &path, const std::function<void(TStream &)> &write,
                           std::optional<unsigned> mode = std::nullopt);

// An exclusive lock that programs saving one file take in turns, held from
// construction to destruction: each reads the file as it is now, changes it
// and saves it while holding the lock, so no save writes over a change
// another program made after this one read the file. The lock is taken on a
// file of its own beside the saved one (".NAME.lock", beside the file a link
// names), never replaced by a save. Waits a few seconds at most while
// another program holds it, then raises EFileError saying that another
// program is saving the file. Raises EFileError as well when the lock file
// cannot be opened or made, unless this user may not write in that folder at
// all (then no save of his succeeds, and nothing is locked).
class TFileSaveLock {
public:
    explicit TFileSaveLock(const QString &APath);
    ~TFileSaveLock();
    TFileSaveLock(const TFileSaveLock &) = delete;
    TFileSaveLock &operator=(const TFileSaveLock &) = delete;

private:
    int FHandle = -1;
};
