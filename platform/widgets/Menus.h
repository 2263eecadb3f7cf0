#pragma once
// Popup menus with items that carry a caption, image, check or radio mark, visibility and
// click event.
// Showing goes through a replaceable hook so that tests pick an item without blocking.

#include "platform/rtl/Component.h"

#include <QPoint>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QMenu;
class TImageList;

class TMenuItem : public TComponent {
public:
    explicit TMenuItem(TComponent *owner = nullptr) : TComponent(owner) {}

    QString Caption;   // "-" is a separator line
    bool Checked = false;
    bool Visible = true;
    bool Enabled = true;
    bool RadioItem = false;
    int ImageIndex = -1;
    std::function<void(TMenuItem *sender)> OnClick;

    int Count() const { return int(FItems.size()); }
    TMenuItem *Items(int i) const { return FItems[size_t(i)].get(); }
    TMenuItem *Add(const QString &caption);
    void Clear() { FItems.clear(); }
    void Click()
    {
        if (OnClick)
            OnClick(this);
    }

private:
    std::vector<std::unique_ptr<TMenuItem>> FItems;
};

class TPopupMenu : public TComponent {
public:
    explicit TPopupMenu(TComponent *owner = nullptr) : TComponent(owner) {}
    TMenuItem &Items() { return FRoot; }
    // Shows the menu at a screen point: through the hook when set, else a QMenu.
    void Popup(int x, int y);
    // Fills a Qt menu that Qt shows itself (a tool button's drop-down), after OnPopup.
    void Fill(QMenu *menu);
    std::function<void(TPopupMenu *sender)> OnPopup;
    // The images the items' ImageIndex names; not owned, may be null (no images).
    const TImageList *Images = nullptr;

private:
    TMenuItem FRoot;
};

using TPopupHook = std::function<void(TPopupMenu *, QPoint)>;
void SetPopupHook(TPopupHook hook);
