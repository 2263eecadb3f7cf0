/*
 * Tests the PascalScript engine directly through TScript. RunBody wraps each snippet into a
 * function F, compiles it and calls it, and Show turns the Variant result into the "<type name>
 * <text>" form the tables compare. Other tests check that handler arguments are bound by
 * reference, that globals keep their values between calls while the main block never runs, and
 * that names resolve through a parent script that must be compiled first. They also check compile
 * and run-time errors with 1-based line and column, the step budget that stops runaway code, and
 * host objects reached through RegisterFakeModel and AddObject. The last test checks the
 * description tree the engine builds of its functions and classes.
 */
#include "ScriptTestSupport.h"

#include "platform/script/Script.h"

#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"

#include <gtest/gtest.h>

#include <QHash>

namespace {

// Runs "function F: Variant; begin <body> end;" and gives its result.
Variant RunBody(const QString &body, const QString &decls = QString())
{
    TScript s;
    s.SetText(decls + QStringLiteral("\nfunction F: Variant;\nbegin\n") + body + QStringLiteral("\nend;\n\nbegin\nend."));
    // A compile error is rethrown as EScriptError with its position, so callers report compile and
    // run-time failures the same way.
    if (!s.Compile())
        throw EScriptError(s.ErrorMessage(), s.ErrorLine(), s.ErrorColumn());
    std::vector<Variant> none;
    return s.Call(QStringLiteral("F"), none);
}

// A Pascal body and the expected Show text of what F returns.
struct Snippet {
    const char *body;
    const char *expected;   // "<type name> <text>"
};

} // namespace

