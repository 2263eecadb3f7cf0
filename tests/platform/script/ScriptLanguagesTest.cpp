// The four languages compile to one runtime: the same handler written in each
// computes the same value, fails at the same place and meets the same limits.
#include "ScriptTestSupport.h"

#include <gtest/gtest.h>

namespace {

// Indexes kNames and every per-language array in Row and the tests, so the order here must match
// kNames. LanguageCount sizes those arrays.
enum Language { Pascal, Cpp, Basic, JS, LanguageCount };
// The names given to SetLanguage, in the order of the Language enum.
const char *const kNames[] = {"PascalScript", "C++Script", "BasicScript", "JScript"};

// The handler Calc(Result) of a language around a body, after helper declarations.
QString Handler(int language, const QString &body, const QString &decls = QString())
{
    // Helper declarations always come before the handler. Pascal's Calc declares untyped locals i,
    // s and a, so row bodies can use them without declaring them. Pascal and C++ texts end with an
    // empty main block, while Basic and JScript texts end right after the handler.
    switch (language) {
    case Pascal:
        return decls + QStringLiteral("\nprocedure Calc(var Result: Variant);\nvar i, s, a;\nbegin\n") + body
             + QStringLiteral("\nend;\n\nbegin\n\nend.");
    case Cpp:
        return decls + QStringLiteral("\nvoid Calc(Variant &Result)\n{\n") + body + QStringLiteral("\n}\n\n{\n\n}");
    case Basic:
        return decls + QStringLiteral("\nsub Calc(Result)\n") + body + QStringLiteral("\nend sub\n");
    default:
        return decls + QStringLiteral("\nfunction Calc(Result)\n{\n") + body + QStringLiteral("\n}\n");
    }
}

// One behaviour in the four languages; a null text: the language has no such construct.
struct Row {
    // A row's text for each language, indexed by Language. A null entry makes CheckRows skip that
    // language.
    const char *code[LanguageCount];
    // Compared as a whole string with what CompileAndCallCalc returns. Failures come back as text
    // starting "compile error" or "run-time error", as the limit tests below rely on.
    const char *expected;   // "<type name> <text>"
    // Defaults to all null, and a null entry adds no helper text.
    const char *decls[LanguageCount] = {};
};

// Compiles and calls Calc once; the result, or what went wrong.
std::string RunCalc(TScript &s, int language, const char *code, const char *decls)
{
    s.SetLanguage(QString::fromLatin1(kNames[language]));
    // A null decls pointer becomes an empty QString, so Handler puts nothing before the handler.
    s.SetText(Handler(language, QString::fromUtf8(code), decls ? QString::fromUtf8(decls) : QString()));
    return CompileAndCallCalc(s);
}

// Each row and language gets a fresh TScript, so globals and registrations never carry over from
// one run to the next. prepare runs first so that classes and objects exist before the text is
// compiled.
void CheckRows(std::span<const Row> rows, const std::function<void(TScript &)> &prepare = {})
{
    for (const Row &r : rows) {
        for (int l = 0; l < LanguageCount; ++l) {
            if (!r.code[l])
                continue;
            TScript s;
            if (prepare)
                prepare(s);
            // On failure the message names the language and shows the row's code.
            EXPECT_EQ(RunCalc(s, l, r.code[l], r.decls[l]), r.expected) << kNames[l] << ":\n" << r.code[l];
        }
    }
}

} // namespace

