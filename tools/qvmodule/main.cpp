// qvmodule: runs an analysis module on a demo folder through the program's
// own code (its command, dialog, query and cube) and prints what the cube holds.
//   qvmodule --demo DIR --module N [--company NAME] [--param NAME=VALUE]...
//            [--rows F1,F2] [--cols F3] [--measures 'Field:agg,...'] [--filter 'Field=v1|v2']
//            [--layout FILE.mds] [--now YYYY-MM-DDThh:mm:ss] --print fields|count|cells
// DIR is what demo/make-demo built. The dialog keeps its defaults (today, or
// the day --now gives; the first item of each option group) unless --param
// gives a date (yyyy-MM-dd) or an option's value ("TIPO_VENTA=B"). The
// marketing modules run on DIR/datos/VELMO_MARKETING.fdb, the others on the
// company (EMPRESA_DEMO unless --company names another). --print cells prints the slice as
// qvpivot --print cells does, laid out by the flags or by a layout file (--layout).

#include "tools/common/SliceFlags.h"
#include "tools/common/ToolMain.h"
#include "tools/qvpivot/qvpivot_cells.h"

#include "app/AppServices.h"
#include "app/CubeCommands.h"
#include "app/ModuleDialog.h"
#include "app/ScriptedUiPort.h"

#include "engine/tvxDataTypes.h"
#include "platform/firebird/FbClient.h"
#include "platform/rtl/CNumberFormat.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/ProcessObjects.h"

#include <QApplication>
#include <QDir>
#include <QTextStream>

#include <cstdio>

