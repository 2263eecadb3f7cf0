/*
 * Tests calculated measures, script filters and formula totals on a slice built over a
 * twelve-record array source. The source adds numeric Ventas and Costo fields with one value per
 * record, a fiscal-year field with numeric values and text captions, and an ungrouped product
 * field. SetUp lays out Region and Product on rows, Year and the measures on columns, with Ventas
 * and Costo as summed measures. The helpers enumerate stored cells, map base and second levels to
 * X and Y, and read values through the slice or straight from the cell store. Each test compares
 * those values with sums recomputed from the kVentas and kCosto tables. A parameterised suite runs
 * the same handlers in four script languages.
 */
#include "SliceFixture.h"
#include "SliceLayoutBuilder.h"

#include "slice/tvxScriptTemplates.h"
#include "slice/tvxSliceScript.h"

#include "engine/tvxDefaultSettings.h"
#include "engine/tvxFormats.h"
#include "platform/rtl/Format.h"
#include "platform/script/Script.h"

#include "ScriptInFourLanguages.h"

#include <gtest/gtest.h>

namespace {

// A numeric slice field: one dictionary entry per record.
class TAmountField : public TtvxSliceField {
public:
    // Each record has its own dictionary entry, so value index v equals the record number and
    // holds AValues[v].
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

// A year field whose values are numbers and whose captions are texts.
class TFiscalYearField : public TtvxSliceField {
public:
    explicit TFiscalYearField(TtvxSlice *ASlice) : TtvxSliceField(ASlice) {}
    QString FieldName() const override { return QStringLiteral("Anio"); }
    int UVCount() const override { return 2; }
    // Value index v gives the number 2020 + v but the caption "FY" followed by that year, so
    // scripts can tell Value and CurrentCaption apart.
    QString GetUVCaption(int v) const override { return QStringLiteral("FY%1").arg(2020 + v); }
    Variant GetUVValue(int v) const override { return Variant(2020 + v); }
    int GetUVIndexFromRec(int r) const override { return kYearOf[size_t(r)]; }

    // The year index of each of the twelve records.
    static constexpr int kYearOf[12] = {0, 1, 0, 1, 0, 0, 1, 1, 1, 0, 0, 1};
};

// Shorthand for the year index of a record, used when comparing columns.
int kYear(int ARecord)
{
    return TFiscalYearField::kYearOf[size_t(ARecord)];
}

// The product column without its groups.
const std::vector<int> kProductOf = {0, 2, 0, 3, 0, 2, 3, 1, 0, 2, 1, 2};
const std::vector<int> kRegionOf = {1, 2, 0, 1, 2, 1, 0, 2, 1, 2, 1, 0};

// Ventas over all twelve records totals 78.5; Costo below totals 37.5.
const std::vector<double> kVentas = {10, 5, 3, 12, 7, 1.5, 4, 6, 9, 2, 8, 11};
const std::vector<double> kCosto = {4, 2, 1, 5, 3, 0.5, 1, 2, 6, 1, 5, 7};

class TScriptSalesSource : public TArraySource {
public:
    TScriptSalesSource() : TArraySource(twelveSalesRecords(), 12) {}
    // The base fields are kept, and the four added fields are reached by name through F().
    void AddSliceFields(TtvxSlice *ASlice, TtvxSliceFields *AFields) override
    {
        TArraySource::AddSliceFields(ASlice, AFields);
        AFields->AddField(std::make_unique<TAmountField>(ASlice, "Ventas", kVentas));
        AFields->AddField(std::make_unique<TAmountField>(ASlice, "Costo", kCosto));
        AFields->AddField(std::make_unique<TFiscalYearField>(ASlice));
        AFields->AddField(std::make_unique<TArrayField>(ASlice, "Prod", QStringList{"Apple", "Kiwi", "Pear", "Plum"}, kProductOf));
    }
};

// TFieldByName supplies F(), which looks up a slice field by its name.
struct ScriptedMeasureSliceTest : ::testing::Test, TFieldByName<ScriptedMeasureSliceTest> {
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
        // The measures field is placed on the column axis after Year.
        Slice.XAxisContainer()->AddMeasuresField();
        Slice.EndUpdate();
    }

    // Every stored cell of measure AMeasure with the records behind it.
    template <class Proc>
    int ForEveryCell(int AMeasure, Proc AProc)
    {
        const TtvxMeasureCells &cells = MC->Cells();
        int n = 0;
        // Levels start at -1 so the total levels are visited; the count returned lets a test check
        // that the walk was not empty.
        for (int b = -1; b < cells.BaseLevelCount(); ++b)
            for (int s = -1; s < cells.SecondLevelCount(); ++s)
                cells.ForEachCell(b, s, [&](qint32 i, qint32 j, qint32) {
                    std::vector<int> recs;
                    cells.ForEachDetailRecord(b, s, i, j, [&](int r) { recs.push_back(r); });
                    Variant v;
                    // Expects the store to hold every cell it enumerates for this measure as well.
                    EXPECT_TRUE(cells.GetCell(b, s, i, j, AMeasure, v));
                    SCOPED_TRACE(testing::Message() << "pair " << b << "," << s << " cell " << i << "," << j);
                    AProc(v, recs);
                    ++n;
                });
        return n;
    }

