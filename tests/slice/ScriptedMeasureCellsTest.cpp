/*
 * Runs scripted measures through the cell engine on 240 seeded sales and checks each cell against
 * values summed directly from the records. The fixture loads one Pascal script of formula, filter
 * and per-record procedures into a TtvxScriptRunner. Build prepares TtvxScriptedCells with the
 * axes, fields and measures, builds TtvxMeasureCells through the scripted record filter, then
 * calls Finish. Ventas and Costo are always measures 0 and 1, so the measure under test starts at
 * index 2. ForEveryCell walks the six pairs of column and row levels, and errors collects what
 * OnScriptError reports.
 */
#include "slice/tvxScriptedCells.h"

#include "platform/script/Script.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace {

// Zone names by node and by record zone. Norte, at 0, is what SoloNorte and Conteo look for.
const char *const kZones[] = {"Norte", "Sur", "Centro"};

// 240 seeded sales records: rows Zona > Producto (4 products per zone),
// columns Anio (2023..2025). Record g is cube record 1000 + g.
struct salesByZoneAndYear {
    struct Sale {
        int Zone, Product, Year;
        double Ventas, Costo;
    };
    std::vector<Sale> Sales;
    TtvxCellAxis Years, Rows;
    // Cube record numbers, 1000 + g. Field reads subtract 1000 to find the sale.
    std::vector<qint32> Abs;

    salesByZoneAndYear()
    {
        // A fixed seed for a linear congruential generator keeps the data the same on each run.
        // next(n) drops the lowest eight bits and takes the rest modulo n.
        quint32 seed = 12345;
        auto next = [&seed](quint32 n) {
            seed = seed * 1103515245u + 12345u;
            return (seed >> 8) % n;
        };
        for (int g = 0; g < 240; ++g) {
            Sale s;
            s.Zone = int(next(3));
            s.Product = int(next(4));
            s.Year = int(next(3));
            // Ventas lies from 100 to 999.75 in quarter steps, and Costo is 30% to 80% of it.
            // Ventas is never zero, so Margen never divides by zero.
            s.Ventas = 100 + next(900) + 0.25 * next(4);
            s.Costo = s.Ventas * (0.3 + 0.1 * next(6));
            Sales.push_back(s);
            Abs.push_back(1000 + g);
        }
        Years.LevelCount = 1;
        // One grand-total node without a parent, then the three years under it.
        Years.Parents = {{-1}, {0, 0, 0}};
        Rows.LevelCount = 2;
        // Rows are a grand total, three zones, then twelve products, where product node p belongs
        // to zone p / 4.
        Rows.Parents = {{-1}, {0, 0, 0}, {0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2}};
        for (const Sale &s : Sales) {
            Years.LeafOfRecord.push_back(s.Year);
            // A record's row leaf is zone*4 + product, the same numbering that InCell and RowAxis
            // use.
            Rows.LeafOfRecord.push_back(s.Zone * 4 + s.Product);
        }
    }

    // A measure backed by a field: record g's value sits at UVValues[g], and AFunc aggregates both
    // cells and totals.
    TtvxCellMeasure Source(TtvxAgrFunc AFunc, bool ACosto = false) const
    {
        TtvxCellMeasure m;
        m.AgrFunc = m.AgrFuncForTotals = AFunc;
        m.HasSource = true;
        for (size_t g = 0; g < Sales.size(); ++g) {
            m.UVValues.push_back(Variant(ACosto ? Sales[g].Costo : Sales[g].Ventas));
            m.UVOfRecord.push_back(qint32(g));
        }
        return m;
    }
    // A measure with no record values, computed by its formula alone; af_Func unless told
    // otherwise.
    static TtvxCellMeasure Calculated(TtvxAgrFunc AFunc = af_Func)
    {
        TtvxCellMeasure m;
        m.AgrFunc = m.AgrFuncForTotals = AFunc;
        return m;
    }

    // The records of a cell, found without the engine: year node (level -1 or 0), row node at level s.
    bool InCell(const Sale &s, int b, int i, int sl, int j) const
    {
        // b < 0 is the column grand total, which holds every year.
        const bool year = b < 0 || s.Year == i;
        // sl is -1 for the row total, 0 for zone j, or 1 for product node j, which is zone*4 +
        // product.
        const bool row = sl < 0 || (sl == 0 ? s.Zone == j : s.Zone * 4 + s.Product == j);
        return year && row;
    }

