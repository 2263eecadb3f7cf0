#pragma once

// The one way the shell tools name a slice:
//   (--csv FILE | --cube FILE) [--rows F1,F2] [--cols F3] [--page F4]
//   [--measures 'Field:agg,...'] [--measures-at cols|rows] [--filter 'Field=v1|v2'] [--hide-single-totals]
//   [--topn 'Field=N[,measure=Caption][,least][,others|filter]']
//   [--group 'Field=Caption:v1|v2'] [--layout FILE.mds]
// --layout builds the slice from a layout file instead of the other flags.
// Every total is shown unless --hide-single-totals keeps the slice's own rule.
// Bad flags raise an Exception with a one-line message.

#include "tools/common/CsvCube.h"
#include "tools/common/ScriptErrorLog.h"
#include "tools/common/ToolFlags.h"

#include "slice/tvxSlice.h"

#include "engine/tvxCube.h"
#include "engine/tvxCubeFile.h"
#include "engine/tvxFilters.h"
#include "engine/tvxGroups.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Stream.h"

#include <QSet>
#include <QStringList>

#include <cstdio>
#include <map>

// The slice flags as a tool's usage lists them, after its own line that names them SLICE.
inline QString SliceFlagsUsage()
{
    return QStringLiteral(
        "SLICE names the slice:\n"
        "  (--csv FILE | --cube FILE) [--rows F1,F2] [--cols F3] [--page F4]\n"
        "  [--measures 'Field:agg,...'] [--measures-at cols|rows] [--filter 'Field=v1|v2']...\n"
        "  [--group 'Field=Caption:v1|v2']... [--topn 'Field=N[,measure=Caption][,least][,others|filter]']\n"
        "  [--hide-single-totals] [--layout FILE.mds]\n"
        "  agg: sum count min max avg mul var stddev vars stddevs countunique first listunique last\n"
        "  --layout builds the slice from a layout file instead of the other flags.\n"
        "  A script of the slice that stops with an error is told once on stderr and makes the\n"
        "  exit status 1.\n");
}

struct TSliceFlags {
    QString Csv, CubeFile;
    QStringList Rows, Cols, Page, Measures, Filters, Groups;
    QString Layout; // a layout file that gives the slice instead of the flags
    QString MeasuresAt;  // the axis whose last level shows the measures; empty: the filter page
    bool HideSingleTotals = false;
    QString TopN; // one top-N rule on an axis field; empty: none
};

namespace slice_flags {

[[noreturn]] inline void Fail(const QString &message)
{
    throw Exception(message);
}

inline QStringList SplitList(const QString &text)
{
    QStringList out;
    for (const QString &s : text.split(QLatin1Char(','), Qt::SkipEmptyParts))
        out << s.trimmed();
    return out;
}

inline TtvxAgrFunc AggregateByName(const QString &name)
{
    static const std::map<QString, TtvxAgrFunc> kNames{
        {"sum", af_Sum},          {"count", af_Count},     {"min", af_Min},
        {"max", af_Max},          {"avg", af_Avg},         {"mul", af_Mul},
        {"var", af_Variance},     {"stddev", af_StdDev},   {"vars", af_VarianceS},
        {"stddevs", af_StdDevS},  {"countunique", af_CountOfUnique}, {"first", af_FirstValue},
        {"listunique", af_ListOfUnique}, {"last", af_LastValue}};
    const auto it = kNames.find(name.toLower());
    if (it == kNames.end())
        Fail(QStringLiteral("unknown aggregate %1").arg(name));
    return it->second;
}

inline TtvxSliceField *Field(TtvxSlice &slice, const QString &name)
{
    TtvxSliceField *f = slice.GetSliceFieldByName(name);
    if (!f)
        Fail(QStringLiteral("no field %1").arg(name));
    return f;
}

} // namespace slice_flags

// Takes the slice flag at args[i] with its value, moving i past it; false when
// args[i] names no slice flag.
namespace slice_flags {
// The value after the flag at args[i], stepping i onto it; a flag at the end fails.
inline QString FlagValue(const QStringList &args, int &i)
{
    if (i + 1 >= args.size())
        Fail(QStringLiteral("%1 needs a value").arg(args[i]));
    return args[++i];
}
} // namespace slice_flags

inline bool TakeSliceFlag(const QStringList &args, int &i, TSliceFlags &o)
{
    const QString &a = args[i];
    auto value = [&] { return slice_flags::FlagValue(args, i); };
    if (a == QLatin1String("--csv"))
        o.Csv = value();
    else if (a == QLatin1String("--cube"))
        o.CubeFile = value();
    else if (a == QLatin1String("--rows"))
        o.Rows = slice_flags::SplitList(value());
    else if (a == QLatin1String("--cols"))
        o.Cols = slice_flags::SplitList(value());
    else if (a == QLatin1String("--page"))
        o.Page = slice_flags::SplitList(value());
    else if (a == QLatin1String("--measures"))
        o.Measures = slice_flags::SplitList(value());
    else if (a == QLatin1String("--measures-at"))
        o.MeasuresAt = value();
    else if (a == QLatin1String("--filter"))
        o.Filters << value();
    else if (a == QLatin1String("--group"))
        o.Groups << value();
    else if (a == QLatin1String("--layout"))
        o.Layout = value();
    else if (a == QLatin1String("--hide-single-totals"))
        o.HideSingleTotals = true;
    else if (a == QLatin1String("--topn"))
        o.TopN = value();
    else
        return false;
    return true;
}

