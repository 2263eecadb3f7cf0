// qvpivot: builds a slice from flags and prints it.
//   qvpivot (--csv FILE | --cube FILE) [--rows F1,F2] [--cols F3] [--page F4]
//           [--measures 'Field:agg,...'] [--filter 'Field=v1|v2'] [--hide-single-totals]
//           [--script FILE] [--language NAME] [--calc 'Caption=Procedure']... --print axes|cells|plain
// Every total is shown unless --hide-single-totals keeps the slice's own rule.
// A script that stops with an error makes the exit status 1 (the cells are printed all the same).

#include "tools/qvpivot/qvpivot_cells.h"
#include "tools/qvpivot/qvpivot_script.h"
#include "tools/common/CsvCube.h"

#include "slice/tvxAxisPaths.h"
#include "slice/tvxSlice.h"

#include "engine/tvxCube.h"
#include "engine/tvxCubeFile.h"
#include "engine/tvxDataSource.h"
#include "engine/tvxFilters.h"
#include "platform/data/CsvDataSet.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Stream.h"

#include <QCoreApplication>
#include <QHash>
#include <QSet>
#include <QTextStream>

#include <cstdio>
#include <map>

namespace {

struct Options {
    QString Csv, CubeFile, Print, Script, Language;
    QStringList Rows, Cols, Page, Measures, Filters, Calcs;
    bool HideSingleTotals = false;
};

[[noreturn]] void fail(const QString &AMessage)
{
    throw Exception(AMessage);
}

QStringList splitList(const QString &AText)
{
    QStringList out;
    for (const QString &s : AText.split(QLatin1Char(','), Qt::SkipEmptyParts))
        out << s.trimmed();
    return out;
}

Options parse(const QStringList &args)
{
    Options o;
    for (int i = 1; i < args.size(); ++i) {
        const QString &a = args[i];
        auto value = [&]() -> QString {
            if (i + 1 >= args.size())
                fail(QStringLiteral("%1 needs a value").arg(a));
            return args[++i];
        };
        if (a == QLatin1String("--csv"))
            o.Csv = value();
        else if (a == QLatin1String("--cube"))
            o.CubeFile = value();
        else if (a == QLatin1String("--rows"))
            o.Rows = splitList(value());
        else if (a == QLatin1String("--cols"))
            o.Cols = splitList(value());
        else if (a == QLatin1String("--page"))
            o.Page = splitList(value());
        else if (a == QLatin1String("--measures"))
            o.Measures = splitList(value());
        else if (a == QLatin1String("--filter"))
            o.Filters << value();
        else if (a == QLatin1String("--print"))
            o.Print = value();
        else if (a == QLatin1String("--script"))
            o.Script = value();
        else if (a == QLatin1String("--calc"))
            o.Calcs << value();
        else if (a == QLatin1String("--language"))
            o.Language = ScriptLanguageByName(value());
        else if (a == QLatin1String("--hide-single-totals"))
            o.HideSingleTotals = true;
        else
            fail(QStringLiteral("unknown argument %1").arg(a));
    }
    if (o.Csv.isEmpty() == o.CubeFile.isEmpty())
        fail(QStringLiteral("give one of --csv FILE or --cube FILE"));
    if (o.Print.isEmpty())
        fail(QStringLiteral("--print is missing"));
    return o;
}

TtvxAgrFunc aggregateByName(const QString &AName)
{
    static const std::map<QString, TtvxAgrFunc> names{
        {"sum", af_Sum},          {"count", af_Count},     {"min", af_Min},
        {"max", af_Max},          {"avg", af_Avg},         {"mul", af_Mul},
        {"var", af_Variance},     {"stddev", af_StdDev},   {"vars", af_VarianceS},
        {"stddevs", af_StdDevS},  {"countunique", af_CountOfUnique}, {"first", af_FirstValue},
        {"listunique", af_ListOfUnique}, {"last", af_LastValue}};
    const auto it = names.find(AName.toLower());
    if (it == names.end())
        fail(QStringLiteral("unknown aggregate %1").arg(AName));
    return it->second;
}

TtvxSliceField *field(TtvxSlice &ASlice, const QString &AName)
{
    TtvxSliceField *f = ASlice.GetSliceFieldByName(AName);
    if (!f)
        fail(QStringLiteral("no field %1").arg(AName));
    return f;
}

void buildLayout(TtvxSlice &ASlice, const Options &o)
{
    ASlice.BeginUpdate();
    for (const QString &n : o.Rows)
        ASlice.YAxisContainer()->InsertFieldAtPos(field(ASlice, n), ASlice.YAxisContainer()->Fields()->Count());
    for (const QString &n : o.Cols)
        ASlice.XAxisContainer()->InsertFieldAtPos(field(ASlice, n), ASlice.XAxisContainer()->Fields()->Count());
    for (const QString &n : o.Page)
        ASlice.PageContainer()->AddFilterField(field(ASlice, n));
    for (const QString &m : o.Measures) {
        const int colon = m.lastIndexOf(QLatin1Char(':'));
        const QString name = colon < 0 ? m : m.left(colon);
        const TtvxAgrFunc agg = colon < 0 ? af_Sum : aggregateByName(m.mid(colon + 1));
        ASlice.MeasuresContainer()->AddMeasure(field(ASlice, name), name, agg);
    }
    if (o.HideSingleTotals != ASlice.HideTotalForSingleValue())
        ASlice.SetHideTotalForSingleValue(o.HideSingleTotals);
    ASlice.EndUpdate();

    // Value filters: only the listed captions pass; one filter change for all of them.
    if (o.Filters.isEmpty())
        return;
    TtvxFilterManager *fm = ASlice.FilterManager();
    fm->StartChange();
    for (const QString &filterText : o.Filters) {
        const int eq = filterText.indexOf(QLatin1Char('='));
        if (eq < 0)
            fail(QStringLiteral("a filter reads Field=v1|v2: %1").arg(filterText));
        TtvxSliceField *f = field(ASlice, filterText.left(eq));
        const QStringList values = filterText.mid(eq + 1).split(QLatin1Char('|'));
        const QSet<QString> pass(values.begin(), values.end());
        for (int v = 0; v < f->UVCount(); ++v)
            f->SetUVFilterOf(v, pass.contains(f->GetUVCaption(v)));
    }
    fm->EndChange({chf_ActivedFilterChanged});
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
    TCsvCubeSource source;
    TtvxCube cube;
    TtvxSlice slice;
    slice.SetCube(&cube);
    if (!o.Csv.isEmpty()) {
        source.OpenCube(cube, o.Csv);
    } else {
        tvxRegisterCubeFile();
        TFileStream stream(o.CubeFile, fmOpenRead | fmShareDenyWrite);
        cube.LoadFromStream(&stream);
    }
    if (!cube.Active())
        fail(QStringLiteral("the cube did not open"));
    buildLayout(slice, o);

    QTextStream out(stdout);
    QTextStream err(stderr);
    bool scriptFailed = false;
    if ((!o.Script.isEmpty() || !o.Calcs.isEmpty())
        && !ApplyScriptOptions(slice, {o.Script, o.Language, o.Calcs}, err, scriptFailed))
        return 1;
    if (o.Print == QLatin1String("axes"))
        printAxes(slice, out);
    else if (o.Print == QLatin1String("cells"))
        PrintSliceCells(slice, out);
    else if (o.Print == QLatin1String("plain"))
        PrintSlicePlain(slice, out);
    else
        fail(QStringLiteral("unknown --print %1").arg(o.Print));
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