TEST(ScriptLanguages, ExpressionsComputeAlike)
{
    // Worked values: 1 + 2*3 - 4/2 is 1 + 6 - 2 = 5, a Double because / divides as reals. 17 mod 5
    // + 7 div 2 is 2 + 3 = 5, an Integer, and C++ and JScript truncate 7/2 to get the same 3. Null
    // + 1 stays Null with empty text. '1' + 2 converts the text and gives Double 3. In the last
    // row Result starts empty, so RESULT + '4' gives '4' and shows names are case-insensitive.
    static const Row rows[] = {
        {{"Result := 1 + 2 * 3 - 4 / 2", "Result = 1 + 2 * 3 - 4 / 2;", "Result = 1 + 2 * 3 - 4 / 2",
          "Result = 1 + 2 * 3 - 4 / 2;"},
         "Double 5"},
        {{"Result := 17 mod 5 + 7 div 2", "Result = 17 % 5 + Trunc(7 / 2);", "Result = 17 Mod 5 + 7 \\ 2",
          "Result = 17 % 5 + Trunc(7 / 2);"},
         "Integer 5"},
        {{"Result := 'a' + IntToStr(5) + 'b'", "Result = \"a\" + IntToStr(5) + 'b';", "Result = \"a\" & 5 & \"b\"",
          "Result = 'a' + IntToStr(5) + \"b\";"},
         "OleStr a5b"},
        {{"Result := Null + 1", "Result = Null + 1;", "Result = Null + 1", "Result = null + 1;"}, "Null "},
        {{"Result := '1' + 2", "Result = \"1\" + 2;", "Result = \"1\" + 2", "Result = '1' + 2;"}, "Double 3"},
        {{"Result := (1 < 2) and not (2 = 3) and (1 <> 1) or ('b' > 'a')",
          "Result = (1 < 2) && !(2 == 3) && (1 != 1) || (\"b\" > \"a\");",
          "Result = (1 < 2) And Not (2 = 3) And (1 <> 1) Or (\"b\" > \"a\")",
          "Result = (1 < 2) && !(2 === 3) && (1 !== 1) || ('b' > 'a');"},
         "Boolean True"},
        // the right side would divide by zero
        {{"Result := (1 = 2) and (1 div 0 = 1)", "Result = (1 == 2) && (1 % 0 == 1);", "Result = (1 = 2) And (1 \\ 0 = 1)",
          "Result = (1 == 2) && (1 % 0 == 1);"},
         "Boolean False"},
        // C's && and ! give Booleans where Pascal's would combine bits
        {{"Result := not False and (3 <> 0)", "Result = !0 && 3;", "Result = Not False And (3 <> 0)", "Result = !0 && 3;"},
         "Boolean True"},
        {{"Result := $FF", "Result = 0xFF;", "Result = &HFF", "Result = 0xff;"}, "Integer 255"},
        {{"Result := 'it''s \"q\"'", "Result = \"it's \\\"q\\\"\";", "Result = \"it's \"\"q\"\"\"", "Result = 'it\\'s \"q\"';"},
         "OleStr it's \"q\""},
        {{"{ c } (* d *) Result := 1; // e", "// line\n/* block\n   still */ Result = 1; // end",
          "' a comment\nRem another\nResult = 1 ' end", "// line\n/* block */ Result = 1; // end"},
         "Integer 1"},
        {{"Result := 1 +\n  2;", "Result = 1 +\n  2;", "Result = 1 + _\n  2", "Result = 1 +\n  2"}, "Integer 3"},
        {{"Result := 1;\nResult := Result + 1", "Result = 1;\nResult = Result + 1;", "Result = 1 : Result = Result + 1",
          "Result = 1\nResult = Result + 1"},
         "Integer 2"},
        {{"a := [1, 'b', 2.5]; a[1] := 'c'; Result := VarToStr(a[0]) + a[1] + VarToStr(Length(a))",
          "Variant a = [1, \"b\", 2.5]; a[1] = \"c\"; Result = VarToStr(a[0]) + a[1] + VarToStr(Length(a));",
          "Dim a\na = Array(1, \"b\", 2.5)\na(1) = \"c\"\nResult = a(0) & a(1) & Length(a)",
          "var a = [1, 'b', 2.5]; a[1] = 'c'; Result = VarToStr(a[0]) + a[1] + VarToStr(Length(a));"},
         "OleStr 1c3"},
        {{"Result := RESULT + inttostr(4)", "result = RESULT + IntToStr(4);", "result = RESULT & INTTOSTR(4)",
          "result = RESULT + IntToStr(4);"},
         "OleStr 4"},
    };
    // No prepare: these rows use only built-in functions.
    CheckRows(rows);
}