    TtvxScriptedAxis YearAxis() const
    {
        TtvxScriptedAxis a;
        a.Tree = &Years;
        a.Names = {"Anio"};
        a.Captions = {"Año"};
        a.HasGroup = {false};
        // Column node n shows the year 2023 + n, so node 1 is 2024.
        a.NodeValue = [](int, qint32 n, bool) { return Variant(2023 + n); };
        return a;
    }
    TtvxScriptedAxis RowAxis() const
    {
        TtvxScriptedAxis a;
        a.Tree = &Rows;
        a.Names = {"Zona", "Producto"};
        a.Captions = {"Zona", "Producto"};
        a.HasGroup = {false, false};
        a.NodeValue = [](int l, qint32 n, bool) {
            // The zone level shows the zone's name; the product level shows P and the product's
            // place within its zone, so node 9 is P1.
            return l == 0 ? Variant(QString::fromLatin1(kZones[n])) : Variant(QStringLiteral("P%1").arg(n % 4));
        };
        return a;
    }
    TtvxScriptedFields Fields() const
    {
        TtvxScriptedFields f;
        f.Names = {"Zona", "Producto", "Anio"};
        f.Captions = f.Names;
        f.FilterCounts = {0, 0, 0};
        f.Value = [this](int AField, int ARecord, bool) {
            // ARecord is a cube record number, hence the 1000 offset.
            const Sale &s = Sales[size_t(ARecord - 1000)];
            if (AField == 0)
                return Variant(QString::fromLatin1(kZones[s.Zone]));
            return AField == 1 ? Variant(QStringLiteral("P%1").arg(s.Product)) : Variant(2023 + s.Year);
        };
        return f;
    }
};

// Formula procedures take Result by var. Conteo also takes Final, and its checked totals assume
// per-record calls with Final false and then one call with Final true. Bucle never returns on its
// own.
const char *const kScript = R"(procedure Margen(var Result: Variant);
begin
  Result := (Measures['Ventas'].Value - Measures['Costo'].Value) / Measures['Ventas'].Value * 100;
end;

procedure SoloNorte(var Result: Variant);
begin
  Result := SliceFields['Zona'].CurrentValue = 'Norte';
end;

procedure Crecimiento(var Result: Variant);
var
  Antes: Variant;
begin
  Antes := Measures['Ventas'].ColOffsetValue[-1];
  if VarIsEmpty(Antes) then
    Result := Null
  else
    Result := Measures['Ventas'].Value - Antes;
end;

procedure Conteo(var Result: Variant; const Final: Boolean);
begin
  if Final then
    Result := Result * 1000 + CustomObject.Value
  else
  begin
    if VarIsEmpty(Result) then Result := 0;
    Result := Result + 1;
    if SliceFields['Zona'].CurrentValue = 'Norte' then
      CustomObject.Value := CustomObject.Value + 1;
  end;
end;

procedure PromedioDoble(var Result: Variant);
begin
  Result := Measures['Promedio'].Value * 2;
end;

procedure Lectura(var Result: Variant);
begin
  Result := VarToStr(Dimensions['Zona'].CurrentValue) + '|' +
    VarToStr(Measures['Ventas'].TotalValueForDims['']) + '|' +
    VarToStr(Measures['Ventas'].TotalValueForDims['Anio']) + '|' +
    VarToStr(Measures['Ventas'].GetValueWithColDimValues([2024]));
end;

procedure OtraZona(var Result: Variant);
begin
  Result := Measures['Ventas'].ColRowOffsetValueWLevel[0, 1, Dimensions.XLevel, 0];
end;

procedure Bucle(var Result: Variant);
begin
  while True do Result := 0;
end;

begin

end.)";

class Owner : public TtvxComponent {};

class ScriptedMeasureCellsTest : public ::testing::Test {
protected:
    // scripted is built over runner and is declared after it, so runner already exists when
    // scripted is constructed.
    ScriptedMeasureCellsTest() : runner(&owner, nullptr), scripted(runner)
    {
        runner.OnScriptError = [this](TtvxCalcScriptType k, const QString &m) { errors.push_back({k, m}); };
        TStringList text;
        text.SetText(QString::fromLatin1(kScript));
        // The script is loaded once for every build. A test that changes it sets it again on the
        // same interpreter.
        runner.Interpreter().SetScript(&text);
    }

