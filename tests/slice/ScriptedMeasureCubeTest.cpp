/*
 * Tests calculated measures on a slice bound to an active cube, where the slice script calls a
 * function defined in the cube's common script. SetUp binds the slice to the cube, activates the
 * cube and loads the common script. It then lays out Region on rows, Year on columns and Amount as
 * a summed measure. Each test adds script measures or filters and walks every stored cell with
 * ForEveryCell. It compares each cell with sums recomputed from the fixture CSV, read
 * independently into Sales.
 */
#include "SliceFixture.h"
#include "CubeFixture.h"

#include "slice/tvxSliceScript.h"

#include "engine/tvxCube.h"
#include "engine/tvxDataSource.h"
#include "engine/tvxFilters.h"

#include <QFile>

#include <gtest/gtest.h>

#include <map>

namespace {

// Path to the twelve-record CSV, built from the source-directory macro so the test finds the file
// wherever it runs.
const char *const kCsv = QUELVA_SOURCE_DIR "/tests/slice/fixtures/twelve_sales.csv";

// The fixture's records read straight from the file, without the program's loaders.
struct Sale {
    QString Region;
    int Year;
    double Amount;
};
// The tests index the result by the record numbers the cell store reports, so this relies on the
// file's data lines being in the same order as the cube's records.
std::vector<Sale> ReadSales()
{
    QFile f(QString::fromLatin1(kCsv));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    std::vector<Sale> sales;
    // SkipEmptyParts drops the empty piece after the final newline; the loop starts at 1 to skip
    // the header line.
    const QStringList lines = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    for (int i = 1; i < lines.size(); ++i) {
        const QStringList p = lines[i].trimmed().split(',');
        // Only columns 0, 2 and 3 are kept (region, year, amount); column 1 is not read.
        sales.push_back({p[0], p[2].toInt(), p[3].toDouble()});
    }
    return sales;
}

// A slice on the twelve-sales cube: rows Region, columns Year, the measure Amount; the cube's
// common script holds a function the slice script uses.
struct ScriptedMeasureCubeTest : ::testing::Test, TTwelveSalesCube {
    TtvxSlice Slice;
    TtvxSliceScript *Script = nullptr;
    std::vector<QString> Errors;
    // Read when the fixture is constructed, so the expected values exist before SetUp builds the
    // slice.
    std::vector<Sale> Sales = ReadSales();

    void SetUp() override
    {
        // The slice is bound to the cube before activation, and the ASSERT ends SetUp at once if
        // the cube cannot be activated.
        Slice.SetCube(&Cube);
        Cube.SetActive(true);
        ASSERT_TRUE(Cube.Active());
        // Porcentaje gives Null for a zero divisor instead of dividing; its if-statement is line
        // index 2 of this text, which a later test replaces.
        Cube.GetCommonScript()->SetText("function Porcentaje(A, B: Variant): Variant;\nbegin\n"
                                        "  if B = 0 then Result := Null else Result := A / B * 100;\nend;\n\nbegin\nend.");
        Script = Slice.MeasuresContainer()->SliceScript();
        // Script errors are collected rather than thrown, so each test can assert that none
        // occurred.
        Script->SetOnScriptError([this](TtvxCalcScriptType, const QString &m) { Errors.push_back(m); });
        Slice.BeginUpdate();
        Slice.YAxisContainer()->InsertFieldAtPos(Slice.GetSliceFieldByName("Region"), 0);
        Slice.XAxisContainer()->InsertFieldAtPos(Slice.GetSliceFieldByName("Year"), 0);
        Slice.MeasuresContainer()->AddMeasure(Slice.GetSliceFieldByName("Amount"), "Amount", af_Sum);
        Slice.EndUpdate();
    }

    // Each stored cell of a measure with the records behind it.
    template <class Proc>
    void ForEveryCell(int AMeasure, Proc AProc)
    {
        const TtvxMeasureCells &cells = Slice.MeasuresContainer()->Cells();
        // Both loops start at -1 so the total levels are visited along with every real level pair.
        for (int b = -1; b < cells.BaseLevelCount(); ++b)
            for (int s = -1; s < cells.SecondLevelCount(); ++s)
                cells.ForEachCell(b, s, [&](qint32 i, qint32 j, qint32) {
                    std::vector<int> recs;
                    cells.ForEachDetailRecord(b, s, i, j, [&](int r) { recs.push_back(r); });
                    Variant v;
                    cells.GetCell(b, s, i, j, AMeasure, v);
                    // Labels any failure raised inside AProc with the level pair and cell
                    // coordinates.
                    SCOPED_TRACE(testing::Message() << "pair " << b << "," << s << " cell " << i << "," << j);
                    AProc(v, recs);
                });
    }
};

} // namespace

