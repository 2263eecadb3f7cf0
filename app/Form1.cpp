#include "app/Form1.h"

#include "app/AboutForm.h"
#include "app/Catalogue.h"
#include "app/CompanyPicker.h"
#include "app/ConnectionEntryEditor.h"
#include "app/CubeCommands.h"
#include "app/LoginForm.h"
#include "app/ModuleDialog.h"
#include "app/QuelvaNube.h"
#include "app/RightsCommands.h"

#include "engine/tvxCubeFile.h"

#include "platform/rtl/Files.h"

#include <QDir>

const QString kSinConexionMicrosip = QStringLiteral("Sin Conexión Microsip");
const QString kSinConexionCubo = QStringLiteral("Sin Conexión para Cubo");
QString gMensajeSinDerecho = QStringLiteral("Usted no tiene derecho a esta carpeta del sistema.");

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
        {formats.BooleanFormat(), fkBoolean, "False,True"}, {formats.DateFormat(), fkDateTime, "dd/MM/yyyy"},
        {formats.DateTimeFormat(), fkDateTime, "dd/MM/yyyy"}, {formats.TimeFormat(), fkDateTime, "hh:mm AMPM"},
        {formats.FloatFormat(), fkNumeric, "%2.2n"},          {formats.PercentFormat(), fkNumeric, "%2.2n"},
        {formats.CurrencyFormat(), fkNumeric, "%2.2m"},       {formats.IntegerFormat(), fkNumeric, "%g"},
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

} // namespace

// --- life ---

TForm1::TForm1(TUiPort &ui)
    : TAppForm(QStringLiteral("Form1"), QStringLiteral("Procesamiento Analítico en Línea    V3.00.01")),
      Registry(registryFile()), trTrans(&IBDatabase1), dsWQuery1(&IBDatabase1, &trTrans), trVersion(&IBDatabase1),
      dsVersion(&IBDatabase1, &trVersion), trTrans2(&IBDatabase2), ui_(ui)
{
    StatusPanels = {kSinConexionMicrosip, kSinConexionCubo};
    ToolButton1.ImageIndex = kImagePrintGrid;
    ToolButton4.ImageIndex = kImagePrintChart;
    ToolButton6.ImageIndex = kImagePrintBoth;
    tbtnSincronizarQuelvaNube.ImageIndex = kImageUploadDisabled;
    ConfigStore.OnError = [this](const QString &message) { ui_.Information(message); };
    dsDataset.SetDatabase(&IBDatabase2);
    dsDataset.SetTransaction(&trTrans2);
    MSQuery1.Connection = &MSConnection1;
    SetupCube();
    SetupExporters();

    // The dialogs, in the order the program has always created them: later
    // ones reach earlier ones.
    fmConfigConexion_ = static_cast<TfmConfigConexion *>(&AddForm(std::make_unique<TfmConfigConexion>(*this)));
    fmConexion_ = static_cast<TfmConexion *>(&AddForm(std::make_unique<TfmConexion>(*this)));
    fmEmpresas_ = static_cast<TfmEmpresas *>(&AddForm(std::make_unique<TfmEmpresas>(*this)));
    for (const auto *modules : {&ModuleDefinitions(), &MarketingModuleDefinitions()})
        for (const TModuleDefinition &m : *modules)
            AddForm(std::make_unique<TModuleDialog>(*this, m));
    AddForm(std::make_unique<TForm2>());

    RegisterHandlers();
    AddRightsCommands(*this);
    AddCatalogueCommands(*this);
    FormCreate();
    nube_ = std::make_unique<TQuelvaNube>(*this);
}

TForm1::~TForm1()
{
    // FormDestroy: the cube goes first, then every connection.
    try {
        tvCube1.SetActive(false);
        Desconectar();
    } catch (const Exception &) {
        // A lost server cannot be detached cleanly; closing goes on.
    }
}

void TForm1::FormCreate()
{
    PATH = QDir(ProgramFolder()).filePath(QStringLiteral("Reportes")) + QLatin1Char('/');
    TIPO_CONN.clear();
    // FormShow: nothing to print or upload yet.
    ShowPrintButtons(false);
    ShowUploadButton(false);
}

TAppForm *TForm1::FindForm(const QString &name) const
{
    for (const auto &f : forms_)
        if (f->Name() == name)
            return f.get();
    return nullptr;
}

