// The shipped templates, the grid and chart template with its table on a report cube,
// and a NextCross chain of report-cube tables over a chart, printed on A4, A5, letter,
// legal and A4, letter and A5 landscape, and read back by pdftotext: no word lies past the
// printable area of its page, none on another, and none but the chart's own on a chart. The charts'
// words are told from the others by printing the same report with its charts hidden.
// The hand-made templates print so through qvreport too.
#include "ReportTestSupport.h"

#include "tools/common/ToolProviders.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <functional>

namespace {

constexpr double kPointsPerMm = 72 / 25.4;
constexpr double kPointsPerUnit = 72 / rpxUnitsPerInch;
constexpr double kMarginMm = 10; // every template's margins, on every side

struct TPaper {
    const char *Name;
    double Width, Height; // millimetres
};

const TPaper kPapers[] = {{"A4", 210, 297},          {"A5", 148, 210},           {"letter", 215.9, 279.4},
                          {"legal", 215.9, 355.6},   {"A4 landscape", 297, 210}, {"letter landscape", 279.4, 215.9},
                          {"A5 landscape", 210, 148}};

using TRects = std::vector<std::vector<QRectF>>; // by page, in points

// Where the charts of the prepared pages print, in points from the paper's corner.
TRects chartRects(const TrpxReport &AReport)
{
    TRects rects;
    const TrpxPreparedPages &pages = AReport.PreparedPages();
    for (int p = 0; p < pages.Count(); ++p) {
        const TrpxPreparedPages::Page &page = pages.GetPage(p);
        rects.emplace_back();
        for (const auto &o : page.Objects)
            if (dynamic_cast<const TtvxpChartView *>(o.get()))
                rects.back().push_back(QRectF(page.LeftMargin * kPointsPerMm + o->Left() * kPointsPerUnit,
                                              page.TopMargin * kPointsPerMm + o->Top() * kPointsPerUnit,
                                              o->Width() * kPointsPerUnit, o->Height() * kPointsPerUnit));
    }
    return rects;
}

QRectF boxOf(const PrintedPdf::Word &AWord)
{
    return QRectF(QPointF(AWord.Left, AWord.Top), QPointF(AWord.Right, AWord.Bottom));
}

bool sameWord(const PrintedPdf::Word &A, const PrintedPdf::Word &B)
{
    return A.Text == B.Text && std::abs(A.Left - B.Left) < 0.5 && std::abs(A.Top - B.Top) < 0.5;
}

// The checks on one print: AShown with its charts, AHidden without them, AFormat the paper.
void expectNothingPastThePaperOrOnACharts(const PrintedPdf &AShown, const PrintedPdf &AHidden, const TRects &ACharts,
                                          const TPaper &APaper)
{
    ASSERT_EQ(AShown.Pages.size(), ACharts.size());
    ASSERT_EQ(AHidden.Pages.size(), AShown.Pages.size());
    const QRectF printable(kMarginMm * kPointsPerMm, kMarginMm * kPointsPerMm,
                           (APaper.Width - 2 * kMarginMm) * kPointsPerMm,
                           (APaper.Height - 2 * kMarginMm) * kPointsPerMm);
    int chartWords = 0;
    for (size_t p = 0; p < AShown.Pages.size(); ++p) {
        SCOPED_TRACE(testing::Message() << "page " << p + 1);
        const PrintedPdf::Page &shown = AShown.Pages[p], &hidden = AHidden.Pages[p];
        ASSERT_NEAR(shown.Width, APaper.Width * kPointsPerMm, 1);
        ASSERT_NEAR(shown.Height, APaper.Height * kPointsPerMm, 1);
        for (const PrintedPdf::Word &w : shown.Words)
            EXPECT_TRUE(printable.adjusted(-1, -1, 1, 1).contains(boxOf(w)))
                << w.Text.toStdString() << " at " << w.Left << "," << w.Top << " - " << w.Right << "," << w.Bottom;
        // No word on another: nothing printed covers anything else.
        for (size_t i = 0; i < hidden.Words.size(); ++i)
            for (size_t j = i + 1; j < hidden.Words.size(); ++j)
                EXPECT_FALSE(boxOf(hidden.Words[i]).adjusted(1, 1, -1, -1).intersects(boxOf(hidden.Words[j])))
                    << hidden.Words[i].Text.toStdString() << " on " << hidden.Words[j].Text.toStdString() << " at "
                    << hidden.Words[j].Left << "," << hidden.Words[j].Top;
        // Nothing but the chart on a chart.
        for (const PrintedPdf::Word &w : hidden.Words)
            for (const QRectF &chart : ACharts[p])
                EXPECT_FALSE(chart.adjusted(1, 1, -1, -1).intersects(boxOf(w)))
                    << w.Text.toStdString() << " at " << w.Left << "," << w.Top << " on a chart";
        // The chart's own words lie where the chart prints.
        for (const PrintedPdf::Word &w : shown.Words) {
            if (std::any_of(hidden.Words.begin(), hidden.Words.end(),
                            [&](const PrintedPdf::Word &AOther) { return sameWord(w, AOther); }))
                continue;
            ++chartWords;
            EXPECT_TRUE(
                std::any_of(ACharts[p].begin(), ACharts[p].end(),
                            [&](const QRectF &AChart) { return AChart.adjusted(-2, -2, 2, 2).contains(boxOf(w)); }))
                << w.Text.toStdString() << " off the charts";
        }
    }
    bool charted = false;
    for (const auto &page : ACharts)
        charted = charted || !page.empty();
    EXPECT_EQ(chartWords > 0, charted);
}

void showCharts(TrpxReport &AReport, bool AShow)
{
    std::vector<TrpxComponent *> all;
    AReport.AllObjects(all);
    for (TrpxComponent *o : all)
        if (auto *chart = dynamic_cast<TtvxpChartView *>(o))
            chart->SetVisible(AShow);
}

// Prints the report on the paper twice, with and without its charts, and checks both.
void expectPrintedWithin(TrpxReport &AReport, const TPaper &APaper)
{
    for (TrpxReportPage *page : AReport.Pages())
        page->SetPaperSize(APaper.Width, APaper.Height);
    ASSERT_TRUE(AReport.Prepare());
    const TRects charts = chartRects(AReport);
    // Nothing prepared reaches past the printable area either.
    const TrpxReportPage *format = AReport.Pages().front();
    for (int p = 0; p < AReport.PreparedPages().Count(); ++p)
        for (const auto &o : AReport.PreparedPages().GetPage(p).Objects) {
            EXPECT_LE(o->Left() + o->Width(), format->PrintableWidth() + 0.01) << o->ClassName().toStdString();
            EXPECT_LE(o->Top() + o->Height(), format->PrintableHeight() + 0.01) << o->ClassName().toStdString();
        }
    const PrintedPdf shown(AReport);
    showCharts(AReport, false);
    ASSERT_TRUE(AReport.Prepare());
    const PrintedPdf hidden(AReport);
    showCharts(AReport, true);
    expectNothingPastThePaperOrOnACharts(shown, hidden, charts, APaper);
}

// A cube file of sixty customers' sales, and the templates made on it: the shipped grid
// and chart template with its table on a report cube as the designer leaves it (the
// object sized to the table it shows), and a chain of three report-cube tables (the
// customers, the customers by product, the years) over a chart of the products, with
// the shipped templates' header and footer.
struct HandMadeTemplates {
    SalesSlice Sales{60, 3};
    QString CubeFile = Sales.Dir.filePath(QStringLiteral("ventas.mdc"));
    QByteArray GridAndChart, Chain;