TEST(ScriptLanguages, StatementsRunAlike)
{
    // Worked values: 1..10 sums to 55. Multiples of 3 from 9 down give "963". The while loop adds
    // the odd i 1, 3, 5 and 7, giving 16. repeat steps 3, 6, 9, 12 and stops at 12. 5 drops by 2
    // to -1. Basic's Do While reaches 4, then Do Until doubles it to 8 and 16. The switch inside
    // the loop runs "ab", "b" and "c", giving "abbc". A finally runs before the outer except
    // ("afe") but after its own catch ("aef"). Exit still runs the finally, so 5 doubles to 10.
    static const Row rows[] = {
        {{"Result := 0;\nfor i := 1 to 10 do Result := Result + i;",
          "Result = 0;\nfor (int i = 1; i <= 10; i++) Result += i;",
          "Dim i\nResult = 0\nFor i = 1 To 10\n  Result = Result + i\nNext i",
          "Result = 0;\nfor (var i = 1; i <= 10; i++) Result += i;"},
         "Integer 55"},
        {{"Result := '';\nfor i := 9 downto 1 do if i mod 3 = 0 then Result := Result + IntToStr(i);",
          "Result = \"\";\nfor (int i = 9; i >= 1; i--) if (i % 3 == 0) Result += IntToStr(i);",
          "Dim i\nResult = \"\"\nFor i = 9 To 1 Step -3\n  Result = Result & i\nNext",
          "Result = '';\nfor (var i = 9; i >= 1; i -= 3) Result += IntToStr(i);"},
         "OleStr 963"},
        {{nullptr, nullptr, "Dim x\nResult = \"\"\nFor x = 0 To 1 Step 0.25\n  Result = Result & x & \";\"\nNext", nullptr},
         "OleStr 0;0.25;0.5;0.75;1;"},
        {{"i := 0; Result := 0;\nwhile True do begin\n  i := i + 1;\n  if i mod 2 = 0 then continue;\n  if i > 7 then break;\n"
          "  Result := Result + i;\nend;",
          "int i = 0; Result = 0;\nwhile (true) {\n  i++;\n  if (i % 2 == 0) continue;\n  if (i > 7) break;\n  Result += i;\n}",
          "Dim i\ni = 0: Result = 0\nDo\n  i = i + 1\n  If i > 7 Then Exit Do\n  If i Mod 2 = 1 Then Result = Result + i\nLoop",
          "var i = 0; Result = 0;\nwhile (true) {\n  i++;\n  if (i % 2 == 0) continue;\n  if (i > 7) break;\n  Result += i;\n}"},
         "Integer 16"},
        {{"i := 0;\nrepeat i := i + 3; until i > 10;\nResult := i;", "int i = 0;\ndo { i += 3; } while (i <= 10);\nResult = i;",
          "Dim i\ni = 0\nDo\n  i = i + 3\nLoop Until i > 10\nResult = i", "var i = 0;\ndo { i += 3; } while (i <= 10);\nResult = i;"},
         "Integer 12"},
        {{"i := 5;\nwhile i > 0 do i := i - 2;\nResult := i;", "int i = 5;\nwhile (i > 0) i -= 2;\nResult = i;",
          "Dim i\ni = 5\nWhile i > 0\n  i = i - 2\nWend\nResult = i", "var i = 5;\nwhile (i > 0) i -= 2;\nResult = i;"},
         "Integer -1"},
        {{nullptr, nullptr, "Dim i\ni = 0\nDo While i < 4\n  i = i + 1\nLoop\nDo Until i >= 10\n  i = i * 2\nLoop\nResult = i",
          nullptr},
         "Integer 16"},
        {{"if 1 > 2 then Result := 'a' else if 2 > 1 then Result := 'b' else Result := 'c'",
          "if (1 > 2) Result = \"a\"; else if (2 > 1) Result = \"b\"; else Result = \"c\";",
          "If 1 > 2 Then\n  Result = \"a\"\nElseIf 2 > 1 Then\n  Result = \"b\"\nElse\n  Result = \"c\"\nEnd If",
          "if (1 > 2) { Result = 'a'; } else if (2 > 1) { Result = 'b'; } else { Result = 'c'; }"},
         "OleStr b"},
        {{nullptr, nullptr, "If 1 > 2 Then Result = \"a\" Else Result = \"b\" : Result = Result & \"!\"", nullptr},
         "OleStr b!"},
        {{"case 'b' of 'a': Result := 1; 'b', 'c': Result := 2; else Result := 3; end;",
          "switch (\"b\") {\n  case \"a\": Result = 1; break;\n  case \"b\":\n  case \"c\": Result = 2; break;\n  default: Result = 3;\n}",
          "Select Case \"b\"\n  Case \"a\": Result = 1\n  Case \"b\", \"c\"\n    Result = 2\n  Case Else\n    Result = 3\nEnd Select",
          "switch ('b') {\n  case 'a': Result = 1; break;\n  case 'b':\n  case 'c': Result = 2; break;\n  default: Result = 3;\n}"},
         "Integer 2"},
        {{"case 5 of 1..3: Result := 'low'; 4..6: Result := 'mid'; end", nullptr,
          "Select Case 5\nCase 1 To 3\n  Result = \"low\"\nCase 4 To 6\n  Result = \"mid\"\nEnd Select", nullptr},
         "OleStr mid"},
        // C's switch falls through to the next label until a break; a break in a switch inside a loop leaves the switch
        {{nullptr,
          "Result = \"\";\nfor (int i = 1; i <= 3; i++)\n  switch (i) { case 1: Result += \"a\"; case 2: Result += \"b\"; break; default: Result += \"c\"; }",
          nullptr,
          "Result = '';\nfor (var i = 1; i <= 3; i++)\n  switch (i) { case 1: Result += 'a'; case 2: Result += 'b'; break; default: Result += 'c'; }"},
         "OleStr abbc"},
        {{"try\n  Result := 1 div 0;\nexcept\n  Result := 'caught';\nend;",
          "try { Result = 1 % 0; } catch (e) { Result = \"caught\"; }", nullptr,
          "try { Result = 1 % 0; } catch (e) { Result = 'caught'; }"},
         "OleStr caught"},
        {{nullptr, "try { throw \"boom\"; } catch (e) { Result = e + \"!\"; }", nullptr,
          "try { throw 'boom'; } catch (e) { Result = e + '!'; }"},
         "OleStr boom!"},
        {{"Result := ''; try try Result := Result + 'a'; raise 'x'; finally Result := Result + 'f'; end; except Result := Result + 'e'; end",
          "Result = \"\"; try { try { Result += \"a\"; throw \"x\"; } finally { Result += \"f\"; } } catch { Result += \"e\"; }",
          nullptr,
          "Result = ''; try { try { Result += 'a'; throw 'x'; } finally { Result += 'f'; } } catch (e) { Result += 'e'; }"},
         "OleStr afe"},
        {{nullptr, "Result = \"\"; try { Result += \"a\"; throw \"x\"; } catch (e) { Result += \"e\"; } finally { Result += \"f\"; }",
          nullptr, "Result = ''; try { Result += 'a'; throw 'x'; } catch (e) { Result += 'e'; } finally { Result += 'f'; }"},
         "OleStr aef"},
        {{"Result := 5; try exit; finally Result := Result * 2; end", "Result = 5; try { return; } finally { Result *= 2; }",
          nullptr, "Result = 5; try { return; } finally { Result *= 2; }"},
         "Integer 10"},
    };
    // Basic rows without finally are just skipped, since their code entries are null.
    CheckRows(rows);
    TScript s;   // Basic has no finally: its early exit simply leaves the 5
    EXPECT_EQ(RunCalc(s, Basic, "Result = 5\nExit Sub\nResult = 6", nullptr), "Integer 5");
}

