// The conversions and formats of the script library.
#include "platform/script/ScriptLibraryParts.h"

#include "platform/rtl/Format.h"
#include "platform/script/ScriptError.h"
#include "platform/script/ScriptMaskText.h"
#include "platform/script/ScriptRuntime.h"

#include <algorithm>
#include <cstdlib>

using namespace ScriptLib;

namespace {

// --- numbers and texts ---

void fIntToStr(std::span<TScriptValue> a, TScriptValue &r) { r.SetVariant(Variant(IntToStr(Arg(a, 0).AsInt64()))); }
// Unlike StrToInt64 below, the parsed number goes through IntResult, so a small value comes back
// as a narrower integer variant instead of a 64-bit one.
void fStrToInt(std::span<TScriptValue> a, TScriptValue &r) { r.SetVariant(IntResult(StrToInt64(TextArg(a, 0)))); }
void fStrToInt64(std::span<TScriptValue> a, TScriptValue &r) { r.SetVariant(Variant::FromInt64(StrToInt64(TextArg(a, 0)))); }
// The second argument is read only when the text does not parse, so an unusable default raises an
// error only in that case; StrToIntDef("12x", 7) yields 7.
void fStrToIntDef(std::span<TScriptValue> a, TScriptValue &r)
{
    qint64 v;
    if (!TryStrToInt64(TextArg(a, 0), v))
        v = Arg(a, 1).AsInt64();
    r.SetVariant(IntResult(v));
}
void fFloatToStr(std::span<TScriptValue> a, TScriptValue &r) { r.SetVariant(Variant(FloatToStr(Arg(a, 0).AsDouble()))); }
void fStrToFloat(std::span<TScriptValue> a, TScriptValue &r) { r.SetVariant(Variant(StrToFloat(TextArg(a, 0)))); }
// The value is converted by TextArg, so Null and Unassigned become an empty text instead of
// raising.
void fVarToStr(std::span<TScriptValue> a, TScriptValue &r) { r.SetVariant(Variant(TextArg(a, 0))); }

// --- dates and texts ---

void fDateToStr(std::span<TScriptValue> a, TScriptValue &r) { r.SetVariant(Variant(DateToStr(VarToDateTime(Arg(a, 0))))); }
void fTimeToStr(std::span<TScriptValue> a, TScriptValue &r) { r.SetVariant(Variant(TimeToStr(VarToDateTime(Arg(a, 0))))); }
void fDateTimeToStr(std::span<TScriptValue> a, TScriptValue &r)
{
    r.SetVariant(Variant(DateTimeToStr(VarToDateTime(Arg(a, 0)))));
}
// The parsed result is wrapped with FromDateTime, so the script receives a date-time variant
// rather than a bare number; StrToTime and StrToDateTime below do the same.
void fStrToDate(std::span<TScriptValue> a, TScriptValue &r) { r.SetVariant(Variant::FromDateTime(StrToDate(TextArg(a, 0)))); }
void fStrToTime(std::span<TScriptValue> a, TScriptValue &r) { r.SetVariant(Variant::FromDateTime(StrToTime(TextArg(a, 0)))); }
void fStrToDateTime(std::span<TScriptValue> a, TScriptValue &r)
{
    r.SetVariant(Variant::FromDateTime(StrToDateTime(TextArg(a, 0))));
}

// --- formats ---

void fFormatFloat(std::span<TScriptValue> a, TScriptValue &r)
{
    // The mask is read into a local first because its size feeds the reservation, which is made
    // before FormatFloat builds the text.
    const QString mask = TextArg(a, 0);
    ScriptRt::ReserveText(mask.size() + 400);   // the mask's own text and the digits of any double
    r.SetVariant(Variant(FormatFloat(mask, Arg(a, 1).AsDouble())));
}

// The most text Format can make: the format's own characters and, for every
// directive, the widest of its numbers (width, precision, a "*" taken from the
// arguments) and of its argument's text (of any argument's, once a directive
// names its argument by index).
qint64 FormatSizeBound(const QString &fmt, const std::vector<Variant> &values)
{
    // texts gets each argument's printed length and ints each ordinal argument's magnitude capped
    // at 2^40, with zero for other kinds; the cap keeps every later sum far inside qint64.
    std::vector<qint64> texts, ints;
    for (const Variant &v : values) {
        texts.push_back(VarToStr(v).size());
        ints.push_back(v.IsOrdinal() ? std::min<qint64>(std::abs(v.AsInt64()), qint64(1) << 40) : 0);
    }
    // Once any directive holds a ':', indexed stays set for the rest of the format, because a
    // named index can reach any argument.
    bool indexed = false;
    size_t next = 0;
    // The argument the directive takes: the next one, or any once they are named by index.
    auto take = [&](const std::vector<qint64> &of) -> qint64 {
        const size_t i = next++;
        if (indexed)
            return of.empty() ? 0 : *std::max_element(of.begin(), of.end());
        return i < of.size() ? of[i] : 0;
    };
    // The bound starts with every character of the format, which counts each directive's own
    // characters as well.
    qint64 bound = fmt.size();
    for (qsizetype i = 0; i < fmt.size(); ++i) {
        if (fmt[i] != QLatin1Char('%'))
            continue;
        qint64 widest = 0, number = 0;
        // A directive's options run until its conversion letter or a further '%'; stopping at '%'
        // means "%%" adds nothing, and the outer loop's ++i then steps past the second '%'.
        for (++i; i < fmt.size() && !fmt[i].isLetter() && fmt[i] != QLatin1Char('%'); ++i) {
            if (fmt[i].isDigit()) {
                // Digits accumulate into number, capped at 2^40, and widest keeps the largest
                // number seen; "%8.3f" gives 8, then the '.' resets number and 3 follows, leaving
                // widest at 8.
                number = std::min<qint64>(number * 10 + fmt[i].digitValue(), qint64(1) << 40);
                widest = std::max(widest, number);
                continue;
            }
            number = 0;
            if (fmt[i] == QLatin1Char(':'))
                indexed = true;
            else if (fmt[i] == QLatin1Char('*'))
                widest = std::max(widest, take(ints));
        }
        // A letter ends the directive and consumes one argument, allowed its printed length plus
        // 64 characters; width and text are not added, only their maximum is kept. For "%d items"
        // with 42: texts is [2], widest is 66 and the bound is 8 + 66 = 74.
        if (i < fmt.size() && fmt[i].isLetter())
            widest = std::max(widest, take(texts) + 64);
        bound += widest;
    }
    return bound;
}

void fFormat(std::span<TScriptValue> a, TScriptValue &r)
{
    std::vector<Variant> values;
    // An array argument gives one value per item, and any item that is an array or an object stops
    // the call; any other second argument is taken as the single value.
    if (a[1].IsArray()) {
        for (const TScriptValue &v : *a[1].Arr) {
            if (!v.IsVariant())
                throw EScriptError(QStringLiteral("Format cannot print an object"));
            values.push_back(v.V);
        }
    } else {
        values.push_back(Arg(a, 1));
    }
    const QString fmt = TextArg(a, 0);
    // The bound is reserved before Format runs, so the runtime sees the largest possible size
    // before the text is made.
    ScriptRt::ReserveText(FormatSizeBound(fmt, values));
    r.SetVariant(Variant(Format(fmt, values)));
}

void fFormatDateTime(std::span<TScriptValue> a, TScriptValue &r)
{
    // One letter of the mask may stand for a whole date and time.
    const QString mask = TextArg(a, 0);
    // Forty characters per mask character plus 64: a one-letter mask reserves 104.
    ScriptRt::ReserveText(mask.size() * 40 + 64);
    r.SetVariant(Variant(FormatDateTime(mask, VarToDateTime(Arg(a, 1)))));
}

void fFormatMaskText(std::span<TScriptValue> a, TScriptValue &r)
{
    // Every character of the mask and of the value gives at most one.
    const QString mask = TextArg(a, 0), value = TextArg(a, 1);
    ScriptRt::ReserveText(mask.size() + value.size());
    r.SetVariant(Variant(FormatMaskText(mask, value)));
}

// Each entry gives the name, category code, declaration and description, the fewest and most
// arguments, the handler, and a mask whose bit i marks argument i as one the handler writes back;
// every entry here has 0 there.
const TScriptFunctionInfo gFunctions[] = {
    {"IntToStr", "ctConv", "function IntToStr(i: Integer): String", "Convierte un número entero en texto.", 1, 1, fIntToStr, 0},
    {"FloatToStr", "ctConv", "function FloatToStr(e: Extended): String", "Convierte un número en texto.", 1, 1, fFloatToStr, 0},
    {"DateToStr", "ctConv", "function DateToStr(e: TDateTime): String",
     "Convierte una fecha en texto con el formato corto de fecha.", 1, 1, fDateToStr, 0},
    {"TimeToStr", "ctConv", "function TimeToStr(e: TDateTime): String",
     "Convierte la hora de un valor en texto con el formato largo de hora.", 1, 1, fTimeToStr, 0},
    {"DateTimeToStr", "ctConv", "function DateTimeToStr(e: TDateTime): String",
     "Convierte una fecha y hora en texto (sin la hora cuando es medianoche).", 1, 1, fDateTimeToStr, 0},
    {"VarToStr", "ctConv", "function VarToStr(v: Variant): String", "Convierte un valor en texto (Null da un texto vacío).", 1, 1, fVarToStr, 0},
    {"StrToInt", "ctConv", "function StrToInt(s: String): Integer", "Convierte un texto en número entero.", 1, 1, fStrToInt, 0},
    {"StrToInt64", "ctConv", "function StrToInt64(s: String): Int64",
     "Convierte un texto en número entero de 64 bits.", 1, 1, fStrToInt64, 0},
    {"StrToIntDef", "ctConv", "function StrToIntDef(s: String; Default: Integer): Integer",
     "Convierte un texto en número entero; si no es válido devuelve Default.", 2, 2, fStrToIntDef, 0},
    {"StrToFloat", "ctConv", "function StrToFloat(s: String): Extended", "Convierte un texto en número.", 1, 1, fStrToFloat, 0},
    {"StrToDate", "ctConv", "function StrToDate(s: String): TDateTime",
     "Convierte un texto en fecha, en el orden del formato corto de fecha.", 1, 1, fStrToDate, 0},
    {"StrToTime", "ctConv", "function StrToTime(s: String): TDateTime", "Convierte un texto en hora.", 1, 1, fStrToTime, 0},
    {"StrToDateTime", "ctConv", "function StrToDateTime(s: String): TDateTime",
     "Convierte un texto en fecha y hora.", 1, 1, fStrToDateTime, 0},
    {"Format", "ctFormat", "function Format(Fmt: String; Args: array of const): String",
     "Da formato a una lista de valores.", 2, 2, fFormat, 0},
    {"FormatFloat", "ctFormat", "function FormatFloat(Fmt: String; Value: Extended): String",
     "Da formato a un número según una máscara.", 2, 2, fFormatFloat, 0},
    {"FormatDateTime", "ctFormat", "function FormatDateTime(Fmt: String; DateTime: TDateTime): String",
     "Da formato a una fecha y hora.", 2, 2, fFormatDateTime, 0},
    {"FormatMaskText", "ctFormat", "function FormatMaskText(EditMask: String; Value: String): String",
     "Da formato a un texto con una máscara de edición (\"000-0000;0;_\").", 2, 2, fFormatMaskText, 0},
};

} // namespace

// The span views the namespace's static table, so it stays valid for the whole run.
std::span<const TScriptFunctionInfo> ScriptLib::ConversionFunctions()
{
    return gFunctions;
}