    HandMadeTemplates()
    {
        Sales.Cube.SaveToFile(CubeFile);
        GridAndChart = MakeGridAndChart();
        Chain = MakeChain();
    }
    TtvxpCube *AddCube(TrpxReportPage *APage) const
    {
        auto *cube = new TtvxpCube(APage);
        cube->SetName(QStringLiteral("Cube1"));
        cube->SetFileName(CubeFile);
        cube->SetActive(true);
        return cube;
    }
    QByteArray MakeGridAndChart() const
    {
        TrpxReport report;
        report.LoadFromFile(QStringLiteral(QUELVA_SOURCE_DIR "/resources/Reportes/RepGridGrafica.rp3"));
        auto *cross = dynamic_cast<TtvxpCrossView *>(report.FindObject(QStringLiteral("Cross1")));
        cross->SetCube(AddCube(report.Pages().front()));
        SalesSlice::LayOut(*cross->OwnSlice(), {"Customer"}, {}, {"Amount", "Year"}, QStringLiteral("cols"));
        QImage image(800, 1200, QImage::Format_RGB32);
        QPainter painter(&image);
        cross->Draw(painter, 1, 1, 0, 0);
        return report.SaveToBytes();
    }
    QByteArray MakeChain() const
    {
        TrpxReport report;
        report.LoadFromFile(QStringLiteral(QUELVA_SOURCE_DIR "/resources/Reportes/RepGridGrafica.rp3"));
        TrpxReportPage *page = report.Pages().front();
        TtvxpCube *cube = AddCube(page);
        auto *band = dynamic_cast<TrpxBand *>(report.FindObject(QStringLiteral("Rejilla")));
        auto table = [&](const char *AName, const QStringList &ARows) {
            auto *cross = dynamic_cast<TtvxpCrossView *>(report.FindObject(QLatin1String(AName)));
            if (!cross) {
                cross = new TtvxpCrossView(band);
                cross->SetName(QLatin1String(AName));
                cross->SetBounds(0, 0, 200, 20);
            }
            cross->SetCube(cube);
            SalesSlice::LayOut(*cross->OwnSlice(), ARows, {}, {"Amount"}, QStringLiteral("cols"));
            cross->SetNextCrossGap(10);
            return cross;
        };
        TtvxpCrossView *customers = table("Cross1", {"Customer"});
        TtvxpCrossView *products = table("Cross2", {"Customer", "Product"});
        customers->SetNextCross(products);
        products->SetNextCross(table("Cross3", {"Year"}));
        auto *chart = dynamic_cast<TtvxpChartView *>(report.FindObject(QStringLiteral("Grafica1")));
        chart->SetCube(cube);
        SalesSlice::LayOut(*chart->OwnSlice(), {"Product"}, {}, {"Amount"});
        return report.SaveToBytes();
    }
};

} // namespace

