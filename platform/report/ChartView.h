#pragma once
// A chart object of the report: an inner chart of the chart layer, sized to the
// object and drawn into it. Objects that print a chart of their own kind make the
// inner chart through CreateChart; a new one replaces the old through RecreateChart.

#include "platform/report/ReportComponent.h"

#include "platform/chart/Chart.h"

#include <memory>

class TrpxChartView : public TrpxView {
public:
    explicit TrpxChartView(TComponent *AOwner = nullptr);
    ~TrpxChartView() override;

    QString ClassName() const override { return QStringLiteral("TrpxChartView"); }

    TCustomChart *Chart() const { return FChart.get(); }
    // Throws the inner chart away and makes a new one.
    void RecreateChart();

    // Draws the inner chart over the object's rectangle, on its background and under its frame.
    void Draw(QPainter &APainter, double AScaleX, double AScaleY, double AOffsetX, double AOffsetY) override;

protected:
    // The inner chart of this kind of object; a plain chart by default. Called by the
    // derived object's constructor (through RecreateChart) once it is complete.
    virtual std::unique_ptr<TCustomChart> CreateChart();
    // After a new inner chart took the old one's place.
    virtual void ChartRecreated() {}
    // The object's rectangle on the device for the scale and offsets.
    QRectF DeviceRect(double AScaleX, double AScaleY, double AOffsetX, double AOffsetY) const;
    void DestroyChart() { FChart.reset(); }

private:
    std::unique_ptr<TCustomChart> FChart;
};
