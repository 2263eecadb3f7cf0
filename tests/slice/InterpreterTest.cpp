/*
 * Tests the script interpreter that CreateInterpreter makes for an engine component. ScriptOwner
 * provides the component's common script, its change tick and its language, and it counts
 * InitInterpreter calls, which lets tests see how often the interpreter really recompiles. The
 * fixture gives the common script a Twice function before the interpreter is created. Each test
 * then replaces the own script, compiles it, looks procedures up with GetFunctionPointer and calls
 * them through CallFunction. Together the tests cover recompiling only after a change to either
 * script, error reporting, switching languages, declared variables and generated handlers.
 */
#include "slice/tvxInterpreter.h"
#include "slice/tvxScriptTemplates.h"

#include "engine/tvxRes.h"
#include "platform/script/Script.h"

#include <gtest/gtest.h>

namespace {

// An engine component with a common script, as a slice sees its cube.
class ScriptOwner : public TtvxComponent {
public:
    // Returning nullptr while HasCommon is false lets a test stand in for a component without a
    // common script. Common is mutable so this const method can hand out a non-const pointer.
    TStrings *GetCommonScript() const override { return HasCommon ? &Common : nullptr; }
    // The tick is taken from the list itself. In CompilesOnlyAfterAChange, two edits made one
    // right after the other must each cause a recompile, so the tick has to move with every edit.
    quint32 GetCommonScriptChangedTick() const override { return Common.ChangedTick(); }
    // This is empty unless a test sets it.
    QString GetCommonScriptLanguage() const override { return CommonLanguage; }
    void InitInterpreter() override { ++Inits; }

    mutable TtvxScriptStringList Common;
    bool HasCommon = true;
    QString CommonLanguage;
    int Inits = 0; // compiles of the own script
};

// Copies every line into a QStringList so EXPECT_EQ can compare whole scripts and print them when
// they differ.
QStringList Lines(const TStrings &s)
{
    QStringList r;
    for (int i = 0; i < s.Count(); ++i)
        r << s.Strings(i);
    return r;
}

// The clear and the adds sit inside one BeginUpdate/EndUpdate bracket, so the list is replaced as
// a single change.
void SetLines(TStrings &s, const QStringList &lines)
{
    s.BeginUpdate();
    s.Clear();
    for (const QString &l : lines)
        s.Add(l);
    s.EndUpdate();
}

// The single parameter is the handler's var Result, so the returned Variant holds whatever the
// procedure assigned to it. For example, A doing Result := Twice(21) gives 42.
Variant CallGetValue(ItvInterpreter &in, const QString &name, const Variant &start = {})
{
    Variant result;
    const Variant params[] = {start};
    in.CallFunction(in.GetFunctionPointer(name), params, result);
    return result;
}

class InterpreterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The common script is filled before CreateInterpreter, so it already exists when the
        // interpreter is made.
        SetLines(owner.Common, {"function Twice(X: Variant): Variant;", "begin", "  Result := X * 2;", "end;", "",
                                "begin", "end."});
        in = CreateInterpreter(&owner);
    }

    void SetScript(const QStringList &lines)
    {
        // The lines go through a local TStringList that SetScript reads, and the fixture keeps no
        // copy of it.
        TStringList l;
        for (const QString &s : lines)
            l.Add(s);
        in->SetScript(&l);
    }

    ScriptOwner owner;
    ItvInterpreterPtr in;
};

} // namespace

TEST_F(InterpreterTest, StartsWithTheEmptyPascalProgram)
{
    EXPECT_EQ(in->GetScriptLanguage(), "PascalScript");
    EXPECT_EQ(Lines(*in->GetScript()), QStringList({"begin", "", "end."}));
    EXPECT_FALSE(in->GetCompiled());
    EXPECT_TRUE(in->Compile()) << in->GetErrorMsg().toStdString();
}

TEST_F(InterpreterTest, CompilesOnlyAfterAChange)
{
    SetScript({"procedure A(var Result: Variant);", "begin", "  Result := Twice(21);", "end;", "", "begin", "", "end."});
    ASSERT_TRUE(in->Compile()) << in->GetErrorMsg().toStdString();
    // Nothing changed since the previous compile, so Inits must stay at 1.
    ASSERT_TRUE(in->Compile());
    EXPECT_EQ(owner.Inits, 1);
    EXPECT_EQ(CallGetValue(*in, "A"), Variant(42));

    // Two edits of the common script in a row (the same millisecond) are both seen.
    owner.Common.SetStrings(2, "  Result := X * 3;");
    // The common script now triples its argument, so the recompiled A returns 21 * 3 = 63.
    ASSERT_TRUE(in->Compile());
    EXPECT_EQ(owner.Inits, 2);
    EXPECT_EQ(CallGetValue(*in, "A"), Variant(63));
    owner.Common.SetStrings(2, "  Result := X * 4;");
    ASSERT_TRUE(in->Compile());
    EXPECT_EQ(owner.Inits, 3);
    EXPECT_EQ(CallGetValue(*in, "A"), Variant(84));

    // An edit to the own script also recompiles. With Twice now returning X * 4, Twice(1) gives 4.
    in->GetScript()->SetStrings(2, "  Result := Twice(1);");
    ASSERT_TRUE(in->Compile());
    EXPECT_EQ(owner.Inits, 4);
    EXPECT_EQ(CallGetValue(*in, "A"), Variant(4));
    // After a successful compile, ScriptChanged reports false.
    EXPECT_FALSE(dynamic_cast<TtvxFSInterpreter &>(*in).ScriptChanged());
}

