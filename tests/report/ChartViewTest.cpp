// The report chart object: its sources, the application chart's settings and
// handlers, the picture it prints, its stored values, script events, the shipped
// chart templates and its editor window.
#include "ReportTestSupport.h"

#include "report/tvxpChartEditor.h"
#include "report/tvxpChartView.h"
#include "report/tvxpCube.h"
#include "report/tvxpEditorSupport.h"
#include "report/tvxpProviders.h"

#include "views/tvxChart.h"
#include "views/tvxGridStyles.h"
#include "views/tvxSliceGrid.h"

#include "engine/tvxRes.h"

#include "platform/report/DesignerPage.h"
#include "platform/report/ReportDesigner.h"
#include "platform/report/ReportOutput.h"
#include "platform/report/ReportRegistry.h"
#include "platform/rtl/Clock.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Pixels of AImage inside ARect within a small distance of the colour.
int pixelsNear(const QImage &AImage, const QRect &ARect, TColor AColor)
{
    // Takes the colour once, so every pixel is compared against the same RGB values.
    const QColor want = ToQColor(AColor);
    int n = 0;
    // Clipping the rectangle to the image lets callers pass areas that reach past its edges
    // without reading outside it.
    const QRect r = ARect.intersected(AImage.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor c = AImage.pixelColor(x, y);
            // Sums the channel differences. A pixel of 250,5,5 against pure red gives 5+5+5=15 and
            // counts; anything at 24 or more does not.
            if (std::abs(c.red() - want.red()) + std::abs(c.green() - want.green()) + std::abs(c.blue() - want.blue()) < 24)
                ++n;
        }
    return n;
}

// The bytes of a stored value of the first object that has one of that name.
QByteArray storedValue(const QByteArray &AFile, const char *AName)
{
    // Matches the first value element with exactly this name anywhere in the file, whatever object
    // it belongs to.
    const QByteArray open = QByteArray("<value name=\"") + AName + "\">";
    const int at = AFile.indexOf(open);
    // A missing value and an empty one both give an empty array, so tests cannot tell the two
    // apart.
    if (at < 0)
        return QByteArray();
    const int from = at + open.size();
    // Decodes the base64 text between the opening tag and the next '<'.
    return QByteArray::fromBase64(AFile.mid(from, AFile.indexOf('<', from) - from));
}

QImage drawn(TtvxpChartView &AView)
{
    // The image is 20 pixels larger than the view and gray where nothing is drawn.
    QImage image(int(AView.Width()) + 20, int(AView.Height()) + 20, QImage::Format_RGB32);
    image.fill(Qt::gray);
    QPainter p(&image);
    // The offsets move the view's top-left to 10,10 whatever its Left and Top, which is why the
    // tests look at QRect(10, 10, 400, 250).
    AView.Draw(p, 1, 1, 10 - AView.Left(), 10 - AView.Top());
    return image;
}

// The application's chart of the sales slice, offered under the provider's name.
struct ApplicationChart {
    SalesSlice Sales{3, 4};
    TtvxChart Chart;
    TtvxpChartProvider Provider;
    ApplicationChart()
    {
        Sales.Layout({"Customer"}, {}, {"Amount"});
        Chart.SetSlice(&Sales.Slice);
        Chart.SetActive(true);
        // Tests later find this provider by "appchart" in lower case as well.
        Provider.SetName(QStringLiteral("AppChart"));
        Provider.SetChart(&Chart);
    }
};

