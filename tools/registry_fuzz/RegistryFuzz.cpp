// libFuzzer target: any bytes given as the connection registry's file
// ("Quelva_Registro.xml") load or fail with ERegistryException, never crash,
// overrun or allocate without bound. A tree that loads is walked (up to 200
// keys, every value read by its kind), then one value is written back.
#include "platform/registry/Registry.h"

#include "platform/rtl/Variant.h"

#include "tools/common/FuzzSupport.h"

#include <cstdint>

namespace {

// Visits the key and the keys below it, at most visits keys in all. A name
// that is empty or holds a backslash names no key below (the path would lead
// back or elsewhere) and is passed over.
void Walk(TRegistry &reg, const QString &key, int &visits)
{
    if (--visits < 0 || !reg.OpenKeyReadOnly(key))
        return;
    for (const QString &name : reg.GetValueNames()) {
        try {
            switch (reg.GetDataType(name)) {
            case rdInteger: (void)reg.ReadInteger(name); break;
            case rdBinary: (void)reg.ReadBinaryData(name); break;
            default: (void)reg.ReadString(name); break;
            }
        } catch (const ERegistryException &) {
        }
    }
    const QStringList keys = reg.GetKeyNames();
    for (const QString &k : keys)
        if (!k.isEmpty() && !k.contains(QLatin1Char('\\')))
            Walk(reg, key + QLatin1Char('\\') + k, visits);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzStartApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = FuzzWriteFile(QStringLiteral("Quelva_Registro.xml"), data, size);
    if (path.isEmpty())
        return 0;
    try {
        TRegistry reg(path);
        int visits = 200;
        Walk(reg, QString(), visits);
        (void)GetRegistryData(reg, TRootKey::LocalMachine, QStringLiteral("\\SOFTWARE\\Microsip\\Conexiones\\Demo"),
                              QStringLiteral("Servidor"));
    } catch (const ERegistryException &) {
    }
    try {
        TRegistry reg(path);
        if (reg.OpenKey(QStringLiteral("\\SOFTWARE\\Microsip\\Conexiones\\Nueva"), true))
            reg.WriteString(QStringLiteral("Servidor"), QStringLiteral("localhost"));
    } catch (const ERegistryException &) {
    }
    return 0;
}
