#pragma once
// The toolbar of the raw-records grid: one export button. It follows its grid's
// notifications and is enabled while the grid has a cube.

#include "views/tvxExportToolbarItem.h"

class TtvxCubeGrid;

// The cube-grid toolbar's item kinds, in button order.
TtvxToolbarItems &CubeGridToolbarItems();
void RegisterCubeGridToolbarItem(TtvxToolbarItemClass AItem);

class TtvxCubeGridToolbar : public TtvxCustomToolbar {
public:
    explicit TtvxCubeGridToolbar(QWidget *AParent = nullptr, TComponent *AOwner = nullptr);
    ~TtvxCubeGridToolbar() override;

    TtvxCubeGrid *CubeGrid() const { return FCubeGrid; }
    void SetCubeGrid(TtvxCubeGrid *Value);

    TtvxToolbarItems *GetItems() override { return &CubeGridToolbarItems(); }
    TImageList *GetImages() override;
    bool ExecuteAction(TtvxAction *Action) override;

protected:
    void Notification(TComponent *AComponent, TOperation Operation) override;

private:
    TtvxCubeGrid *FCubeGrid = nullptr;  // not owned; free-notification link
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