TEST(ScriptSnippets, ComputeLikeCells)
{
    // -7 div 2 is -3 and -7 mod 3 is -1, so both truncate toward zero. 1 shl 4 + $FF is 16 + 255 =
    // 271, so shl binds tighter than +. and, or and xor act on bits for integers. 1 + '2' converts
    // the text and yields a Double. Null carries through +, while Unassigned acts as 0. Round(2.5)
    // + Round(3.5) * 10 + Round(-2.5) * 100 is 2 + 40 - 200 = -158, half to even. YearOf plus
    // MonthOf is 2024 + 2. StrToInt('$10') reads hex: 16 + 5 = 21.
    static const Snippet cases[] = {
        // precedence
        {"Result := 1 + 2 * 3", "Integer 7"},
        {"Result := (1 + 2) * 3", "Integer 9"},
        {"Result := 2 + 3 = 5", "Boolean True"},
        {"Result := not False and False", "Boolean False"},
        {"Result := not (False and False)", "Boolean True"},
        {"Result := -2 * -3", "Integer 6"},
        {"Result := 10 - 4 - 3", "Integer 3"},
        // div, mod, /
        {"Result := 7 div 2", "Integer 3"},
        {"Result := -7 div 2", "Integer -3"},
        {"Result := 7 mod 3", "Integer 1"},
        {"Result := -7 mod 3", "Integer -1"},
        {"Result := 7 / 2", "Double 3.5"},
        {"Result := 1 shl 4 + $FF", "Integer 271"},
        {"Result := 5 and 3", "Integer 1"},
        {"Result := 5 or 3", "Integer 7"},
        {"Result := 5 xor 1", "Integer 4"},
        // text and numbers mix as in cells
        {"Result := 1 + '2'", "Double 3"},
        {"Result := 'a' + 'b'", "OleStr ab"},
        {"Result := 'x' + IntToStr(5)", "OleStr x5"},
        {"Result := 'it''s' + #33", "OleStr it's!"},
        {"Result := #72#$69", "OleStr Hi"},
        {"Result := 1.5e1 + 0.5", "Double 15.5"},
        // Null and Unassigned
        {"Result := Null + 1", "Null "},
        {"Result := VarIsNull(Null) and VarIsEmpty(Unassigned)", "Boolean True"},
        {"Result := Null = Null", "Boolean True"},
        {"Result := Null = 1", "Boolean False"},
        {"Result := Unassigned + 1", "Integer 1"},
        // short-circuit: the right side would divide by zero
        {"Result := (1 = 2) and (1 div 0 = 1)", "Boolean False"},
        {"Result := (1 = 1) or (1 div 0 = 1)", "Boolean True"},
        {"Result := 3 in [1, 2, 3]", "Boolean True"},
        {"Result := 'b' in ['a', 'c']", "Boolean False"},
        // case insensitive names
        {"RESULT := inttostr(42)", "OleStr 42"},
        // library
        {"Result := Copy('Hola mundo', 6, 50)", "OleStr mundo"},
        {"Result := Pos('mu', 'Hola mundo')", "Integer 6"},
        {"Result := Length('abc') + Length([1, 2])", "Integer 5"},
        {"Result := UpperCase('ñandú') + LowerCase('AB')", "OleStr ÑANDÚab"},
        {"Result := '[' + Trim('  a b ' + #9) + ']'", "OleStr [a b]"},
        {"Result := StringReplace('aXbx', 'x', '-', [rfReplaceAll, rfIgnoreCase])", "OleStr a-b-"},
        {"Result := StringReplace('axbx', 'x', '-', [])", "OleStr a-bx"},
        {"Result := Round(2.5) + Round(3.5) * 10 + Round(-2.5) * 100", "Integer -158"},
        {"Result := Trunc(-2.7)", "Integer -2"},
        {"Result := Int(2.7) + Frac(0.25)", "Double 2.25"},
        {"Result := Abs(-3) + Sqrt(16) + Power(2, 10)", "Double 1031"},
        {"Result := Max(3, 7) - Min(3, 7)", "Integer 4"},
        {"Result := Round(Exp(Ln(10)))", "Integer 10"},
        {"Result := StrToInt('$10') + StrToIntDef('x', 5)", "Integer 21"},
        {"Result := Format('%d-%s', [3, 'x'])", "OleStr 3-x"},
        {"Result := FormatFloat('0.00', 2.5)", "OleStr 2.50"},
        {"Result := VarToStr(Null) + 'z'", "OleStr z"},
        {"Result := YearOf(EncodeDate(2024, 2, 29)) + MonthOf(EncodeDate(2024, 2, 29))", "Integer 2026"},
        {"Result := DayOfWeek(EncodeDate(2024, 3, 3))", "Integer 1"},
        {"Result := FormatDateTime('yyyy-mm-dd', EncodeDate(2024, 3, 3))", "OleStr 2024-03-03"},
        {"Result := VarArrayOf([1, 'a'])[1]", "OleStr a"},
        {"Result := 'abc'[2]", "OleStr b"},
        // statements
        {"case 'b' of 'a': Result := 1; 'b', 'c': Result := 2; else Result := 3; end", "Integer 2"},
        {"case 'z' of 'a': Result := 1; else Result := 3; end", "Integer 3"},
        {"case 5 of 1..3: Result := 'low'; 4..6: Result := 'mid'; end", "OleStr mid"},
        {"Result := 0; case 9 of 1: Result := 1; end", "Integer 0"},
        {"Result := 1; exit; Result := 2", "Integer 1"},
        {"if 1 > 2 then Result := 'a' else if 2 > 1 then Result := 'b' else Result := 'c'", "OleStr b"},
        {"try Result := 1 div 0; except Result := 'caught'; end", "OleStr caught"},
        {"try raise Exception.Create('boom'); except Result := 'ok'; end", "OleStr ok"},
        {"Result := ''; try try Result := Result + 'a'; raise 'x'; finally Result := Result + 'f'; end; "
         "except Result := Result + 'e'; end", "OleStr afe"},
        {"Result := 5; try exit; finally Result := Result * 2; end", "Integer 10"},
        {"Result := 'x'; { a comment } (* another *) // and one more", "OleStr x"},
    };
    for (const Snippet &c : cases) {
        Variant v;
        try {
            // An error in RunBody fails only that row and the loop goes on, so one broken snippet
            // does not hide the others.
            v = RunBody(QString::fromUtf8(c.body));
        } catch (const EScriptError &e) {
            ADD_FAILURE() << c.body << " raised " << e.Message.toStdString() << " at " << e.Line << ":" << e.Column;
            continue;
        }
        EXPECT_EQ(Show(v).toStdString(), c.expected) << c.body;
    }
}

