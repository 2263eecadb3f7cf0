// The raw-records grid on a real cube: columns, texts, alignment, status line, header
// clicks, the column chooser, the copy menu, exports and the cube's alerts.

#include "CubeGridFixture.h"
#include "PastedText.h"

#include "views/tvxFilterPopups.h"

#include "platform/widgets/Clipboard.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

// The column chooser's rows, depth first: every node of the cube's field tree shows.
int rowCount(TtvxCubeFieldsPopup *AChooser)
{
    // Counts the visible nodes of the chooser's tree; for the sales cube this is one per field.
    return AChooser->TreeProvider()->GetVisibleNodeCount();
}
TtvxNode row(TtvxCubeFieldsPopup *AChooser, int ARow)
{
    return AChooser->TreeProvider()->GetVisibleByIndex(ARow);
}
const TtvxCommonField *rowField(TtvxCubeFieldsPopup *AChooser, int ARow)
{
    // The node's Data holds the field; the cast assumes the node is a tree node.
    return static_cast<const TtvxCommonField *>(static_cast<TtvxTreeNode *>(row(AChooser, ARow))->Data);
}
bool checked(TtvxCubeFieldsPopup *AChooser, int ARow)
{
    // Only cbChecked counts as checked; any other state reads as unchecked.
    return AChooser->TreeProvider()->GetNodeState(row(AChooser, ARow)) == cbChecked;
}
void setChecked(TtvxCubeFieldsPopup *AChooser, int ARow, bool AChecked)
{
    AChooser->TreeProvider()->SetNodeState(row(AChooser, ARow), AChecked ? cbChecked : cbUnchecked);
}
// Clicks the footer button that shows AImage.
void clickFooter(TtvxCubeFieldsPopup *AChooser, TtvxPopupUtilImage AImage)
{
    for (int i = 0; i < AChooser->FooterControlCount(); ++i)
        if (auto *b = dynamic_cast<TtvxPopupButton *>(AChooser->FooterControl(i)); b && b->ImageIndex() == AImage) {
            // Clicks at the centre of the matched footer control, with a mouse move first, as a
            // user would.
            const QPoint c = AChooser->FooterControlRect(i).ToQRect().center();
            QTest::mouseMove(AChooser, c);
            QTest::mouseClick(AChooser, Qt::LeftButton, {}, c);
            return;
        }
    // Reached only when no footer button shows AImage, so a missing button fails the test instead
    // of passing silently.
    ADD_FAILURE() << "no footer button " << int(AImage);
}

struct CubeGridTest : ::testing::Test {
    CsvCube data;
    Recording<TtvxCubeGrid> grid;

    // The 500 by 300 size is what the zone layout test expects.
    void SetUp() override { grid.resize(500, 300); }
    void show(int ARecords)
    {
        // Opens a sales CSV of ARecords records, attaches the cube and paints once, so painted
        // cells can be checked straight away.
        data.open(salesRecordsCsv(ARecords));
        grid.SetCube(&data.cube);
        grid.show();
        paint();
    }
    void paint()
    {
        // Cleared so that each paint records only its own cells.
        grid.painter->cells.clear();
        paintOnce(grid);
    }
    // A point of the data zone's client area in grid coordinates.
    QPoint at(int AX, int AY) const
    {
        // The zone's client origin is added, so test coordinates are relative to the data zone.
        const TRect cb = grid.DataZone()->ClientBounds();
        return QPoint(cb.Left + AX, cb.Top + AY);
    }
    QStringList headers() const
    {
        QStringList out;
        for (int c = 0; c < grid.DataZone()->GetColCount(); ++c)
            out << grid.DataZone()->ColumnAt(c)->Field->CubeFieldDisplayLabel();
        return out;
    }
    TtvxCubeFieldsPopup *openChooser()
    {
        // The point (9, 9) lies in the 18 by 18 corner header, and a click there opens the column
        // chooser.
        QTest::mouseClick(&grid, Qt::LeftButton, {}, at(9, 9));
        QCoreApplication::processEvents();  // the popup shows from the event loop
        return grid.DataZone()->ColumnChooser();
    }
};

