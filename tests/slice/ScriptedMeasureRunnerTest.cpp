/*
 * Tests the script runner by itself, against a fixed in-memory slice and no cube or engine.
 * ZoneSlice answers the runner's queries: one measure "Ventas" whose cell value is the row index,
 * and one field "Zona" that alternates Norte and Sur by record. The fixture creates the runner
 * over that slice and records every error the runner reports. Each test loads kScript, or a broken
 * script, through the interpreter, calls BeginBuild, then evaluates named procedures through Calc,
 * CalcDetail or Filter. The tests check the returned values and how often errors are reported per
 * build.
 */
#include "slice/tvxScriptRunner.h"

#include "platform/script/Script.h"

#include <gtest/gtest.h>

namespace {

// Records 0..5 with a zone each; one measure "Ventas" whose cell value is the row index.
class ZoneSlice : public TtvxScriptSliceAccess {
public:
    int PageFieldCount() const override { return 0; }
    int AxisLevelCount(bool) const override { return 1; }
    QString DimensionName(const TtvxScriptDimensionRef &) const override { return "Zona"; }
    QString DimensionCaption(const TtvxScriptDimensionRef &) const override { return "Zona"; }
    bool DimensionHasGroup(const TtvxScriptDimensionRef &) const override { return false; }
    Variant AxisNodeValue(bool, int, int AIndex, int, bool) const override { return Variant(AIndex); }
    int MeasureCount() const override { return 1; }
    QString MeasureName(int) const override { return "Ventas"; }
    QString MeasureCaption(int) const override { return "Ventas"; }
    // The value is the position's FIndexInYLevel, so Doble returns 2 * i for row i.
    Variant CellValue(int, const TCommonScriptItems &p) const override { return Variant(p.FIndexInYLevel); }
    QString CellCaption(int m, const TCommonScriptItems &p) const override { return VarToStr(CellValue(m, p)); }
    Variant OffsetValue(int, const TCommonScriptItems &, int, int, int, int) const override { return {}; }
    Variant SiblingValue(int, const TCommonScriptItems &, bool, const Variant &) const override { return {}; }
    Variant PathValue(int, const TCommonScriptItems &, bool, const std::vector<Variant> &) const override { return {}; }
    Variant TotalValueForDims(int, const TCommonScriptItems &, const QStringList &) const override { return {}; }
    int RecordCount(const TCommonScriptItems &) const override { return 0; }
    Variant DetailValue(const TCommonScriptItems &, int, const QString &) const override { return {}; }
    int SliceFieldCount() const override { return 1; }
    QString SliceFieldName(int) const override { return "Zona"; }
    QString SliceFieldCaption(int) const override { return "Zona"; }
    // A negative record gives Empty; otherwise records 0, 3, 6, … (multiples of 3) are Norte and
    // all others Sur.
    Variant SliceFieldValue(int, int ARecord, bool) const override
    {
        if (ARecord < 0)
            return {};
        return Variant(ARecord % 3 == 0 ? QStringLiteral("Norte") : QStringLiteral("Sur"));
    }
    int SliceFieldFilterCount(int) const override { return 0; }
};

class Owner : public TtvxComponent {};

class ScriptedMeasureRunnerTest : public ::testing::Test {
protected:
    // slice and owner are declared before runner, so they are constructed before the runner
    // receives their addresses and destroyed after it.
    ScriptedMeasureRunnerTest() : runner(&owner, &slice)
    {
        runner.OnScriptError = [this](TtvxCalcScriptType k, const QString &m) { errors.push_back({k, m}); };
        // Every position the tests pass is on Y level 0; only FIndexInYLevel changes between
        // calls.
        pos.FYLevel = 0;
    }

    // Loads the text into the interpreter only; compilation happens at the next BeginBuild.
    void SetScript(const QString &text)
    {
        TStringList l;
        l.SetText(text);
        runner.Interpreter().SetScript(&l);
    }

    ZoneSlice slice;
    Owner owner;
    TtvxScriptRunner runner;
    TCommonScriptItems pos{nullptr};
    std::vector<std::pair<TtvxCalcScriptType, QString>> errors;
};

// Doble, Bucle (endless loop), Falla (unknown measure), Norte (filter), Texto (a non-boolean
// filter result) and Contador (per-record with Final) share one script.
const char *const kScript = R"(procedure Doble(var Result: Variant);
begin
  Result := Measures['Ventas'].Value * 2;
end;

procedure Bucle(var Result: Variant);
begin
  while True do Result := 1;
end;

procedure Falla(var Result: Variant);
begin
  Result := Measures['Nada'].Value;
end;

procedure Norte(var Result: Variant);
begin
  Result := SliceFields['Zona'].CurrentValue = 'Norte';
end;

procedure Texto(var Result: Variant);
begin
  Result := 'sí';
end;

procedure Contador(var Result: Variant; const Final: Boolean);
begin
  if Final then
    Result := IntToStr(Result) + '/' + IntToStr(CustomObject.Value)
  else
  begin
    if VarIsEmpty(Result) then Result := 0;
    Result := Result + 1;
    if SliceFields['Zona'].CurrentValue = 'Norte' then
      CustomObject.Value := CustomObject.Value + 1;
  end;
end;

begin

end.)";

} // namespace

TEST_F(ScriptedMeasureRunnerTest, CalculatedCells)
{
    SetScript(kScript);
    // BeginBuild compiles the loaded script; on failure the interpreter's message is printed.
    ASSERT_TRUE(runner.BeginBuild()) << runner.Interpreter().GetErrorMsg().toStdString();
    TtvxScriptScope scope(cst_MeasureFormula, "Doble");
    for (int i = 0; i < 4; ++i) {
        pos.FIndexInYLevel = i;
        EXPECT_EQ(runner.Calc(scope, pos), Variant(2 * i));
    }
    TtvxScriptScope missing(cst_MeasureFormula, "NoExiste");
    // A procedure name that is not in the script yields Empty and is not reported as an error.
    EXPECT_TRUE(runner.Calc(missing, pos).IsEmpty());
    EXPECT_TRUE(errors.empty());
}

