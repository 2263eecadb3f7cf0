#pragma once
// The data manager: the chart's slice in a pivot grid of its own, so that fields,
// filters and measures are rearranged there and reach the chart (and every other
// view of the slice) through the slice's alerts.

#include <QDialog>

class TtvxSlice;
class TtvxSliceGrid;

class TtvxChartDataManager : public QDialog {
public:
    explicit TtvxChartDataManager(QWidget *AParent = nullptr);

    // The grid fills the form and is destroyed with it.
    TtvxSliceGrid *Grid;

    TtvxSlice *Slice() const;
    void SetSlice(TtvxSlice *Value);
    // Shows the form modally; the argument has no effect.
    int Execute(bool AOnlyPageEdit);
};
