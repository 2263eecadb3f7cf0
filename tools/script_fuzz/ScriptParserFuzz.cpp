// libFuzzer target: any text given to the script compiler, in any of the four
// languages, compiles or fails with a message, never crashes, overruns or
// recurses without bound. The first byte picks the language (its value modulo
// four: PascalScript, C++Script, BasicScript, JScript), the rest is the script.
#include "tools/common/FuzzSupport.h"

#include "platform/script/Script.h"

#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzStartProcess();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    static const QStringList kLanguages = TScript::Languages();
    TScript script;
    script.SetLanguage(kLanguages.at(data[0] % kLanguages.size()));
    script.SetText(QString::fromUtf8(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1)));
    (void)script.Compile();
    if (script.Compiled())
        (void)script.Procedures();
    return 0;
}
