// qvpivot: builds a slice from flags and prints it.
//   qvpivot (--csv FILE | --cube FILE) [--rows F1,F2] [--cols F3] [--page F4]
//           [--measures 'Field:agg,...'] [--filter 'Field=v1|v2'] [--hide-single-totals]
//           [--topn 'Field=N[,measure=Caption][,least][,others|filter]']
//           [--script FILE] [--language NAME] [--calc 'Caption=Procedure']... --print axes|cells|plain
//           [--no-repeated-headers] [--save-layout FILE.mds]
// --save-layout writes the slice, once built, as a layout file (groups and filters included).
// Every total is shown unless --hide-single-totals keeps the slice's own rule.
// A script that stops with an error makes the exit status 1 (the cells are printed all the same).

#include "tools/qvpivot/qvpivot_cells.h"
#include "tools/qvpivot/qvpivot_script.h"
#include "tools/common/SliceFlags.h"

#include "slice/tvxAxisPaths.h"
#include "slice/tvxSlice.h"

#include "platform/rtl/Exception.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

namespace {

struct Options {
    TSliceFlags Slice;
    QString Print, Script, Language, SaveLayout;
    QStringList Calcs;
    bool RepeatHeaders = true;
};

Options parse(const QStringList &args)
{
    Options o;
    for (int i = 1; i < args.size(); ++i) {
        if (TakeSliceFlag(args, i, o.Slice))
            continue;
        const QString &a = args[i];
        auto value = [&] { return slice_flags::FlagValue(args, i); };
        if (a == QLatin1String("--print"))
            o.Print = value();
        else if (a == QLatin1String("--script"))
            o.Script = value();
        else if (a == QLatin1String("--language"))
            o.Language = ScriptLanguageByName(value());
        else if (a == QLatin1String("--calc"))
            o.Calcs << value();
        else if (a == QLatin1String("--save-layout"))
            o.SaveLayout = value();
        else if (a == QLatin1String("--no-repeated-headers"))
            o.RepeatHeaders = false;
        else
            slice_flags::Fail(QStringLiteral("unknown argument %1").arg(a));
    }
    CheckSliceFlags(o.Slice);
    if (o.Print.isEmpty() && o.SaveLayout.isEmpty())
        slice_flags::Fail(QStringLiteral("--print is missing"));
    return o;
}

void printAxes(TtvxSlice &ASlice, QTextStream &out)
{
    for (const auto &[name, axis] : {std::pair{QStringLiteral("rows"), ASlice.YAxisContainer()},
                                     std::pair{QStringLiteral("cols"), ASlice.XAxisContainer()}})
        for (const QString &line : AxisVisibleLines(axis))
            out << name << '\t' << line << '\n';
}

int run(const Options &o)
{
    TFlagSlice flagged(o.Slice);
    TtvxSlice &slice = flagged.Slice;

    QTextStream out(stdout);
    QTextStream err(stderr);
    bool scriptFailed = false;
    if ((!o.Script.isEmpty() || !o.Calcs.isEmpty())
        && !ApplyScriptOptions(slice, {o.Script, o.Language, o.Calcs}, err, scriptFailed))
        return 1;
    if (!o.SaveLayout.isEmpty())
        slice.SaveToFile(o.SaveLayout, {tvxiss_Groups, tvxiss_Filters, tvxiss_Charts});
    if (o.Print == QLatin1String("axes"))
        printAxes(slice, out);
    else if (o.Print == QLatin1String("cells"))
        PrintSliceCells(slice, out);
    else if (o.Print == QLatin1String("plain"))
        PrintSlicePlain(slice, out, o.RepeatHeaders);
    else if (!o.Print.isEmpty())
        slice_flags::Fail(QStringLiteral("unknown --print %1").arg(o.Print));
    return scriptFailed ? 1 : 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    try {
        return run(parse(app.arguments()));
    } catch (const Exception &e) {
        std::fprintf(stderr, "qvpivot: %s\n", qPrintable(e.Message));
        return 1;
    }
}
