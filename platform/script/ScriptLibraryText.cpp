// The text functions of the script library.
#include "platform/script/ScriptLibraryParts.h"

#include "platform/script/ScriptError.h"
#include "platform/script/ScriptRuntime.h"

#include <algorithm>

using namespace ScriptLib;

namespace {

// Arrays report their item count; anything else is measured after TextArg turns it into text, so
// Length(123) is 3.
void fLength(std::span<TScriptValue> a, TScriptValue &r)
{
    if (a[0].IsArray())
        r.SetVariant(Variant(int(a[0].Arr->size())));
    else
        r.SetVariant(Variant(int(TextArg(a, 0).size())));
}
void fCopy(std::span<TScriptValue> a, TScriptValue &r)
{
    // Copy is 1-based: an index below 1 counts as 1, an index past the end or a count of 0 or less
    // gives an empty text, and the count is cut at the end; Copy("Hello", 2, 10) takes min(10, 5 -
    // 2 + 1) = 4 characters, "ello".
    QString s = TextArg(a, 0);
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
    QString sub = TextArg(a, 0);
    QString s = TextArg(a, 1);
    // indexOf's -1 for a miss becomes 0 and a hit becomes 1-based; an empty Substr gives 0.
    // Pos("l", "Hello") is 3.
    r.SetVariant(Variant(sub.isEmpty() ? 0 : int(s.indexOf(sub)) + 1));
}

// Delete(var S; Index, Count): an index outside the text or a count below 1
// leaves it as it is; the count stops at the text's end.
void fDelete(std::span<TScriptValue> a, TScriptValue &r)
{
    QString s = TextArg(a, 0);
    // Both numbers must be whole; Delete("Hello", 2, 2) leaves "Hlo".
    const qint64 index = WholeArg(a, 1, "Delete"), count = WholeArg(a, 2, "Delete");
    if (index >= 1 && index <= s.size() && count > 0)
        s.remove(index - 1, std::min<qint64>(count, s.size() - index + 1));
    // The text is written back even when nothing was removed, so a variable holding a number ends
    // up holding its text.
    a[0].SetVariant(Variant(std::move(s)));
    r = TScriptValue();
}

// Insert(Source; var S; Index): an index below 1 inserts at the start, one
// beyond the end appends.
void fInsert(std::span<TScriptValue> a, TScriptValue &r)
{
    const QString source = TextArg(a, 0);
    QString s = TextArg(a, 1);
    // The clamp maps the index into 1..size+1; Insert("XY", "abc", 2) gives "aXYbc", and an index
    // of 9 appends.
    const qint64 index = std::clamp<qint64>(WholeArg(a, 2, "Insert"), 1, s.size() + 1);
    // The final size is reserved before the insert builds the longer text.
    ScriptRt::ReserveText(s.size() + source.size());
    s.insert(index - 1, source);
    a[1].SetVariant(Variant(std::move(s)));
    r = TScriptValue();
}

// SetLength(var S; NewLength): an array keeps its first items and gets
// unassigned new ones; a text is cut or filled up with blanks.
void fSetLength(std::span<TScriptValue> a, TScriptValue &r)
{
    const qint64 length = WholeArg(a, 1, "SetLength");
    if (length < 0)
        throw EScriptError(QStringLiteral("SetLength: the length may not be negative (%1)").arg(length));
    // The result is cleared first, since the array branch returns early.
    r = TScriptValue();
    if (a[0].IsArray()) {
        ScriptRt::ReserveItems(length);
        // The items are copied into a new shared array and the variable is pointed at it, so other
        // values sharing the old array are not resized.
        auto items = std::make_shared<TScriptArray>(*a[0].Arr);
        items->resize(size_t(length));
        a[0].Arr = std::move(items);
        return;
    }
    // The new length is reserved before the filled text is built; SetLength of "ab" to 4 gives
    // "ab" and two blanks, and to 1 gives "a".
    ScriptRt::ReserveText(length);
    QString s = TextArg(a, 0);
    if (length < s.size())
        s.truncate(length);
    else
        s.append(QString(length - s.size(), QLatin1Char(' ')));
    a[0].SetVariant(Variant(std::move(s)));
}

void fUpperCase(std::span<TScriptValue> a, TScriptValue &r) { r.SetVariant(Variant(TextArg(a, 0).toUpper())); }
void fLowerCase(std::span<TScriptValue> a, TScriptValue &r) { r.SetVariant(Variant(TextArg(a, 0).toLower())); }
void fTrim(std::span<TScriptValue> a, TScriptValue &r)
{
    // Control characters count as blanks, as in the classic Trim.
    QString s = TextArg(a, 0);
    // Every code up to 32, the space included, is trimmed from both ends; an all-blank text gives
    // an empty one.
    int b = 0, e = int(s.size());
    while (b < e && s[b].unicode() <= ' ')
        ++b;
    while (e > b && s[e - 1].unicode() <= ' ')
        --e;
    r.SetVariant(Variant(s.mid(b, e - b)));
}
// Every word starts with a capital, the rest in small letters.
void fNameCase(std::span<TScriptValue> a, TScriptValue &r)
{
    // A letter is capitalised when it starts the text or follows a non-letter, so "hELLO o'neil"
    // becomes "Hello O'Neil".
    QString s = TextArg(a, 0).toLower();
    for (qsizetype i = 0; i < s.size(); ++i)
        if (s[i].isLetter() && (i == 0 || !s[i - 1].isLetter()))
            s[i] = s[i].toUpper();
    r.SetVariant(Variant(std::move(s)));
}
// -1, 0 or 1 as the first text sorts before, with or after the second, case ignored.
void fCompareText(std::span<TScriptValue> a, TScriptValue &r)
{
    // QString::compare may return any negative or positive number; it is narrowed to -1, 0 or 1.
    const int c = TextArg(a, 0).compare(TextArg(a, 1), Qt::CaseInsensitive);
    r.SetVariant(Variant(c < 0 ? -1 : c > 0 ? 1 : 0));
}
void fChr(std::span<TScriptValue> a, TScriptValue &r)
{
    const qint64 code = WholeArg(a, 0, "Chr");
    // Codes are limited to one UTF-16 unit; Chr(65536) raises.
    if (code < 0 || code > 0xFFFF)
        throw EScriptError(QStringLiteral("Chr: %1 is not a character code (0..65535)").arg(code));
    r.SetVariant(Variant(QString(QChar(char16_t(code)))));
}
// The code of a one-character text, or the number of an ordinal value.
void fOrd(std::span<TScriptValue> a, TScriptValue &r)
{
    const Variant &v = Arg(a, 0);
    if (v.IsText()) {
        const QString s = v.AsString();
        // A text must hold exactly one character; the error quotes at most its first 20.
        if (s.size() != 1)
            throw EScriptError(QStringLiteral("Ord: one character is expected, not \"%1\"").arg(s.left(20)));
        r.SetVariant(Variant(int(s[0].unicode())));
    } else if (v.IsOrdinal()) {
        // Booleans give 0 or 1; anything that is neither text nor ordinal raises.
        r.SetVariant(IntResult(v.VarType() == varBoolean ? (v.AsBoolean() ? 1 : 0) : v.AsInt64()));
    } else {
        throw EScriptError(QStringLiteral("Ord: a character or a whole number is expected, not %1")
                               .arg(VarTypeName(v.VarType())));
    }
}

void fStringReplace(std::span<TScriptValue> a, TScriptValue &r)
{
    QString s = TextArg(a, 0);
    QString from = TextArg(a, 1);
    QString to = TextArg(a, 2);
    int flags = 0;
    // Flags are optional: an array of flag values is OR'd together, skipping any item that is not
    // a plain value, and a single value is used as it is.
    if (a.size() > 3) {
        if (a[3].IsArray()) {
            for (const TScriptValue &f : *a[3].Arr)
                if (f.IsVariant())
                    flags |= f.V.AsInteger();
        } else {
            flags = Arg(a, 3).AsInteger();
        }
    }
    Qt::CaseSensitivity cs = (flags & kIgnoreCase) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    // Only a growing replacement reserves: replacing every "a" in "aaa" with "bb" reserves 3 + 3 *
    // 1 = 6 characters; without kReplaceAll one occurrence is assumed.
    if (!from.isEmpty() && to.size() > from.size()) {
        const qint64 times = (flags & kReplaceAll) ? s.count(from, cs) : 1;
        ScriptRt::ReserveText(s.size() + times * (to.size() - from.size()));
    }
    // An empty pattern leaves the text unchanged.
    if (from.isEmpty()) {
        r.SetVariant(Variant(s));
    } else if (flags & kReplaceAll) {
        r.SetVariant(Variant(s.replace(from, to, cs)));
    } else {
        // Without kReplaceAll only the first match, found with the same case rule, is replaced.
        int at = int(s.indexOf(from, 0, cs));
        if (at >= 0)
            s.replace(at, from.size(), to);
        r.SetVariant(Variant(s));
    }
}

// Delete marks argument 0, Insert argument 1 and SetLength argument 0 as written back;
// StringReplace takes three or four arguments.
const TScriptFunctionInfo gFunctions[] = {
    {"Length", "ctString", "function Length(s: Variant): Integer",
     "Número de caracteres de un texto o de elementos de un arreglo.", 1, 1, fLength, 0},
    {"Copy", "ctString", "function Copy(s: String; Index, Count: Integer): String",
     "Parte de un texto desde Index (1 es el primer carácter).", 3, 3, fCopy, 0},
    {"Pos", "ctString", "function Pos(Substr, s: String): Integer", "Posición de Substr dentro de s (0 si no está).", 2, 2,
     fPos, 0},
    {"Delete", "ctString", "procedure Delete(var s: String; Index, Count: Integer)",
     "Quita Count caracteres de la variable s desde Index.", 3, 3, fDelete, 0b001},
    {"Insert", "ctString", "procedure Insert(Source: String; var s: String; Index: Integer)",
     "Inserta Source en la variable s en la posición Index.", 3, 3, fInsert, 0b010},
    {"UpperCase", "ctString", "function UpperCase(s: String): String", "El texto en mayúsculas.", 1, 1, fUpperCase, 0},
    {"LowerCase", "ctString", "function LowerCase(s: String): String", "El texto en minúsculas.", 1, 1, fLowerCase, 0},
    {"Trim", "ctString", "function Trim(s: String): String", "El texto sin espacios al principio ni al final.", 1, 1, fTrim, 0},
    {"NameCase", "ctString", "function NameCase(s: String): String",
     "El texto con cada palabra en minúsculas y su primera letra en mayúscula.", 1, 1, fNameCase, 0},
    {"CompareText", "ctString", "function CompareText(s1, s2: String): Integer",
     "Compara dos textos sin distinguir mayúsculas: -1, 0 o 1.", 2, 2, fCompareText, 0},
    {"Chr", "ctString", "function Chr(i: Integer): Char", "El carácter de un código.", 1, 1, fChr, 0},
    {"Ord", "ctString", "function Ord(ch: Char): Integer", "El código de un carácter.", 1, 1, fOrd, 0},
    {"SetLength", "ctString", "procedure SetLength(var s: Variant; NewLength: Integer)",
     "Cambia la longitud de un texto (rellena con espacios) o de un arreglo.", 2, 2, fSetLength, 0b01},
    {"StringReplace", "ctString",
     "function StringReplace(s, OldPattern, NewPattern: String; Flags: TReplaceFlags): String",
     "Reemplaza un texto por otro (rfReplaceAll, rfIgnoreCase).", 3, 4, fStringReplace, 0},
};

} // namespace

// A view of the static table, valid for the whole run.
std::span<const TScriptFunctionInfo> ScriptLib::TextFunctions()
{
    return gFunctions;
}