TEST(ScriptSnippets, LoopsAndLocals)
{
    // The bodies use the globals i, y, m, d, s and a from decls, not locals of F. The loop skips
    // even i and stops once i passes 7, summing 1 + 3 + 5 + 7 = 16. The while ends at 6, the first
    // value reached that is not below 5. K * 2 + Length(Greeting) is 20 + 4. Defaulted(1) is 1 + 7
    // + 5 and Defaulted(1, 5) is 1 + 5 + 5, together 24.
    static const Snippet cases[] = {
        {"Result := 0; for i := 1 to 10 do Result := Result + i", "Integer 55"},
        {"Result := ''; for i := 3 downto 1 do Result := Result + IntToStr(i)", "OleStr 321"},
        {"Result := 0; for i := 1 to 10 do begin if i mod 2 = 0 then continue; if i > 7 then break; "
         "Result := Result + i; end", "Integer 16"},
        {"i := 0; while i < 5 do i := i + 2; Result := i", "Integer 6"},
        {"i := 0; repeat i := i + 1; until i >= 3; Result := i", "Integer 3"},
        {"s := 'x'; Result := s + s", "OleStr xx"},
        {"a := [1, 2, 3]; a[1] := 'b'; Result := VarToStr(a[0]) + a[1]", "OleStr 1b"},
        {"Result := Twice(21)", "Integer 42"},
        {"Result := Fact(10)", "Integer 3628800"},
        {"i := 1; AddTo(i, 5); Result := i", "Integer 6"},
        {"DecodeDate(EncodeDate(2023, 12, 24), y, m, d); Result := y * 10000 + m * 100 + d", "Integer 20231224"},
        {"Result := K * 2 + Length(Greeting)", "Integer 24"},
        {"Result := Defaulted(1) + Defaulted(1, 5)", "Integer 24"},
    };
    // Fact assigns to its own name instead of Result, AddTo takes a var parameter, and Defaulted
    // has both a default parameter and an initialized local.
    const QString decls = QStringLiteral(
        "uses Classes, SysUtils;\n"
        "const K = 10; Greeting = 'hola';\n"
        "var i, y, m, d: Integer; s: String; a;\n"
        "function Twice(x: Integer): Integer; begin Result := x * 2; end;\n"
        "function Fact(n: Integer): Integer; begin if n <= 1 then Fact := 1 else Fact := n * Fact(n - 1); end;\n"
        "procedure AddTo(var x: Integer; const n: Integer); begin x := x + n; end;\n"
        "function Defaulted(a: Integer; b: Integer = 7): Integer; var t: Integer = 5; begin Result := a + b + t; end;\n");
    for (const Snippet &c : cases) {
        Variant v;
        try {
            v = RunBody(QString::fromUtf8(c.body), decls);
        } catch (const EScriptError &e) {
            ADD_FAILURE() << c.body << " raised " << e.Message.toStdString() << " at " << e.Line << ":" << e.Column;
            continue;
        }
        EXPECT_EQ(Show(v).toStdString(), c.expected) << c.body;
    }
}

TEST(ScriptHandlers, ResultIsBoundByReference)
{
    TScript s;
    // Margen adds one to what the caller passes. PorRegistro starts at 1 on an empty value, adds
    // one per record and multiplies by ten on the final call.
    s.SetText(QStringLiteral(
        "procedure Margen(var Result: Variant);\nbegin\n  Result := Result + 1;\nend;\n\n"
        "procedure PorRegistro(var Result: Variant; const Final: Boolean);\nbegin\n"
        "  if Final then Result := Result * 10 else if VarIsEmpty(Result) then Result := 1 else Result := Result + 1;\nend;\n\n"
        "begin\nend."));
    ASSERT_TRUE(s.Compile()) << s.ErrorMessage().toStdString();
    const TScriptProcedure *margen = s.FindProcedure(QStringLiteral("margen"));
    ASSERT_NE(margen, nullptr);
    Variant result(41);
    // Calling with pointers writes straight into the caller's Variant, so 41 becomes 42.
    Variant *args[] = {&result};
    s.Call(margen, args);
    EXPECT_EQ(Show(result), QStringLiteral("Integer 42"));

    // A per-record formula sees its previous result, then one final call.
    const TScriptProcedure *detail = s.FindProcedure(QStringLiteral("PorRegistro"));
    Variant cell;
    Variant final(false);
    // cell starts empty, so three records give 1, 2 and 3 and the final call gives 30. final is
    // changed in place, which works because dargs points at it.
    Variant *dargs[] = {&cell, &final};
    for (int record = 0; record < 3; ++record)
        s.Call(detail, dargs);
    final = Variant(true);
    s.Call(detail, dargs);
    EXPECT_EQ(Show(cell), QStringLiteral("Integer 30"));

    EXPECT_EQ(s.FindProcedure(QStringLiteral("Absent")), nullptr);
    // A missing name gives nullptr, and a call on nullptr returns an empty Variant.
    EXPECT_TRUE(s.Call(nullptr, {}).IsEmpty());
}