TEST(ScriptLanguages, ProceduresFunctionsAndGlobals)
{
    // Worked values: i = 1, AddTo adds 5 giving 6, and Twice(6) + Twice(2) = 12 + 4 = 16;
    // JScript's AddTo returns the sum because its parameter does not write back. Fact(10) =
    // 3628800. Bump(x) raises x from 1 to 2, but Bump(x + 10) changes only a temporary, so x stays
    // 2. Counter starts at 5 from the declarations and gains 5, giving 10. Inner-block scoping
    // gives 1 in C++ and 3 in JScript.
    static const Row rows[] = {
        {{"i := 1; AddTo(i, 5); Result := Twice(i) + Twice(1 + 1)",
          "Variant i = 1; AddTo(i, 5); Result = Twice(i) + Twice(1 + 1);",
          "Dim i\ni = 1\nAddTo i, 5\nResult = Twice(i) + Twice(1 + 1)",
          "var i = 1; i = AddTo(i, 5); Result = Twice(i) + Twice(1 + 1);"},
         "Integer 16",
         {"function Twice(x: Variant): Variant; begin Result := x * 2; end;\n"
          "procedure AddTo(var x: Variant; n: Variant); begin x := x + n; end;",
          "Variant Twice(Variant x) { return x * 2; }\nvoid AddTo(Variant &x, Variant n) { x = x + n; }",
          "Function Twice(x)\n  Twice = x * 2\nEnd Function\nSub AddTo(x, ByVal n)\n  x = x + n\nEnd Sub",
          "function Twice(x) { return x * 2; }\nfunction AddTo(x, n) { x = x + n; return x; }"}},
        {{"Result := Fact(10)", "Result = Fact(10);", "Result = Fact(10)", "Result = Fact(10);"},
         "Integer 3628800",
         {"function Fact(n: Integer): Integer; begin if n <= 1 then Result := 1 else Result := n * Fact(n - 1); end;",
          "int Fact(int n) { if (n <= 1) return 1; return n * Fact(n - 1); }",
          "Function Fact(n)\n  If n <= 1 Then\n    Fact = 1\n  Else\n    Fact = n * Fact(n - 1)\n  End If\nEnd Function",
          "function Fact(n) { if (n <= 1) return 1; return n * Fact(n - 1); }"}},
        // a value given for a by-reference parameter goes through a temporary
        {{nullptr, "Variant x = 1; Bump(x); Bump(x + 10); Result = x;", "Dim x\nx = 1\nBump x\nBump x + 10\nResult = x", nullptr},
         "Integer 2",
         {nullptr, "void Bump(Variant &v) { v++; }", "Sub Bump(v)\n  v = v + 1\nEnd Sub", nullptr}},
        {{"Counter := Counter + K; Result := Counter", "Counter += 5; Result = Counter;",
          "Counter = Counter + K\nResult = Counter", "Counter += 5; Result = Counter;"},
         "Integer 10",
         {"const K = 5;\nvar Counter: Integer = 5;", "int Counter = 5;", "Const K = 5\nDim Counter = 5", "var Counter = 5;"}},
        // C++ blocks end their declarations; JScript's var belongs to the whole function
        {{nullptr, "int x = 1; { int x = 2; x++; } Result = x;", nullptr, "var x = 1; { var x = 2; x++; } Result = x;"},
         "Integer 1"},
    };
    // Only the first four rows go through CheckRows, because the last row's single expected value
    // holds only for C++. JScript's hoisted var makes x 2 and then 3.
    CheckRows(std::span(rows, 4));
    TScript s;
    // One TScript serves both calls, since RunCalc sets the language and text again before
    // compiling.
    EXPECT_EQ(RunCalc(s, Cpp, rows[4].code[Cpp], nullptr), "Integer 1");
    EXPECT_EQ(RunCalc(s, JS, rows[4].code[JS], nullptr), "Integer 3");
}

