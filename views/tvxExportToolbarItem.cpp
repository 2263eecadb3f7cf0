/*
 * Supplies the export button's hint, drop-down menu and click, each reading the global export
 * filter collection at the moment it runs. Each menu entry keeps its filter's position in its tag,
 * and the filter is looked up again when the entry is clicked. Subclasses supply ExportWith.
 */
#include "views/tvxExportToolbarItem.h"

#include "export/tvxExportFilter.h"

#include "engine/tvxRes.h"
#include "platform/widgets/Menus.h"

QString TtvxExportToolbarItem::GetHint() const
{
    return GetResources()->Get(QStringLiteral("sExportTo"));
}

// The entries are made again each time the menu opens, so they follow the filters
// registered and freed meanwhile.
TPopupMenu *TtvxExportToolbarItem::GetDropDownMenu(TComponent *AOwner) const
{
    auto *menu = new TPopupMenu(AOwner);
    menu->OnPopup = [this](TPopupMenu *AMenu) {
        AMenu->Items().Clear();
        TtvxExportFilterCollection *filters = GetExportFilterCollection();
        for (int i = 0; i < filters->Count(); ++i) {
            const QString caption = filters->Items(i)->Filter->GetDescription() + QStringLiteral("...");
            TMenuItem *entry = AddToolbarMenuEntry(AMenu, caption, [this](TtvxToolButton *AButton, TMenuItem *AEntry) {
                TtvxExportFilterCollection *filters = GetExportFilterCollection();
                // The tag is checked against the current count, since the collection can shrink
                // between the menu opening and the click.
                if (AEntry->Tag() >= 0 && AEntry->Tag() < filters->Count())
                    ExportWith(AButton->Toolbar(), filters->Items(AEntry->Tag())->Filter);
            });
            // The tag is the filter's position at the time the menu opened.
            entry->SetTag(i);
        }
    };
    return menu;
}

void TtvxExportToolbarItem::Execute(TtvxToolButton *AButton) const
{
    TtvxExportFilterCollection *filters = GetExportFilterCollection();
    // With exactly one filter the button exports at once; with none or several, the base button
    // behaviour runs.
    if (filters->Count() == 1)
        ExportWith(AButton->Toolbar(), filters->Items(0)->Filter);
    else
        TtvxToolbarItem::Execute(AButton);
}
