#pragma once
// Programs taking turns at saving a file through its lock file
// (".NAME.lock" beside it): another program that keeps the lock, and a lock
// file nobody but its maker may open.

#include "TwoProcesses.h"

#include <QFileInfo>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

// The lock file of a saved file.
inline QString SaveLockPath(const QString &file)
{
    const QFileInfo info(file);
    return info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".lock");
}

// Another program holding a file's save lock: a child process, running as
// the account asked for, opens the lock file for reading only (as anyone who
// may read it can), takes the lock and keeps it until Release() or until
// 90 seconds have passed.
class TLockHolder {
public:
    TLockHolder(const QString &file, TChildAccount account)
    {
        int ready[2];
        int release[2];
        if (::pipe(ready) != 0)
            return;
        if (::pipe(release) != 0) {
            ::close(ready[0]);
            ::close(ready[1]);
            return;
        }
        const QByteArray path = QFile::encodeName(SaveLockPath(file));
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ready[0]);
            ::close(release[1]);
            const int fd = BecomeAccount(account) ? ::open(path.constData(), O_RDONLY | O_CLOEXEC) : -1;
            if (fd < 0 || ::flock(fd, LOCK_EX) != 0)
                ::_exit(1);
            if (::write(ready[1], "1", 1) != 1)
                ::_exit(1);
            pollfd wait{};
            wait.fd = release[0];
            wait.events = POLLIN;
            ::poll(&wait, 1, 90 * 1000); // until released, or 90 s
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(release[0]);
        releaseFd_ = release[1];
        char byte = 0;
        holding_ = pid_ > 0 && ::read(ready[0], &byte, 1) == 1;
        ::close(ready[0]);
    }
    ~TLockHolder() { Release(); }
    TLockHolder(const TLockHolder &) = delete;
    TLockHolder &operator=(const TLockHolder &) = delete;

    // Took the lock and keeps it still.
    bool Holding() const { return holding_ && pid_ > 0 && ::waitpid(pid_, nullptr, WNOHANG) == 0; }
    // Lets the lock go: the child ends.
    void Release()
    {
        if (releaseFd_ >= 0)
            ::close(releaseFd_);
        releaseFd_ = -1;
        if (pid_ > 0)
            ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    int releaseFd_ = -1;
    bool holding_ = false;
};

// Counts the turns programs take at saving a file: each turn opens the lock
// file, which a watch on its folder sees. The lock file may not be there yet.
class TSaveTurnCounter {
public:
    explicit TSaveTurnCounter(const QString &file) : lockName_(QFileInfo(SaveLockPath(file)).fileName().toUtf8())
    {
        fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (fd_ >= 0 &&
            ::inotify_add_watch(fd_, QFile::encodeName(QFileInfo(file).absolutePath()).constData(), IN_OPEN) < 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~TSaveTurnCounter()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    TSaveTurnCounter(const TSaveTurnCounter &) = delete;
    TSaveTurnCounter &operator=(const TSaveTurnCounter &) = delete;

    bool Watching() const { return fd_ >= 0; }
    // The turns taken since the last call (or since the counter was made).
    int Turns()
    {
        int turns = 0;
        alignas(inotify_event) char buffer[4096];
        for (ssize_t got; (got = ::read(fd_, buffer, sizeof buffer)) > 0;) {
            for (ssize_t at = 0; at < got;) {
                const auto *e = reinterpret_cast<const inotify_event *>(buffer + at);
                if (e->len > 0 && lockName_ == e->name)
                    ++turns;
                at += ssize_t(sizeof(inotify_event) + e->len);
            }
        }
        return turns;
    }

private:
    QByteArray lockName_;
    int fd_ = -1;
};

// Makes the lock file of `file` one nobody but its maker may open (mode
// 000, as a user who may write the folder can leave it), gives the file and
// its folder to the unprivileged account, and has two unprivileged programs
// save at once, 200 values each: first where they may write the folder,
// then where they may not. `save(which, i)` saves one value and returns what
// the program told ("" when it saved). Succeeds when every save was refused,
// for the lock file where the folder may be written and by the save itself
// where it may not.
inline ::testing::AssertionResult EverySaveRefusedBesideAnUnopenableLock(
    const QString &file, const std::function<QString(int which, int i)> &save)
{
    const QByteArray folder = QFile::encodeName(QFileInfo(file).absolutePath());
    if (::chmod(QFile::encodeName(SaveLockPath(file)).constData(), 0) != 0 || !GiveToUnprivileged(file) ||
        !GiveToUnprivileged(QFile::decodeName(folder)))
        return ::testing::AssertionFailure() << "the lock file or the folder could not be set up";
    const struct {
        const char *folder;
        mode_t mode;
        const char *refusal;
    } cases[] = {{"the user may write", 0755, "No se puede abrir el archivo de bloqueo"},
                 {"the user may not write", 0555, "No se puede crear el archivo"}};
    for (const auto &c : cases) {
        ::chmod(folder.constData(), c.mode);
        const bool refused = RunInTwoProcesses(
            [&](int which) {
                for (int i = 0; i < 200; ++i)
                    if (!save(which, i).contains(QLatin1String(c.refusal)))
                        return false;
                return true;
            },
            TChildAccount::Unprivileged);
        ::chmod(folder.constData(), 0755);
        if (!refused)
            return ::testing::AssertionFailure() << "in a folder " << c.folder
                                                 << ", a save went on or was refused for another reason";
    }
    return ::testing::AssertionSuccess();
}