TEST(ScriptHandlers, GlobalsKeepValuesAndTheMainBlockIsNotRun)
{
    TScript s;
    // The main block would set Counter to 100. Two ticks giving 2 show that it never ran and that
    // Counter, starting at 0, keeps its value between calls.
    s.SetText(QStringLiteral("var Counter: Integer;\n"
                             "procedure Tick(var Result: Variant); begin Counter := Counter + 1; Result := Counter; end;\n"
                             "begin\n  Counter := 100;\nend."));
    ASSERT_TRUE(s.Compile());
    std::vector<Variant> args(1);
    s.Call(QStringLiteral("Tick"), args);
    s.Call(QStringLiteral("Tick"), args);
    EXPECT_EQ(Show(args[0]), QStringLiteral("Integer 2"));
}

TEST(ScriptParent, ChildCallsIntoTheCommonScript)
{
    TScript common;
    common.SetText(QStringLiteral("const Rate = 16;\nvar Shared: Integer;\n"
                                  "function WithTax(x: Variant): Variant; begin Shared := Shared + 1; Result := x * (100 + Rate) / 100; end;\n"
                                  "function Name: String; begin Result := 'common'; end;\n"
                                  "begin end."));
    TScript own;
    own.SetParent(&common);
    // The child's own Name wins over the parent's. WithTax raises Shared to 1 before returning 100
    // * 116 / 100 = 116, and Shared is read after it, so Calc gives own 117.
    own.SetText(QStringLiteral("function Name: String; begin Result := 'own'; end;\n"
                               "procedure Calc(var Result: Variant); begin Result := WithTax(Result) + Shared; Result := Name + ' ' + VarToStr(Result); end;\n"
                               "begin end."));
    // The parent must be compiled before the child can compile.
    EXPECT_FALSE(own.Compile());
    EXPECT_EQ(own.ErrorMessage(), QStringLiteral("The parent script is not compiled"));
    ASSERT_TRUE(common.Compile()) << common.ErrorMessage().toStdString();
    ASSERT_TRUE(own.Compile()) << own.ErrorMessage().toStdString();
    // Own names come before the parent's; procedures are looked up locally only.
    EXPECT_EQ(own.FindProcedure(QStringLiteral("WithTax")), nullptr);
    std::vector<Variant> args{Variant(100)};
    own.Call(QStringLiteral("Calc"), args);
    EXPECT_EQ(VarToStr(args[0]), QStringLiteral("own 117"));

    // Recompiling the parent leaves the child stale until it compiles again.
    common.SetText(common.Text() + QLatin1Char(' '));
    ASSERT_TRUE(common.Compile());
    // A call on the stale child throws EScriptError instead of running.
    EXPECT_THROW(own.Call(QStringLiteral("Calc"), args), EScriptError);
    ASSERT_TRUE(own.Compile());
    args[0] = Variant(100);
    own.Call(QStringLiteral("Calc"), args);
    // 117 again shows that Shared is back at zero after the recompiles.
    EXPECT_EQ(VarToStr(args[0]), QStringLiteral("own 117"));
}