    // Every stored cell in column and row coordinates, with the records behind it.
    struct Cell {
        int XLevel, YLevel;
        qint32 XIndex, YIndex;
        std::vector<int> Records;
    };
    std::vector<Cell> StoredCells()
    {
        const TtvxMeasureCells &cells = MC->Cells();
        // The store keys cells by base and second axis, so the coordinates are swapped whenever
        // the base axis is not X.
        const bool baseIsX = MC->BaseAxisIsX();
        std::vector<Cell> out;
        for (int b = -1; b < cells.BaseLevelCount(); ++b)
            for (int s = -1; s < cells.SecondLevelCount(); ++s)
                cells.ForEachCell(b, s, [&](qint32 i, qint32 j, qint32) {
                    Cell c{baseIsX ? b : s, baseIsX ? s : b, baseIsX ? i : j, baseIsX ? j : i, {}};
                    cells.ForEachDetailRecord(b, s, i, j, [&](int r) { c.Records.push_back(r); });
                    out.push_back(c);
                });
        return out;
    }
    // Reads through the slice's public accessor; a total index of -1 means the plain cell, and 0
    // or more selects an additional total on that axis.
    Variant ValueAt(const Cell &c, int AMeasure, qint16 AXTotal = -1, qint16 AYTotal = -1) const
    {
        return Slice.GetMeasureValueXY(qint16(c.XLevel), qint16(c.YLevel), c.XIndex, c.YIndex, qint16(AMeasure),
                                       AXTotal, AYTotal);
    }
    // The same read straight from the cell store (Empty for a cell the store does not have).
    Variant StoredAt(const Cell &c, int AMeasure, int AYTotal = -1) const
    {
        const TtvxMeasureCells &cells = MC->Cells();
        const bool baseIsX = MC->BaseAxisIsX();
        const int b = baseIsX ? c.XLevel : c.YLevel, s = baseIsX ? c.YLevel : c.XLevel;
        const qint32 i = baseIsX ? c.XIndex : c.YIndex, j = baseIsX ? c.YIndex : c.XIndex;
        Variant v;
        if (AYTotal < 0)
            cells.GetCell(b, s, i, j, AMeasure, v);
        else if (baseIsX)
            cells.GetSecondAdditionalTotalCell(b, s, i, j, AMeasure, AYTotal, v);
        else
            cells.GetBaseAdditionalTotalCell(b, s, i, j, AMeasure, AYTotal, v);
        return v;
    }
    // Adds the column's values over the given records; for example records {0, 2} of kVentas give
    // 10 + 3 = 13.
    static double Sum(const std::vector<double> &AColumn, const std::vector<int> &ARecords)
    {
        double s = 0;
        for (int r : ARecords)
            s += AColumn[size_t(r)];
        return s;
    }
};

} // namespace

TEST_F(ScriptedMeasureSliceTest, MarginMeasureOnEveryPairOfLevels)
{
    // Requested with af_Sum, but the assertions below show a scripted measure is stored as
    // af_Func.
    const int m = Script->AddCalcMeasure(
        "Margen", "Margen %", af_Sum, "Margen", "",
        "  Result := (Measures['Ventas'].Value - Measures['Costo'].Value) / Measures['Ventas'].Value * 100;");
    // Index 2, because Ventas and Costo already occupy 0 and 1.
    ASSERT_EQ(m, 2);
    EXPECT_EQ(MC->GetMeasure(m)->AgrFunc(), af_Func);
    // The generated procedure must be in the slice script with the plain tvxGetValue signature.
    EXPECT_GE(FindScriptProcedure(*Script->Script(), "PascalScript", "Margen", tvxGetValue), 0);
    const int cells = ForEveryCell(m, [](const Variant &v, const std::vector<int> &recs) {
        double ventas = 0, costo = 0;
        for (int r : recs) {
            ventas += kVentas[size_t(r)];
            costo += kCosto[size_t(r)];
        }
        // Computed on each cell's summed Ventas and Costo, not averaged per record; for the grand
        // total that is (78.5 - 37.5) / 78.5 * 100.
        EXPECT_NEAR(v.AsDouble(), (ventas - costo) / ventas * 100, 1e-9);
    });
    EXPECT_GT(cells, 20);
    EXPECT_TRUE(Errors.empty()) << Errors[0].second.toStdString();
}

