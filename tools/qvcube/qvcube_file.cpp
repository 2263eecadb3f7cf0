// qvcube's cube-file commands:
//   qvcube save --csv FILE --out CUBE.mdc [--compress none|fastest|default|max] [--now YYYY-MM-DDThh:mm:ss]
//   qvcube info CUBE.mdc
//   qvcube resave IN.mdc OUT.mdc [--compress ...] [--now ...]
// --now fixes the clock behind every timestamp written, so files compare byte for byte.

#include "engine/tvxCubeFile.h"
#include "tools/common/CsvCube.h"
#include "tools/common/ToolFlags.h"
#include "tools/common/ToolMain.h"

#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"

#include <QDateTime>
#include <QTextStream>

#include <cstdio>

// One line per cube field, sub-fields after their field: name, type, distinct values.
void printFields(QTextStream &out, const TtvxFields *AFields)
{
    for (int i = 0; i < AFields->Count(); ++i) {
        const TtvxCommonField *f = AFields->Items(i);
        out << f->CubeFieldName() << '\t' << tvxDataTypeName(f->DataType()) << '\t' << f->UVCount() << '\n';
        if (f->Fields())
            printFields(out, f->Fields());
    }
}

namespace {

struct Options {
    TCompressionLevel Level = TCompressionLevel::clMax;
    QStringList Plain; // arguments that are not options
    QString Csv, Out;
};

Options parse(const QStringList &args)
{
    Options o;
    auto compress = [&](const QString &v) {
        static const QStringList names{QStringLiteral("none"), QStringLiteral("fastest"),
                                       QStringLiteral("default"), QStringLiteral("max")};
        const int k = int(names.indexOf(v));
        if (k < 0)
            throw Exception(QStringLiteral("unknown compression \"%1\" (none, fastest, default, max)").arg(v));
        o.Level = TCompressionLevel(k);
    };
    auto now = [](const QString &v) {
        const QDateTime dt = QDateTime::fromString(v, Qt::ISODate);
        if (!dt.isValid())
            throw Exception(QStringLiteral("bad --now \"%1\" (YYYY-MM-DDThh:mm:ss)").arg(v));
        const QDate d = dt.date();
        const QTime t = dt.time();
        SetFixedNow(EncodeDate(d.year(), d.month(), d.day()) + EncodeTime(t.hour(), t.minute(), t.second(), 0));
    };
    auto plain = [&](const QString &a) {
        if (a.startsWith(QLatin1String("--")))
            throw Exception(QStringLiteral("unknown option %1").arg(a));
        o.Plain << a;
    };
    ReadToolFlags(args, 2,
                  {{"--compress", compress}, {"--now", now}, {"--csv", FlagInto(o.Csv)}, {"--out", FlagInto(o.Out)}},
                  {}, plain);
    return o;
}

// Opens a cube file; a file that cannot be read or holds no cube raises.
void openCube(TtvxCube &ACube, const QString &APath)
{
    TFileStream stream(APath, fmOpenRead | fmShareDenyWrite);
    ACube.LoadFromStream(&stream);
    if (!ACube.Active())
        throw Exception(QStringLiteral("\"%1\" is not a cube file").arg(APath));
}

int save(const Options &o)
{
    if (o.Csv.isEmpty() || o.Out.isEmpty() || !o.Plain.isEmpty())
        throw Exception(QStringLiteral("save needs --csv FILE --out CUBE.mdc"));
    TCsvCubeSource source;
    TtvxCube cube;
    source.OpenCube(cube, o.Csv);
    if (!cube.Active())
        throw Exception(QStringLiteral("the cube did not open"));
    cube.SetCubeFileCompressionLevel(o.Level);
    cube.SaveToFile(o.Out);
    return 0;
}

int info(const Options &o)
{
    if (o.Plain.size() != 1)
        throw Exception(QStringLiteral("info needs one cube file"));
    TtvxCube cube;
    openCube(cube, o.Plain[0]);
    QTextStream out(stdout);
    printFields(out, cube.Fields());
    out << "records " << cube.SourceHolder()->RecordsCount() << '\n';
    return 0;
}

int resave(const Options &o)
{
    if (o.Plain.size() != 2)
        throw Exception(QStringLiteral("resave needs IN.mdc OUT.mdc"));
    TtvxCube cube;
    openCube(cube, o.Plain[0]);
    cube.SetCubeFileCompressionLevel(o.Level);
    cube.SaveToFile(o.Plain[1]);
    return 0;
}

} // namespace

int qvcubeFileCommand(const QStringList &args)
{
    if (args.size() < 2)
        return -1;
    const QString &command = args[1];
    if (command != QLatin1String("save") && command != QLatin1String("info") && command != QLatin1String("resave"))
        return -1;
    return RunTool("qvcube", [&] {
        const Options o = parse(args);
        if (command == QLatin1String("save"))
            return save(o);
        if (command == QLatin1String("info"))
            return info(o);
        return resave(o);
    });
}
