#pragma once

// The parts of the function library, one table per group of functions, and
// the argument helpers they share (internal to platform/script).

#include "platform/script/ScriptLibrary.h"

namespace ScriptLib {

// Flags of StringReplace.
inline constexpr int kReplaceAll = 1;
inline constexpr int kIgnoreCase = 2;
// VarType codes beyond the variant's own: any value (an array's items), a
// host object, and the flag of an array.
inline constexpr int kVarVariant = 0x000C;
inline constexpr int kVarUnknown = 0x000D;
inline constexpr int kVarArray = 0x2000;

// --- the tables, in the order the formula editor lists them ---
std::span<const TScriptFunctionInfo> ConversionFunctions();   // ctConv, ctFormat
std::span<const TScriptFunctionInfo> DateFunctions();         // ctDate
std::span<const TScriptFunctionInfo> TextFunctions();         // ctString
std::span<const TScriptFunctionInfo> MathFunctions();         // ctMath
std::span<const TScriptFunctionInfo> OtherFunctions();        // ctOther

// --- argument helpers ---

// Argument i as a plain value; an object or an array raises EScriptError.
const Variant &Arg(std::span<TScriptValue> args, size_t i);
// Argument i as text (Null and Unassigned give an empty text).
QString TextArg(std::span<TScriptValue> args, size_t i);
// Argument i as a whole number: an integer kind, or a float without a
// fraction; anything else (a fraction, a text, Null) raises EScriptError.
qint64 WholeArg(std::span<TScriptValue> args, size_t i, const char *function);
// The smallest integer variant that holds i.
Variant IntResult(qint64 i);
// r, or EScriptError when it is no number or infinite.
double CheckedFloat(double r);
// The whole part of d as an integer; EScriptError beyond the 64-bit range.
qint64 FloatToInt(double d);

} // namespace ScriptLib