TEST(PrintedPapers, NoWordPastThePaperAndNoneOnAChart)
{
    FixedClock clock;
    // The application's grid and chart: sixty customers, over several pages of every paper.
    SalesSlice application(60, 3);
    application.Layout({"Customer"}, {}, {"Amount"}, QStringLiteral("cols"));
    TToolProviders providers(&application.Slice);
    const HandMadeTemplates handMade;
    const struct {
        const char *Name;
        QByteArray Bytes; // empty: the shipped file of that name
    } templates[] = {{"RepGrid.rp3", {}},
                     {"RepGrafica.rp3", {}},
                     {"RepGridGrafica.rp3", {}},
                     {"the grid and chart on a report cube", handMade.GridAndChart},
                     {"a chain of report-cube tables", handMade.Chain}};
    for (const auto &t : templates)
        for (const TPaper &paper : kPapers) {
            SCOPED_TRACE(std::string(t.Name) + " on " + paper.Name);
            TrpxReport report;
            if (t.Bytes.isEmpty())
                report.LoadFromFile(QStringLiteral(QUELVA_SOURCE_DIR "/resources/Reportes/") + QLatin1String(t.Name));
            else
                report.LoadFromBytes(t.Bytes);
            report.SetVariable(QStringLiteral("CUBO"), QStringLiteral("'Ventas'"));
            expectPrintedWithin(report, paper);
        }
}

TEST(PrintedPapers, TheHandMadeTemplatesPrintSoThroughQvreport)
{
    FixedClock clock;
    const HandMadeTemplates handMade;
    QTemporaryDir dir;
    for (const auto &[name, bytes] : {std::pair{"grid-and-chart", handMade.GridAndChart}, {"chain", handMade.Chain}})
        for (const TPaper &paper : {kPapers[1], kPapers[6]}) {
            SCOPED_TRACE(std::string(name) + " on " + paper.Name);
            TrpxReport report;
            report.LoadFromBytes(bytes);
            report.Pages().front()->SetPaperSize(paper.Width, paper.Height);
            ASSERT_TRUE(report.Prepare());
            const TRects charts = chartRects(report);
            // The template on that paper, and again with its charts hidden, each through qvreport.
            std::vector<PrintedPdf> pdfs;
            for (const bool shown : {true, false}) {
                showCharts(report, shown);
                const QString file = dir.filePath(QStringLiteral("%1.rp3").arg(shown));
                report.SaveToFile(file);
                const QString pdf = dir.filePath(QStringLiteral("%1.pdf").arg(shown));
                QProcess qvreport;
                qvreport.start(QStringLiteral(QVREPORT_EXE),
                               {QStringLiteral("--csv"), handMade.Sales.Dir.filePath(QStringLiteral("sales.csv")),
                                QStringLiteral("--rows"), QStringLiteral("Customer"), QStringLiteral("--template"),
                                file, QStringLiteral("--pdf"), pdf});
                ASSERT_TRUE(qvreport.waitForFinished(120000));
                ASSERT_EQ(qvreport.exitCode(), 0) << qvreport.readAllStandardError().toStdString();
                pdfs.emplace_back(pdf);
            }
            expectNothingPastThePaperOrOnACharts(pdfs[0], pdfs[1], charts, paper);
        }
}
