#pragma once
// The chart's toolbar: templates, series type and stacking, frozen, data properties,
// marks, legend, the data manager and copy. Its buttons follow the chart's
// notifications; it does not listen to the slice.

#include "views/tvxToolbar.h"

class TtvxCustomChart;

// The chart's item kinds, in button order.
TtvxToolbarItems &ChartToolbarItems();
void RegisterChartToolbarItem(TtvxToolbarItemClass AItem);

class TtvxChartToolBar : public TtvxCustomToolbar {
public:
    explicit TtvxChartToolBar(QWidget *AParent = nullptr, TComponent *AOwner = nullptr);
    ~TtvxChartToolBar() override;

    TtvxCustomChart *Chart() const { return FChart; }
    void SetChart(TtvxCustomChart *Value);

    TtvxToolbarItems *GetItems() override { return &ChartToolbarItems(); }
    TImageList *GetImages() override;
    bool ExecuteAction(TtvxAction *Action) override;

protected:
    void Notification(TComponent *AComponent, TOperation Operation) override;

private:
    TtvxCustomChart *FChart = nullptr; // not owned; free-notification link
};

// Base of the chart's items: enabled when the toolbar has a chart whose slice has a cube.
class TtvxChartToolbarItem : public TtvxToolbarItem {
public:
    bool IsEnabled(TtvxCustomToolbar *AToolbar) const override;
    static TtvxCustomChart *ChartOf(TtvxCustomToolbar *AToolbar);
};

// The chart image list: 0 save, 1 open, 2 legend, 3 marks, 4 data manager, 5 frozen,
// 6 data properties, 7 bar, 8 line, 9 point, 10 area, 11 pie, 12 copy, 13 horizontal
// bar, 14 stacking. Drawn in code.
void DrawChartImages(TImageList &AList);
