/*
 * Builds Qt menus from a tree of menu items. Each TMenuItem owns its children and TPopupMenu holds
 * the root. fill turns the visible items into actions whose triggered signal calls the item's
 * Click. Popup and Fill both run OnPopup first, so it can change the items before they are read.
 */
#include "platform/widgets/Menus.h"

#include "platform/graphics/ImageListIcon.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>

// The child is owned by FItems through a unique_ptr, so the returned pointer stays valid while the
// vector grows, until Clear or the parent goes.
TMenuItem *TMenuItem::Add(const QString &caption)
{
    FItems.push_back(std::make_unique<TMenuItem>());
    FItems.back()->Caption = caption;
    return FItems.back().get();
}

namespace {
TPopupHook gPopupHook;

// Radio items next to each other form one group and show radio marks; an item's image
// comes from the menu's image list.
void fill(QMenu *menu, TMenuItem &item, const TImageList *images)
{
    // The radio group being built. Hidden items are skipped before the reset below, so radio items
    // split only by a hidden item stay in one group.
    QActionGroup *radios = nullptr;
    for (int i = 0; i < item.Count(); ++i) {
        TMenuItem *child = item.Items(i);
        if (!child->Visible)
            continue;
        if (!child->RadioItem || child->Caption == QLatin1String("-"))
            radios = nullptr;
        if (child->Caption == QLatin1String("-")) {
            menu->addSeparator();
            continue;
        }
        const QIcon icon = child->ImageIndex >= 0 ? ImageListIcon(images, child->ImageIndex) : QIcon();
        if (child->Count() > 0) {
            fill(menu->addMenu(icon, child->Caption), *child, images);
            continue;
        }
        QAction *a = menu->addAction(icon, child->Caption);
        a->setEnabled(child->Enabled);
        a->setCheckable(child->Checked || child->RadioItem);
        if (child->RadioItem) {
            if (!radios)
                radios = new QActionGroup(menu);
            radios->addAction(a);
        }
        a->setChecked(child->Checked);
        // The lambda keeps a raw pointer, so the item must outlive the menu's actions.
        QObject::connect(a, &QAction::triggered, [child] { child->Click(); });
    }
}
} // namespace

void SetPopupHook(TPopupHook hook)
{
    gPopupHook = std::move(hook);
}

void TPopupMenu::Popup(int x, int y)
{
    if (OnPopup)
        OnPopup(this);
    // A set hook takes the place of the QMenu entirely, which lets tests pick an item without a
    // blocking exec.
    if (gPopupHook) {
        gPopupHook(this, QPoint(x, y));
        return;
    }
    QMenu menu;
    fill(&menu, FRoot, Images);
    menu.exec(QPoint(x, y));
}

void TPopupMenu::Fill(QMenu *menu)
{
    if (OnPopup)
        OnPopup(this);
    // Clearing first keeps repeated fills, one per showing, from stacking duplicate actions.
    menu->clear();
    fill(menu, FRoot, Images);
}