    // Ventas, Costo, and the given measures after them.
    void Build(std::vector<TtvxScriptedMeasure> AExtra, std::vector<TtvxCellMeasure> AExtraCells)
    {
        // Ventas and Costo come first, so the extra measures start at index 2. PromedioDoble,
        // placed after Promedio, is index 3.
        std::vector<TtvxScriptedMeasure> measures = {{"Ventas", "Ventas"}, {"Costo", "Costo"}};
        std::vector<TtvxCellMeasure> defs = {f.Source(af_Sum), f.Source(af_Sum, true)};
        // AExtra and AExtraCells pair up by position, so AExtraCells needs at least as many
        // entries as AExtra.
        for (size_t k = 0; k < AExtra.size(); ++k) {
            measures.push_back(AExtra[k]);
            defs.push_back(AExtraCells[k]);
        }
        // Prepare comes first so that RecordFilter can be handed to the cell build, and Finish
        // follows the build.
        scripted.Prepare(cells, measures, f.YearAxis(), f.RowAxis(), f.Fields(), f.Abs, true);
        cells.Build(f.Years, f.Rows, defs, f.Abs, true, scripted.RecordFilter());
        scripted.Finish();
    }

    static TtvxScriptedMeasure Scripted(const char *AName, TtvxAgrFunc AFunc, const char *AProc)
    {
        TtvxScriptedMeasure m;
        m.Name = m.Caption = QString::fromLatin1(AName);
        m.AgrFunc = AFunc;
        m.ScriptFunction = QString::fromLatin1(AProc);
        return m;
    }

    // Every cell of every level pair: its expected value from the records behind it.
    template <class F>
    void ForEveryCell(F AProc)
    {
        // b from -1 to 0 and s from -1 to 1 give 2 x 3 = 6 level pairs. The number of cells in
        // each pair comes from NodeCount on each axis.
        for (int b = -1; b <= 0; ++b)
            for (int s = -1; s <= 1; ++s)
                for (int i = 0; i < f.Years.NodeCount(b); ++i)
                    for (int j = 0; j < f.Rows.NodeCount(s); ++j) {
                        // The records behind the cell are found by brute force over every sale,
                        // independent of the engine.
                        std::vector<const salesByZoneAndYear::Sale *> recs;
                        for (const auto &sale : f.Sales)
                            if (f.InCell(sale, b, i, s, j))
                                recs.push_back(&sale);
                        SCOPED_TRACE(testing::Message() << "pair " << b << "," << s << " cell " << i << "," << j);
                        AProc(b, s, i, j, recs);
                    }
    }

    salesByZoneAndYear f;
    Owner owner;
    TtvxScriptRunner runner;
    TtvxScriptedCells scripted;
    TtvxMeasureCells cells;
    std::vector<std::pair<TtvxCalcScriptType, QString>> errors;
};

} // namespace

TEST_F(ScriptedMeasureCellsTest, MarginOnEveryPairOfLevels)
{
    Build({Scripted("Margen", af_Func, "Margen")}, {salesByZoneAndYear::Calculated()});
    int checked = 0;
    ForEveryCell([&](int b, int s, int i, int j, const auto &recs) {
        Variant v;
        // A cell exists exactly when records fall in it.
        const bool exists = cells.GetCell(b, s, i, j, 2, v);
        ASSERT_EQ(exists, !recs.empty());
        if (recs.empty())
            return;
        double ventas = 0, costo = 0;
        for (const auto *r : recs) {
            ventas += r->Ventas;
            costo += r->Costo;
        }
        // The margin is taken from the summed Ventas and Costo, not from an average of per-record
        // margins.
        EXPECT_NEAR(v.AsDouble(), (ventas - costo) / ventas * 100, 1e-9);
        ++checked;
    });
    // The six pairs hold 1 + 3 + 12 + 3 + 9 + 36 = 64 cells, and more than 40 of them must have
    // records.
    EXPECT_GT(checked, 40);
    EXPECT_TRUE(errors.empty());
}

