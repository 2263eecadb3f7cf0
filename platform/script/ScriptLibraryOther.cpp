// The other functions of the script library: counters, errors, random
// numbers, checks, choices and variants.
#include "platform/script/ScriptLibraryParts.h"

#include "platform/rtl/Format.h"
#include "platform/script/ScriptError.h"
#include "platform/script/ScriptRuntime.h"

#include <limits>
#include <random>

using namespace ScriptLib;

namespace {

// --- counters ---

// Inc and Dec: the variable moved by the step. It holds a whole number, or
// nothing yet (counted as 0): a counter never silently turns into a float.
void Step(std::span<TScriptValue> a, const char *function, int sign)
{
    const Variant &v = Arg(a, 0);
    // Booleans are refused even though they count as ordinal, as are floats and texts; an
    // unassigned variable counts as 0, so Inc on a fresh variable gives 1.
    if (!v.IsEmpty() && (v.VarType() == varBoolean || !v.IsOrdinal()))
        throw EScriptError(QStringLiteral("%1: the variable must hold a whole number, not %2")
                               .arg(QLatin1String(function))
                               .arg(VarTypeName(v.VarType())));
    const qint64 x = v.IsEmpty() ? 0 : v.AsInt64();
    // The step is optional and must be whole; a negative step is allowed and moves the other way.
    const qint64 step = a.size() > 1 ? WholeArg(a, 1, function) : 1;
    qint64 moved;
    // The checked add or subtract raises instead of wrapping: Inc on 9223372036854775807 fails
    // rather than turning negative.
    if (sign > 0 ? __builtin_add_overflow(x, step, &moved) : __builtin_sub_overflow(x, step, &moved))
        throw EScriptError(QStringLiteral("%1: integer overflow").arg(QLatin1String(function)));
    // The moved value is written into argument 0, which the table's mask 0b1 marks as written
    // back.
    a[0].SetVariant(IntResult(moved));
}
void fInc(std::span<TScriptValue> a, TScriptValue &r)
{
    Step(a, "Inc", 1);
    // Inc and Dec are procedures, so their own result is the empty value.
    r = TScriptValue();
}
void fDec(std::span<TScriptValue> a, TScriptValue &r)
{
    Step(a, "Dec", -1);
    r = TScriptValue();
}

// --- errors ---

// An error the script itself raises; try/except in the script catches it.
void fRaiseException(std::span<TScriptValue> a, TScriptValue &)
{
    // The argument's text becomes the error message.
    throw EScriptError(TextArg(a, 0));
}

// --- random numbers ---

// One generator per thread, started from a fixed seed so that a script gives
// the same numbers every run until it calls Randomize.
std::mt19937_64 &Generator()
{
    thread_local std::mt19937_64 generator;
    return generator;
}
void fRandomize(std::span<TScriptValue>, TScriptValue &r)
{
    // Reseeds only the calling thread's generator; other threads keep their own sequences.
    Generator().seed(std::random_device()());
    r = TScriptValue();
}
// Random: a number from 0 up to (not including) 1; Random(n): a whole number from 0 to n - 1.
void fRandom(std::span<TScriptValue> a, TScriptValue &r)
{
    // Without arguments, a double uniform over [0, 1).
    if (a.empty()) {
        r.SetVariant(Variant(std::uniform_real_distribution<double>(0.0, 1.0)(Generator())));
        return;
    }
    const qint64 range = WholeArg(a, 0, "Random");
    // A range below 1 is refused since no whole number lies in 0..range-1; Random(6) gives 0 to 5
    // inclusive.
    if (range < 1)
        throw EScriptError(QStringLiteral("Random: the range must be 1 or more, not %1").arg(range));
    r.SetVariant(IntResult(std::uniform_int_distribution<qint64>(0, range - 1)(Generator())));
}

// --- checks ---

void fValidInt(std::span<TScriptValue> a, TScriptValue &r)
{
    qint64 v;
    // Only the success of the parse is returned; the parsed value is dropped, as in ValidFloat and
    // ValidDate.
    r.SetVariant(Variant(TryStrToInt64(TextArg(a, 0), v)));
}
void fValidFloat(std::span<TScriptValue> a, TScriptValue &r)
{
    double v;
    r.SetVariant(Variant(TryStrToFloat(TextArg(a, 0), v)));
}
void fValidDate(std::span<TScriptValue> a, TScriptValue &r)
{
    TDateTime v;
    r.SetVariant(Variant(TryStrToDate(TextArg(a, 0), v)));
}

// --- choices and variants ---

// Both values are computed, as for any function; the condition picks one.
void fIIF(std::span<TScriptValue> a, TScriptValue &r)
{
    // The whole script value is copied, so arrays and objects can be chosen as well as plain
    // values.
    r = ScriptRt::Truth(a[0]) ? a[1] : a[2];
}

// The first item of an array of a type code.
Variant DefaultOfType(qint64 type)
{
    switch (type) {
    case varEmpty:
    case kVarVariant:
        return Variant();
    case varSmallint: case varInteger: case varShortInt: case varByte: case varWord: case varLongWord: case varInt64:
        return Variant(0);
    case varSingle: case varDouble: case varCurrency:
        return Variant(0.0);
    case varDate:
        return Variant::FromDateTime(0);
    case varOleStr: case varString:
        return Variant(QString());
    case varBoolean:
        return Variant(false);
    // Any other code, kVarUnknown and codes carrying the kVarArray flag included, raises.
    default:
        throw EScriptError(QStringLiteral("VarArrayCreate: unknown type code %1").arg(type));
    }
}
// VarArrayCreate([0, High], VarType): High + 1 items of the type's empty value.
void fVarArrayCreate(std::span<TScriptValue> a, TScriptValue &r)
{
    // The bounds must be a two-item array; a single number or an array of any other size raises.
    if (!a[0].IsArray() || a[0].Arr->size() != 2)
        throw EScriptError(QStringLiteral("VarArrayCreate: the bounds are one pair [Low, High]"));
    std::span<TScriptValue> bounds(*a[0].Arr);
    const qint64 low = WholeArg(bounds, 0, "VarArrayCreate"), high = WholeArg(bounds, 1, "VarArrayCreate");
    // Only a low bound of 0 is accepted, and a high bound of -1 yields an empty array;
    // VarArrayCreate([0, 4], varInteger) gives five items of 0.
    if (low != 0)
        throw EScriptError(QStringLiteral("VarArrayCreate: arrays start at 0, not at %1").arg(low));
    if (high < -1)
        throw EScriptError(QStringLiteral("VarArrayCreate: the high bound may not be below -1 (%1)").arg(high));
    // The type code is checked only after the bounds, so a bad pair is reported first.
    const Variant item = DefaultOfType(WholeArg(a, 1, "VarArrayCreate"));
    // The min keeps high + 1 from overflowing when high is the largest qint64, and the items are
    // reserved before the vector is built.
    ScriptRt::ReserveItems(std::min(high, std::numeric_limits<qint64>::max() - 1) + 1);
    r = TScriptValue::Array(std::vector<TScriptValue>(size_t(high + 1), TScriptValue(item)));
}
void fVarType(std::span<TScriptValue> a, TScriptValue &r)
{
    // Arrays report kVarArray | kVarVariant (0x200C) and host objects kVarUnknown; a plain value
    // gives its own type code.
    if (a[0].IsArray())
        r.SetVariant(Variant(kVarArray | kVarVariant));
    else if (a[0].IsObject())
        r.SetVariant(Variant(kVarUnknown));
    else
        r.SetVariant(Variant(int(a[0].V.VarType())));
}
void fVarArrayOf(std::span<TScriptValue> a, TScriptValue &r)
{
    // An array argument gives an array of the same items; any other single value becomes a
    // one-item array.
    if (a[0].IsArray())
        r = TScriptValue::Array(*a[0].Arr);
    else
        r = TScriptValue::Array({a[0]});
}
// An object or an array is never taken as Null or Empty here, so both checks give false for them.
void fVarIsNull(std::span<TScriptValue> a, TScriptValue &r) { r.SetVariant(Variant(a[0].IsVariant() && a[0].V.IsNull())); }
void fVarIsEmpty(std::span<TScriptValue> a, TScriptValue &r) { r.SetVariant(Variant(a[0].IsVariant() && a[0].V.IsEmpty())); }
void fAssigned(std::span<TScriptValue> a, TScriptValue &r)
{
    // Objects count as assigned when their pointer is set, arrays always, and plain values unless
    // they are Null or Empty.
    r.SetVariant(Variant(a[0].IsObject() ? a[0].Obj != nullptr : a[0].IsArray() || !a[0].V.IsNullOrEmpty()));
}

// Inc and Dec set bit 0 of the last field, marking their first argument as written back; Inc, Dec
// and Random accept a range of argument counts.
const TScriptFunctionInfo gFunctions[] = {
    {"Inc", "ctOther", "procedure Inc(var i: Integer; Step: Integer = 1)", "Suma Step (1 si se omite) a la variable.", 1, 2,
     fInc, 0b1},
    {"Dec", "ctOther", "procedure Dec(var i: Integer; Step: Integer = 1)", "Resta Step (1 si se omite) a la variable.", 1,
     2, fDec, 0b1},
    {"RaiseException", "ctOther", "procedure RaiseException(Message: String)",
     "Detiene el cálculo con un error; try/except lo atrapa.", 1, 1, fRaiseException, 0},
    {"Randomize", "ctOther", "procedure Randomize", "Inicia los números al azar desde el reloj.", 0, 0, fRandomize, 0},
    {"Random", "ctOther", "function Random(Range: Integer = 0): Variant",
     "Sin Range, un número al azar de 0 a menos de 1; con Range, un entero de 0 a Range - 1.", 0, 1, fRandom, 0},
    {"ValidInt", "ctOther", "function ValidInt(s: String): Boolean", "Indica si el texto es un número entero.", 1, 1,
     fValidInt, 0},
    {"ValidFloat", "ctOther", "function ValidFloat(s: String): Boolean", "Indica si el texto es un número.", 1, 1,
     fValidFloat, 0},
    {"ValidDate", "ctOther", "function ValidDate(s: String): Boolean", "Indica si el texto es una fecha.", 1, 1,
     fValidDate, 0},
    {"IIF", "ctOther", "function IIF(Condition: Boolean; TrueValue, FalseValue: Variant): Variant",
     "TrueValue si la condición se cumple, si no FalseValue.", 3, 3, fIIF, 0},
    {"VarArrayCreate", "ctOther", "function VarArrayCreate(Bounds: array of Integer; VarType: Integer): Variant",
     "Crea un arreglo de High + 1 elementos con los límites [0, High].", 2, 2, fVarArrayCreate, 0},
    {"VarType", "ctOther", "function VarType(v: Variant): Integer",
     "El tipo de un valor (varInteger, varDouble, varOleStr, ...).", 1, 1, fVarType, 0},
    {"VarArrayOf", "ctOther", "function VarArrayOf(Values: array of Variant): Variant", "Crea un arreglo de valores.", 1,
     1, fVarArrayOf, 0},
    {"VarIsNull", "ctOther", "function VarIsNull(v: Variant): Boolean", "Indica si el valor es Null.", 1, 1, fVarIsNull, 0},
    {"VarIsEmpty", "ctOther", "function VarIsEmpty(v: Variant): Boolean", "Indica si el valor no está asignado.", 1, 1,
     fVarIsEmpty, 0},
    {"Assigned", "ctOther", "function Assigned(Obj: TObject): Boolean", "Indica si el objeto existe (no es nil).", 1, 1,
     fAssigned, 0},
};

} // namespace

// A view of the static table, valid for the whole run.
std::span<const TScriptFunctionInfo> ScriptLib::OtherFunctions()
{
    return gFunctions;
}