// A report of one page whose master-data band holds a chart object.
struct ChartReport {
    TrpxReport Report;
    // Members are initialised in declaration order, so Report exists before Page is built on it,
    // and Page before Data and View.
    TrpxReportPage *Page = new TrpxReportPage(&Report);
    TrpxBand *Data = new TrpxBand(Page, bkMasterData);
    TtvxpChartView *View = new TtvxpChartView(Data);
    ChartReport()
    {
        tvxpRegisterReportObjects();
        Page->SetName(QStringLiteral("Page1"));
        Data->SetName(QStringLiteral("Data1"));
        Data->SetHeight(300);
        View->SetName(QStringLiteral("Chart1"));
        // These bounds match the 400 by 250 area that the picture tests search.
        View->SetBounds(0, 0, 400, 250);
    }
    static TtvxpChartView *Find(const TrpxReport &AReport)
    {
        // Gives nullptr when the report has no object of that name or it is not a chart view.
        return dynamic_cast<TtvxpChartView *>(AReport.FindObject(QStringLiteral("Chart1")));
    }
};

// The sales a report cube is made from; a base, so that they outlive the report.
struct SalesOfCubeChart {
    SalesSlice Sales{3, 4};
};

// A chart report whose object charts the amounts by product of a report cube "Cube1".
struct CubeChartReport : SalesOfCubeChart, ChartReport {
    // Base classes are built first, so Sales exists before the report objects, and it is destroyed
    // after them.
    CubeChartReport()
    {
        auto *cube = new TtvxpCube(Page);
        cube->SetName(QStringLiteral("Cube1"));
        cube->SetCube(&Sales.Cube);
        View->SetCube(cube);
        // Lays out the view's own slice; the cube itself is only linked.
        SalesSlice::LayOut(*View->OwnSlice(), {"Product"}, {}, {"Amount"});
    }
};

} // namespace

TEST(ChartView, TheSliceInUseFollowsTheSource)
{
    ApplicationChart app;
    ChartReport r;
    TtvxpChartView &v = *r.View;
    // With no provider and no outside slice, the view uses the slice it owns.
    EXPECT_EQ(v.Slice(), v.OwnSlice());
    // The name is matched regardless of case: "appchart" finds the provider named "AppChart".
    v.SettvxpChartProviderName(QStringLiteral("appchart"));
    EXPECT_EQ(v.tvxpChartProvider(), &app.Provider);
    EXPECT_EQ(v.Slice(), &app.Sales.Slice);
    EXPECT_EQ(v.Chart()->Slice(), &app.Sales.Slice);
    TtvxSlice outside;
    // An outside slice takes the place of the provider's slice in the inner chart.
    v.SetSlice(&outside);
    EXPECT_EQ(v.Chart()->Slice(), &outside);
    v.SetSlice(nullptr);
    // A name no provider has leaves the object on its own slice, without a message.
    v.SettvxpChartProviderName(QStringLiteral("nadie"));
    EXPECT_EQ(v.tvxpChartProvider(), nullptr);
    EXPECT_EQ(v.tvxpChartProviderName(), QStringLiteral("nadie"));
    EXPECT_EQ(v.Chart()->Slice(), v.OwnSlice());
}

TEST(ChartView, AProviderThatGoesLeavesTheObjectOnItsOwnSlice)
{
    auto app = std::make_unique<ApplicationChart>();
    ChartReport r;
    r.View->SettvxpChartProvider(&app->Provider);
    // Destroying the provider must clear the view's link to it and send the view back to its own
    // slice.
    app.reset();
    EXPECT_EQ(r.View->tvxpChartProvider(), nullptr);
    EXPECT_EQ(r.View->Slice(), r.View->OwnSlice());
    EXPECT_EQ(r.View->Chart()->Slice(), r.View->OwnSlice());
    r.Report.Prepare();
    // With only its own empty slice, preparing leaves the view without a picture.
    EXPECT_EQ(r.View->EMF(), nullptr);
}

