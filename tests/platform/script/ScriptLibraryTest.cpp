// Every function of the library, called once in each of the four languages.
#include "ScriptInFourLanguages.h"
#include "ScriptTestSupport.h"

#include "platform/rtl/Clock.h"
#include "platform/script/ScriptLibrary.h"

#include <QFile>

#include <gtest/gtest.h>

#include <set>

using namespace ScriptText;

namespace {

// Locals declared in every generated Calc handler, so rows may assign s, i, a, y, m, d, h, n, sec
// and z in any language. CheckCalls also collects these names, which does no harm because its set
// is only searched for function names.
const QStringList kLocals = {"s", "i", "a", "y", "m", "d", "h", "n", "sec", "z"};

// Compiles Calc around the statements and runs it once: the result, or what
// went wrong (without its position, which differs by language).
std::string RunCalc(int language, const QStringList &statements, const QString &result)
{
    // A new TScript per call, so the globals and errors of one row cannot reach the next.
    TScript s;
    s.SetLanguage(QString::fromLatin1(kLanguageNames[language]));
    s.SetText(Handler(language, kLocals, statements, result));
    const std::string got = CompileAndCallCalc(s);
    // rfind takes the last " at ", so those words earlier in a message are kept. When there is
    // none, rfind gives npos and substr keeps the whole text, as for an ordinary result such as
    // "Integer 7".
    return got.substr(0, got.rfind(" at "));
}

// One table row: the statements run first, then the Result expression is assigned; Statements may
// be empty.
struct Call {
    QStringList Statements;
    const char *Result;
    const char *Expected;   // "<type name> <text>", or the run-time error
};

// Runs the rows in every language; returns the names the rows call.
std::set<QString> CheckCalls(std::span<const Call> calls)
{
    std::set<QString> called;
    // Matches any identifier, so keywords, locals and constants such as varArray land in the set
    // too; only the presence of function names is checked later. Being static, the expression is
    // built once.
    static const QRegularExpression name(QStringLiteral("[A-Za-z_][A-Za-z_0-9]*"));
    for (const Call &c : calls) {
        // Every language must give the same text. On a mismatch the handler generated for that
        // language is printed, to show what was actually compiled.
        for (int l = 0; l < LanguageCount; ++l)
            EXPECT_EQ(RunCalc(l, c.Statements, QString::fromUtf8(c.Result)), c.Expected)
                << kLanguageNames[l] << ":\n" << Handler(l, kLocals, c.Statements, QString::fromUtf8(c.Result)).toStdString();
        // Names are gathered from the statements and the result expression alike, lower-cased so
        // that the coverage lookup ignores case.
        const QStringList texts = QStringList(c.Statements) << QString::fromUtf8(c.Result);
        for (const QString &text : texts)
            for (auto it = name.globalMatch(text); it.hasNext();)
                called.insert(it.next().captured().toLower());
    }
    return called;
}

// Now() is fixed at 2024-02-29 13:05:09 while a test runs.
class ScriptLibrary : public ::testing::Test {
protected:
    // Set in the constructor and cleared in the destructor, so the Now, Date and Time rows all see
    // one moment and later tests get the real clock back.
    ScriptLibrary() { SetFixedNow(EncodeDate(2024, 2, 29) + EncodeTime(13, 5, 9, 0)); }
    ~ScriptLibrary() override { SetFixedNow(std::nullopt); }
};

} // namespace

