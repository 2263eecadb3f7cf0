// The value filter, measures and slice-fields popups, opened from the grid's strips on a
// real slice.
#include "SliceGridFixture.h"

#include "views/tvxFilterPopups.h"

#include "engine/tvxRes.h"

#include <QPointer>
#include <gtest/gtest.h>

namespace {

// Popups that close are freed with deleteLater, which runs only when DeferredDelete events are
// sent. Sending them here and then processing the other pending events lets the tests check that a
// popup is gone and the zone's pointer is cleared.
void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// Products on rows, years on columns, the sum of amounts.
struct FilterScene : SliceGridScene {
    // The scene is shown in its constructor so the strips have geometry before any DropDown.
    FilterScene()
    {
        layout({"Product"}, {"Year"}, {"Amount"});
        show();
    }
    template <class T>
    T *dropDown(TtvxSliceCustomItemsZone *AZone, int AIndex)
    {
        // DropDown opens the popup for the strip's item at AIndex. The events are processed so the
        // popup is laid out and visible, and the dynamic_cast gives nullptr for a popup of another
        // class, which the callers assert against.
        AZone->DropDown(AIndex);
        QCoreApplication::processEvents();
        return dynamic_cast<T *>(AZone->PopupWindow());
    }
    // Clicks the check box of a popup row.
    static void clickCheck(TtvxCustomNodePopup *APopup, int ARow)
    {
        // ARow counts visible rows. The check box's rectangle is worked out inside that row's
        // rectangle, so a click on its centre toggles only that row's node.
        TtvxNode node = APopup->DataProvider()->GetVisibleByIndex(ARow);
        const TRect check = APopup->CheckRectOf(node, APopup->RowRect(ARow));
        const QPoint at = check.ToQRect().center() + QPoint(1, 1);
        // The pointer moves there before the click, as a user's would.
        QTest::mouseMove(APopup, at);
        QTest::mouseClick(APopup, Qt::LeftButton, {}, at);
    }
};

// The hints come in footer order, so a test can compare the whole row of buttons or only its last
// one.
QStringList footerHints(const TtvxPopupWindow *APopup)
{
    QStringList hints;
    for (int i = 0; i < APopup->FooterControlCount(); ++i)
        hints << APopup->FooterControl(i)->Hint();
    return hints;
}

// The expected texts are read from the same resource table the popup uses, keyed by Latin-1 names,
// so they hold whatever language that table is in.
QString res(const char *AKey)
{
    return GetResources()->Get(QString::fromLatin1(AKey));
}

} // namespace

TEST(TtvxFilterPopup, WithoutAutoFilterEscapeKeepsTheFilterAndAnOutsidePressCommits)
{
    FilterScene s;
    s.slice.SetAutoUVFilter(false);
    TtvxSliceField *product = s.field("Product");
    struct Case {
        const char *name;
        bool escape;
        // Clicking three rows filters three values. Escape drops all three (0), while a press
        // outside keeps them (3).
        int filteredAfter;
    } cases[] = {{"Escape", true, 0}, {"press outside", false, 3}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each pass starts from an unfiltered field, so the counts of the two cases do not add up.
        product->SetAllFilter();
        auto *popup = s.dropDown<TtvxFilterPopup>(s.grid.YDimsZone(), 0);
        ASSERT_NE(popup, nullptr);
        EXPECT_TRUE(popup->isVisible());
        // Without the automatic filter, the footer ends with a cancel button.
        EXPECT_EQ(footerHints(popup).last(), res("sCancelBtn"));
        for (int row = 0; row < 3; ++row)
            FilterScene::clickCheck(popup, row);
        if (c.escape)
            QTest::keyClick(popup, Qt::Key_Escape);
        else
            QTest::mousePress(popup, Qt::LeftButton, {}, QPoint(-30, -30));
        flushDeletes();
        EXPECT_EQ(s.grid.YDimsZone()->PopupWindow(), nullptr);
        // Closing clears both the zone's popup pointer and its drop-down index, which goes back to
        // -1.
        EXPECT_EQ(s.grid.YDimsZone()->DropDownIndex(), -1);
        EXPECT_EQ(product->UVFilteredValuesCount(), c.filteredAfter);
    }
}

// This scene does not turn the automatic filter off, so every check applies at once. The footer
// then has five buttons ending in OK and no cancel, and Escape cannot undo the one filtered value.
TEST(TtvxFilterPopup, WithAutoFilterEachClickFiltersAtOnceAndThereIsNoCancel)
{
    FilterScene s;
    auto *popup = s.dropDown<TtvxFilterPopup>(s.grid.YDimsZone(), 0);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(footerHints(popup), QStringList({res("sSelectAll"), res("sClearAll"), res("sInverse"),
                                               res("sShowAvailable"), res("sOkBtn")}));
    FilterScene::clickCheck(popup, 0);
    EXPECT_EQ(s.field("Product")->UVFilteredValuesCount(), 1);
    QTest::keyClick(popup, Qt::Key_Escape);
    flushDeletes();
    EXPECT_EQ(s.field("Product")->UVFilteredValuesCount(), 1);
}

