// libFuzzer target: any bytes given as the settings file ("Quelva_Params.xml")
// read as values or as the documented defaults, never crash, overrun or
// allocate without bound; one write of a setting then either succeeds or is
// reported through OnError.
#include "app/ConfigStore.h"

#include "tools/common/FuzzSupport.h"

#include <cstdint>

namespace {

// Values the program reads: its own parameters and an ERP connection entry.
const struct {
    const char *Path;
    const char *Value;
} kReads[] = {
    {"\\SOFTWARE\\Quelva", "Idioma"},
    {"\\SOFTWARE\\Quelva", "UltimaEmpresa"},
    {"\\SOFTWARE\\Microsip\\Conexiones\\Demo", "Tipo de acceso"},
    {"\\SOFTWARE\\Microsip\\Conexiones\\Demo", "Nombre del servidor"},
    {"\\SOFTWARE\\Microsip\\Conexiones\\Demo", "Directorio de datos"},
    {"\\SOFTWARE\\Microsip\\Conexiones\\Demo", "Protocolo"},
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzStartApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    TConfigStore store(FuzzFolder().path());
    if (FuzzWriteFile(QStringLiteral("Quelva_Params.xml"), data, size).isEmpty())
        return 0;
    store.OnError = [](const QString &) {};
    for (const auto &r : kReads)
        (void)store.GetRegistryData(TRootKey::LocalMachine, QString::fromUtf8(r.Path), QString::fromUtf8(r.Value));
    store.SetRegistryData(TRootKey::LocalMachine, QStringLiteral("\\SOFTWARE\\Microsip\\Conexiones\\Demo"),
                          QStringLiteral("Nombre del servidor"), rdString, Variant(QStringLiteral("localhost")));
    return 0;
}
