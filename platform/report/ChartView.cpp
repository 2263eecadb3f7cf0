/*
 * Owns the inner chart through a unique_ptr. RecreateChart frees it, asks the virtual CreateChart
 * for a new one, then calls ChartRecreated. Draw maps the object's report rectangle onto the
 * device, and the chart draws in report units under the painter's scale.
 */
#include "platform/report/ChartView.h"

#include <QPainter>

TrpxChartView::TrpxChartView(TComponent *AOwner) : TrpxView(AOwner)
{
    // Default size in report units.
    SetBounds(0, 0, 250, 150);
}

TrpxChartView::~TrpxChartView() = default;

std::unique_ptr<TCustomChart> TrpxChartView::CreateChart()
{
    return std::make_unique<TCustomChart>();
}

void TrpxChartView::RecreateChart()
{
    // The old chart is freed before the new one is made, so Chart() is null while CreateChart
    // runs.
    FChart.reset();
    FChart = CreateChart();
    ChartRecreated();
}

QRectF TrpxChartView::DeviceRect(double AScaleX, double AScaleY, double AOffsetX, double AOffsetY) const
{
    // Example: Left 10, scale 2 and offset 5 give a device x of 25.
    return QRectF(AOffsetX + Left() * AScaleX, AOffsetY + Top() * AScaleY, Width() * AScaleX, Height() * AScaleY);
}

void TrpxChartView::Draw(QPainter &APainter, double AScaleX, double AScaleY, double AOffsetX, double AOffsetY)
{
    const QRectF r = DeviceRect(AScaleX, AScaleY, AOffsetX, AOffsetY);
    DrawBackground(APainter, r);
    // With no chart, or less than one device pixel to draw in, only the background and the frame
    // are drawn.
    if (FChart && r.width() >= 1 && r.height() >= 1) {
        // The chart lays itself out in report units and is scaled onto the device.
        APainter.save();
        APainter.translate(r.topLeft());
        APainter.scale(AScaleX, AScaleY);
        // The painter already maps report units to the device, so the chart gets its size in
        // rounded report units, not in pixels.
        FChart->Draw(APainter, QRect(0, 0, qRound(Width()), qRound(Height())));
        APainter.restore();
    }
    DrawFrame(APainter, r, AScaleX);
}
