// qvcube's cube-file commands:
//   qvcube save --csv FILE --out CUBE.mdc [--compress none|fastest|default|max] [--now YYYY-MM-DDThh:mm:ss]
//   qvcube info CUBE.mdc
//   qvcube resave IN.mdc OUT.mdc [--compress ...] [--now ...]
//   qvcube append CUBE.mdc FILE --out OUT.mdc [--compress ...] [--now ...]
// --now fixes the clock behind every timestamp written, so files compare byte for byte.
// A save that had to cut texts to the length a cube file holds writes the file all
// the same, says how many it cut on stderr and exits with status 1.

#include "engine/tvxCubeFile.h"
#include "engine/tvxStreams.h"
#include "tools/common/CsvCube.h"
#include "tools/common/ToolFlags.h"
#include "tools/common/ToolMain.h"

#include "platform/rtl/Exception.h"

#include <QFileInfo>
#include <QTextStream>

#include <cstdio>

// One line per cube field, sub-fields after their field: name, type, distinct values.
void PrintFields(QTextStream &out, const TtvxFields *fields)
{
    for (int i = 0; i < fields->Count(); ++i) {
        const TtvxCommonField *f = fields->Items(i);
        out << f->CubeFieldName() << '\t' << tvxDataTypeName(f->DataType()) << '\t' << f->UVCount() << '\n';
        if (f->Fields())
            PrintFields(out, f->Fields());
    }
}

namespace {

struct TOptions {
    TCompressionLevel Level = TCompressionLevel::clMax;
    QStringList Plain; // arguments that are not options
    QString Csv, Out;
};

TOptions Parse(const QStringList &args)
{
    TOptions o;
    auto compress = [&](const QString &v) {
        static const QStringList kNames{QStringLiteral("none"), QStringLiteral("fastest"),
                                       QStringLiteral("default"), QStringLiteral("max")};
        const int k = int(kNames.indexOf(v));
        if (k < 0)
            throw Exception(QStringLiteral("unknown compression \"%1\" (none, fastest, default, max)").arg(v));
        o.Level = TCompressionLevel(k);
    };
    auto plain = [&](const QString &a) {
        if (a.startsWith(QLatin1String("--")))
            throw Exception(QStringLiteral("unknown option %1").arg(a));
        o.Plain << a;
    };
    ReadToolFlags(args, 2,
                  {{"--compress", compress}, {"--now", FlagNow()}, {"--csv", FlagInto(o.Csv)}, {"--out", FlagInto(o.Out)}},
                  {}, plain);
    return o;
}

// Opens a cube file; a file that cannot be read or holds no cube raises.
void OpenCube(TtvxCube &cube, const QString &path)
{
    TFileStream stream(path, fmOpenRead | fmShareDenyWrite);
    cube.LoadFromStream(&stream);
    if (!cube.Active())
        throw Exception(QStringLiteral("\"%1\" is not a cube file").arg(path));
}

// The exit status of a save: 1, with a word on stderr, when texts went in cut.
int ToldCut(int cut, const QString &path)
{
    if (cut == 0)
        return 0;
    std::fprintf(stderr, "qvcube: %d text%s longer than %d bytes cut to fit %s\n", cut, cut == 1 ? "" : "s",
                 MaxStreamTextLength, qPrintable(path));
    return 1;
}

int Save(const TOptions &o)
{
    if (o.Csv.isEmpty() || o.Out.isEmpty() || !o.Plain.isEmpty())
        throw Exception(QStringLiteral("save needs --csv FILE --out CUBE.mdc"));
    TCsvCubeSource source;
    TtvxCube cube;
    source.OpenCube(cube, o.Csv);
    if (!cube.Active())
        throw Exception(QStringLiteral("the cube did not open"));
    cube.SetCubeFileCompressionLevel(o.Level);
    return ToldCut(cube.SaveToFile(o.Out), o.Out);
}

int Info(const TOptions &o)
{
    if (o.Plain.size() != 1)
        throw Exception(QStringLiteral("info needs one cube file"));
    TtvxCube cube;
    OpenCube(cube, o.Plain[0]);
    QTextStream out(stdout);
    PrintFields(out, cube.Fields());
    out << "records " << cube.SourceHolder()->RecordsCount() << '\n';
    return 0;
}

int Resave(const TOptions &o)
{
    if (o.Plain.size() != 2)
        throw Exception(QStringLiteral("resave needs IN.mdc OUT.mdc"));
    TtvxCube cube;
    OpenCube(cube, o.Plain[0]);
    cube.SetCubeFileCompressionLevel(o.Level);
    return ToldCut(cube.SaveToFile(o.Plain[1]), o.Plain[1]);
}

// Adds the records of the cube file FILE to CUBE.mdc through the call of the
// grid's append button and saves the result.
int Append(const TOptions &o)
{
    if (o.Plain.size() != 2 || o.Out.isEmpty() || !o.Csv.isEmpty())
        throw Exception(QStringLiteral("append needs CUBE.mdc FILE --out OUT.mdc"));
    TtvxCube cube;
    OpenCube(cube, o.Plain[0]);
    // The call takes a name with a relative folder from the program's folder;
    // from the shell a relative name means the working folder.
    const QString file = QFileInfo(o.Plain[1]).absoluteFilePath();
    const int before = cube.SourceHolder()->RecordsCount();
    cube.AppendFromFile(file);
    if (!cube.Active() || cube.SourceHolder()->RecordsCount() == before)
        throw Exception(
            QStringLiteral("\"%1\" added no records (a cube file of the same fields is needed)").arg(o.Plain[1]));
    cube.SetCubeFileCompressionLevel(o.Level);
    return ToldCut(cube.SaveToFile(o.Out), o.Out);
}

} // namespace

int QvcubeFileCommand(const QStringList &args)
{
    if (args.size() < 2)
        return -1;
    const QString &command = args[1];
    const struct {
        const char *Name;
        int (*Run)(const TOptions &);
    } commands[] = {{"save", Save}, {"info", Info}, {"resave", Resave}, {"append", Append}};
    for (const auto &c : commands)
        if (command == QLatin1String(c.Name))
            return RunTool("qvcube", [&] { return c.Run(Parse(args)); });
    return -1;
}
