#include "SliceFixture.h"
#include "SliceLayoutBuilder.h"
#include "CubeFixture.h"

#include "slice/tvxSliceCubeField.h"

#include "engine/tvxCube.h"
#include "engine/tvxCubeField.h"
#include "engine/tvxCubeFile.h"
#include "engine/tvxDataSource.h"
#include "engine/tvxFilters.h"

#include <gtest/gtest.h>

namespace {
// The twelve sales records as a typed CSV loaded into a cube.
struct SliceOnCube : ::testing::Test, TTwelveSalesCube, TFieldByName<SliceOnCube> {
    TtvxSlice Slice;
    TAlertLog Log;
    void SetUp() override
    {
        Slice.SetCube(&Cube);
        Log.Attach(Slice);
        Cube.SetActive(true);
        ASSERT_TRUE(Cube.Active());
    }
};
} // namespace

TEST_F(SliceOnCube, OpeningTheCubeRebuildsFromAnEmptyLayout)
{
    ASSERT_FALSE(Log.Entries.empty());
    EXPECT_EQ(Log.Entries.back().Type, scht_All);
    EXPECT_TRUE(Slice.Active());
    ASSERT_EQ(Slice.SliceFieldCount(), 4);
    EXPECT_EQ(Slice.GetSliceField(0)->FieldName(), "Region");
    EXPECT_NE(dynamic_cast<TtvxCommonUVSliceCubeField *>(F("Region")), nullptr);
    EXPECT_EQ(F("Region")->UVCount(), 3); // null, North, South
    EXPECT_EQ(Slice.XAxisContainer()->Fields()->Count(), 0);
    EXPECT_EQ(Slice.FilterManager()->Cube(), &Cube);
}

TEST_F(SliceOnCube, AxesFollowTheCubeAndItsFilters)
{
    Slice.BeginUpdate();
    Slice.YAxisContainer()->InsertFieldAtPos(F("Region"), 0);
    Slice.XAxisContainer()->InsertFieldAtPos(F("Year"), 0);
    Slice.EndUpdate();
    const QStringList rows = AxisVisibleLines(Slice.YAxisContainer());
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0], "-1\tGrand total");
    EXPECT_EQ(rows[2], "0\tNorth");
    EXPECT_EQ(AxisVisibleLines(Slice.XAxisContainer()), (QStringList{"-1\tGrand total", "0\t2020", "0\t2021"}));

    // North filtered out through the filter manager: one alert naming every region.
    TtvxFilterManager *fm = Slice.FilterManager();
    Log.Entries.clear();
    fm->StartChange();
    F("Region")->SetUVFilterOf(1, false);
    fm->EndChange({chf_ActivedFilterChanged});
    ASSERT_EQ(Log.Entries.size(), 1u);
    EXPECT_EQ(RegionBits(Log.Entries[0].Regions), 15u);
    EXPECT_EQ(fm->GoodRecCount(), 7);
    const QStringList filtered = AxisVisibleLines(Slice.YAxisContainer());
    EXPECT_EQ(filtered.size(), 3);
    EXPECT_FALSE(filtered.contains("0\tNorth"));
}

// Closing also gives back the memory kept for the next computation; reopened, the same layout
// computes the same cells.
TEST_F(SliceOnCube, ClosingTheCubeEmptiesTheSlice)
{
    auto layout = [this] {
        Slice.BeginUpdate();
        Slice.YAxisContainer()->InsertFieldAtPos(F("Region"), 0);
        Slice.XAxisContainer()->InsertFieldAtPos(F("Year"), 0);
        Slice.MeasuresContainer()->AddMeasure(F("Amount"), "Amount", af_Sum);
        Slice.XAxisContainer()->AddMeasuresField();
        Slice.EndUpdate();
        return Slice.GetAsPlainText(0, Slice.RowCount() - 1, 0, Slice.ColCount() - 1, true);
    };
    const QString before = layout();
    ASSERT_TRUE(before.contains(QStringLiteral("78.75"))) << before.toStdString();
    Cube.SetActive(false);
    EXPECT_FALSE(Slice.Active());
    EXPECT_EQ(Slice.SliceFieldCount(), 0);
    EXPECT_EQ(Slice.RowCount(), 0);
    Cube.SetActive(true);
    EXPECT_EQ(layout(), before);
}

// Appended records reach the slice as a full rebuild: new slice fields over the grown
// dictionaries, an empty layout (the application reloads its layout) and cells over every record.
TEST_F(SliceOnCube, AppendedRecordsRebuildTheSliceOverEveryRecord)
{
    // The count and the sum of Amount in the grand total and in North's row.
    auto countAndSumByRegion = [this] {
        Slice.BeginUpdate();
        Slice.YAxisContainer()->InsertFieldAtPos(F("Region"), 0);
        Slice.MeasuresContainer()->AddMeasure(F("Amount"), "Records", af_Count);
        Slice.MeasuresContainer()->AddMeasure(F("Amount"), "Amount", af_Sum);
        Slice.EndUpdate();
        const int north = 1; // the rows: null, North, South
        QStringList v;
        for (int m = 0; m < 2; ++m)
            v << Slice.GetMeasureValueXY(-1, -1, 0, 0, qint16(m), -1, -1).AsString()
              << Slice.GetMeasureValueXY(-1, 0, 0, north, qint16(m), -1, -1).AsString();
        return v;
    };
    EXPECT_EQ(countAndSumByRegion(), (QStringList{"12", "5", "78.75", "34.75"}));
    TMemoryStream own;
    tvxWriteCubeFile(&Cube, own, TCompressionLevel::clNone);
    TBytesStream twice(own.Bytes());
    Log.Entries.clear();
    ASSERT_TRUE(Cube.AppendFromStream(&twice));
    ASSERT_EQ(Log.Entries.size(), 1u);
    EXPECT_EQ(Log.Entries[0].Type, scht_All);
    EXPECT_EQ(Slice.SliceFieldCount(), 4);
    EXPECT_EQ(Slice.YAxisContainer()->Fields()->Count(), 0);
    EXPECT_EQ(Slice.MeasuresContainer()->Count(), 0);
    EXPECT_EQ(Slice.FilterManager()->GoodRecCount(), 24);
    EXPECT_EQ(countAndSumByRegion(), (QStringList{"24", "10", "157.5", "69.5"}));
}

TEST(SliceBinding, AForeignFilterManagerOfAnotherCubeIsRefused)
{
    TtvxCube a, b;
    TtvxSlice slice;
    slice.SetCube(&a);
    TtvxFilterManager foreign;
    foreign.SetCube(&b);
    TtvxFilterManager *own = slice.FilterManager();
    slice.SetFilterManager(&foreign);
    EXPECT_EQ(slice.FilterManager(), own);
    // A manager without a cube is taken and bound to the slice's cube.
    TtvxFilterManager free;
    slice.SetFilterManager(&free);
    EXPECT_EQ(slice.FilterManager(), &free);
    EXPECT_EQ(free.Cube(), &a);
}

TEST(SliceBinding, ACubeFreedFirstLeavesTheSliceUnbound)
{
    TtvxSlice slice;
    {
        TtvxCube cube;
        slice.SetCube(&cube);
    }
    EXPECT_EQ(slice.Cube(), nullptr);
    EXPECT_FALSE(slice.Active());
}
