#pragma once

#include "platform/rtl/Object.h"

#include <functional>

class TtvxSlice;
class TtvxXMLItem;

// A chart that shows a slice. The chart component of the views implements it and
// listens to the slice; the slice finds its charts among its listeners by it.
class ItvxChart {
public:
    virtual ~ItvxChart() = default;
    // Writes the chart's settings into AItem, and reads them back.
    virtual void SaveToXMLItem(TtvxXMLItem *AItem) = 0;
    virtual void LoadFromXMLItem(TtvxXMLItem *AItem) = 0;
};

// The charts of one slice: its listeners that are charts, in listener order.
class TtvxChartsManager : public TObject {
public:
    explicit TtvxChartsManager(TtvxSlice *ASlice) : FSlice(ASlice) {}

    int Count() const;
    // nullptr when AIndex is not below Count.
    ItvxChart *GetChart(int AIndex) const;
    // Asks the application for charts until AIndex of them listen to the slice.
    void NeedChart(int AIndex);

    // The "charts" element of a layout.
    void SaveToXML(TtvxXMLItem *AItem) const;
    void LoadFromXML(TtvxXMLItem *AItem);

    TtvxSlice *Slice() const { return FSlice; }
    std::function<void(TObject *Sender, int AIndex)> OnNeedChart;

private:
    TtvxSlice *FSlice; // the owner
};
