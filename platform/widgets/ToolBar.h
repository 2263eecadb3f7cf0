#pragma once
// Tool bars with a classic desktop API over QToolBar: buttons that are plain,
// check (with AllowAllUp) or drop-down (with a popup menu), and dividers. A button
// keeps its own state (Enabled, Down, Visible, ImageIndex, Hint) and mirrors it on
// its Qt button, so tests read and click buttons without a window.

#include "platform/rtl/Component.h"

#include <QString>
#include <QToolBar>
#include <functional>
#include <vector>

class QAction;
class QToolButton;
class TImageList;
class TPopupMenu;
class TToolBar;

enum TToolButtonStyle { tbsButton, tbsCheck, tbsDropDown, tbsSeparator, tbsDivider };

class TToolButton : public TComponent {
public:
    explicit TToolButton(TComponent *AOwner = nullptr);
    ~TToolButton() override;

    TToolButtonStyle Style() const { return FStyle; }
    void SetStyle(TToolButtonStyle Value) { Store(FStyle, Value); }
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int Value) { Store(FImageIndex, Value); }
    QString Hint() const { return FHint; }
    void SetHint(const QString &Value) { Store(FHint, Value); }
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool Value) { Store(FEnabled, Value); }
    bool Visible() const { return FVisible; }
    void SetVisible(bool Value) { Store(FVisible, Value); }
    bool Down() const { return FDown; }
    void SetDown(bool Value) { Store(FDown, Value); }
    bool AllowAllUp = false;
    int Width() const { return FStyle == tbsDivider || FStyle == tbsSeparator ? FWidth : 23; }
    void SetWidth(int Value) { FWidth = Value; }
    // Not owned: the button's owner (or the menu's) frees it.
    TPopupMenu *DropdownMenu() const { return FDropdownMenu; }
    void SetDropdownMenu(TPopupMenu *Value) { FDropdownMenu = Value; }

    TToolBar *ToolBar() const { return FToolBar; }
    // A user's click: a check button that is up goes down, one that is down goes up
    // when AllowAllUp; then OnClick. Nothing while disabled or hidden.
    void Click();
    // Opens the drop-down menu under the button.
    void CheckMenuDropdown();

    std::function<void(TObject *Sender)> OnClick;

private:
    friend class TToolBar;
    template <class T, class V>
    void Store(T &AField, const V &AValue)
    {
        AField = AValue;
        Sync();
    }
    void Sync();

    TToolButtonStyle FStyle = tbsButton;
    int FImageIndex = -1;
    QString FHint;
    bool FEnabled = true, FVisible = true, FDown = false;
    int FWidth = 8;
    TPopupMenu *FDropdownMenu = nullptr;
    TToolBar *FToolBar = nullptr;   // where the button is shown; nullptr before
    QToolButton *FWidget = nullptr; // its Qt button (nullptr for a divider); owned by the bar
    QAction *FAction = nullptr;     // its place in the bar; owned by the bar
};

class TToolBar : public QToolBar, public TComponent {
    Q_OBJECT
public:
    explicit TToolBar(QWidget *AParent = nullptr, TComponent *AOwner = nullptr);
    ~TToolBar() override;

    // The buttons shown, in order.
    int ButtonCount() const { return int(FButtons.size()); }
    TToolButton *Buttons(int AIndex) const { return FButtons[size_t(AIndex)]; }
    // Shows the button at the end of the bar; the bar does not own it.
    void AddButton(TToolButton *AButton);
    void RemoveButton(TToolButton *AButton);

    TImageList *Images() const { return FImages; }
    void SetImages(TImageList *Value);

private:
    std::vector<TToolButton *> FButtons; // not owned
    TImageList *FImages = nullptr;       // not owned
};
