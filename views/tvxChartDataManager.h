#pragma once
// The data manager: the chart's slice in a pivot grid of its own, so that fields,
// filters and measures are rearranged there and reach the chart (and every other
// view of the slice) through the slice's alerts.

#include <QDialog>

class TtvxSlice;

class TtvxChartDataManager : public QDialog {
public:
    explicit TtvxChartDataManager(QWidget *AParent = nullptr);

    TtvxSlice *Slice() const { return FSlice; }
    void SetSlice(TtvxSlice *Value) { FSlice = Value; }
    // Shows the form modally; the argument has no effect.
    int Execute(bool AOnlyPageEdit);

private:
    TtvxSlice *FSlice = nullptr; // not owned
};