TEST_F(ScriptLibrary, EveryFunctionComputesAlikeInTheFourLanguages)
{
    // Each expected value is built so that one wrong function shows. Round(2.5) * 100 +
    // Trunc(-2.7) * 10 + Abs(-3) is 200 - 20 + 3 = 183, so Round rounds half to even and Trunc
    // goes toward zero. CompareText gives -1 * 10 + 0 = -10. VarType gives 5 * 100 + 8 = 508. The
    // VarArrayCreate row gives 3 * 10 + 7 + 0 = 37, so an unset element reads 0. Inc and Dec take
    // i through 5, 6, 16, 13 and 12.
    static const Call calls[] = {
        // conversions
        {{}, "IntToStr(42)", "OleStr 42"},
        {{}, "FloatToStr(2.5)", "OleStr 2.5"},
        {{}, "DateToStr(EncodeDate(2024, 2, 29))", "OleStr 29/02/2024"},
        {{}, "TimeToStr(EncodeTime(13, 5, 9, 0))", "OleStr 13:05:09"},
        {{}, "DateTimeToStr(EncodeDate(2024, 2, 29) + EncodeTime(13, 5, 0, 0))", "OleStr 29/02/2024 13:05:00"},
        {{}, "VarToStr(Null) + \"|\"", "OleStr |"},
        {{}, "StrToInt(\"-17\")", "Integer -17"},
        {{}, "StrToInt64(\"9000000000\")", "Int64 9000000000"},
        {{}, "StrToIntDef(\"x\", 7)", "Integer 7"},
        {{}, "StrToFloat(\"1.25\")", "Double 1.25"},
        {{}, "StrToDate(\"29/02/2024\")", "Date 29/02/2024"},
        {{}, "TimeToStr(StrToTime(\"13:05\"))", "OleStr 13:05:00"},
        {{}, "FormatDateTime(\"yyyy-mm-dd hh:nn\", StrToDateTime(\"29/02/2024 13:05\"))", "OleStr 2024-02-29 13:05"},
        // formats
        {{}, "Format(\"%d-%s\", [7, \"x\"])", "OleStr 7-x"},
        {{}, "FormatFloat(\"#,##0.00\", 1234.5)", "OleStr 1,234.50"},
        {{}, "FormatDateTime(\"yyyymmdd\", EncodeDate(2024, 2, 29))", "OleStr 20240229"},
        {{}, "FormatMaskText(\"000-0000;0;_\", \"5551234\")", "OleStr 555-1234"},
        // dates
        {{"DecodeDate(EncodeDate(2024, 2, 29), y, m, d)"}, "y * 10000 + m * 100 + d", "Integer 20240229"},
        {{"DecodeTime(EncodeTime(13, 5, 9, 250), h, n, sec, z)"}, "h * 1000000 + n * 10000 + sec * 1000 + z",
         "Integer 13059250"},
        {{}, "FormatDateTime(\"yyyy-mm-dd hh:nn:ss\", Now)", "OleStr 2024-02-29 13:05:09"},
        {{}, "DateToStr(Date) + \" \" + TimeToStr(Time)", "OleStr 29/02/2024 13:05:09"},
        {{}, "DayOfWeek(EncodeDate(2024, 2, 29))", "Integer 5"},
        {{}, "IIF(IsLeapYear(2024), 1, 0) + IIF(IsLeapYear(1900), 10, 0)", "Integer 1"},
        {{}, "DaysInMonth(2023, 2) * 100 + DaysInMonth(2024, 2)", "Integer 2829"},
        {{"d = EncodeDate(2024, 2, 29)"}, "YearOf(d) * 10000 + MonthOf(d) * 100 + DayOf(d)", "Integer 20240229"},
        // texts
        {{}, "Length(\"abc\") * 100 + Pos(\"cd\", \"abcdef\")", "Integer 303"},
        {{}, "Copy(\"abcdef\", 2, 3)", "OleStr bcd"},
        {{"s = \"abcdef\"", "Delete(s, 2, 3)"}, "s", "OleStr aef"},
        {{"s = \"abcdef\"", "Insert(\"XY\", s, 3)"}, "s", "OleStr abXYcdef"},
        {{}, "UpperCase(\"aé\") + LowerCase(\"BÉ\") + Trim(\"  c \")", "OleStr AÉbéc"},
        {{}, "NameCase(\"juan PÉREZ o'brien\")", "OleStr Juan Pérez O'Brien"},
        {{}, "CompareText(\"abc\", \"ABD\") * 10 + CompareText(\"ABC\", \"abc\")", "Integer -10"},
        {{}, "Chr(Ord(\"a\") + 1)", "OleStr b"},
        {{"s = \"abcdef\"", "SetLength(s, 3)", "a = [1, 2]", "SetLength(a, 3)"}, "s + \"|\" + IntToStr(Length(a))",
         "OleStr abc|3"},
        {{}, "StringReplace(\"a-b-c\", \"-\", \"+\", [rfReplaceAll])", "OleStr a+b+c"},
        // mathematics
        {{}, "Round(2.5) * 100 + Trunc(-2.7) * 10 + Abs(-3)", "Integer 183"},
        {{}, "Int(2.75) + Frac(2.75) + Sqrt(16)", "Double 6.75"},
        {{}, "Sin(0) + Cos(0) + Exp(0) + Ln(1)", "Double 2"},
        {{}, "FormatFloat(\"0.000000\", ArcTan(1) * 4 - Pi + Tan(Pi / 4))", "OleStr 1.000000"},
        {{}, "Power(2, 10) + Min(3, 5) + Max(3, 5)", "Double 1032"},
        // others
        {{"i = 5", "Inc(i)", "Inc(i, 10)", "Dec(i, 3)", "Dec(i)"}, "i", "Integer 12"},
        {{"RaiseException(\"Alto\")"}, "1", "run-time error Alto"},
        {{"Randomize"}, "Trunc(Random) + Random(1)", "Integer 0"},
        {{}, "IIF(ValidInt(\"12\"), 1, 0) + IIF(ValidInt(\"1.5\"), 10, 0) + IIF(ValidFloat(\"1.5\"), 100, 0)",
         "Integer 101"},
        {{}, "IIF(ValidDate(\"29/02/2024\"), 1, 0) + IIF(ValidDate(\"30/02/2024\"), 10, 0)", "Integer 1"},
        {{}, "IIF(2 > 1, \"si\", \"no\")", "OleStr si"},
        {{"a = VarArrayCreate([0, 2], varInteger)", "a[1] = 7"}, "Length(a) * 10 + a[1] + a[2]", "Integer 37"},
        {{}, "VarType(1.5) * 100 + VarType(\"x\")", "Integer 508"},
        {{}, "VarType([1]) - varArray", "Integer 12"},
        {{"a = VarArrayOf([1, 2])"}, "Length(a)", "Integer 2"},
        {{}, "IIF(VarIsNull(Null), 1, 0) + IIF(VarIsEmpty(Unassigned), 10, 0) + IIF(Assigned(Null), 100, 0)",
         "Integer 11"},
    };
    const std::set<QString> called = CheckCalls(calls);
    // Every function the library lists must be named by some row, compared without case, so a
    // library function added without a row here fails the test.
    for (const TScriptFunctionInfo *f : ScriptFunctions())
        EXPECT_TRUE(called.count(QString::fromLatin1(f->Name).toLower())) << f->Name << " is not called";
}