TEST(ChartView, TheApplicationChartsSettingsBeatTheStoredOnes)
{
    ApplicationChart app;
    app.Chart.SettvSeriesType(stTLineSeries);
    QByteArray file;
    {
        // Scoped so the first report is gone before the file is read; it was saved with an empty
        // provider name.
        ChartReport stored;
        stored.View->Chart()->SettvSeriesType(stTPieSeries);
        file = stored.Report.SaveToBytes();
    }
    // Read without the provider, the stored settings hold.
    {
        TrpxReport report;
        report.LoadFromBytes(file);
        EXPECT_EQ(ChartReport::Find(report)->Chart()->tvSeriesType(), stTPieSeries);
    }
    // Writing the provider's name into the file links the reread object to the live provider,
    // whose line type then replaces the stored pie.
    file.replace("tvxpChartProviderName=\"\"", "tvxpChartProviderName=\"AppChart\"");
    TrpxReport report;
    report.LoadFromBytes(file);
    TtvxpChartView *v = ChartReport::Find(report);
    ASSERT_EQ(v->tvxpChartProvider(), &app.Provider);
    EXPECT_EQ(v->Chart()->tvSeriesType(), stTLineSeries);
    // Changed on screen after the template was read: the print follows the screen.
    app.Chart.SettvSeriesType(stTAreaSeries);
    report.Prepare();
    ASSERT_GT(v->Chart()->SeriesCount(), 0);
    EXPECT_EQ(v->Chart()->tvSeriesType(), stTAreaSeries);
    EXPECT_TRUE(dynamic_cast<TAreaSeries *>(v->Chart()->Series(0)));
}

TEST(ChartView, TheApplicationChartsHandlersRunOnlyWhenAsked)
{
    for (const bool use : {true, false}) {
        SCOPED_TRACE(use);
        ApplicationChart app;
        int calls = 0;
        app.Chart.OnGetSeriesClass = [&](TtvxCustomChart *, int, const QString &, const TChartSeriesClass *&) {
            ++calls;
        };
        app.Chart.OnChartFilled = [&](TtvxCustomChart *) { ++calls; };
        app.Provider.SetUseTVChartEvents(use);
        ChartReport r;
        r.View->SettvxpChartProvider(&app.Provider);
        // Linking the provider may already call the handlers, so the count is reset to measure
        // only Prepare.
        calls = 0;
        r.Report.Prepare();
        EXPECT_EQ(calls > 0, use) << calls;
    }
}

TEST(ChartView, ItPrintsAPictureOfItsChartOnWhiteUnlessColoured)
{
    ApplicationChart app;
    ChartReport r;
    r.View->SettvxpChartProvider(&app.Provider);
    // GetData builds the picture that EMF returns and that Draw paints.
    r.View->GetData();
    ASSERT_NE(r.View->EMF(), nullptr);
    EXPECT_EQ(r.View->Chart()->Color(), clWhite);
    const QImage image = drawn(*r.View);
    const QRect area(10, 10, 400, 250);
    EXPECT_GT(pixelsNear(image, area, TCustomChart::PaletteColor(0)), 500);
    // Out of the 100000 pixels of the area, more than 10000 must be white background.
    EXPECT_GT(pixelsNear(image, area, clWhite), 10000);
    // AfterPrint discards the picture.
    r.View->AfterPrint();
    EXPECT_EQ(r.View->EMF(), nullptr);

    // The object's own colour becomes the inner chart's background on the next GetData.
    r.View->SetColor(clYellow);
    r.View->GetData();
    EXPECT_EQ(r.View->Chart()->Color(), clYellow);
    EXPECT_GT(pixelsNear(drawn(*r.View), area, clYellow), 10000);
}