TEST_F(InterpreterTest, WithoutCommonScriptCompilesAgainstTheLibrary)
{
    owner.HasCommon = false;
    SetScript({"procedure A(var Result: Variant);", "begin", "  Result := UpperCase('norte') + IntToStr(1 + 2);",
               "end;", "", "begin", "", "end."});
    ASSERT_TRUE(in->Compile()) << in->GetErrorMsg().toStdString();
    EXPECT_EQ(CallGetValue(*in, "A"), Variant(QStringLiteral("NORTE3")));
    // Procedures of the common script are not the own script's.
    owner.HasCommon = true;
    // Turning the common script back on makes the interpreter recompile with Twice available. Even
    // so, Twice is not listed as one of the own script's functions.
    ASSERT_TRUE(in->Compile());
    EXPECT_EQ(in->GetFunctionPointer("Twice"), nullptr);
    // Looking up "a" finds procedure A, so name lookup ignores case.
    EXPECT_NE(in->GetFunctionPointer("a"), nullptr);
}

TEST_F(InterpreterTest, ResultAndFinalAreTheHandlerParameters)
{
    SetScript({"procedure Counter(var Result: Variant; const Final: Boolean);", "begin",
               "  if Final then Result := Result * 100", "  else if VarIsEmpty(Result) then Result := 1",
               "  else Result := Result + 1;", "end;", "", "begin", "", "end."});
    ASSERT_TRUE(in->Compile()) << in->GetErrorMsg().toStdString();
    const void *f = in->GetFunctionPointer("counter");
    Variant value;
    // Three calls with Final false take Result from empty to 1, then 2, then 3. The call with
    // Final true then gives 3 * 100 = 300.
    for (int i = 0; i < 3; ++i) {
        const Variant params[] = {value, Variant(false)};
        in->CallFunction(f, params, value);
    }
    EXPECT_EQ(value, Variant(3));
    const Variant params[] = {value, Variant(true)};
    in->CallFunction(f, params, value);
    EXPECT_EQ(value, Variant(300));

    Variant none(5);
    // Called with a null function pointer, CallFunction empties the result instead of leaving the
    // 5 in place.
    in->CallFunction(nullptr, params, none);
    EXPECT_TRUE(none.IsEmpty());
}

TEST_F(InterpreterTest, ErrorsAreReportedAndNeverStick)
{
    SetScript({"procedure A(var Result: Variant);", "begin", "  Result := 1 +;", "end;", "", "begin", "", "end."});
    EXPECT_FALSE(in->Compile());
    EXPECT_FALSE(in->GetCompiled());
    EXPECT_TRUE(in->GetErrorMsg().contains("line 3")) << in->GetErrorMsg().toStdString();
    // A failed compile is not recorded as done, so the next Compile tries again and fails again.
    EXPECT_FALSE(in->Compile()); // tried again, not remembered as done

    in->GetScript()->SetStrings(2, "  while True do Result := 1;");
    ASSERT_TRUE(in->Compile()) << in->GetErrorMsg().toStdString();
    // The step budget stops the endless loop. The call throws EScriptError and leaves an error
    // message behind.
    in->GetObject()->SetStepBudget(10000);
    EXPECT_THROW(CallGetValue(*in, "A"), EScriptError);
    EXPECT_FALSE(in->GetErrorMsg().isEmpty());

    in->GetScript()->SetStrings(2, "  Result := 7;");
    ASSERT_TRUE(in->Compile());
    EXPECT_EQ(CallGetValue(*in, "A"), Variant(7));

    // A broken common script fails the compile, and its repair is seen.
    owner.Common.SetStrings(2, "  Result := X *;");
    EXPECT_FALSE(in->Compile());
    // Errors found in the common script are reported with a "Common script:" prefix.
    EXPECT_TRUE(in->GetErrorMsg().startsWith("Common script:")) << in->GetErrorMsg().toStdString();
    owner.Common.SetStrings(2, "  Result := X;");
    EXPECT_TRUE(in->Compile()) << in->GetErrorMsg().toStdString();
}

