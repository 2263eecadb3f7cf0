// qvsnapshot main-window [--demo DIR [--module KEY]] [--now YYYY-MM-DDThh:mm:ss] -o FILE.png
// Renders the program's main window offscreen. With --demo (a folder made by
// demo/make-demo) the program runs on it: with --module it logs in as SYSDBA
// on the connection "Demo", picks the first company, runs the module over the
// last two years (up to today, or the day --now gives) and opens the first
// layout of the module's folder.

#include "tools/qvsnapshot/DemoRun.h"
#include "tools/qvsnapshot/Scenes.h"
#include "tools/common/ToolFlags.h"

#include "app/AppServices.h"
#include "app/CompanyPicker.h"
#include "app/CubeCommands.h"
#include "app/LoginForm.h"
#include "app/MainWindow.h"
#include "app/ModuleDialog.h"
#include "app/ScriptedUiPort.h"

#include "platform/firebird/FbClient.h"
#include "platform/firebird/FbSanitizerDefaults.h"
#include "platform/rtl/Files.h"

#include <QDir>

#include <cstdio>

namespace {

struct TOptions {
    QString Demo, Module, Output;
};

bool Parse(const QStringList &args, TOptions &o)
{
    try {
        ReadToolFlags(args, 2,
                      {{"--demo", FlagInto(o.Demo)}, {"--module", FlagInto(o.Module)}, {"-o", FlagInto(o.Output)},
                       {"--now", FlagNow()}});
    } catch (const Exception &) {
        return false; // the caller shows the usage
    }
    return !o.Output.isEmpty() && (o.Module.isEmpty() || !o.Demo.isEmpty());
}

const TModuleDefinition *FindModule(const QString &key)
{
    for (const TModuleDefinition &m : ModuleDefinitions())
        if (m.Key == key)
            return &m;
    return nullptr;
}

const TCubeCommand *CommandOf(const TModuleDefinition &module)
{
    for (const TCubeCommand &c : CubeCommands())
        if (c.Dialog == module.FormName)
            return &c;
    return nullptr;
}

} // namespace

void ScriptDemoLogin(TScriptedUiPort &ui)
{
    ui.OnForm<TfmConfigConexion>(QStringLiteral("fmConfigConexion"), [&ui](TfmConfigConexion &login) {
        login.EditUsuario = QStringLiteral("SYSDBA");
        login.ComBoxConexion = QStringLiteral("Demo");
        login.EditContrasenia = QStringLiteral("masterkey");
        ui.Press([&] { login.btnAceptarClick(); });
    });
    ui.OnForm<TfmEmpresas>(QStringLiteral("fmEmpresas"), [&ui](TfmEmpresas &picker) {
        ui.Press([&] { picker.btnAceptarClick(); });
    });
}

bool RunDemoModule(TScriptedUiPort &ui, TAppServices &app, const QString &key)
{
    const TModuleDefinition *module = FindModule(key);
    const TCubeCommand *command = module ? CommandOf(*module) : nullptr;
    if (!command) {
        std::fprintf(stderr, "qvsnapshot: no module %s\n", qPrintable(key));
        return false;
    }
    // The answers of a first-time user who runs the module over the last two years.
    ScriptDemoLogin(ui);
    ui.OnForm<TModuleDialog>(module->FormName, [&ui](TModuleDialog &dialog) {
        dialog.dbFechaIni = dialog.dbFechaIni.addYears(-2);
        ui.Press([&] { dialog.BitBtn2Click(); });
    });
    const QString layoutFolder = ProgramFolder() + command->LayoutFolder;
    const QStringList layouts = QDir(layoutFolder).entryList({QStringLiteral("*.mds")}, QDir::Files, QDir::Name);
    ui.Files.push_back(layouts.isEmpty() ? QString() : QDir(layoutFolder).filePath(layouts.first()));
    app.Commands().Click(command->Handler);
    return true;
}

namespace {

int Render(const TOptions &o)
{
    TScriptedUiPort ui;
    TAppServices app(ui);
    TMainWindow window(app);
    window.resize(1124, 730);
    if (!o.Module.isEmpty() && !RunDemoModule(ui, app, o.Module))
        return 2;
    for (const TShownMessage &m : ui.Messages)
        std::fprintf(stderr, "qvsnapshot: the program said: %s\n", qPrintable(m.Text));
    if (!o.Module.isEmpty() && !app.State().tvCube1.Active()) {
        std::fprintf(stderr, "qvsnapshot: the module did not fill the cube\n");
        return 1;
    }
    const QImage img = RenderWidget(&window);
    if (img.isNull() || !img.save(o.Output, "PNG")) {
        std::fprintf(stderr, "qvsnapshot: cannot write %s\n", qPrintable(o.Output));
        return 1;
    }
    return 0;
}

} // namespace

int RunMainWindow(const QStringList &args)
{
    TOptions o;
    if (!Parse(args, o)) {
        std::fprintf(stderr, "usage: qvsnapshot main-window [--demo DIR [--module KEY]] [--now YYYY-MM-DDThh:mm:ss] -o FILE.png\n");
        return 2;
    }
    if (!o.Demo.isEmpty())
        qputenv("QUELVA_HOME", QDir(o.Demo).filePath(QStringLiteral("home")).toUtf8());
    const int result = Render(o);
    // The window and its connections are closed: the Firebird client stops
    // before the tool ends, so none of its threads is still ending at exit.
    FbClient::Shutdown();
    return result;
}

// In the sanitizer builds: what loading the Firebird client needs of them.
QUELVA_FB_SANITIZER_DEFAULTS()
