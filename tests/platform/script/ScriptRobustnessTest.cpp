// Scripts come from layout and cube files: no text may crash the engine.
#include "platform/script/Script.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

namespace {

// Pascal sample with constants built from # characters, globals, a function, case with ranges and
// else, try/except, while with break, and repeat; TheSampleRuns traces its result.
const char *const kSample =
    "uses SysUtils;\n"
    "const K = 3; T = 'a' + #9;\n"
    "var g: Integer; s: String; a;\n"
    "function Twice(x: Variant): Variant; begin Result := x * 2; end;\n"
    "procedure Calc(var Result: Variant; const Final: Boolean);\n"
    "var i: Integer;\n"
    "begin\n"
    "  a := [1, 'b', 2.5];\n"
    "  for i := 0 to Length(a) - 1 do\n"
    "    case i of 0: Result := Twice(a[i]); 1..2: Result := VarToStr(Result) + VarToStr(a[i]); else Result := Null; end;\n"
    "  try g := g div (i - i); except s := 'x'; end;\n"
    "  while g < 5 do begin g := g + 1; if g = 4 then break; end;\n"
    "  repeat g := g - 1 until (g < 0) or Final;\n"
    "  Result := Format('%s-%d', [Result, K]) + Copy(T, 1, 1);\n"
    "end;\n"
    "begin\nend.";

// C++Script counterpart: its try divides by zero, catch stores the error in s, and finally
// increments g, so the result ends with the first character of the caught error text.
const char *const kCppSample =
    "int g; String s = \"a\\t\";\n"
    "Variant Twice(Variant x) { return x * 2; }\n"
    "void Calc(Variant &Result, bool Final)\n"
    "{\n"
    "  Variant a = [1, 'b', 2.5];\n"
    "  for (int i = 0; i < Length(a); i++)\n"
    "    switch (i) { case 0: Result = Twice(a[i]); break; case 1: case 2: Result = VarToStr(Result) + VarToStr(a[i]); break; default: Result = Null; }\n"
    "  try { g = g % (g - g); } catch (e) { s = e; } finally { g++; }\n"
    "  while (g < 5) { g += 1; if (g == 4) break; }\n"
    "  do { g--; } while (!(g < 0 || Final));\n"
    "  /* done */ Result = Format(\"%s-%d\", [Result, g]) + Copy(s, 1, 1);\n"
    "}\n"
    "{\n}";

// JScript counterpart: throw 'x' is caught and s becomes 'x' plus undefined, whose first character
// is x. Here continue replaces break, so g reaches 5.
const char *const kJSample =
    "var g = 0, s = 'a';\n"
    "function Twice(x) { return x * 2 }\n"
    "function Calc(Result, Final)\n"
    "{\n"
    "  var a = [1, \"b\", 2.5]\n"
    "  for (var i = 0; i < Length(a); i++) {\n"
    "    if (i === 0) Result = Twice(a[i]); else if (i !== 2) Result = VarToStr(Result) + a[i]; else Result += '.';\n"
    "  }\n"
    "  try { throw 'x' } catch (e) { s = e + undefined }\n"
    "  while (g < 5) { g++; if (g == 4) continue; }\n"
    "  Result = Format('%s-%d', [Result, g]) + Copy(s, 1, 1)\n"
    "}\n";

// BasicScript counterpart with Select Case, Do While with Exit Do, While/Wend, a line continued by
// _ and a trailing ' comment.
const char *const kBasicSample =
    "Const K = 3\n"
    "Dim g, s\n"
    "Function Twice(ByVal x)\n  Twice = x * 2\nEnd Function\n"
    "Sub Calc(Result, Final)\n"
    "  Dim a, i\n"
    "  a = Array(1, \"b\", 2.5)\n"
    "  For i = 0 To Length(a) - 1 Step 1\n"
    "    Select Case i\n      Case 0: Result = Twice(a(i))\n      Case 1 To 2: Result = Result & a(i)\n"
    "      Case Else\n        Result = Null\n    End Select\n"
    "  Next i\n"
    "  If g = 0 Then g = 1 Else g = 2\n"
    "  Do While g < 5: g = g + 1: If g = 4 Then Exit Do\n  Loop\n"
    "  While g > 0\n    g = g - 1\n  Wend\n"
    "  Result = Format(\"%s-%d\", Array(Result, K)) & _\n    Copy(\"ab\", 1, 1) ' the end\n"
    "End Sub\n";

// Compiles and runs every procedure; errors are fine, crashes are not.
void Exercise(const QString &text, const QString &language = QStringLiteral("PascalScript"))
{
    TScript s;
    // A small step budget ends the endless loops that mutations can create, such as one whose
    // increment was deleted.
    s.SetStepBudget(2000);
    s.SetLanguage(language);
    s.SetText(text);
    // A failed compile must still explain itself; no procedure is run then.
    if (!s.Compile()) {
        EXPECT_FALSE(s.ErrorMessage().isEmpty());
        return;
    }
    for (const TScriptProcedure *p : s.Procedures()) {
        // Every parameter gets Variant(1), whatever its declared type, so the calls also probe
        // type mismatches.
        std::vector<Variant> args(p->Params.size(), Variant(1));
        try {
            s.Call(p->Name, args);
        } catch (const EScriptError &e) {
            EXPECT_FALSE(e.Message.isEmpty());
        }
    }
}

// The text with one to three random deletions, insertions or replacements.
QString Mutated(QString text, const QString &alphabet, QRandomGenerator &rng)
{
    // One to three edits. A deletion removes one to four characters; inserted and replaced
    // characters come from the language's alphabet.
    int edits = 1 + int(rng.bounded(3));
    for (int e = 0; e < edits; ++e) {
        int at = int(rng.bounded(quint32(text.size())));
        switch (rng.bounded(3)) {
        case 0:
            // QString::remove clamps a count that runs past the end, so a deletion near the end
            // just shortens the text.
            text.remove(at, 1 + int(rng.bounded(4)));
            break;
        case 1:
            text.insert(at, alphabet[int(rng.bounded(quint32(alphabet.size())))]);
            break;
        default:
            text[at] = alphabet[int(rng.bounded(quint32(alphabet.size())))];
            break;
        }
    }
    return text;
}

} // namespace

