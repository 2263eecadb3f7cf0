#pragma once
// The export button of the grid toolbars: with one registered export filter a click
// exports at once; otherwise it drops down a menu of every registered filter, in
// registration order, each captioned with its description and "...". The kind of
// toolbar decides when the button is enabled and which view exports.

#include "views/tvxToolbar.h"

class TtvxCustomExportFilter;

class TtvxExportToolbarItem : public TtvxToolbarItem {
public:
    TPopupMenu *GetDropDownMenu(TComponent *AOwner) const override;
    int GetImageIndex() const override { return 3; }
    int GetButtonStyle() const override { return tisDropDown | tisGroup; }
    QString GetHint() const override;
    void Execute(TtvxToolButton *AButton) const override;

protected:
    // Exports the toolbar's view through the filter.
    virtual void ExportWith(TtvxCustomToolbar *AToolbar, TtvxCustomExportFilter *AFilter) const = 0;
};
