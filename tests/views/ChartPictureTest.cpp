/*
 * Checks the drawn chart through its pixels and its computed layout. Each grab is also saved as a
 * PNG under test-artifacts in the build directory so the picture can be inspected. coloursOf and
 * rgbOf drop the alpha byte with the 0xFFFFFF mask, so palette colours compare by RGB only.
 */
#include "ChartTestSupport.h"

#include "platform/chart/ChartLayout.h"

#include <QDir>
#include <QSet>

namespace {

QImage grabbed(QWidget &AWidget, const char *AName)
{
    const QImage image = AWidget.grab().toImage();
    // The folder is created first because QImage::save does not create missing directories.
    QDir().mkpath(QStringLiteral(QUELVA_BINARY_DIR "/test-artifacts"));
    image.save(QStringLiteral(QUELVA_BINARY_DIR "/test-artifacts/%1.png").arg(QLatin1String(AName)));
    return image;
}

QSet<QRgb> coloursOf(const QImage &AImage)
{
    QSet<QRgb> colours;
    for (int y = 0; y < AImage.height(); ++y)
        for (int x = 0; x < AImage.width(); ++x)
            colours.insert(AImage.pixel(x, y) & 0xFFFFFF);
    return colours;
}

QRgb rgbOf(TColor AColor)
{
    return ToQColor(AColor).rgb() & 0xFFFFFF;
}

} // namespace

TEST_F(ChartOnSlice, ATwoSeriesBarChartShowsTheFirstTwoPaletteColours)
{
    Layout({"Region"}, {}, {"Amount", "Units"});
    const QSet<QRgb> colours = coloursOf(grabbed(Chart, "chart-two-series"));
    EXPECT_TRUE(colours.contains(rgbOf(TCustomChart::PaletteColor(0))));
    EXPECT_TRUE(colours.contains(rgbOf(TCustomChart::PaletteColor(1))));
    // Two series use palette entries 0 and 1; entry 2 must not appear anywhere, so no third series
    // colour is drawn.
    EXPECT_FALSE(colours.contains(rgbOf(TCustomChart::PaletteColor(2))));
}

TEST_F(ChartOnSlice, EveryTypeKeepsItsLabelsApartAndInside)
{
    Layout({"Year", "Month"}, {}, {"Amount", "Units"});
    Chart.SetCategoriesFieldCount(2);
    // For every series type, each axis label must lie inside the widget and must overlap neither
    // the label before it on the same scale nor the legend.
    for (int type = 0; type < SeriesTypeCount; ++type) {
        Chart.SettvSeriesType(TtvxSeriesType(type));
        const TChartLayout L = LayoutChart(Chart, QRectF(Chart.rect()));
        const bool pie = type == stTPieSeries;
        EXPECT_EQ(L.HasAxes, !pie) << type;
        // A pie has no axes and lists each of the four categories in its legend, while the other
        // types list the two series.
        EXPECT_EQ(L.LegendItems.size(), pie ? 4u : 2u) << type;
        for (const TChartScale *scale : {&L.Left, &L.Bottom}) {
            QRectF last;
            for (const auto &label : scale->Labels) {
                EXPECT_TRUE(QRectF(Chart.rect()).contains(label.Rect)) << type << " " << qPrintable(label.Text);
                EXPECT_FALSE(label.Rect.intersects(last)) << type << " " << qPrintable(label.Text);
                EXPECT_FALSE(label.Rect.intersects(L.LegendRect)) << type;
                last = label.Rect;
            }
        }
        grabbed(Chart, qPrintable(QStringLiteral("chart-type-%1").arg(type)));
    }
    const TChartLayout bars = LayoutChart(Chart, QRectF(Chart.rect()));
    EXPECT_EQ(bars.Left.Labels.size(), 4u); // horizontal bars: one label per category
    EXPECT_EQ(bars.Left.Labels[0].Text, "2023, Enero");
}
