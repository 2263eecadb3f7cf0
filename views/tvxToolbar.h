#pragma once
// Toolbars built from a list of item kinds. An item kind says everything about its
// button (image, style, hint, drop-down menu, when it is enabled or down, what it
// does); it is one constant object, never made per button. A toolbar builds one
// button per listed item when it is made and asks the items again on UpdateButtons.

#include "engine/tvxAlerts.h"

#include "platform/widgets/ToolBar.h"

#include <QString>
#include <functional>
#include <vector>

class TImageList;
class TMenuItem;
class TPopupMenu;
class TtvxCustomToolbar;
class TtvxToolButton;

// Style flags of an item's button.
enum TtvxToolbarItemStyle { tisCheck = 1, tisDropDown = 2, tisGroup = 4 };

class TtvxToolbarItem {
public:
    virtual ~TtvxToolbarItem() = default;
    // A new menu owned by AOwner (the button), or nullptr.
    virtual TPopupMenu *GetDropDownMenu(TComponent *AOwner) const { return nullptr; }
    virtual int GetImageIndex() const { return -1; }
    virtual int GetButtonStyle() const { return 0; }
    virtual bool IsEnabled(TtvxCustomToolbar *AToolbar) const { return false; }
    virtual QString GetHint() const { return {}; }
    virtual bool IsDown(TtvxCustomToolbar *AToolbar) const { return false; }
    // The default drops the button's menu down for a drop-down item.
    virtual void Execute(TtvxToolButton *AButton) const;
};

using TtvxToolbarItemClass = const TtvxToolbarItem *;

// The item kinds of one kind of toolbar, in button order.
class TtvxToolbarItems {
public:
    int Count() const { return int(FItems.size()); }
    TtvxToolbarItemClass Items(int AIndex) const { return FItems[size_t(AIndex)]; }
    // Appends unless the list holds the item already.
    void Register(TtvxToolbarItemClass AItem);

private:
    std::vector<TtvxToolbarItemClass> FItems; // not owned: the items live for the program's life
};

class TtvxToolButton : public TToolButton {
public:
    explicit TtvxToolButton(TComponent *AOwner, TtvxToolbarItemClass AItem = nullptr,
                            TtvxToolButton *AGroupSeparator = nullptr)
        : TToolButton(AOwner), FItem(AItem), FGroupSeparator(AGroupSeparator) {}
    TtvxToolbarItemClass Item() const { return FItem; }
    TtvxToolButton *GroupSeparator() const { return FGroupSeparator; }
    TtvxCustomToolbar *Toolbar() const;

private:
    TtvxToolbarItemClass FItem;          // nullptr for a divider
    TtvxToolButton *FGroupSeparator;     // the divider before the button; owned by the toolbar
};

using TtvxCustomToolbarGetButtonVisibleEvent =
    std::function<void(TtvxCustomToolbar *Sender, TtvxToolbarItemClass Button, bool &Visible)>;
using TtvxCustomToolbarButtonClickEvent =
    std::function<void(TtvxCustomToolbar *Sender, TtvxToolbarItemClass Button, bool &UseDefault)>;
using TtvxCustomToolbarMenuItemClickEvent =
    std::function<void(TtvxCustomToolbar *Sender, TtvxToolbarItemClass Button, int MenuIndex, bool &UseDefault)>;

// The item button whose drop-down a menu is (the menu's owner), nullptr for another menu.
TtvxToolButton *MenuButton(const TPopupMenu *AMenu);

// Adds an entry to a button's drop-down menu (a menu owned by the button) whose click
// runs AAction unless the toolbar's OnMenuItemClick takes it. The entry's MenuIndex is
// its position in the menu when clicked, separators counted.
TMenuItem *AddToolbarMenuEntry(TPopupMenu *AMenu, const QString &ACaption,
                               std::function<void(TtvxToolButton *AButton, TMenuItem *AEntry)> AAction);

class TtvxCustomToolbar : public TToolBar, public ItvxListener {
public:
    explicit TtvxCustomToolbar(QWidget *AParent = nullptr, TComponent *AOwner = nullptr);
    ~TtvxCustomToolbar() override;

    QString Version() const { return QStringLiteral("2.1.1"); }
    void SetVersion(const QString &) {}

    virtual TtvxToolbarItems *GetItems() { return nullptr; }
    virtual TImageList *GetImages() { return nullptr; }

    // Refreshes every button's visibility, enabling and down state from its item.
    void UpdateButtons();
    // The toolbar's click of an item button.
    void ButtonClick(TObject *Sender);
    // The item button of an item; nullptr when the toolbar has none.
    TtvxToolButton *ButtonOf(TtvxToolbarItemClass AItem) const;
    // The click rule of an entry of an item's menu: OnMenuItemClick may take the click.
    // True when the entry's own action is to run.
    bool MenuItemClick(TtvxToolbarItemClass AItem, int AMenuIndex);

    bool ExecuteAction(TtvxAction *) override { return false; }

    TtvxCustomToolbarGetButtonVisibleEvent OnGetButtonVisible;
    TtvxCustomToolbarButtonClickEvent OnButtonClick;
    TtvxCustomToolbarMenuItemClickEvent OnMenuItemClick;

protected:
    // Builds one button per item; a descendant calls it from its constructor, where
    // GetItems and GetImages answer for the descendant.
    void CreateButtons();
};
