#include "platform/rtl/Files.h"

#include "platform/rtl/Exception.h"
#include "platform/rtl/Stream.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <pthread.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <utility>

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

QString SysErrorMessage(int AError)
{
    switch (AError) {
    case ENOENT:
        return QStringLiteral("No existe el archivo o la carpeta");
    case EACCES:
        return QStringLiteral("Permiso denegado");
    case EPERM:
        return QStringLiteral("Operación no permitida");
    case EISDIR:
        return QStringLiteral("Es una carpeta");
    case ENOTDIR:
        return QStringLiteral("No es una carpeta");
    case ENOSPC:
        return QStringLiteral("No queda espacio en el dispositivo");
    case EDQUOT:
        return QStringLiteral("Se agotó la cuota de disco");
    case EROFS:
        return QStringLiteral("El sistema de archivos es de sólo lectura");
    case EIO:
        return QStringLiteral("Error de entrada/salida");
    case EEXIST:
        return QStringLiteral("El archivo ya existe");
    case ENAMETOOLONG:
        return QStringLiteral("El nombre del archivo es demasiado largo");
    case ELOOP:
        return QStringLiteral("Demasiados niveles de enlaces simbólicos");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("Demasiados archivos abiertos");
    case EBUSY:
    case ETXTBSY:
        return QStringLiteral("El archivo está en uso");
    case EFBIG:
        return QStringLiteral("El archivo es demasiado grande");
    case EINVAL:
        return QStringLiteral("Argumento no válido");
    case EAGAIN:
        return QStringLiteral("El recurso no está disponible por ahora");
    case ENOLCK:
        return QStringLiteral("No quedan bloqueos disponibles");
    case EXDEV:
        return QStringLiteral("El archivo está en otro dispositivo");
    case ESTALE:
        return QStringLiteral("El archivo ya no está disponible en el servidor");
    case ENOMEM:
        return QStringLiteral("Memoria insuficiente");
    case EINTR:
        return QStringLiteral("Se interrumpió la operación");
    default:
        return QStringLiteral("Error del sistema %1").arg(AError);
    }
}

// --- saving through a temporary file ---

namespace {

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

[[noreturn]] void raiseCreateError(const QString &path, int error)
{
    throw EFileError(QStringLiteral("No se pudo crear el archivo \"%1\": %2.").arg(path, SysErrorMessage(error)));
}

// The file a path names at last, following symbolic links, so that a save
// writes through the link instead of replacing it.
QByteArray followLinks(const QByteArray &path)
{
    QByteArray current = path;
    for (int hops = 0; hops < 40; ++hops) {
        QByteArray target(4096, '\0');
        const ssize_t n = ::readlink(current.constData(), target.data(), size_t(target.size()));
        if (n < 0)
            return current; // no link (or nothing there): the path itself
        target.truncate(qsizetype(n));
        if (!target.startsWith('/')) {
            const qsizetype slash = current.lastIndexOf('/');
            target = (slash < 0 ? QByteArray() : current.left(slash + 1)) + target;
        }
        current = target;
    }
    raiseCreateError(QFile::decodeName(path), ELOOP);
}

// Refuses to replace what is there when it is not a regular file, or is one
// whose rights allow no writing: a rename would go past both.
void checkReplaceable(const QString &path, const QByteArray &target, const struct stat &st)
{
    if (!S_ISREG(st.st_mode))
        throw EFileError(QStringLiteral("\"%1\" no es un archivo regular; no se reemplaza.").arg(path));
    if ((st.st_mode & 0222) == 0 || ::access(target.constData(), W_OK) != 0)
        throw EFileError(QStringLiteral("El archivo \"%1\" es de sólo lectura; no se reemplaza.").arg(path));
}

// A link whose target is not there: writing through it would make a file
// wherever the link points, which whoever planted it chose.
[[noreturn]] void refuseDanglingLink(const QString &path, const QByteArray &target)
{
    throw EFileError(QStringLiteral("\"%1\" es un enlace a \"%2\", que no existe; no se guarda.")
                         .arg(path, QFile::decodeName(target)));
}

// Gives the new file the owner and group of the one it replaces, as far as
// the system lets this process: failing that, the group alone; failing
// both, the new file stays this process's, as any file it makes.
void keepOwner(int fd, const struct stat &replaced)
{
    struct stat made {};
    if (::fstat(fd, &made) != 0 || (made.st_uid == replaced.st_uid && made.st_gid == replaced.st_gid))
        return;
    if (::fchown(fd, replaced.st_uid, replaced.st_gid) == 0)
        return;
    if (made.st_gid != replaced.st_gid)
        (void)::fchown(fd, uid_t(-1), replaced.st_gid);
}

} // namespace

