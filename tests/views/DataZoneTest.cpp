/*
 * Drives a test data zone through its grid with real key, mouse and wheel events. Each test then
 * checks the resulting selection, first visible column and row, scroll bars, clipboard text or
 * column widths. The Grid helper gives the zone its shape (ten columns by twenty rows unless
 * given) and shows the grid, so layout values such as the 250-pixel client width are in place
 * before any check. Table-driven tests build a fresh Grid for each case, so no selection or scroll
 * position carries over from one case to the next.
 */
#include "ViewsTestSupport.h"

#include "platform/widgets/Clipboard.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

struct Grid {
    TestGrid g;
    TestDataZone *z;
    Grid(int cols = 10, int rows = 20)
    {
        z = g.data;
        // Columns here are 100 pixels wide, as the mouse tests' coordinates show; the third
        // setShape argument, used in the limit table, sets another width.
        z->setShape(cols, rows);
        g.show();
    }
    // Keys go to the grid and not to the zone, so the grid's routing of input to its data zone is
    // part of every key test.
    void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) { QTest::keyClick(&g, k, m); }
};

} // namespace

TEST(TtvxCustomDataZone, ScrollLimitsOfTenColumnsInTwoHundredFifty)
{
    Grid t;
    // In 250 pixels, 100-pixel columns show two whole columns and half of a third, so the last
    // visible column is 2 and the last full one is 1.
    ASSERT_EQ(t.z->ClientWidth(), 250);
    // The expected limits in this test follow cols minus fully fitting columns minus one: 10 - 2 -
    // 1 = 7, and the scroll bar's maximum is one more.
    EXPECT_EQ(t.z->GetColScrollLimit(), 7);
    EXPECT_EQ(t.g.GetScrollParam(t.z, t.z->HorzScroll(), spMax), 8);
    EXPECT_TRUE(t.z->HorzScroll()->Enabled());
    EXPECT_EQ(t.z->LastVisibleCol(), 2);
    EXPECT_EQ(t.z->GetLastShownCol(true), 1);
    EXPECT_EQ(t.z->GetLastShownCol(false), 2);

    struct Case {
        int cols, width, limit, lastVisible, lastFull;
    } cases[] = {{2, 100, -1, 1, 1}, {3, 100, 0, 2, 1}, {5, 50, -1, 4, 4}, {6, 50, 0, 4, 4}, {0, 100, -1, -1, -1}};
    for (const Case &c : cases) {
        t.z->setShape(c.cols, 3, c.width);
        EXPECT_EQ(t.z->GetColScrollLimit(), c.limit) << c.cols << " x " << c.width;
        EXPECT_EQ(t.z->LastVisibleCol(), c.lastVisible) << c.cols << " x " << c.width;
        EXPECT_EQ(t.z->GetLastShownCol(true), c.lastFull) << c.cols << " x " << c.width;
        // The horizontal bar is enabled exactly when there is a scroll limit, that is, when the
        // limit is 0 or more.
        EXPECT_EQ(t.z->HorzScroll()->Enabled(), c.limit >= 0);
    }
}

TEST(TtvxCustomDataZone, ScrolledPastTheEndComesBackToTheLimit)
{
    Grid t;
    // Eight is past the usual limit of 7, yet the first visible column takes it as set.
    t.z->SetFirstVisibleColValue(8);
    EXPECT_EQ(t.z->FirstVisibleCol(), 8);
    t.z->widths.resize(9);  // fewer columns: the view stands past the new limit
    t.z->UpdateScrollBars(true, false);
    // With nine columns the limit drops to 9 - 2 - 1 = 6, so UpdateScrollBars pulls both the first
    // visible column and the bar position back from 8.
    EXPECT_EQ(t.z->GetColScrollLimit(), 6);
    EXPECT_EQ(t.z->FirstVisibleCol(), 6);
    EXPECT_EQ(t.z->HorzScroll()->Position(), 6);
}