TEST_F(ScriptedMeasureCellsTest, MeasureFilterByZone)
{
    TtvxScriptedMeasure norte{"VentasNorte", "Ventas del norte"};
    // SoloNorte admits a record only when its Zona field reads Norte.
    norte.FilterScriptFunction = "SoloNorte";
    Build({norte}, {f.Source(af_Sum)});
    ForEveryCell([&](int b, int s, int i, int j, const auto &recs) {
        if (recs.empty())
            return;
        double expected = 0;
        bool any = false;
        for (const auto *r : recs)
            if (r->Zone == 0) {
                expected += r->Ventas;
                any = true;
            }
        Variant v;
        cells.GetCell(b, s, i, j, 2, v);
        if (any)
            EXPECT_NEAR(v.AsDouble(), expected, 1e-9);
        else
            EXPECT_TRUE(v.IsEmpty()) << VarToStr(v).toStdString();
    });
}

TEST_F(ScriptedMeasureCellsTest, GrowthAgainstThePreviousYear)
{
    Build({Scripted("Crecimiento", af_Func, "Crecimiento")}, {salesByZoneAndYear::Calculated()});
    ForEveryCell([&](int b, int s, int i, int j, const auto &recs) {
        Variant v, now, before;
        if (!cells.GetCell(b, s, i, j, 2, v))
            return;
        cells.GetCell(b, s, i, j, 0, now);
        // There is no previous year in the grand-total column, in 2023, or when the cell one
        // column left has no records. ColOffsetValue then reads Empty, and the script answers with
        // Null.
        if (b < 0 || i == 0 || !cells.GetCell(b, s, i - 1, j, 0, before)) {
            EXPECT_TRUE(v.IsNull()) << VarToStr(v).toStdString();
            return;
        }
        EXPECT_NEAR(v.AsDouble(), now.AsDouble() - before.AsDouble(), 1e-9);
    });
}

TEST_F(ScriptedMeasureCellsTest, CounterWithFinalAndCustomObject)
{
    // af_FormulaDetail on both the scripted measure and its cell definition makes Conteo run once
    // per record.
    Build({Scripted("Conteo", af_FormulaDetail, "Conteo")}, {f.Source(af_FormulaDetail)});
    ForEveryCell([&](int b, int s, int i, int j, const auto &recs) {
        if (recs.empty())
            return;
        int norte = 0;
        for (const auto *r : recs)
            norte += r->Zone == 0;
        Variant v;
        cells.GetCell(b, s, i, j, 2, v);
        // A cell of 7 records with 2 from Norte gives 7*1000 + 2 = 7002. This holds only if
        // CustomObject.Value starts from 0 in each cell.
        EXPECT_EQ(v, Variant(int(recs.size()) * 1000 + norte));
    });
    EXPECT_TRUE(errors.empty());
}

// Formulas read finished values: the average, not its running sum.
TEST_F(ScriptedMeasureCellsTest, FormulasReadFinishedAverages)
{
    // Promedio is a plain average measure at index 2, and PromedioDoble is a formula over it at
    // index 3.
    Build({{"Promedio", "Promedio"}, Scripted("PromedioDoble", af_Func, "PromedioDoble")},
          {f.Source(af_Avg), salesByZoneAndYear::Calculated()});
    ForEveryCell([&](int b, int s, int i, int j, const auto &recs) {
        if (recs.empty())
            return;
        double sum = 0;
        for (const auto *r : recs)
            sum += r->Ventas;
        Variant v;
        cells.GetCell(b, s, i, j, 3, v);
        // For two records of 200 and 300, the average is 250, so PromedioDoble reads 500.
        EXPECT_NEAR(v.AsDouble(), 2 * sum / double(recs.size()), 1e-9);
    });
}

