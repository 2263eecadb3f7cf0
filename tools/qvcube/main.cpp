// qvcube: drives the cube engine from the shell.
//   qvcube load --csv FILE   loads a typed CSV into a cube and prints one line
//                            per cube field: name, type, distinct values (null included)

#include "tools/common/CsvCube.h"
#include "tools/common/ToolMain.h"
#include "platform/rtl/ProcessObjects.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

// qvcube_file.cpp: one line per cube field, sub-fields after their field.
void PrintFields(QTextStream &out, const TtvxFields *fields);

namespace {

int Load(const QString &csv)
{
    TCsvCubeSource source;
    TtvxCube cube;
    source.OpenCube(cube, csv);
    if (!cube.Active()) {
        std::fprintf(stderr, "qvcube: the cube did not open\n");
        return 1;
    }
    QTextStream out(stdout);
    PrintFields(out, cube.Fields());
    return 0;
}

} // namespace

// qvcube_file.cpp: save, info, resave and append; -1 when the command is none of them.
int QvcubeFileCommand(const QStringList &args);

const char kUsage[] =
    "usage: qvcube load --csv FILE\n"
    "       qvcube save --csv FILE --out CUBE.mdc [--compress none|fastest|default|max] [--now YYYY-MM-DDThh:mm:ss]\n"
    "       qvcube info CUBE.mdc\n"
    "       qvcube resave IN.mdc OUT.mdc [--compress LEVEL] [--now YYYY-MM-DDThh:mm:ss]\n"
    "       qvcube append CUBE.mdc FILE --out OUT.mdc [--compress LEVEL] [--now YYYY-MM-DDThh:mm:ss]\n"
    "load and info print one line per cube field (name, type, distinct values); info adds the\n"
    "record count. append adds the records of the cube file FILE (of the same fields) to\n"
    "CUBE.mdc as the grid's append button does and saves the result as OUT.mdc. --now fixes\n"
    "the clock behind every timestamp written. A save, resave or append that cuts texts longer\n"
    "than a cube file holds (65535 bytes) writes the file, says how many it cut and exits with\n"
    "status 1.\n";

int main(int argc, char **argv)
{
    if (AnswerHelp(argc, argv, QLatin1String(kUsage)))
        return 0;
    QCoreApplication app(argc, argv);
    TProcessObjects processObjects;
    const QStringList args = app.arguments();
    if (const int rc = QvcubeFileCommand(args); rc >= 0)
        return rc;
    if (args.size() == 4 && args[1] == QLatin1String("load") && args[2] == QLatin1String("--csv"))
        return RunTool("qvcube", [&] { return Load(args[3]); });
    return RefuseUsage(QLatin1String(kUsage));
}