TEST(TtvxCustomDataZone, KeyTable)
{
    struct Case {
        const char *name;
        TDataPoint from;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        TDataPoint start;
        TDataRect rect;
        int firstCol;
        int firstRow;
    } cases[] = {
        {"right", {0, 0}, Qt::Key_Right, Qt::NoModifier, {1, 0}, {1, 0, 1, 0}, 0, 0},
        {"right scrolls", {1, 0}, Qt::Key_Right, Qt::NoModifier, {2, 0}, {2, 0, 2, 0}, 1, 0},
        {"left at the edge", {0, 0}, Qt::Key_Left, Qt::NoModifier, {0, 0}, {0, 0, 0, 0}, 0, 0},
        {"down", {0, 0}, Qt::Key_Down, Qt::NoModifier, {0, 1}, {0, 1, 0, 1}, 0, 0},
        {"page down", {0, 0}, Qt::Key_PageDown, Qt::NoModifier, {0, 5}, {0, 5, 0, 5}, 0, 5},
        {"home", {5, 3}, Qt::Key_Home, Qt::NoModifier, {0, 3}, {0, 3, 0, 3}, 0, 0},
        {"end", {0, 3}, Qt::Key_End, Qt::NoModifier, {9, 3}, {9, 3, 9, 3}, 8, 0},
        {"ctrl home", {5, 3}, Qt::Key_Home, Qt::ControlModifier, {0, 0}, {0, 0, 0, 0}, 0, 0},
        {"ctrl end", {0, 0}, Qt::Key_End, Qt::ControlModifier, {9, 19}, {9, 19, 9, 19}, 8, 15},
        {"ctrl right pages", {0, 0}, Qt::Key_Right, Qt::ControlModifier, {2, 0}, {2, 0, 2, 0}, 2, 0},
        {"shift end", {2, 3}, Qt::Key_End, Qt::ShiftModifier, {2, 3}, {2, 3, 9, 3}, 8, 0},
        {"shift down", {2, 3}, Qt::Key_Down, Qt::ShiftModifier, {2, 3}, {2, 3, 2, 4}, 0, 0},
        {"ctrl up does nothing", {2, 3}, Qt::Key_Up, Qt::ControlModifier, {2, 3}, {2, 3, 2, 3}, 0, 0},
        {"ctrl a", {2, 3}, Qt::Key_A, Qt::ControlModifier, {0, 0}, {0, 0, 9, 19}, 0, 0},
    };
    for (const Case &c : cases) {
        Grid t;
        // The third argument false makes a plain selection, so Start and Rect both sit on the from
        // cell before the key arrives.
        t.z->SelectCell(c.from.x, c.from.y, false);
        t.key(c.key, c.mods);
        const TtvxGridSelection &s = t.z->SelectedArea();
        // Start is the anchor and Rect the whole extent; shifted keys grow Rect while Start stays,
        // and unshifted keys move both together. For "right scrolls", moving onto column 2, which
        // shows only in part, makes column 1 the first visible column.
        EXPECT_EQ(s.Start, c.start) << c.name;
        EXPECT_EQ(s.Rect, c.rect) << c.name;
        EXPECT_EQ(t.z->FirstVisibleCol(), c.firstCol) << c.name;
        EXPECT_EQ(t.z->FirstVisibleRow(), c.firstRow) << c.name;
    }
}

TEST(TtvxCustomDataZone, ShiftRightTwiceThenEnd)
{
    Grid t;
    t.z->SelectCell(2, 3, false);
    t.key(Qt::Key_Right, Qt::ShiftModifier);
    t.key(Qt::Key_Right, Qt::ShiftModifier);
    // Each shift-right widens Rect by one column, from 2 to 4, with the anchor kept at column 2.
    EXPECT_EQ(t.z->SelectedArea().Rect, (TDataRect{2, 3, 4, 3}));
    EXPECT_EQ(t.z->SelectedArea().Start, (TDataPoint{2, 3}));
    t.key(Qt::Key_End, Qt::ShiftModifier);
    EXPECT_EQ(t.z->SelectedArea().Rect, (TDataRect{2, 3, 9, 3}));
    EXPECT_TRUE(t.z->SelectedArea().Fixed);  // key-up ends the extension
}

TEST(TtvxCustomDataZone, KeysOnAnEmptyZoneDoNothing)
{
    // A zone with no rows or columns must take select-all and arrow keys without building a
    // selection or enabling either scroll bar.
    Grid t(0, 0);
    t.key(Qt::Key_A, Qt::ControlModifier);
    t.key(Qt::Key_Right);
    EXPECT_TRUE(t.z->SelectedArea().IsEmpty());
    EXPECT_FALSE(t.z->HorzScroll()->Enabled());
    EXPECT_FALSE(t.z->VertScroll()->Enabled());
}

TEST(TtvxCustomDataZone, SelectionTextInBothClipboardFormats)
{
    Grid t(2, 2);
    t.z->texts = {{"a", "b"}, {"c", "d"}};
    t.z->SelectCell(0, 0, false);
    t.key(Qt::Key_Right, Qt::ShiftModifier);
    t.key(Qt::Key_Down, Qt::ShiftModifier);
    // Cells are joined by tabs, and every row, the last included, ends with a carriage return and
    // line feed.
    EXPECT_EQ(t.z->GetSelectionText(), QStringLiteral("a\tb\r\nc\td\r\n"));
    t.key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(Clipboard::UnicodeText(), QStringLiteral("a\tb\r\nc\td\r\n"));
    // The 8-bit format carries a trailing zero byte, so its length is the ten text bytes plus one,
    // eleven.
    EXPECT_EQ(Clipboard::AnsiText(), QByteArray("a\tb\r\nc\td\r\n\0", 11));

    // A character the code page lacks stays in the Unicode format; only the 8-bit one says "?".
    t.z->texts = {{QStringLiteral("Łódź €"), "b"}, {"c", "d"}};
    t.key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(Clipboard::UnicodeText(), QStringLiteral("Łódź €\tb\r\nc\td\r\n"));
    EXPECT_EQ(Clipboard::AnsiText(), QByteArray("?\xF3" "d? \x80\tb\r\nc\td\r\n\0", 16));
}

