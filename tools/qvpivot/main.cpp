// qvpivot: builds a slice from flags and prints it.
//   qvpivot (--csv FILE | --cube FILE) [--rows F1,F2] [--cols F3] [--page F4]
//           [--measures 'Field:agg,...'] [--filter 'Field=v1|v2'] [--hide-single-totals]
//           [--topn 'Field=N[,measure=Caption][,least][,others|filter]']
//           [--script FILE] [--language NAME] [--calc 'Caption=Procedure']... --print axes|cells|plain
//           [--no-repeated-headers] [--save-layout FILE.mds]
// --save-layout writes the slice, once built, as a layout file (groups and filters included).
// Every total is shown unless --hide-single-totals keeps the slice's own rule.
// A script that stops with an error, the slice's own or a layout's, makes the exit status 1 (the
// cells are printed all the same); each script error is printed once.
// --print plain shows measures that sit on the filter page after the column fields.
// A layout that leaves a measure out says so on stderr.

#include "tools/qvpivot/qvpivot_cells.h"
#include "tools/qvpivot/qvpivot_script.h"
#include "tools/common/SliceFlags.h"
#include "tools/common/ToolMain.h"

#include "slice/tvxAxisPaths.h"
#include "slice/tvxSlice.h"
#include "platform/rtl/ProcessObjects.h"

#include <QCoreApplication>
#include <QTextStream>

namespace {

struct TOptions {
    TSliceFlags Slice;
    QString Print, Script, Language, SaveLayout;
    QStringList Calcs;
    bool RepeatHeaders = true;
};

TOptions Parse(const QStringList &args)
{
    TOptions o;
    ReadSliceToolFlags(args, 1, o.Slice,
                       {{"--print", FlagInto(o.Print)},
                        {"--script", FlagInto(o.Script)},
                        {"--language", [&](const QString &v) { o.Language = ScriptLanguageByName(v); }},
                        {"--calc", FlagAppend(o.Calcs)},
                        {"--save-layout", FlagInto(o.SaveLayout)},
                        {"--no-repeated-headers", [&](const QString &) { o.RepeatHeaders = false; }, true}});
    CheckSliceFlags(o.Slice);
    if (o.Print.isEmpty() && o.SaveLayout.isEmpty())
        slice_flags::Fail(QStringLiteral("--print is missing"));
    return o;
}

void PrintAxes(TtvxSlice &slice, QTextStream &out)
{
    for (const auto &[name, axis] : {std::pair{QStringLiteral("rows"), slice.YAxisContainer()},
                                     std::pair{QStringLiteral("cols"), slice.XAxisContainer()}})
        for (const QString &line : AxisVisibleLines(axis))
            out << name << '\t' << line << '\n';
}

int Run(const TOptions &o)
{
    TFlagSlice flagged(o.Slice);
    TtvxSlice &slice = flagged.Slice;

    QTextStream out(stdout);
    QTextStream err(stderr);
    if ((!o.Script.isEmpty() || !o.Calcs.isEmpty())
        && !ApplyScriptOptions(slice, {o.Script, o.Language, o.Calcs}, flagged.ScriptErrors, err))
        return flagged.ScriptErrors.Report(1);
    if (!o.SaveLayout.isEmpty())
        slice.SaveToFile(o.SaveLayout, {tvxiss_Groups, tvxiss_Filters, tvxiss_Charts});
    if (o.Print == QLatin1String("axes"))
        PrintAxes(slice, out);
    else if (o.Print == QLatin1String("cells"))
        PrintSliceCells(slice, out);
    else if (o.Print == QLatin1String("plain")) {
        PlaceMeasuresForPrinting(slice);
        PrintSlicePlain(slice, out, o.RepeatHeaders);
    }
    else if (!o.Print.isEmpty())
        slice_flags::Fail(QStringLiteral("unknown --print %1").arg(o.Print));
    return flagged.ScriptErrors.Report(0);
}

} // namespace

const char kUsage[] =
    "usage: qvpivot SLICE [--script FILE] [--language NAME] [--calc 'Caption=Procedure']...\n"
    "               [--print axes|cells|plain] [--no-repeated-headers] [--save-layout FILE.mds]\n"
    "Builds the slice and prints it (--print) or saves it as a layout file (--save-layout).\n"
    "A script that stops with an error, the slice's own or a layout's, makes the exit status 1.\n";

int main(int argc, char **argv)
{
    if (AnswerHelp(argc, argv, QLatin1String(kUsage) + SliceFlagsUsage()))
        return 0;
    QCoreApplication app(argc, argv);
    TProcessObjects processObjects;
    return RunTool("qvpivot", [&] { return Run(Parse(app.arguments())); });
}
