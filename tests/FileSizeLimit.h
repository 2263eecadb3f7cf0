#pragma once
// A disk that refuses a write, for real: a child process whose files may grow to a
// given size at most (RLIMIT_FSIZE, with SIGXFSZ ignored), so that a write past it
// fails with EFBIG, as a write to a full disk fails with ENOSPC.

#include "platform/rtl/Exception.h"

#include <QString>

#include <functional>
#include <optional>

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// Runs body in a child process forked from this one, whose files may not grow past
// limit bytes. Gives the message of the Exception body raised, "" when it raised
// none, nullopt when the child did not end well. What body changes in memory stays
// in the child; what it writes to files is shared.
inline std::optional<QString> RunWithFileSizeLimit(qint64 limit, const std::function<void()> &body)
{
    int ends[2];
    if (::pipe(ends) != 0)
        return std::nullopt;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(ends[0]);
        ::signal(SIGXFSZ, SIG_IGN);
        rlimit size{};
        ::getrlimit(RLIMIT_FSIZE, &size);
        size.rlim_cur = rlim_t(limit);
        QByteArray said;
        if (::setrlimit(RLIMIT_FSIZE, &size) != 0) {
            said = "<no limit>";
        } else {
            try {
                body();
            } catch (const Exception &e) {
                said = e.Message.toUtf8();
            } catch (...) {
                said = "<another exception>";
            }
        }
        const bool told = said.isEmpty() || ::write(ends[1], said.constData(), size_t(said.size())) == said.size();
        ::_exit(told ? 0 : 1); // none of the parent's exit handlers, nor its test report
    }
    ::close(ends[1]);
    QByteArray said;
    char piece[4096];
    for (ssize_t n; (n = ::read(ends[0], piece, sizeof piece)) > 0;)
        said.append(piece, n);
    ::close(ends[0]);
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return QString::fromUtf8(said);
}