TEST(TtvxCustomDataZone, MouseSelectsAndExtends)
{
    Grid t;
    // Zone client starts at (1, 21) in the grid; cell (1, 2) is at client (100..200, 36..54).
    QTest::mouseClick(&t.g, Qt::LeftButton, {}, QPoint(150, 21 + 40));
    // The click lands at client (149, 40), which is inside column 1 and row 2, as the comment
    // above gives.
    EXPECT_EQ(t.z->SelectedArea().Start, (TDataPoint{1, 2}));
    QTest::mouseClick(&t.g, Qt::LeftButton, Qt::ShiftModifier, QPoint(30, 21 + 5));
    // The shift-click at client (29, 5) falls in cell (0, 0); the rectangle is normalised to run
    // from (0, 0) to the anchor (1, 2), and the anchor stays as Start.
    EXPECT_EQ(t.z->SelectedArea().Rect, (TDataRect{0, 0, 1, 2}));
    EXPECT_EQ(t.z->SelectedArea().Start, (TDataPoint{1, 2}));
}

TEST(TtvxCustomDataZone, EdgeDragResizesOneOrEveryColumn)
{
    struct Case {
        bool ctrl;
        int releaseX;
        std::vector<int> widths;
    } cases[] = {
        {false, 131, {130, 100, 100}},
        {true, 131, {130, 130, 130}},
        {false, 0, {1, 100, 100}},  // dragged past the left edge: one pixel stays
    };
    for (const Case &c : cases) {
        Grid t(3, 3);
        // Column 0 ends at client x 100, grid x 101.
        QTest::mouseMove(&t.g, QPoint(90, 30));
        // Moving from inside the column onto its right edge makes the zone report point type 1 and
        // the grid show the split cursor, which the press below needs to start sizing.
        QTest::mouseMove(&t.g, QPoint(101, 30));
        EXPECT_EQ(t.z->PointInfo().PointType, 1);
        EXPECT_EQ(t.g.Cursor(), crHSplit);
        QTest::mousePress(&t.g, Qt::LeftButton, {}, QPoint(101, 30));
        ASSERT_EQ(t.g.Sizing().ActiveZone, t.z);
        // A move between press and release has to keep the sizing on the active zone until the
        // button comes up.
        QTest::mouseMove(&t.g, QPoint((101 + c.releaseX) / 2, 30));
        QTest::mouseRelease(&t.g, Qt::LeftButton, c.ctrl ? Qt::ControlModifier : Qt::NoModifier,
                            QPoint(c.releaseX, 30));
        EXPECT_EQ(t.z->widths, c.widths) << "ctrl " << c.ctrl << " to " << c.releaseX;
        // Releasing the button ends the sizing, so no zone stays active.
        EXPECT_EQ(t.g.Sizing().ActiveZone, nullptr);
    }
}

TEST(TtvxCustomDataZone, DoubleClickSendsNoMouseUpElsewhere)
{
    Grid t;
    QTest::mousePress(&t.g, Qt::LeftButton, {}, QPoint(150, 60));
    ASSERT_EQ(t.g.CaptureZone(), t.z);
    // DblClick is called straight on the zone while it holds the mouse capture; it must release
    // the capture and fix the selection.
    t.z->DblClick(149, 40);
    EXPECT_EQ(t.g.CaptureZone(), nullptr);
    EXPECT_TRUE(t.z->SelectedArea().Fixed);
    QTest::mouseRelease(&t.g, Qt::LeftButton, {}, QPoint(150, 60));
    QTest::mouseDClick(&t.g, Qt::LeftButton, {}, QPoint(150, 60));
    QTest::mouseRelease(&t.g, Qt::LeftButton, {}, QPoint(150, 60));
    // Posted events are flushed so that anything the following mouse events would send to the
    // caption zone lands before its log is read.
    QCoreApplication::processEvents();
    EXPECT_TRUE(t.g.caption->log.isEmpty());  // nothing reached the caption zone at (0, 0)
    EXPECT_EQ(t.g.CaptureZone(), nullptr);
}

TEST(TtvxCustomDataZone, WheelScrollsTheRows)
{
    Grid t;
    // An angle delta of -120 is one notch of the wheel towards the user, which scrolls down by the
    // platform's wheel line count.
    QWheelEvent wheel(QPointF(100, 60), t.g.mapToGlobal(QPointF(100, 60)), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&t.g, &wheel);
    EXPECT_EQ(t.z->FirstVisibleRow(), QApplication::wheelScrollLines());
}

TEST(TtvxCustomDataZone, HomeAndEndWithoutSelectionUseTheFirstRow)
{
    // With nothing selected, Home and End act on row 0 and build a selection there instead of
    // doing nothing.
    for (Qt::Key k : {Qt::Key_Home, Qt::Key_End}) {
        Grid t;
        ASSERT_TRUE(t.z->SelectedArea().IsEmpty());
        t.key(k);
        EXPECT_EQ(t.z->SelectedArea().Start.y, 0);
        EXPECT_EQ(t.z->SelectedArea().Rect.Top, 0);
    }
}
