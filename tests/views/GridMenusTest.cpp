// The context menus of the slice grid: what each shows, checks and does, prepared apart
// from being shown.
#include "SliceGridFixture.h"

#include "views/tvxSliceGridMenus.h"

#include "slice/tvxTopNs.h"

#include "engine/tvxGroups.h"
#include "engine/tvxRes.h"
#include "platform/graphics/ImageList.h"
#include "AnswerDialogs.h"

#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QInputDialog>
#include <functional>
#include <gtest/gtest.h>

namespace {

QStringList visibleCaptions(TPopupMenu *AMenu)
{
    QStringList captions;
    TMenuItem &root = AMenu->Items();
    for (int i = 0; i < root.Count(); ++i)
        if (root.Items(i)->Visible)
            captions << root.Items(i)->Caption;
    return captions;
}

QString res(const char *AKey)
{
    return GetResources()->Get(QString::fromLatin1(AKey));
}

TtvxCellInfo *cellNamed(TtvxSliceCustomAxisZone *AZone, const QString &AText)
{
    AZone->EnsureLayout();
    for (int i = 0; i < AZone->Cells().Count(); ++i)
        if (AZone->Cells()[i]->Data().Text == AText)
            return AZone->Cells()[i];
    return nullptr;
}

// Product grouped: "G" holds Kiwi and Plum; Apple and Pear are in no group.
TtvxCommonGroupManager *groupKiwiAndPlum(SliceGridScene &AScene)
{
    TtvxSliceField *product = AScene.field("Product");
    product->SetCanGroup(true);
    TtvxCommonGroupManager *groups = product->GroupManager();
    const int g = groups->CreateGroup(QStringLiteral("G"))->Index;
    groups->AddUVInGroup(1, g); // Kiwi
    groups->AddUVInGroup(3, g); // Plum
    return groups;
}

} // namespace

TEST(TtvxSliceGridMenus, BesideTheHeaderCellsOnlyTheAxisEntriesShow)
{
    SliceGridScene s;
    s.layout({"Region"}, {"Year"}, {"Amount"});
    s.show();
    TtvxSliceYAxisZone *rows = s.grid.YAxisZone();
    rows->PreparePopupMenu(nullptr);
    EXPECT_EQ(visibleCaptions(rows->GetPopupMenu()),
              QStringList({res("sShowHiddenNodes"), "-", res("sGrandTotal"), res("sAxisType")}));
    // On a value: hide and filter it, and its grand total entries.
    TtvxCellInfo *north = cellNamed(rows, QStringLiteral("North"));
    ASSERT_NE(north, nullptr);
    rows->PreparePopupMenu(north);
    const QStringList onValue = visibleCaptions(rows->GetPopupMenu());
    EXPECT_TRUE(onValue.contains(res("sFilterOutThisItem")));
    EXPECT_TRUE(onValue.contains(res("sHideNode")));
    EXPECT_TRUE(onValue.contains(res("sMoveToGroup")));
    EXPECT_FALSE(onValue.contains(res("sDeleteGroup")));
    rows->GetPopupMenu()->Items().Items(11)->Click();
    EXPECT_EQ(s.field("Region")->UVFilteredValuesCount(), 1);
}

TEST(TtvxSliceGridMenus, AGrandTotalFunctionEntryTogglesItsFunction)
{
    SliceGridScene s;
    s.layout({"Region"}, {"Year"}, {"Amount"});
    s.show();
    TtvxSliceYAxisZone *rows = s.grid.YAxisZone();
    rows->PreparePopupMenu(nullptr);
    TMenuItem *grand = rows->GetPopupMenu()->Items().Items(17);
    ASSERT_EQ(grand->Count(), 20);
    EXPECT_EQ(grand->Items(4)->Caption, QStringLiteral("Suma"));
    EXPECT_EQ(grand->Items(19)->Caption, QStringLiteral("Calculation (detail)"));
    grand->Items(5)->Click();  // entry 5 is function 2, the count
    EXPECT_TRUE(s.slice.YAxisContainer()->AdditionalGrandTotalFunctions().Contains(af_Count));
    rows->PreparePopupMenu(nullptr);
    EXPECT_TRUE(grand->Items(5)->Checked);
    EXPECT_TRUE(grand->Items(0)->Checked == (s.slice.YAxisContainer()->GrandTotalPosition() == tvtp_Before));
    grand->Items(5)->Click();
    EXPECT_FALSE(s.slice.YAxisContainer()->AdditionalGrandTotalFunctions().Contains(af_Count));
}

