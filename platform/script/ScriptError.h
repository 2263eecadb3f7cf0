#pragma once

#include "platform/rtl/Exception.h"

// A script failed to compile or raised while running. Line and Column are
// 1-based positions in the script text (0 when unknown).
class EScriptError : public Exception {
public:
    EScriptError(QString message, int line = 0, int column = 0)
        : Exception(std::move(message)), Line(line), Column(column) {}

    int Line;
    int Column;
    QString Undeclared; // the identifier a compile error found undeclared; empty for others
};
