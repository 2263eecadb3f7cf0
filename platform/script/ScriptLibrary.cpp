#include "platform/script/ScriptLibrary.h"

#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Format.h"
#include "platform/script/ScriptError.h"
#include "platform/script/ScriptRuntime.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// --- argument helpers ---

const Variant &Arg(std::span<TScriptValue> args, size_t i)
{
    if (!args[i].IsVariant())
        throw EScriptError(QStringLiteral("Argument %1: a value is expected, not %2")
                               .arg(i + 1)
                               .arg(args[i].IsObject() ? QStringLiteral("an object") : QStringLiteral("an array")));
    return args[i].V;
}

Variant IntResult(qint64 i)
{
    if (i >= INT32_MIN && i <= INT32_MAX)
        return Variant(int(i));
    return Variant(qlonglong(i));
}

double CheckedFloat(double r)
{
    if (std::isnan(r) || std::isinf(r))
        throw EScriptError(QStringLiteral("Invalid floating point operation"));
    return r;
}

qint64 FloatToInt(double d)
{
    if (!(d >= -9.2233720368547758e18 && d < 9.2233720368547758e18))
        throw EScriptError(QStringLiteral("Invalid floating point operation"));
    return qint64(d);
}

// --- conversions ---

void fIntToStr(std::span<TScriptValue> a, TScriptValue &r) { r.SetVariant(Variant(IntToStr(Arg(a, 0).AsInt64()))); }
void fStrToInt(std::span<TScriptValue> a, TScriptValue &r) { r.SetVariant(IntResult(StrToInt64(VarToStr(Arg(a, 0))))); }
void fStrToIntDef(std::span<TScriptValue> a, TScriptValue &r)
{
    qint64 v;
    if (!TryStrToInt64(VarToStr(Arg(a, 0)), v))
        v = Arg(a, 1).AsInt64();
    r.SetVariant(IntResult(v));
}
void fFloatToStr(std::span<TScriptValue> a, TScriptValue &r) { r.SetVariant(Variant(FloatToStr(Arg(a, 0).AsDouble()))); }
void fStrToFloat(std::span<TScriptValue> a, TScriptValue &r) { r.SetVariant(Variant(StrToFloat(VarToStr(Arg(a, 0))))); }
void fFormatFloat(std::span<TScriptValue> a, TScriptValue &r)
{
    const QString mask = VarToStr(Arg(a, 0));
    ScriptRt::ReserveText(mask.size() + 400);   // the mask's own text and the digits of any double
    r.SetVariant(Variant(FormatFloat(mask, Arg(a, 1).AsDouble())));
}
// The most text Format can make: the format's own characters and, for every
// directive, the widest of its numbers (width, precision, a "*" taken from the
// arguments) and of its argument's text (of any argument's, once a directive
// names its argument by index).
qint64 FormatSizeBound(const QString &fmt, const std::vector<Variant> &values)
{
    std::vector<qint64> texts, ints;
    for (const Variant &v : values) {
        texts.push_back(VarToStr(v).size());
        ints.push_back(v.IsOrdinal() ? std::min<qint64>(std::abs(v.AsInt64()), qint64(1) << 40) : 0);
    }
    bool indexed = false;
    size_t next = 0;
    // The argument the directive takes: the next one, or any once they are named by index.
    auto take = [&](const std::vector<qint64> &of) -> qint64 {
        const size_t i = next++;
        if (indexed)
            return of.empty() ? 0 : *std::max_element(of.begin(), of.end());
        return i < of.size() ? of[i] : 0;
    };
    qint64 bound = fmt.size();
    for (qsizetype i = 0; i < fmt.size(); ++i) {
        if (fmt[i] != QLatin1Char('%'))
            continue;
        qint64 widest = 0, number = 0;
        for (++i; i < fmt.size() && !fmt[i].isLetter() && fmt[i] != QLatin1Char('%'); ++i) {
            if (fmt[i].isDigit()) {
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
        if (i < fmt.size() && fmt[i].isLetter())
            widest = std::max(widest, take(texts) + 64);
        bound += widest;
    }
    return bound;
}
void fFormat(std::span<TScriptValue> a, TScriptValue &r)
{
    std::vector<Variant> values;
    if (a[1].IsArray()) {
        for (const TScriptValue &v : *a[1].Arr) {
            if (!v.IsVariant())
                throw EScriptError(QStringLiteral("Format cannot print an object"));
            values.push_back(v.V);
        }
    } else {
        values.push_back(Arg(a, 1));
    }
    const QString fmt = VarToStr(Arg(a, 0));
    ScriptRt::ReserveText(FormatSizeBound(fmt, values));
    r.SetVariant(Variant(Format(fmt, values)));
}
void fVarToStr(std::span<TScriptValue> a, TScriptValue &r) { r.SetVariant(Variant(VarToStr(Arg(a, 0)))); }

// --- variants ---

void fVarIsNull(std::span<TScriptValue> a, TScriptValue &r) { r.SetVariant(Variant(a[0].IsVariant() && a[0].V.IsNull())); }
void fVarIsEmpty(std::span<TScriptValue> a, TScriptValue &r) { r.SetVariant(Variant(a[0].IsVariant() && a[0].V.IsEmpty())); }
void fVarArrayOf(std::span<TScriptValue> a, TScriptValue &r)
{
    if (a[0].IsArray())
        r = TScriptValue::Array(*a[0].Arr);
    else
        r = TScriptValue::Array({a[0]});
}
void fAssigned(std::span<TScriptValue> a, TScriptValue &r)
{
    r.SetVariant(Variant(a[0].IsObject() ? a[0].Obj != nullptr : a[0].IsArray() || !a[0].V.IsNullOrEmpty()));
}

// --- strings ---

void fLength(std::span<TScriptValue> a, TScriptValue &r)
{
    if (a[0].IsArray())
        r.SetVariant(Variant(int(a[0].Arr->size())));
    else
        r.SetVariant(Variant(int(VarToStr(Arg(a, 0)).size())));
}
void fCopy(std::span<TScriptValue> a, TScriptValue &r)
{
    QString s = VarToStr(Arg(a, 0));
    qint64 index = Arg(a, 1).AsInt64();
    qint64 count = Arg(a, 2).AsInt64();
    if (index < 1)
        index = 1;
    if (index > s.size() || count <= 0) {
        r.SetVariant(Variant(QString()));
        return;
    }
    count = std::min<qint64>(count, s.size() - index + 1);
    r.SetVariant(Variant(s.mid(index - 1, count)));
}
void fPos(std::span<TScriptValue> a, TScriptValue &r)
{
    QString sub = VarToStr(Arg(a, 0));
    QString s = VarToStr(Arg(a, 1));
    r.SetVariant(Variant(sub.isEmpty() ? 0 : int(s.indexOf(sub)) + 1));
}
void fUpperCase(std::span<TScriptValue> a, TScriptValue &r) { r.SetVariant(Variant(VarToStr(Arg(a, 0)).toUpper())); }
void fLowerCase(std::span<TScriptValue> a, TScriptValue &r) { r.SetVariant(Variant(VarToStr(Arg(a, 0)).toLower())); }
void fTrim(std::span<TScriptValue> a, TScriptValue &r)
{
    // Control characters count as blanks, as in the classic Trim.
    QString s = VarToStr(Arg(a, 0));
    int b = 0, e = int(s.size());
    while (b < e && s[b].unicode() <= ' ')
        ++b;
    while (e > b && s[e - 1].unicode() <= ' ')
        --e;
    r.SetVariant(Variant(s.mid(b, e - b)));
}
constexpr int rfReplaceAll = 1;
constexpr int rfIgnoreCase = 2;
void fStringReplace(std::span<TScriptValue> a, TScriptValue &r)
{
    QString s = VarToStr(Arg(a, 0));
    QString from = VarToStr(Arg(a, 1));
    QString to = VarToStr(Arg(a, 2));
    int flags = 0;
    if (a.size() > 3) {
        if (a[3].IsArray()) {
            for (const TScriptValue &f : *a[3].Arr)
                if (f.IsVariant())
                    flags |= f.V.AsInteger();
        } else {
            flags = Arg(a, 3).AsInteger();
        }
    }
    Qt::CaseSensitivity cs = (flags & rfIgnoreCase) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    if (!from.isEmpty() && to.size() > from.size()) {
        const qint64 times = (flags & rfReplaceAll) ? s.count(from, cs) : 1;
        ScriptRt::ReserveText(s.size() + times * (to.size() - from.size()));
    }
    if (from.isEmpty()) {
        r.SetVariant(Variant(s));
    } else if (flags & rfReplaceAll) {
        r.SetVariant(Variant(s.replace(from, to, cs)));
    } else {
        int at = int(s.indexOf(from, 0, cs));
        if (at >= 0)
            s.replace(at, from.size(), to);
        r.SetVariant(Variant(s));
    }
}

// --- numbers ---

void fAbs(std::span<TScriptValue> a, TScriptValue &r)
{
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
void fRound(std::span<TScriptValue> a, TScriptValue &r)
{
    // Halves go to the even neighbour (the default rounding mode).
    r.SetVariant(IntResult(FloatToInt(std::nearbyint(Arg(a, 0).AsDouble()))));
}
void fTrunc(std::span<TScriptValue> a, TScriptValue &r) { r.SetVariant(IntResult(FloatToInt(std::trunc(Arg(a, 0).AsDouble())))); }
void fInt(std::span<TScriptValue> a, TScriptValue &r) { r.SetVariant(Variant(std::trunc(Arg(a, 0).AsDouble()))); }
void fFrac(std::span<TScriptValue> a, TScriptValue &r)
{
    double d = Arg(a, 0).AsDouble();
    r.SetVariant(Variant(d - std::trunc(d)));
}
void fSqrt(std::span<TScriptValue> a, TScriptValue &r) { r.SetVariant(Variant(CheckedFloat(std::sqrt(Arg(a, 0).AsDouble())))); }
void fPower(std::span<TScriptValue> a, TScriptValue &r)
{
    r.SetVariant(Variant(CheckedFloat(std::pow(Arg(a, 0).AsDouble(), Arg(a, 1).AsDouble()))));
}
void fExp(std::span<TScriptValue> a, TScriptValue &r) { r.SetVariant(Variant(CheckedFloat(std::exp(Arg(a, 0).AsDouble())))); }
void fLn(std::span<TScriptValue> a, TScriptValue &r)
{
    double d = Arg(a, 0).AsDouble();
    if (d <= 0)
        throw EScriptError(QStringLiteral("Invalid floating point operation"));
    r.SetVariant(Variant(std::log(d)));
}
void fMin(std::span<TScriptValue> a, TScriptValue &r) { r.SetVariant(VarCompare(Arg(a, 0), Arg(a, 1)) <= 0 ? a[0].V : a[1].V); }
void fMax(std::span<TScriptValue> a, TScriptValue &r) { r.SetVariant(VarCompare(Arg(a, 0), Arg(a, 1)) >= 0 ? a[0].V : a[1].V); }

// --- dates ---

void fNow(std::span<TScriptValue>, TScriptValue &r) { r.SetVariant(Variant::FromDateTime(Now())); }
void fDate(std::span<TScriptValue>, TScriptValue &r) { r.SetVariant(Variant::FromDateTime(Date())); }
void fEncodeDate(std::span<TScriptValue> a, TScriptValue &r)
{
    r.SetVariant(Variant::FromDateTime(EncodeDate(Arg(a, 0).AsInteger(), Arg(a, 1).AsInteger(), Arg(a, 2).AsInteger())));
}
void fDecodeDate(std::span<TScriptValue> a, TScriptValue &r)
{
    int y, m, d;
    DecodeDate(VarToDateTime(Arg(a, 0)), y, m, d);
    a[1].SetVariant(Variant(y));
    a[2].SetVariant(Variant(m));
    a[3].SetVariant(Variant(d));
    r = TScriptValue();
}
void fYearOf(std::span<TScriptValue> a, TScriptValue &r) { r.SetVariant(Variant(YearOf(VarToDateTime(Arg(a, 0))))); }
void fMonthOf(std::span<TScriptValue> a, TScriptValue &r) { r.SetVariant(Variant(MonthOf(VarToDateTime(Arg(a, 0))))); }
void fDayOf(std::span<TScriptValue> a, TScriptValue &r) { r.SetVariant(Variant(DayOf(VarToDateTime(Arg(a, 0))))); }
void fDayOfWeek(std::span<TScriptValue> a, TScriptValue &r) { r.SetVariant(Variant(DayOfWeek(VarToDateTime(Arg(a, 0))))); }
void fFormatDateTime(std::span<TScriptValue> a, TScriptValue &r)
{
    // One letter of the mask may stand for a whole date and time.
    const QString mask = VarToStr(Arg(a, 0));
    ScriptRt::ReserveText(mask.size() * 40 + 64);
    r.SetVariant(Variant(FormatDateTime(mask, VarToDateTime(Arg(a, 1)))));
}

const TScriptFunctionInfo gFunctions[] = {
    {"IntToStr", "ctConv", "function IntToStr(i: Integer): String", "Convierte un número entero en texto.", 1, 1, fIntToStr, 0},
    {"StrToInt", "ctConv", "function StrToInt(s: String): Integer", "Convierte un texto en número entero.", 1, 1, fStrToInt, 0},
    {"StrToIntDef", "ctConv", "function StrToIntDef(s: String; Default: Integer): Integer", "Convierte un texto en número entero; si no es válido devuelve Default.", 2, 2, fStrToIntDef, 0},
    {"FloatToStr", "ctConv", "function FloatToStr(e: Extended): String", "Convierte un número en texto.", 1, 1, fFloatToStr, 0},
    {"StrToFloat", "ctConv", "function StrToFloat(s: String): Extended", "Convierte un texto en número.", 1, 1, fStrToFloat, 0},
    {"FormatFloat", "ctConv", "function FormatFloat(Fmt: String; Value: Extended): String", "Da formato a un número según una máscara.", 2, 2, fFormatFloat, 0},
    {"Format", "ctConv", "function Format(Fmt: String; Args: array of const): String", "Da formato a una lista de valores.", 2, 2, fFormat, 0},
    {"VarToStr", "ctConv", "function VarToStr(v: Variant): String", "Convierte un valor en texto (Null da un texto vacío).", 1, 1, fVarToStr, 0},
    {"VarIsNull", "ctVariant", "function VarIsNull(v: Variant): Boolean", "Indica si el valor es Null.", 1, 1, fVarIsNull, 0},
    {"VarIsEmpty", "ctVariant", "function VarIsEmpty(v: Variant): Boolean", "Indica si el valor no está asignado.", 1, 1, fVarIsEmpty, 0},
    {"VarArrayOf", "ctVariant", "function VarArrayOf(Values: array of Variant): Variant", "Crea un arreglo de valores.", 1, 1, fVarArrayOf, 0},
    {"Assigned", "ctVariant", "function Assigned(Obj: TObject): Boolean", "Indica si el objeto existe (no es nil).", 1, 1, fAssigned, 0},
    {"Length", "ctString", "function Length(s: Variant): Integer", "Número de caracteres de un texto o de elementos de un arreglo.", 1, 1, fLength, 0},
    {"Copy", "ctString", "function Copy(s: String; Index, Count: Integer): String", "Parte de un texto desde Index (1 es el primer carácter).", 3, 3, fCopy, 0},
    {"Pos", "ctString", "function Pos(Substr, s: String): Integer", "Posición de Substr dentro de s (0 si no está).", 2, 2, fPos, 0},
    {"UpperCase", "ctString", "function UpperCase(s: String): String", "El texto en mayúsculas.", 1, 1, fUpperCase, 0},
    {"LowerCase", "ctString", "function LowerCase(s: String): String", "El texto en minúsculas.", 1, 1, fLowerCase, 0},
    {"Trim", "ctString", "function Trim(s: String): String", "El texto sin espacios al principio ni al final.", 1, 1, fTrim, 0},
    {"StringReplace", "ctString", "function StringReplace(s, OldPattern, NewPattern: String; Flags: TReplaceFlags): String", "Reemplaza un texto por otro (rfReplaceAll, rfIgnoreCase).", 3, 4, fStringReplace, 0},
    {"Abs", "ctMath", "function Abs(e: Extended): Extended", "Valor absoluto.", 1, 1, fAbs, 0},
    {"Round", "ctMath", "function Round(e: Extended): Integer", "Redondea al entero más cercano (los medios al par).", 1, 1, fRound, 0},
    {"Trunc", "ctMath", "function Trunc(e: Extended): Integer", "Parte entera como número entero.", 1, 1, fTrunc, 0},
    {"Int", "ctMath", "function Int(e: Extended): Extended", "Parte entera.", 1, 1, fInt, 0},
    {"Frac", "ctMath", "function Frac(e: Extended): Extended", "Parte decimal.", 1, 1, fFrac, 0},
    {"Sqrt", "ctMath", "function Sqrt(e: Extended): Extended", "Raíz cuadrada.", 1, 1, fSqrt, 0},
    {"Power", "ctMath", "function Power(Base, Exponent: Extended): Extended", "Base elevada a Exponent.", 2, 2, fPower, 0},
    {"Exp", "ctMath", "function Exp(e: Extended): Extended", "e elevado a la potencia dada.", 1, 1, fExp, 0},
    {"Ln", "ctMath", "function Ln(e: Extended): Extended", "Logaritmo natural.", 1, 1, fLn, 0},
    {"Min", "ctMath", "function Min(A, B: Variant): Variant", "El menor de dos valores.", 2, 2, fMin, 0},
    {"Max", "ctMath", "function Max(A, B: Variant): Variant", "El mayor de dos valores.", 2, 2, fMax, 0},
    {"Now", "ctDate", "function Now: TDateTime", "Fecha y hora actuales.", 0, 0, fNow, 0},
    {"Date", "ctDate", "function Date: TDateTime", "Fecha actual.", 0, 0, fDate, 0},
    {"EncodeDate", "ctDate", "function EncodeDate(Year, Month, Day: Word): TDateTime", "Fecha a partir de año, mes y día.", 3, 3, fEncodeDate, 0},
    {"DecodeDate", "ctDate", "procedure DecodeDate(Date: TDateTime; var Year, Month, Day: Word)", "Separa una fecha en año, mes y día.", 4, 4, fDecodeDate, 0b1110},
    {"YearOf", "ctDate", "function YearOf(Date: TDateTime): Integer", "Año de una fecha.", 1, 1, fYearOf, 0},
    {"MonthOf", "ctDate", "function MonthOf(Date: TDateTime): Integer", "Mes de una fecha.", 1, 1, fMonthOf, 0},
    {"DayOf", "ctDate", "function DayOf(Date: TDateTime): Integer", "Día del mes de una fecha.", 1, 1, fDayOf, 0},
    {"DayOfWeek", "ctDate", "function DayOfWeek(Date: TDateTime): Integer", "Día de la semana (1 = domingo).", 1, 1, fDayOfWeek, 0},
    {"FormatDateTime", "ctDate", "function FormatDateTime(Fmt: String; DateTime: TDateTime): String", "Da formato a una fecha y hora.", 2, 2, fFormatDateTime, 0},
};

const struct {
    const char *key;
    const char *text;
} gCategories[] = {
    {"ctConv", "Conversión"},
    {"ctVariant", "Variantes"},
    {"ctString", "Texto"},
    {"ctMath", "Matemáticas"},
    {"ctDate", "Fecha y hora"},
};

} // namespace

std::span<const TScriptFunctionInfo> ScriptFunctions()
{
    return gFunctions;
}

const TScriptFunctionInfo *FindScriptFunction(const QString &lowerName)
{
    static const QHash<QString, const TScriptFunctionInfo *> byName = [] {
        QHash<QString, const TScriptFunctionInfo *> h;
        for (const TScriptFunctionInfo &f : gFunctions)
            h.insert(QString::fromLatin1(f.Name).toLower(), &f);
        return h;
    }();
    return byName.value(lowerName);
}

bool FindScriptLibraryConstant(const QString &lowerName, Variant &value)
{
    if (lowerName == QLatin1String("rfreplaceall")) {
        value = Variant(rfReplaceAll);
        return true;
    }
    if (lowerName == QLatin1String("rfignorecase")) {
        value = Variant(rfIgnoreCase);
        return true;
    }
    return false;
}

QString ScriptEngineText(const QString &key)
{
    for (const auto &c : gCategories)
        if (key == QLatin1String(c.key))
            return QString::fromUtf8(c.text);
    if (key.startsWith(QLatin1Char('d')))
        if (const TScriptFunctionInfo *f = FindScriptFunction(key.mid(1).toLower()))
            return QString::fromUtf8(f->Description);
    return key;
}

TScriptDescItem ScriptFunctionsDescription()
{
    TScriptDescItem root;
    root.Name = QStringLiteral("Functions");
    for (const auto &c : gCategories) {
        TScriptDescItem cat;
        cat.Name = QStringLiteral("Category");
        cat.Text = QLatin1String(c.key);
        for (const TScriptFunctionInfo &f : gFunctions) {
            if (qstrcmp(f.Category, c.key) != 0)
                continue;
            TScriptDescItem fn;
            fn.Name = QStringLiteral("Function");
            fn.Text = QString::fromUtf8(f.Declaration);
            fn.Description = QStringLiteral("d") + QLatin1String(f.Name);
            cat.Items.push_back(std::move(fn));
        }
        root.Items.push_back(std::move(cat));
    }
    return root;
}
