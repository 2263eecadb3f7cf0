/*
 * Checks the slice's measure reads on a nine-record store table and on a cube. SliceReadsOnStores
 * puts Region and City on the rows, Year on the columns and an Amount sum as the measure. Its
 * helpers Offset, OnValue and OnWay take row and column arguments. They reorder these into the
 * base-axis-first order that the BS reads expect, using whichever axis the measures container
 * reports as base. Every expected number is a sum traced through the table above storeRecords.
 * SliceReadsOnCube attaches a slice to the twelve-sales cube and checks that a measure on a cube
 * field shows that field's display format.
 */
#include "ReadsTestSupport.h"
#include "SliceLayoutBuilder.h"
#include "CubeFixture.h"

#include "slice/tvxCellRanks.h"
#include "slice/tvxSliceCubeField.h"
#include "slice/tvxSliceScript.h"

#include "engine/tvxCube.h"
#include "engine/tvxCubeField.h"
#include "engine/tvxDataSource.h"
#include "engine/tvxFormats.h"

#include <gtest/gtest.h>

namespace {

const Variant N = Variant::Null();

// Sums by region and city (rows) and year (columns); the same cities stand under both regions.
//   East/A: 2020 1, 2021 2, 2022 3     West/A: 2021 8
//   East/B: 2020 4,         2022 6     West/B: 2020 10, 2021 20, 2022 30
std::vector<TArrayFieldData> storeRecords()
{
    // Each field lists its captions, then one caption index per record, so record k is Region[k],
    // City[k], Year[k]; e.g. record 5 is West, A, 2021.
    return {
        {"Region", {"East", "West"}, {0, 0, 0, 0, 0, 1, 1, 1, 1}, {}, {}},
        {"City", {"A", "B"}, {0, 0, 0, 1, 1, 0, 1, 1, 1}, {}, {}},
        {"Year", {"2020", "2021", "2022"}, {0, 1, 2, 0, 2, 1, 0, 1, 2}, {}, {}},
    };
}

struct SliceReadsOnStores : ::testing::Test, TFieldByName<SliceReadsOnStores> {
    // Amount k belongs to record k of storeRecords, so record 5 (West/A/2021) carries 8; the nine
    // amounts must stay in step with the nine indexes of each field.
    TAmountSource Source{storeRecords(), {1, 2, 3, 4, 6, 8, 10, 20, 30}};
    TtvxSlice Slice;
    TtvxMeasuresContainer *MC = nullptr;
    // The source is set before the layout, so the names Region, City and Year can be found; MC is
    // kept for the helpers and the tests.
    void SetUp() override
    {
        Slice.SetSource(&Source);
        MC = Slice.MeasuresContainer();
        // Region is row level 0 and City row level 1; Year is column level 0, and there is a
        // single measure at index 0.
        LayOut(Slice, {.Rows = {"Region", "City"}, .Cols = {"Year"}, .Measures = {{"Amount", "Amount", af_Sum}}});
    }
    // Turns a path of captions into a node's level and index on the row axis, e.g. {East, A} lies
    // at level 1, as the first test asserts.
    TNodePos Row(std::initializer_list<const char *> APath) { return NodeOfPath(Slice.YAxisContainer(), APath); }
    TNodePos Col(std::initializer_list<const char *> APath) { return NodeOfPath(Slice.XAxisContainer(), APath); }
    // Which axis the measure cells use as base decides the argument order of every BS read below.
    bool BaseIsX() const { return MC->BaseAxisIsX(); }

