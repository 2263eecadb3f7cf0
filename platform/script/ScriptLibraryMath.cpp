// The mathematical functions of the script library.
#include "platform/script/ScriptLibraryParts.h"

#include "platform/script/ScriptError.h"

#include <cmath>
#include <numbers>

using namespace ScriptLib;

namespace {

// Reads argument i through Arg, so an object or an array raises, and converts the plain value to
// double.
double FloatArg(std::span<TScriptValue> a, size_t i)
{
    return Arg(a, i).AsDouble();
}

void fAbs(std::span<TScriptValue> a, TScriptValue &r)
{
    // Null passes through unchanged; integer kinds other than Boolean stay integers through
    // IntResult, so Abs(-5) is the integer 5 while Abs(-2.5) is 2.5; Booleans and every other kind
    // go through fabs.
    const Variant &v = Arg(a, 0);
    if (v.IsNull()) {
        r.SetVariant(v);
    } else if (v.VarType() != varBoolean && v.IsOrdinal()) {
        qint64 i = v.AsInt64();
        r.SetVariant(IntResult(i < 0 ? -i : i));
    } else {
        r.SetVariant(Variant(std::fabs(v.AsDouble())));
    }
}
// Round(2.5) is 2 and Round(3.5) is 4; FloatToInt then turns the rounded double into an integer,
// raising beyond the 64-bit range.
void fRound(std::span<TScriptValue> a, TScriptValue &r)
{
    // Halves go to the even neighbour (the default rounding mode).
    r.SetVariant(IntResult(FloatToInt(std::nearbyint(FloatArg(a, 0)))));
}
// Trunc cuts toward zero, so Trunc(-2.7) is -2, and the result becomes an integer, with the same
// range error as Round.
void fTrunc(std::span<TScriptValue> a, TScriptValue &r) { r.SetVariant(IntResult(FloatToInt(std::trunc(FloatArg(a, 0))))); }
// Int keeps the whole part as a double, so it does not go through the integer range check.
void fInt(std::span<TScriptValue> a, TScriptValue &r) { r.SetVariant(Variant(std::trunc(FloatArg(a, 0)))); }
void fFrac(std::span<TScriptValue> a, TScriptValue &r)
{
    double d = FloatArg(a, 0);
    // The fraction keeps the sign of the argument: Frac(-2.75) is -0.75.
    r.SetVariant(Variant(d - std::trunc(d)));
}
// CheckedFloat raises when the result is no number or infinite, so Sqrt(-1) stops with an error
// instead of returning NaN.
void fSqrt(std::span<TScriptValue> a, TScriptValue &r) { r.SetVariant(Variant(CheckedFloat(std::sqrt(FloatArg(a, 0))))); }
void fSin(std::span<TScriptValue> a, TScriptValue &r) { r.SetVariant(Variant(CheckedFloat(std::sin(FloatArg(a, 0))))); }
void fCos(std::span<TScriptValue> a, TScriptValue &r) { r.SetVariant(Variant(CheckedFloat(std::cos(FloatArg(a, 0))))); }
void fTan(std::span<TScriptValue> a, TScriptValue &r) { r.SetVariant(Variant(CheckedFloat(std::tan(FloatArg(a, 0))))); }
void fArcTan(std::span<TScriptValue> a, TScriptValue &r) { r.SetVariant(Variant(CheckedFloat(std::atan(FloatArg(a, 0))))); }
void fPi(std::span<TScriptValue>, TScriptValue &r) { r.SetVariant(Variant(std::numbers::pi)); }
void fExp(std::span<TScriptValue> a, TScriptValue &r) { r.SetVariant(Variant(CheckedFloat(std::exp(FloatArg(a, 0))))); }
void fLn(std::span<TScriptValue> a, TScriptValue &r)
{
    double d = FloatArg(a, 0);
    // Zero and negative arguments are refused before std::log, which would otherwise return minus
    // infinity or NaN without raising.
    if (d <= 0)
        throw EScriptError(QStringLiteral("Invalid floating point operation"));
    r.SetVariant(Variant(std::log(d)));
}
void fPower(std::span<TScriptValue> a, TScriptValue &r)
{
    // A result such as Power(-8, 1/3), which std::pow gives as NaN, or one too large for a double,
    // raises through CheckedFloat.
    r.SetVariant(Variant(CheckedFloat(std::pow(FloatArg(a, 0), FloatArg(a, 1)))));
}
// VarCompare decides, so texts and dates compare too; on a tie both Min and Max return the first
// argument.
void fMin(std::span<TScriptValue> a, TScriptValue &r) { r.SetVariant(VarCompare(Arg(a, 0), Arg(a, 1)) <= 0 ? a[0].V : a[1].V); }
void fMax(std::span<TScriptValue> a, TScriptValue &r) { r.SetVariant(VarCompare(Arg(a, 0), Arg(a, 1)) >= 0 ? a[0].V : a[1].V); }

const TScriptFunctionInfo gFunctions[] = {
    {"Round", "ctMath", "function Round(e: Extended): Integer", "Redondea al entero más cercano (los medios al par).", 1, 1,
     fRound, 0},
    {"Trunc", "ctMath", "function Trunc(e: Extended): Integer", "Parte entera como número entero.", 1, 1, fTrunc, 0},
    {"Int", "ctMath", "function Int(e: Extended): Extended", "Parte entera.", 1, 1, fInt, 0},
    {"Frac", "ctMath", "function Frac(e: Extended): Extended", "Parte decimal.", 1, 1, fFrac, 0},
    {"Sqrt", "ctMath", "function Sqrt(e: Extended): Extended", "Raíz cuadrada.", 1, 1, fSqrt, 0},
    {"Abs", "ctMath", "function Abs(e: Extended): Extended", "Valor absoluto.", 1, 1, fAbs, 0},
    {"Sin", "ctMath", "function Sin(e: Extended): Extended", "Seno de un ángulo en radianes.", 1, 1, fSin, 0},
    {"Cos", "ctMath", "function Cos(e: Extended): Extended", "Coseno de un ángulo en radianes.", 1, 1, fCos, 0},
    {"ArcTan", "ctMath", "function ArcTan(X: Extended): Extended", "Arco tangente, en radianes.", 1, 1, fArcTan, 0},
    {"Tan", "ctMath", "function Tan(X: Extended): Extended", "Tangente de un ángulo en radianes.", 1, 1, fTan, 0},
    {"Exp", "ctMath", "function Exp(e: Extended): Extended", "e elevado a la potencia dada.", 1, 1, fExp, 0},
    {"Ln", "ctMath", "function Ln(e: Extended): Extended", "Logaritmo natural.", 1, 1, fLn, 0},
    {"Pi", "ctMath", "function Pi: Extended", "El número pi (3.1415926...).", 0, 0, fPi, 0},
    {"Power", "ctMath", "function Power(Base, Exponent: Extended): Extended", "Base elevada a Exponent.", 2, 2, fPower, 0},
    {"Min", "ctMath", "function Min(A, B: Variant): Variant", "El menor de dos valores.", 2, 2, fMin, 0},
    {"Max", "ctMath", "function Max(A, B: Variant): Variant", "El mayor de dos valores.", 2, 2, fMax, 0},
};

} // namespace

// A view of the static table, valid for the whole run.
std::span<const TScriptFunctionInfo> ScriptLib::MathFunctions()
{
    return gFunctions;
}