TEST(TtvxSliceGridMenus, PageFieldsHideSortTotalsCollapseAndTopN)
{
    SliceGridScene s;
    s.layout({"Product"}, {}, {"Amount"});
    s.slice.PageContainer()->AddFilterField(s.field("Region"));
    s.show();
    struct Case {
        TtvxSliceItemsZone *zone;
        QStringList shown;
    } cases[] = {
        {s.grid.PageDimsZone(),
         {res("sAlignment"), res("sRename"), "-", res("sCustomFilter"), res("sClearFilter"), "-",
          res("sCreateNewGroup"), res("sCreateOtherGroup"), res("sProperties")}},
        {s.grid.YDimsZone(),
         {res("sSort"), res("sTotals"), res("sAlignment"), res("sRename"), res("sMoveToPage"), "-",
          res("sCustomFilter"), res("sClearFilter"), "-", res("sCollapse"), res("sExpand"), "-",
          res("sCreateNewGroup"), res("sCreateOtherGroup"), res("sShowTopN"), res("sProperties")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.zone->Caption().toStdString());
        c.zone->PreparePopupMenu(0);
        EXPECT_EQ(visibleCaptions(c.zone->GetPopupMenu()), c.shown);
    }
    // Beside the buttons nothing shows.
    s.grid.YDimsZone()->PreparePopupMenu(-1);
    EXPECT_TRUE(visibleCaptions(s.grid.YDimsZone()->GetPopupMenu()).isEmpty());
}

TEST(TtvxSliceGridMenus, TheOtherGroupEntryGoesOnceTheOtherGroupExists)
{
    SliceGridScene s;
    s.layout({"Product"}, {}, {"Amount"});
    s.show();
    TtvxSliceItemsZone *rows = s.grid.YDimsZone();
    rows->PreparePopupMenu(0);
    TMenuItem *other = rows->GetPopupMenu()->Items().Items(14);
    ASSERT_TRUE(other->Visible);
    AnswerDialogs answers;
    answers.answer = QStringLiteral("Otros");
    SetDialogService(&answers);
    other->Click();
    SetDialogService(nullptr);
    rows->PreparePopupMenu(0);
    EXPECT_FALSE(other->Visible);
}

TEST(TtvxSliceGridMenus, ATotalsFunctionEntryTogglesItsFunction)
{
    SliceGridScene s;
    s.layout({"Region", "Product"}, {}, {"Amount"});
    s.show();
    TtvxSliceItemsZone *rows = s.grid.YDimsZone();
    rows->PreparePopupMenu(0);
    TMenuItem *totals = rows->GetPopupMenu()->Items().Items(1);
    ASSERT_EQ(totals->Count(), 21);
    totals->Items(5)->Click();  // entry 5 is function 1, the sum
    auto *region = dynamic_cast<TtvxAxisField *>(rows->GetItem(0));
    ASSERT_NE(region, nullptr);
    EXPECT_TRUE(region->AdditionalTotalFunctions().Contains(af_Sum));
    rows->PreparePopupMenu(0);
    EXPECT_TRUE(totals->Items(5)->Checked);
}

// Renaming and deleting act on the same group: the one under the menu.
TEST(TtvxSliceGridMenus, RenameAndDeleteGroupNameOneGroup)
{
    SliceGridScene s;
    s.layout({"Product"}, {}, {"Amount"});
    TtvxSliceField *product = s.field("Product");
    product->SetCanGroup(true);
    TtvxCommonGroupManager *groups = product->GroupManager();
    ASSERT_NE(groups, nullptr);
    groups->CreateGroup(QStringLiteral("Uno"));
    groups->CreateGroup(QStringLiteral("Dos"));
    // Uno stays empty and shows no row: Dos is the first group row but group 1.
    groups->AddUVInGroup(0, 1);
    s.show();
    s.grid.ApplySliceChange(scht_All, {}, {});
    TtvxSliceYAxisZone *rows = s.grid.YAxisZone();
    TtvxCellInfo *dos = cellNamed(rows, QStringLiteral("Dos"));
    ASSERT_NE(dos, nullptr);
    // The cell's node number is not its group's number: the two must not be mixed up.
    EXPECT_NE(dos->Data().NodeIndex, dos->Data().ValueIndex);
    rows->PreparePopupMenu(dos);
    EXPECT_TRUE(rows->GetPopupMenu()->Items().Items(9)->Visible);
    AnswerDialogs answers;
    answers.answer = QStringLiteral("Dos bis");
    SetDialogService(&answers);
    rows->GetPopupMenu()->Items().Items(9)->Click();
    SetDialogService(nullptr);
    EXPECT_EQ(product->GetGroupCaption(1), QStringLiteral("Dos bis"));
    EXPECT_EQ(product->GetGroupCaption(0), QStringLiteral("Uno"));
    dos = cellNamed(rows, QStringLiteral("Dos bis"));
    ASSERT_NE(dos, nullptr);
    rows->PreparePopupMenu(dos);
    rows->GetPopupMenu()->Items().Items(8)->Click();
    ASSERT_EQ(product->GroupCount(), 1);
    EXPECT_EQ(product->GetGroupCaption(0), QStringLiteral("Uno"));
}

TEST(TtvxSliceGridMenus, TheDataMenuShowsOnlyOverAMeasureAndChecksItsLook)
{
    SliceGridScene s;
    s.layout({"Region"}, {"Year"}, {"Amount"});
    s.show();
    TtvxSliceDataZone *data = s.grid.DataZone();
    data->PreparePopupMenu(0, 0);
    TMenuItem &root = data->GetPopupMenu()->Items();
    ASSERT_EQ(root.Count(), 11);
    EXPECT_EQ(visibleCaptions(data->GetPopupMenu()).size(), 11);
    EXPECT_TRUE(root.Items(0)->Items(2)->Checked);  // amounts stand right
    EXPECT_TRUE(root.Items(1)->Items(0)->Checked);
    root.Items(0)->Items(1)->Click();
    EXPECT_EQ(s.slice.MeasuresContainer()->GetMeasure(0)->Alignment(), taCenter);
    SliceGridScene empty;
    empty.layout({"Region"}, {"Year"}, {});
    empty.show();
    empty.grid.DataZone()->PreparePopupMenu(0, 0);
    EXPECT_TRUE(visibleCaptions(empty.grid.DataZone()->GetPopupMenu()).isEmpty());
}

// "Delete measure" on the last measure, with the measures on either axis: every right-click in
// the data area then shows a menu without the measure entries, and nothing raises.
TEST(TtvxSliceGridMenus, WithNoMeasureLeftTheDataMenuShowsNoMeasureEntries)
{
    for (const bool onRows : {false, true}) {
        SCOPED_TRACE(onRows ? "measures on the rows" : "measures on the columns");
        SliceGridScene s;
        s.layout({"Region"}, {"Year"}, {"Amount"});
        if (onRows)
            s.slice.YAxisContainer()->InsertMeasuresFieldAtPos(1);
        s.show();
        TtvxSliceDataZone *data = s.grid.DataZone();
        data->PreparePopupMenu(0, 0);
        data->GetPopupMenu()->Items().Items(9)->Click();
        ASSERT_EQ(s.slice.MeasuresContainer()->Count(), 0);
        EXPECT_NO_THROW(s.paint());
        int shown = 0;
        SetPopupHook([&](TPopupMenu *AMenu, QPoint) {
            ++shown;
            EXPECT_TRUE(visibleCaptions(AMenu).isEmpty());
        });
        const TRect client = data->ClientBounds();
        for (int i = 0; i < 5; ++i)
            for (int j = 0; j < 5; ++j) {
                const int x = client.Left + 1 + i * client.Width() / 5;
                const int y = client.Top + 1 + j * client.Height() / 5;
                QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(x, y), s.grid.mapToGlobal(QPoint(x, y)));
                EXPECT_NO_THROW(QCoreApplication::sendEvent(&s.grid, &click)) << x << "," << y;
            }
        SetPopupHook(nullptr);
        EXPECT_EQ(shown, 25);
    }
}

