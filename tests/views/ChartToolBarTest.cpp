/*
 * Tests the chart toolbar, the toolbar framework beneath it, and the chart's data-properties
 * dialog. The framework tests build a fake toolbar of four items and check dividers, button
 * styles, visibility and click handling. ChartToolBarOnSlice extends the chart fixture with a
 * Region row and two summed measures, then points a toolbar at the chart. Its helpers read each
 * button's enabled state, capture a drop-down's entries through the popup hook, and click menu
 * entries directly. Dialogs are driven through the modal hook, which runs the test's checks while
 * the dialog is up and returns its result.
 */
#include "ChartTestSupport.h"

#include "views/tvxChartDataManager.h"
#include "views/tvxChartEditor.h"
#include "views/tvxSliceGrid.h"
#include "views/tvxChartToolBar.h"

#include "platform/graphics/ImageList.h"
#include "platform/widgets/Dialogs.h"
#include "platform/widgets/Menus.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QSpinBox>

namespace {

// Button passes these values to ChartToolbarItems().Items, and Enabled casts loop indexes back to
// them, so the order must match the registry's; the ten values match the count asserted in
// WithoutChartSliceOrCubeEveryButtonIsDisabled.
enum ChartButton { btSave, btOpen, btStyle, btStack, btFrozen, btProperties, btMarks, btLegend, btManager, btCopy };

// A series kind outside the chart's table of kinds.
class TStepSeries : public TLineSeries {
public:
    // A function-local static gives one class object for the kind, with line series as its parent
    // and a factory that makes a new TStepSeries.
    static const TChartSeriesClass &StaticClass()
    {
        static const TChartSeriesClass c("TStepSeries", &TLineSeries::StaticClass(),
                                         [] { return std::unique_ptr<TChartSeries>(new TStepSeries); });
        return c;
    }
    // Returns the same object as StaticClass, so kinds compare by address, as with
    // TBarSeries::StaticClass() in ButtonsFollowTheChart.
    const TChartSeriesClass &ClassType() const override { return StaticClass(); }
};

// A toolbar of four fake items: the first and third start groups, the third is check and drop-down.
struct FakeItem : TtvxToolbarItem {
    int Style;
    // Mutable because Execute is const; the click test counts runs through it.
    mutable int Runs = 0;
    explicit FakeItem(int AStyle) : Style(AStyle) {}
    int GetButtonStyle() const override { return Style; }
    bool IsEnabled(TtvxCustomToolbar *) const override { return true; }
    void Execute(TtvxToolButton *) const override { ++Runs; }
};
struct FakeToolbar : TtvxCustomToolbar {
    TtvxToolbarItems Items;
    // A starts the first group, so it gets no divider; C starts a group after B and gets one. C is
    // both check and drop-down, and the test expects the drop-down style.
    FakeItem A{tisGroup}, B{0}, C{tisCheck | tisDropDown | tisGroup}, D{tisCheck};
    FakeToolbar()
    {
        for (TtvxToolbarItemClass item : {&A, &B, &C, &D})
            Items.Register(item);
        // The duplicate adds no button: the test expects five buttons from four items and one
        // divider.
        Items.Register(&A); // once only
        // Runs after every Register call, so the buttons are built from the full item list.
        CreateButtons();
    }
    TtvxToolbarItems *GetItems() override { return &Items; }
};

struct ChartToolBarOnSlice : ChartOnSlice {
    TtvxChartToolBar ToolBar;
    void SetUp() override
    {
        ChartOnSlice::SetUp();
        // The layout comes before SetChart, so the chart has series and all ten buttons are
        // enabled when the toolbar first reads it.
        Layout({"Region"}, {}, {"Amount", "Units"});
        ToolBar.SetChart(&Chart);
    }
    // Maps the enum value to an item by its index in ChartToolbarItems, then to this toolbar's
    // button for that item.
    TtvxToolButton *Button(ChartButton AItem) const { return ToolBar.ButtonOf(ChartToolbarItems().Items(AItem)); }
    QList<bool> Enabled() const
    {
        QList<bool> out;
        for (int i = 0; i < ChartToolbarItems().Count(); ++i)
            out << Button(ChartButton(i))->Enabled();
        return out;
    }
    // Opens an item's drop-down as a user does and gives back its entries, "*" marking the checked one.
    QStringList DropDown(ChartButton AItem)
    {
        QStringList entries;
        // The hook receives the menu that the click pops up; each caption is collected, with "*"
        // appended when the entry is checked.
        SetPopupHook([&](TPopupMenu *AMenu, QPoint) {
            for (int i = 0; i < AMenu->Items().Count(); ++i)
                entries << AMenu->Items().Items(i)->Caption + (AMenu->Items().Items(i)->Checked ? "*" : "");
        });
        Button(AItem)->Click();
        // Cleared before returning, because the lambda refers to the local entries list, which
        // goes out of scope here.
        SetPopupHook(nullptr);
        return entries;
    }
    // Clicks the entry on the button's drop-down menu without opening it; AEntry counts from 0, in
    // DropDown's order.
    void Choose(ChartButton AItem, int AEntry) { Button(AItem)->DropdownMenu()->Items().Items(AEntry)->Click(); }
};

} // namespace