TAppForm &TForm1::AddForm(std::unique_ptr<TAppForm> form)
{
    forms_.push_back(std::move(form));
    return *forms_.back();
}

// --- the cube chain and its events ---

void TForm1::SetupCube()
{
    tvxDBDataSet1.SetDataSet(&dsDataset);
    dsoConsulta.SetDataSet(&tvxDBDataSet1);
    dsoConsulta.SetDefaultDateSplitPaths(
        {odt_Year, odt_Month, odt_Day, odt_DayOfWeek, odt_Quarter, odt_WeekNumber, odt_DayOfYear});
    dsoConsulta.SetDefaultTimeSplitPaths({ott_Hour, ott_Minute});
    tvCube1.SetDataSource(&dsoConsulta);
    setProgramFormats(*tvCube1.Formats());
    tvxDefaultSettings1.SetFormat(tvCube1.Formats());
    tvSlice1.SetFieldsOrder(tvfloByDataSet);
    tvSlice1.SetCube(&tvCube1);
    // What a layout leaves out (a measure whose field the cube lacks) is told once it has loaded.
    tvSlice1.OnLayoutWarning = [this](TtvxSlice *, const QString &AMessage) { ui_.Information(AMessage); };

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

bool TForm1::CubeQueryOpen() const
{
    // The adapter's dataset rather than dsDataset alone: a cube filled from
    // another query of the program (a SQL Server custom cube) prints too.
    const TDataSet *query = tvxDBDataSet1.DataSet();
    return query && query->Active();
}

void TForm1::ShowPrintButtons(bool enabled)
{
    ToolButton1.Enabled = ToolButton4.Enabled = ToolButton6.Enabled = enabled;
    Changed();
}

void TForm1::ShowUploadButton(bool enabled)
{
    tbtnSincronizarQuelvaNube.Enabled = enabled;
    tbtnSincronizarQuelvaNube.ImageIndex = enabled ? kImageUploadEnabled : kImageUploadDisabled;
    Changed();
}

void TForm1::SetupExporters()
{
    tvxBIFFExport1.SetOpenAfterExport(true);
    tvxBIFFExport1.Author = QStringLiteral("Módulo Quelva");
    tvxBIFFExport1.Company = QStringLiteral("Análisis Quelva");
    tvxHTMLExport1.SetHTMLFormat(hfHTML);
    tvxHTMLExport1.SetRepeatValues(false);
}

// --- handlers ---

void TForm1::RegisterHandlers()
{
    for (const TCubeCommand &c : CubeCommands()) {
        const TCubeCommand *command = &c;
        handlers_[c.Handler] = [this, command] { RunCubeCommand(*command); };
    }
    handlers_[QStringLiteral("Salir2Click")] = [this] { Salir2Click(); };
    handlers_[QStringLiteral("ConectarseaMicrosip1Click")] = [this] {
        if (Esta_el_Cubo_cerrado())
            Conectar_a_Base_Microsip();
    };
    handlers_[QStringLiteral("Cambiarempresa1Click")] = [this] {
        if (!Esta_el_Cubo_cerrado())
            return;
        Desconectar();
        Conectar_a_Base_Microsip();
    };
    handlers_[QStringLiteral("AcercadeQuelva1Click")] = [this] {
        if (TAppForm *about = FindForm(QStringLiteral("Form2")))
            about->ShowModal(ui_);
    };
    handlers_[QStringLiteral("Ayuda1Click")] = [this] { ui_.OpenUrl(QUrl(QStringLiteral("https://quelva.mx/ayuda"))); };
    handlers_[QStringLiteral("ToolButton1Click")] = [this] { Imprimir(QStringLiteral("RepGrid.rp3")); };
    handlers_[QStringLiteral("ToolButton4Click")] = [this] { Imprimir(QStringLiteral("RepGrafica.rp3")); };
    handlers_[QStringLiteral("ToolButton6Click")] = [this] { Imprimir(QStringLiteral("RepGridGrafica.rp3")); };
}

void TForm1::Click(const QString &handler)
{
    const auto it = handlers_.find(handler);
    if (it == handlers_.end())
        return;
    const std::function<void()> run = it->second;
    ui_.Run(run);
}

void TForm1::Salir2Click()
{
    if (ui_.ConfirmYesNo(QStringLiteral("¿Desea salir del sistema?")) && OnCloseRequest)
        OnCloseRequest();
}
