/*
 * Keeps the chart's settings and its owned series list, and offers the entry points that turn the
 * chart into pixels or find what lies under a point. Draw, ToImage, CalcClickedPart and
 * CopyToClipboardBitmap each compute a fresh layout from LayoutChart and hand it to the painter or
 * the hit-tester, so painting and hit-testing share one geometry. Series get their parent chart
 * set when added, and it is cleared when the chart is destroyed.
 */
#include "platform/chart/Chart.h"

#include "platform/chart/ChartLayout.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPainter>

// --- parts ---

void TChartLegend::SetVisible(bool Value)
{
    // Every setter here follows this pattern: ChartChanged runs only when AssignChanged reports
    // that the stored value changed, so setting the same value again triggers no repaint.
    if (AssignChanged(FVisible, Value))
        FChart->ChartChanged();
}

void TChartLegend::SetAlignment(TLegendAlignment Value)
{
    if (AssignChanged(FAlignment, Value))
        FChart->ChartChanged();
}

void TChartTitle::SetText(const QStringList &Value)
{
    if (AssignChanged(FText, Value))
        FChart->ChartChanged();
}

void TChartTitle::SetVisible(bool Value)
{
    if (AssignChanged(FVisible, Value))
        FChart->ChartChanged();
}

void TChartAxis::SetLogarithmic(bool Value)
{
    if (AssignChanged(FLogarithmic, Value))
        FChart->ChartChanged();
}

// --- chart ---

TCustomChart::TCustomChart() = default;

TCustomChart::~TCustomChart()
{
    // Series must not report to a chart that is going.
    for (auto &s : FSeries)
        s->FParentChart = nullptr;
}

int TCustomChart::SeriesIndexOf(const TChartSeries *ASeries) const
{
    for (size_t i = 0; i < FSeries.size(); ++i)
        if (FSeries[i].get() == ASeries)
            return int(i);
    return -1;
}

TChartSeries *TCustomChart::AddSeries(std::unique_ptr<TChartSeries> ASeries)
{
    TChartSeries *s = ASeries.get();
    // The colour is chosen from the count before the push, so the first series gets palette colour
    // 0, the second colour 1, and so on.
    if (s->SeriesColor() == clAutomatic)
        s->FSeriesColor = PaletteColor(SeriesCount());
    s->FParentChart = this;
    FSeries.push_back(std::move(ASeries));
    ChartChanged();
    return s;
}

void TCustomChart::FreeSeries(int AIndex)
{
    FSeries.erase(FSeries.begin() + AIndex);
    ChartChanged();
}

void TCustomChart::FreeAllSeries()
{
    while (!FSeries.empty())
        FSeries.pop_back(); // last first
    ChartChanged();
}

void TCustomChart::SetAxisVisible(bool Value)
{
    if (AssignChanged(FAxisVisible, Value))
        ChartChanged();
}

void TCustomChart::SetView3D(bool Value)
{
    if (AssignChanged(FView3D, Value))
        ChartChanged();
}

void TCustomChart::SetView3DWalls(bool Value)
{
    if (AssignChanged(FView3DWalls, Value))
        ChartChanged();
}

void TCustomChart::SetChart3DPercent(int Value)
{
    FChart3DPercent = Value;
}

void TCustomChart::SetColor(TColor Value)
{
    if (AssignChanged(FColor, Value))
        ChartChanged();
}

// --- drawing ---

namespace {
// Clear, distinct colours that read on white and on one another.
constexpr TColor kPalette[] = {
    0x313CE0, // red
    0xC1862E, // blue
    0x60AE27, // green
    0x129CF3, // orange
    0xAD448E, // purple
    0x85A016, // teal
    0x8D8C7F, // grey
    0x0054D3, // rust
    0x503E2C, // navy
    0x0FC4F1, // yellow
    0x2B39C0, // dark red
    0x9CBC1A, // turquoise
};
} // namespace

TColor TCustomChart::PaletteColor(int AIndex)
{
    const int n = PaletteSize();
    // The double modulo keeps any index in range. With 12 colours, -1 gives ((-1 % 12) + 12) % 12
    // = 11 and 13 gives 1, so SeriesIndexOf's -1 for an unknown series still yields a colour.
    return kPalette[((AIndex % n) + n) % n];
}

int TCustomChart::PaletteSize()
{
    return int(std::size(kPalette));
}

void TCustomChart::Draw(QPainter &APainter, const QRect &ARect) const
{
    const TChartLayout layout = LayoutChart(*this, QRectF(ARect), APainter.device());
    PaintChart(*this, layout, APainter);
}

QImage TCustomChart::ToImage(const QSize &ASize) const
{
    QImage image(ASize, QImage::Format_RGB32);
    // The image format has no alpha channel; the white fill is the background wherever the painter
    // draws nothing.
    image.fill(Qt::white);
    QPainter p(&image);
    Draw(p, QRect(QPoint(0, 0), ASize));
    return image;
}

TChartClickedPart TCustomChart::CalcClickedPart(int X, int Y) const
{
    // The layout is made for ChartBounds without a paint device. The half-pixel offset tests the
    // centre of the pixel at (X, Y).
    const TChartLayout layout = LayoutChart(*this, QRectF(ChartBounds()));
    return HitTestChart(*this, layout, QPointF(X + 0.5, Y + 0.5));
}

void TCustomChart::CopyToClipboardBitmap() const
{
    // qobject_cast yields null when the application is only a QCoreApplication, and then nothing
    // is copied.
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        app->clipboard()->setImage(ToImage(ChartBounds().size()));
}