TEST(ScriptLanguages, TheObjectModelReadsAlike)
{
    // 150 / 3 gives Double 50, and the lower-case 'cantidad' still reaches the value 3. Items[1]
    // is that same item, and its 3 plus a Count of 2 gives 5. A name the model lacks compares
    // equal to nil. A Value written before PrepareDetailInfo reads back as 7.
    static const Row rows[] = {
        {{"Result := Measures['Importe'].Value / Measures['cantidad'].Value",
          "Result = Measures[\"Importe\"].Value / Measures[\"cantidad\"].Value;",
          "Result = Measures(\"Importe\").Value / Measures(\"cantidad\").Value",
          "Result = Measures['Importe'].Value / Measures['cantidad'].Value;"},
         "Double 50"},
        {{"Result := Measures.Items[1].Value + Measures.Count", "Result = Measures.Items[1].Value + Measures.Count;",
          "Result = Measures.Items(1).Value + Measures.Count", "Result = Measures.Items[1].Value + Measures.Count;"},
         "Integer 5"},
        {{"Result := Measures.ItemByName['Importe'].ColRowOffsetValue[2, 3]",
          "Result = Measures.ItemByName[\"Importe\"].ColRowOffsetValue[2, 3];",
          "Result = Measures.ItemByName(\"Importe\").ColRowOffsetValue(2, 3)",
          "Result = Measures.ItemByName['Importe'].ColRowOffsetValue[2, 3];"},
         "Integer 23"},
        {{"Result := Measures['Importe'].GetValueWithColDimValues(['2024', 'Enero'])",
          "Result = Measures[\"Importe\"].GetValueWithColDimValues([\"2024\", \"Enero\"]);",
          "Result = Measures(\"Importe\").GetValueWithColDimValues(Array(\"2024\", \"Enero\"))",
          "Result = Measures['Importe'].GetValueWithColDimValues(['2024', 'Enero']);"},
         "Integer 2"},
        {{"Result := Measures['Nada'] = nil", "Result = Measures[\"Nada\"] == NULL;", "Result = Measures(\"Nada\") Is Nothing",
          "Result = Measures['Nada'] == null;"},
         "Boolean True"},
        {{"Measures['Cantidad'].Value := 7; Measures.PrepareDetailInfo; Result := Measures['Cantidad'].Value",
          "Measures[\"Cantidad\"].Value = 7; Measures.PrepareDetailInfo(); Result = Measures[\"Cantidad\"].Value;",
          "Measures(\"Cantidad\").Value = 7\nMeasures.PrepareDetailInfo\nResult = Measures(\"Cantidad\").Value",
          "Measures['Cantidad'].Value = 7; Measures.PrepareDetailInfo(); Result = Measures['Cantidad'].Value;"},
         "Integer 7"},
        {{"Result := rf_CapYAx + RF_NONE", "Result = rf_CapYAx + RF_NONE;", "Result = rf_CapYAx + RF_NONE",
          "Result = rf_CapYAx + RF_NONE;"},
         "Integer 6"},
    };
    // Declared outside the lambda so it outlives each TScript built by CheckRows. It is reset
    // before every run, so the row that writes Value 7 cannot change later runs.
    FakeMeasures model;
    CheckRows(rows, [&model](TScript &s) {
        model = FakeMeasures{{{"Importe", Variant(150.0)}, {"Cantidad", Variant(3)}}};
        RegisterFakeModel(s);
        s.AddObject(QStringLiteral("Measures"), QStringLiteral("TMeasures"), &model);
    });
}

TEST(ScriptLanguages, ATypecastSeesAnObjectAsOfItsClass)
{
    // The is and as rows hold only Pascal text; their other languages are null and skipped.
    static const Row rows[] = {
        {{"Result := TMeasure(Measures['Importe']).FieldName", "Result = TMeasure(Measures[\"Importe\"]).FieldName;",
          "Result = TMeasure(Measures(\"Importe\")).FieldName", "Result = TMeasure(Measures['Importe']).FieldName;"},
         "OleStr Importe"},
        // An ancestor's cast keeps the object's own members.
        {{"TPersistent(Measures['Cantidad']).Value := 4; Result := Measures['Cantidad'].Value",
          "TPersistent(Measures[\"Cantidad\"]).Value = 4; Result = Measures[\"Cantidad\"].Value;",
          "TPersistent(Measures(\"Cantidad\")).Value = 4\nResult = Measures(\"Cantidad\").Value",
          "TPersistent(Measures['Cantidad']).Value = 4; Result = Measures['Cantidad'].Value;"},
         "Integer 4"},
        {{"Result := TMeasure(Measures['Nada']) = nil", "Result = TMeasure(Measures[\"Nada\"]) == NULL;",
          "Result = TMeasure(Measures(\"Nada\")) Is Nothing", "Result = TMeasure(Measures['Nada']) == null;"},
         "Boolean True"},
        // Pascal's class tests and checked casts.
        {{"Result := (Measures['Importe'] is TMeasure) and (Measures['Importe'] is TPersistent) and "
          "not (Measures['Importe'] is TMeasures) and not (Measures['Nada'] is TMeasure) and not (5 is TMeasure)"},
         "Boolean True"},
        {{"Result := (Measures['Importe'] as TMeasure).FieldName"}, "OleStr Importe"},
    };
    // An object of another class, or a plain value, is refused.
    static const Row refused[] = {
        {{"Result := TMeasures(Measures['Importe']).Count", "Result = TMeasures(Measures[\"Importe\"]).Count;",
          "Result = TMeasures(Measures(\"Importe\")).Count", "Result = TMeasures(Measures['Importe']).Count;"},
         "run-time error Invalid class typecast: TMeasure is not a TMeasures"},
        {{"Result := TMeasure(5).Value", "Result = TMeasure(5).Value;", "Result = TMeasure(5).Value",
          "Result = TMeasure(5).Value;"},
         "run-time error Invalid typecast: TMeasure expects an object"},
        {{"Result := (Measures['Importe'] as TMeasures).Count"},
         "run-time error Invalid class typecast: TMeasure is not a TMeasures"},
        {{"Result := Measures['Importe'] is Measures"}, "compile error Class type expected after 'is'"},
    };
    // The same fresh-model preparation as the previous test, shared here by both tables.
    FakeMeasures model;
    auto prepare = [&model](TScript &s) {
        model = FakeMeasures{{{"Importe", Variant(150.0)}, {"Cantidad", Variant(3)}}};
        RegisterFakeModel(s);
        s.AddObject(QStringLiteral("Measures"), QStringLiteral("TMeasures"), &model);
    };
    CheckRows(rows, prepare);
    // Refused rows use their own loop because the error text goes on to give a position, so only
    // its start is compared.
    for (const Row &r : refused)
        for (int l = 0; l < LanguageCount; ++l) {
            if (!r.code[l])
                continue;
            TScript s;
            prepare(s);
            EXPECT_TRUE(RunCalc(s, l, r.code[l], nullptr).starts_with(r.expected)) << kNames[l] << ":\n" << r.code[l];
        }
}