// Reads a tool's command line from first on: the slice flags, then the tool's own flags.
inline void ReadSliceToolFlags(const QStringList &args, int first, TSliceFlags &slice,
                               const std::vector<TToolFlag> &flags)
{
    ReadToolFlags(args, first, flags, [&](int &i) { return TakeSliceFlag(args, i, slice); });
}

inline void CheckSliceFlags(const TSliceFlags &o)
{
    if (o.Csv.isEmpty() == o.CubeFile.isEmpty())
        slice_flags::Fail(QStringLiteral("give one of --csv FILE or --cube FILE"));
    if (!o.MeasuresAt.isEmpty() && o.MeasuresAt != QLatin1String("cols") && o.MeasuresAt != QLatin1String("rows"))
        slice_flags::Fail(QStringLiteral("--measures-at takes cols or rows"));
}

// Opens the cube the flags name, raising when it does not open.
inline void OpenFlagCube(const TSliceFlags &o, TCsvCubeSource &source, TtvxCube &cube)
{
    if (!o.Csv.isEmpty()) {
        source.OpenCube(cube, o.Csv);
    } else {
        TFileStream stream(o.CubeFile, fmOpenRead | fmShareDenyWrite);
        cube.LoadFromStream(&stream);
    }
    if (!cube.Active())
        slice_flags::Fail(QStringLiteral("the cube did not open"));
}

// Puts the rule 'Field=N[,measure=Caption][,least][,others|filter]' on an axis field: the N
// members with the most of the measure (the first one unless named) within each parent, the rest
// folded into Other (the default, and with "others") or left out of the slice ("filter").
inline void ApplyFlagTopN(TtvxSlice &slice, const QString &text)
{
    const QStringList parts = text.split(QLatin1Char(','));
    const int eq = parts[0].indexOf(QLatin1Char('='));
    bool ok = eq > 0;
    const int n = ok ? parts[0].mid(eq + 1).trimmed().toInt(&ok) : 0;
    if (!ok || n < 0)
        slice_flags::Fail(
            QStringLiteral("--topn reads Field=N[,measure=Caption][,least][,others|filter]: %1").arg(text));
    const QString name = parts[0].left(eq).trimmed();
    TtvxAxisField *field = nullptr;
    for (TtvxAxisContainer *axis : {slice.XAxisContainer(), slice.YAxisContainer()})
        for (int i = 0; i < axis->Fields()->Count() && !field; ++i)
            if (axis->Fields()->GetItem(i)->Name() == name)
                field = axis->Fields()->GetItem(i);
    if (!field)
        slice_flags::Fail(QStringLiteral("--topn: %1 is no field of the rows or columns").arg(name));
    TtvxMeasuresContainer *mc = slice.MeasuresContainer();
    TtvxMeasureField *measure = mc->Count() > 0 ? mc->GetMeasure(0) : nullptr;
    TtvxTopType type = ttMax;
    bool others = true;
    for (int k = 1; k < parts.size(); ++k) {
        const QString option = parts[k].trimmed();
        if (option.startsWith(QLatin1String("measure="))) {
            const QString caption = option.mid(8);
            measure = nullptr;
            for (int m = 0; m < mc->Count() && !measure; ++m)
                if (mc->GetMeasure(m)->Caption() == caption)
                    measure = mc->GetMeasure(m);
            if (!measure)
                slice_flags::Fail(QStringLiteral("--topn: no measure %1").arg(caption));
        } else if (option == QLatin1String("least")) {
            type = ttMin;
        } else if (option == QLatin1String("others") || option == QLatin1String("filter")) {
            others = option == QLatin1String("others");
        } else {
            slice_flags::Fail(QStringLiteral("--topn: unknown option %1").arg(option));
        }
    }
    if (!measure)
        slice_flags::Fail(QStringLiteral("--topn needs a measure"));
    slice.TopNs()->SetTopN(field, measure, others, n, type);
}

// --group 'Field=Caption:v1|v2': a group of the cube field holding the values of those captions.
inline void AddFlagGroups(TtvxSlice &slice, const TSliceFlags &o)
{
    for (const QString &g : o.Groups) {
        const int eq = g.indexOf(QLatin1Char('='));
        const int colon = g.indexOf(QLatin1Char(':'), eq + 1);
        if (eq < 0 || colon < 0)
            slice_flags::Fail(QStringLiteral("a group reads Field=Caption:v1|v2: %1").arg(g));
        TtvxSliceField *f = slice_flags::Field(slice, g.left(eq));
        f->SetCanGroup(true);
        TtvxCommonGroupManager *groups = f->GroupManager();
        if (!groups)
            slice_flags::Fail(QStringLiteral("field %1 cannot group").arg(g.left(eq)));
        const int group = groups->CreateGroup(g.mid(eq + 1, colon - eq - 1))->Index;
        const QStringList members = g.mid(colon + 1).split(QLatin1Char('|'));
        for (int v = 0; v < f->UVCount(); ++v)
            if (members.contains(f->GetUVCaption(v)))
                groups->AddUVInGroup(v, group);
    }
}