// --- the file ---

TFileThroughRename::TFileThroughRename(const QString &APath, std::optional<unsigned> AMode) : FPath(APath)
{
    try {
        Create(AMode);
    } catch (...) {
        Drop();
        throw;
    }
}

TFileThroughRename::~TFileThroughRename()
{
    Drop();
}

void TFileThroughRename::Create(std::optional<unsigned> AMode)
{
    FTarget = followLinks(QFile::encodeName(FPath));
    const QFileInfo info(QFile::decodeName(FTarget));
    struct stat st {};
    const bool exists = ::stat(FTarget.constData(), &st) == 0;
    if (exists)
        checkReplaceable(FPath, FTarget, st);
    else if (FTarget != QFile::encodeName(FPath))
        refuseDanglingLink(FPath, FTarget);

    // Same folder, so the rename never crosses file systems.
    QByteArray temp = QFile::encodeName(info.absolutePath()) + "/." + QFile::encodeName(info.fileName()) + ".XXXXXX";
    FHandle = ::mkostemp(temp.data(), O_CLOEXEC);
    if (FHandle < 0) {
        const int error = errno;
        raiseCreateError(FPath, error);
    }
    FTemp = temp;
    // A replaced file keeps its owner where this process may give it (root
    // can; an owner can keep a group he belongs to), before its mode, since
    // a change of owner clears the set-id bits.
    if (exists)
        keepOwner(FHandle, st);
    unsigned permissions;
    if (AMode) {
        permissions = *AMode;
    } else if (exists) {
        permissions = st.st_mode & 07777;
    } else {
        permissions = 0666 & ~currentUmask();
    }
    if (::fchmod(FHandle, mode_t(permissions)) != 0)
        raiseCreateError(FPath, errno);
}

qint64 TFileThroughRename::Write(const void *buffer, qint64 count)
{
    if (count > 0 && THandleStream::Write(buffer, count) != count)
        RaiseWriteError(FLastError);
    return std::max<qint64>(count, 0);
}

void TFileThroughRename::Commit()
{
    try {
        if (::fsync(FHandle) != 0)
            RaiseWriteError(errno);
        // Some file systems tell only at the close that the data did not fit.
        if (::close(std::exchange(FHandle, -1)) != 0)
            RaiseWriteError(errno);
        if (::rename(FTemp.constData(), FTarget.constData()) != 0) {
            const int error = errno;
            throw EFileError(
                QStringLiteral("No se pudo guardar el archivo \"%1\": %2.").arg(FPath, SysErrorMessage(error)));
        }
    } catch (...) {
        Drop();
        throw;
    }
    FTemp.clear();

    // Make the new directory entry durable too; failing here loses nothing.
    const QByteArray folder = QFile::encodeName(QFileInfo(QFile::decodeName(FTarget)).absolutePath());
    const int dirFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
}

void TFileThroughRename::Drop()
{
    if (FHandle >= 0)
        ::close(std::exchange(FHandle, -1));
    if (!FTemp.isEmpty())
        ::unlink(std::exchange(FTemp, {}).constData());
}

void TFileThroughRename::RaiseWriteError(int AError) const
{
    throw EFileError(QStringLiteral("No se pudo escribir el archivo \"%1\": %2.").arg(FPath, SysErrorMessage(AError)));
}

void SaveFileThroughRename(const QString &path, const std::function<void(TStream &)> &write,
                           std::optional<unsigned> mode)
{
    TFileThroughRename file(path, mode);
    write(file);
    file.Commit();
}

// --- taking turns at saving ---