TEST_F(CubeGridTest, WithoutCubeTheCaptionSaysSoAndNoRowShows)
{
    grid.show();
    paint();
    EXPECT_EQ(grid.CaptionZone()->CaptionText(), QStringLiteral("<cube is not assigned>"));
    EXPECT_EQ(grid.DataZone()->GetColCount(), 0);
    EXPECT_EQ(grid.DataZone()->GetRowCount(), 0);
    EXPECT_TRUE(grid.painter->cells.empty());
    // Reads as focused row : row count, with both at 0 without a cube.
    EXPECT_EQ(grid.StatusZone()->RowText(), QStringLiteral("0 : 0"));
}

TEST_F(CubeGridTest, ZonesTileTheGridWithRoomForTheScrollBars)
{
    show(3);
    const int bar = grid.DataZone()->VertScroll()->width();
    // The caption takes 20 pixels at the top and the status line the bottom 21; the data zone
    // fills the rest, minus the scroll bar's width on the right and at the bottom.
    EXPECT_EQ(grid.CaptionZone()->BoundingRect(), TRect(0, 0, 500, 20));
    EXPECT_EQ(grid.StatusZone()->BoundingRect(), TRect(0, 279, 500, 300));
    EXPECT_EQ(grid.DataZone()->BoundingRect(), TRect(0, 20, 500 - bar, 279 - bar));
}

TEST_F(CubeGridTest, OneColumnPerFieldAndOneRowPerRecord)
{
    show(5);
    EXPECT_EQ(grid.CaptionZone()->CaptionText(), data.cube.Caption());
    EXPECT_EQ(headers(), (QStringList{"Region", "Units", "Amount"}));
    EXPECT_EQ(grid.DataZone()->GetRowCount(), 5);
    // GetCellText takes the column first and the row second.
    EXPECT_EQ(grid.DataZone()->GetCellText(0, 4), QStringLiteral("R1"));
    EXPECT_EQ(grid.DataZone()->GetCellText(1, 4), QStringLiteral("4"));
    // The data starts after an 18-pixel row header and an 18-pixel column header.
    EXPECT_EQ(grid.DataZone()->GetDataOffset(), TPoint(18, 18));
}

TEST_F(CubeGridTest, TextCellsAreLeftAlignedAndNumbersRightAligned)
{
    show(3);
    const DrawnDataCell *text = grid.painter->cell(QStringLiteral("R2"));
    const DrawnDataCell *number = grid.painter->cell(QStringLiteral("2"));
    ASSERT_TRUE(text && number);
    EXPECT_EQ(text->Alignment, taLeftJustify);
    EXPECT_EQ(number->Alignment, taRightJustify);
}

TEST_F(CubeGridTest, StatusLineShowsTheFocusedRowOfAllRows)
{
    show(350);
    grid.DataZone()->SelectCell(0, 2, false);
    // Row index 2 is shown as 3, counted from one, out of 350.
    EXPECT_EQ(grid.StatusZone()->RowText(), QStringLiteral("3 : 350"));
    const std::vector<TRect> sections = grid.StatusZone()->SectionRects();
    ASSERT_EQ(sections.size(), 2u);
    // The second section is 100 wide and starts one pixel after the first ends.
    EXPECT_EQ(sections[1].Width(), 100);
    EXPECT_EQ(sections[1].Left, sections[0].Right + 1);
}

