#pragma once
// The toolbar of the raw-records grid: one export button. It follows its grid's
// notifications and is enabled while the grid has a cube.

#include "views/tvxExportToolbarItem.h"
#include "views/tvxViewToolbar.h"

class TtvxCubeGrid;

// The cube-grid toolbar's item kinds, in button order.
TtvxToolbarItems &CubeGridToolbarItems();
void RegisterCubeGridToolbarItem(TtvxToolbarItemClass AItem);

class TtvxCubeGridToolbar : public TtvxViewToolbar<TtvxCubeGrid> {
public:
    explicit TtvxCubeGridToolbar(QWidget *AParent = nullptr, TComponent *AOwner = nullptr);
    ~TtvxCubeGridToolbar() override;  // where the grid's class is known

    TtvxCubeGrid *CubeGrid() const { return View(); }
    void SetCubeGrid(TtvxCubeGrid *Value) { SetView(Value); }

    TtvxToolbarItems *GetItems() override { return &CubeGridToolbarItems(); }
};

// Base of the cube-grid toolbar's items.
class TtvxCubeGridToolbarItem : public TtvxToolbarItem {
public:
    static TtvxCubeGrid *CubeGridOf(TtvxCustomToolbar *AToolbar);
};

// Exports the grid's rows; enabled when the toolbar's grid has a cube.
class TtvxExportToCubeToolbarItem : public TtvxExportToolbarItem {
public:
    bool IsEnabled(TtvxCustomToolbar *AToolbar) const override;

protected:
    void ExportWith(TtvxCustomToolbar *AToolbar, TtvxCustomExportFilter *AFilter) const override;
};