TEST(ScriptErrors, CompileErrorsCarryThePosition)
{
    struct Case {
        const char *text;
        const char *message;
        int line, column;
    };
    // Lines and columns are 1-based: in "  Result := Nada + 1;" Nada starts at column 13, after
    // the twelve characters before it. A missing semicolon is reported at the start of the next
    // statement, 4:3.
    static const Case cases[] = {
        {"procedure P(var Result: Variant);\nbegin\n  Result := Nada + 1;\nend;\nbegin end.",
         "Undeclared identifier: 'Nada'", 3, 13},
        {"procedure P(var Result: Variant);\nbegin\n  Result := 1\n  Result := 2;\nend;\nbegin end.",
         "';' expected but 'Result' found", 4, 3},
        {"procedure P;\nbegin\n  break;\nend;\nbegin end.", "BREAK or CONTINUE outside of a loop", 3, 3},
        {"procedure P;\nbegin\n  x := 'abc;\nend;", "Unterminated string", 3, 8},
        {"procedure P;\nvar v: TNada;\nbegin\nend;", "Undeclared type: 'TNada'", 2, 5},
        {"procedure P;\nbegin\n  IntToStr(1, 2);\nend;", "Too many actual parameters for 'IntToStr'", 3, 11},
        {"procedure P;\nbegin\n  3 := 4;\nend;", "Left side cannot be assigned to", 3, 3},
    };
    for (const Case &c : cases) {
        TScript s;
        s.SetText(QString::fromUtf8(c.text));
        EXPECT_FALSE(s.Compile()) << c.text;
        EXPECT_EQ(s.ErrorMessage().toStdString(), c.message) << c.text;
        EXPECT_EQ(s.ErrorLine(), c.line) << c.text;
        EXPECT_EQ(s.ErrorColumn(), c.column) << c.text;
        // A failed compile leaves the script marked as not compiled.
        EXPECT_FALSE(s.Compiled());
    }
}

TEST(ScriptErrors, EveryLanguageCompilesAndAnUnknownOneFailsClearly)
{
    TScript s;
    // Languages lists exactly these four, in this order.
    EXPECT_EQ(TScript::Languages(), QStringList({"PascalScript", "C++Script", "BasicScript", "JScript"}));
    const struct {
        const char *language, *emptyProgram;
    } languages[] = {{"C++Script", "{\n\n}"}, {"basicscript", ""}, {"JScript", ""}, {"PascalScript", "begin\n\nend."}};
    for (const auto &l : languages) {
        s.SetLanguage(QString::fromLatin1(l.language));
        s.SetText(QString::fromLatin1(l.emptyProgram));
        EXPECT_TRUE(s.Compile()) << l.language << ": " << s.ErrorMessage().toStdString();
    }
    s.SetLanguage(QStringLiteral("Klingon"));
    EXPECT_FALSE(s.Compile());
    EXPECT_EQ(s.ErrorMessage(), QStringLiteral("Unknown script language \"Klingon\""));
    // An empty name falls back to PascalScript.
    s.SetLanguage(QString());
    EXPECT_EQ(s.Language(), QStringLiteral("PascalScript"));
}

TEST(ScriptErrors, RunTimeErrorsRaiseWithPosition)
{
    TScript s;
    s.SetText(QStringLiteral("procedure P(var Result: Variant);\nbegin\n  Result := 1;\n  Result := Result div 0;\nend;\n"
                             "procedure Q(var Result: Variant);\nbegin\n  raise Exception.Create('mal ' + 'dato');\nend;\nbegin end."));
    ASSERT_TRUE(s.Compile());
    std::vector<Variant> args(1);
    try {
        s.Call(QStringLiteral("P"), args);
        ADD_FAILURE() << "no error";
    } catch (const EScriptError &e) {
        EXPECT_EQ(e.Line, 4);
        // In "  Result := Result div 0;" column 20 is where div starts, so the error points at the
        // operator rather than at the statement.
        EXPECT_EQ(e.Column, 20);
        // Besides the exception, the script keeps the last error for later queries.
        EXPECT_FALSE(s.ErrorMessage().isEmpty());
        EXPECT_EQ(s.ErrorLine(), 4);
    }
    try {
        s.Call(QStringLiteral("Q"), args);
        ADD_FAILURE() << "no error";
    } catch (const EScriptError &e) {
        // raise Exception.Create passes its message through unchanged, along with the line of the
        // raise.
        EXPECT_EQ(e.Message, QStringLiteral("mal dato"));
        EXPECT_EQ(e.Line, 8);
        EXPECT_EQ(s.ErrorMessage(), QStringLiteral("mal dato"));
    }
}

