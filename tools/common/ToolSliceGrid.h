#pragma once
// The grid a report prints from when there is no window: a slice and the default
// grid styles, offered to report templates through a slice-grid provider.

#include "report/tvxpProviders.h"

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
