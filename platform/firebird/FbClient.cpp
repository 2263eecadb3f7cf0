#include "platform/firebird/FbClient.h"

#include <QByteArray>
#include <QStringList>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdlib>
#include <dlfcn.h>
#include <memory>
#include <mutex>
#include <unistd.h>

namespace {

QString gLibraryName = QStringLiteral("libfbclient.so.2");
std::unique_ptr<FbClient> gClient;
QString gLoadError; // why the last load failed; empty before the first try or after success
std::mutex gMutex;

// The embedded engine keeps its lock files in the system's Firebird folder,
// which only the firebird group may write. Other users share one folder of
// their own, the same one make-demo and the tests use, so that every process
// opening a file locks it in the same place.
void useWritableLockFolder()
{
    const char *current = std::getenv("FIREBIRD_LOCK");
    if ((current && *current) || QFileInfo(QStringLiteral("/run/firebird3.0")).isWritable())
        return;
    const char *tmp = std::getenv("TMPDIR");
    const QString folder = QDir(QString::fromLocal8Bit(tmp && *tmp ? tmp : "/tmp"))
                               .filePath(QStringLiteral("quelva-firebird-lock-%1").arg(getuid()));
    QDir().mkpath(folder);
    setenv("FIREBIRD_LOCK", QFile::encodeName(folder).constData(), 1);
}

template <class F> bool bind(void *lib, const char *name, F &target)
{
    target = reinterpret_cast<F>(dlsym(lib, name));
    return target != nullptr;
}

} // namespace

const FbClient &FbClient::Get()
{
    std::lock_guard<std::mutex> lock(gMutex);
    if (gClient)
        return *gClient;
    useWritableLockFolder();
    void *lib = dlopen(gLibraryName.toLocal8Bit().constData(), RTLD_NOW | RTLD_GLOBAL);
    if (!lib) {
        const char *why = dlerror();
        throw EFbError(QStringLiteral("Unable to load library fbclient (%1): %2")
                           .arg(gLibraryName, QString::fromLocal8Bit(why ? why : "")));
    }
    auto c = std::make_unique<FbClient>();
    bool ok = bind(lib, "isc_detach_database", c->detach_database)
        && bind(lib, "isc_dsql_execute_immediate", c->dsql_execute_immediate)
        && bind(lib, "isc_open_blob2", c->open_blob2)
        && bind(lib, "isc_create_blob2", c->create_blob2)
        && bind(lib, "isc_get_segment", c->get_segment)
        && bind(lib, "isc_put_segment", c->put_segment)
        && bind(lib, "isc_close_blob", c->close_blob)
        && bind(lib, "fb_interpret", c->interpret)
        && bind(lib, "isc_sqlcode", c->sqlcode)
        && bind(lib, "fb_shutdown", c->shutdown)
        && bind(lib, "fb_get_database_handle", c->get_database_handle)
        && bind(lib, "fb_get_transaction_handle", c->get_transaction_handle);
    decltype(&Firebird::fb_get_master_interface) masterOf = nullptr;
    ok = ok && bind(lib, "fb_get_master_interface", masterOf) && (c->master = masterOf()) != nullptr;
    if (!ok) {
        dlclose(lib);
        throw EFbError(QStringLiteral("Unable to load library fbclient (%1): an entry point is missing")
                           .arg(gLibraryName));
    }
    // The library stays loaded for the life of the process: its engine keeps threads.
    gClient = std::move(c);
    return *gClient;
}

void FbClient::SetLibraryName(const QString &fileName)
{
    std::lock_guard<std::mutex> lock(gMutex);
    gLibraryName = fileName;
    gClient.reset();
}

void FbClient::Shutdown()
{
    std::lock_guard<std::mutex> lock(gMutex);
    if (gClient)
        gClient->shutdown(0, fb_shutrsn_app_stopped);
}

QString FbClient::StatusText(const ISC_STATUS *status) const
{
    QStringList lines;
    const ISC_STATUS *p = status;
    char buf[1024];
    while (interpret(buf, sizeof buf, &p) > 0)
        lines << QString::fromUtf8(buf);
    return lines.join(QLatin1Char('\n'));
}

void FbClient::Check(const ISC_STATUS *status) const
{
    if (status[0] == 1 && status[1] != 0)
        throw EFbError(StatusText(status), sqlcode(status), static_cast<long>(status[1]));
}