TEST(TtvxSliceGridMenus, TheKeyboardDataMenuOpensAtTheFocusedCellsCorner)
{
    SliceGridScene s;
    s.layout({"Region"}, {"Year"}, {"Amount"});
    s.show();
    TtvxSliceDataZone *data = s.grid.DataZone();
    data->SelectCell(1, 1, true);
    s.grid.SetKeyBoardZone(data);
    QPoint shownAt;
    SetPopupHook([&](TPopupMenu *, QPoint p) { shownAt = p; });
    QContextMenuEvent fromKeyboard(QContextMenuEvent::Keyboard, QPoint(0, 0), s.grid.mapToGlobal(QPoint(0, 0)));
    QCoreApplication::sendEvent(&s.grid, &fromKeyboard);
    SetPopupHook(nullptr);
    const TRect cell = data->DataPointToRect(TDataPoint{1, 1});
    const TPoint corner = data->ZoneToScreen(data->ClientToZone(TPoint(cell.Right, cell.Bottom)));
    EXPECT_EQ(shownAt, corner.ToQPoint());
    EXPECT_EQ(data->PopupCell().Col, 1);
}

TEST(TtvxSliceGridMenus, TheStatusMenuSwitchesAggregatesAndTheScale)
{
    SliceGridScene s;
    s.show();
    TtvxSliceStatusZone *status = s.grid.StatusZone();
    status->PreparePopupMenu();
    TMenuItem &root = status->GetPopupMenu()->Items();
    EXPECT_EQ(root.Items(0)->Items(4)->Caption, QStringLiteral("Media"));
    const bool hadMin = status->ArgFuncs().Contains(af_Min);
    root.Items(0)->Items(2)->Click();
    EXPECT_NE(status->ArgFuncs().Contains(af_Min), hadMin);
    status->PreparePopupMenu();
    EXPECT_EQ(root.Items(0)->Items(2)->Checked, !hadMin);
    EXPECT_EQ(root.Items(2)->Checked, status->HasScale());
    root.Items(3)->Click();
    EXPECT_TRUE(status->HasScaleSlider());
}

