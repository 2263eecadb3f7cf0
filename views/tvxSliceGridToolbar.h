#pragma once
// The pivot grid's toolbar: saving and opening cube and layout files, clearing the
// layout, exporting, transposing, hiding rows or columns of zeros, the sort kind of
// either axis, the measure editor on three of its pages, the field list and the
// information window. Every button works on its grid's slice and that slice's cube and
// is enabled only while the grid has a slice with a cube.

#include "views/tvxExportToolbarItem.h"
#include "views/tvxViewToolbar.h"

#include <functional>

class TtvxMeasureField;
class TtvxSlice;
class TtvxSliceGrid;

// The slice-grid toolbar's item kinds, in button order.
TtvxToolbarItems &SliceGridToolbarItems();
void RegisterSliceGridToolbarItem(TtvxToolbarItemClass AItem);

// The field list button opens the grid's field list and the measure buttons the measure
// editor, unless an opener is set (nullptr: the grid's own window again).
using TtvxMeasureEditorOpener =
    std::function<void(TtvxSliceGrid *AGrid, TtvxSlice *ASlice, TtvxMeasureField *AMeasure, int APage)>;
using TtvxFieldListOpener = std::function<void(TtvxSliceGrid *AGrid)>;
void SetMeasureEditorOpener(TtvxMeasureEditorOpener AOpener);
void SetFieldListOpener(TtvxFieldListOpener AOpener);

class TtvxSliceGridToolbar : public TtvxViewToolbar<TtvxSliceGrid> {
public:
    explicit TtvxSliceGridToolbar(QWidget *AParent = nullptr, TComponent *AOwner = nullptr);
    ~TtvxSliceGridToolbar() override;  // where the grid's class is known

    TtvxSliceGrid *SliceGrid() const { return View(); }
    void SetSliceGrid(TtvxSliceGrid *Value) { SetView(Value); }

    TtvxToolbarItems *GetItems() override { return &SliceGridToolbarItems(); }
};

// Base of the slice-grid toolbar's items: enabled while the toolbar's grid has a slice
// whose cube is set (opened or not).
class TtvxSliceGridToolbarItem : public TtvxToolbarItem {
public:
    bool IsEnabled(TtvxCustomToolbar *AToolbar) const override;
    static TtvxSliceGrid *SliceGridOf(TtvxCustomToolbar *AToolbar);
    // The grid's slice, nullptr when the item is not enabled.
    static TtvxSlice *SliceOf(TtvxCustomToolbar *AToolbar);
};

// Exports the grid's slice; enabled as the other items and when a filter is registered.
class TtvxExportToSliceToolbarItem : public TtvxExportToolbarItem {
public:
    bool IsEnabled(TtvxCustomToolbar *AToolbar) const override;

protected:
    void ExportWith(TtvxCustomToolbar *AToolbar, TtvxCustomExportFilter *AFilter) const override;
};
