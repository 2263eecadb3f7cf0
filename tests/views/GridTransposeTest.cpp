// The toolbar's Transpose on a grid that hides its zero rows: the grid then draws what a fresh
// grid draws on the same layout saved and reopened, header by header and cell by cell.
#include "SliceGridFixture.h"

#include "views/tvxSliceGridToolbar.h"

#include "platform/rtl/Stream.h"

#include <string>

#include <gtest/gtest.h>

namespace {

// South and West sell nothing: their rows are zero everywhere.
const char *zeroRegionsCsv()
{
    return "Region:string,Product:string,Amount:float\n"
           "North,Apple,5\nNorth,Pear,2\nSouth,Apple,0\nSouth,Pear,0\n"
           "West,Kiwi,0\nEast,Apple,3\nEast,Kiwi,1\n";
}

// The texts drawn, in drawing order, one a line.
std::string texts(const std::vector<DrawnCell> &ACells)
{
    QStringList out;
    for (const DrawnCell &c : ACells)
        out << c.Text;
    return out.join(QLatin1Char('\n')).toStdString();
}

// What AScene's grid draws, and what a grid of the same size draws for a fresh slice that reads
// the scene's layout (taking over first the settings a layout does not keep).
void expectDrawnAsReopened(SliceGridScene &AScene, const char *AWhat)
{
    AScene.paint();
    TMemoryStream saved;
    AScene.slice.SaveToStream(&saved, {tvxiss_Groups, tvxiss_Filters, tvxiss_Charts});
    TtvxSlice fresh;
    fresh.SetHideTotalForSingleValue(AScene.slice.HideTotalForSingleValue());
    fresh.SetCube(&AScene.cube);
    TBytesStream layout(saved.Bytes());
    ASSERT_TRUE(fresh.LoadFromStream(&layout)) << AWhat;
    {
        RecordingGrid grid;
        grid.resize(AScene.grid.size());
        grid.SetSlice(&fresh);
        grid.show();
        QImage img(grid.size(), QImage::Format_RGB32);
        grid.render(&img);
        EXPECT_EQ(texts(AScene.grid.painter->axis), texts(grid.painter->axis)) << AWhat;
        EXPECT_EQ(texts(AScene.grid.painter->data), texts(grid.painter->data)) << AWhat;
        grid.SetSlice(nullptr);
    }
    EXPECT_EQ(
        AScene.slice.GetAsPlainText(0, AScene.slice.RowCount() - 1, 0, AScene.slice.ColCount() - 1, true).toStdString(),
        fresh.GetAsPlainText(0, fresh.RowCount() - 1, 0, fresh.ColCount() - 1, true).toStdString())
        << AWhat;
    fresh.SetCube(nullptr);
}

} // namespace

TEST(GridTranspose, ZerosHiddenOnTheRowsAreHiddenOnTheColumnsAfterTheToolbarsTranspose)
{
    SliceGridScene s(zeroRegionsCsv(), 700, 320);
    s.layout({"Region"}, {"Product"}, {"Amount"});
    s.show();
    TtvxSliceGridToolbar toolbar;
    toolbar.SetSliceGrid(&s.grid);
    const auto button = [&](int AIndex) { return toolbar.ButtonOf(SliceGridToolbarItems().Items(AIndex)); };
    button(5)->Click(); // hide zero rows
    ASSERT_TRUE(s.slice.HideRowZeros());
    s.paint();
    EXPECT_EQ(s.grid.painter->axisText(QStringLiteral("South")), nullptr);
    expectDrawnAsReopened(s, "zero rows hidden");

    button(4)->Click(); // Transpose
    EXPECT_TRUE(button(6)->Down()) << "hiding zero columns came with the regions";
    EXPECT_FALSE(button(5)->Down());
    s.paint();
    EXPECT_NE(s.grid.painter->axisText(QStringLiteral("North")), nullptr);
    EXPECT_EQ(s.grid.painter->axisText(QStringLiteral("South")), nullptr);
    expectDrawnAsReopened(s, "transposed");

    button(6)->Click(); // show the zero columns
    s.paint();
    EXPECT_NE(s.grid.painter->axisText(QStringLiteral("South")), nullptr);
    EXPECT_NE(s.grid.painter->axisText(QStringLiteral("West")), nullptr);
    expectDrawnAsReopened(s, "zero columns shown");

    button(5)->Click(); // hide zero rows: no product row is zero
    button(4)->Click();
    EXPECT_TRUE(s.slice.HideColZeros());
    EXPECT_FALSE(s.slice.HideRowZeros());
    expectDrawnAsReopened(s, "transposed back");
}