TEST(ChartView, TheStoredPictureDrawsTheSamePixels)
{
    ApplicationChart app;
    ChartReport r;
    r.View->SettvxpChartProvider(&app.Provider);
    r.View->GetData();
    const QImage before = drawn(*r.View);
    // The prepared page holds a copy of it; a report file holds the picture too.
    std::unique_ptr<TrpxComponent> copy(rpx::CloneObject(r.View, nullptr));
    EXPECT_EQ(drawn(*static_cast<TtvxpChartView *>(copy.get())), before);
    TrpxReport reread;
    reread.LoadFromBytes(r.Report.SaveToBytes());
    TtvxpChartView *v = ChartReport::Find(reread);
    ASSERT_NE(v->EMF(), nullptr);
    EXPECT_EQ(drawn(*v), before);
    // A value that is no picture is refused.
    QByteArray bad = r.Report.SaveToBytes();
    // Overwriting five bytes at this spot in the stored picture must make loading throw ERpxError
    // rather than accept it.
    const int at = bad.indexOf("UVBJQ");  // "QPIC" in base64
    ASSERT_GE(at, 0);
    bad.replace(at, 5, "WFhYW");
    TrpxReport refused;
    EXPECT_THROW(refused.LoadFromBytes(bad), ERpxError);
}

TEST(ChartView, AScriptEventChoosesTheSeriesType)
{
    // The script's fourth parameter carries the series type in and out: a known number picks that
    // class, and a number past the table or a non-number falls back to bars.
    const struct {
        const char *Why;
        Variant Type;
        const TChartSeriesClass *Want;
    } cases[] = {
        {"pie", int(stTPieSeries), &TPieSeries::StaticClass()},
        {"a type beyond the table", 99, &TBarSeries::StaticClass()},
        {"no number", QStringLiteral("pie"), &TBarSeries::StaticClass()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Why);
        ApplicationChart app;
        app.Chart.SettvSeriesType(stTLineSeries);
        ChartReport r;
        r.View->SettvxpChartProvider(&app.Provider);
        r.View->OnGetSeriesClass = QStringLiteral("ElegirSerie");
        QStringList seen;
        r.Report.OnRunProcedure = [&](const QString &AName, std::vector<TrpxScriptParam> &AParams) {
            seen << AName;
            // A failed ASSERT here only leaves the lambda; the test goes on to the checks after
            // GetData.
            ASSERT_EQ(AParams.size(), 4u);
            // The type handed to the script is the provider chart's line type.
            EXPECT_EQ(AParams[3].Value.AsInteger(), int(stTLineSeries));
            AParams[3] = c.Type;
        };
        r.View->GetData();
        EXPECT_EQ(seen.value(0), QStringLiteral("ElegirSerie"));
        ASSERT_GT(r.View->Chart()->SeriesCount(), 0);
        EXPECT_EQ(&r.View->Chart()->Series(0)->ClassType(), c.Want);
    }
}

TEST(ChartView, NoLayoutIsStoredUnlessTheOwnSliceIsActive)
{
    ChartReport r;
    auto *cube = new TtvxpCube(r.Page);
    cube->SetName(QStringLiteral("Cube1"));
    {
        ApplicationChart app;
        r.View->SettvxpChartProvider(&app.Provider);
        // While a provider supplies the slice, no layout is stored.
        EXPECT_EQ(storedValue(r.Report.SaveToBytes(), "Schema"), QByteArray());
    }
    r.View->SetCube(cube);
    // A linked cube that is not active does not make the own slice store a layout either.
    EXPECT_FALSE(cube->Active());
    EXPECT_EQ(storedValue(r.Report.SaveToBytes(), "Schema"), QByteArray());
    // The cube is found by name when the file is read back.
    TrpxReport reread;
    reread.LoadFromBytes(r.Report.SaveToBytes());
    // After reading, the view's cube is the reread report's own Cube1, found by name.
    EXPECT_EQ(ChartReport::Find(reread)->Cube(), reread.FindObject(QStringLiteral("Cube1")));
}