TEST(ToolbarFramework, GroupsGetOneDividerExceptTheFirstAndDropDownWinsOverCheck)
{
    FakeToolbar bar;
    // Four items give four buttons and C's group adds one divider before it; the duplicate A adds
    // nothing.
    ASSERT_EQ(bar.ButtonCount(), 5); // A, B, divider, C, D
    EXPECT_EQ(bar.Buttons(2)->Style(), tbsDivider);
    EXPECT_EQ(bar.Buttons(2)->Width(), 4);
    EXPECT_FALSE(bar.Buttons(2)->Enabled());
    // GroupSeparator links a button to the divider in front of it, which is how the divider's
    // visibility follows the button's at the end of this test.
    EXPECT_EQ(bar.ButtonOf(&bar.C)->GroupSeparator(), bar.Buttons(2));
    EXPECT_EQ(bar.ButtonOf(&bar.A)->GroupSeparator(), nullptr);
    EXPECT_EQ(bar.ButtonOf(&bar.C)->Style(), tbsDropDown);
    EXPECT_EQ(bar.ButtonOf(&bar.D)->Style(), tbsCheck);
    // AllowAllUp lets a check button be raised again by a second click.
    EXPECT_TRUE(bar.ButtonOf(&bar.D)->AllowAllUp);

    bar.OnGetButtonVisible = [&](TtvxCustomToolbar *, TtvxToolbarItemClass AItem, bool &AVisible) {
        AVisible = AItem != &bar.C;
    };
    // The visibility handler takes effect only when the buttons are updated.
    bar.UpdateButtons();
    EXPECT_FALSE(bar.ButtonOf(&bar.C)->Visible());
    EXPECT_FALSE(bar.Buttons(2)->Visible()); // the divider goes with its button
}

TEST(ToolbarFramework, AClickHandlerDecidesWhetherTheItemRuns)
{
    FakeToolbar bar;
    bar.ButtonOf(&bar.A)->Click();
    EXPECT_EQ(bar.A.Runs, 1);
    // A handler that leaves AUseDefault as passed keeps the item from running, so the flag reaches
    // the handler false.
    bar.OnButtonClick = [](TtvxCustomToolbar *, TtvxToolbarItemClass, bool &) {};
    bar.ButtonOf(&bar.A)->Click();
    EXPECT_EQ(bar.A.Runs, 1);
    bar.OnButtonClick = [](TtvxCustomToolbar *, TtvxToolbarItemClass, bool &AUseDefault) { AUseDefault = true; };
    bar.ButtonOf(&bar.A)->Click();
    EXPECT_EQ(bar.A.Runs, 2);
}

