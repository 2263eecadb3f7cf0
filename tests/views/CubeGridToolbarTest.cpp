// The raw-records grid's toolbar, its export button and the menu-click rule of item menus.

#include "CubeGridFixture.h"

#include "views/tvxCubeGridToolbar.h"

#include "platform/widgets/Menus.h"

#include <gtest/gtest.h>

namespace {

// Opens a button's drop-down as a user does and gives back the menu's captions.
QStringList dropDown(TtvxToolButton *AButton)
{
    QStringList captions;
    SetPopupHook([&](TPopupMenu *AMenu, QPoint) {
        for (int i = 0; i < AMenu->Items().Count(); ++i)
            captions << AMenu->Items().Items(i)->Caption;
    });
    AButton->Click();
    SetPopupHook(nullptr);
    return captions;
}

struct CubeGridToolbarTest : ::testing::Test {
    CsvCube data;
    TtvxCubeGrid grid;
    TtvxCubeGridToolbar toolbar;

    void SetUp() override
    {
        ASSERT_EQ(GetExportFilterCollection()->Count(), 0) << "a test left a filter listed";
        data.open(salesRecordsCsv(4));
        toolbar.SetCubeGrid(&grid);
    }
    TtvxToolButton *exportButton() const { return toolbar.ButtonOf(CubeGridToolbarItems().Items(0)); }
};

TEST_F(CubeGridToolbarTest, OneExportButtonEnabledWhileTheGridHasACube)
{
    ASSERT_EQ(CubeGridToolbarItems().Count(), 1);
    ASSERT_EQ(toolbar.ButtonCount(), 1);
    TtvxToolButton *b = exportButton();
    EXPECT_EQ(b->Style(), tbsDropDown);
    EXPECT_EQ(b->ImageIndex(), 3);
    EXPECT_EQ(b->Hint(), QStringLiteral("Exportar a ..."));
    EXPECT_FALSE(b->Enabled());
    grid.SetCube(&data.cube);  // the grid's alert refreshes the toolbar
    EXPECT_TRUE(b->Enabled());
    grid.SetCube(nullptr);
    EXPECT_FALSE(b->Enabled());
}

TEST_F(CubeGridToolbarTest, AGoneGridDisablesTheButton)
{
    {
        TtvxCubeGrid other;
        other.SetCube(&data.cube);
        toolbar.SetCubeGrid(&other);
        EXPECT_TRUE(exportButton()->Enabled());
    }
    EXPECT_EQ(toolbar.CubeGrid(), nullptr);
    EXPECT_FALSE(exportButton()->Enabled());
}

TEST_F(CubeGridToolbarTest, WithOneFilterTheButtonExportsAtOnce)
{
    grid.SetCube(&data.cube);
    RecordingExportFilter only(Listed{}, QStringLiteral("Excel"));
    EXPECT_TRUE(dropDown(exportButton()).isEmpty());
    EXPECT_EQ(only.runs, 1);
    EXPECT_EQ(only.records, (std::vector<int>{0, 1, 2, 3}));
}

TEST_F(CubeGridToolbarTest, WithTwoFiltersTheButtonOffersThemInRegistrationOrder)
{
    grid.SetCube(&data.cube);
    RecordingExportFilter first(Listed{}, QStringLiteral("Excel"));
    RecordingExportFilter second(Listed{}, QStringLiteral("HTML"));
    EXPECT_EQ(dropDown(exportButton()), (QStringList{"Excel...", "HTML..."}));
    EXPECT_EQ(first.runs + second.runs, 0);
    exportButton()->DropdownMenu()->Items().Items(1)->Click();
    EXPECT_EQ(second.runs, 1);
    EXPECT_EQ(first.runs, 0);
}

TEST_F(CubeGridToolbarTest, WithoutFiltersAnEmptyMenuOpens)
{
    grid.SetCube(&data.cube);
    bool opened = false;
    SetPopupHook([&](TPopupMenu *AMenu, QPoint) { opened = AMenu->Items().Count() == 0; });
    exportButton()->Click();
    SetPopupHook(nullptr);
    EXPECT_TRUE(opened);
}

TEST_F(CubeGridToolbarTest, AMenuHandlerTakesTheEntryUnlessItAsksForTheDefault)
{
    grid.SetCube(&data.cube);
    RecordingExportFilter first(Listed{}, QStringLiteral("Excel"));
    RecordingExportFilter second(Listed{}, QStringLiteral("HTML"));
    dropDown(exportButton());
    std::vector<std::pair<TtvxToolbarItemClass, int>> seen;
    bool useDefault = false;
    toolbar.OnMenuItemClick = [&](TtvxCustomToolbar *, TtvxToolbarItemClass AItem, int AMenuIndex, bool &AUse) {
        seen.emplace_back(AItem, AMenuIndex);
        if (useDefault)
            AUse = true;
    };
    exportButton()->DropdownMenu()->Items().Items(1)->Click();
    EXPECT_EQ(second.runs, 0);
    useDefault = true;
    exportButton()->DropdownMenu()->Items().Items(1)->Click();
    EXPECT_EQ(second.runs, 1);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].first, CubeGridToolbarItems().Items(0));
    EXPECT_EQ(seen[0].second, 1);
}

// An item whose menu holds an entry, a separator and a second entry.
struct MenuItemKind : TtvxToolbarItem {
    mutable QStringList ran;
    int GetButtonStyle() const override { return tisDropDown; }
    bool IsEnabled(TtvxCustomToolbar *) const override { return true; }
    TPopupMenu *GetDropDownMenu(TComponent *AOwner) const override
    {
        auto *menu = new TPopupMenu(AOwner);
        auto run = [this](TtvxToolButton *, TMenuItem *AEntry) { ran << AEntry->Caption; };
        AddToolbarMenuEntry(menu, QStringLiteral("uno"), run);
        menu->Items().Add(QStringLiteral("-"));
        AddToolbarMenuEntry(menu, QStringLiteral("dos"), run);
        return menu;
    }
};

struct MenuToolbar : TtvxCustomToolbar {
    TtvxToolbarItems items;
    MenuItemKind kind;
    MenuToolbar()
    {
        items.Register(&kind);
        CreateButtons();
    }
    TtvxToolbarItems *GetItems() override { return &items; }
};

TEST(ToolbarMenuRule, MenuIndexCountsSeparators)
{
    MenuToolbar bar;
    int index = -1;
    bar.OnMenuItemClick = [&](TtvxCustomToolbar *, TtvxToolbarItemClass, int AMenuIndex, bool &AUse) {
        index = AMenuIndex;
        AUse = true;
    };
    bar.ButtonOf(&bar.kind)->DropdownMenu()->Items().Items(2)->Click();
    EXPECT_EQ(index, 2);
    EXPECT_EQ(bar.kind.ran, QStringList{"dos"});
}

} // namespace