TEST(TtvxFilterPopup, SingleModeShowsRadiosAndNoBulkButtons)
{
    FilterScene s;
    // In single mode the nodes are radio items and only OK stays in the footer. Checking row 2
    // unchecks row 0, so one value is chosen at a time.
    s.field("Product")->SetUVFilterType(uvft_Single);
    auto *popup = s.dropDown<TtvxFilterPopup>(s.grid.YDimsZone(), 0);
    ASSERT_NE(popup, nullptr);
    TtvxCustomNodeProvider *p = popup->DataProvider();
    EXPECT_EQ(p->GetNodeKind(p->GetFirstNode()), nkRadio);
    EXPECT_EQ(footerHints(popup), QStringList({res("sOkBtn")}));
    FilterScene::clickCheck(popup, 2);
    EXPECT_EQ(p->GetNodeState(p->GetVisibleByIndex(2)), cbChecked);
    EXPECT_EQ(p->GetNodeState(p->GetVisibleByIndex(0)), cbUnchecked);
    popup->CloseUp(false);
    flushDeletes();
}

TEST(TtvxFilterPopup, AResizedPopupReopensAtItsNewWidth)
{
    FilterScene s;
    auto *popup = s.dropDown<TtvxFilterPopup>(s.grid.YDimsZone(), 0);
    ASSERT_NE(popup, nullptr);
    // The width 263 set here outlives the popup, because the next DropDown of the same item must
    // open at 263.
    popup->resize(263, popup->height());
    QTest::keyClick(popup, Qt::Key_Escape);
    flushDeletes();
    popup = s.dropDown<TtvxFilterPopup>(s.grid.YDimsZone(), 0);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->width(), 263);
    popup->CloseUp(true);
    flushDeletes();
}

// A grid that dies under an open popup must not be called back by it.
TEST(TtvxSliceItemsZone, AGridDyingUnderAnOpenPopupIsNotCalledBack)
{
    auto s = std::make_unique<FilterScene>();
    // QPointer goes null once the popup is deleted. Resetting the scene destroys the grid under
    // the open popup, and the flushed deletes must free the popup without it calling the dead
    // grid.
    QPointer<TtvxPopupWindow> popup = s->dropDown<TtvxFilterPopup>(s->grid.YDimsZone(), 0);
    ASSERT_FALSE(popup.isNull());
    s.reset();
    flushDeletes();
    EXPECT_TRUE(popup.isNull());
}

// A popup over the slice's fields (a row field's values, a page field's values, the field list)
// closes once those fields go: the cube closes or the slice leaves its cube. Painted after that
// it reads nothing freed (the sanitizer build stops on it). A value filter without the automatic
// filter holds the filter change open; that ends with the cube's filters, so the slice still
// hears of the change and no update stays open.
TEST(TtvxSliceItemsZone, APopupClosesWhenTheFieldsItShowsGo)
{
    // The Strip values index the strips array below in the same order: 0 rows, 1 page, 2 field
    // list.
    enum Strip { kRows, kPage, kFieldList };
    const struct {
        Strip strip;
        bool sliceLeavesCube; // else the cube closes
        bool autoFilter;
    } cases[] = {
        {kRows, false, true},  {kPage, false, true}, {kFieldList, false, true},
        {kRows, true, true},   {kPage, true, true},  {kFieldList, true, true},
        {kRows, false, false}, {kRows, true, false}, {kPage, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QStringLiteral("strip %1, slice leaves %2, auto %3")
                         .arg(int(c.strip))
                         .arg(c.sliceLeavesCube)
                         .arg(c.autoFilter)
                         .toStdString());
        FilterScene s;
        // Region is put on the page so the page strip has an item 0 to drop down.
        s.slice.PageContainer()->AddFilterField(s.field("Region"));
        s.slice.SetAutoUVFilter(c.autoFilter);
        TtvxSliceCustomItemsZone *strips[] = {s.grid.YDimsZone(), s.grid.PageDimsZone(), s.grid.FieldsZone()};
        TtvxSliceCustomItemsZone *zone = strips[c.strip];
        QPointer<TtvxPopupWindow> popup = s.dropDown<TtvxPopupWindow>(zone, 0);
        ASSERT_FALSE(popup.isNull());
        // The grid is painted, and the popup too while it still lives, into an image that is never
        // shown. This runs the paint code both before and after the fields go.
        auto paintAll = [&] {
            s.paint();
            if (popup) {
                QImage picture(popup->size(), QImage::Format_RGB32);
                popup->render(&picture);
            }
        };
        paintAll();
        if (c.sliceLeavesCube)
            s.slice.SetCube(nullptr);
        else
            s.cube.SetActive(false);
        paintAll();
        flushDeletes();
        EXPECT_TRUE(popup.isNull());
        EXPECT_EQ(zone->PopupWindow(), nullptr);
        // Once the fields are gone, no filter update may be left open, even where the popup held
        // one open without the automatic filter.
        EXPECT_FALSE(s.slice.FilterManager()->Updating());
        EXPECT_EQ(s.slice.SliceFields()->Count(), 0);
    }
}