TEST(ScriptLanguages, AHostPassesObjectsAsObjects)
{
    // Handle takes the object first and an output second. Each version writes the item's FieldName
    // and appends " =" only when Sender is the very object Measures['Importe'] returns.
    static const char *const texts[LanguageCount] = {
        "procedure Handle(Sender: TMeasure; var Found: Variant);\nbegin\n"
        "  Found := Sender.FieldName;\n  if Sender = Measures['Importe'] then Found := Found + ' =';\nend;\n",
        "void Handle(TMeasure Sender, Variant &Found)\n{\n"
        "  Found = Sender.FieldName;\n  if (Sender == Measures[\"Importe\"]) Found = Found + \" =\";\n}\n",
        "sub Handle(Sender, Found)\n  Found = Sender.FieldName\n"
        "  If Sender = Measures(\"Importe\") Then Found = Found & \" =\"\nend sub\n",
        "function Handle(Sender, Found)\n{\n"
        "  Found = Sender.FieldName;\n  if (Sender == Measures['Importe']) Found = Found + ' =';\n}\n",
    };
    for (int l = 0; l < LanguageCount; ++l) {
        SCOPED_TRACE(kNames[l]);
        FakeMeasures model{{{"Importe", Variant(150.0)}, {"Cantidad", Variant(3)}}};
        TScript s;
        RegisterFakeModel(s);
        s.AddObject(QStringLiteral("Measures"), QStringLiteral("TMeasures"), &model);
        s.SetLanguage(QString::fromLatin1(kNames[l]));
        s.SetText(QString::fromLatin1(texts[l]));
        // Handle must compile before FindClass and FindProcedure can find what the call below
        // needs.
        ASSERT_TRUE(s.Compile()) << s.ErrorMessage().toStdString();
        // Wraps the first model item as a TMeasure value, so the script receives an object and not
        // a plain Variant.
        TScriptValue sender = TScriptValue::Object(&model.Items[0], s.FindClass(QStringLiteral("TMeasure")));
        TScriptValue found;
        TScriptValue *args[] = {&sender, &found};
        s.CallWithObjects(s.FindProcedure(QStringLiteral("Handle")), args);
        EXPECT_EQ(VarToStr(found.AsVariant()), QStringLiteral("Importe ="));
        // Another object is another object.
        sender.Obj = &model.Items[1];
        // The same argument array is reused. Handle assigns Found first, so the earlier " =" is
        // not kept, and the second item gives just "Cantidad".
        s.CallWithObjects(s.FindProcedure(QStringLiteral("Handle")), args);
        EXPECT_EQ(VarToStr(found.AsVariant()), QStringLiteral("Cantidad"));
    }
}

// --- errors and limits ---