TEST(TtvxSliceGridMenus, TheCaptionMenuRenamesTheCube)
{
    SliceGridScene s;
    s.show();
    TtvxSliceCaptionZone *caption = s.grid.CaptionZone();
    caption->PreparePopupMenu();
    ASSERT_TRUE(caption->GetPopupMenu()->Items().Items(0)->Visible);
    AnswerDialogs answers;
    answers.answer = QStringLiteral("Ventas");
    SetDialogService(&answers);
    caption->GetPopupMenu()->Items().Items(0)->Click();
    SetDialogService(nullptr);
    EXPECT_EQ(s.cube.Caption(), QStringLiteral("Ventas"));
}

// The data cells' and the field buttons' menus show the engine's tool images (alignments,
// display choices, copy), every named image exists in that list; the header menu has none.
TEST(TtvxSliceGridMenus, TheDataAndButtonMenusShowTheToolImages)
{
    SliceGridScene s;
    s.layout({"Region"}, {"Year"}, {"Amount"});
    s.show();
    s.grid.DataZone()->PreparePopupMenu(0, 0);
    s.grid.YDimsZone()->PreparePopupMenu(0);
    s.grid.YAxisZone()->PreparePopupMenu(nullptr);
    const TImageList *tools = GetResources()->ToolImages();
    const struct {
        TPopupMenu *Menu;
        const TImageList *Images;
        int ImagedItems; // items with an image, sub-menus included
    } cases[] = {{s.grid.DataZone()->GetPopupMenu(), tools, 3 + 8 + 1},
                 {s.grid.YDimsZone()->GetPopupMenu(), tools, 3},
                 {s.grid.YAxisZone()->GetPopupMenu(), nullptr, 0}};
    for (const auto &c : cases) {
        EXPECT_EQ(c.Menu->Images, c.Images);
        int imaged = 0;
        std::function<void(TMenuItem &)> walk = [&](TMenuItem &AItem) {
            for (int i = 0; i < AItem.Count(); ++i) {
                if (AItem.Items(i)->ImageIndex >= 0) {
                    ++imaged;
                    ASSERT_NE(c.Images, nullptr);
                    EXPECT_LT(AItem.Items(i)->ImageIndex, c.Images->Count()) << AItem.Items(i)->Caption.toStdString();
                }
                walk(*AItem.Items(i));
            }
        };
        walk(c.Menu->Items());
        EXPECT_EQ(imaged, c.ImagedItems);
    }
}