// The designer texts name the functions of the library, from IntToStr to
// YearOf, each under its own name. Every one is in the library (so the table
// above calls it in the four languages), but for the dialogs, the outside
// objects and the report's variables and aggregates, which a formula of a
// slice cannot use and the formula editor does not list.
TEST(ScriptLibraryNames, EveryFunctionTheDesignerTextsNameIsInTheLibrary)
{
    // Designer names that must stay out of the library. The check below fails when one of these is
    // found there, and also when any other name is missing.
    static const std::set<QString> leftOut = {"showmessage", "inputbox", "inputquery", "messagedlg", "createoleobject",
                                              "get", "set", "sum", "avg", "count"};
    // QUELVA_SOURCE_DIR is pasted as a string literal in front of the path, so the file is read
    // from the source tree.
    QFile f(QStringLiteral(QUELVA_SOURCE_DIR "/resources/texts/tvxrcDesgn.txt"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Empty lines are dropped, so indexOf and the range below see only lines with text.
    const QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
    const qsizetype first = lines.indexOf(QStringLiteral("IntToStr=IntToStr"));
    const qsizetype last = lines.indexOf(QStringLiteral("YearOf=YearOf"));
    ASSERT_GE(first, 0);
    // Both markers must exist and IntToStr must come first; otherwise the range would be empty or
    // reversed.
    ASSERT_GT(last, first);
    int named = 0;
    for (qsizetype i = first; i <= last; ++i) {
        const QString key = lines[i].section(u'=', 0, 0);
        // Only lines of the exact form Name=Name are checked and counted.
        if (lines[i] != key + u'=' + key)
            continue;   // a group caption
        ++named;
        const bool inLibrary = FindScriptFunction(key.toLower()) != nullptr;
        // Exactly one of the two must hold: a left-out name must be absent from the library, and
        // any other name must be present.
        EXPECT_NE(inLibrary, leftOut.count(key.toLower()) == 1) << key.toStdString();
    }
    // Pins the size of the function block, so a name added to or removed from the designer texts
    // fails here until this count changes.
    EXPECT_EQ(named, 78);
}

// Var parameters take variables only; the value a call leaves is written back
// only when it succeeds, and counts against the memory budget.
TEST_F(ScriptLibrary, VarParametersWriteBackIntoVariables)
{
    // Delete(s, 0, 1) leaves "abc", Delete(s, 3, 9) cuts it to "ab", and Delete(s, 5, 1) past the
    // end does nothing. Insert at 0 prepends and at 99 appends. Inc(i, 2.0) makes i 3, and adding
    // DaysInMonth(2024.0, 2) = 29 gives 32, so whole-valued doubles pass. Inc twice on an
    // unassigned local gives 2. DecodeDate into y three times leaves the day, 29, which is written
    // back last.
    static const Call calls[] = {
        {{"Inc(5)"}, "1", "compile error Variable required for the var parameter"},
        {{"s = \"abc\"", "Delete(s, 0, 1)", "Delete(s, 3, 9)", "Delete(s, 5, 1)"}, "s", "OleStr ab"},
        {{"s = \"abc\"", "Insert(\"X\", s, 0)", "Insert(\"Y\", s, 99)"}, "s", "OleStr XabcY"},
        {{"i = 1", "Inc(i, 1.5)"}, "i", "run-time error Inc: argument 2 must be a whole number, not 1.5"},
        {{"i = 1.5", "Inc(i)"}, "i", "run-time error Inc: the variable must hold a whole number, not Double"},
        {{"i = 1", "Inc(i, 2.0)"}, "i + DaysInMonth(2024.0, 2)", "Integer 32"},
        {{"a = VarArrayCreate([0, 9223372036854775807], varVariant)"}, "1",
         "run-time error The script was stopped after using more than 512 MB of memory"},
        {{"i = 9223372036854775807", "Inc(i)"}, "i", "run-time error Inc: integer overflow"},
        {{"Inc(i)", "Inc(i)"}, "i", "Integer 2"},
        {{"s = \"ab\"", "SetLength(s, 4)"}, "s + \"|\"", "OleStr ab  |"},
        {{"s = \"ab\"", "SetLength(s, -1)"}, "s", "run-time error SetLength: the length may not be negative (-1)"},
        {{"s = \"ab\"", "SetLength(s, 100000000)"}, "s",
         "run-time error The script was stopped: a text would be longer than 4194304 characters"},
        {{"a = [1]", "SetLength(a, 1000000000)"}, "a",
         "run-time error The script was stopped after using more than 512 MB of memory"},
        {{"DecodeDate(EncodeDate(2024, 2, 29), y, y, y)"}, "y", "Integer 29"},
    };
    // The collected names are not used here; only the per-language results matter.
    CheckCalls(calls);
}

TEST_F(ScriptLibrary, FormatMaskTextPutsTheLiteralsIn)
{
    struct Case {
        const char *Mask, *Value, *Expected;
    };
    // Only Pascal runs these cases. Mask and value are pasted inside single quotes, so neither may
    // contain a quote. A short value leaves spaces where digits are missing ("55512" gives "555-12
    // "). A leading ! fills from the right ("51234" gives "  5-1234"). With ;1 the value already
    // holds the literals. Surplus characters are kept, as with five digits in "000". An empty mask
    // or a bare ; returns the value unchanged.
    static const Case cases[] = {
        {"000-0000;0;_", "5551234", "555-1234"},
        {"000-0000;0;_", "55512", "555-12  "},
        {"!000-0000;0;_", "51234", "  5-1234"},
        {"(999)000-0000;1;_", "(55)123-4567", "(55 )123-4567"},
        {"(999)000-0000", "5512345678", "(551)234-5678"},
        {"00/00/0000;0", "29022024", "29/02/2024"},
        {"00:00;0", "1305", "13:05"},
        {"\\A00;0", "12", "A12"},
        {">LL-000;0", "ab123", "ab-123"},
        {"000", "12345", "12345"},
        {"", "abc", "abc"},
        {";", "abc", "abc"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(RunCalc(Pascal, {}, QStringLiteral("FormatMaskText('%1', '%2')").arg(c.Mask, c.Value)),
                  "OleStr " + std::string(c.Expected))
            << c.Mask << " " << c.Value;
}

// Random numbers: Random(n) gives each of 0 .. n-1 and nothing else, Random a
// number from 0 up to 1, in every language.
TEST_F(ScriptLibrary, RandomStaysInItsRange)
{
    for (int l = 0; l < LanguageCount; ++l) {
        TScript s;
        s.SetLanguage(QString::fromLatin1(kLanguageNames[l]));
        // Randomize runs on every call, so reseeding is covered too. The result packs Random(6)
        // into the thousands and Trunc(Random * 1000) below them, so one range check covers both
        // functions.
        s.SetText(Handler(l, {"a"}, {"Randomize", "a = [Random(6), Random]"},
                          QStringLiteral("a[0] * 1000 + Trunc(a[1] * 1000)")));
        ASSERT_TRUE(s.Compile()) << s.ErrorMessage().toStdString();
        std::set<int> seen;
        for (int call = 0; call < 300; ++call) {
            std::vector<Variant> args(1);
            s.Call(QStringLiteral("Calc"), args);
            const int v = args[0].AsInteger();
            ASSERT_GE(v, 0);
            ASSERT_LT(v, 6000);
            // v / 1000 recovers Random(6). All six values must appear within 300 calls, which
            // catches a generator stuck on one value or off by one.
            seen.insert(v / 1000);
        }
        EXPECT_EQ(seen.size(), 6u) << kLanguageNames[l];
    }
}