    // The BS reads take the base axis first; the cases speak of rows and columns.
    Variant Offset(TNodePos ARow, TNodePos ACol, qint16 ARowLevel, int ARowOffset, qint16 AColLevel, int AColOffset)
    {
        // With the columns as base, the column level, index and offset go first and the row ones
        // second. 0 is the measure index, and -1, -1 ask for no additional total on either axis.
        if (BaseIsX())
            return Slice.GetMeasureValueBSWOffset(ACol.Level, ARow.Level, ACol.Index, ARow.Index, 0, -1, -1,
                                                  AColLevel, ARowLevel, AColOffset, ARowOffset);
        return Slice.GetMeasureValueBSWOffset(ARow.Level, ACol.Level, ARow.Index, ACol.Index, 0, -1, -1, ARowLevel,
                                              AColLevel, ARowOffset, AColOffset);
    }
    // Same swap as Offset, but the move goes to the sibling at the given level whose value
    // matches; an unassigned Variant leaves that axis where it is.
    Variant OnValue(TNodePos ARow, TNodePos ACol, qint16 ARowLevel, const Variant &ARowValue, qint16 AColLevel,
                    const Variant &AColValue)
    {
        if (BaseIsX())
            return Slice.GetMeasureValueBSWOffsetOnValue(ACol.Level, ARow.Level, ACol.Index, ARow.Index, 0, -1, -1,
                                                         AColLevel, ARowLevel, AColValue, ARowValue);
        return Slice.GetMeasureValueBSWOffsetOnValue(ARow.Level, ACol.Level, ARow.Index, ACol.Index, 0, -1, -1,
                                                     ARowLevel, AColLevel, ARowValue, AColValue);
    }
    // Rows by values when ARowValues is given, else at ARow; columns likewise.
    Variant OnWay(const std::vector<Variant> *ARowValues, TNodePos ARow, const std::vector<Variant> *AColValues,
                  TNodePos ACol)
    {
        // Passed with a false flag for an axis that is read by position, so that axis's node comes
        // from its level and index.
        const std::vector<Variant> none;
        // A null pointer means that axis is read by position; a non-null but empty list names no
        // values at all, and the test below reads it as the total.
        const bool rows = ARowValues != nullptr, cols = AColValues != nullptr;
        if (BaseIsX())
            return Slice.GetMeasureValueBSOnWayValues(ACol.Level, ARow.Level, ACol.Index, ARow.Index, 0, -1, -1, cols,
                                                      cols ? *AColValues : none, rows, rows ? *ARowValues : none);
        return Slice.GetMeasureValueBSOnWayValues(ARow.Level, ACol.Level, ARow.Index, ACol.Index, 0, -1, -1, rows,
                                                  rows ? *ARowValues : none, cols, cols ? *AColValues : none);
    }
};

// The row level chooses whose children the offset moves among. Level 1 steps between the cities of
// one region; level 0 steps between regions and keeps the city. E.g. East/A at level 0 with +1
// lands on West/A, whose 2021 is 8. East/B at level 1 with +1 finds no third city and reads empty.
// The grand-total row (level -1) shifted one year from 2020 reads 2+8+20 = 30.
TEST_F(SliceReadsOnStores, OffsetsMoveAmongTheSiblingsOfAnAncestor)
{
    const TNodePos eastA = Row({"East", "A"}), eastB = Row({"East", "B"}), westB = Row({"West", "B"});
    const TNodePos y2020 = Col({"2020"}), y2021 = Col({"2021"}), y2022 = Col({"2022"});
    ASSERT_EQ(eastA.Level, 1);
    ASSERT_EQ(y2021.Level, 0);
    struct Case {
        const char *Name;
        TNodePos Row, Col;
        qint16 RowLevel;
        int RowOffset;
        qint16 ColLevel;
        int ColOffset;
        Variant Expected;
    };
    const Case cases[] = {
        {"no offset", eastA, y2022, 1, 0, 0, 0, 3},
        {"next city", eastA, y2022, 1, 1, 0, 0, 6},
        {"next city, no record there", eastA, y2021, 1, 1, 0, 0, Variant()},
        {"past the last city of the region", eastB, y2020, 1, 1, 0, 0, Variant()},
        {"same city of the next region", eastA, y2021, 0, 1, 0, 0, 8},
        {"same city of the previous region", westB, y2020, 0, -1, 0, 0, 4},
        {"two years on", eastA, y2020, 1, 0, 0, 2, 3},
        {"before the first year", eastA, y2020, 1, 0, 0, -1, Variant()},
        {"both axes", eastA, y2020, 0, 1, 0, 1, 8},
        {"from the grand total row", TNodePos{-1, 0}, y2020, -1, 0, 0, 1, 30},
        {"offset level below the start level", Row({"East"}), y2020, 1, 1, 0, 0, Variant()},
    };
    for (const Case &c : cases) {
        const Variant v = Offset(c.Row, c.Col, c.RowLevel, c.RowOffset, c.ColLevel, c.ColOffset);
        // The type is checked apart from the value, so each empty case must come back with the
        // same variant type as Variant().
        EXPECT_EQ(v.VarType(), c.Expected.VarType()) << c.Name;
        EXPECT_EQ(v, c.Expected) << c.Name;
    }
}

// Row value West at level 0 moves East/A to West/A, which has no 2020. Adding column value 2021
// reads 8. City value B at level 1 stays in East and reads East/B 2020, which is 4.
TEST_F(SliceReadsOnStores, OffsetsOnValueTakeTheSiblingOfThatValue)
{
    const TNodePos eastA = Row({"East", "A"}), y2020 = Col({"2020"});
    EXPECT_TRUE(OnValue(eastA, y2020, 0, Variant(QStringLiteral("West")), 0, Variant()).IsEmpty()); // West/A: no 2020
    EXPECT_EQ(OnValue(eastA, y2020, 0, Variant(QStringLiteral("West")), 0, Variant(QStringLiteral("2021"))),
              Variant(8));
    EXPECT_EQ(OnValue(eastA, y2020, 1, Variant(QStringLiteral("B")), 0, Variant()), Variant(4));
    // An unassigned value moves nothing; a value that no sibling has gives nothing.
    EXPECT_EQ(OnValue(eastA, y2020, 0, Variant(), 0, Variant()), Variant(1));
    EXPECT_TRUE(OnValue(eastA, y2020, 0, Variant(QStringLiteral("North")), 0, Variant()).IsEmpty());
}

// A value list names one caption per level from the top, and a shorter list stops at that level's
// total. East with 2022 adds East/A 3 and East/B 6 to give 9. An empty list with 2020 gives 1+4+10
// = 15. A list longer than the axis's levels, or one naming an absent city, reads empty.
TEST_F(SliceReadsOnStores, OnWayValuesNameOneValuePerLevel)
{
    const std::vector<Variant> westB{QStringLiteral("West"), QStringLiteral("B")}, east{QStringLiteral("East")},
        none, y2021{QStringLiteral("2021")}, tooMany{QStringLiteral("East"), QStringLiteral("A"), QStringLiteral("x")},
        unknown{QStringLiteral("East"), QStringLiteral("C")};
    const TNodePos y2022 = Col({"2022"}), y2020 = Col({"2020"});
    // Both axes by value: West/B in 2021 is 20.
    EXPECT_EQ(OnWay(&westB, {}, &y2021, {}), Variant(20));
    EXPECT_EQ(OnWay(&east, {}, nullptr, y2022), Variant(9));
    EXPECT_EQ(OnWay(&none, {}, nullptr, y2020), Variant(15)); // no values: the grand total
    // Rows by position, columns by an empty list: the West/A row total, which is its only record,
    // 8.
    EXPECT_EQ(OnWay(nullptr, Row({"West", "A"}), &none, {}), Variant(8));
    EXPECT_TRUE(OnWay(&tooMany, {}, nullptr, y2020).IsEmpty());
    EXPECT_TRUE(OnWay(&unknown, {}, nullptr, y2020).IsEmpty());
}

// Under row-percent display, each BS read must agree with its Direct form for every existing cell.
// The Direct form takes the cell's own index c in place of the column index j.
TEST_F(SliceReadsOnStores, DirectReadsAgreeWithTheBaseSecondReads)
{
    MC->GetMeasure(0)->SetDisplayAs(da_RowPercentTotal);
    const TtvxMeasureCells &cells = MC->Cells();
    const TNodePos y2021 = Col({"2021"});
    int checked = 0;
    // Levels start at -1, the grand total, on both axes, so every combination of totals and real
    // levels is visited.
    for (int b = -1; b < cells.BaseLevelCount(); ++b)
        for (int s = -1; s < cells.SecondLevelCount(); ++s)
            cells.ForEachCell(b, s, [&](qint32 i, qint32 j, qint32 c) {
                ++checked;
                const auto bs = qint16(b), ss = qint16(s);
                EXPECT_EQ(Slice.GetMeasureValueBSDirect(bs, ss, i, c, 0, -1, -1),
                          Slice.GetMeasureValueBS(bs, ss, i, j, 0, -1, -1));
                EXPECT_EQ(Slice.GetMeasureValueCaptionBSDirect(bs, ss, i, c, 0, -1, -1),
                          Slice.GetMeasureValueCaptionBS(bs, ss, i, j, 0, -1, -1));
                EXPECT_FALSE(Slice.GetMeasureValueCaptionBS(bs, ss, i, j, 0, -1, -1).isEmpty());
            });
    // Year by city 9 (East/B has no 2021), year by region 6, years 3, cities 4, regions 2, grand total 1.
    EXPECT_EQ(checked, 25);
    // A maximum beside the region totals: read by position it is the same cell.
    Slice.YAxisContainer()->Fields()->GetItem(0)->SetAdditionalTotalFunctions(TtvxSetAgrFunc{af_Max});
    // The maximum is taken over records, not over city totals. East 2020 holds 1 and 4, giving 4;
    // West 2021 holds 8 and 20, giving 20; East across all years tops out at 6.
    const TNodePos east = Row({"East"}), west = Row({"West"}), y2020 = Col({"2020"});
    struct Case {
        TNodePos Region, Year;
        Variant Max;
    };
    for (const Case &c : {Case{east, y2020, 4}, Case{west, y2021, 20}, Case{east, TNodePos{-1, 0}, 6}}) {
        const bool bx = BaseIsX();
        // Region and year positions reordered base-first, as in the fixture helpers.
        const qint16 b = bx ? c.Year.Level : c.Region.Level, s = bx ? c.Region.Level : c.Year.Level;
        const qint32 i = bx ? c.Year.Index : c.Region.Index, j = bx ? c.Region.Index : c.Year.Index;
        // The additional-total index goes to the region's axis. There 0 selects the first
        // additional function, the Max; -1 on the year's axis means none.
        const qint16 bat = bx ? -1 : 0, sat = bx ? 0 : -1;
        qint32 cell;
        // Gets the cell index the Direct reads need; each case's region total is expected to have
        // a cell at that year.
        ASSERT_TRUE(MC->Cells().FindCellInLevel(b, s, i, j, cell));
        EXPECT_EQ(Slice.GetMeasureValueBS(b, s, i, j, 0, bat, sat), c.Max);
        EXPECT_EQ(Slice.GetMeasureValueBSDirect(b, s, i, cell, 0, bat, sat), c.Max);
        EXPECT_EQ(Slice.GetMeasureValueCaptionBSDirect(b, s, i, cell, 0, bat, sat),
                  Slice.GetMeasureValueCaptionBS(b, s, i, j, 0, bat, sat));
        // No cell is an additional total on both axes.
        EXPECT_TRUE(Slice.GetMeasureValueBSDirect(b, s, i, cell, 0, 0, 0).IsEmpty());
    }

    // A cell without records has no value and an empty text in either form.
    const TNodePos eastB = Row({"East", "B"});
    // The XY reads take the column first; East/B has no 2021 record, so the value is empty and the
    // caption is an empty string.
    EXPECT_TRUE(Slice.GetMeasureValueXY(y2021.Level, eastB.Level, y2021.Index, eastB.Index, 0, -1, -1).IsEmpty());
    EXPECT_EQ(Slice.GetMeasureValueCaptionXY(y2021.Level, eastB.Level, y2021.Index, eastB.Index, 0, -1, -1),
              QString());
}

// A script measure that returns 1 and is computed for every cell gets a cell at East/B 2021, where
// the sum has none.
TEST_F(SliceReadsOnStores, AMeasureWithEveryCombinationIsReadWhereNoRecordIs)
{
    // Index 1, because the Amount sum holds index 0.
    const int one = MC->SliceScript()->AddCalcMeasure("One", "One", af_Sum, "One", "", "  Result := 1;");
    ASSERT_EQ(one, 1);
    MC->GetMeasure(one)->SetCalcAllCells(true);
    const TNodePos eastB = Row({"East", "B"}), y2021 = Col({"2021"});
    const bool bx = BaseIsX();
    const qint16 b = bx ? y2021.Level : eastB.Level, s = bx ? eastB.Level : y2021.Level;
    const qint32 i = bx ? y2021.Index : eastB.Index, j = bx ? eastB.Index : y2021.Index;
    qint32 cell;
    EXPECT_FALSE(FindMeasureCell(MC, 0, b, s, i, j, cell)); // the sum has no cell without records
    ASSERT_TRUE(FindMeasureCell(MC, one, b, s, i, j, cell));
    EXPECT_EQ(Slice.GetMeasureValueBS(b, s, i, j, qint16(one), -1, -1), Variant(1));
    EXPECT_EQ(Slice.GetMeasureValueBSDirect(b, s, i, cell, qint16(one), -1, -1), Variant(1));
    // At the same position the sum still reads empty.
    EXPECT_TRUE(Slice.GetMeasureValueBS(b, s, i, j, 0, -1, -1).IsEmpty());
    // Ranked with its siblings: all equal.
    MC->GetMeasure(one)->SetDisplayAs(da_ColRank);
    // Ranked across the column, every sibling holds 1, so all share rank 1 and GetCellRanks
    // agrees.
    EXPECT_EQ(Slice.GetMeasureValueCaptionBS(b, s, i, j, qint16(one), -1, -1), QStringLiteral("1"));
    EXPECT_EQ(GetCellRanks(MC, b, s, i, j, qint16(one), false), 1);
}

// --- a measure on a cube field ---

struct SliceReadsOnCube : ::testing::Test, TTwelveSalesCube, TFieldByName<SliceReadsOnCube> {
    TtvxSlice Slice;
    void SetUp() override
    {
        // The slice is attached before the cube is activated, and the assert stops the test if
        // activation fails.
        Slice.SetCube(&Cube);
        Cube.SetActive(true);
        ASSERT_TRUE(Cube.Active());
    }
};

// Gives the cube field a three-decimal numeric format, lays out Region rows with Amount and a
// count on the columns, and reads the formatted texts.
TEST_F(SliceReadsOnCube, AMeasureShowsItsCubeFieldsDisplayFormat)
{
    auto *amount = dynamic_cast<TtvxCommonSliceCubeField *>(F("Amount"));
    ASSERT_NE(amount, nullptr);
    TtvxTypeFormat *cubeFormat = amount->CommonCubeField()->DisplayFormat()->TypeFormat();
    cubeFormat->SetKind(fkNumeric);
    cubeFormat->SetFormatStr(QStringLiteral("#,##0.000"));

    TtvxMeasuresContainer *mc = Slice.MeasuresContainer();
    Slice.BeginUpdate();
    Slice.YAxisContainer()->InsertFieldAtPos(F("Region"), 0);
    mc->AddMeasure(F("Amount"), "Amount", af_Sum);
    // No source field: this measure counts records.
    mc->AddMeasure(nullptr, "Count", af_Count);
    // The measures pseudo-field goes on the columns, one column per measure: Amount at 0 and Count
    // at 1.
    Slice.XAxisContainer()->AddMeasuresField();
    Slice.EndUpdate();

    // The measure takes a format equal to the cube field's at the moment it is added.
    EXPECT_TRUE(mc->GetMeasure(0)->DisplayFormat()->Equal(amount->CommonCubeField()->DisplayFormat()));
    // A copy: later changes of the cube field's format do not reach the measure.
    cubeFormat->SetFormatStr(QStringLiteral("#,##0.0"));
    EXPECT_EQ(mc->GetMeasure(0)->DisplayFormat()->TypeFormat()->FormatStr(), QStringLiteral("#,##0.000"));

    // Rows: grand total, (null), North, South; columns: the two measures.
    ASSERT_EQ(Slice.RowCount(), 4);
    ASSERT_EQ(Slice.ColCount(), 2);
    TtvxMeasureCell cell;
    // GetMeasureCell takes the column first and the row second; row 0 is the grand total and row 2
    // is North.
    Slice.GetMeasureCell(0, 0, cell);
    EXPECT_EQ(cell.StrValue, QStringLiteral("78.750"));
    Slice.GetMeasureCell(0, 2, cell); // North: 10.5 + 2.25 + 1 + 9 + 12
    EXPECT_EQ(cell.StrValue, QStringLiteral("34.750"));
    Slice.GetMeasureCell(1, 0, cell); // the counter keeps its own format
    EXPECT_EQ(cell.StrValue, QStringLiteral("12"));
}

} // namespace
