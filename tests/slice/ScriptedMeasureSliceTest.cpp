#include "SliceFixture.h"

#include "slice/tvxScriptTemplates.h"
#include "slice/tvxSliceScript.h"

#include "platform/script/Script.h"

#include <gtest/gtest.h>

namespace {

// A numeric slice field: one dictionary entry per record.
class TAmountField : public TtvxSliceField {
public:
    TAmountField(TtvxSlice *ASlice, QString AName, std::vector<double> AValues)
        : TtvxSliceField(ASlice), FName(std::move(AName)), FValues(std::move(AValues))
    {
    }
    QString FieldName() const override { return FName; }
    int UVCount() const override { return int(FValues.size()); }
    QString GetUVCaption(int v) const override { return VarToStr(GetUVValue(v)); }
    Variant GetUVValue(int v) const override { return Variant(FValues[size_t(v)]); }
    int GetUVIndexFromRec(int r) const override { return r; }

private:
    QString FName;
    std::vector<double> FValues;
};

const std::vector<double> kVentas = {10, 5, 3, 12, 7, 1.5, 4, 6, 9, 2, 8, 11};
const std::vector<double> kCosto = {4, 2, 1, 5, 3, 0.5, 1, 2, 6, 1, 5, 7};

class TScriptSalesSource : public TArraySource {
public:
    TScriptSalesSource() : TArraySource(twelveSalesRecords(), 12) {}
    void AddSliceFields(TtvxSlice *ASlice, TtvxSliceFields *AFields) override
    {
        TArraySource::AddSliceFields(ASlice, AFields);
        AFields->AddField(new TAmountField(ASlice, "Ventas", kVentas));
        AFields->AddField(new TAmountField(ASlice, "Costo", kCosto));
    }
};

struct ScriptedMeasureSliceTest : ::testing::Test {
    TScriptSalesSource Source;
    TtvxSlice Slice;
    TtvxMeasuresContainer *MC = nullptr;
    TtvxSliceScript *Script = nullptr;
    std::vector<std::pair<TtvxCalcScriptType, QString>> Errors;

    void SetUp() override
    {
        Slice.SetSource(&Source);
        MC = Slice.MeasuresContainer();
        Script = MC->SliceScript();
        Script->SetOnScriptError([this](TtvxCalcScriptType k, const QString &m) { Errors.push_back({k, m}); });
        Slice.BeginUpdate();
        Slice.YAxisContainer()->InsertFieldAtPos(F("Region"), 0);
        Slice.YAxisContainer()->InsertFieldAtPos(F("Product"), 1);
        Slice.XAxisContainer()->InsertFieldAtPos(F("Year"), 0);
        MC->AddMeasure(F("Ventas"), "Ventas", af_Sum);
        MC->AddMeasure(F("Costo"), "Costo", af_Sum);
        Slice.XAxisContainer()->AddMeasuresField();
        Slice.EndUpdate();
    }
    TtvxSliceField *F(const char *AName) { return Slice.GetSliceFieldByName(QString::fromLatin1(AName)); }

    // Every stored cell of measure AMeasure with the records behind it.
    template <class Proc>
    int ForEveryCell(int AMeasure, Proc AProc)
    {
        const TtvxMeasureCells &cells = MC->Cells();
        int n = 0;
        for (int b = -1; b < cells.BaseLevelCount(); ++b)
            for (int s = -1; s < cells.SecondLevelCount(); ++s)
                cells.ForEachCell(b, s, [&](qint32 i, qint32 j, qint32) {
                    std::vector<int> recs;
                    cells.ForEachDetailRecord(b, s, i, j, [&](int r) { recs.push_back(r); });
                    Variant v;
                    EXPECT_TRUE(cells.GetCell(b, s, i, j, AMeasure, v));
                    SCOPED_TRACE(testing::Message() << "pair " << b << "," << s << " cell " << i << "," << j);
                    AProc(v, recs);
                    ++n;
                });
        return n;
    }
};

} // namespace

TEST_F(ScriptedMeasureSliceTest, marginMeasureOnEveryPairOfLevels)
{
    const int m = Script->AddCalcMeasure(
        "Margen", "Margen %", af_Sum, "Margen", "",
        "  Result := (Measures['Ventas'].Value - Measures['Costo'].Value) / Measures['Ventas'].Value * 100;");
    ASSERT_EQ(m, 2);
    EXPECT_EQ(MC->GetMeasure(m)->AgrFunc(), af_Func);
    EXPECT_GE(FindScriptProcedure(*Script->Script(), "PascalScript", "Margen", tvxGetValue), 0);
    const int cells = ForEveryCell(m, [](const Variant &v, const std::vector<int> &recs) {
        double ventas = 0, costo = 0;
        for (int r : recs) {
            ventas += kVentas[size_t(r)];
            costo += kCosto[size_t(r)];
        }
        EXPECT_NEAR(v.AsDouble(), (ventas - costo) / ventas * 100, 1e-9);
    });
    EXPECT_GT(cells, 20);
    EXPECT_TRUE(Errors.empty()) << Errors[0].second.toStdString();
}

