/*
 * Binds a toolbar to one chart and supplies the chart's buttons. SetChart moves the toolbar's
 * listener registration from the old chart to the new one and refreshes the buttons, while
 * Notification drops the link when the chart is freed. The item objects are built once at
 * namespace scope and registered in ChartToolbarItems in button order. Each item finds its chart
 * through the toolbar of the clicked button, acts on it, and reports its enabled and down states
 * from it. Drop-down items build a menu whose entries set a choice on the chart and are re-checked
 * each time the menu opens.
 */
#include "views/tvxChartToolBar.h"

#include "views/tvxChart.h"
#include "views/tvxChartDataManager.h"
#include "views/tvxChartEditor.h"

#include "slice/tvxSlice.h"

#include "engine/tvxRes.h"
#include "platform/graphics/ImageList.h"
#include "platform/widgets/Menus.h"

// --- toolbar ---

TtvxChartToolBar::TtvxChartToolBar(QWidget *AParent, TComponent *AOwner) : TtvxCustomToolbar(AParent, AOwner)
{
    CreateButtons();
}

TtvxChartToolBar::~TtvxChartToolBar()
{
    // Unhooks the toolbar from the chart's listeners before it is destroyed.
    SetChart(nullptr);
}

void TtvxChartToolBar::SetChart(TtvxCustomChart *Value)
{
    // Setting the same chart again neither re-registers the toolbar nor refreshes the buttons.
    if (Value == FChart)
        return;
    // The old chart drops this toolbar as a listener before the new one adds it, so only one chart
    // notifies it at a time.
    if (FChart)
        FChart->RemoveListner(this);
    if (Value)
        Value->AddListner(this);
    FChart = Value;
    UpdateButtons();
}

void TtvxChartToolBar::Notification(TComponent *AComponent, TOperation Operation)
{
    TtvxCustomToolbar::Notification(AComponent, Operation);
    // When the chart is freed the link is dropped without calling RemoveListner on it. After that
    // ChartOf yields null, and the built-in items report themselves disabled.
    if (Operation == opRemove && AComponent == FChart) {
        FChart = nullptr;
        UpdateButtons();
    }
}

bool TtvxChartToolBar::ExecuteAction(TtvxAction *Action)
{
    // Only chart actions are handled: they just refresh the buttons, and the true result marks
    // them as taken. Any other action returns false.
    if (!dynamic_cast<TtvxChartAction *>(Action))
        return false;
    UpdateButtons();
    return true;
}

TImageList *TtvxChartToolBar::GetImages()
{
    TImageList *images = GetResources()->ChartImages();
    // The list is shared through the resources and drawn only while it is empty, so the first
    // toolbar draws it and later ones reuse it.
    if (images->Count() == 0)
        DrawChartImages(*images);
    return images;
}

// --- items ---

TtvxCustomChart *TtvxChartToolbarItem::ChartOf(TtvxCustomToolbar *AToolbar)
{
    auto *toolbar = dynamic_cast<TtvxChartToolBar *>(AToolbar);
    // Null when the toolbar is not a chart toolbar.
    return toolbar ? toolbar->Chart() : nullptr;
}

bool TtvxChartToolbarItem::IsEnabled(TtvxCustomToolbar *AToolbar) const
{
    TtvxCustomChart *chart = ChartOf(AToolbar);
    // Enabled only when there is a chart, the chart has a slice and the slice has a cube.
    return chart && chart->Slice() && chart->Slice()->Cube();
}