TEST(ChartView, ScriptsReachTheInnerChartAndTheProvider)
{
    ApplicationChart app;
    ChartReport r;
    r.View->SettvxpChartProvider(&app.Provider);
    // Scripts receive object references as the pointer's value in a 64-bit integer; a null object
    // yields 0.
    auto ref = [](const void *p) { return Variant(qint64(reinterpret_cast<quintptr>(p))); };
    EXPECT_EQ(rpx::CallScriptMethod(r.View, QStringLiteral("CHART")), ref(r.View->Chart()));
    EXPECT_EQ(rpx::CallScriptMethod(r.View, QStringLiteral("TVXPCHARTPROVIDER")), ref(&app.Provider));
    EXPECT_EQ(rpx::CallScriptMethod(nullptr, QStringLiteral("CHART")), Variant(0));
    EXPECT_EQ(r.View->GetDescription(), QStringLiteral("Tavren 2 Chart object"));
    // The provider's name is hidden from the property list, and the class has an editor
    // registered.
    EXPECT_TRUE(rpx::IsPropertyHidden(QStringLiteral("TtvxpChartView"), QStringLiteral("tvxpChartProviderName")));
    EXPECT_TRUE(rpx::HasEditor(QStringLiteral("TtvxpChartView")));
}

// --- the shipped templates ---

namespace {

// Stands in for the main window's grid with just a slice and a set of styles.
struct ToolGrid : ItvxpSliceGrid {
    TtvxSlice *Slice = nullptr;
    std::unique_ptr<TtvxSliceGridStyles> Styles = TtvxCustomThemeStyles::Create<TtvxSliceGridStyles>(nullptr);
    TtvxSlice *GridSlice() const override { return Slice; }
    const TtvxSliceGridStyles *GridStyles() const override { return Styles.get(); }
};

// The main window's providers over a sales slice with the measures on the columns.
struct MainWindowProviders {
    SalesSlice Sales;
    ToolGrid Grid;
    TtvxpSliceGridProvider GridProvider;
    TtvxChart Chart;
    TtvxpChartProvider ChartProvider;
    // Twelve customers by default; the grid template's test raises the count to force a second
    // page.
    explicit MainWindowProviders(int ACustomers = 12) : Sales(ACustomers, 3)
    {
        Sales.Layout({"Customer"}, {}, {"Amount"}, QStringLiteral("cols"));
        Grid.Slice = &Sales.Slice;
        // Providers are looked up by name, so these are the names the templates and the editor's
        // list must find.
        GridProvider.SetName(QStringLiteral("tvxpSliceGridProvider1"));
        GridProvider.SetSliceGrid(&Grid);
        Chart.SetSlice(&Sales.Slice);
        Chart.SetActive(true);
        ChartProvider.SetName(QStringLiteral("tvxpChartProvider1"));
        ChartProvider.SetChart(&Chart);
    }
};

QString shippedTemplate(const char *AName)
{
    return QStringLiteral(QUELVA_SOURCE_DIR "/resources/Reportes/") + QLatin1String(AName);
}

// The chart object's rectangle on a page rendered at 96 dpi.
QRect chartRect(const TrpxReport &AReport, int APage)
{
    // Looks at the first chart view on the page; a page without one gives an empty rectangle.
    const auto &page = AReport.PreparedPages().GetPage(APage);
    for (const auto &o : page.Objects)
        if (dynamic_cast<TtvxpChartView *>(o.get())) {
            const double mm = rpxUnitsPerMm;
            // Margins are in millimetres and are converted with rpxUnitsPerMm before the object's
            // own offset is added.
            return QRectF(page.LeftMargin * mm + o->Left(), page.TopMargin * mm + o->Top(), o->Width(), o->Height())
                .toRect();
        }
    return QRect();
}

} // namespace

TEST(ChartTemplates, TheChartPageHoldsTheChart)
{
    MainWindowProviders app;
    TrpxReport report;
    report.LoadFromFile(shippedTemplate("RepGrafica.rp3"));
    report.SetVariable(QStringLiteral("CUBO"), QStringLiteral("'Módulo de Ventas'"));
    report.Prepare();
    ASSERT_EQ(report.PreparedPages().Count(), 1);
    const QRect area = chartRect(report, 0);
    ASSERT_FALSE(area.isEmpty());
    const QImage page = rpxRenderPage(report, 0);
    // The rendered page is saved under the build tree so it can be looked at after a run.
    page.save(QStringLiteral(QUELVA_BINARY_DIR "/test-artifacts/RepGrafica.png"));
    EXPECT_GT(pixelsNear(page, area, TCustomChart::PaletteColor(0)), 5000);
    // Nothing of the palette's first colour lies outside the chart.
    EXPECT_EQ(pixelsNear(page, QRect(0, area.bottom() + 2, page.width(), page.height()), TCustomChart::PaletteColor(0)), 0);
}

