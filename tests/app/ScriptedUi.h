#pragma once
// The scripted UI port, with the printers the test messages need.

#include "app/ScriptedUiPort.h"

#include <ostream>

using TScriptedUi = TScriptedUiPort;

inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QStringList &l, std::ostream *os)
{
    *os << '[' << l.join(QLatin1Char(',')).toStdString() << ']';
}
inline void PrintTo(const TShownMessage &m, std::ostream *os)
{
    *os << "{" << int(m.Type) << ", \"" << m.Text.toStdString() << "\"}";
}
