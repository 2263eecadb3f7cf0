#include "app/AppState.h"

#include "engine/tvxRes.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Format.h"

#include <QDir>
#include <QFileInfo>

#include <memory>

const QString kSinConexionMicrosip = QStringLiteral("Sin Conexión Microsip");
const QString kSinConexionCubo = QStringLiteral("Sin Conexión para Cubo");

QString LayoutCaption(const QString &ACaption, const QString &AFileName)
{
    const QString layout = QStringLiteral("  -  Esquema: ");
    const qsizetype named = ACaption.indexOf(layout);
    return (named < 0 ? ACaption : ACaption.left(named)) + layout + QFileInfo(AFileName).fileName();
}

namespace {

// Image indexes of the main tool bar's own buttons.
constexpr int kImagePrintGrid = 14, kImagePrintChart = 15, kImagePrintBoth = 16;
constexpr int kImageUploadEnabled = 17, kImageUploadDisabled = 19;

QString registryFile()
{
    return qEnvironmentVariable("QUELVA_REGISTRY");
}

// The formats of the program's cube and of the defaults of every view: dates
// day first, "." as decimal separator everywhere.
void setProgramFormats(TtvxDefaultFormat &formats)
{
    const struct {
        TtvxTypeFormat *format;
        TtvxFormatKind kind;
        const char *text;
    } table[] = {
        {formats.BooleanFormat(), fkBoolean, "False,True"},
        {formats.DateFormat(), fkDateTime, "dd/MM/yyyy"},
        {formats.DateTimeFormat(), fkDateTime, "dd/MM/yyyy"},
        {formats.TimeFormat(), fkDateTime, "hh:mm AMPM"},
        {formats.FloatFormat(), fkNumeric, "%2.2n"},
        {formats.PercentFormat(), fkNumeric, "%2.2n"},
        {formats.CurrencyFormat(), fkNumeric, "%2.2m"},
        {formats.IntegerFormat(), fkNumeric, "%g"},
        {formats.TextFormat(), fkText, ""},
    };
    for (const auto &t : table) {
        t.format->SetKind(t.kind);
        t.format->SetFormatStr(QString::fromLatin1(t.text));
        t.format->SetDecSeparator(QStringLiteral("."));
    }
    formats.DatePathFormat()->SetMonthDisplayFormat(mdf_Long);
    formats.DatePathFormat()->SetWeekDayDisplayFormat(wddf_Long);
    formats.DatePathFormat()->SetQuarterDisplayFormat(qdf_System);
    formats.DatePathFormat()->SetWeekNumberDisplayFormat(wndf_System);
}

// A calculated measure or a measure filter whose script fails leaves its cells empty: the
// user is told why once the computation has ended, in one box whatever the number of cells,
// and again at each computation while the script fails (a layout's included).
void TellScriptErrors(TtvxSlice &slice, TUiPort &ui)
{
    auto errors = std::make_shared<QStringList>(); // of the computation under way, each once
    slice.SetOnScriptError([errors](TtvxCalcScriptType AScriptType, const QString &AErrorMessage) {
        const char *key = AScriptType == cst_MeasureFilter ? "sScriptErrorFilter" : "sScriptErrorCalc";
        const QString text = Format(GetResources()->Get(QLatin1String(key)), {Variant(AErrorMessage)});
        if (!errors->contains(text))
            *errors << text;
    });
    // A computation that raised told nothing: its errors are not the next one's.
    slice.OnStartChange = [errors](TObject *) { errors->clear(); };
    slice.OnStopChange = [errors, &ui](TObject *) {
        if (errors->isEmpty())
            return;
        const QString text = errors->join(QLatin1Char('\n'));
        errors->clear();
        ui.Error(text);
    };
}

} // namespace

// --- life ---

TAppState::TAppState(TUiPort &ui)
    : Registry(registryFile()), trTrans(&IBDatabase1), dsWQuery1(&IBDatabase1, &trTrans), trVersion(&IBDatabase1),
      dsVersion(&IBDatabase1, &trVersion), trTrans2(&IBDatabase2), ui_(ui)
{
    StatusPanels = {kSinConexionMicrosip, kSinConexionCubo};
    ToolButton1.ImageIndex = kImagePrintGrid;
    ToolButton4.ImageIndex = kImagePrintChart;
    ToolButton6.ImageIndex = kImagePrintBoth;
    tbtnSincronizarQuelvaNube.ImageIndex = kImageUploadDisabled;
    // A refused save and a settings file that cannot be used are failures,
    // shown in the error box as the registry's are.
    ConfigStore.OnError = [this](const QString &message) { ui_.Error(message); };
    dsDataset.SetDatabase(&IBDatabase2);
    dsDataset.SetTransaction(&trTrans2);
    MSQuery1.Connection = &MSConnection1;
    SetupCube();
    FollowCubeQuery();
    SetupExporters();
    PATH = QDir(ProgramFolder()).filePath(QStringLiteral("Reportes")) + QLatin1Char('/');
    // Nothing to print or upload yet.
    ShowPrintButtons(false);
    ShowUploadButton(false);
}

