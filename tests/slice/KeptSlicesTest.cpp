/*
 * Checks that one cube file keeps the layouts of all its slices and brings them back when
 * reopened, and that a cube refresh leaves the layouts and cells unchanged. The fixture builds two
 * slices on the same cube: Region by Year summing Amount, and Product with a sum and a record
 * count.
 */
#include "LayoutFixture.h"

#include "engine/tvxCube.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Two slices on the twelve-sales cube: Region by Year, and Product with two measures.
struct KeptSlices : ::testing::Test, TLayoutSlice {
    // Second is attached to the fixture's Cube in SetUp.
    TtvxSlice Second;
    QTemporaryDir Dir;

    void SetUp() override
    {
        Second.SetCube(&Cube);
        Slice.BeginUpdate();
        Slice.YAxisContainer()->InsertFieldAtPos(F("Region"), 0);
        Slice.XAxisContainer()->InsertFieldAtPos(F("Year"), 0);
        Slice.MeasuresContainer()->AddMeasure(F("Amount"), QStringLiteral("Amount"), af_Sum);
        Slice.EndUpdate();
        Second.BeginUpdate();
        Second.YAxisContainer()->InsertFieldAtPos(Second.GetSliceFieldByName(QStringLiteral("Product")), 0);
        Second.MeasuresContainer()->AddMeasure(Second.GetSliceFieldByName(QStringLiteral("Amount")),
                                               QStringLiteral("Suma"), af_Sum);
        // The measure has no field because af_Count counts records.
        Second.MeasuresContainer()->AddMeasure(nullptr, QStringLiteral("Registros"), af_Count);
        Second.EndUpdate();
    }
};

} // namespace

TEST_F(KeptSlices, ACubeFileKeepsEverySlice)
{
    const QString path = Dir.filePath(QStringLiteral("ventas.mdc"));
    // Both slices' layouts and cells are captured so the reopened slices can be compared against
    // them.
    Cube.SaveToFile(path);
    const QString first = LayoutText(Slice, {});
    const QString second = LayoutText(Second, {});
    const QString cells = Cells(Slice), secondCells = Cells(Second);

    // Slices asked for by the cube as it opens get the layouts in order.
    TtvxCube reopened;
    std::vector<std::unique_ptr<TtvxSlice>> made;
    // The cube asks for ACount slices while it loads. The loop only tops made up to ACount, so a
    // repeated request creates no extra slices. Each new slice is attached to reopened before the
    // layouts are read into it.
    reopened.SlicesManager()->OnNeedSlice = [&](TObject *, int ACount) {
        while (int(made.size()) < ACount) {
            made.push_back(std::make_unique<TtvxSlice>());
            made.back()->SetCube(&reopened);
        }
    };
    ASSERT_TRUE(reopened.LoadFromFile(path));
    // Exactly two slices are expected, one for each slice saved in the file.
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(LayoutText(*made[0], {}), first);
    EXPECT_EQ(LayoutText(*made[1], {}), second);
    EXPECT_EQ(Cells(*made[0]), cells);
    EXPECT_EQ(Cells(*made[1]), secondCells);
    // The slices are destroyed here, while reopened still exists.
    made.clear();
}

TEST_F(KeptSlices, RefreshKeepsTheLayouts)
{
    const QString first = LayoutText(Slice, {});
    const QString cells = Cells(Slice);
    // After the refresh, the cube must be active again and both slices must keep their fields and
    // measures.
    Cube.Refresh(false);
    ASSERT_TRUE(Cube.Active());
    ASSERT_EQ(Slice.YAxisContainer()->Fields()->Count(), 1);
    EXPECT_EQ(Slice.YAxisContainer()->Fields()->GetItem(0)->Name(), "Region");
    EXPECT_EQ(LayoutText(Slice, {}), first);
    EXPECT_EQ(Cells(Slice), cells);
    EXPECT_EQ(Second.MeasuresContainer()->Count(), 2);
}