TEST(ScriptErrors, StepBudgetStopsARunawayLoop)
{
    TScript s;
    s.SetText(QStringLiteral("var n: Integer;\n"
                             "procedure Forever(var Result: Variant);\nbegin\n  try\n    while True do n := n + 1;\n"
                             "  except\n    Result := 'swallowed';\n  end;\nend;\n"
                             "procedure Deep(var Result: Variant);\nbegin\n  Deep(Result);\nend;\n"
                             "procedure Quick(var Result: Variant);\nbegin\n  Result := n > 0;\nend;\nbegin end."));
    ASSERT_TRUE(s.Compile());
    // 10000 steps end Forever's while loop; the budget applies to each call made afterwards.
    s.SetStepBudget(10000);
    std::vector<Variant> args(1);
    try {
        s.Call(QStringLiteral("Forever"), args);
        ADD_FAILURE() << "no error";
    } catch (const EScriptError &e) {
        // try/except inside the script cannot catch the stop
        EXPECT_TRUE(e.Message.contains(QStringLiteral("stopped"))) << e.Message.toStdString();
        EXPECT_EQ(e.Line, 5);
    }
    // The except branch never ran, so Result was never assigned.
    EXPECT_TRUE(args[0].IsEmpty());
    EXPECT_THROW(s.Call(QStringLiteral("Deep"), args), EScriptError);
    // Unbounded recursion in Deep ends as an EScriptError whose message mentions a stack overflow.
    EXPECT_TRUE(s.ErrorMessage().contains(QStringLiteral("stack overflow")));
    // The next call gets a fresh budget.
    s.Call(QStringLiteral("Quick"), args);
    // Quick sees n > 0 because the increments made by the stopped loop stayed in the global.
    EXPECT_EQ(Show(args[0]), QStringLiteral("Boolean True"));
}

// --- host objects ---

TEST(ScriptHostObjects, DefaultAndIndexedPropertiesOfASmallModel)
{
    // Importe sits at index 0 and Cantidad at index 1, so Count is 2.
    FakeMeasures model{{{"Importe", Variant(150.0)}, {"Cantidad", Variant(3)}}};
    FakeCustom custom;
    TScript s;
    RegisterFakeModel(s);
    s.AddObject(QStringLiteral("Measures"), QStringLiteral("TMeasures"), &model);
    s.AddObject(QStringLiteral("CustomObject"), QStringLiteral("TtvxCustomObject"), &custom);
    // 150 / 3 = 50, with 'cantidad' found despite its case. Items[1] is Cantidad, and 3 + Count 2
    // = 5. An unknown name and an index past the end both give nil. The var row writes through m
    // into the model, which the check after the loop reads back as 4.
    static const Snippet cases[] = {
        {"Result := Measures['Importe'].Value / Measures['cantidad'].Value", "Double 50"},
        {"Result := Measures.ItemByName['Importe'].FieldName", "OleStr Importe"},
        {"Result := Measures.Items[1].Value + Measures.Count", "Integer 5"},
        {"Result := Measures['Importe'].ColRowOffsetValue[2, 3]", "Integer 23"},
        {"Result := Measures['Importe'].ColRowOffsetValueWLevel[1, 2, 3, 4]", "Integer 10"},
        {"Result := Measures['Importe'].GetValueWithColDimValues(['2024', 'Enero'])", "Integer 2"},
        {"Result := Measures['Nada'] = nil", "Boolean True"},
        {"Result := Assigned(Measures.Items[5])", "Boolean False"},
        {"Result := rf_CapYAx + RF_NONE", "Integer 6"},
        {"var m: TMeasure; begin m := Measures['Cantidad']; m.Value := m.Value + 1; Result := Measures['Cantidad'].Value; end",
         "Integer 4"},
        {"CustomObject.Value := 7; Measures.PrepareDetailInfo; Result := CustomObject.Value", "Integer 7"},
    };
    for (const Snippet &c : cases) {
        QString body = QString::fromUtf8(c.body);
        // A body starting with var brings its own declarations and begin..end and becomes the rest
        // of F; any other body is wrapped in begin..end.
        QString text = body.startsWith(QLatin1String("var "))
                           ? QStringLiteral("function F: Variant; ") + body + QStringLiteral(";")
                           : QStringLiteral("function F: Variant; begin ") + body + QStringLiteral(" end;");
        // The same TScript is recompiled for each case; the registered classes and objects stay in
        // place across these compiles.
        s.SetText(text);
        ASSERT_TRUE(s.Compile()) << c.body << ": " << s.ErrorMessage().toStdString();
        std::vector<Variant> none;
        try {
            EXPECT_EQ(Show(s.Call(QStringLiteral("F"), none)).toStdString(), c.expected) << c.body;
        } catch (const EScriptError &e) {
            ADD_FAILURE() << c.body << " raised " << e.Message.toStdString();
        }
    }
    EXPECT_EQ(VarToStr(model.Items[1].Value), QStringLiteral("4"));

    // A name that finds nothing gives nil, and using it fails in the script.
    s.SetText(QStringLiteral("function F: Variant; begin Result := Measures['Nada'].Value; end;"));
    ASSERT_TRUE(s.Compile());
    std::vector<Variant> none;
    EXPECT_THROW(s.Call(QStringLiteral("F"), none), EScriptError);
    // The nil itself compiles; using a member of it is rejected at run time, with the member's
    // name in the message.
    EXPECT_EQ(s.ErrorMessage(), QStringLiteral("Object is nil: cannot use 'Value'"));
}

