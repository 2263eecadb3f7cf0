// qvreport: prints a slice through a report template into a PDF.
//   qvreport (--csv FILE | --cube FILE) [--rows F1,F2] [--cols F3] [--page F4]
//            [--measures 'Field:agg,...'] [--filter 'Field=v1|v2'] [--hide-single-totals]
//            [--measures-at cols|rows] [--cubo NAME] --template T.rp3 --pdf OUT.pdf
// The slice reaches the template as the main window's does: through the slice-grid
// provider "tvxpSliceGridProvider1", in the grid's default colours and the window's
// measured sizes, and through the chart provider "tvxpChartProvider1", whose chart draws
// it in the default settings. The measures stand on the column axis unless --measures-at
// rows or a layout places them. CUBO is NAME (the data file's base name when not given). Prints the page count;
// what the print left out goes to stderr, one "aviso:" line each; exits 1 with a one-line message on bad input.

#include "tools/common/SliceFlags.h"
#include "tools/common/ToolProviders.h"
#include "tools/common/ToolMain.h"

#include "report/tvxpRegistration.h"


#include "platform/report/Report.h"
#include "platform/report/ReportOutput.h"
#include "platform/rtl/ProcessObjects.h"

#include <QApplication>
#include <QFileInfo>
#include <QTextStream>

#include <cstdio>

namespace {

struct TOptions {
    TSliceFlags Slice;
    QString Template, Pdf, Cubo;
};

TOptions Parse(const QStringList &args)
{
    TOptions o;
    ReadSliceToolFlags(args, 1, o.Slice,
                       {{"--template", FlagInto(o.Template)},
                        {"--pdf", FlagInto(o.Pdf)},
                        {"--cubo", FlagInto(o.Cubo)}});
    CheckSliceFlags(o.Slice);
    if (o.Template.isEmpty() || o.Pdf.isEmpty())
        throw Exception(QStringLiteral("give --template T.rp3 and --pdf OUT.pdf"));
    if (o.Cubo.isEmpty())
        o.Cubo = QFileInfo(o.Slice.Csv.isEmpty() ? o.Slice.CubeFile : o.Slice.Csv).completeBaseName();
    return o;
}

int Run(const TOptions &o)
{
    tvxpRegisterReportObjects();
    TCsvCubeSource source;
    TtvxCube cube;
    TScriptErrorLog scriptErrors;
    TtvxSlice slice;
    scriptErrors.Attach(slice);
    slice.SetCube(&cube);
    OpenFlagCube(o.Slice, source, cube);
    LayOutFlagSlice(slice, o.Slice);
    // A cross-tab prints cells only while the measures stand on an axis: measures that
    // neither --measures-at nor the layout placed go after the column fields.
    PlaceMeasuresForPrinting(slice);
    TToolProviders providers(&slice);

    TrpxReport report;
    report.LoadFromFile(o.Template);
    report.SetVariable(QStringLiteral("CUBO"), QLatin1Char('\'') + QString(o.Cubo).replace('\'', "''") + QLatin1Char('\''));
    report.Prepare();
    // What the print left out or could not hold (a procedure or a data set the template names
    // and lacks, an object past the paper, a text cut at its edge, a report cube not opened).
    for (const QString &notice : report.Notices())
        std::fprintf(stderr, "aviso: %s\n", qPrintable(notice));
    TrpxPdfOptions pdf;
    pdf.Subject = QStringLiteral("Análisis OLAP");
    pdf.Creator = QStringLiteral("Análisis Quelva");
    rpxExportToPdf(report, o.Pdf, pdf);
    QTextStream(stdout) << report.PreparedPages().Count() << " pages\n";
    return scriptErrors.Report(0);
}

} // namespace

const char kUsage[] =
    "usage: qvreport SLICE [--cubo NAME] --template T.rp3 --pdf OUT.pdf\n"
    "Prints the slice through a report template into a PDF and prints the page count.\n";

int main(int argc, char **argv)
{
    if (AnswerHelp(argc, argv, QLatin1String(kUsage) + SliceFlagsUsage()))
        return 0;
    QApplication app(argc, argv);
    TProcessObjects processObjects;
    return RunTool("qvreport", [&] { return Run(Parse(app.arguments())); });
}
