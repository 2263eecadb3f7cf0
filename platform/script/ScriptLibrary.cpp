/*
 * Gathers the built-in function tables into one library, with shared argument checks for the
 * function bodies. AllFunctions joins the tables once, in listing order; FindScriptFunction
 * indexes them by folded name, and the script constants are kept apart in LibraryConstants.
 * ScriptFunctionsDescription groups the functions under the categories of gCategories. Its items
 * carry keys, not texts: a category key, or "d" plus a function name, which ScriptEngineText turns
 * into the caption or description.
 */
#include "platform/script/ScriptLibrary.h"

#include "platform/script/ScriptError.h"
#include "platform/script/ScriptLibraryParts.h"

#include <QHash>

#include <cmath>

namespace ScriptLib {

// --- argument helpers ---

const Variant &Arg(std::span<TScriptValue> args, size_t i)
{
    // Only plain values pass; an object or array argument raises, with the argument numbered from
    // 1.
    if (!args[i].IsVariant())
        throw EScriptError(QStringLiteral("Argument %1: a value is expected, not %2")
                               .arg(i + 1)
                               .arg(args[i].IsObject() ? QStringLiteral("an object") : QStringLiteral("an array")));
    return args[i].V;
}

QString TextArg(std::span<TScriptValue> args, size_t i)
{
    return VarToStr(Arg(args, i));
}

qint64 WholeArg(std::span<TScriptValue> args, size_t i, const char *function)
{
    const Variant &v = Arg(args, i);
    // Booleans are ordinal but are refused, so True is not taken as a number. A float is accepted
    // only when whole and within the qint64 range: 3.0 gives 3 and 3.5 raises. The upper bound is
    // exclusive because 2^63 does not fit.
    if (v.VarType() != varBoolean && v.IsOrdinal())
        return v.AsInt64();
    if (v.IsFloat()) {
        const double d = v.AsDouble();
        if (d == std::trunc(d) && d >= -9.2233720368547758e18 && d < 9.2233720368547758e18)
            return qint64(d);
    }
    throw EScriptError(QStringLiteral("%1: argument %2 must be a whole number, not %3")
                           .arg(QLatin1String(function))
                           .arg(i + 1)
                           .arg(v.IsFloat() ? VarToStr(v) : VarTypeName(v.VarType())));
}

Variant IntResult(qint64 i)
{
    // 2147483647 stays an int Variant, while 2147483648 becomes a 64-bit one.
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
    // The test is written as a negated range so that NaN, for which both comparisons are false,
    // also raises; the cast truncates, so 2.7 gives 2.
    if (!(d >= -9.2233720368547758e18 && d < 9.2233720368547758e18))
        throw EScriptError(QStringLiteral("Invalid floating point operation"));
    return qint64(d);
}

} // namespace ScriptLib

namespace {

// The groups of the library, in the order the formula editor lists them,
// with their captions.
const struct {
    const char *key;
    const char *text;
} gCategories[] = {
    {"ctConv", "Conversión"}, {"ctFormat", "Formato"}, {"ctDate", "Fecha y hora"},
    {"ctString", "Texto"},    {"ctMath", "Matemáticas"}, {"ctOther", "Otras"},
};

// Every function of the library, the tables one after another.
const std::vector<const TScriptFunctionInfo *> &AllFunctions()
{
    // Built once on first use; the order of the parts sets the order the editor lists.
    static const std::vector<const TScriptFunctionInfo *> all = [] {
        std::vector<const TScriptFunctionInfo *> v;
        for (auto part : {ScriptLib::ConversionFunctions(), ScriptLib::DateFunctions(), ScriptLib::TextFunctions(),
                          ScriptLib::MathFunctions(), ScriptLib::OtherFunctions()})
            for (const TScriptFunctionInfo &f : part) {
                // MinArgs must not exceed MaxArgs, which is at most 8, and RefMask may only set
                // bits below MaxArgs: with MaxArgs 2 the mask is 0 to 3.
                Q_ASSERT(f.MinArgs <= f.MaxArgs && f.MaxArgs <= MaxScriptFunctionArgs);
                Q_ASSERT(f.RefMask >> f.MaxArgs == 0);
                v.push_back(&f);
            }
        return v;
    }();
    return all;
}

// Constants scripts use with the library: the flags of StringReplace and the
// type codes VarType gives.
const QHash<QString, Variant> &LibraryConstants()
{
    // Keys are lower case because callers look them up by folded name.
    static const QHash<QString, Variant> constants = {
        {"rfreplaceall", Variant(ScriptLib::kReplaceAll)},  {"rfignorecase", Variant(ScriptLib::kIgnoreCase)},
        {"varempty", Variant(int(varEmpty))},    {"varnull", Variant(int(varNull))},
        {"varsmallint", Variant(int(varSmallint))}, {"varinteger", Variant(int(varInteger))},
        {"varsingle", Variant(int(varSingle))},  {"vardouble", Variant(int(varDouble))},
        {"varcurrency", Variant(int(varCurrency))}, {"vardate", Variant(int(varDate))},
        {"varolestr", Variant(int(varOleStr))},  {"varerror", Variant(int(varError))},
        {"varboolean", Variant(int(varBoolean))}, {"varvariant", Variant(ScriptLib::kVarVariant)},
        {"varunknown", Variant(ScriptLib::kVarUnknown)},    {"varshortint", Variant(int(varShortInt))},
        {"varbyte", Variant(int(varByte))},      {"varword", Variant(int(varWord))},
        {"varlongword", Variant(int(varLongWord))}, {"varint64", Variant(int(varInt64))},
        {"varstring", Variant(int(varString))},  {"vararray", Variant(ScriptLib::kVarArray)},
    };
    return constants;
}

} // namespace

const std::vector<const TScriptFunctionInfo *> &ScriptFunctions()
{
    return AllFunctions();
}

const TScriptFunctionInfo *FindScriptFunction(const QString &lowerName)
{
    static const QHash<QString, const TScriptFunctionInfo *> byName = [] {
        QHash<QString, const TScriptFunctionInfo *> h;
        for (const TScriptFunctionInfo *f : AllFunctions())
            h.insert(QString::fromLatin1(f->Name).toLower(), f);
        return h;
    }();
    return byName.value(lowerName);
}

bool FindScriptLibraryConstant(const QString &lowerName, Variant &value)
{
    const auto &constants = LibraryConstants();
    auto it = constants.constFind(lowerName);
    if (it == constants.constEnd())
        return false;
    value = it.value();
    return true;
}

QString ScriptEngineText(const QString &key)
{
    // Category keys are tried first; "dIntToStr" then looks up "inttostr" and gives its
    // description.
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
        // A function whose Category matches no key in gCategories is left out of the description.
        for (const TScriptFunctionInfo *f : AllFunctions()) {
            if (qstrcmp(f->Category, c.key) != 0)
                continue;
            TScriptDescItem fn;
            fn.Name = QStringLiteral("Function");
            fn.Text = QString::fromUtf8(f->Declaration);
            // The key "d" plus the name is stored, not the text; ScriptEngineText resolves it.
            fn.Description = QStringLiteral("d") + QLatin1String(f->Name);
            cat.Items.push_back(std::move(fn));
        }
        root.Items.push_back(std::move(cat));
    }
    return root;
}
