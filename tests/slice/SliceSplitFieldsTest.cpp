/*
 * Checks the date-part fields of a cube built from dated_sales.csv, whose source splits each date
 * into year and month parts. SetUp chains the data set, its wrapper, the data source, the cube and
 * the slice in that order, and activates the cube last. The tests read the parts as slice fields
 * and remove the month part while the slice uses it on the rows and as a measure. They also add a
 * day part and check that the slice's field list, regions and notices follow.
 */
#include "SliceFixture.h"
#include "SliceLayoutBuilder.h"

#include "slice/tvxSliceCubeField.h"

#include "engine/tvxCube.h"
#include "engine/tvxCubeField.h"
#include "engine/tvxDataSource.h"
#include "platform/data/CsvDataSet.h"

#include <gtest/gtest.h>

namespace {
// Four dated sales in a cube whose dates get the year and month parts.
struct SplitsOnDatedSales : ::testing::Test, TFieldByName<SplitsOnDatedSales> {
    std::unique_ptr<TMemDataSet> Data =
        LoadTypedCsv(QStringLiteral(QUELVA_SOURCE_DIR "/tests/slice/fixtures/dated_sales.csv"));
    TtvxDBDataSet Rows;
    TtvxDataSource Source;
    TtvxCube Cube;
    TtvxSlice Slice;
    TAlertLog Log;
    void SetUp() override
    {
        Rows.SetDataSet(Data.get());
        Source.SetDataSet(&Rows);
        // This is set before activation, so the Fecha date field gets the #Year_Fecha and
        // #Month_Fecha parts the tests look up.
        Source.SetDefaultDateSplitPaths(TtvxDateTypes{odt_Year, odt_Month});
        Cube.SetDataSource(&Source);
        Cube.SetCubeSource(tvcs_DataSource);
        Slice.SetCube(&Cube);
        Cube.SetActive(true);
        ASSERT_TRUE(Cube.Active());
        Log.Attach(Slice);
    }
    // TearDown runs before any member is destroyed, so the slice lets go of the cube while the
    // cube still exists.
    void TearDown() override { Slice.SetCube(nullptr); }
    TtvxCommonUVField *Fecha() { return static_cast<TtvxCommonUVField *>(Cube.Fields()->ItemsAtName("Fecha")); }
    // Visible row lines, each given as level, tab, caption.
    QStringList Rows_() { return AxisVisibleLines(Slice.YAxisContainer()); }
};
} // namespace

TEST_F(SplitsOnDatedSales, DatePartsAreSliceFieldsOfTheirKind)
{
    auto *month = dynamic_cast<TtvxSliceDateSplitCubeField *>(F("#Month_Fecha"));
    ASSERT_NE(month, nullptr);
    EXPECT_EQ(month->DateType(), odt_Month);
    EXPECT_EQ(month->UniqueValues(), nullptr);
    // The field tree puts the parts under their date field.
    std::unique_ptr<TtvxTree> tree(Slice.SliceFields()->BuildTree());
    PtvxTreeNode fecha = tree->FindByData(F("Fecha"));
    ASSERT_NE(fecha, nullptr);
    QStringList parts;
    for (PtvxTreeNode n = fecha->FirstChild; n; n = n->NextSibling)
        parts << static_cast<TtvxSliceField *>(n->Data)->FieldName();
    // The parts sit under Fecha in year, month order.
    EXPECT_EQ(parts, (QStringList{"#Year_Fecha", "#Month_Fecha"}));
}

// The slice used to keep a slice field on the freed part: reading a header touched freed memory.
TEST_F(SplitsOnDatedSales, ARemovedDatePartLeavesTheRegionsAndTheFieldList)
{
    Slice.BeginUpdate();
    Slice.YAxisContainer()->InsertFieldAtPos(F("#Month_Fecha"), 0);
    Slice.YAxisContainer()->InsertFieldAtPos(F("Region"), 1);
    Slice.MeasuresContainer()->AddMeasure(F("#Month_Fecha"), "Months", af_CountOfUnique);
    Slice.MeasuresContainer()->AddMeasure(F("Amount"), "Amount", af_Sum);
    Slice.EndUpdate();
    ASSERT_EQ(Slice.YAxisContainer()->Fields()->Count(), 2);
    const int fields = Slice.SliceFieldCount();

    Log.Entries.clear();
    // Removing the month part must take it off the rows, drop the measure counted on it and remove
    // its slice field, leaving Region and Amount.
    Cube.RemoveDatePath(Fecha(), odt_Month);
    EXPECT_EQ(F("#Month_Fecha"), nullptr);
    EXPECT_EQ(Slice.SliceFieldCount(), fields - 1);
    ASSERT_EQ(Slice.YAxisContainer()->Fields()->Count(), 1);
    EXPECT_EQ(Slice.YAxisContainer()->Fields()->GetItem(0)->SliceField(), F("Region"));
    ASSERT_EQ(Slice.MeasuresContainer()->Count(), 1);
    EXPECT_EQ(Slice.MeasuresContainer()->GetMeasure(0)->Name(), "Amount");
    EXPECT_EQ(Rows_(), (QStringList{"-1\tGrand total", "0\tNorth", "0\tSouth"}));
    ASSERT_FALSE(Log.Entries.empty());
    // The last notice sets all four low region bits.
    EXPECT_EQ(RegionBits(Log.Entries.back().Regions), 15u);
}

// AddDatePath used to add no slice field.
TEST_F(SplitsOnDatedSales, AnAddedDatePartBecomesASliceField)
{
    ASSERT_EQ(F("#Day_Fecha"), nullptr);
    // On the active cube, AddDatePath makes #Day_Fecha available as a slice field at once.
    Cube.AddDatePath(Fecha(), odt_Day);
    TtvxSliceField *day = F("#Day_Fecha");
    ASSERT_NE(day, nullptr);
    EXPECT_EQ(static_cast<TtvxSliceDateSplitCubeField *>(day)->DateType(), odt_Day);
    Slice.YAxisContainer()->InsertFieldAtPos(day, 0);
    EXPECT_EQ(Rows_().size(), 1 + 4); // grand total and the days 15, 3, 20, 9
}