// A calculated measure with a source field and a sum for totals: the totals
// add the calculated leaves only, the records do not count twice.
TEST_F(ScriptedMeasureCellsTest, CalculatedLeavesFeedTotalsOfAnotherAggregate)
{
    TtvxScriptedMeasure margen = Scripted("Margen", af_Func, "Margen");
    // Both the scripted measure and its cell definition ask for af_Sum on totals, and the
    // definition even has a source field. Totals must still add only the leaf margins.
    margen.UseDifferentAggForTotals = true;
    margen.AgrFuncForTotals = af_Sum;
    TtvxCellMeasure def = f.Source(af_Func);
    def.UseDifferentAggForTotals = true;
    def.AgrFuncForTotals = af_Sum;
    Build({margen}, {def});
    std::map<std::pair<int, int>, double> leaf; // (year, product node) -> margin
    // Leaves are year x product, 3 x 12 nodes. A leaf without records is left out of the map.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 12; ++j) {
            Variant v;
            if (cells.GetCell(0, 1, i, j, 2, v))
                leaf[{i, j}] = v.AsDouble();
        }
    Variant total;
    ASSERT_TRUE(cells.GetCell(-1, -1, 0, 0, 2, total));
    double expected = 0;
    for (const auto &[k, v] : leaf)
        expected += v;
    EXPECT_NEAR(total.AsDouble(), expected, 1e-9);
    Variant zone;
    // Column level 0 node 1 is 2024, and row level 0 node 2 is Centro, whose products are nodes 8
    // to 11.
    ASSERT_TRUE(cells.GetCell(0, 0, 1, 2, 2, zone));
    double zoneExpected = 0;
    for (int p = 8; p < 12; ++p)
        zoneExpected += leaf.count({1, p}) ? leaf[{1, p}] : 0.0;
    EXPECT_NEAR(zone.AsDouble(), zoneExpected, 1e-9);
}

TEST_F(ScriptedMeasureCellsTest, RunawayLoopIsStoppedAndReportedOncePerScope)
{
    // The step budget is what stops Bucle's endless loop.
    runner.Interpreter().GetObject()->SetStepBudget(20000);
    TtvxScriptedMeasure filtered{"VentasBucle", "VentasBucle"};
    filtered.FilterScriptFunction = "Bucle";
    Build({filtered}, {f.Source(af_Sum)});
    // The filter runs for records across the build, yet its failure is reported only once.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].first, cst_MeasureFilter);
    EXPECT_TRUE(errors[0].second.contains("stopped")) << errors[0].second.toStdString();
    Variant v;
    ASSERT_TRUE(cells.GetCell(-1, -1, 0, 0, 2, v));
    EXPECT_TRUE(v.IsEmpty()); // no record passed
    ASSERT_TRUE(cells.GetCell(-1, -1, 0, 0, 0, v));
    EXPECT_FALSE(v.IsEmpty()); // the other measures were computed

    // A calculated measure fails once per pair of levels, and each failing cell is unassigned.
    errors.clear();
    Build({Scripted("Bucle", af_Func, "Bucle")}, {salesByZoneAndYear::Calculated()});
    EXPECT_EQ(errors.size(), 6u); // 2 column levels x 3 row levels
    ASSERT_TRUE(cells.GetCell(0, 1, 0, 0, 2, v));
    EXPECT_TRUE(v.IsEmpty());

    // The next build computes again once the script is repaired.
    errors.clear();
    TStringList text;
    // Replacing the loop makes Bucle return 5. Setting the script again is enough for the next
    // build to use it.
    text.SetText(QString::fromLatin1(kScript).replace("while True do Result := 0;", "Result := 5;"));
    runner.Interpreter().SetScript(&text);
    Build({Scripted("Bucle", af_Func, "Bucle")}, {salesByZoneAndYear::Calculated()});
    EXPECT_TRUE(errors.empty());
    ASSERT_TRUE(cells.GetCell(0, 1, 0, 0, 2, v));
    EXPECT_EQ(v, Variant(5));
}

// What a formula reads of the other cells: dimension values, totals over chosen dimensions, a cell by path.
TEST_F(ScriptedMeasureCellsTest, ReadsAcrossTheCells)
{
    Build({Scripted("Lectura", af_Func, "Lectura")}, {salesByZoneAndYear::Calculated()});
    // Sums by year and zone from the records, formatted through VarToStr as the script's own
    // string building does, so the strings compare exactly.
    auto sum = [&](int AYear, int AZone) {
        double t = 0;
        for (const auto &s : f.Sales)
            if ((AYear < 0 || s.Year == AYear) && (AZone < 0 || s.Zone == AZone))
                t += s.Ventas;
        return VarToStr(Variant(t));
    };
    Variant v;
    // Year 2024 (column 1), zone Sur (row level 0, node 1).
    ASSERT_TRUE(cells.GetCell(0, 0, 1, 1, 2, v));
    // For Sur in 2024: the zone name; the total over no dimensions, which is the grand total; the
    // total keeping Anio, which is all of 2024; and the path [2024] on columns, which keeps the
    // row and so gives 2024 in Sur.
    EXPECT_EQ(VarToStr(v), "Sur|" + sum(-1, -1) + "|" + sum(1, -1) + "|" + sum(1, 1));
    // The grand total: no zone, and a year path still finds 2024.
    ASSERT_TRUE(cells.GetCell(-1, -1, 0, 0, 2, v));
    EXPECT_EQ(VarToStr(v), "|" + sum(-1, -1) + "|" + sum(-1, -1) + "|" + sum(1, -1));
    EXPECT_TRUE(errors.empty());
}

