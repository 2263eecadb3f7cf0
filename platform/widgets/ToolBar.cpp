/*
 * Bridges tool buttons that keep their own state to the Qt widgets of a QToolBar. AddButton gives
 * each button an action and, unless it is a divider, a QToolButton. Every state change goes
 * through Store, which calls Sync to copy the state onto those Qt objects. The bar and the button
 * clear each other's pointers when either is destroyed.
 */
#include "platform/widgets/ToolBar.h"

#include "platform/graphics/ImageList.h"
#include "platform/widgets/Menus.h"

#include <QAction>
#include <QIcon>
#include <QMenu>
#include <QPixmap>
#include <QToolButton>

// --- button ---

TToolButton::TToolButton(TComponent *AOwner) : TComponent(AOwner) {}

// Taking the button off its bar keeps the bar from holding a pointer to a destroyed button.
TToolButton::~TToolButton()
{
    if (FToolBar)
        FToolBar->RemoveButton(this);
}

void TToolButton::Click()
{
    if (!FEnabled || !FVisible || FStyle == tbsDivider || FStyle == tbsSeparator)
        return;
    // A check button that is down stays down on a click unless AllowAllUp is set.
    if (FStyle == tbsCheck && (!FDown || AllowAllUp))
        SetDown(!FDown);
    if (OnClick)
        OnClick(this);
}

void TToolButton::CheckMenuDropdown()
{
    if (!FDropdownMenu)
        return;
    // The menu opens at the button's bottom-left corner; without a widget it opens at (0, 0).
    const QPoint at = FWidget ? FWidget->mapToGlobal(QPoint(0, FWidget->height())) : QPoint();
    FDropdownMenu->Popup(at.x(), at.y());
}

void TToolButton::Sync()
{
    if (FAction)
        FAction->setVisible(FVisible);
    if (!FWidget)
        return;
    FWidget->setEnabled(FEnabled);
    FWidget->setToolTip(FHint);
    FWidget->setCheckable(FStyle == tbsCheck);
    FWidget->setChecked(FStyle == tbsCheck && FDown);
    // A drop-down button gets a separate arrow that opens its menu, while other buttons keep Qt's
    // default mode.
    FWidget->setPopupMode(FStyle == tbsDropDown ? QToolButton::MenuButtonPopup : QToolButton::DelayedPopup);
    TImageList *images = FToolBar ? FToolBar->Images() : nullptr;
    // An image index that is missing or outside the list clears the icon.
    if (images && FImageIndex >= 0 && FImageIndex < images->Count()) {
        // Every button of a bar shows its picture at the bar's one icon size.
        QImage image = images->GetImage(FImageIndex);
        const QSize size = FToolBar->iconSize();
        // Example: a 32x16 image on a 16x16 bar scales to 16x8, because the aspect ratio is kept.
        if (image.size() != size)
            image = image.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        FWidget->setIcon(QIcon(QPixmap::fromImage(image)));
    } else {
        FWidget->setIcon(QIcon());
    }
}

// --- bar ---

TToolBar::TToolBar(QWidget *AParent, TComponent *AOwner) : QToolBar(AParent), TComponent(AOwner)
{
    setIconSize(QSize(16, 16));
    // A new icon size resyncs every button so each picture is scaled again.
    connect(this, &QToolBar::iconSizeChanged, this, [this] {
        for (TToolButton *b : FButtons)
            b->Sync();
    });
}

TToolBar::~TToolBar()
{
    // Qt frees the widgets and actions with the bar, so the buttons lose their pointers and a
    // button destroyed later does not call back into this bar.
    for (TToolButton *b : FButtons) {
        b->FToolBar = nullptr;
        b->FWidget = nullptr;
        b->FAction = nullptr;
    }
}

void TToolBar::AddButton(TToolButton *AButton)
{
    AButton->FToolBar = this;
    FButtons.push_back(AButton);
    // The style is read once here, so dividers and separators get only a separator action and no
    // widget.
    if (AButton->Style() == tbsDivider || AButton->Style() == tbsSeparator) {
        AButton->FAction = addSeparator();
    } else {
        auto *w = new QToolButton(this);
        AButton->FWidget = w;
        AButton->FAction = addWidget(w);
        // The button keeps its own down state: Qt's own toggle is put back by Sync.
        connect(w, &QToolButton::clicked, this, [AButton] {
            AButton->Click();
            AButton->Sync();
        });
        // The menu is filled from DropdownMenu at each showing, so a menu set after AddButton is
        // still used.
        if (AButton->Style() == tbsDropDown) {
            auto *menu = new QMenu(w);
            w->setMenu(menu);
            connect(menu, &QMenu::aboutToShow, this, [AButton, menu] {
                if (AButton->DropdownMenu())
                    AButton->DropdownMenu()->Fill(menu);
            });
        }
    }
    AButton->Sync();
}

void TToolBar::RemoveButton(TToolButton *AButton)
{
    const auto it = std::find(FButtons.begin(), FButtons.end(), AButton);
    // A button not on this bar is ignored.
    if (it == FButtons.end())
        return;
    FButtons.erase(it);
    if (AButton->FAction) {
        removeAction(AButton->FAction);
        // A separator has no widget, and deleting nullptr does nothing.
        delete AButton->FWidget; // the action of a widget goes with it
    }
    AButton->FToolBar = nullptr;
    AButton->FWidget = nullptr;
    AButton->FAction = nullptr;
}

void TToolBar::SetImages(TImageList *Value)
{
    FImages = Value;
    // The buttons resync so their icons follow the new list; a null list clears every icon.
    for (TToolButton *b : FButtons)
        b->Sync();
}