TEST_F(ScriptedMeasureCubeTest, ShareOfTheGrandTotalThroughTheCommonScript)
{
    // The cell's Amount is divided by the grand total through the common-script function; for
    // example, a cell holding 25 of a total of 200 gives 12.5.
    const int m = Script->AddCalcMeasure(
        "Parte", "Parte %", af_Func, "Parte", "",
        "  Result := Porcentaje(Measures['Amount'].Value, Measures['Amount'].TotalValueForDims['']);");
    double total = 0;
    for (const Sale &s : Sales)
        total += s.Amount;
    int n = 0;
    ForEveryCell(m, [&](const Variant &v, const std::vector<int> &recs) {
        double sum = 0;
        for (int r : recs)
            sum += Sales[size_t(r)].Amount;
        EXPECT_NEAR(v.AsDouble(), sum / total * 100, 1e-9);
        ++n;
    });
    // Guards against a vacuous pass: at least nine cells must have been checked.
    EXPECT_GT(n, 8);
    // gtest evaluates the streamed message only when the assertion fails, so Errors[0] is read
    // only when Errors is not empty.
    EXPECT_TRUE(Errors.empty()) << Errors[0].toStdString();

    // An edit of the cube's common script is seen by the next computation.
    Cube.GetCommonScript()->SetStrings(2, "  Result := 7;");
    Slice.BeginUpdate();
    // Clearing the script function and setting it again inside an update forces the measure to be
    // recomputed against the edited common script.
    Slice.MeasuresContainer()->GetMeasure(m)->SetScriptFunction("");
    Slice.MeasuresContainer()->GetMeasure(m)->SetScriptFunction("Parte");
    Slice.EndUpdate();
    Variant v;
    // Level -1 on both axes with indexes 0,0 is the grand total cell.
    ASSERT_TRUE(Slice.MeasuresContainer()->Cells().GetCell(-1, -1, 0, 0, m, v));
    EXPECT_EQ(v, Variant(7));
}

TEST_F(ScriptedMeasureCubeTest, FilterAndGrowthOnTheCube)
{
    Slice.BeginUpdate();
    const int north = Slice.MeasuresContainer()->AddMeasure(Slice.GetSliceFieldByName("Amount"), "North", af_Sum);
    Slice.MeasuresContainer()->GetMeasure(north)->SetFilterScriptFunction("SoloNorte");
    Script->AddCalculationScript(cst_MeasureFilter, "SoloNorte", "",
                                 "  Result := SliceFields['Region'].CurrentValue = 'North';");
    Slice.EndUpdate();
    const int growth = Script->AddCalcMeasure("Growth", "Growth", af_Func, "Growth", "var\n  Before: Variant;",
                                              "  Before := Measures['Amount'].ColOffsetValue[-1];\n"
                                              "  if VarIsEmpty(Before) then Result := Null\n"
                                              "  else Result := Measures['Amount'].Value - Before;");
    ASSERT_TRUE(Errors.empty()) << Errors[0].toStdString();
    // A cell with no North record must stay empty rather than show zero, because the filter lets
    // no record through.
    ForEveryCell(north, [&](const Variant &v, const std::vector<int> &recs) {
        double sum = 0;
        bool any = false;
        for (int r : recs)
            if (Sales[size_t(r)].Region == "North") {
                sum += Sales[size_t(r)].Amount;
                any = true;
            }
        if (any)
            EXPECT_NEAR(v.AsDouble(), sum, 1e-9);
        else
            EXPECT_TRUE(v.IsEmpty());
    });
    // Growth per region from 2020 to 2021, computed from the file.
    std::map<QString, double> y2020, y2021;
    // Any year other than 2020 is counted as 2021.
    for (const Sale &s : Sales)
        (s.Year == 2020 ? y2020 : y2021)[s.Region] += s.Amount;
    int checked = 0;
    ForEveryCell(growth, [&](const Variant &v, const std::vector<int> &recs) {
        // Cells with no records, and cells whose previous column is missing (growth Null), are
        // skipped.
        if (recs.empty() || v.IsNull())
            return;
        const Sale &first = Sales[size_t(recs[0])];
        bool oneRegion = true, in2021 = true;
        for (int r : recs) {
            oneRegion = oneRegion && Sales[size_t(r)].Region == first.Region;
            in2021 = in2021 && Sales[size_t(r)].Year == 2021;
        }
        ASSERT_TRUE(in2021); // only 2021 has a previous year
        // Only single-region cells with fewer than five records are compared with the per-region
        // figures from the file.
        if (oneRegion && recs.size() < 5) {
            EXPECT_NEAR(v.AsDouble(), y2021[first.Region] - y2020[first.Region], 1e-9);
            ++checked;
        }
    });
    // Exactly three cells pass that condition and are compared.
    EXPECT_EQ(checked, 3);
}

// A slice field tells scripts how many of its values the value filter excludes.
TEST_F(ScriptedMeasureCubeTest, FilterCountOfTheSliceFields)
{
    const int m = Script->AddCalcMeasure("Filtros", "Filtros", af_Func, "Filtros", "",
                                         "  Result := SliceFields['Region'].FilterCount * 10 + "
                                         "SliceFields['Year'].FilterCount;\n"
                                         "  if SliceFields['Region'].IsFiltered then Result := Result + 100;\n"
                                         "  if SliceFields['Year'].IsFiltered then Result := Result + 1000;");
    Variant v;
    // With no value filter set, both FilterCounts are 0 and neither IsFiltered adds anything, so
    // the result is 0.
    ASSERT_TRUE(Slice.MeasuresContainer()->Cells().GetCell(-1, -1, 0, 0, m, v));
    EXPECT_EQ(v, Variant(0));

    TtvxFilterManager *fm = Slice.FilterManager();
    fm->StartChange();
    TtvxSliceField *region = Slice.GetSliceFieldByName("Region");
    for (int uv = 0; uv < region->UVCount(); ++uv)
        region->SetUVFilterOf(uv, region->GetUVCaption(uv) != "North" && region->GetUVCaption(uv) != "South");
    fm->EndChange({chf_ActivedFilterChanged});
    ASSERT_TRUE(Errors.empty()) << Errors[0].toStdString();
    ASSERT_TRUE(Slice.MeasuresContainer()->Cells().GetCell(-1, -1, 0, 0, m, v));
    // Region's FilterCount of 2 gives 20, IsFiltered adds 100, and Year contributes 0, giving 120.
    EXPECT_EQ(v, Variant(120)); // two regions out, the years untouched
}