TEST(ChartTemplates, TheGridAndChartTemplatePrintsBoth)
{
    // The chart follows the grid, on a page of its own when the grid leaves no room.
    const struct {
        int Customers, Pages;
    } cases[] = {{12, 1}, {50, 2}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Customers);
        MainWindowProviders app(c.Customers);
        TrpxReport report;
        report.LoadFromFile(shippedTemplate("RepGridGrafica.rp3"));
        report.Prepare();
        const int pages = report.PreparedPages().Count();
        ASSERT_EQ(pages, c.Pages);
        QStringList texts;
        for (int p = 0; p < pages; ++p)
            for (const auto &o : report.PreparedPages().GetPage(p).Objects)
                if (auto *m = dynamic_cast<TrpxMemoView *>(o.get()))
                    texts << m->Text();
        // The last customer's row, such as "c49" for fifty customers, proves that the grid printed
        // in full.
        EXPECT_TRUE(texts.contains(QStringLiteral("c%1").arg(c.Customers - 1)));
        // With two pages, the first holds only the grid.
        EXPECT_TRUE(chartRect(report, 0).isEmpty() == (c.Pages > 1));
        const QRect area = chartRect(report, pages - 1);
        ASSERT_FALSE(area.isEmpty());
        EXPECT_GT(pixelsNear(rpxRenderPage(report, pages - 1), area, TCustomChart::PaletteColor(0)), 5000);
    }
}

// --- the editor ---

TEST(ChartEditor, CancelPutsBackTheSettingsOkKeepsTheEdit)
{
    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok);
        CubeChartReport r;
        // This type is the one Cancel must restore and OK must replace with pie.
        r.View->Chart()->SettvSeriesType(stTLineSeries);

        TtvxpChartEditorForm form;
        EXPECT_EQ(form.windowTitle(), GetResources()->Get(QStringLiteral("4100")));
        form.SetChart(r.View);
        form.FormShow();
        EXPECT_EQ(form.CubeCB->currentText(), QStringLiteral("Cube1"));
        EXPECT_EQ(form.tvxChart1->Slice(), r.View->OwnSlice());
        EXPECT_EQ(form.tvxChart1->tvSeriesType(), stTLineSeries);
        form.tvxChart1->SettvSeriesType(stTPieSeries);
        // done is called directly, with no button pressed, so both endings go through the same
        // close path.
        form.done(ok ? QDialog::Accepted : QDialog::Rejected);
        EXPECT_EQ(r.View->Chart()->tvSeriesType(), ok ? stTPieSeries : stTLineSeries);
    }
}

TEST(ChartEditor, ChoosingAProviderShowsTheApplicationsSlice)
{
    ApplicationChart app;
    ChartReport r;
    TtvxpChartEditorForm form;
    form.SetChart(r.View);
    form.FormShow();
    const int i = form.ChartCB->findText(QStringLiteral("AppChart"));
    ASSERT_GE(i, 0);
    form.ChartCB->setCurrentIndex(i);
    // Changing the index alone is not relied on; the handler is called to apply the choice.
    form.ChartCBClick();
    EXPECT_EQ(r.View->tvxpChartProvider(), &app.Provider);
    EXPECT_EQ(form.tvxChart1->Slice(), &app.Sales.Slice);
    EXPECT_GT(form.tvxChart1->SeriesCount(), 0);
}