TEST_F(ScriptedMeasureSliceTest, filterByRegion)
{
    Slice.BeginUpdate();
    const int m = MC->AddMeasure(F("Ventas"), "VentasNorte", af_Sum);
    MC->GetMeasure(m)->SetFilterScriptFunction("SoloNorte");
    Script->AddCalculationScript(cst_MeasureFilter, "SoloNorte", "",
                                 "  Result := SliceFields['Region'].CurrentValue = 'North';");
    Slice.EndUpdate();
    ForEveryCell(m, [](const Variant &v, const std::vector<int> &recs) {
        const int north[] = {0, 3, 5, 8, 10};
        double expected = 0;
        bool any = false;
        for (int r : recs)
            if (std::find(std::begin(north), std::end(north), r) != std::end(north)) {
                expected += kVentas[size_t(r)];
                any = true;
            }
        if (any)
            EXPECT_NEAR(v.AsDouble(), expected, 1e-9);
        else
            EXPECT_TRUE(v.IsEmpty());
    });
    EXPECT_TRUE(Errors.empty());
}

TEST_F(ScriptedMeasureSliceTest, perRecordCounterWithFinal)
{
    const int m = Script->AddCalcMeasure("Conteo", "Conteo", af_FormulaDetail, "Conteo", "",
                                         "  if Final then Result := Result * 10\n"
                                         "  else if VarIsEmpty(Result) then Result := 1\n"
                                         "  else Result := Result + 1;");
    EXPECT_GE(FindScriptProcedure(*Script->Script(), "PascalScript", "Conteo", tvxGetValue2), 0);
    ForEveryCell(m, [](const Variant &v, const std::vector<int> &recs) {
        EXPECT_EQ(v, Variant(int(recs.size()) * 10));
    });
}

TEST_F(ScriptedMeasureSliceTest, runawayLoopReportedOnceAndTheSliceComputesAgain)
{
    Script->Interpreter().GetObject()->SetStepBudget(20000);
    Slice.BeginUpdate();
    const int m = MC->AddMeasure(F("Ventas"), "VentasBucle", af_Sum);
    MC->GetMeasure(m)->SetFilterScriptFunction("Bucle");
    Script->AddCalculationScript(cst_MeasureFilter, "Bucle", "", "  while True do Result := False;");
    Slice.EndUpdate();
    ASSERT_EQ(Errors.size(), 1u);
    EXPECT_EQ(Errors[0].first, cst_MeasureFilter);
    Variant v;
    ASSERT_TRUE(MC->Cells().GetCell(-1, -1, 0, 0, 0, v));
    EXPECT_DOUBLE_EQ(v.AsDouble(), 78.5); // the other measures are whole

    // Repaired, the next computation lets the records through.
    Errors.clear();
    TtvxScriptStringList &text = *Script->Script();
    const int line = FindScriptProcedure(text, "PascalScript", "Bucle", tvxGetValue);
    text.SetStrings(line + 2, "  Result := True;");
    Slice.BeginUpdate();
    MC->GetMeasure(m)->SetFilterScriptFunction("");
    MC->GetMeasure(m)->SetFilterScriptFunction("Bucle");
    Slice.EndUpdate();
    EXPECT_TRUE(Errors.empty());
    ASSERT_TRUE(MC->Cells().GetCell(-1, -1, 0, 0, m, v));
    EXPECT_DOUBLE_EQ(v.AsDouble(), 78.5);
}

TEST_F(ScriptedMeasureSliceTest, calculatedMeasuresFromCommandLineSpecs)
{
    TStringList text;
    text.SetText("procedure Doble(var Result: Variant);\nbegin\n  Result := Measures['Ventas'].Value * 2;\nend;\n\n"
                 "procedure Cuenta(var Result: Variant; const Final: Boolean);\nbegin\n"
                 "  if VarIsEmpty(Result) then Result := 1 else if not Final then Result := Result + 1;\nend;\n\n"
                 "begin\n\nend.");
    Script->SetScript(&text);
    const int doble = Script->AddCalcMeasureSpec("Ventas x2 = Doble");
    const int cuenta = Script->AddCalcMeasureSpec("Registros=Cuenta");
    EXPECT_EQ(MC->GetMeasure(doble)->Caption(), "Ventas x2");
    EXPECT_EQ(MC->GetMeasure(doble)->AgrFunc(), af_Func);
    EXPECT_EQ(MC->GetMeasure(cuenta)->AgrFunc(), af_FormulaDetail);
    EXPECT_EQ(Script->Script()->Text(), text.Text()); // nothing was added to the script
    Variant v;
    ASSERT_TRUE(MC->Cells().GetCell(-1, -1, 0, 0, doble, v));
    EXPECT_DOUBLE_EQ(v.AsDouble(), 157.0);
    ASSERT_TRUE(MC->Cells().GetCell(-1, -1, 0, 0, cuenta, v));
    EXPECT_EQ(v, Variant(12));
    EXPECT_THROW(Script->AddCalcMeasureSpec("Sin igual"), Exception);
    EXPECT_THROW(Script->AddCalcMeasureSpec("X=NoExiste"), Exception);
    EXPECT_TRUE(Errors.empty());
}
