#include "report/tvxpChartEditor.h"

#include "report/tvxpChartView.h"
#include "report/tvxpCube.h"
#include "report/tvxpEditorSupport.h"
#include "report/tvxpProviders.h"
#include "report/tvxpScript.h"

#include "views/tvxChart.h"
#include "views/tvxChartToolBar.h"

#include "slice/tvxSlice.h"

#include "engine/tvxRes.h"

#include <QComboBox>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

QString text(const char *AKey)
{
    return GetResources()->Get(QLatin1String(AKey));
}

} // namespace

// --- creation ---

TtvxpChartEditorForm::TtvxpChartEditorForm(QWidget *AOwner) : QDialog(AOwner)
{
    // The chart editor's own caption (the cross-tab editor's caption named the wrong window).
    setWindowTitle(text("4100"));
    auto *layout = new QVBoxLayout(this);
    PageControl1 = new QTabWidget(this);
    StructureSheet = new QWidget;
    new QVBoxLayout(StructureSheet);
    PageControl1->addTab(StructureSheet, text("4306"));
    ChartSheet = new QWidget;
    auto *chartLayout = new QVBoxLayout(ChartSheet);
    tvxChart1 = new TtvxChart(ChartSheet);
    tvxChart1->Title().SetText({QStringLiteral("Chart properties are not correct")});
    tvxChart1->SetColor(clBtnFace);
    tvxChart1->SettvSeriesType(stTBarSeries);
    tvxChart1->SetStackType(mbSide);
    tvxChart1->SetLogType(ltSimple);
    tvxChart1->SetMarksShowStyle(ssNone);
    tvxChart1->SetSkipNullPoints(false);
    tvxChart1->SetAllSeriesMarksStyle(smsLabelValue);
    tvxChart1->SetActive(true);
    tvxChartToolBar1 = new TtvxChartToolBar(ChartSheet);
    tvxChartToolBar1->SetChart(tvxChart1);
    chartLayout->addWidget(tvxChartToolBar1);
    chartLayout->addWidget(tvxChart1, 1);
    PageControl1->addTab(ChartSheet, text("4100"));
    layout->addWidget(PageControl1);

    const TtvxpSourceRows rows = tvxpAddSourceRows(this, layout, QStringLiteral("Chart:"));
    CubeL = rows.CubeL;
    CubeCB = rows.CubeCB;
    ChartL = rows.SourceL;
    ChartCB = rows.SourceCB;
    OkB = rows.OkB;
    CancelB = rows.CancelB;
    connect(CubeCB, &QComboBox::activated, this, [this] { CubeCBClick(); });
    connect(ChartCB, &QComboBox::activated, this, [this] { ChartCBClick(); });
    connect(this, &QDialog::finished, this, [this] { FormHide(); });
    tvxpSizeEditor(this);
}

TtvxpChartEditorForm::~TtvxpChartEditorForm()
{
    // The editor's chart leaves the slice before the window's children go.
    tvxChartToolBar1->SetChart(nullptr);
    tvxChart1->SetSlice(nullptr);
}

// --- the edited object ---

void TtvxpChartEditorForm::CopyChartEvents()
{
    TtvxChart *inner = FChart->Chart();
    tvxChart1->OnGetSeriesClass = inner->OnGetSeriesClass;
    tvxChart1->OnSeriesCreated = inner->OnSeriesCreated;
    tvxChart1->OnChartFilled = inner->OnChartFilled;
}

void TtvxpChartEditorForm::SetChart(TtvxpChartView *Value)
{
    FChart = Value;
    if (!Value) {
        tvxChart1->SetSlice(nullptr);
        GridHolder = tvxpShowSliceGrid(StructureSheet, GridHolder, nullptr);
        FOldSlice.clear();
        FOldChart.clear();
        FOldSliceOf = nullptr;
        return;
    }
    FOpenCube = Value->Cube();
    FOpenProvider = Value->tvxpChartProvider();
    FOpenProviderName = Value->tvxpChartProviderName();
    TtvxSlice *slice = Value->Slice();
    GridHolder = tvxpShowSliceGrid(StructureSheet, GridHolder, slice);
    tvxChart1->SetSlice(slice);
    FOldSliceOf = slice;
    // A slice whose cube is closed has no layout yet: it is read once the window opens the cube.
    FOldSlice = slice && slice->Active() ? tvxpSliceLayout(slice) : QByteArray();
    FOldChart = tvxpChartSettings(*Value->Chart());
    CopyChartEvents();
    tvxpLoadChartSettings(*tvxChart1, FOldChart);
}