TEST(ChartEditor, CancelAfterChoosingTheApplicationsChartLeavesBothSlices)
{
    // Layouts carry the time they were read: every one is read at the same moment.
    SetFixedNow(DaysSinceEpoch(2024, 4, 8, 0));
    // Its destructor unfixes the clock on any exit from the test, a failed ASSERT included.
    struct Unfix {
        ~Unfix() { SetFixedNow(std::nullopt); }
    } unfix;
    ApplicationChart app;
    CubeChartReport r;
    TtvxpCube *cube = r.View->Cube();
    const QByteArray appLayout = tvxpSliceLayout(&app.Sales.Slice);
    const QByteArray ownLayout = tvxpSliceLayout(r.View->OwnSlice());
    TtvxpChartEditorForm form;
    form.SetChart(r.View);
    form.FormShow();
    form.ChartCB->setCurrentIndex(form.ChartCB->findText(QStringLiteral("AppChart")));
    form.ChartCBClick();
    ASSERT_EQ(r.View->Slice(), &app.Sales.Slice);
    // Cancel must restore the cube link, drop the provider, return to the own slice, and leave
    // both layouts as they were read.
    form.done(QDialog::Rejected);
    EXPECT_EQ(r.View->Cube(), cube);
    EXPECT_EQ(r.View->tvxpChartProvider(), nullptr);
    EXPECT_EQ(r.View->Slice(), r.View->OwnSlice());
    EXPECT_TRUE(cube->Active());
    EXPECT_EQ(tvxpSliceLayout(r.View->OwnSlice()), ownLayout);
    EXPECT_EQ(tvxpSliceLayout(&app.Sales.Slice), appLayout);
}

