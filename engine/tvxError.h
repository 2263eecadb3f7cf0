#pragma once

#include "platform/rtl/Exception.h"

#include <QStringList>

// The engine's own error: a coded message from a fixed table.
class EtvError : public Exception {
public:
    EtvError(int AErrorCode, QString Msg) : Exception(std::move(Msg)), FErrorCode(AErrorCode) {}
    int ErrorCode() const { return FErrorCode; }

private:
    qint32 FErrorCode;
};

inline constexpr int EngineErrorCount = 16;

// The table text of a code (taken modulo 128); empty past the table.
QString EngineErrorMessage(int Code);

// Raises EtvError with the table text of Code, its "%s" places filled from Args in order.
[[noreturn]] void RaiseEngineError(int Code, const QStringList &Args = {});