TEST(ChartToolBar, WithoutChartSliceOrCubeEveryButtonIsDisabled)
{
    TtvxChartToolBar bar;
    ASSERT_EQ(ChartToolbarItems().Count(), 10);
    auto noneEnabled = [&] {
        for (int i = 0; i < bar.ButtonCount(); ++i)
            if (bar.Buttons(i)->Enabled())
                return false;
        return true;
    };
    // Each stage in turn (no chart, a chart without slice, a slice without cube) leaves all
    // buttons disabled.
    EXPECT_TRUE(noneEnabled());
    TtvxChart chart;
    bar.SetChart(&chart);
    EXPECT_TRUE(noneEnabled());
    TtvxSlice slice; // no cube
    chart.SetSlice(&slice);
    bar.UpdateButtons();
    EXPECT_TRUE(noneEnabled());
    // The slice is declared after the chart, so it is destroyed first; this detaches it so the
    // chart does not keep pointing at it.
    chart.SetSlice(nullptr);
    // More images than the ten buttons, since style entries carry their own images (13 for the
    // horizontal bars below).
    EXPECT_EQ(bar.GetImages()->Count(), 15);
}

TEST_F(ChartToolBarOnSlice, ButtonsFollowTheChart)
{
    EXPECT_EQ(Enabled(), QList<bool>(10, true));
    EXPECT_EQ(Button(btStyle)->ImageIndex(), 7);
    EXPECT_EQ(Button(btStyle)->Hint(), "Tipo de gráfico");
    EXPECT_TRUE(Button(btLegend)->Down());
    // Button order here: Save 0, Open 1, divider 2, Style 3, Stack 4, divider 5, Frozen 6; Style
    // starts its group after a divider while Stack shares Style's group.
    EXPECT_EQ(Button(btFrozen)->GroupSeparator(), ToolBar.Buttons(5));
    EXPECT_NE(Button(btStyle)->GroupSeparator(), nullptr);
    EXPECT_EQ(Button(btStack)->GroupSeparator(), nullptr);

    // With line series the Stack button turns disabled; choosing bars enables it again.
    Chart.SettvSeriesType(stTLineSeries);
    EXPECT_FALSE(Button(btStack)->Enabled());
    EXPECT_EQ(DropDown(btStyle), (QStringList{"Barras ", "Líneas*", "Puntos", "Áreas", "Tarta", "Horiz Bar style"}));
    Choose(btStyle, 0);
    EXPECT_EQ(Chart.SeriesType(), &TBarSeries::StaticClass());
    EXPECT_TRUE(Button(btStack)->Enabled());
    Choose(btStyle, 5);
    EXPECT_EQ(Button(btStyle)->ImageIndex(), 13); // the button takes the entry's image

    // A kind outside the chart's table of kinds matches no entry, so nothing in the drop-down is
    // checked.
    Chart.SetSeriesType(&TStepSeries::StaticClass());
    EXPECT_EQ(DropDown(btStyle).filter(QStringLiteral("*")), QStringList());
}

TEST_F(ChartToolBarOnSlice, TheStackingMenuSetsTheChartsStacking)
{
    // Side is checked by default; entry 3 is "Stacked 100%".
    EXPECT_EQ(DropDown(btStack), (QStringList{"None", "Side*", "Stacked", "Stacked 100%", "Side All", "Self Stack"}));
    Choose(btStack, 3);
    EXPECT_EQ(Chart.StackType(), mbStacked100);
    // The chosen stacking reaches the first series as its MultiBar setting, not only the chart's
    // StackType.
    EXPECT_EQ(static_cast<TCustomBarSeries *>(Chart.Series(0))->MultiBar(), mbStacked100);
}

TEST_F(ChartToolBarOnSlice, CheckButtonsToggleFrozenMarksAndLegend)
{
    // Marks toggles between ssAlways and ssNone, and the button's down state follows.
    Button(btMarks)->Click();
    EXPECT_EQ(Chart.MarksShowStyle(), ssAlways);
    EXPECT_TRUE(Button(btMarks)->Down());
    Button(btMarks)->Click();
    EXPECT_EQ(Chart.MarksShowStyle(), ssNone);
    EXPECT_FALSE(Button(btMarks)->Down());

    Button(btFrozen)->Click();
    EXPECT_TRUE(Chart.Frozen());
    EXPECT_TRUE(Button(btFrozen)->Down());
    Chart.SetFrozen(false); // the chart's notice refreshes the button
    EXPECT_FALSE(Button(btFrozen)->Down());

    // The legend button starts down, so a single click hides the legend.
    Button(btLegend)->Click();
    EXPECT_FALSE(Chart.Legend().Visible());
    EXPECT_FALSE(Button(btLegend)->Down());
}

