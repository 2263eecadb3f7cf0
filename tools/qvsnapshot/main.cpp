// qvsnapshot SCENE -o FILE.png | qvsnapshot --list | qvsnapshot slice-grid ... (see SliceGridCommand.cpp)
// Renders a scene of the views offscreen with a fixed style, font and resolution.

#include "tools/qvsnapshot/Scenes.h"
#include "tools/common/SliceFlags.h"
#include "tools/common/ToolMain.h"
#include "app/QuelvaApplication.h"
#include "platform/rtl/ProcessObjects.h"

#include "platform/widgets/QtTranslations.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QPainter>
#include <QStyleFactory>
#include <QTemporaryFile>
#include <QWidget>
#include <cstdio>

// Scenes() keeps the registry as a function-local static, so it is built on first use; the
// TSceneRegistrar objects in other files can register during static initialisation, whatever order
// those files start in.
std::map<QString, SceneFunction> &Scenes()
{
    static std::map<QString, SceneFunction> scenes;
    return scenes;
}

// The widget is shown and pending events are processed so layouts and deferred updates settle
// first. It is then rendered onto a white-filled RGB32 image at its current size, and it stays
// shown afterwards.
QImage RenderWidget(QWidget *w)
{
    w->show();
    QCoreApplication::processEvents();
    QImage img(w->size(), QImage::Format_RGB32);
    img.fill(Qt::white);
    w->render(&img);
    return img;
}

const char kUsage[] =
    "usage: qvsnapshot SCENE -o FILE.png\n"
    "       qvsnapshot --list\n"
    "       qvsnapshot slice-grid SLICE [--scale N] [--select C1,R1,C2,R2] -o FILE.png [--clipboard FILE.txt]\n"
    "       qvsnapshot chart SLICE [--type bar|line|area|point|pie|hbar] [--template T.xml] [--size WxH]\n"
    "                  -o FILE.png [--save-template T.xml]\n"
    "       qvsnapshot main-window [--demo DIR [--module KEY]] [--now YYYY-MM-DDThh:mm:ss] -o FILE.png\n"
    "       qvsnapshot app-window print-preview|designer-window|rights|cube-designer|login|sales-dialog\n"
    "                  |catalogue-picker --demo DIR [--now YYYY-MM-DDThh:mm:ss] -o FILE.png\n"
    "Renders a scene of the views, the real grid or chart of a slice, or the program's main\n"
    "window or one of its windows offscreen on a 1366 x 768 screen into a PNG; --list names\n"
    "the scenes. --now sets the program's clock (the module dialogs' \"today\").\n";

// One 1366 x 768 screen at 96 dpi with a device pixel ratio of 1, so pictures do not depend on the
// host's displays.
const char kScreens[] = R"({"screens": [{"name": "laptop", "x": 0, "y": 0, "width": 1366, "height": 768,
                                          "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})";

int main(int argc, char **argv)
{
    if (AnswerHelp(argc, argv, QLatin1String(kUsage) + SliceFlagsUsage()))
        return 0;
    // Offscreen on a 1366 x 768 screen, the smallest the program's windows must fit.
    QTemporaryFile screens(QDir::tempPath() + QStringLiteral("/qvsnapshot-screen-XXXXXX.json"));
    // A platform the caller set, other than plain offscreen, is left alone. The screen file is
    // declared before the QApplication, so it still exists when the platform reads it.
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if ((platform.isEmpty() || platform == "offscreen") && screens.open()) {
        screens.write(kScreens);
        screens.flush();
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(screens.fileName()));
    } else if (platform.isEmpty()) {
        qputenv("QT_QPA_PLATFORM", "offscreen"); // no screen file: offscreen at its default size
    }
    // This is created only after QT_QPA_PLATFORM is settled, because the platform is read when the
    // application is constructed.
    QApplication app(argc, argv);
    TQuelvaApplication::UseProgramLocale(); // the program's windows read their queries as the program does
    InstallQtSpanishTranslations(app);
    TProcessObjects processObjects;
    // A fixed style and font keep pictures alike from host to host.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 8));

    const QStringList args = app.arguments();
    // Names print in the map's order, sorted by QString comparison.
    if (args.size() == 2 && args[1] == QLatin1String("--list")) {
        for (const auto &s : Scenes())
            std::printf("%s\n", qPrintable(s.first));
        return 0;
    }
    // Subcommands get the whole argument list and parse their own flags.
    if (args.size() >= 2 && args[1] == QLatin1String("main-window"))
        return RunMainWindow(args);
    if (args.size() >= 2 && args[1] == QLatin1String("app-window"))
        return RunAppWindow(args);
    if (args.size() >= 2 && args[1] == QLatin1String("chart"))
        return RunChart(args);
    if (args.size() >= 2 && args[1] == QLatin1String("slice-grid"))
        return RunSliceGrid(args);
    // A scene takes exactly four arguments: program, SCENE, -o and FILE.
    if (args.size() != 4 || args[2] != QLatin1String("-o"))
        return RefuseUsage(QLatin1String(kUsage));
    const auto it = Scenes().find(args[1]);
    if (it == Scenes().end()) {
        std::fprintf(stderr, "qvsnapshot: no scene named %s (see --list)\n", qPrintable(args[1]));
        return 2;
    }
    const QImage img = it->second();
    // A scene that returns a null image, such as the template scene when its design page is
    // missing, also ends with status 1; an unknown scene ends with status 2.
    if (img.isNull() || !img.save(args[3], "PNG")) {
        std::fprintf(stderr, "qvsnapshot: cannot write %s\n", qPrintable(args[3]));
        return 1;
    }
    return 0;
}
