#pragma once
// What a report prints from when there is no window: the main window's two
// providers over one slice, the grid (in the default grid styles) as
// "tvxpSliceGridProvider1" and a chart of it as "tvxpChartProvider1".

#include "report/tvxpProviders.h"

#include "views/tvxChart.h"
#include "views/tvxGridStyles.h"

#include <memory>

class TToolSliceGrid : public ItvxpSliceGrid {
public:
    explicit TToolSliceGrid(TtvxSlice *slice) : slice_(slice) {}
    TtvxSlice *GridSlice() const override { return slice_; }
    const TtvxSliceGridStyles *GridStyles() const override { return styles_.get(); }

private:
    TtvxSlice *slice_;
    std::unique_ptr<TtvxSliceGridStyles> styles_ = TtvxCustomThemeStyles::Create<TtvxSliceGridStyles>(nullptr);
};

struct TToolProviders {
    TToolSliceGrid grid;
    TtvxpSliceGridProvider gridProvider;
    TtvxChart chart;
    TtvxpChartProvider chartProvider;

    // The grid's sizes are measured as the main window measures them.
    explicit TToolProviders(TtvxSlice *slice) : grid(slice)
    {
        gridProvider.SetName(QStringLiteral("tvxpSliceGridProvider1"));
        gridProvider.SetSliceGrid(&grid);
        tvxpMeasureProviderSizes(gridProvider);
        chart.SetSlice(slice);
        chart.SetActive(true);
        chartProvider.SetName(QStringLiteral("tvxpChartProvider1"));
        chartProvider.SetChart(&chart);
    }
};
