// Toolbars built from lists of item kinds: buttons, dividers, refreshing and clicks.

#include "views/tvxToolbar.h"

#include "platform/widgets/Menus.h"

#include <gtest/gtest.h>

namespace {

// An item kind whose answers the test sets.
struct FakeItem : TtvxToolbarItem {
    // style, image, enabled and down are what the overrides report, so tests change them to steer
    // the toolbar. runs counts Execute calls; it is mutable because Execute is const.
    explicit FakeItem(int AStyle, int AImage = 0) : style(AStyle), image(AImage) {}
    int style, image;
    bool enabled = true, down = false;
    mutable int runs = 0;
    // Each call makes a new menu owned by AOwner, so a menu lives as long as whatever asked for
    // it.
    TPopupMenu *GetDropDownMenu(TComponent *AOwner) const override { return new TPopupMenu(AOwner); }
    int GetImageIndex() const override { return image; }
    int GetButtonStyle() const override { return style; }
    bool IsEnabled(TtvxCustomToolbar *) const override { return enabled; }
    QString GetHint() const override { return QStringLiteral("hint %1").arg(image); }
    bool IsDown(TtvxCustomToolbar *) const override { return down; }
    void Execute(TtvxToolButton *AButton) const override { ++runs; }
};

struct FakeToolbar : TtvxCustomToolbar {
    TtvxToolbarItems *list;
    // The buttons are built once in the constructor from the list given here. Later changes go
    // through UpdateButtons.
    explicit FakeToolbar(TtvxToolbarItems *AList) : list(AList) { CreateButtons(); }
    TtvxToolbarItems *GetItems() override { return list; }
    // "B" for a plain button, "C" check, "D" drop-down, "|" divider; hidden ones in brackets.
    QString layout() const
    {
        QString out;
        for (int i = 0; i < ButtonCount(); ++i) {
            const TToolButton *b = Buttons(i);
            // A button's Style indexes this string: 0 gives B, 1 C, 2 D, 3 '-', 4 '|'. A hidden
            // button is wrapped in brackets, so a hidden divider reads "[|]".
            const char *kinds = "BCD-|";
            const QChar c = QLatin1Char(kinds[b->Style()]);
            out += b->Visible() ? QString(c) : QStringLiteral("[%1]").arg(c);
        }
        return out;
    }
};

struct ToolbarTest : ::testing::Test {
    FakeItem grouped{tisGroup, 0}, check{tisCheck, 1}, dropCheck{tisCheck | tisDropDown, 2},
        groupedDrop{tisGroup | tisDropDown, 3};
    TtvxToolbarItems items;
    void SetUp() override
    {
        // check is registered twice. The list keeps only the first registration, which is why
        // Count is 4 and groupedDrop sits at index 3.
        for (const FakeItem *i : {&grouped, &check, &dropCheck, &groupedDrop, &check})
            items.Register(i);
    }
};

TEST_F(ToolbarTest, ListsKeepTheFirstRegistrationOrder)
{
    ASSERT_EQ(items.Count(), 4);
    EXPECT_EQ(items.Items(3), &groupedDrop);
}

TEST_F(ToolbarTest, ButtonsDividersAndStylesFollowTheList)
{
    FakeToolbar bar(&items);
    // No divider before the first item although it starts a group; one 4-pixel divider
    // before the later one; check and drop-down together give a drop-down.
    EXPECT_EQ(bar.layout(), QStringLiteral("BCD|D"));
    // Buttons(3) is the divider placed before groupedDrop, and a later test hides it together with
    // that button.
    EXPECT_EQ(bar.Buttons(3)->Width(), 4);
    TtvxToolButton *last = bar.ButtonOf(&groupedDrop);
    EXPECT_EQ(last->GroupSeparator(), bar.Buttons(3));
    EXPECT_TRUE(last->DropdownMenu());
    // The menu comes from GetDropDownMenu with the button as owner, so the button owns it.
    EXPECT_EQ(last->DropdownMenu()->Owner(), last);
    EXPECT_TRUE(bar.ButtonOf(&check)->AllowAllUp);
    EXPECT_EQ(bar.ButtonOf(&check)->ImageIndex(), 1);
    EXPECT_EQ(bar.ButtonOf(&check)->Hint(), QStringLiteral("hint 1"));
    // Version always reads "2.1.1", and SetVersion leaves it unchanged.
    EXPECT_EQ(bar.Version(), QStringLiteral("2.1.1"));
    bar.SetVersion(QStringLiteral("9"));
    EXPECT_EQ(bar.Version(), QStringLiteral("2.1.1"));
}

// OnGetButtonVisible hides groupedDrop, and its divider hides with it. Clearing the handler and
// refreshing shows both again, giving "BCD|D" as at construction.
TEST_F(ToolbarTest, ADividerHidesWithItsButtonAndIsNeverEnabled)
{
    FakeToolbar bar(&items);
    bar.OnGetButtonVisible = [&](TtvxCustomToolbar *, TtvxToolbarItemClass AItem, bool &AVisible) {
        AVisible = AItem != &groupedDrop;
    };
    bar.UpdateButtons();
    EXPECT_EQ(bar.layout(), QStringLiteral("BCD[|][D]"));
    EXPECT_FALSE(bar.Buttons(3)->Enabled());
    bar.OnGetButtonVisible = nullptr;
    bar.UpdateButtons();
    EXPECT_EQ(bar.layout(), QStringLiteral("BCD|D"));
}

// UpdateButtons takes Enabled from IsEnabled and takes Down from IsDown only for an enabled check.
// Once check is disabled, its earlier Down of true survives even though IsDown now reports false.
TEST_F(ToolbarTest, RefreshReadsEnablingAndTheDownStateOfEnabledChecks)
{
    FakeToolbar bar(&items);
    check.down = true;
    bar.UpdateButtons();
    EXPECT_TRUE(bar.ButtonOf(&check)->Down());
    check.enabled = false;
    check.down = false;
    bar.UpdateButtons();
    EXPECT_FALSE(bar.ButtonOf(&check)->Enabled());
    EXPECT_TRUE(bar.ButtonOf(&check)->Down()) << "a disabled check keeps its state";
}

// The handler sees every click. The item's Execute runs only when the handler sets AUse to true,
// so the first click leaves runs at 0 and the second raises it to 1.
TEST_F(ToolbarTest, AClickHandlerTakesEveryClickUnlessItAsksForTheDefault)
{
    FakeToolbar bar(&items);
    std::vector<TtvxToolbarItemClass> seen;
    bool useDefault = false;
    bar.OnButtonClick = [&](TtvxCustomToolbar *, TtvxToolbarItemClass AItem, bool &AUse) {
        seen.push_back(AItem);
        if (useDefault)
            AUse = true;
    };
    bar.ButtonOf(&grouped)->Click();
    EXPECT_EQ(grouped.runs, 0);
    useDefault = true;
    bar.ButtonOf(&grouped)->Click();
    EXPECT_EQ(grouped.runs, 1);
    EXPECT_EQ(seen, (std::vector<TtvxToolbarItemClass>{&grouped, &grouped}));
}

TEST_F(ToolbarTest, ACheckButtonShowsWhatTheItemSaysAfterItRuns)
{
    FakeToolbar bar(&items);
    TtvxToolButton *b = bar.ButtonOf(&check);
    // After Execute the button takes the item's IsDown answer. The click's own toggle is
    // overridden, so the first click leaves it up, and once down is true it stays down.
    b->Click();  // the user's click presses it, the item says up
    EXPECT_EQ(check.runs, 1);
    EXPECT_FALSE(b->Down());
    check.down = true;
    b->Click();
    EXPECT_TRUE(b->Down());
}

// DropItem does not override Execute, so the default one runs. The popup hook catches the menu
// instead of showing it and is cleared right after the click, and the caught menu must be the
// button's own drop-down menu.
TEST(ToolbarItem, TheDefaultRunDropsTheMenuOfADropDownItem)
{
    struct DropItem : TtvxToolbarItem {
        int GetButtonStyle() const override { return tisDropDown; }
        bool IsEnabled(TtvxCustomToolbar *) const override { return true; }
        TPopupMenu *GetDropDownMenu(TComponent *AOwner) const override { return new TPopupMenu(AOwner); }
    } item;
    TtvxToolbarItems list;
    list.Register(&item);
    FakeToolbar bar(&list);
    TPopupMenu *dropped = nullptr;
    SetPopupHook([&](TPopupMenu *AMenu, QPoint) { dropped = AMenu; });
    bar.ButtonOf(&item)->Click();
    SetPopupHook(nullptr);
    EXPECT_EQ(dropped, bar.ButtonOf(&item)->DropdownMenu());
}

} // namespace