void TtvxpChartEditorForm::FormShow()
{
    if (!FChart)
        return;
    FShownCubes.Remember(FChart->Report());
    tvxpSelectSource(*CubeCB, FCubes, ListReportCubes(FChart->Report()), *ChartCB, FProviders, ListChartProviders(),
                     FChart->tvxpChartProvider(), FChart->Cube(), [this] { ChartCBClick(); },
                     [this] { CubeCBClick(); });
    CubeL->setVisible(true);
}

void TtvxpChartEditorForm::LetGoOfSlice()
{
    GridHolder = tvxpShowSliceGrid(StructureSheet, GridHolder, nullptr);
    tvxChart1->SetSlice(nullptr);
}

void TtvxpChartEditorForm::ShowSliceInUse()
{
    TtvxSlice *slice = FChart->Slice();
    GridHolder = tvxpShowSliceGrid(StructureSheet, GridHolder, slice);
    tvxChart1->SetSlice(slice);
    tvxChart1->SetActive(true);
}

void TtvxpChartEditorForm::CubeCBClick()
{
    const int i = CubeCB->currentIndex();
    if (!FChart || i < 0 || size_t(i) >= FCubes.size())
        return;
    ChartCB->setCurrentIndex(-1);
    TtvxpCube *cube = FCubes[size_t(i)];
    // The layout the object kept for the cube comes back while nothing shows its slice.
    LetGoOfSlice();
    FChart->SetCube(cube);
    // The report cube shown before is closed unless another object reads it; an application's
    // cube is never touched.
    if (FShownCube && FShownCube != cube)
        FShownCubes.Leave(FShownCube);
    FShownCube = cube;
    cube->SetActive(true);
    TtvxSlice *slice = FChart->Slice();
    // The object's cube was closed when the window opened: its layout is the one it kept,
    // read before the grid and the chart show it and mark a selection in it.
    if (FOldSlice.isEmpty() && slice == FOldSliceOf && slice->Active())
        FOldSlice = tvxpSliceLayout(slice);
    ShowSliceInUse();
    if (!FOldSlice.isEmpty()) {
        try {
            tvxpLoadSliceLayout(slice, FOldSlice);
        } catch (const Exception &) {
            // A layout of another cube does not fit this one: the slice keeps its own.
        }
    }
    if (!FOldChart.isEmpty())
        tvxpLoadChartSettings(*tvxChart1, FOldChart);
    tvxpMakeFirstLayout(slice);
}

void TtvxpChartEditorForm::ChartCBClick()
{
    const int i = ChartCB->currentIndex();
    if (!FChart || i < 0 || size_t(i) >= FProviders.size())
        return;
    CubeCB->setCurrentIndex(-1);
    TtvxpChartProvider *provider = FProviders[size_t(i)];
    FChart->SettvxpChartProvider(provider);
    if (FShownCube)
        FShownCubes.Leave(FShownCube);
    FShownCube = nullptr;
    ShowSliceInUse();
    FOldChart = tvxpChartSettings(*FChart->Chart());
    if (provider->UseTVChartEvents())
        CopyChartEvents();
    tvxpLoadChartSettings(*tvxChart1, FOldChart);
    if (TtvxSlice *slice = FChart->Slice())
        tvxpMakeFirstLayout(slice);
}

void TtvxpChartEditorForm::FormHide()
{
    if (!FChart)
        return;
    if (result() == QDialog::Accepted) {
        tvxpLoadChartSettings(*FChart->Chart(), tvxpChartSettings(*tvxChart1));
        return;
    }
    // The window shows nothing more: its grid and chart mark nothing in what goes back.
    LetGoOfSlice();
    // The layout goes back while its cube is open; a cube closed again then keeps it.
    RestoreSource();
    FShownCubes.PutBack(FChart->Cube(), [this] {
        tvxpRestoreSliceLayout(FChart->Slice(), FOldSliceOf, FOldSlice);
        if (!FOldChart.isEmpty())
            tvxpLoadChartSettings(*FChart->Chart(), FOldChart);
    });
}

void TtvxpChartEditorForm::RestoreSource()
{
    if (FChart->Cube() == FOpenCube && FChart->tvxpChartProvider() == FOpenProvider)
        return;
    if (FOpenCube) {
        FChart->SetCube(FOpenCube);
    } else if (FOpenProvider) {
        FChart->SettvxpChartProvider(FOpenProvider);
    } else {
        FChart->SetCube(nullptr);
        FChart->SettvxpChartProviderName(FOpenProviderName);
    }
}

// --- the component editor ---

void tvxpRegisterChartEditor()
{
    tvxpRegisterEditor(QStringLiteral("TtvxpChartView"), &TtvxpChartEditorForm::SetChart);
}