TEST_F(CubeGridTest, HeaderClicksSelectTheWholeColumnOrRow)
{
    show(4);
    // headerMid 9 is the middle of the 18-high column header; col1Mid is 18 for the row header
    // plus 100 for column 0 plus half of column 1; row2Mid is 18 plus two 18-high rows plus half
    // of row 2.
    const int headerMid = 9, col1Mid = 18 + 100 + 50, row2Mid = 18 + 2 * 18 + 9;
    QTest::mouseClick(&grid, Qt::LeftButton, {}, at(col1Mid, headerMid));
    // A column header click selects column 1 across all four rows, 0 to 3.
    EXPECT_EQ(grid.DataZone()->SelectedArea().Rect, (TDataRect{1, 0, 1, 3}));
    QTest::mouseClick(&grid, Qt::LeftButton, {}, at(9, row2Mid));
    // A row header click selects row 2 across columns 0 to 2 and moves the focus there.
    EXPECT_EQ(grid.DataZone()->SelectedArea().Rect, (TDataRect{0, 2, 2, 2}));
    EXPECT_EQ(grid.StatusZone()->RowText(), QStringLiteral("3 : 4"));
    paint();
    const DrawnDataCell *focused = grid.painter->cell(QStringLiteral("R2"));
    const DrawnDataCell *other = grid.painter->cell(QStringLiteral("R0"));
    ASSERT_TRUE(focused && other);
    // R2 lies in the focused row; R0, outside the selection, is drawn with no state.
    EXPECT_EQ(focused->States, tcsSelected | tcsFocused);
    EXPECT_EQ(other->States, 0);
}

TEST_F(CubeGridTest, HeaderHitTestFindsCornerHeadersAndEdges)
{
    show(4);
    TtvxCubeDataZone *z = grid.DataZone();
    auto hit = [&](int x, int y) { return z->HeaderHitTest(z->ClientToZone(TPoint(x, y))); };
    EXPECT_EQ(hit(5, 5), (TtvxCubeHeaderHit{chpCorner, -1}));
    EXPECT_EQ(hit(60, 5), (TtvxCubeHeaderHit{chpColHeader, 0}));
    // x = 118 is 18 plus column 0's width of 100, its right edge, which hits as sizing.
    EXPECT_EQ(hit(118, 5), (TtvxCubeHeaderHit{chpColSizing, 0}));
    EXPECT_EQ(hit(5, 30), (TtvxCubeHeaderHit{chpRowHeader, 0}));
    // y = 36 is row 0's bottom edge (18 plus 18), which hits as row sizing.
    EXPECT_EQ(hit(5, 36), (TtvxCubeHeaderHit{chpRowSizing, 0}));
    // Below the fourth row and inside the data cells nothing is hit.
    EXPECT_EQ(hit(5, 18 + 4 * 18 + 5), TtvxCubeHeaderHit{});
    EXPECT_EQ(hit(60, 30), TtvxCubeHeaderHit{});
}

TEST_F(CubeGridTest, ColumnUncheckedInTheChooserLeavesGridAndExport)
{
    show(6);
    TtvxCubeFieldsPopup *chooser = openChooser();
    ASSERT_TRUE(chooser);
    ASSERT_EQ(rowCount(chooser), 3);
    EXPECT_EQ(rowField(chooser, 0)->CubeFieldDisplayLabel(), QStringLiteral("Region"));
    setChecked(chooser, 0, false);
    // OK applies the unchecked field, removing Region from the columns.
    clickFooter(chooser, puiOk);
    EXPECT_EQ(headers(), (QStringList{"Units", "Amount"}));
    paint();
    EXPECT_FALSE(grid.painter->cell(QStringLiteral("R1")));

    RecordingExportFilter filter;
    EXPECT_TRUE(grid.Export(&filter));
    EXPECT_EQ(filter.columns, (QStringList{"Units", "Amount"}));
    // The export gets all six records in order, but only the columns still visible.
    EXPECT_EQ(filter.records, (std::vector<int>{0, 1, 2, 3, 4, 5}));
}

TEST_F(CubeGridTest, EscapeInTheChooserChangesNothing)
{
    show(6);
    TtvxCubeFieldsPopup *chooser = openChooser();
    ASSERT_TRUE(chooser);
    setChecked(chooser, 1, false);
    // Escape discards the unchecked row, so the columns stay as they were.
    QTest::keyClick(chooser, Qt::Key_Escape);
    EXPECT_EQ(headers(), (QStringList{"Region", "Units", "Amount"}));
    // The chooser is deleted through deferred delete; flushing those events lets the zone's
    // pointer to it clear.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(grid.DataZone()->ColumnChooser());
}