namespace {

// How long a save waits for another program's turn to end: a save takes a
// blink, so a lock held longer is held by something that is not saving.
constexpr int kTurnWaitSeconds = 5;

// Wakes a thread waiting in flock(): the handler does nothing, and without
// SA_RESTART the call returns EINTR. Sent only to threads made for waiting.
int wakeSignal()
{
    static const int signal = [] {
        const int s = SIGRTMIN + 4;
        struct sigaction action {};
        action.sa_handler = [](int) {};
        sigemptyset(&action.sa_mask);
        ::sigaction(s, &action, nullptr);
        return s;
    }();
    return signal;
}

// Waits in the kernel for the lock on `handle`, as a blocking flock() does,
// so that a waiting save gets its turn as soon as the other one ends, but
// for `limit` at most. 0 when taken, EWOULDBLOCK when the time ran out,
// else the error.
int lockWithin(int handle, std::chrono::seconds limit)
{
    if (::flock(handle, LOCK_EX | LOCK_NB) == 0)
        return 0;
    if (errno != EWOULDBLOCK)
        return errno;
    const int signal = wakeSignal();
    std::mutex guard;
    std::condition_variable ended;
    bool finished = false;
    std::atomic<bool> stop{false};
    int error = 0;
    std::thread waiter;
    try {
        waiter = std::thread([&] {
            sigset_t wake;
            sigemptyset(&wake);
            sigaddset(&wake, signal);
            ::pthread_sigmask(SIG_UNBLOCK, &wake, nullptr);
            int result = 0;
            do {
                result = ::flock(handle, LOCK_EX) == 0 ? 0 : errno;
            } while (result == EINTR && !stop);
            const std::lock_guard<std::mutex> lock(guard);
            error = result == EINTR ? EWOULDBLOCK : result;
            finished = true;
            ended.notify_one();
        });
    } catch (const std::system_error &e) {
        return e.code().value(); // no thread to wait in
    }
    std::unique_lock<std::mutex> lock(guard);
    if (!ended.wait_for(lock, limit, [&] { return finished; })) {
        stop = true;
        // A signal that comes before the waiter is back in flock() wakes
        // nothing: send it until the waiter has ended.
        while (!ended.wait_for(lock, std::chrono::milliseconds(10), [&] { return finished; }))
            ::pthread_kill(waiter.native_handle(), signal);
    }
    lock.unlock();
    waiter.join();
    return error;
}

// Whether this user may make and remove files in the folder.
bool folderWritable(const QByteArray &folder)
{
    return ::faccessat(AT_FDCWD, folder.constData(), W_OK | X_OK, AT_EACCESS) == 0;
}

} // namespace

TFileSaveLock::TFileSaveLock(const QString &APath)
{
    const QByteArray target = followLinks(QFile::encodeName(APath));
    const QFileInfo info(QFile::decodeName(target));
    const QByteArray folder = QFile::encodeName(info.absolutePath());
    const QByteArray lockPath = folder + "/." + QFile::encodeName(info.fileName()) + ".lock";
    // Opened for reading, which is all a lock needs, so that the users who
    // share the file share its lock too; it holds nothing and is made
    // readable by all (never through a link planted in its place).
    FHandle = ::open(lockPath.constData(), O_RDONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    if (FHandle >= 0)
        (void)::fchmod(FHandle, 0644);
    else if (errno == EEXIST)
        FHandle = ::open(lockPath.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (FHandle < 0) {
        const int error = errno;
        const bool refused = error == EACCES || error == EPERM || error == EROFS;
        // A folder this user may not write: no save of his can replace the
        // file there either, and the save says why in its own words.
        if (refused && !folderWritable(folder))
            return;
        // Where he may, a lock file he cannot open (another user made it so)
        // would let programs save over each other's changes: no save then.
        if (refused)
            throw EFileError(QStringLiteral("No se puede abrir el archivo de bloqueo \"%1\" (%2), con el que los "
                                            "programas se turnan para guardar \"%3\"; sin él no se guarda. Bórrelo "
                                            "o dele permiso de lectura para todos (644).")
                                 .arg(QFile::decodeName(lockPath), SysErrorMessage(error), APath));
        throw EFileError(
            QStringLiteral("No se puede bloquear el archivo \"%1\". %2").arg(APath, SysErrorMessage(error)));
    }
    const int error = lockWithin(FHandle, std::chrono::seconds(kTurnWaitSeconds));
    if (error == 0)
        return;
    ::close(FHandle);
    FHandle = -1;
    if (error == EWOULDBLOCK)
        throw EFileError(QStringLiteral("Otro programa está guardando el archivo \"%1\"; se esperó %2 segundos a "
                                        "que terminara.")
                             .arg(APath)
                             .arg(kTurnWaitSeconds));
    throw EFileError(QStringLiteral("No se puede bloquear el archivo \"%1\". %2").arg(APath, SysErrorMessage(error)));
}

TFileSaveLock::~TFileSaveLock()
{
    if (FHandle >= 0)
        ::close(FHandle); // closing lets the lock go
}