TAppState::~TAppState()
{
    // The queries close as the state goes: nothing is left to show it.
    dsDataset.AfterClose = nullptr;
    MSQuery1.AfterClose = nullptr;
}

void TAppState::Changed()
{
    if (OnChanged)
        OnChanged();
}

// --- the cube chain and its events ---

void TAppState::SetupCube()
{
    tvxDBDataSet1.SetDataSet(&dsDataset);
    dsoConsulta.SetDataSet(&tvxDBDataSet1);
    dsoConsulta.SetDefaultDateSplitPaths(
        {odt_Year, odt_Month, odt_Day, odt_DayOfWeek, odt_Quarter, odt_WeekNumber, odt_DayOfYear});
    dsoConsulta.SetDefaultTimeSplitPaths({ott_Hour, ott_Minute});
    tvCube1.SetDataSource(&dsoConsulta);
    setProgramFormats(*tvCube1.Formats());
    tvxDefaultSettings1.SetFormat(tvCube1.Formats());
    // Named as the window's components are: the formula editor captions the
    // slice's own script page with it.
    tvCube1.SetName(QStringLiteral("tvCube1"));
    tvSlice1.SetName(QStringLiteral("tvSlice1"));
    tvSlice1.SetFieldsOrder(tvfloByDataSet);
    tvSlice1.SetCube(&tvCube1);
    // What a layout leaves out (a measure whose field the cube lacks) is told once it has loaded.
    tvSlice1.OnLayoutWarning = [this](TtvxSlice *, const QString &AMessage) { ui_.Information(AMessage); };
    // A layout read through the grid's toolbar is named where the module's is.
    tvSlice1.OnLayoutFileRead = [this](TtvxSlice *, const QString &AFileName) {
        tvCube1.SetCaption(LayoutCaption(tvCube1.Caption(), AFileName));
    };
    TellScriptErrors(tvSlice1, ui_);

    tvCube1.BeforeOpen = [this](TObject *) {
        if (!tvCube1.CubeFile().isEmpty())
            tvCube1.SetCaption(QStringLiteral("  ") + tvCube1.CubeFile());
    };
    tvCube1.AfterOpen = [this](TObject *) {
        if (!tvCube1.CubeFile().isEmpty() || !CubeQueryOpen())
            return;
        ShowPrintButtons(true);
        ShowUploadButton(gEnvDatos == QLatin1String("S"));
    };
    tvCube1.BeforeClose = [this](TObject *) { tvCube1.SetCaption(QString()); };
    tvCube1.AfterClose = [this](TObject *) {
        ShowPrintButtons(false);
        ShowUploadButton(false);
    };
}

void TAppState::FollowCubeQuery()
{
    const auto closed = [this](TDataSet *AQuery) {
        if (AQuery != tvxDBDataSet1.DataSet())
            return;
        ShowPrintButtons(false);
        ShowUploadButton(false);
    };
    dsDataset.AfterClose = closed;
    MSQuery1.AfterClose = closed;
}

bool TAppState::CubeQueryOpen() const
{
    // The adapter's dataset rather than dsDataset alone: a cube filled from
    // another query of the program (a SQL Server custom cube) prints too.
    const TDataSet *query = tvxDBDataSet1.DataSet();
    return query && query->Active();
}

bool TAppState::CubeQueryAtHand(const QString &AWhat)
{
    if (CubeQueryOpen())
        return true;
    if (!tvCube1.Active())
        return false;
    const QString why = tvCube1.CubeFile().isEmpty()
                            ? QStringLiteral("la consulta del cubo abierto se cerró al cambiar de conexión. Ejecute "
                                             "el cubo de nuevo.")
                            : QStringLiteral("el cubo abierto se cargó de un archivo, no de la consulta de un módulo "
                                             "o de un cubo personalizado.");
    ui_.Information(QStringLiteral("No es posible ") + AWhat + QStringLiteral(": ") + why);
    return false;
}

void TAppState::ShowPrintButtons(bool enabled)
{
    ToolButton1.Enabled = ToolButton4.Enabled = ToolButton6.Enabled = enabled;
    Changed();
}

void TAppState::ShowUploadButton(bool enabled)
{
    tbtnSincronizarQuelvaNube.Enabled = enabled;
    tbtnSincronizarQuelvaNube.ImageIndex = enabled ? kImageUploadEnabled : kImageUploadDisabled;
    Changed();
}

void TAppState::SetupExporters()
{
    tvxBIFFExport1.SetOpenAfterExport(true);
    tvxBIFFExport1.Author = QStringLiteral("Módulo Quelva");
    tvxBIFFExport1.Company = QStringLiteral("Análisis Quelva");
    tvxHTMLExport1.SetHTMLFormat(hfHTML);
    tvxHTMLExport1.SetRepeatValues(false);
}
