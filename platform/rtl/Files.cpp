#include "platform/rtl/Files.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/Stream.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

QString ProgramFolder()
{
    const QString home = qEnvironmentVariable("QUELVA_HOME");
    if (!home.isEmpty())
        return QDir::cleanPath(home);
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    const QString exe = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
    return QFileInfo(exe).absolutePath();
}

QString TempFolder()
{
    return QDir::tempPath();
}

// --- saving through a temporary file ---

namespace {

// Owns the temporary file's name until the rename; removes it otherwise.
struct TempName {
    QByteArray path;
    bool renamed = false;
    ~TempName()
    {
        if (!renamed && !path.isEmpty())
            ::unlink(path.constData());
    }
};

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Read without changing it: umask() itself would race with other threads.
unsigned currentUmask()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        // /proc files report size 0, so read them whole rather than by size.
        const QList<QByteArray> lines = status.readAll().split('\n');
        for (const QByteArray &line : lines) {
            if (line.startsWith("Umask:")) {
                bool ok = false;
                const unsigned mask = line.mid(6).trimmed().toUInt(&ok, 8);
                if (ok)
                    return mask;
            }
        }
    }
    return 022;
}

} // namespace

void SaveFileThroughRename(const QString &path, const std::function<void(TStream &)> &write,
                           std::optional<unsigned> mode)
{
    const QByteArray target = QFile::encodeName(path);
    const QFileInfo info(path);
    const QByteArray folder = QFile::encodeName(info.absolutePath());

    // Same folder, so the rename never crosses file systems.
    TempName temp;
    temp.path = folder + "/." + QFile::encodeName(info.fileName()) + ".XXXXXX";
    const int fd = ::mkostemp(temp.path.data(), O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        temp.path.clear();
        throw EFileError(QStringLiteral("Cannot create file \"%1\". %2").arg(path, systemError(error)));
    }

    THandleStream stream(fd);
    unsigned permissions;
    struct stat st {};
    if (mode) {
        permissions = *mode;
    } else if (::stat(target.constData(), &st) == 0) {
        permissions = st.st_mode & 07777;
    } else {
        permissions = 0666 & ~currentUmask();
    }
    if (::fchmod(fd, mode_t(permissions)) != 0)
        throw EFileError(QStringLiteral("Cannot create file \"%1\". %2").arg(path, systemError(errno)));

    write(stream);
    stream.Sync();

    if (::rename(temp.path.constData(), target.constData()) != 0)
        throw EFileError(QStringLiteral("Cannot rename file \"%1\". %2").arg(path, systemError(errno)));
    temp.renamed = true;

    // Make the new directory entry durable too; failing here loses nothing.
    const int dirFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
}