namespace {

TtvxCustomChart *chartOf(TtvxToolButton *AButton)
{
    return TtvxChartToolbarItem::ChartOf(AButton->Toolbar());
}

QString text(const char *AKey)
{
    return GetResources()->Get(QString::fromLatin1(AKey));
}

// A plain item: image, style, hint key and what a click does to the chart.
class PlainItem : public TtvxChartToolbarItem {
public:
    PlainItem(int AImage, int AStyle, const char *AHint, void (*AAction)(TtvxCustomChart *))
        : FImage(AImage), FStyle(AStyle), FHint(AHint), FAction(AAction) {}
    int GetImageIndex() const override { return FImage; }
    int GetButtonStyle() const override { return FStyle; }
    QString GetHint() const override { return text(FHint); }
    void Execute(TtvxToolButton *AButton) const override
    {
        // A click with no chart does nothing.
        if (TtvxCustomChart *chart = chartOf(AButton))
            FAction(chart);
    }

private:
    int FImage, FStyle;
    const char *FHint;
    void (*FAction)(TtvxCustomChart *);
};

// A check item, down while its state holds.
class CheckItem : public PlainItem {
public:
    CheckItem(int AImage, int AStyle, const char *AHint, void (*AAction)(TtvxCustomChart *),
              bool (*ADown)(const TtvxCustomChart *))
        : PlainItem(AImage, AStyle, AHint, AAction), FDown(ADown) {}
    bool IsDown(TtvxCustomToolbar *AToolbar) const override
    {
        const TtvxCustomChart *chart = ChartOf(AToolbar);
        // Up whenever there is no chart.
        return chart && FDown(chart);
    }

private:
    bool (*FDown)(const TtvxCustomChart *);
};

// A drop-down of radio entries; entry i sets choice i, and the entry of the current
// choice is checked when the menu opens. The entries act at once.
class ChoiceItem : public TtvxChartToolbarItem {
public:
    int GetButtonStyle() const override { return tisDropDown; }
    TPopupMenu *GetDropDownMenu(TComponent *AOwner) const override
    {
        // The owner is expected to be the button. When it is not, the entries do nothing, the menu
        // gets no images and no entry is checked.
        auto *button = dynamic_cast<TtvxToolButton *>(AOwner);
        auto *menu = new TPopupMenu(AOwner);
        const QStringList captions = Captions();
        for (int i = 0; i < captions.size(); ++i) {
            TMenuItem *entry = menu->Items().Add(captions[i]);
            entry->RadioItem = true;
            entry->ImageIndex = EntryImage(i);
            // The items captured as this are namespace-scope objects, so they outlive every menu.
            // The chart is looked up at click time, not when the menu is built.
            entry->OnClick = [this, button, i](TMenuItem *) {
                if (TtvxCustomChart *chart = button ? chartOf(button) : nullptr)
                    Choose(chart, button, i);
            };
        }
        menu->OnPopup = [this, button](TPopupMenu *AMenu) {
            // The entries show the images of the toolbar's buttons.
            const TtvxCustomToolbar *toolbar = button ? button->Toolbar() : nullptr;
            AMenu->Images = toolbar ? toolbar->Images() : nullptr;
            // Checks are recomputed on each popup, so the menu follows changes made since it was
            // built.
            const TtvxCustomChart *chart = button ? chartOf(button) : nullptr;
            for (int i = 0; i < AMenu->Items().Count(); ++i)
                AMenu->Items().Items(i)->Checked = chart && Chosen(chart) == i;
        };
        return menu;
    }

protected:
    virtual QStringList Captions() const = 0;
    virtual int EntryImage(int) const { return -1; }
    virtual int Chosen(const TtvxCustomChart *AChart) const = 0; // -1: none
    virtual void Choose(TtvxCustomChart *AChart, TtvxToolButton *AButton, int AIndex) const = 0;
};

class ChartStyleItem : public ChoiceItem {
public:
    int GetImageIndex() const override { return 7; }
    int GetButtonStyle() const override { return tisDropDown | tisGroup; }
    QString GetHint() const override { return text("sChartStyle"); }

protected:
    QStringList Captions() const override
    {
        return {text("sChartStyleBar"), text("sChartStyleLine"), text("sChartStylePoint"),
                text("sChartStyleArea"), text("sChartStylePie"),  text("sChartStyleHorizBar")};
    }
    // Entries 0 to 4 map to images 7 to 11, and entry 5, the horizontal bar, maps to image 13.
    int EntryImage(int AIndex) const override { return AIndex < 5 ? 7 + AIndex : 13; }
    int Chosen(const TtvxCustomChart *AChart) const override
    {
        // The chosen entry is the position of the chart's series type among SeriesTypeClasses, so
        // the captions must follow that order. Returns -1 when none matches.
        for (int i = 0; i < SeriesTypeCount; ++i)
            if (AChart->SeriesType() == SeriesTypeClasses(i))
                return i;
        return -1;
    }
    void Choose(TtvxCustomChart *AChart, TtvxToolButton *AButton, int AIndex) const override
    {
        AChart->SetSeriesType(SeriesTypeClasses(AIndex));
        // The button's image follows the chosen style.
        AButton->SetImageIndex(EntryImage(AIndex));
    }
};

class StackTypeItem : public ChoiceItem {
public:
    int GetImageIndex() const override { return 14; }
    QString GetHint() const override { return text("sChartStackType"); }
    bool IsEnabled(TtvxCustomToolbar *AToolbar) const override
    {
        // Stacking is offered only for series types derived from TCustomBarSeries. The base check
        // runs first, so ChartOf is non-null when it is dereferenced.
        return ChoiceItem::IsEnabled(AToolbar)
               && ChartOf(AToolbar)->SeriesType()->InheritsFrom(TCustomBarSeries::StaticClass());
    }

protected:
    QStringList Captions() const override
    {
        return {text("sChartStackNone"),       text("sChartStackSide"),    text("sChartStackStacked"),
                text("sChartStackStacked100"), text("sChartStackSideAll"), text("sChartStackSelfStack")};
    }
    // The stack type's ordinal is the entry index, so the captions follow the order of TMultiBar.
    int Chosen(const TtvxCustomChart *AChart) const override { return AChart->StackType(); }
    void Choose(TtvxCustomChart *AChart, TtvxToolButton *, int AIndex) const override
    {
        AChart->SetStackType(TMultiBar(AIndex));
    }
};

const PlainItem kSaveTemplate(0, 0, "sChartSaveTemplate", [](TtvxCustomChart *C) { C->SaveTemplate(QString()); });
const PlainItem kOpenTemplate(1, 0, "sChartOpenTemplate", [](TtvxCustomChart *C) { C->LoadTemplate(QString()); });
const ChartStyleItem kChartStyle;
const StackTypeItem kStackType;
const CheckItem kFrozen(
    5, tisCheck | tisGroup, "sChartFrozen", [](TtvxCustomChart *C) { C->SetFrozen(!C->Frozen()); },
    [](const TtvxCustomChart *C) { return C->Frozen(); });
const PlainItem kDataProperty(6, 0, "sChartDataProperty", [](TtvxCustomChart *C) {
    // The editor is shown modally and destroyed when the click handler returns.
    TtvxChartEditor editor;
    editor.Chart = C;
    editor.ShowModal();
});
// Any marks style other than ssNone switches to ssNone, and ssNone switches to ssAlways.
const CheckItem kMarks(
    3, tisCheck, "sChartMarks",
    [](TtvxCustomChart *C) { C->SetMarksShowStyle(C->MarksShowStyle() == ssNone ? ssAlways : ssNone); },
    [](const TtvxCustomChart *C) { return C->MarksShowStyle() == ssAlways; });
const CheckItem kLegend(
    2, tisCheck, "sChartLegend", [](TtvxCustomChart *C) { C->Legend().SetVisible(!C->Legend().Visible()); },
    [](const TtvxCustomChart *C) { return C->Legend().Visible(); });
const PlainItem kDataManager(4, 0, "sChartDataManager", [](TtvxCustomChart *C) {
    // The data manager works on the chart's slice, not on the chart.
    TtvxChartDataManager manager;
    manager.SetSlice(C->Slice());
    manager.Execute(false);
});
const PlainItem kCopy(12, 0, "sCopy", [](TtvxCustomChart *C) { C->CopyToClipboardBitmap(); });

} // namespace

TtvxToolbarItems &ChartToolbarItems()
{
    // Built on the first call; the registration order is the button order.
    static TtvxToolbarItems items = [] {
        TtvxToolbarItems list;
        for (TtvxToolbarItemClass item : std::initializer_list<TtvxToolbarItemClass>{
                 &kSaveTemplate, &kOpenTemplate, &kChartStyle, &kStackType, &kFrozen, &kDataProperty, &kMarks,
                 &kLegend, &kDataManager, &kCopy})
            list.Register(item);
        return list;
    }();
    return items;
}

void RegisterChartToolbarItem(TtvxToolbarItemClass AItem)
{
    // Items added here come after the built-in ones.
    ChartToolbarItems().Register(AItem);
}