TEST_F(ScriptedMeasureSliceTest, FilterByRegion)
{
    Slice.BeginUpdate();
    const int m = MC->AddMeasure(F("Ventas"), "VentasNorte", af_Sum);
    MC->GetMeasure(m)->SetFilterScriptFunction("SoloNorte");
    Script->AddCalculationScript(cst_MeasureFilter, "SoloNorte", "",
                                 "  Result := SliceFields['Region'].CurrentValue = 'North';");
    Slice.EndUpdate();
    ForEveryCell(m, [](const Variant &v, const std::vector<int> &recs) {
        // Records 0, 3, 5, 8 and 10 are the North ones; a cell with none of them must be empty.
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

TEST_F(ScriptedMeasureSliceTest, PerRecordCounterWithFinal)
{
    // Empty becomes 1, each further record adds 1, and the Final call multiplies by 10, so a cell
    // with n records shows n * 10.
    const int m = Script->AddCalcMeasure("Conteo", "Conteo", af_FormulaDetail, "Conteo", "",
                                         "  if Final then Result := Result * 10\n"
                                         "  else if VarIsEmpty(Result) then Result := 1\n"
                                         "  else Result := Result + 1;");
    // A per-record measure gets the tvxGetValue2 procedure form, which takes the Final flag.
    EXPECT_GE(FindScriptProcedure(*Script->Script(), "PascalScript", "Conteo", tvxGetValue2), 0);
    ForEveryCell(m, [](const Variant &v, const std::vector<int> &recs) {
        EXPECT_EQ(v, Variant(int(recs.size()) * 10));
    });
}

TEST_F(ScriptedMeasureSliceTest, RunawayLoopReportedOnceAndTheSliceComputesAgain)
{
    // Limits the interpreter's steps so the endless filter below is stopped instead of hanging the
    // computation.
    Script->Interpreter().GetObject()->SetStepBudget(20000);
    Slice.BeginUpdate();
    const int m = MC->AddMeasure(F("Ventas"), "VentasBucle", af_Sum);
    MC->GetMeasure(m)->SetFilterScriptFunction("Bucle");
    Script->AddCalculationScript(cst_MeasureFilter, "Bucle", "", "  while True do Result := False;");
    Slice.EndUpdate();
    // The filter runs for many records but is reported once.
    ASSERT_EQ(Errors.size(), 1u);
    EXPECT_EQ(Errors[0].first, cst_MeasureFilter);
    Variant v;
    ASSERT_TRUE(MC->Cells().GetCell(-1, -1, 0, 0, 0, v));
    // Measure 0 is the plain Ventas, whose grand total is all twelve records: 78.5.
    EXPECT_DOUBLE_EQ(v.AsDouble(), 78.5); // the other measures are whole

    // Repaired, the next computation lets the records through.
    Errors.clear();
    TtvxScriptStringList &text = *Script->Script();
    const int line = FindScriptProcedure(text, "PascalScript", "Bucle", tvxGetValue);
    text.SetStrings(line + 2, "  Result := True;");
    Slice.BeginUpdate();
    // Clearing and setting the filter name again inside an update makes the next computation run
    // the edited procedure.
    MC->GetMeasure(m)->SetFilterScriptFunction("");
    MC->GetMeasure(m)->SetFilterScriptFunction("Bucle");
    Slice.EndUpdate();
    EXPECT_TRUE(Errors.empty());
    ASSERT_TRUE(MC->Cells().GetCell(-1, -1, 0, 0, m, v));
    // With every record passing, the filtered measure equals the full Ventas total.
    EXPECT_DOUBLE_EQ(v.AsDouble(), 78.5);
}

TEST_F(ScriptedMeasureSliceTest, CalculatedMeasuresFromCommandLineSpecs)
{
    TStringList text;
    text.SetText("procedure Doble(var Result: Variant);\nbegin\n  Result := Measures['Ventas'].Value * 2;\nend;\n\n"
                 "procedure Cuenta(var Result: Variant; const Final: Boolean);\nbegin\n"
                 "  if VarIsEmpty(Result) then Result := 1 else if not Final then Result := Result + 1;\nend;\n\n"
                 "begin\n\nend.");
    Script->SetScript(&text);
    // The text to the left of '=' becomes the caption, trimmed of spaces, and the right side names
    // an existing procedure.
    const int doble = Script->AddCalcMeasureFromText("Ventas x2 = Doble");
    const int cuenta = Script->AddCalcMeasureFromText("Registros=Cuenta");
    EXPECT_EQ(MC->GetMeasure(doble)->Caption(), "Ventas x2");
    EXPECT_EQ(MC->GetMeasure(doble)->AgrFunc(), af_Func);
    // Cuenta takes a Final parameter, so the spec makes it a per-record measure.
    EXPECT_EQ(MC->GetMeasure(cuenta)->AgrFunc(), af_FormulaDetail);
    EXPECT_EQ(Script->Script()->Text(), text.Text()); // nothing was added to the script
    Variant v;
    ASSERT_TRUE(MC->Cells().GetCell(-1, -1, 0, 0, doble, v));
    // Doble's grand total is 2 * 78.5 = 157.
    EXPECT_DOUBLE_EQ(v.AsDouble(), 157.0);
    ASSERT_TRUE(MC->Cells().GetCell(-1, -1, 0, 0, cuenta, v));
    // Cuenta starts at 1, adds 1 per further record and leaves the value unchanged on Final, so
    // all twelve records give 12.
    EXPECT_EQ(v, Variant(12));
    // A spec without '=' and a spec naming a missing procedure both throw.
    EXPECT_THROW(Script->AddCalcMeasureFromText("Sin igual"), Exception);
    EXPECT_THROW(Script->AddCalcMeasureFromText("X=NoExiste"), Exception);
    EXPECT_TRUE(Errors.empty());
}

// A dimension reads its node's value (a number here) and its header caption;
// a measure's text is the cell's text in the measure's display format.
TEST_F(ScriptedMeasureSliceTest, DimensionValuesAndFormattedMeasureTexts)
{
    Slice.BeginUpdate();
    // Anio goes to position 0 of the column axis, ahead of Year.
    Slice.XAxisContainer()->InsertFieldAtPos(F("Anio"), 0);
    MC->GetMeasure(0)->DisplayFormat()->TypeFormat()->SetKind(fkNumeric);
    MC->GetMeasure(0)->DisplayFormat()->TypeFormat()->SetFormatStr("%2.2n");
    Slice.EndUpdate();
    const int m = Script->AddCalcMeasure("Lectura", "Lectura", af_Func, "Lectura", "",
                                         "  if VarIsEmpty(Dimensions['Anio'].Value) then Result := 'total'\n"
                                         "  else Result := VarToStr(Dimensions['Anio'].Value + 1) + '|' +\n"
                                         "    Dimensions['Anio'].CurrentCaption;\n"
                                         "  Result := Result + '|' + Measures['Ventas'].CurrentCaption;");
    ASSERT_TRUE(Errors.empty()) << Errors[0].second.toStdString();
    int years = 0;
    for (const Cell &c : StoredCells()) {
        SCOPED_TRACE(testing::Message() << "cell " << c.XLevel << "," << c.YLevel << " " << c.XIndex << "," << c.YIndex);
        // The expected text is Ventas summed over the cell's records, formatted with measure 0's
        // two-decimal format.
        const QString text = MC->GetMeasure(0)->DisplayFormat()->FormatData(Variant(Sum(kVentas, c.Records)));
        ASSERT_TRUE(text.contains('.')) << text.toStdString(); // two decimals, not the plain value
        // At the column total the Anio dimension has no value, so the script writes "total".
        if (c.XLevel < 0) {
            EXPECT_EQ(VarToStr(ValueAt(c, m)), "total|" + text);
            continue;
        }
        // The cell's first record gives its year; e.g. record 1 has year index 1, giving
        // "2022|FY2021|" followed by the text.
        const int year = 2020 + TFiscalYearField::kYearOf[size_t(c.Records[0])];
        EXPECT_EQ(VarToStr(ValueAt(c, m)), QStringLiteral("%1|FY%2|").arg(year + 1).arg(year) + text);
        ++years;
    }
    EXPECT_GT(years, 10);
}

// Offsets counted at another level: from a product row, the same product in
// the next region in display order (descending: South, North, the null
// region), the column kept.
TEST_F(ScriptedMeasureSliceTest, RowOffsetCountedAtTheRegionLevel)
{
    Slice.BeginUpdate();
    // Removes Product and puts the ungrouped Prod in its place, so the rows have exactly two
    // levels.
    Slice.YAxisContainer()->DeleteField(1); // Product, whose groups would add a level
    Slice.YAxisContainer()->InsertFieldAtPos(F("Prod"), 1);
    Slice.YAxisContainer()->Fields()->GetItem(0)->SetSortDirection(tvsd_Desc);
    Slice.EndUpdate();
    // The script reads Ventas one row further on, counted at the region level while keeping the
    // current column.
    const int m = Script->AddCalcMeasure("Siguiente", "Siguiente", af_Func, "Siguiente", "",
                                         "  Result := Measures['Ventas'].ColRowOffsetValueWLevel[0, 1, "
                                         "Dimensions.XLevel, 0];");
    ASSERT_TRUE(Errors.empty()) << Errors[0].second.toStdString();
    int found = 0, missing = 0;
    for (const Cell &c : StoredCells()) {
        if (c.YLevel != 1)
            continue;
        SCOPED_TRACE(testing::Message() << "cell " << c.XLevel << "," << c.XIndex << " row " << c.YIndex);
        const int r0 = c.Records[0];
        std::vector<int> next; // the next region's records of this product and column
        for (int r = 0; r < 12; ++r)
            if (kRegionOf[size_t(r)] == kRegionOf[size_t(r0)] - 1 && kProductOf[size_t(r)] == kProductOf[size_t(r0)]
                && (c.XLevel < 0 || kYear(r) == kYear(r0)))
                next.push_back(r);
        const Variant v = ValueAt(c, m);
        if (next.empty()) {
            // When no such records exist, or there is no next region, the offset read must give
            // Empty.
            EXPECT_TRUE(v.IsEmpty()) << VarToStr(v).toStdString();
            ++missing;
        } else {
            EXPECT_NEAR(v.AsDouble(), Sum(kVentas, next), 1e-9);
            ++found;
        }
    }
    // Both branches must be exercised several times.
    EXPECT_GT(found, 3);
    EXPECT_GT(missing, 3);
}

// The row axis's formula additional grand total runs the axis's own procedure
// for every column.
TEST_F(ScriptedMeasureSliceTest, FormulaAdditionalGrandTotal)
{
    Slice.BeginUpdate();
    Script->AddCalculationScript(cst_MeasureFormula, "MargenTotal", "",
                                 "  Result := Measures[Measures.CurrentMeasureName].Value - Measures['Costo'].Value;");
    Slice.YAxisContainer()->SetAdditionalGrandTotalFunctions({af_Func});
    Slice.YAxisContainer()->SetAdditionalGrandTotalScriptFunction("MargenTotal");
    Slice.EndUpdate();
    ASSERT_TRUE(Errors.empty()) << Errors[0].second.toStdString();
    int checked = 0;
    for (const Cell &c : StoredCells()) {
        if (c.YLevel != -1)
            continue;
        SCOPED_TRACE(testing::Message() << "column " << c.XLevel << "," << c.XIndex);
        const double ventas = Sum(kVentas, c.Records), costo = Sum(kCosto, c.Records);
        // Total index 0 selects the first additional grand total on the row axis, the af_Func one.
        EXPECT_NEAR(ValueAt(c, 0, -1, 0).AsDouble(), ventas - costo, 1e-9);
        EXPECT_NEAR(ValueAt(c, 1, -1, 0).AsDouble(), 0.0, 1e-9);
        ++checked;
    }
    EXPECT_EQ(checked, 3); // the columns' grand total and two years
}

// A per-record formula's additional total meets the cell's records through the formula too.
TEST_F(ScriptedMeasureSliceTest, PerRecordFormulaAdditionalTotal)
{
    Slice.BeginUpdate();
    // Region's first additional total uses the per-record formula, so the calculated measure's own
    // procedure supplies its value.
    Slice.YAxisContainer()->Fields()->GetItem(0)->SetAdditionalTotalFunctions({af_FormulaDetail});
    Slice.EndUpdate();
    const int m = Script->AddCalcMeasure("Conteo", "Conteo", af_FormulaDetail, "Conteo", "",
                                         "  if Final then Result := Result * 10\n"
                                         "  else if VarIsEmpty(Result) then Result := 1\n"
                                         "  else Result := Result + 1;");
    int checked = 0;
    for (const Cell &c : StoredCells()) {
        if (c.YLevel != 0)
            continue;
        SCOPED_TRACE(testing::Message() << "cell " << c.XLevel << "," << c.XIndex << " region " << c.YIndex);
        // The additional total runs the counter over the region's records as well, giving records
        // * 10.
        EXPECT_EQ(ValueAt(c, m, -1, 0), Variant(int(c.Records.size()) * 10));
        ++checked;
    }
    EXPECT_GT(checked, 5);
    EXPECT_TRUE(Errors.empty());
}

// A calculated measure that computes all cells is evaluated for every node
// combination, its formula additional totals too; a calculated measure beside
// it still meets only the cells that hold records.
TEST_F(ScriptedMeasureSliceTest, CalcAllCellsOnEveryCombination)
{
    Slice.BeginUpdate();
    Slice.YAxisContainer()->DeleteField(1);
    Slice.YAxisContainer()->InsertFieldAtPos(F("Prod"), 1);
    TtvxAxisField *region = Slice.YAxisContainer()->Fields()->GetItem(0);
    region->SetAdditionalTotalFunctions({af_Func});
    region->SetAdditionalTotalScriptFunction("Mismo");
    Script->AddCalculationScript(cst_MeasureFormula, "Mismo", "",
                                 "  Result := Measures[Measures.CurrentMeasureName].Value;");
    const int todas = Script->AddCalcMeasure("Todas", "Todas", af_Func, "Todas", "",
                                             "  if VarIsEmpty(Measures['Ventas'].Value) then Result := -1\n"
                                             "  else Result := Measures['Ventas'].Value;");
    // Only Todas is set to compute every cell; Margen beside it keeps the default.
    MC->GetMeasure(todas)->SetCalcAllCells(true);
    const int margen = Script->AddCalcMeasure(
        "Margen", "Margen", af_Func, "Margen", "",
        "  Result := (Measures['Ventas'].Value - Measures['Costo'].Value) / Measures['Ventas'].Value * 100;");
    Slice.EndUpdate();
    ASSERT_TRUE(Errors.empty()) << Errors[0].second.toStdString();

    const TtvxAxisContainer *x = Slice.XAxisContainer(), *y = Slice.YAxisContainer();
    int without = 0, additional = 0;
    // Walks every node pair of both axes, including cells the store never filled from records.
    for (int xl = -1; xl < x->LevelCount(); ++xl)
        for (int yl = -1; yl < y->LevelCount(); ++yl)
            for (qint32 xi = 0; xi < x->AxisTreeLevel(xl).Count(); ++xi)
                for (qint32 yi = 0; yi < y->AxisTreeLevel(yl).Count(); ++yi) {
                    SCOPED_TRACE(testing::Message() << "cell " << xl << "," << yl << " " << xi << "," << yi);
                    const Cell c{xl, yl, xi, yi, {}};
                    const Variant ventas = StoredAt(c, 0);
                    const bool records = !ventas.IsEmpty();
                    // A stored Ventas value marks a cell with records; Todas copies it there and
                    // gives -1 everywhere else.
                    EXPECT_EQ(StoredAt(c, todas), records ? ventas : Variant(-1));
                    EXPECT_EQ(ValueAt(c, todas), StoredAt(c, todas)); // the slice reads them too
                    // Margen stays empty exactly where there are no records.
                    EXPECT_EQ(StoredAt(c, margen).IsEmpty(), !records);
                    without += records ? 0 : 1;
                    // At the region level, the additional total (index 0, running Mismo) is
                    // checked for both Todas and Ventas.
                    if (yl == 0) {
                        EXPECT_EQ(StoredAt(c, todas, 0), records ? ventas : Variant(-1));
                        EXPECT_EQ(StoredAt(c, 0, 0), ventas);
                        ++additional;
                    }
                }
    EXPECT_GT(without, 5);
    EXPECT_EQ(additional, 9); // three regions by the columns' total and two years
}

// With every record filtered out, a measure that computes all cells is still evaluated.
TEST_F(ScriptedMeasureSliceTest, CalcAllCellsWithoutGoodRecords)
{
    Slice.BeginUpdate();
    const int todas = Script->AddCalcMeasure("Todas", "Todas", af_Func, "Todas", "",
                                             "  if VarIsEmpty(Measures['Ventas'].Value) then Result := -1\n"
                                             "  else Result := Measures['Ventas'].Value;");
    MC->GetMeasure(todas)->SetCalcAllCells(true);
    Slice.EndUpdate();
    // Marks all twelve records as not passing; SourceChanged then rebuilds the slice.
    Source.SetPassing(std::vector<bool>(12, false));
    Slice.SourceChanged(true);
    Variant v;
    EXPECT_TRUE(MC->Cells().GetCell(-1, -1, 0, 0, todas, v));
    EXPECT_EQ(v, Variant(-1));
    // Ventas has no grand total cell, while Todas still has one holding -1.
    EXPECT_FALSE(MC->Cells().GetCell(-1, -1, 0, 0, 0, v));
}

// --- the same handlers in the four languages ---

namespace {

struct LanguageScripts {
    const char *Language;
    const char *Handlers;      // Margen, Conteo (per record, with Final), SoloNorte (filter), MargenTotal
    const char *CompileError;  // Margen with an undeclared name on line 3
    const char *RunError;      // Margen dividing by zero on line 3
};

// Each entry holds the same four handlers plus the two failing Margen scripts; the failing
// statements are padded with spaces so the error falls at the same line and column in every
// language.
const LanguageScripts kLanguageScripts[] = {
    {"PascalScript",
     "procedure Margen(var Result: Variant);\nbegin\n"
     "  Result := (Measures['Ventas'].Value - Measures['Costo'].Value) / Measures['Ventas'].Value * 100;\nend;\n\n"
     "procedure Conteo(var Result: Variant; const Final: Boolean);\nbegin\n"
     "  if Final then Result := Result * 10\n  else if VarIsEmpty(Result) then Result := 1\n  else Result := Result + 1;\nend;\n\n"
     "procedure SoloNorte(var Result: Variant);\nbegin\n  Result := SliceFields['Region'].CurrentValue = 'North';\nend;\n\n"
     "procedure MargenTotal(var Result: Variant);\nbegin\n"
     "  Result := Measures[Measures.CurrentMeasureName].Value - Measures['Costo'].Value;\nend;\n\nbegin\n\nend.",
     "procedure Margen(var Result: Variant);\nbegin\n  Result := Nada;\nend;\n\nbegin\n\nend.",
     "procedure Margen(var Result: Variant);\nbegin\n  Result := 1 div 0;\nend;\n\nbegin\n\nend."},
    {"C++Script",
     "void Margen(Variant &Result)\n{\n"
     "  Result = (Measures[\"Ventas\"].Value - Measures[\"Costo\"].Value) / Measures[\"Ventas\"].Value * 100;\n}\n\n"
     "void Conteo(Variant &Result, bool Final)\n{\n"
     "  if (Final) Result = Result * 10;\n  else if (VarIsEmpty(Result)) Result = 1;\n  else Result++;\n}\n\n"
     "void SoloNorte(Variant &Result)\n{\n  Result = SliceFields[\"Region\"].CurrentValue == \"North\";\n}\n\n"
     "void MargenTotal(Variant &Result)\n{\n"
     "  Result = Measures[Measures.CurrentMeasureName].Value - Measures[\"Costo\"].Value;\n}\n\n{\n\n}",
     "void Margen(Variant &Result)\n{\n  Result =  Nada;\n}\n\n{\n\n}",
     "void Margen(Variant &Result)\n{\n  Result =  1 %   0;\n}\n\n{\n\n}"},
    {"BasicScript",
     "sub Margen(Result)\n"
     "  Result = (Measures(\"Ventas\").Value - Measures(\"Costo\").Value) / Measures(\"Ventas\").Value * 100\nend sub\n\n"
     "sub Conteo(Result, Final)\n"
     "  If Final Then\n    Result = Result * 10\n  ElseIf VarIsEmpty(Result) Then\n    Result = 1\n  Else\n"
     "    Result = Result + 1\n  End If\nend sub\n\n"
     "sub SoloNorte(Result)\n  Result = SliceFields(\"Region\").CurrentValue = \"North\"\nend sub\n\n"
     "sub MargenTotal(Result)\n"
     "  Result = Measures(Measures.CurrentMeasureName).Value - Measures(\"Costo\").Value\nend sub\n",
     "sub Margen(Result)\n\n  Result =  Nada\nend sub\n",
     "sub Margen(Result)\n\n  Result =  1 \\   0\nend sub\n"},
    {"JScript",
     "function Margen(Result)\n{\n"
     "  Result = (Measures['Ventas'].Value - Measures['Costo'].Value) / Measures['Ventas'].Value * 100;\n}\n\n"
     "function Conteo(Result, Final)\n{\n"
     "  if (Final) Result *= 10\n  else if (VarIsEmpty(Result)) Result = 1\n  else Result += 1\n}\n\n"
     "function SoloNorte(Result)\n{\n  Result = SliceFields['Region'].CurrentValue === 'North';\n}\n\n"
     "function MargenTotal(Result)\n{\n"
     "  Result = Measures[Measures.CurrentMeasureName].Value - Measures['Costo'].Value;\n}\n",
     "function Margen(Result)\n{\n  Result =  Nada;\n}\n",
     "function Margen(Result)\n{\n  Result =  1 %   0;\n}\n"},
};

// gtest uses this to print a parameter by its language name.
void PrintTo(const LanguageScripts &AScripts, std::ostream *AOut)
{
    *AOut << AScripts.Language;
}

struct ScriptLanguagesSliceTest : ScriptedMeasureSliceTest, ::testing::WithParamInterface<LanguageScripts> {
    // The language is set before the text, so the text is read as that language.
    void UseScript(const char *AText)
    {
        TStringList text;
        text.SetText(QString::fromUtf8(AText));
        Script->SetScriptLanguage(QString::fromLatin1(GetParam().Language));
        Script->SetScript(&text);
    }
};

} // namespace

TEST_P(ScriptLanguagesSliceTest, TheSameHandlersGiveTheSameCells)
{
    UseScript(GetParam().Handlers);
    Slice.BeginUpdate();
    // Margen and Conteo come from the handler text through specs, so no procedure is generated.
    const int margen = Script->AddCalcMeasureFromText("Margen %=Margen");
    const int conteo = Script->AddCalcMeasureFromText("Conteo=Conteo");
    const int norte = MC->AddMeasure(F("Ventas"), "VentasNorte", af_Sum);
    MC->GetMeasure(norte)->SetFilterScriptFunction("SoloNorte");
    Slice.YAxisContainer()->SetAdditionalGrandTotalFunctions({af_Func});
    Slice.YAxisContainer()->SetAdditionalGrandTotalScriptFunction("MargenTotal");
    Slice.EndUpdate();
    ASSERT_TRUE(Errors.empty()) << Errors[0].second.toStdString();
    EXPECT_EQ(MC->GetMeasure(margen)->AgrFunc(), af_Func);
    EXPECT_EQ(MC->GetMeasure(conteo)->AgrFunc(), af_FormulaDetail);
    const int north[] = {0, 3, 5, 8, 10};
    int cells = 0, totals = 0;
    for (const Cell &c : StoredCells()) {
        SCOPED_TRACE(testing::Message() << "cell " << c.XLevel << "," << c.YLevel << " " << c.XIndex << "," << c.YIndex);
        const double ventas = Sum(kVentas, c.Records), costo = Sum(kCosto, c.Records);
        // Every stored cell must match the Pascal-only results: the margin, the count times 10 and
        // the North-only sum.
        EXPECT_NEAR(ValueAt(c, margen).AsDouble(), (ventas - costo) / ventas * 100, 1e-9);
        EXPECT_EQ(ValueAt(c, conteo), Variant(int(c.Records.size()) * 10));
        std::vector<int> northern;
        for (int r : c.Records)
            if (std::find(std::begin(north), std::end(north), r) != std::end(north))
                northern.push_back(r);
        if (northern.empty())
            EXPECT_TRUE(ValueAt(c, norte).IsEmpty());
        else
            EXPECT_NEAR(ValueAt(c, norte).AsDouble(), Sum(kVentas, northern), 1e-9);
        if (c.YLevel == -1) {
            EXPECT_NEAR(ValueAt(c, 0, -1, 0).AsDouble(), ventas - costo, 1e-9);
            ++totals;
        }
        ++cells;
    }
    EXPECT_GT(cells, 20);
    // The columns' grand total and two years each carry the row axis's formula grand total.
    EXPECT_EQ(totals, 3);
}

TEST_P(ScriptLanguagesSliceTest, AnErrorOnLineThreeIsReportedAtTheSamePlace)
{
    const struct {
        const char *Text, *Message;
    } cases[] = {{GetParam().CompileError, "Undeclared identifier: 'Nada' (line 3, column 13)"},
                 {GetParam().RunError, "Division by zero (line 3, column 15)"}};
    for (const auto &c : cases) {
        Errors.clear();
        UseScript(c.Text);
        Slice.BeginUpdate();
        // Removes the Margen added by the previous case, so each case adds it again to the two
        // base measures.
        if (MC->Count() > 2)
            MC->DeleteMeasure(2);
        Script->AddCalcMeasureFromText("Margen=Margen");
        Slice.EndUpdate();
        ASSERT_FALSE(Errors.empty());
        // One error may arrive per failing scope, and every one must carry the same text.
        for (const auto &e : Errors)   // once per failing scope
            EXPECT_EQ(e.second.toStdString(), c.Message);
    }
}

// One formula that calls the library's counters, text, date, check and
// mathematical functions, the whole script written on one line (Basic has
// its statements on lines of their own): every cell shows Ventas when each
// call gives what it should.
TEST_P(ScriptLanguagesSliceTest, AOneLineFormulaUsingTheLibraryComputes)
{
    const QStringList statements = {
        "s = \"abcdef\"", "Delete(s, 2, 3)", "Insert(\"X\", s, 2)", "SetLength(s, 3)", // "aXe"
        "i = 1", "Inc(i, 2)", "Dec(i)",                                                   // 2
        "k = Length(s) + i + Ord(Chr(65))",                                               // 3 + 2 + 65
        "k = k + Round(Sin(0) + Cos(0) + Tan(0) + ArcTan(0) + Pi) + Trunc(Random)",       // 4 + 0
        "k = k + DaysInMonth(2024, 2) + IIF(IsLeapYear(2024), 1, 0)",                     // 29 + 1
        "k = k + IIF(ValidInt(\"7\"), 1, 0) + IIF(ValidFloat(\"7.5\"), 1, 0) + IIF(ValidDate(\"29/02/2024\"), 1, 0)",
        "k = k + CompareText(\"a\", \"B\") + Pos(\"Cd\", NameCase(\"ab cd\"))",           // -1 + 4
        "k = k + YearOf(StrToDate(DateToStr(EncodeDate(2024, 2, 29))))",                 // 2024
        "k = k + Length(TimeToStr(EncodeTime(1, 2, 3, 0)))",                              // 8
        "k = k + Length(DateTimeToStr(StrToDateTime(\"29/02/2024 01:02:03\")))",         // 19
        "k = k + Round(StrToTime(\"12:00\") * 24) + StrToInt64(\"5\") + VarType(\"x\")",    // 12 + 5 + 8
        "k = k + Length(FormatMaskText(\"000-0000;0;_\", \"5551234\"))",                  // 8
    };
    int language = 0;
    // Finds this parameter's index in the shared language-name table for the generator.
    while (QLatin1String(ScriptText::kLanguageNames[language]) != QLatin1String(GetParam().Language))
        ++language;
    // The generated Calc returns Ventas + k - 2194. The commented parts add up to 2191, so each of
    // the three Valid checks must give 1 for k to reach 2194 and the cell to equal Ventas.
    QString text = ScriptText::Handler(language, {"s", "i", "k"}, statements,
                                       QStringLiteral("Measures[\"Ventas\"].Value + k - 2194"));
    // All languages except Basic put the whole script on one line.
    if (language != ScriptText::Basic)
        text.replace(u'\n', u' ');
    UseScript(text.toUtf8().constData());
    Slice.BeginUpdate();
    const int todo = Script->AddCalcMeasureFromText("Todo=Calc");
    Slice.EndUpdate();
    ASSERT_TRUE(Errors.empty()) << Errors[0].second.toStdString();
    int cells = 0;
    for (const Cell &c : StoredCells()) {
        EXPECT_NEAR(ValueAt(c, todo).AsDouble(), Sum(kVentas, c.Records), 1e-9);
        ++cells;
    }
    EXPECT_GT(cells, 20);
}

INSTANTIATE_TEST_SUITE_P(AllLanguages, ScriptLanguagesSliceTest, ::testing::ValuesIn(kLanguageScripts),
                         [](const ::testing::TestParamInfo<LanguageScripts> &info) {
                             // gtest test names allow only letters, digits and underscores, so
                             // "C++Script" is renamed.
                             return std::string(info.param.Language) == "C++Script" ? std::string("CppScript")
                                                                                     : std::string(info.param.Language);
                         });

// A calculated measure given no format shows its fractions as the float format
// does, as an average does, not every digit of the double.
TEST_F(ScriptedMeasureSliceTest, ACalculatedMeasureWithoutAFormatShowsTheFloatFormat)
{
    const int m = Script->AddCalcMeasure("Tercio", "Tercio", af_Func, "Tercio", "",
                                         "  Result := Measures['Ventas'].Value / 3;");
    ASSERT_TRUE(Errors.empty()) << Errors[0].second.toStdString();
    const Variant total = Slice.GetMeasureValueXY(-1, -1, 0, 0, qint16(m), -1, -1);
    ASSERT_TRUE(total.IsFloat());
    // Ventas / 3 at the grand total is 78.5 / 3, which has more than two decimals, so the plain
    // text differs from a two-decimal format.
    ASSERT_NE(VarToStr(total), Format(QStringLiteral("%2.2n"), {total})) << "a value with more than two decimals";
    EXPECT_EQ(Slice.GetMeasureValueCaptionBS(-1, -1, 0, 0, qint16(m), -1, -1),
              GetDefaultSettings()->Format()->DefaultFormatByType(tvdt_Double)->FormatData(total));
    // A format of its own is kept.
    MC->GetMeasure(m)->DisplayFormat()->TypeFormat()->SetKind(fkNumeric);
    // The measure's own format is applied without an update, and its caption now follows that
    // format.
    MC->GetMeasure(m)->DisplayFormat()->TypeFormat()->SetFormatStr(QStringLiteral("%2.4n"));
    EXPECT_EQ(Slice.GetMeasureValueCaptionBS(-1, -1, 0, 0, qint16(m), -1, -1), Format(QStringLiteral("%2.4n"), {total}));
}