TEST_F(CubeGridTest, ChooserOpensWithTheVisibleColumnsChecked)
{
    show(2);
    // The column is hidden before opening, so the chooser's checks mirror column visibility.
    grid.DataZone()->ColumnAt(2)->Visible = false;
    TtvxCubeFieldsPopup *chooser = openChooser();
    ASSERT_TRUE(chooser);
    EXPECT_TRUE(checked(chooser, 0));
    EXPECT_FALSE(checked(chooser, 2));
    // A second click on the corner while it is open opens no other one.
    QTest::mouseClick(&grid, Qt::LeftButton, {}, at(9, 9));
    EXPECT_EQ(grid.DataZone()->ColumnChooser(), chooser);
    // Closes the chooser so it does not outlive the test.
    chooser->Cancel();
}

TEST_F(CubeGridTest, TheChooserIsTheCubeFieldsCheckListAndAPressOutsideApplies)
{
    show(3);
    TtvxCubeFieldsPopup *chooser = openChooser();
    ASSERT_TRUE(chooser);
    EXPECT_TRUE(chooser->isVisible());
    const TRect corner = grid.DataZone()->GetCornerRect();
    // The chooser opens at the corner's bottom-left, in screen coordinates.
    EXPECT_EQ(chooser->pos(), grid.mapToGlobal(at(corner.Left, corner.Bottom)));
    EXPECT_EQ(chooser->Options() & (pwoShowFooter | pwoAllowResize), pwoShowFooter | pwoAllowResize);
    for (int i = 0; i < rowCount(chooser); ++i)
        EXPECT_EQ(chooser->TreeProvider()->GetNodeKind(row(chooser, i)), nkCheck);
    setChecked(chooser, 2, false);
    // A press outside the chooser applies the change, unlike Escape.
    QTest::mousePress(chooser, Qt::LeftButton, {}, QPoint(-20, -20));
    EXPECT_EQ(headers(), (QStringList{"Region", "Units"}));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(grid.DataZone()->ColumnChooser());
}

TEST_F(CubeGridTest, ReopeningTheCubeResetsColumnsAndWidths)
{
    show(3);
    grid.DataZone()->ColumnAt(0)->Visible = false;
    grid.DataZone()->SetColWidth(0, 40);
    ASSERT_EQ(grid.DataZone()->GetColWidth(0), 40);
    data.cube.SetActive(false);
    // An inactive cube leaves no rows.
    EXPECT_EQ(grid.DataZone()->GetRowCount(), 0);
    data.cube.SetActive(true);
    EXPECT_EQ(headers(), (QStringList{"Region", "Units", "Amount"}));
    // Reopening restores every column and the default width, dropping the earlier changes.
    EXPECT_EQ(grid.DataZone()->GetColWidth(0), grid.DefaultColWidth());
}

TEST_F(CubeGridTest, ExportWithoutFilterFailsAndAKeptFilterForgetsTheGrid)
{
    show(3);
    // No filter means no export.
    EXPECT_FALSE(grid.Export(nullptr));
    RecordingExportFilter filter;
    ASSERT_TRUE(grid.Export(&filter));
    EXPECT_EQ(filter.Cube(), &data.cube);
    EXPECT_EQ(filter.Slice(), nullptr);
    EXPECT_EQ(filter.records.size(), 3u);
    // After the export the filter's row and column handlers are cleared, so a filter kept past the
    // grid does not call back into it.
    EXPECT_FALSE(filter.OnGetCubeRowCount);
    EXPECT_FALSE(filter.OnGetCubeColumns);
}

TEST_F(CubeGridTest, CopyEntryCopiesTheSelection)
{
    show(3);
    grid.DataZone()->SelectCell(0, 1, false);
    TPopupMenu *shown = nullptr;
    SetPopupHook([&](TPopupMenu *AMenu, QPoint) { shown = AMenu; });
    bool handled = false;
    // Coordinates of -1, -1 ask for the menu without a mouse position; the hook catches the menu.
    grid.DataZone()->ContextPopup(-1, -1, handled);
    SetPopupHook(nullptr);
    ASSERT_TRUE(shown);
    ASSERT_EQ(shown->Items().Count(), 1);
    EXPECT_EQ(shown->Items().Items(0)->Caption, QStringLiteral("Copiar"));
    shown->Items().Items(0)->Click();
    // The focused cell R1 is copied with a CR LF line end.
    EXPECT_EQ(Clipboard::UnicodeText(), QStringLiteral("R1\r\n"));
}