TEST(ScriptLanguages, ErrorsOnLineThreeAtTheSamePlace)
{
    // Each line3 is padded with spaces so the failing token stands in the same column in every
    // language. Example: "  Result := " and "  Result =  " are both 12 characters, so Nada starts
    // at column 13, and "1 + " puts '*' at column 17.
    struct Case {
        const char *line3[LanguageCount];
        const char *expected;
    };
    static const Case cases[] = {
        {{"  Result := Nada + 1;", "  Result =  Nada + 1;", "  Result =  Nada + 1", "  Result =  Nada + 1;"},
         "compile error Undeclared identifier: 'Nada' at 3:13"},
        {{"  Result := 1 + * 2;", "  Result =  1 + * 2;", "  Result =  1 + * 2", "  Result =  1 + * 2;"},
         "compile error Expression expected but '*' found at 3:17"},
        {{"  Result := 1 div 0;", "  Result =  1 %   0;", "  Result =  1 \\   0", "  Result =  1 %   0;"},
         "run-time error Division by zero at 3:15"},
        {{"  Result := Nada(1);", "  Result =  Nada(1);", "  Result =  Nada(1)", "  Result =  Nada(1);"},
         "compile error Undeclared identifier: 'Nada' at 3:13"},
    };
    // Every head ends after exactly two lines, so line3 is always the third line. Basic gets an
    // empty second line to keep this true.
    static const char *const heads[] = {"procedure Calc(var Result: Variant);\nbegin\n", "void Calc(Variant &Result)\n{\n",
                                        "sub Calc(Result)\n\n", "function Calc(Result)\n{\n"};
    static const char *const tails[] = {"\nend;", "\n}", "\nend sub", "\n}"};
    for (const Case &c : cases) {
        for (int l = 0; l < LanguageCount; ++l) {
            TScript s;
            s.SetLanguage(QString::fromLatin1(kNames[l]));
            const QString text = QString::fromUtf8(heads[l]) + QString::fromUtf8(c.line3[l]) + QString::fromUtf8(tails[l]);
            std::string got;
            s.SetText(text);
            // A compile error takes its position from ErrorLine and ErrorColumn.
            if (!s.Compile()) {
                got = QStringLiteral("compile error %1 at %2:%3").arg(s.ErrorMessage()).arg(s.ErrorLine()).arg(s.ErrorColumn()).toStdString();
            } else {
                // A single Variant for Calc's Result parameter.
                std::vector<Variant> args(1);
                try {
                    s.Call(QStringLiteral("Calc"), args);
                    got = "no error";
                } catch (const EScriptError &e) {
                    got = QStringLiteral("run-time error %1 at %2:%3").arg(e.Message).arg(e.Line).arg(e.Column).toStdString();
                }
            }
            EXPECT_EQ(got, c.expected) << kNames[l] << ":\n" << text.toStdString();
        }
    }
}

TEST(ScriptLanguages, StepBudgetAndDepthCapsHoldEverywhere)
{
    // Each row must stop with the given message. What follows it is a position, so only the prefix
    // is checked. Basic's For with Step 0 never advances, and Calc calling itself has no end,
    // which reaches the nesting cap instead of the step budget.
    static const Row loops[] = {
        {{"  while True do Result := 1;", "  while (true) Result = 1;", "  Do: Result = 1: Loop", "  while (true) Result = 1;"},
         "run-time error The script was stopped after 5000 steps (endless loop?) at"},
        {{"  repeat until False;", "  for (;;) ;", "  Dim x\nFor x = 1 To 2 Step 0\nNext", "  for (;;) {}"},
         "run-time error The script was stopped after 5000 steps (endless loop?) at"},
        {{"  Calc(Result);", "  Calc(Result);", "  Calc Result", "  Calc(Result);"},
         "run-time error Too many nested calls (stack overflow) in 'Calc' at"},
    };
    for (const Row &r : loops) {
        for (int l = 0; l < LanguageCount; ++l) {
            TScript s;
            // The budget must be set before the call it is meant to limit.
            s.SetStepBudget(5000);
            const std::string got = RunCalc(s, l, r.code[l], nullptr);
            // rfind with start 0 matches only at position 0, so this is a prefix test.
            EXPECT_EQ(got.rfind(r.expected, 0), 0u) << kNames[l] << ": " << got;
        }
    }
    // Both expressions must be refused at compile time with the same nesting error: 100000 nested
    // parentheses, and a flat chain of 100001 ones joined by +.
    const QString deep = QString(100000, QLatin1Char('(')) + QStringLiteral("1") + QString(100000, QLatin1Char(')'));
    QString longSum = QStringLiteral("1");
    for (int i = 0; i < 100000; ++i)
        longSum += QStringLiteral("+1");
    for (const QString &e : {deep, longSum}) {
        for (int l = 0; l < LanguageCount; ++l) {
            // Only Pascal assigns with :=.
            const QString assign = l == Pascal ? QStringLiteral("Result := ") : QStringLiteral("Result = ");
            TScript s;
            EXPECT_EQ(RunCalc(s, l, (assign + e).toUtf8().constData(), nullptr).rfind("compile error Nesting too deep", 0), 0u)
                << kNames[l];
        }
    }
}

