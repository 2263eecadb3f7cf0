/*
 * Gives objects a demangled class name, and runs assignment as a double dispatch: Assign hands the
 * work to the source's AssignTo, and a pair neither side handles ends in AssignError, which
 * throws.
 */
#include "platform/rtl/Object.h"

#include "platform/rtl/Exception.h"

#include <cxxabi.h>
#include <cstdlib>
#include <memory>
#include <typeinfo>

TObject::~TObject() = default;

QString TObject::ClassName() const
{
    const char *mangled = typeid(*this).name();
    int status = 0;
    std::unique_ptr<char, void (*)(void *)> demangled(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    // The mangled name stands in when demangling fails.
    return QString::fromLatin1(status == 0 && demangled ? demangled.get() : mangled);
}

// --- assignment ---

void TPersistent::Assign(const TPersistent *src)
{
    if (src)
        src->AssignTo(this);
    else
        AssignError(nullptr);
}

void TPersistent::AssignTo(TPersistent *dest) const
{
    // Reached when dest's Assign deferred to us, so the error names both classes.
    dest->AssignError(this);
}

void TPersistent::AssignError(const TPersistent *src) const
{
    const QString srcName = src ? src->ClassName() : QStringLiteral("nil");
    throw EAssignError(QStringLiteral("Cannot assign a %1 to a %2").arg(srcName, ClassName()));
}
