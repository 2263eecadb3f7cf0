#pragma once

#include <QFile>
#include <QString>

#include <functional>

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

// Whom a child process runs as. Unprivileged: "nobody" when this process is
// root, since file modes do not bind root, else this process's own user.
enum class TChildAccount { Same, Unprivileged };

// The user and group of TChildAccount::Unprivileged.
inline uid_t UnprivilegedUid()
{
    return ::geteuid() == 0 ? uid_t(65534) : ::geteuid();
}
inline gid_t UnprivilegedGid()
{
    return ::geteuid() == 0 ? gid_t(65534) : ::getegid();
}

// Gives a file or folder to the unprivileged account (nothing to do for a
// user who is not root: he is that account).
inline bool GiveToUnprivileged(const QString &path)
{
    return ::geteuid() != 0 || ::chown(QFile::encodeName(path).constData(), UnprivilegedUid(), UnprivilegedGid()) == 0;
}

// In a child: becomes the account asked for; false when it could not.
inline bool BecomeAccount(TChildAccount account)
{
    if (account == TChildAccount::Same || ::geteuid() != 0)
        return true;
    return ::setgroups(0, nullptr) == 0 && ::setgid(UnprivilegedGid()) == 0 && ::setuid(UnprivilegedUid()) == 0;
}

// Runs body(0) and body(1) at the same time in two processes of their own,
// forked from this one and let go together; true when both bodies returned
// true and both processes ended well. A body runs in its child alone: what
// it changes in memory stays there, what it writes to files is shared.
inline bool RunInTwoProcesses(const std::function<bool(int which)> &body, TChildAccount account = TChildAccount::Same)
{
    int gate[2];
    if (::pipe(gate) != 0)
        return false;
    pid_t children[2] = {-1, -1};
    for (int which = 0; which < 2; ++which) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(gate[1]);
            char go = 0;
            bool done = false;
            if (BecomeAccount(account) && ::read(gate[0], &go, 1) == 1) {
                try {
                    done = body(which);
                } catch (...) {
                    done = false;
                }
            }
            ::_exit(done ? 0 : 1); // none of the parent's exit handlers, nor its test report
        }
        children[which] = pid;
    }
    ::close(gate[0]);
    const char go[2] = {'1', '1'};
    bool ok = ::write(gate[1], go, sizeof go) == ssize_t(sizeof go);
    ::close(gate[1]);
    for (const pid_t pid : children) {
        int status = 0;
        if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            ok = false;
    }
    return ok;
}