TEST(ScriptRobustness, TheSampleRuns)
{
    // i=0 gives Twice(1)=2, i=1 appends b and i=2 appends 2.5. The div by zero is caught. Final is
    // true, so repeat stops after one pass. Format then adds -3 from K and Copy adds the a of T,
    // giving 2b2.5-3a.
    TScript s;
    s.SetText(QString::fromUtf8(kSample));
    ASSERT_TRUE(s.Compile()) << s.ErrorMessage().toStdString() << " at " << s.ErrorLine() << ":" << s.ErrorColumn();
    std::vector<Variant> args{Variant(), Variant(true)};
    s.Call(QStringLiteral("Calc"), args);
    EXPECT_EQ(VarToStr(args[0]), QStringLiteral("2b2.5-3a"));
}

TEST(ScriptRobustness, TheSamplesOfTheOtherLanguagesRun)
{
    const struct {
        const char *language, *text, *expected;
    } samples[] = {{"C++Script", kCppSample, "2b2.5-3D"}, {"JScript", kJSample, "2b.-5x"}, {"BasicScript", kBasicSample, "2b2.5-3a"}};
    for (const auto &sample : samples) {
        TScript s;
        s.SetLanguage(QString::fromLatin1(sample.language));
        s.SetText(QString::fromUtf8(sample.text));
        ASSERT_TRUE(s.Compile()) << sample.language << ": " << s.ErrorMessage().toStdString() << " at " << s.ErrorLine()
                                 << ":" << s.ErrorColumn();
        std::vector<Variant> args{Variant(), Variant(true)};
        s.Call(QStringLiteral("Calc"), args);
        EXPECT_EQ(VarToStr(args[0]), QString::fromLatin1(sample.expected)) << sample.language;
    }
}