TEST(TtvxMeasurePopup, MovingTheFirstMeasureUpDoesNothing)
{
    FilterScene s;
    // A second measure is added, on Year with af_Count, so there is something for Amount to move
    // past.
    s.slice.MeasuresContainer()->AddMeasure(s.field("Year"), QStringLiteral("Year"), af_Count);
    TtvxSliceItemsZone *strip = s.grid.XDimsZone();
    // The loop scans every item of the column strip and keeps the last one that is the measures
    // container.
    int measuresButton = -1;
    for (int i = 0; i < strip->ItemCount(); ++i)
        if (dynamic_cast<TtvxMeasuresContainer *>(strip->GetItem(i)))
            measuresButton = i;
    ASSERT_GE(measuresButton, 0);
    auto *popup = s.dropDown<TtvxMeasurePopup>(strip, measuresButton);
    ASSERT_NE(popup, nullptr);
    const TtvxNode first = popup->DataProvider()->GetFirstNode();
    popup->FocusNode(first);
    // Moving the first measure up by one leaves both the focus and the order as they were.
    popup->MoveFocused(-1);
    EXPECT_EQ(popup->FocusedNode(), first);
    EXPECT_EQ(s.slice.MeasuresContainer()->GetMeasure(0)->Caption(), QStringLiteral("Amount"));
    // Moving down by one puts Amount at index 1, and the focus follows it to visible row 1.
    popup->MoveFocused(1);
    EXPECT_EQ(s.slice.MeasuresContainer()->GetMeasure(1)->Caption(), QStringLiteral("Amount"));
    EXPECT_EQ(popup->DataProvider()->GetVisibleIndex(popup->FocusedNode()), 1);
    // Unchecking hides the measure at once.
    FilterScene::clickCheck(popup, 0);
    EXPECT_FALSE(s.slice.MeasuresContainer()->GetMeasure(0)->Visible());
    popup->CloseUp(false);
    flushDeletes();
}

TEST(TtvxMeasurePopup, TheMenuChecksTheHoveredMeasuresAlignmentAndDisplay)
{
    FilterScene s;
    TtvxMeasureField *amount = s.slice.MeasuresContainer()->GetMeasure(0);
    amount->SetAlignment(taCenter);
    // The popup is created without a drop-down, so no zone owns it and the test deletes it itself
    // at the end.
    auto *popup = new TtvxMeasurePopup;
    popup->SetContainer(s.slice.MeasuresContainer());
    popup->PreparePopupMenu(TtvxSliceMeasureDataProvider::NodeOf(0));
    TMenuItem &root = popup->PopupMenu()->Items();
    // The root menu has five entries. Entry 0's submenu holds the alignments and entry 1's the
    // display kinds.
    ASSERT_EQ(root.Count(), 5);
    EXPECT_TRUE(root.Items(0)->Items(2)->Checked);   // centre is the third entry here
    EXPECT_TRUE(root.Items(1)->Items(0)->Checked);   // the original value
    // The sixth display entry sets the measure to da_GrandTotalPercent.
    root.Items(1)->Items(5)->Click();
    EXPECT_EQ(amount->DisplayAs(), da_GrandTotalPercent);
    // With no node given, every root entry is hidden.
    popup->PreparePopupMenu(nullptr);
    for (int i = 0; i < root.Count(); ++i)
        EXPECT_FALSE(root.Items(i)->Visible);
    delete popup;
}

// The measure editor frees itself; the popup never frees it too.
TEST(TtvxMeasurePopup, TheMeasureEditorHasOneOwner)
{
    FilterScene s;
    QPointer<QObject> editor;
    // The opener returns an object that has already scheduled its own deletion and keeps a
    // QPointer to it. After the popup is deleted and the deletes are flushed, that pointer must be
    // null.
    SetPopupMeasureEditorOpener([&](TtvxSlice *, TtvxMeasureField *) {
        auto *e = new QObject;
        e->deleteLater();
        editor = e;
        return e;
    });
    auto *popup = new TtvxMeasurePopup;
    popup->SetContainer(s.slice.MeasuresContainer());
    popup->DataProvider()->PerformDefaultNodeAction(TtvxSliceMeasureDataProvider::NodeOf(0));
    ASSERT_FALSE(editor.isNull());
    delete popup;
    flushDeletes();
    EXPECT_TRUE(editor.isNull());
    // The opener is reset so later code does not call a lambda that captures this test's locals.
    SetPopupMeasureEditorOpener(nullptr);
}

TEST(TtvxSliceFieldsPopup, TheCounterComesFirst)
{
    FilterScene s;
    auto *popup = s.dropDown<TtvxSliceFieldsPopup>(s.grid.FieldsZone(), 0);
    ASSERT_NE(popup, nullptr);
    TtvxCustomNodeProvider *p = popup->DataProvider();
    // The system counter is the first node and gives no drag object. Five nodes are visible in
    // all.
    EXPECT_EQ(p->GetNodeText(p->GetFirstNode()), QStringLiteral("Contador sistema"));
    EXPECT_EQ(p->GetDragObject(p->GetFirstNode()), nullptr);
    EXPECT_EQ(p->GetVisibleNodeCount(), 5);
    popup->CloseUp(false);
    flushDeletes();
}