namespace {

struct TOptions {
    QString Demo, Module, Company = QStringLiteral("EMPRESA_DEMO"), Print;
    QStringList Params;
    TSliceFlags Slice;
};

TOptions Parse(const QStringList &args)
{
    TOptions o;
    ReadSliceToolFlags(args, 1, o.Slice,
                       {{"--demo", FlagInto(o.Demo)},
                        {"--module", FlagInto(o.Module)},
                        {"--company", FlagInto(o.Company)},
                        {"--param", FlagAppend(o.Params)},
                        {"--print", FlagInto(o.Print)},
                        {"--now", FlagNow()}});
    if (o.Demo.isEmpty() || o.Module.isEmpty() || o.Print.isEmpty())
        slice_flags::Fail(QStringLiteral("give --demo DIR, --module N and --print fields|count|cells"));
    if (!o.Slice.Csv.isEmpty() || !o.Slice.CubeFile.isEmpty())
        slice_flags::Fail(QStringLiteral("the cube comes from the module, not from --csv or --cube"));
    return o;
}

// Sets one --param on the dialog: a date picker or an option group.
void SetParam(TModuleDialog &dialog, const QString &pair)
{
    const qsizetype eq = pair.indexOf(QLatin1Char('='));
    const QString name = pair.left(eq), value = pair.mid(eq + 1);
    const TModuleDefinition &def = dialog.Definition();
    if (eq > 0 && (name == def.DateFromParam || name == def.DateToParam)) {
        const QDate date = QDate::fromString(value, Qt::ISODate);
        if (!date.isValid())
            slice_flags::Fail(QStringLiteral("%1 takes a date as yyyy-MM-dd").arg(name));
        (name == def.DateFromParam ? dialog.dbFechaIni : dialog.dbFechaFin) = QDateTime(date, QTime(0, 0));
        return;
    }
    for (size_t i = 0; eq > 0 && i < def.Options.size(); ++i) {
        if (def.Options[i].Param != name)
            continue;
        const qsizetype item = def.Options[i].Values.indexOf(value);
        if (item < 0)
            slice_flags::Fail(QStringLiteral("%1 takes one of %2").arg(name, def.Options[i].Values.join(QLatin1Char(' '))));
        dialog.OptionIndex[i] = int(item);
        return;
    }
    slice_flags::Fail(QStringLiteral("module %1 has no parameter %2").arg(def.Key, pair));
}

void OpenDatabase(TFbDatabase &db, const QString &file)
{
    if (!QFileInfo::exists(file))
        slice_flags::Fail(QStringLiteral("no database %1").arg(file));
    db.DatabaseName = file;
    db.SetLoginParams(QStringLiteral("SYSDBA"), QStringLiteral("masterkey"));
    db.Open();
}

// Runs the module's command as a user would with its dialog answered; the
// first message the program shows ends the run as an error.
void RunModule(TAppServices &app, TScriptedUiPort &ui, const TOptions &o)
{
    const TModuleDefinition *def = FindModuleDefinition(o.Module);
    if (!def)
        slice_flags::Fail(QStringLiteral("no module %1").arg(o.Module));
    const bool marketing = o.Module >= QLatin1String("149");
    const QString datos = QDir(o.Demo).filePath(QStringLiteral("datos")) + QLatin1Char('/');
    OpenDatabase(app.State().IBDatabase1, datos + o.Company + QStringLiteral(".fdb"));
    OpenDatabase(app.State().IBDatabase2, marketing ? datos + QStringLiteral("VELMO_MARKETING.fdb")
                                                    : datos + o.Company + QStringLiteral(".fdb"));
    app.State().trTrans2.SetActive(true);
    app.State().TIPO_CONN = marketing ? QStringLiteral("CAT") : QStringLiteral("MSP");
    app.State().G_NomUsuario = QStringLiteral("SYSDBA");
    app.Connections().Conectar_a_Base_Cat = [] { return true; };

    ui.OnForm<TModuleDialog>(def->FormName, [&](TModuleDialog &dialog) {
        for (const QString &p : o.Params)
            SetParam(dialog, p);
        ui.Press([&] { dialog.BitBtn2Click(); });
    });
    for (const TCubeCommand &c : CubeCommands())
        if (c.Dialog == def->FormName)
            app.Commands().Click(c.Handler);
    if (!ui.Messages.empty())
        throw Exception(ui.Messages.front().Text);
    if (!app.State().tvCube1.Active())
        throw Exception(QStringLiteral("the cube did not open"));
}

int Run(const TOptions &o)
{
    // The layout folders are offered in the demo's own program folder.
    qputenv("QUELVA_HOME", QDir(o.Demo).filePath(QStringLiteral("home")).toUtf8());
    TScriptedUiPort ui;
    TAppServices app(ui);
    RunModule(app, ui, o);

    QTextStream out(stdout);
    if (o.Print == QLatin1String("fields")) {
        const TtvxMasterFields *fields = app.State().tvCube1.Fields();
        for (int i = 0; i < fields->Count(); ++i)
            out << fields->Field(i)->CubeFieldName() << '\t' << tvxDataTypeIdent(fields->Field(i)->DataType()) << '\n';
    } else if (o.Print == QLatin1String("count")) {
        out << app.State().tvCube1.SourceHolder()->RecordsCount() << '\n';
    } else if (o.Print == QLatin1String("cells")) {
        LayOutFlagSlice(app.State().tvSlice1, o.Slice);
        PrintSliceCells(app.State().tvSlice1, out);
    } else {
        slice_flags::Fail(QStringLiteral("unknown --print %1").arg(o.Print));
    }
    out.flush();
    app.State().tvCube1.SetActive(false);
    return 0;
}

} // namespace

const char kUsage[] =
    "usage: qvmodule --demo DIR --module N [--company NAME] [--param NAME=VALUE]...\n"
    "                [--rows F1,F2] [--cols F3] [--measures 'Field:agg,...'] [--filter 'Field=v1|v2']\n"
    "                [--layout FILE.mds] [--now YYYY-MM-DDThh:mm:ss] --print fields|count|cells\n"
    "Runs an analysis module on a folder made by demo/make-demo and prints what its cube holds.\n"
    "--param gives a date (yyyy-MM-dd) or an option's value (TIPO_VENTA=B); --now sets the\n"
    "program's clock, the dialog's \"today\".\n";

int main(int argc, char **argv)
{
    if (AnswerHelp(argc, argv, QLatin1String(kUsage)))
        return 0;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    KeepCNumberFormat(); // the module's queries read as the program's do
    TProcessObjects processObjects;
    int status = 1;
    try {
        status = Run(Parse(app.arguments()));
    } catch (const Exception &e) {
        std::fprintf(stderr, "qvmodule: %s\n", qPrintable(e.Message.simplified()));
    }
    FbClient::Shutdown();
    return status;
}
