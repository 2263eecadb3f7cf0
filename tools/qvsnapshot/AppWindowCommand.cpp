// qvsnapshot app-window NAME --demo DIR [--now YYYY-MM-DDThh:mm:ss] -o FILE.png
// Renders one window of the program as it opens on a 1366 x 768 screen, with
// the program running on a demo folder (demo/make-demo): the print preview of
// the grid after the sales module, the report designer opened from it, the
// rights of the ERP's users, the custom-cube designer on a new cube, the login,
// the sales module's dialog or the catalogue picker. Fails when the window, with
// its title bar, does not fit the screen.

#include "tools/qvsnapshot/DemoRun.h"
#include "tools/qvsnapshot/Scenes.h"
#include "tools/common/ToolFlags.h"

#include "custom/CubosPer.h"
#include "custom/CustomCubes.h"

#include "app/AppServices.h"
#include "app/FormView.h"
#include "app/MainWindow.h"
#include "app/ScriptedUiPort.h"

#include "platform/firebird/FbClient.h"
#include "platform/widgets/Dialogs.h"

#include <QDir>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>

#include <cstdio>

namespace {

struct TWindowScene {
    const char *Name;
    const char *Module;  // run first, when not empty
    const char *Command; // the menu or tool button that opens the window
    const char *Form;    // the window rendered
    const char *Button = nullptr; // pressed in that window: the window it opens is rendered instead
};

const TWindowScene kWindows[] = {
    {"print-preview", "110", "ToolButton1Click", "rpxPreview"},
    {"designer-window", "110", "ToolButton1Click", "rpxPreview", "Editar..."},
    {"rights", "", "PermisosaUsuarios1Click", "fmPermUsuarios"},
    {"cube-designer", "", "DiseodeCubos1Click", "fmCubosDis"},
    {"login", "", "ConectarseaMicrosip1Click", "fmConfigConexion"},
    {"sales-dialog", "", "Cubo11Click", "fmVentas1"},
    {"catalogue-picker", "", "ConectarseaMSSQL1Click", "fmConexionCat"},
};

// Renders the window of a form as the program shows it, then closes it; with a
// button, the window that the button opens from it.
void RenderForm(TScriptedUiPort &ui, TAppForm &form, QImage &image, const char *button = nullptr)
{
    std::unique_ptr<TFormView> view = CreateFormView(form, ui, nullptr);
    if (!view)
        return;
    bool pressed = false;
    SetModalHook([&image, &pressed, button](QDialog *dialog) {
        if (button && !pressed) {
            pressed = true;
            for (QPushButton *b : dialog->findChildren<QPushButton *>())
                if (b->text() == QLatin1String(button)) {
                    b->click();
                    break;
                }
            return int(QDialog::Rejected);
        }
        image = RenderWidget(dialog);
        const QRect free = QGuiApplication::primaryScreen()->availableGeometry();
        std::fprintf(stderr, "qvsnapshot: %s opens at %dx%d on a %dx%d screen\n", qPrintable(dialog->objectName()),
                     dialog->width(), dialog->height(), free.width(), free.height());
        return int(QDialog::Rejected);
    });
    view->Run();
    SetModalHook(nullptr);
}

int Render(const TWindowScene &scene, const QString &output)
{
    TScriptedUiPort ui;
    TAppServices app(ui);
    InstallCustomCubes(app.State(), app.Forms(), app.Cubes(), app.Commands());
    // The main window: its grid and chart are what the print commands print.
    TMainWindow window(app);
    window.resize(1124, 730);
    if (*scene.Module && !RunDemoModule(ui, app, QString::fromLatin1(scene.Module)))
        return 2;
    // A module's run has logged in already; the login window itself is the scene to show.
    if (!*scene.Module && qstrcmp(scene.Form, "fmConfigConexion") != 0)
        ScriptDemoLogin(ui);
    // The designer opens from the list of custom cubes, on a new cube.
    ui.OnForm<TfmCubosPer>(QStringLiteral("fmCubosPer"), [&ui](TfmCubosPer &list) {
        ui.Press([&] { list.tbNuevoClick(); });
    });
    QImage image;
    ui.OnForm<TAppForm>(QString::fromLatin1(scene.Form),
                        [&](TAppForm &form) { RenderForm(ui, form, image, scene.Button); });
    app.Commands().Click(QString::fromLatin1(scene.Command));
    for (const TShownMessage &m : ui.Messages)
        std::fprintf(stderr, "qvsnapshot: the program said: %s\n", qPrintable(m.Text));
    if (image.isNull()) {
        std::fprintf(stderr, "qvsnapshot: the window %s did not open\n", scene.Form);
        return 1;
    }
    if (!image.save(output, "PNG")) {
        std::fprintf(stderr, "qvsnapshot: cannot write %s\n", qPrintable(output));
        return 1;
    }
    // The window and its title bar on the screen's free area.
    const QRect free = QGuiApplication::primaryScreen()->availableGeometry();
    if (image.width() > free.width() || image.height() + 30 > free.height()) {
        std::fprintf(stderr, "qvsnapshot: the window %s does not fit the screen\n", scene.Form);
        return 1;
    }
    return 0;
}

// The password prompt of the catalogue of connections: its question in a
// label, its title whole. It needs no demo.
QImage PasswordPromptScene()
{
    TScriptedUiPort ui;
    TAppServices app(ui);
    QImage image;
    if (TAppForm *prompt = app.Forms().FindForm(QStringLiteral("fmPasswd")))
        RenderForm(ui, *prompt, image);
    return image;
}

TSceneRegistrar passwordPrompt("password-prompt", PasswordPromptScene);

} // namespace

int RunAppWindow(const QStringList &args)
{
    QString demo, output;
    const TWindowScene *scene = nullptr;
    for (const TWindowScene &w : kWindows)
        if (args.size() > 2 && args[2] == QLatin1String(w.Name))
            scene = &w;
    try {
        ReadToolFlags(args, 3, {{"--demo", FlagInto(demo)}, {"-o", FlagInto(output)}, {"--now", FlagNow()}});
    } catch (const Exception &) {
        scene = nullptr;
    }
    if (!scene || demo.isEmpty() || output.isEmpty()) {
        std::fprintf(stderr, "usage: qvsnapshot app-window print-preview|designer-window|rights|cube-designer|login|sales-dialog|catalogue-picker --demo DIR [--now YYYY-MM-DDThh:mm:ss] -o FILE.png\n");
        return 2;
    }
    qputenv("QUELVA_HOME", QDir(demo).filePath(QStringLiteral("home")).toUtf8());
    const int result = Render(*scene, output);
    // The program's connections are closed: the Firebird client stops before
    // the tool ends, so none of its threads is still ending at exit.
    FbClient::Shutdown();
    return result;
}