// The group boxes ask with their own texts, and each box is wide enough for its whole title,
// drawn bold in the title bar, and its whole prompt.
TEST(TtvxSliceGridMenus, TheGroupBoxesShowTheirWholeTitleAndPrompt)
{
    SliceGridScene s;
    s.layout({"Product"}, {}, {"Amount"});
    s.show();
    struct Shown {
        QString title, prompt;
        int width = 0, titleWidth = 0, promptWidth = 0;
    };
    std::vector<Shown> shown;
    // The title bar shows the program's name after the box's title.
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Análisis Quelva"));
    SetModalHook([&](QDialog *d) {
        auto *box = qobject_cast<QInputDialog *>(d);
        if (!box)
            return int(QDialog::Rejected);
        box->show();
        QCoreApplication::processEvents();
        QFont bold = box->font();
        bold.setBold(true);
        shown.push_back({box->windowTitle(), box->labelText(), box->width(),
                         QFontMetrics(bold).horizontalAdvance(box->windowTitle() +
                                                              QStringLiteral(" \u2014 Análisis Quelva")),
                         QFontMetrics(box->font()).horizontalAdvance(box->labelText())});
        box->hide();
        return int(QDialog::Rejected);
    });
    TtvxSliceItemsZone *buttons = s.grid.YDimsZone();
    buttons->PreparePopupMenu(0);
    buttons->GetPopupMenu()->Items().Items(13)->Click();
    buttons->GetPopupMenu()->Items().Items(14)->Click();
    TtvxSliceYAxisZone *rows = s.grid.YAxisZone();
    rows->PreparePopupMenu(cellNamed(rows, QStringLiteral("Kiwi")));
    rows->GetPopupMenu()->Items().Items(6)->Items(0)->Click();
    SetModalHook(nullptr);
    QGuiApplication::setApplicationDisplayName(QString());
    const struct {
        const char *title, *prompt;
    } expected[] = {{"Create a new group", "Enter a new group name:"},
                    {"Create <other> group...", "Enter <other> group caption:"},
                    {"Create a new group", "Enter a new group name:"}};
    ASSERT_EQ(shown.size(), std::size(expected));
    for (size_t i = 0; i < shown.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(shown[i].title, QString::fromUtf8(expected[i].title));
        EXPECT_EQ(shown[i].prompt, QString::fromUtf8(expected[i].prompt));
        // Besides the title, the bar holds the window's icon and its buttons.
        EXPECT_GE(shown[i].width, shown[i].titleWidth + 3 * 16);
        EXPECT_GT(shown[i].width, shown[i].promptWidth);
    }
    EXPECT_EQ(s.field("Product")->GroupCount(), 0); // every box was cancelled
}

