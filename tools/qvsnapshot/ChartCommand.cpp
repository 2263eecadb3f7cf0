// qvsnapshot chart SLICE-FLAGS [--type bar|line|area|point|pie|hbar] [--template T.xml]
//                  [--size WxH] -o FILE.png [--save-template T.xml]
// SLICE-FLAGS name the slice as every tool does (tools/common/SliceFlags.h):
//   (--csv FILE | --cube FILE) [--rows F1,F2] [--cols F3] [--measures 'F:agg,...'] ...
// Renders the chart of a real slice: series from the measures, categories from the rows.
// A template is loaded before --type applies; --save-template writes the chart's settings.

#include "tools/qvsnapshot/Scenes.h"
#include "tools/common/SliceFlags.h"

#include "views/tvxChart.h"

#include <cstdio>

namespace {

struct TChartOptions {
    TSliceFlags Slice;
    QString Output, Type, Template, SaveTemplate;
    QSize Size{640, 400};
};

TtvxSeriesType SeriesTypeByName(const QString &name)
{
    const QStringList names{"bar", "line", "point", "area", "pie", "hbar"}; // TtvxSeriesType order
    const int i = int(names.indexOf(name.toLower()));
    if (i < 0)
        throw Exception(QStringLiteral("unknown --type %1 (bar, line, area, point, pie or hbar)").arg(name));
    return TtvxSeriesType(i);
}

QSize SizeByText(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('x'));
    bool okW = false, okH = false;
    const QSize size = parts.size() == 2 ? QSize(parts[0].toInt(&okW), parts[1].toInt(&okH)) : QSize();
    if (!okW || !okH || size.width() < 50 || size.height() < 50 || size.width() > 4000 || size.height() > 4000)
        throw Exception(QStringLiteral("--size reads WxH, each 50 to 4000: %1").arg(text));
    return size;
}

TChartOptions Parse(const QStringList &args)
{
    TChartOptions o;
    ReadSliceToolFlags(args, 2, o.Slice,
                       {{"-o", FlagInto(o.Output)},
                        {"--type", FlagInto(o.Type)},
                        {"--template", FlagInto(o.Template)},
                        {"--save-template", FlagInto(o.SaveTemplate)},
                        {"--size", [&](const QString &v) { o.Size = SizeByText(v); }}});
    CheckSliceFlags(o.Slice);
    if (o.Output.isEmpty())
        throw Exception(QStringLiteral("-o FILE.png is missing"));
    return o;
}

int Run(const TChartOptions &o)
{
    TFlagSlice flagged(o.Slice);
    TtvxSlice &slice = flagged.Slice;
    TtvxChart chart;
    chart.resize(o.Size);
    chart.BeginUpdate();
    chart.SetSlice(&slice);
    chart.SetActive(true);
    if (!o.Template.isEmpty() && !chart.LoadFromFile(o.Template))
        throw Exception(QStringLiteral("%1 is no chart template").arg(o.Template));
    if (!o.Type.isEmpty())
        chart.SettvSeriesType(SeriesTypeByName(o.Type));
    chart.EndUpdate();
    const QImage image = RenderWidget(&chart);
    if (image.isNull() || !image.save(o.Output, "PNG"))
        throw Exception(QStringLiteral("cannot write %1").arg(o.Output));
    if (!o.SaveTemplate.isEmpty())
        chart.SaveToFile(o.SaveTemplate);
    return flagged.ScriptErrors.Report(0);
}

} // namespace

int RunChart(const QStringList &args)
{
    try {
        return Run(Parse(args));
    } catch (const Exception &e) {
        std::fprintf(stderr, "qvsnapshot: %s\n", qPrintable(e.Message));
        return 1;
    }
}
