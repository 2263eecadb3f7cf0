#pragma once

#include "engine/tvxCubeField.h"
#include "platform/rtl/Variant.h"

#include <QString>

// A value as groups and value filters keep it in the engine's XML, by the value
// class of its field: an integer, a float with ".", a date, else the value's
// text. Every 64-bit integer is written whole, and a decimal (a packed decimal
// variant) with every digit it holds, so that each value finds itself again.
QString tvxValueToXML(const Variant &AValue, TtvxVarType AType);

// The value such a text stands for in a field of the data type ADataType. A
// decimal field reads the digits themselves rather than the nearest double
// (a float in exponent form, as older files may hold, is read as a float).
// Numbers and dates that cannot be read give 0.
Variant tvxValueFromXML(const QString &AText, TtvxVarType AType, TtvxDataType ADataType);