TEST_F(ChartToolBarOnSlice, CopyPutsTheChartOnTheClipboard)
{
    QGuiApplication::clipboard()->clear();
    Button(btCopy)->Click();
    const QImage image = QGuiApplication::clipboard()->image();
    // The copied image has the 480 by 300 size that SetUp gives the chart.
    EXPECT_EQ(image.size(), QSize(480, 300));
}

TEST_F(ChartToolBarOnSlice, TemplateButtonsRunTheChartsTemplateCommands)
{
    int saved = 0, loaded = 0;
    Chart.OnSaveTemplate = [&](TtvxCustomChart *) { ++saved; };
    Chart.OnLoadTemplate = [&](TtvxCustomChart *) { ++loaded; };
    Button(btSave)->Click();
    Button(btOpen)->Click();
    EXPECT_EQ(saved, 1);
    EXPECT_EQ(loaded, 1);
}

TEST_F(ChartToolBarOnSlice, ARepointedToolbarNoLongerHearsTheFirstChart)
{
    TtvxChart second;
    ToolBar.SetChart(&second);
    // Repointing removes the toolbar from the first chart's listeners; the second chart has no
    // slice, so all buttons are disabled.
    EXPECT_EQ(Chart.ListnersManager()->IndexOf(&ToolBar), -1);
    EXPECT_EQ(Enabled(), QList<bool>(10, false));
    Chart.SetMarksShowStyle(ssAlways);
    Chart.DoChangeChart();
    // A change on the first chart no longer reaches the toolbar's buttons.
    EXPECT_FALSE(Button(btMarks)->Down());
    EXPECT_EQ(Enabled(), QList<bool>(10, false));
}

TEST_F(ChartToolBarOnSlice, AFreedChartLeavesTheToolbarDisabled)
{
    auto chart = std::make_unique<TtvxChart>();
    chart->SetSlice(&Slice);
    ToolBar.SetChart(chart.get());
    EXPECT_TRUE(Button(btCopy)->Enabled());
    chart.reset();
    // Freeing the chart clears the toolbar's pointer and disables its buttons.
    EXPECT_EQ(ToolBar.Chart(), nullptr);
    EXPECT_FALSE(Button(btCopy)->Enabled());
    // And a freed toolbar leaves the chart's listeners.
    auto bar = std::make_unique<TtvxChartToolBar>();
    bar->SetChart(&Chart);
    bar.reset();
    // The fixture's toolbar was moved to the freed chart above, so the new toolbar was the only
    // listener; the count drops to 0 once it is freed.
    EXPECT_EQ(Chart.ListnersManager()->Count(), 0);
}

TEST_F(ChartToolBarOnSlice, ThePropertiesButtonOpensTheDialogOnTheChart)
{
    TtvxCustomChart *shownFor = nullptr;
    SetModalHook([&](QDialog *ADialog) {
        if (auto *editor = dynamic_cast<TtvxChartEditor *>(ADialog))
            shownFor = editor->Chart;
        // Returning Rejected closes the dialog without changes; the hook only records the chart
        // the editor was given.
        return int(QDialog::Rejected);
    });
    Button(btProperties)->Click();
    SetModalHook(nullptr);
    EXPECT_EQ(shownFor, &Chart);
}

