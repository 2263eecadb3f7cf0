// The records behind a pivot cell: the detail grid's rows, what refreshes it, and the
// modal window whose export holds only the cell's records.

#include "CubeGridFixture.h"

#include "views/tvxCubeGridToolbar.h"
#include "views/tvxDetailGrid.h"

#include "slice/tvxSlice.h"

#include "platform/widgets/Dialogs.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Seven sales records: R0 holds records 0, 3, 6; R1 holds 1, 4; R2 holds 2, 5. The grand
// total comes first on either axis, so R0 is data row 1.
struct DetailGridTest : ::testing::Test {
    CsvCube data;
    TtvxSlice slice;

    void SetUp() override
    {
        // The slice is bound to the cube before the records load, so the seven records are in
        // place by the time any test calls pivot.
        slice.SetCube(&data.cube);
        data.open(salesRecordsCsv(7));
    }
    // Regions on the rows, optionally units on the columns, and the sum of the units.
    void pivot(bool AUnitsOnColumns = false)
    {
        // All field moves happen between BeginUpdate and EndUpdate; the cell positions the tests
        // use refer to the layout left after EndUpdate.
        slice.BeginUpdate();
        slice.YAxisContainer()->InsertFieldAtPos(slice.GetSliceFieldByName(QStringLiteral("Region")), 0);
        if (AUnitsOnColumns)
            slice.XAxisContainer()->InsertFieldAtPos(slice.GetSliceFieldByName(QStringLiteral("Units")), 0);
        slice.MeasuresContainer()->AddMeasure(slice.GetSliceFieldByName(QStringLiteral("Units")),
                                              QStringLiteral("Sum"), af_Sum);
        // The measures field goes after every field already on the X axis, so with units on the
        // columns it comes last.
        slice.XAxisContainer()->InsertMeasuresFieldAtPos(slice.XAxisContainer()->Fields()->Count());
        slice.EndUpdate();
    }
    // The row order of the grid is kept, so tests compare the records in the order the grid shows
    // them.
    static std::vector<int> records(const TtvxDetailGrid &AGrid)
    {
        std::vector<int> out;
        for (int r = 0; r < AGrid.DataZone()->GetRowCount(); ++r)
            out.push_back(AGrid.DataZone()->GetRecordIndex(r));
        return out;
    }
};

TEST_F(DetailGridTest, TheRowsAreTheRecordsOfTheCell)
{
    pivot();
    TtvxDetailGrid grid;
    grid.SetSlice(&slice);
    EXPECT_EQ(grid.Cube(), &data.cube);
    EXPECT_EQ(grid.DataZone()->GetRowCount(), 0) << "no cell yet";
    // Row 0 is the grand total and R0 is row 1, so row 2 is R1 and holds records 1 and 4.
    grid.SetPosition(TPoint(0, 2));
    EXPECT_EQ(records(grid), (std::vector<int>{1, 4}));
    EXPECT_EQ(grid.DataZone()->GetCellText(0, 1), QStringLiteral("R1"));
    EXPECT_EQ(grid.DataZone()->GetCellText(1, 1), QStringLiteral("4"));
    grid.DataZone()->SelectCell(0, 1, false);
    // Selected row index 1 shows as "2 : 2", the second of two rows.
    EXPECT_EQ(grid.StatusZone()->RowText(), QStringLiteral("2 : 2"));
    grid.SetPosition(TPoint(0, 1));
    EXPECT_EQ(records(grid), (std::vector<int>{0, 3, 6}));
    grid.SetPosition(TPoint(0, 0));
    // The grand total lists the records region by region: R0's first, then R1's, then R2's.
    EXPECT_EQ(records(grid), (std::vector<int>{0, 3, 6, 1, 4, 2, 5})) << "the grand total";
}

TEST_F(DetailGridTest, AnEmptyIntersectionHasNoRows)
{
    // Units go on the columns, so column 2 stands for one units value, and the cells of a region
    // under it may be empty.
    pivot(true);
    TtvxDetailGrid grid;
    grid.SetSlice(&slice);
    grid.SetPosition(TPoint(2, 1));  // units 1 were sold in R1 only, not in R0
    EXPECT_EQ(grid.DataZone()->GetRowCount(), 0);
    // An empty cell still leaves the cube's three fields as columns.
    EXPECT_EQ(grid.DataZone()->GetColCount(), 3) << "the columns still show";
    grid.SetPosition(TPoint(2, 2));
    EXPECT_EQ(records(grid), (std::vector<int>{1}));
}

TEST_F(DetailGridTest, OnlyCubeAlertsRefreshTheGrid)
{
    pivot();
    TtvxDetailGrid grid;
    grid.SetSlice(&slice);
    grid.SetPosition(TPoint(0, 2));
    ProbeListener probe;
    grid.ListnersManager()->AddListner(&probe);
    // Transpose changes only the slice, so the grid sends no alert and keeps the rows it took for
    // cell (0, 2).
    slice.Transpose();
    EXPECT_EQ(probe.alerts, 0);
    EXPECT_EQ(records(grid), (std::vector<int>{1, 4})) << "the rows taken before the change stay";
    // A caption change on the cube is a cube alert, which the grid passes on to its listeners
    // once.
    data.cube.SetCaption(QStringLiteral("Ventas"));
    EXPECT_EQ(probe.alerts, 1);
    // The probe is removed before it goes out of scope, so the grid keeps no pointer to it.
    grid.ListnersManager()->RemoveListner(&probe);
}