// Puts the measures after the last field of the axis --measures-at names ("cols" or "rows").
inline void PlaceFlagMeasures(TtvxSlice &slice, const QString &axisName)
{
    TtvxAxisContainer *axis = axisName == QLatin1String("cols") ? slice.XAxisContainer() : slice.YAxisContainer();
    axis->InsertMeasuresFieldAtPos(axis->Fields()->Count());
}

// A slice printed as the grid shows it: measures left on the filter page show no values
// there, so they go after the column fields, as --measures-at cols puts them.
inline void PlaceMeasuresForPrinting(TtvxSlice &slice)
{
    const TtvxMeasuresContainer *mc = slice.MeasuresContainer();
    if (mc->Count() > 0 && !mc->InAxis())
        PlaceFlagMeasures(slice, QStringLiteral("cols"));
}

// Places the fields and measures and applies the value filters and the top-N rule.
inline void BuildFlagLayout(TtvxSlice &slice, const TSliceFlags &o)
{
    using slice_flags::Field;
    AddFlagGroups(slice, o);
    slice.BeginUpdate();
    for (const QString &n : o.Rows)
        slice.YAxisContainer()->InsertFieldAtPos(Field(slice, n), slice.YAxisContainer()->Fields()->Count());
    for (const QString &n : o.Cols)
        slice.XAxisContainer()->InsertFieldAtPos(Field(slice, n), slice.XAxisContainer()->Fields()->Count());
    for (const QString &n : o.Page)
        slice.PageContainer()->AddFilterField(Field(slice, n));
    for (const QString &m : o.Measures) {
        const int colon = m.lastIndexOf(QLatin1Char(':'));
        const QString name = colon < 0 ? m : m.left(colon);
        const TtvxAgrFunc agg = colon < 0 ? af_Sum : slice_flags::AggregateByName(m.mid(colon + 1));
        slice.MeasuresContainer()->AddMeasure(Field(slice, name), name, agg);
    }
    if (!o.MeasuresAt.isEmpty())
        PlaceFlagMeasures(slice, o.MeasuresAt);
    if (o.HideSingleTotals != slice.HideTotalForSingleValue())
        slice.SetHideTotalForSingleValue(o.HideSingleTotals);
    slice.EndUpdate();

    if (!o.TopN.isEmpty())
        ApplyFlagTopN(slice, o.TopN);
    // Value filters: only the listed captions pass; one filter change for all of them.
    if (o.Filters.isEmpty())
        return;
    TtvxFilterManager *fm = slice.FilterManager();
    fm->StartChange();
    for (const QString &filterText : o.Filters) {
        const int eq = filterText.indexOf(QLatin1Char('='));
        if (eq < 0)
            slice_flags::Fail(QStringLiteral("a filter reads Field=v1|v2: %1").arg(filterText));
        TtvxSliceField *f = Field(slice, filterText.left(eq));
        const QStringList values = filterText.mid(eq + 1).split(QLatin1Char('|'));
        const QSet<QString> pass(values.begin(), values.end());
        for (int v = 0; v < f->UVCount(); ++v)
            f->SetUVFilterOf(v, pass.contains(f->GetUVCaption(v)));
    }
    fm->EndChange({chf_ActivedFilterChanged});
}

// Lays the slice out from --layout when given, else from the other flags.
inline void LayOutFlagSlice(TtvxSlice &slice, const TSliceFlags &o)
{
    if (o.Layout.isEmpty())
        BuildFlagLayout(slice, o);
    else if (!slice.LoadFromFile(o.Layout))
        slice_flags::Fail(QStringLiteral("%1 is not a layout").arg(o.Layout));
}

// The cube and slice the flags name, opened and laid out; members in the order
// they must outlive each other.
struct TFlagSlice {
    TCsvCubeSource Source;
    TtvxCube Cube;
    TScriptErrorLog ScriptErrors; // of every computation, a layout's own included
    TtvxSlice Slice;

    explicit TFlagSlice(const TSliceFlags &o)
    {
        // What a layout leaves out (a measure whose field the cube lacks) goes to stderr.
        Slice.OnLayoutWarning = [](TtvxSlice *, const QString &message) {
            std::fprintf(stderr, "%s\n", qPrintable(message));
        };
        ScriptErrors.Attach(Slice);
        Slice.SetCube(&Cube);
        OpenFlagCube(o, Source, Cube);
        LayOutFlagSlice(Slice, o);
    }
};