// A per-record formula meets only the records its measure filter lets through.
TEST_F(ScriptedMeasureCellsTest, CounterBehindAFilter)
{
    TtvxScriptedMeasure conteo = Scripted("Conteo", af_FormulaDetail, "Conteo");
    conteo.FilterScriptFunction = "SoloNorte";
    // The filter and the per-record formula both apply to this one measure.
    Build({conteo}, {f.Source(af_FormulaDetail)});
    ForEveryCell([&](int b, int s, int i, int j, const auto &recs) {
        int norte = 0;
        for (const auto *r : recs)
            norte += r->Zone == 0;
        Variant v;
        if (!cells.GetCell(b, s, i, j, 2, v))
            return;
        if (norte == 0)
            EXPECT_EQ(v, Variant(0)) << VarToStr(v).toStdString(); // only the final call: Empty * 1000 + 0
        else
            EXPECT_EQ(v, Variant(norte * 1000 + norte));
    });
}

// A calculated measure gets no record values, even with a source field: its
// additional totals that are not formulas stay empty.
TEST_F(ScriptedMeasureCellsTest, CalculatedMeasureWithASourceTakesNoRecords)
{
    // Gives the rows an additional af_Sum total, set only on the middle entry of AdditionalTotals.
    f.Rows.AdditionalTotals = {{}, {af_Sum}, {}};
    Build({Scripted("Margen", af_Func, "Margen")}, {f.Source(af_Func)});
    Variant v;
    // Margen has a source field here, but its additional sum stays empty because a calculated
    // measure takes no record values.
    ASSERT_TRUE(cells.GetSecondAdditionalTotalCell(0, 0, 1, 1, 2, 0, v));
    EXPECT_TRUE(v.IsEmpty()) << VarToStr(v).toStdString();
    ASSERT_TRUE(cells.GetSecondAdditionalTotalCell(0, 0, 1, 1, 0, 0, v));
    EXPECT_FALSE(v.IsEmpty()); // Ventas has its sum there
    ASSERT_TRUE(cells.GetCell(0, 0, 1, 1, 2, v));
    // The formula cell itself is still computed and numeric.
    EXPECT_TRUE(v.IsNumeric());
}

// An offset counted at the zone level from a product row: the same product in
// the next zone (node order here), the column kept; nothing from the last zone
// or from the rows' grand total.
TEST_F(ScriptedMeasureCellsTest, RowOffsetCountedAtTheZoneLevel)
{
    // OtraZona reads Ventas one row further at row level 0, keeping the column at the current
    // column level.
    Build({Scripted("OtraZona", af_Func, "OtraZona")}, {salesByZoneAndYear::Calculated()});
    int found = 0;
    ForEveryCell([&](int b, int s, int i, int j, const auto &) {
        Variant v, next;
        if (!cells.GetCell(b, s, i, j, 2, v))
            return;
        // From product node j, the same product in the next zone is j + 4: Norte's P1, node 1,
        // goes to Sur's P1, node 5. From zone node j, the next zone is j + 1.
        const int target = s == 1 ? j + 4 : j + 1; // the next zone's node on the row's level
        // The row grand total and the last zone have no target. A target cell without records
        // gives no value either.
        const bool exists = s >= 0 && target < f.Rows.NodeCount(s) && cells.GetCell(b, s, i, target, 0, next);
        if (!exists) {
            EXPECT_TRUE(v.IsEmpty()) << VarToStr(v).toStdString();
            return;
        }
        EXPECT_EQ(v, next);
        ++found;
    });
    // Enough cells must have a neighbour for the comparison to mean something.
    EXPECT_GT(found, 20);
    EXPECT_TRUE(errors.empty());
}