// "Move to group" on a value of Product beside the group "G" (Kiwi, Plum), with and without the
// Other group "Resto", through the real grid's menu: "Create new..." puts the value into the group
// it creates (before Resto), a group's entry into that group, Resto's out of its group; the group
// it leaves keeps its other values.
TEST(TtvxSliceGridMenus, MoveToGroupPutsTheValueIntoTheChosenGroup)
{
    const struct {
        bool other;           // Resto shown
        const char *value;    // under the menu
        int entry;            // 0 "Create new...", else 2 + the group's position
        const char *expected; // the groups of Apple, Kiwi, Pear and Plum after it ("-": none)
        const char *groups;   // the groups in their order after it
    } cases[] = {
        {false, "Apple", 0, "G2 G - G", "G G2"},          {false, "Apple", 2, "G G - G", "G"},
        {false, "Kiwi", 0, "- G2 - G", "G G2"},           {false, "Kiwi", 2, "- G - G", "G"},
        {true, "Apple", 0, "G2 G Resto G", "G G2 Resto"}, {true, "Apple", 2, "G G Resto G", "G Resto"},
        {true, "Apple", 3, "Resto G Resto G", "G Resto"}, {true, "Kiwi", 0, "Resto G2 Resto G", "G G2 Resto"},
        {true, "Kiwi", 2, "Resto G Resto G", "G Resto"},  {true, "Kiwi", 3, "Resto Resto Resto G", "G Resto"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2 entry %3").arg(c.other).arg(c.value).arg(c.entry).toStdString());
        SliceGridScene s;
        s.layout({"Product"}, {}, {"Amount"});
        TtvxCommonGroupManager *groups = groupKiwiAndPlum(s);
        if (c.other) {
            groups->CreateOtherGroup();
            groups->SetOtherCaption(QStringLiteral("Resto"));
        }
        s.show();
        s.grid.ApplySliceChange(scht_All, {}, {});
        TtvxSliceYAxisZone *rows = s.grid.YAxisZone();
        // The groups open through their own entry, so that their values show.
        for (const char *group : {"G", "Resto"}) {
            if (TtvxCellInfo *cell = cellNamed(rows, QString::fromLatin1(group))) {
                rows->PreparePopupMenu(cell);
                rows->GetPopupMenu()->Items().Items(1)->Click();
            }
        }
        TtvxCellInfo *cell = cellNamed(rows, QString::fromLatin1(c.value));
        ASSERT_NE(cell, nullptr);
        rows->PreparePopupMenu(cell);
        TMenuItem *move = rows->GetPopupMenu()->Items().Items(6);
        ASSERT_TRUE(move->Visible);
        ASSERT_EQ(move->Count(), 2 + groups->GroupCount());
        AnswerDialogs answers;
        answers.answer = QStringLiteral("G2");
        SetDialogService(&answers);
        move->Items(c.entry)->Click();
        SetDialogService(nullptr);
        QStringList got, order;
        for (int uv = 0; uv < 4; ++uv)
            got << (groups->GroupOfUV(uv) < 0 ? QStringLiteral("-") : groups->GetCaption(groups->GroupOfUV(uv)));
        for (int i = 0; i < groups->GroupCount(); ++i)
            order << groups->GetCaption(i);
        EXPECT_EQ(got.join(' '), QString::fromLatin1(c.expected));
        EXPECT_EQ(order.join(' '), QString::fromLatin1(c.groups));
    }
}

// "Move to group" shows on a value, not on the header of a group nor on a top-N Other header: their
// keys are no values (moving from them moved Apple, whose value index is 0, and "G" is group 0). The
// two filter entries take a group's key as a group, but show on no top-N Other header either.
TEST(TtvxSliceGridMenus, MoveToGroupShowsOnlyOnAValue)
{
    SliceGridScene s;
    s.layout({"Product"}, {}, {"Amount"});
    groupKiwiAndPlum(s);
    // Apple and G are the two best, Pear goes into Other.
    s.slice.TopNs()->SetTopN(s.slice.YAxisContainer()->Fields()->GetItem(0), s.slice.MeasuresContainer()->GetMeasure(0),
                             true, 2, ttMax);
    s.show();
    s.grid.ApplySliceChange(scht_All, {}, {});
    TtvxSliceYAxisZone *rows = s.grid.YAxisZone();
    struct Case {
        const char *caption;
        bool move, filter;
    };
    const Case cases[] = {{"Apple", true, true}, {"G", false, true}, {"Other", false, false}};
    for (const Case &c : cases) {
        TtvxCellInfo *cell = cellNamed(rows, QString::fromLatin1(c.caption));
        ASSERT_NE(cell, nullptr) << c.caption;
        rows->PreparePopupMenu(cell);
        const TMenuItem &items = rows->GetPopupMenu()->Items();
        EXPECT_EQ(items.Items(6)->Visible, c.move) << c.caption;
        EXPECT_EQ(items.Items(11)->Visible, c.filter) << c.caption;
        EXPECT_EQ(items.Items(12)->Visible, c.filter) << c.caption;
    }
}

// Groups of Product made through the grid's menus whose captions coincide come back from a
// cube file as they were made: a group "Norte" beside the Other group captioned "Norte" (made
// in either order), the Other group beside a group called "Other" (which "Create Other group"
// shows), and two groups renamed to one caption through the group's header.
TEST(TtvxSliceGridMenus, GroupsWhoseCaptionsCoincideComeBackFromACubeFile)
{
    enum TStep { move, other, rename, open };
    struct TAction {
        TStep step;
        const char *cell;   // the value moved, the group renamed or opened (other: none)
        const char *answer; // the caption typed into the box
    };
    const QString norte = QStringLiteral("Norte");
    const struct {
        const char *name;
        std::vector<TAction> actions;
        QStringList captions;
        int otherIndex;
        std::vector<int> groupOf; // of Apple, Kiwi, Pear and Plum
    } cases[] = {
        {"a group, then the Other group of its caption",
         {{move, "Kiwi", "Norte"}, {other, nullptr, "Norte"}},
         {norte, norte},
         1,
         {1, 0, 1, 1}},
        {"the Other group, then a group of its caption",
         {{other, nullptr, "Norte"}, {open, "Norte", nullptr}, {move, "Kiwi", "Norte"}},
         {norte, norte},
         1,
         {1, 0, 1, 1}},
        {"a group called Other, then the Other group",
         {{move, "Apple", "Other"}, {other, nullptr, "Other"}},
         {QStringLiteral("Other"), QStringLiteral("Other")},
         1,
         {0, 1, 1, 1}},
        {"two groups renamed to one caption",
         {{move, "Kiwi", "Norte"}, {move, "Plum", "Sur"}, {rename, "Sur", "Norte"}},
         {norte, norte},
         -1,
         {-1, 0, -1, 1}},
    };
    // The captions, the Other group's position and the group of each value, as text.
    auto describe = [](const QStringList &ACaptions, int AOther, const std::vector<int> &AGroupOf) {
        QString text = ACaptions.join(QLatin1Char('|')) + QStringLiteral("; Other %1;").arg(AOther);
        for (const int g : AGroupOf)
            text += QStringLiteral(" %1").arg(g);
        return text.toStdString();
    };
    auto stateOf = [&](TtvxCommonGroupManager *AGroups) {
        QStringList captions;
        for (int i = 0; i < AGroups->GroupCount(); ++i)
            captions << AGroups->GetCaption(i);
        std::vector<int> of;
        for (int uv = 0; uv < 4; ++uv)
            of.push_back(AGroups->GroupOfUV(uv));
        return describe(captions, AGroups->OtherGroupIndex(), of);
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        SliceGridScene s;
        s.layout({"Product"}, {}, {"Amount"});
        s.show();
        TtvxSliceYAxisZone *rows = s.grid.YAxisZone();
        AnswerDialogs answers;
        SetDialogService(&answers);
        for (const TAction &a : c.actions) {
            answers.answer = QString::fromLatin1(a.answer);
            s.grid.ApplySliceChange(scht_All, {}, {});
            if (a.step == other) {
                s.grid.YDimsZone()->PreparePopupMenu(0);
                s.grid.YDimsZone()->GetPopupMenu()->Items().Items(14)->Click();
                continue;
            }
            TtvxCellInfo *cell = cellNamed(rows, QString::fromLatin1(a.cell));
            ASSERT_NE(cell, nullptr) << a.cell;
            rows->PreparePopupMenu(cell);
            TMenuItem &menu = rows->GetPopupMenu()->Items();
            if (a.step == move)
                menu.Items(6)->Items(0)->Click(); // "Move to group", "Create new..."
            else
                menu.Items(a.step == rename ? 9 : 1)->Click();
        }
        SetDialogService(nullptr);
        const std::string expected = describe(c.captions, c.otherIndex, c.groupOf);
        ASSERT_EQ(stateOf(s.field("Product")->GroupManager()), expected);
        for (const TCompressionLevel level : {TCompressionLevel::clNone, TCompressionLevel::clMax}) {
            TMemoryStream file;
            s.cube.SaveToStream(file, level);
            file.SetPosition(0);
            TtvxCube back;
            ASSERT_TRUE(back.LoadFromStream(&file));
            EXPECT_EQ(stateOf(back.Fields()->ItemsAtName(QStringLiteral("Product"))->GroupManager()), expected);
        }
    }
}