TEST_F(ChartToolBarOnSlice, TheDataManagerRearrangesTheChartsOwnSlice)
{
    int seriesWhileShown = -1;
    int listenersWhileShown = -1;
    SetModalHook([&](QDialog *ADialog) {
        auto *manager = dynamic_cast<TtvxChartDataManager *>(ADialog);
        if (!manager)
            return int(QDialog::Rejected);
        EXPECT_EQ(manager->windowTitle(), QStringLiteral("Gestor de Datos"));
        EXPECT_EQ(manager->Slice(), &Slice);
        EXPECT_EQ(manager->Grid->parentWidget(), manager);
        listenersWhileShown = Slice.ListnersManager()->Count();
        // The manager's grid works on the chart's own slice, so adding a Count measure there gives
        // the chart a third series after Amount and Units.
        manager->Grid->Slice()->MeasuresContainer()->AddMeasure(F("Units"), QStringLiteral("Count"), af_Count);
        seriesWhileShown = Chart.SeriesCount();
        return int(QDialog::Accepted);
    });
    const int listenersBefore = Slice.ListnersManager()->Count();
    Button(btManager)->Click();
    SetModalHook(nullptr);
    EXPECT_EQ(listenersWhileShown, listenersBefore + 1); // the grid watched the slice
    EXPECT_EQ(seriesWhileShown, 3);                      // and its change reached the chart
    // Once the dialog is freed its grid has left the slice's listeners.
    EXPECT_EQ(Slice.ListnersManager()->Count(), listenersBefore); // the form is gone
}

// --- the data-properties dialog ---

TEST_F(ChartOnSlice, LiveChangesRedrawAtOnceAndCancelKeepsThem)
{
    // Region rows, Year columns and one summed measure, read by axis and axis.
    Layout({"Region"}, {"Year"}, {"Units"});
    Chart.SetTypeChartData(tcd_ByAxisAxis);
    TtvxChartEditor editor;
    editor.Chart = &Chart;
    EXPECT_EQ(editor.windowTitle(), "Propiedades del gráfico");
    EXPECT_TRUE(editor.RealTimeChange->isChecked());
    SetModalHook([&](QDialog *) {
        // Index 0 matches tcd_ByAxisAxis set just above; index 1 is tcd_ByAxisMeasures.
        EXPECT_EQ(editor.ChartDataType->currentIndex(), 0);
        EXPECT_FALSE(editor.MeasureFieldIndex->isHidden());
        const int before = Fills;
        // With real-time change on, a single selection change refills the chart once and hides the
        // controls that do not apply.
        editor.ChartDataType->setCurrentIndex(1);
        EXPECT_EQ(Fills, before + 1);
        EXPECT_EQ(Chart.TypeChartData(), tcd_ByAxisMeasures);
        EXPECT_TRUE(editor.SeriesAxis->isHidden());
        EXPECT_TRUE(editor.SeriesFieldCount->isHidden());
        EXPECT_TRUE(editor.MeasureFieldIndex->isHidden());
        EXPECT_FALSE(editor.ValuesAxis->isHidden());
        return int(QDialog::Rejected);
    });
    editor.ShowModal();
    SetModalHook(nullptr);
    // Rejecting keeps the change already applied live.
    EXPECT_EQ(Chart.TypeChartData(), tcd_ByAxisMeasures);
}

TEST_F(ChartOnSlice, BatchChangesRebuildOnceOnOk)
{
    Layout({"Year", "Month"}, {"Region"}, {"Units"});
    TtvxChartEditor editor;
    editor.Chart = &Chart;
    int fillsWhileOpen = 0;
    SetModalHook([&](QDialog *) {
        // With real-time change off, edits wait for OK, so none of them refills the chart.
        editor.RealTimeChange->setChecked(false);
        const int before = Fills;
        editor.ChartDataType->setCurrentIndex(0);
        editor.ValuesFieldCount->setValue(2);
        editor.SkipNullPoints->setChecked(true);
        fillsWhileOpen = Fills - before;
        // Reset so that only the fills caused by accepting are counted.
        Fills = 0;
        return int(QDialog::Accepted);
    });
    editor.ShowModal();
    SetModalHook(nullptr);
    EXPECT_EQ(fillsWhileOpen, 0);
    EXPECT_EQ(Fills, 1);
    EXPECT_EQ(Chart.TypeChartData(), tcd_ByAxisAxis);
    EXPECT_EQ(Chart.CategoriesFieldCount(), 2);
    EXPECT_TRUE(Chart.SkipNullPoints());
    // Two category fields join Year and Month in each label, and each Region column becomes a
    // series.
    EXPECT_EQ(Chart.Series(0)->Title(), "Norte");
    EXPECT_EQ(Chart.Series(0)->Point(0).Label, "2023, Enero");
}