TEST(ScriptHostObjects, VariablesCanChangeWithoutRecompiling)
{
    FakeMeasures first{{{"X", Variant(1)}}};
    FakeMeasures second{{{"X", Variant(2)}}};
    TScript s;
    RegisterFakeModel(s);
    s.AddObject(QStringLiteral("Measures"), QStringLiteral("TMeasures"), &first);
    s.SetText(QStringLiteral("procedure P(var Result: Variant); begin Result := Measures['X'].Value; end;"));
    ASSERT_TRUE(s.Compile());
    std::vector<Variant> args(1);
    s.Call(QStringLiteral("P"), args);
    EXPECT_EQ(VarToStr(args[0]), QStringLiteral("1"));
    s.AddObject(QStringLiteral("Measures"), QStringLiteral("TMeasures"), &second);
    // Rebinding Measures to another object takes effect on the next call while the script stays
    // compiled.
    ASSERT_TRUE(s.Compiled());
    s.Call(QStringLiteral("P"), args);
    EXPECT_EQ(VarToStr(args[0]), QStringLiteral("2"));
    // Clear drops the text and the variables but keeps the classes.
    s.Clear();
    EXPECT_EQ(s.Variable(QStringLiteral("Measures")), nullptr);
    // FindClass matches tmeasures, so class names are looked up without case.
    EXPECT_NE(s.FindClass(QStringLiteral("tmeasures")), nullptr);
}

TEST(ScriptDescription, ListsFunctionsByCategoryAndTheRegisteredClasses)
{
    TScript s;
    RegisterFakeModel(s);
    TScriptDescItem d = s.Description();
    const TScriptDescItem *functions = d.Find(QStringLiteral("Functions"));
    ASSERT_NE(functions, nullptr);
    QStringList categories;
    const TScriptDescItem *conv = nullptr;
    for (const TScriptDescItem &c : functions->Items) {
        // Each category is stored under a key such as ctConv, which ScriptEngineText turns into
        // the shown text; the order must match the list below.
        categories << ScriptEngineText(c.Text);
        if (c.Text == QLatin1String("ctConv"))
            conv = &c;
    }
    EXPECT_EQ(categories, QStringList({"Conversión", "Formato", "Fecha y hora", "Texto", "Matemáticas", "Otras"}));
    ASSERT_NE(conv, nullptr);
    // The first conversion entry is IntToStr, with its Pascal signature as its text.
    EXPECT_EQ(conv->Items[0].Text, QStringLiteral("function IntToStr(i: Integer): String"));
    EXPECT_EQ(ScriptEngineText(conv->Items[0].Description), QStringLiteral("Convierte un número entero en texto."));

    const TScriptDescItem *classes = d.Find(QStringLiteral("Classes"));
    ASSERT_NE(classes, nullptr);
    ASSERT_GE(classes->Items.size(), 2u);
    // TMeasure is expected first, then the collection whose first property is the default indexed
    // ItemByName.
    EXPECT_EQ(classes->Items[0].Text, QStringLiteral("TMeasure = class(TPersistent)"));
    EXPECT_EQ(classes->Items[0].Items[0].Text, QStringLiteral("property Value: Variant"));
    EXPECT_EQ(classes->Items[1].Items[0].Text,
              QStringLiteral("property ItemByName[Index1: String]: TMeasure; default"));
}