TEST_F(InterpreterTest, Languages)
{
    // An empty language name falls back to PascalScript.
    in->SetScriptLanguage("");
    EXPECT_EQ(in->GetScriptLanguage(), "PascalScript");
    ASSERT_TRUE(in->Compile());
    in->SetScriptLanguage("BasicScript");
    EXPECT_FALSE(in->GetCompiled());
    EXPECT_FALSE(in->Compile());   // the Pascal text is no Basic
    EXPECT_EQ(in->GetErrorMsg(), "Statement expected but 'end' found (line 3, column 1)");
    TStringList basic;
    basic.SetText("sub Calc(Result)\n  Result = 1\nend sub");
    in->SetScript(&basic);
    EXPECT_TRUE(in->Compile()) << in->GetErrorMsg().toStdString();
    // The Basic text does not compile as Pascal, just as the Pascal text did not compile as Basic.
    in->SetScriptLanguage("PascalScript");
    EXPECT_FALSE(in->Compile());
    in->SetScriptLanguage("Cobol");
    EXPECT_FALSE(in->Compile());
    EXPECT_EQ(in->GetErrorMsg(), "Unknown script language \"Cobol\"");
}

TEST_F(InterpreterTest, ClearEmptiesTheScript)
{
    ASSERT_TRUE(in->Compile());
    in->Clear();
    EXPECT_FALSE(in->GetCompiled());
    EXPECT_EQ(in->GetScript()->Count(), 0);
}

TEST_F(InterpreterTest, VariablesAreDeclaredBeforeEveryCompile)
{
    auto *fs = dynamic_cast<TtvxFSInterpreter *>(in.get());
    // OnInitVariables declares Rate = 0.5, so A returns 0.5 * 10 = 5.0.
    fs->OnInitVariables = [](ItvInterpreter *i) { i->AddVariable("Rate", "Variant", Variant(0.5)); };
    SetScript({"procedure A(var Result: Variant);", "begin", "  Result := Rate * 10;", "end;", "", "begin", "",
               "end."});
    ASSERT_TRUE(in->Compile()) << in->GetErrorMsg().toStdString();
    EXPECT_EQ(CallGetValue(*in, "A"), Variant(5.0));
}

TEST_F(InterpreterTest, EnumFunctionsListsParameterlessVariantFunctions)
{
    // Only F is listed: G takes a parameter and H returns Integer.
    SetScript({"function F: Variant;", "begin", "  Result := 1;", "end;", "function G(X: Integer): Variant;",
               "begin", "  Result := X;", "end;", "function H: Integer;", "begin", "  Result := 1;", "end;", "",
               "begin", "", "end."});
    ASSERT_TRUE(in->Compile()) << in->GetErrorMsg().toStdString();
    TStringList names;
    dynamic_cast<TtvxFSInterpreter &>(*in).EnumFunctions(names);
    EXPECT_EQ(Lines(names), QStringList({"F"}));
}

TEST_F(InterpreterTest, GeneratedHandlersCompileAndRun)
{
    TtvxScriptStringList &script = *in->GetScript();
    // Margen gets a body that calls Twice on an Integer local V. The expected result of 0 shows
    // that V reads as zero.
    AddScriptProcedureWithBody(script, "PascalScript", tvxGetValue, "  Result := Twice(V);", "var\n  V: Integer;",
                               "Margen");
    AddScriptProcedure(script, "PascalScript", tvxGetValue2, "Detalle");
    ASSERT_TRUE(in->Compile()) << in->GetErrorMsg().toStdString() << "\n"
                               << script.Text().toStdString();
    EXPECT_EQ(CallGetValue(*in, "Margen"), Variant(0));
    EXPECT_NE(in->GetFunctionPointer("Detalle"), nullptr);
}

TEST_F(InterpreterTest, CommonScriptFromAnotherComponent)
{
    ScriptOwner cube;
    SetLines(cube.Common, {"function Triple(X: Variant): Variant;", "begin", "  Result := X * 3;", "end;", "",
                           "begin", "end."});
    owner.HasCommon = false;
    // The common script is now looked up on cube instead of owner, which reports none.
    static_cast<TtvxFSInterpreter &>(*in).CommonScriptOwner = [&cube]() -> TtvxComponent * { return &cube; };
    SetScript({"procedure A(var Result: Variant);", "begin", "  Result := Triple(2);", "end;", "", "begin", "", "end."});
    ASSERT_TRUE(in->Compile()) << in->GetErrorMsg().toStdString();
    EXPECT_EQ(CallGetValue(*in, "A"), Variant(6));
    // An edit to the other component's script is also seen: Triple(2) now gives 2 * 4 = 8.
    cube.Common.SetStrings(2, "  Result := X * 4;");
    ASSERT_TRUE(in->Compile());
    EXPECT_EQ(CallGetValue(*in, "A"), Variant(8));
}