TEST_F(CubeGridTest, ACopyPastesEveryRecordWithItsOwnValues)
{
    // Notes and clients holding CR LF, LF, CR, tabs and quotes, some after blanks.
    data.open(QString::fromUtf8(NotedSalesCsv()));
    grid.SetCube(&data.cube);
    grid.show();
    paint();
    TtvxCubeDataZone *zone = grid.DataZone();
    ASSERT_EQ(zone->GetRowCount(), 11);
    // All rows are selected, then Ctrl+C copies them in both the Unicode and 8-bit formats.
    zone->SelectAll();
    QTest::keyClick(&grid, Qt::Key_C, Qt::ControlModifier);
    std::vector<std::string> shown;  // the grid's rows, each as one text to compare
    for (int r = 0; r < zone->GetRowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < zone->GetColCount(); ++c)
            cells << zone->GetCellText(c, r);
        // Each grid row is joined with " | " so whole rows compare as one text.
        shown.push_back(cells.join(QStringLiteral(" | ")).toStdString());
    }
    // Both formats, as a spreadsheet reads them; the 8-bit one without its terminating zero.
    for (const auto &[encoding, text] : {std::pair{"utf-8", Clipboard::UnicodeText().toUtf8()},
                                         std::pair{"cp1252", Clipboard::AnsiText().chopped(1)}}) {
        std::vector<std::string> pasted;
        for (const QStringList &row : PastedRows(QLatin1String(encoding), text))
            pasted.push_back(row.join(QStringLiteral(" | ")).toStdString());
        // Both formats must parse back into exactly the rows the grid shows, despite line breaks,
        // tabs and quotes in the cells.
        EXPECT_EQ(pasted, shown) << encoding;
    }
}

TEST_F(CubeGridTest, EveryCubeAlertRefreshesAndReachesTheGridsListeners)
{
    show(3);
    ProbeListener probe;
    grid.ListnersManager()->AddListner(&probe);
    data.cube.SetCaption(QStringLiteral("Ventas"));
    // One caption change gives one alert, passed on to the grid's listeners, and the caption zone
    // shows the new text.
    EXPECT_EQ(probe.alerts, 1);
    EXPECT_EQ(grid.CaptionZone()->CaptionText(), QStringLiteral("Ventas"));
    // The probe is declared after the grid and destroyed before it, so it leaves the listeners
    // first.
    grid.ListnersManager()->RemoveListner(&probe);
}

TEST(CubeGridLifetime, AFreedCubeLeavesAnEmptyGrid)
{
    TtvxCubeGrid grid;
    {
        CsvCube data;
        data.open(salesRecordsCsv(2));
        grid.SetCube(&data.cube);
        ASSERT_EQ(grid.DataZone()->GetRowCount(), 2);
    }
    // Freeing the cube clears the grid's pointer and empties both rows and columns.
    EXPECT_EQ(grid.Cube(), nullptr);
    EXPECT_EQ(grid.DataZone()->GetRowCount(), 0);
    EXPECT_EQ(grid.DataZone()->GetColCount(), 0);
}

TEST(CubeGridLifetime, AGridFreedWithItsChooserOpenLeavesNoCallBack)
{
    CsvCube data;
    data.open(salesRecordsCsv(2));
    {
        TtvxCubeGrid grid;
        grid.resize(300, 200);
        grid.SetCube(&data.cube);
        grid.show();
        grid.DataZone()->ShowColumnChooser();
        ASSERT_TRUE(grid.DataZone()->ColumnChooser());
    }
    // The grid is already freed with its chooser open; flushing deferred deletes must not call
    // back into it, and reaching SUCCEED is the pass.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    SUCCEED();
}

} // namespace