TEST(ScriptLanguages, ARunawayTextStopsAtItsLengthLimit)
{
    // Doubling a text 40 times takes few steps but would need terabytes.
    static const Row rows[] = {
        {{"s := 'ab';\nfor i := 1 to 40 do s := s + s;", "Variant s = \"ab\";\nfor (int i = 1; i <= 40; i++) s = s + s;",
          "Dim s, i\ns = \"ab\"\nFor i = 1 To 40\n  s = s & s\nNext", "var s = 'ab';\nfor (var i = 1; i <= 40; i++) s += s;"},
         "run-time error The script was stopped: a text would be longer than 4194304 characters at"},
        {{"s := StringOfA(1000000); Result := StringReplace(s, 'a', 'aaaaa', [rfReplaceAll])",
          "Variant s = StringOfA(1000000); Result = StringReplace(s, \"a\", \"aaaaa\", [rfReplaceAll]);",
          "Dim s\ns = StringOfA(1000000)\nResult = StringReplace(s, \"a\", \"aaaaa\", Array(rfReplaceAll))",
          "var s = StringOfA(1000000); Result = StringReplace(s, 'a', 'aaaaa', [rfReplaceAll]);"},
         "run-time error The script was stopped: a text would be longer than 4194304 characters at",
         {"function StringOfA(n: Integer): String; begin Result := StringReplace(Format('%*s', [n, '']), ' ', 'a', [rfReplaceAll]); end;",
          "String StringOfA(int n) { return StringReplace(Format(\"%*s\", [n, \"\"]), \" \", \"a\", [rfReplaceAll]); }",
          "Function StringOfA(n)\n  StringOfA = StringReplace(Format(\"%*s\", Array(n, \"\")), \" \", \"a\", Array(rfReplaceAll))\nEnd Function",
          "function StringOfA(n) { return StringReplace(Format('%*s', [n, '']), ' ', 'a', [rfReplaceAll]); }"}},
        {{"Result := Format('%*d', [2000000000, 1])", "Result = Format(\"%*d\", [2000000000, 1]);",
          "Result = Format(\"%*d\", Array(2000000000, 1))", "Result = Format('%*d', [2000000000, 1]);"},
         "run-time error The script was stopped: a text would be longer than 4194304 characters at"},
        {{"a := 0; for i := 1 to 1000 do a := [a];", "Variant a = 0; for (int i = 1; i <= 1000; i++) a = [a];",
          "Dim a, i\nFor i = 1 To 1000\n  a = Array(a)\nNext", "var a = 0; for (var i = 1; i <= 1000; i++) a = [a];"},
         "run-time error Arrays nested more than 100 deep at"},
    };
    // A fresh TScript per language, so no limit state carries over.
    for (const Row &r : rows) {
        for (int l = 0; l < LanguageCount; ++l) {
            TScript s;
            // The StringOfA helper is the only one that needs declarations. Its decls entries pad
            // an empty text to n spaces and turn each space into 'a'.
            const std::string got = RunCalc(s, l, r.code[l], r.decls[l]);
            EXPECT_EQ(got.rfind(r.expected, 0), 0u) << kNames[l] << ": " << got;
        }
    }
}

TEST(ScriptLanguages, OneCallMayNotAllocateMoreThanTheBudget)
{
    for (int l = 0; l < LanguageCount; ++l) {
        // Each of the 100 appends copies a half-million-character text, about 50 million
        // characters in all, and this call is expected to be stopped. The 50 small calls below
        // show the budget starts again with each call.
        static const char *const loops[] = {
            "s := Format('%500000s', ['']); for i := 1 to 100 do s := s + 'y';",
            "Variant s = Format(\"%500000s\", [\"\"]); for (int i = 1; i <= 100; i++) s = s + \"y\";",
            "Dim s, i\ns = Format(\"%500000s\", Array(\"\"))\nFor i = 1 To 100\n  s = s & \"y\"\nNext",
            "var s = Format('%500000s', ['']); for (var i = 1; i <= 100; i++) s = s + 'y';"};
        TScript s;
        // 20 << 20 is 20971520 bytes, the "20 MB" in the expected message.
        s.SetMemoryBudget(20 << 20);
        const std::string got = RunCalc(s, l, loops[l], nullptr);
        EXPECT_EQ(got.rfind("run-time error The script was stopped after using more than 20 MB of memory at", 0), 0u)
            << kNames[l] << ": " << got;
        // The same loop on a smaller text fits, call after call.
        s.SetText(s.Text().replace(QStringLiteral("500000"), QStringLiteral("5000")));
        ASSERT_TRUE(s.Compile());
        std::vector<Variant> args(1);
        for (int call = 0; call < 50; ++call)
            EXPECT_NO_THROW(s.Call(QStringLiteral("Calc"), args)) << kNames[l];
    }
}

// What calls leave in the globals is weighed too: a global that grows call by
// call is stopped once it holds more than the budget.
TEST(ScriptLanguages, GlobalsMayNotHoldMoreThanTheBudget)
{
    TScript s;
    // 8 << 20 is the 8 MB named in the expected message.
    s.SetMemoryBudget(8 << 20);
    s.SetText(QStringLiteral("var g;\nprocedure Grow(var Result: Variant);\nbegin\n"
                             "  g := [g, Format('%250000s', [VarToStr(Result)]), Format('%250000s', [VarToStr(Result)])];\nend;"));
    ASSERT_TRUE(s.Compile());
    std::vector<Variant> args(1);
    int calls = 0;
    try {
        for (; calls < 90; ++calls) {
            // The call number becomes the text each Format pads out to 250000 characters.
            args[0] = Variant(calls);
            s.Call(QStringLiteral("Grow"), args);
        }
    } catch (const EScriptError &e) {
        EXPECT_EQ(e.Message, QStringLiteral("The script was stopped after using more than 8 MB of memory"));
    }
    // If no call is stopped, calls reaches 90 and the upper bound fails. The bounds expect the
    // stop only after several calls, once the global has grown.
    EXPECT_GT(calls, 5);
    EXPECT_LT(calls, 20);
}