TEST_F(DetailGridTest, AFreedSliceLeavesAnEmptyGrid)
{
    TtvxDetailGrid grid;
    {
        TtvxSlice other;
        other.SetCube(&data.cube);
        grid.SetSlice(&other);
        grid.SetPosition(TPoint(0, 0));
        // With no pivot, cell (0, 0) covers the whole cube, so all seven records show.
        ASSERT_EQ(grid.DataZone()->GetRowCount(), 7);
    }
    EXPECT_EQ(grid.Slice(), nullptr);
    EXPECT_EQ(grid.DataZone()->GetRowCount(), 0);
}

TEST_F(DetailGridTest, TheWindowOpensTallEnoughForItsRows)
{
    pivot();
    std::unique_ptr<QDialog> form = CreateCellDetailsForm(&slice, psFlat, TPoint(0, 0));
    auto *grid = form->findChild<TtvxDetailGrid *>();
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->DataZone()->GetRowCount(), 7);
    // Each row adds exactly one default row height to the height the window asks for.
    EXPECT_EQ(grid->HeightForRows(7) - grid->HeightForRows(0), 7 * grid->DefaultRowHeight());
    // The height is capped at the rows that exist, so asking for 50 rows gives the same height as
    // asking for seven.
    EXPECT_EQ(grid->HeightForRows(50), grid->HeightForRows(7)) << "no room past the last row";
    EXPECT_EQ(form->width(), 500);
    form->show();
    QCoreApplication::processEvents();
    TtvxCubeDataZone *zone = grid->DataZone();
    // Once the window is shown, the space below the data offset must fit all seven rows without
    // scrolling.
    EXPECT_GE(zone->ClientHeight(), zone->GetDataOffset().Y + 7 * grid->DefaultRowHeight())
        << "every row shows: window " << form->height() << ", grid " << grid->height();
}

TEST_F(DetailGridTest, TheWindowExportsOnlyTheCellsRecordsWithTheChosenColumns)
{
    pivot();
    RecordingExportFilter filter(Listed{}, QStringLiteral("Excel"));
    QString caption;
    int width = 0;
    // The modal hook runs in place of showing the dialog and returns its result. If the form lacks
    // a detail grid or a toolbar bound to it, the hook cancels, no export happens and the runs
    // check below fails.
    SetModalHook([&](QDialog *AForm) {
        caption = AForm->windowTitle();
        width = AForm->width();
        auto *grid = AForm->findChild<TtvxDetailGrid *>();
        auto *toolbar = AForm->findChild<TtvxCubeGridToolbar *>();
        if (!grid || !toolbar || toolbar->CubeGrid() != grid)
            return mrCancel;
        EXPECT_EQ(grid->PaintStyle(), psFlat);
        // Hiding the third column must take it out of the export, which leaves only Region and
        // Units.
        grid->DataZone()->ColumnAt(2)->Visible = false;  // as the column chooser leaves it
        // With one listed filter, the button exports at once without a menu.
        toolbar->ButtonOf(CubeGridToolbarItems().Items(0))->Click();
        return mrOk;
    });
    // Row 3 is R2, whose records are 2 and 5, and only those go to the export.
    ShowCellDetails(&slice, psFlat, TPoint(0, 3));
    SetModalHook(nullptr);
    EXPECT_EQ(caption, QStringLiteral("Detalle de celda"));
    EXPECT_EQ(width, 500);
    ASSERT_EQ(filter.runs, 1);
    EXPECT_EQ(filter.records, (std::vector<int>{2, 5}));
    EXPECT_EQ(filter.columns, (QStringList{"Region", "Units"}));
}

} // namespace

// Escape closes the window, as it closes the program's other dialogs; the
// grid, which has the focus, does not keep the key.
TEST_F(DetailGridTest, EscapeClosesTheWindow)
{
    pivot();
    std::unique_ptr<QDialog> form = CreateCellDetailsForm(&slice, psFlat, TPoint(0, 0));
    auto *grid = form->findChild<TtvxDetailGrid *>();
    ASSERT_NE(grid, nullptr);
    form->show();
    // The window is made active so that the focus lands on the grid; the assertion below depends
    // on it.
    QApplication::setActiveWindow(form.get());
    QCoreApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), grid);
    // The keys the grid uses stay with it.
    QTest::keyClick(grid, Qt::Key_Down);
    EXPECT_TRUE(form->isVisible());
    QTest::keyClick(grid, Qt::Key_Escape);
    EXPECT_FALSE(form->isVisible());
    // Escape closes the window the way a cancel does, so the dialog's result is Rejected.
    EXPECT_EQ(form->result(), QDialog::Rejected);
}
