/*
 * Builds toolbars from item kinds and runs their clicks. CreateButtons makes one button per
 * registered item and wires each button's click to ButtonClick. UpdateButtons asks each item
 * whether it is enabled and down, and asks OnGetButtonVisible whether it is shown. A button click
 * or a drop-down menu entry click goes first to the toolbar's handler, which may take it;
 * otherwise the item's Execute or the entry's action runs. A menu entry finds its toolbar at click
 * time through ownership: the menu's owner is the button, and the button's owner is the toolbar.
 */
#include "views/tvxToolbar.h"

#include "platform/widgets/Menus.h"

#include <algorithm>

// --- items ---

void TtvxToolbarItem::Execute(TtvxToolButton *AButton) const
{
    // The base action only opens the button's menu for a drop-down item; other items do nothing
    // unless they override Execute.
    if (GetButtonStyle() & tisDropDown)
        AButton->CheckMenuDropdown();
}

void TtvxToolbarItems::Register(TtvxToolbarItemClass AItem)
{
    // Null items and repeats are dropped, so registering an item twice still gives it one button.
    if (AItem && std::find(FItems.begin(), FItems.end(), AItem) == FItems.end())
        FItems.push_back(AItem);
}

TtvxCustomToolbar *TtvxToolButton::Toolbar() const
{
    // The owner is the toolbar that created the button; any other owner gives nullptr.
    return dynamic_cast<TtvxCustomToolbar *>(Owner());
}

// --- toolbar ---

TtvxCustomToolbar::TtvxCustomToolbar(QWidget *AParent, TComponent *AOwner) : TToolBar(AParent, AOwner) {}

TtvxCustomToolbar::~TtvxCustomToolbar()
{
    // The buttons are owned components; they leave the bar before the bar goes.
    Destroying();
    // Destroying comes first, so an UpdateButtons call during the teardown returns early through
    // IsDestroying.
    DestroyComponents();
}

void TtvxCustomToolbar::CreateButtons()
{
    TtvxToolbarItems *items = GetItems();
    if (!items)
        return;
    // The image list is set before any button takes an image index.
    SetImages(GetImages());
    for (int i = 0; i < items->Count(); ++i) {
        TtvxToolbarItemClass item = items->Items(i);
        const int style = item->GetButtonStyle();
        TtvxToolButton *divider = nullptr;
        // Only a group item that is not first gets a 4-pixel divider, so a bar never starts with a
        // divider.
        if ((style & tisGroup) && i > 0) {
            divider = new TtvxToolButton(this);
            divider->SetStyle(tbsDivider);
            divider->SetWidth(4);
            AddButton(divider);
        }
        // The button keeps its divider so UpdateButtons can show or hide both together.
        auto *button = new TtvxToolButton(this, item, divider);
        if (style & tisDropDown) {
            button->SetStyle(tbsDropDown);
            button->SetDropdownMenu(item->GetDropDownMenu(button));
        } else if (style & tisCheck) {
            button->SetStyle(tbsCheck);
            // AllowAllUp lets a check button be raised again by a second click.
            button->AllowAllUp = true;
        }
        button->SetImageIndex(item->GetImageIndex());
        button->SetHint(item->GetHint());
        button->OnClick = [this](TObject *Sender) { ButtonClick(Sender); };
        AddButton(button);
    }
    // Takes the first enabled, visible and down states from the items; until then every button
    // shows its defaults.
    UpdateButtons();
}

void TtvxCustomToolbar::UpdateButtons()
{
    if (IsDestroying())
        return;
    for (int i = 0; i < ButtonCount(); ++i) {
        auto *button = dynamic_cast<TtvxToolButton *>(Buttons(i));
        if (!button)
            continue;
        bool visible = true;
        // Visibility starts true. A divider has no item, so the handler is skipped and its
        // visibility is set afterwards by the button that follows it.
        if (button->Item() && OnGetButtonVisible)
            OnGetButtonVisible(this, button->Item(), visible);
        button->SetVisible(visible);
        if (button->GroupSeparator())
            button->GroupSeparator()->SetVisible(visible);
        // A divider has no item and is always disabled. A disabled check button keeps its last
        // down state.
        const bool enabled = button->Item() && button->Item()->IsEnabled(this);
        button->SetEnabled(enabled);
        if (enabled && button->Style() == tbsCheck)
            button->SetDown(button->Item()->IsDown(this));
    }
}

void TtvxCustomToolbar::ButtonClick(TObject *Sender)
{
    auto *button = dynamic_cast<TtvxToolButton *>(Sender);
    if (!button || !button->Item())
        return;
    if (OnButtonClick) {
        // UseDefault starts false, so a handler that leaves it unset takes the click and the
        // item's Execute does not run.
        bool useDefault = false;
        OnButtonClick(this, button->Item(), useDefault);
        if (!useDefault)
            return;
    }
    button->Item()->Execute(button);
    // The down state is read back from the item after Execute, so the item decides it, not the
    // click.
    if (button->Style() == tbsCheck)
        button->SetDown(button->Item()->IsDown(this));
}

TtvxToolButton *TtvxCustomToolbar::ButtonOf(TtvxToolbarItemClass AItem) const
{
    for (int i = 0; i < ButtonCount(); ++i)
        if (auto *b = dynamic_cast<TtvxToolButton *>(Buttons(i)); b && b->Item() == AItem)
            return b;
    return nullptr;
}

bool TtvxCustomToolbar::MenuItemClick(TtvxToolbarItemClass AItem, int AMenuIndex)
{
    // With no handler, every entry runs its own action.
    if (!OnMenuItemClick)
        return true;
    bool useDefault = false;
    OnMenuItemClick(this, AItem, AMenuIndex, useDefault);
    return useDefault;
}

TtvxToolButton *MenuButton(const TPopupMenu *AMenu)
{
    return AMenu ? dynamic_cast<TtvxToolButton *>(AMenu->Owner()) : nullptr;
}

TMenuItem *AddToolbarMenuEntry(TPopupMenu *AMenu, const QString &ACaption,
                               std::function<void(TtvxToolButton *AButton, TMenuItem *AEntry)> AAction)
{
    TMenuItem *entry = AMenu->Items().Add(ACaption);
    // The lambda holds the menu, not the button, and looks the button up through the menu's owner
    // when clicked; without a toolbar the click is dropped.
    entry->OnClick = [AMenu, action = std::move(AAction)](TMenuItem *AEntry) {
        // entry -> menu -> button -> toolbar
        TtvxToolButton *button = MenuButton(AMenu);
        TtvxCustomToolbar *toolbar = button ? button->Toolbar() : nullptr;
        if (!toolbar)
            return;
        int index = 0;
        // The entry's index is searched at click time, so entries added or removed later still
        // report their current position.
        while (index < AMenu->Items().Count() && AMenu->Items().Items(index) != AEntry)
            ++index;
        if (toolbar->MenuItemClick(button->Item(), index))
            action(button, AEntry);
    };
    return entry;
}