TEST_F(ScriptedMeasureRunnerTest, FailingScopesAreReportedOncePerBuild)
{
    SetScript(kScript);
    // The step limit stops Bucle's endless loop, and the runner reports it with a message
    // containing "stopped".
    runner.Interpreter().GetObject()->SetStepBudget(20000);
    TtvxScriptScope loop(cst_MeasureFormula, "Bucle"), nil(cst_MeasureFormulaDetail, "Falla"),
        good(cst_MeasureFormula, "Doble");
    for (int build = 1; build <= 2; ++build) {
        ASSERT_TRUE(runner.BeginBuild());
        qintptr custom = 0;
        for (int i = 0; i < 5; ++i) {
            pos.FIndexInYLevel = i;
            EXPECT_TRUE(runner.Calc(loop, pos).IsEmpty());
            // The arguments are the running value, Final = false, the record index and the custom
            // value passed by reference.
            EXPECT_TRUE(runner.CalcDetail(nil, pos, Variant(1), false, i, custom).IsEmpty());
            EXPECT_EQ(runner.Calc(good, pos), Variant(2 * i)); // the slice goes on computing
        }
        // Five calls to each failing scope add only two errors per build: one for the loop and one
        // for Falla. A new BeginBuild allows each to be reported once more.
        ASSERT_EQ(errors.size(), size_t(2 * build));
        EXPECT_EQ(errors[size_t(2 * build - 2)].first, cst_MeasureFormula);
        EXPECT_TRUE(errors[size_t(2 * build - 2)].second.contains("stopped")) << errors.back().second.toStdString();
        EXPECT_EQ(errors[size_t(2 * build - 1)].first, cst_MeasureFormulaDetail);
    }
}

TEST_F(ScriptedMeasureRunnerTest, AScriptThatDoesNotCompileIsReportedOnce)
{
    SetScript("procedure Doble(var Result: Variant);\nbegin\n  Result := ;\nend;\n\nbegin\nend.");
    EXPECT_FALSE(runner.BeginBuild());
    TtvxScriptScope a(cst_MeasureFormula, "Doble"), b(cst_MeasureFilter, "Norte");
    EXPECT_TRUE(runner.Calc(a, pos).IsEmpty());
    EXPECT_TRUE(runner.Calc(a, pos).IsEmpty());
    // A filter under a script that did not compile lets no record through.
    EXPECT_FALSE(runner.Filter(b, 0));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].second.contains("line 3")) << errors[0].second.toStdString();

    SetScript(kScript);
    ASSERT_TRUE(runner.BeginBuild());
    pos.FIndexInYLevel = 5;
    // After a successful rebuild, row 5 gives 5 * 2 = 10 and no further error is added.
    EXPECT_EQ(runner.Calc(a, pos), Variant(10));
    EXPECT_EQ(errors.size(), 1u);
}

TEST_F(ScriptedMeasureRunnerTest, FilterByTheCurrentRecord)
{
    SetScript(kScript);
    ASSERT_TRUE(runner.BeginBuild());
    TtvxScriptScope norte(cst_MeasureFilter, "Norte");
    std::vector<int> passed;
    for (int r = 0; r < 7; ++r)
        if (runner.Filter(norte, r))
            passed.push_back(r);
    // Of records 0 to 6, only the multiples of 3 are Norte.
    EXPECT_EQ(passed, std::vector<int>({0, 3, 6}));
    TtvxScriptScope none(cst_MeasureFilter, "NoExiste");
    EXPECT_FALSE(runner.Filter(none, 0));
    EXPECT_TRUE(errors.empty());
}

TEST_F(ScriptedMeasureRunnerTest, PerRecordFormulaWithFinalAndCustomObject)
{
    SetScript(kScript);
    ASSERT_TRUE(runner.BeginBuild());
    TtvxScriptScope counter(cst_MeasureFormulaDetail, "Contador");
    Variant value;
    qintptr custom = 0;
    for (int r = 0; r < 7; ++r)
        value = runner.CalcDetail(counter, pos, value, false, r, custom);
    EXPECT_EQ(value, Variant(7));
    // custom returns as 3 because the script increments CustomObject.Value for Norte records 0, 3
    // and 6.
    EXPECT_EQ(custom, 3);
    value = runner.CalcDetail(counter, pos, value, true, -1, custom);
    // The call with Final = true turns count and custom into the text "7/3".
    EXPECT_EQ(value, Variant("7/3"));
    EXPECT_TRUE(errors.empty());
}

TEST_F(ScriptedMeasureRunnerTest, AFilterResultThatIsNoBooleanIsReported)
{
    SetScript(kScript);
    runner.Interpreter().GetObject()->SetStepBudget(20000);
    ASSERT_TRUE(runner.BeginBuild());
    TtvxScriptScope loop(cst_MeasureFormula, "Bucle"), text(cst_MeasureFilter, "Texto");
    EXPECT_TRUE(runner.Calc(loop, pos).IsEmpty());
    // The text result 'sí' is not a boolean, so the filter rejects the record; the second call
    // adds no further error.
    EXPECT_FALSE(runner.Filter(text, 0));
    EXPECT_FALSE(runner.Filter(text, 1));
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[1].first, cst_MeasureFilter);
    // The second error comes from the non-boolean result, so its message must not contain the
    // step-limit's "stopped".
    EXPECT_FALSE(errors[1].second.contains("stopped")) << errors[1].second.toStdString();
}