TEST(ChartEditor, CancelOrOkLeaveTheOtherObjectsOfItsCubeTheirLayout)
{
    // Each case's layouts are read at one fixed time, so saved bytes compare equal.
    FixedClock clock;
    const struct {
        const char *Source; // chosen in the editor: the application's chart or the other cube
        bool Ok;
        bool TableReads; // Cross1 reads Cube1 beside the chart
    } cases[] = {{"tvxpChartProvider1", false, true},
                 {"Cube2", false, true},
                 {"tvxpChartProvider1", true, true},
                 {"Cube2", true, true},
                 {"tvxpChartProvider1", true, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.Source) + (c.Ok ? " OK" : " Cancel") + (c.TableReads ? "" : ", no table"));
        MainWindowProviders app;
        SharedCubeReport r;
        // Without the crosstab reading Cube1, the chart is the cube's only reader, and the cube
        // should close on OK.
        if (!c.TableReads)
            r.Cross->SetCube(nullptr);
        ASSERT_TRUE(r.Report.Prepare());
        // The figures printed before editing are what every later print must match.
        const int figures = figureCount(r.Report);
        EXPECT_EQ(figures > 0, c.TableReads);

        // The designer opens the chart's editor on a double click; the user moves to the
        // source with the arrow key on its closed list and presses OK or Cancel.
        TrpxDesigner settings;
        TrpxDesignerForm designer(r.Report, settings);
        TrpxDesignerPage &page = *designer.DesignPage(0);
        page.grab();
        const QByteArray before = r.Report.SaveToBytes();
        bool edited = false;
        // Every modal dialog comes here. Any dialog other than the chart editor is rejected at
        // once, and the editor's result is returned as if exec had ended.
        SetModalHook([&](QDialog *ADialog) {
            auto *editor = dynamic_cast<TtvxpChartEditorForm *>(ADialog);
            if (!editor)
                return int(QDialog::Rejected);
            edited = true;
            editor->show();
            QComboBox *box =
                QLatin1String(c.Source).startsWith(QLatin1String("Cube")) ? editor->CubeCB : editor->ChartCB;
            // On a closed combo box, the Down key selects the next entry, which must be the chosen
            // source.
            QTest::keyClick(box, Qt::Key_Down);
            EXPECT_EQ(box->currentText(), QLatin1String(c.Source));
            QTest::mouseClick(c.Ok ? editor->OkB : editor->CancelB, Qt::LeftButton);
            EXPECT_FALSE(editor->isVisible());
            return editor->result();
        });
        // A double click at the chart's centre on the design page opens its editor through the
        // hook.
        QTest::mouseDClick(&page, Qt::LeftButton, {}, page.ObjectRect(r.Chart).center().toPoint());
        // Clearing the hook lets later dialogs run normally.
        SetModalHook(nullptr);
        ASSERT_TRUE(edited);
        const QByteArray after = r.Report.SaveToBytes();
        if (!c.Ok) {
            // Cancel changes nothing anywhere, and the table prints its customers.
            EXPECT_EQ(after, before);
            ASSERT_TRUE(r.Report.Prepare());
            EXPECT_EQ(figureCount(r.Report), figures);
            continue;
        }
        // OK leaves the cube the editor showed before open while the table reads it, and
        // saved so: the table prints every figure, here, from the saved template and through
        // qvreport. A cube that nothing reads any more closes.
        EXPECT_EQ(r.Cube1->Active(), c.TableReads);
        // Captures the Active attribute stored on Cube1.
        const QRegularExpression stored(QStringLiteral("name=\"Cube1\"[^>]* Active=\"(\\w+)\""));
        EXPECT_EQ(stored.match(QString::fromUtf8(after)).captured(1),
                  c.TableReads ? QStringLiteral("True") : QStringLiteral("False"));
        // The crosstab's stored values must not change when the chart's source does.
        EXPECT_EQ(storedValuesOf(after, QStringLiteral("Cross1")), storedValuesOf(before, QStringLiteral("Cross1")));
        ASSERT_TRUE(r.Report.Prepare());
        EXPECT_EQ(figureCount(r.Report), figures);
        TrpxReport again;
        again.LoadFromBytes(after);
        ASSERT_TRUE(again.Prepare());
        EXPECT_EQ(figureCount(again), figures);
        const QString file = r.Sales.Dir.filePath(QStringLiteral("grafica.rp3")),
                      pdf = r.Sales.Dir.filePath(QStringLiteral("grafica.pdf"));
        ASSERT_TRUE(designer.SaveTo(file));
        QProcess qvreport;
        // Runs the external report tool on the saved template, with the CSV's customers on the
        // rows, and prints to PDF.
        qvreport.start(QStringLiteral(QVREPORT_EXE),
                       {QStringLiteral("--csv"), r.Sales.Dir.filePath(QStringLiteral("sales.csv")),
                        QStringLiteral("--rows"), QStringLiteral("Customer"), QStringLiteral("--template"), file,
                        QStringLiteral("--pdf"), pdf});
        // Allows the tool up to 120 seconds.
        ASSERT_TRUE(qvreport.waitForFinished(120000));
        ASSERT_EQ(qvreport.exitCode(), 0) << qvreport.readAllStandardError().toStdString();
        EXPECT_EQ(figuresIn(PrintedPdf(pdf).Texts()), figures);
    }
}

TEST(ChartEditor, OpensAtASizeThatShowsTheChartAndTheGrid)
{
    CubeChartReport r;
    TtvxpChartEditorForm form;
    form.SetChart(r.View);
    form.FormShow();
    form.show();
    for (const int page : {0, 1}) {
        form.PageControl1->setCurrentIndex(page);
        // Lets the newly shown tab lay out before its content is measured.
        QCoreApplication::processEvents();
        // Tab 0 holds the slice grid, tab 1 the chart.
        QWidget *content = page == 0 ? static_cast<QWidget *>(form.findChild<TtvxSliceGrid *>()) : form.tvxChart1;
        ASSERT_NE(content, nullptr);
        EXPECT_GE(content->width(), 600) << page;
        EXPECT_GE(content->height(), 300) << page;
    }
    form.hide();
}