TEST(ScriptRobustness, MutatedTextsNeverCrash)
{
    const struct {
        const char *language, *text, *alphabet;
    } samples[] = {
        {"PascalScript", kSample, "();[].,:=+-*/'#${}beginendif0 9aZ\n"},
        {"C++Script", kCppSample, "();[].,:=+-*/%!&|'\"\\{}ifelsefor0x 9aZ\n"},
        {"JScript", kJSample, "();[].,:=+-*/%!&|'\"{}functionvar0 9aZ\n"},
        {"BasicScript", kBasicSample, "();.,:=+-*/\\&'\"_ SubEndIfNextLoop0 9aZ\n"},
    };
    for (const auto &sample : samples) {
        // A fixed seed, reset for each language, makes every run apply the same mutations, so a
        // failure can be reproduced.
        QRandomGenerator rng(20240611);
        // The Pascal sample gets more rounds than the other three.
        const int rounds = sample.text == kSample ? 400 : 250;
        for (int round = 0; round < rounds; ++round)
            Exercise(Mutated(QString::fromUtf8(sample.text), QString::fromLatin1(sample.alphabet), rng),
                     QString::fromLatin1(sample.language));
    }
}

TEST(ScriptRobustness, DeepNestingIsAnErrorNotAStackOverflow)
{
    // 100000 levels of parentheses, a flat sum of 100000 terms and 100000 nested ifs must all fail
    // with the same message, so even a flat chain of + counts as nesting.
    const QString deepParens = QStringLiteral("function F: Variant; begin Result := ") + QString(100000, QLatin1Char('('))
                               + QStringLiteral("1") + QString(100000, QLatin1Char(')')) + QStringLiteral("; end;");
    QString longSum = QStringLiteral("function F: Variant; begin Result := 1");
    for (int i = 0; i < 100000; ++i)
        longSum += QStringLiteral("+1");
    longSum += QStringLiteral("; end;");
    QString deepIf = QStringLiteral("procedure P; begin ");
    for (int i = 0; i < 100000; ++i)
        deepIf += QStringLiteral("if True then ");
    deepIf += QStringLiteral("; end;");
    for (const QString &text : {deepParens, longSum, deepIf}) {
        TScript s;
        s.SetText(text);
        EXPECT_FALSE(s.Compile());
        EXPECT_EQ(s.ErrorMessage(), QStringLiteral("Nesting too deep"));
    }
    // Ordinary depth is fine.
    QString sum = QStringLiteral("function F: Variant; begin Result := 0");
    for (int i = 0; i < 500; ++i)
        sum += QStringLiteral("+1");
    sum += QStringLiteral("; end;");
    TScript s;
    s.SetText(sum);
    ASSERT_TRUE(s.Compile());
    std::vector<Variant> none;
    // 500 terms stay within the limit and evaluate to 500, so the limit for sums lies between 500
    // and 100000 terms.
    EXPECT_EQ(VarToStr(s.Call(QStringLiteral("F"), none)), QStringLiteral("500"));
}

TEST(ScriptRobustness, ConstantsMustBeConstant)
{
    // Each text puts something known only at run time where a constant is required: a parameter in
    // a const or in a local initializer, a global in a global initializer, and a function call as
    // a default parameter.
    static const char *const texts[] = {
        "procedure P(x: Integer); const c = x + 1; begin end;",
        "procedure P(x: Integer); var t: Integer = x; begin end;",
        "var g: Integer; h: Integer = g; begin end.",
        "function Two: Integer; begin Result := 2; end; procedure P(a: Integer = Two); begin end;",
    };
    for (const char *t : texts) {
        TScript s;
        s.SetText(QString::fromUtf8(t));
        EXPECT_FALSE(s.Compile()) << t;
        EXPECT_EQ(s.ErrorMessage(), QStringLiteral("Constant expression expected")) << t;
    }
}
