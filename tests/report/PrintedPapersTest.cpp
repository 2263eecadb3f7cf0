// The shipped templates and templates made on a report cube, printed on A4, A5, letter,
// legal and A4, letter and A5 landscape, and read back by pdftotext: no word lies past the
// printable area of its page, none on another, and none but the chart's own on a chart;
// every figure of every table, every memo of a band and every chart prints once, and every
// caption whole (wrapped only between words, none left out or cut). The templates made on the
// report cube of customers with long names: the grid and chart template with its table as
// the designer sizes it, NextCross chains printed across then down and down then across,
// two tables in one band, a table with a memo and a chart below it in its band, a chain
// with a memo below it, a band taller than the page, and a table sized by its templates.
// The charts' words are told from the others by printing the same report with its charts
// hidden. The templates made on the cube print so through qvreport and through the
// designer too.
#include "ReportTestSupport.h"

#include "tools/common/ToolProviders.h"

#include "platform/report/ReportDesigner.h"

#include <QImage>
#include <QPainter>
#include <QSet>

#include <gtest/gtest.h>

#include <functional>
#include <map>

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

// Thirty-six customers whose names share their first words ("Distribuidora del Norte 01",
// "Distribuidora del Sur 03"), four products of several words, in two years; every amount
// is distinct.
const QStringList kCustomerNames = {"Distribuidora del Norte", "Farmacia San Juan de los Lagos",
                                    "Distribuidora del Sur",   "Abarrotes La Esperanza",
                                    "Farmacia Guadalupe",      "Comercial Hermanos Ortiz"};
const QStringList kProducts = {"Jabón de tocador", "Detergente en polvo", "Papel higiénico", "Crema dental"};
constexpr int kCustomers = 36;

QStringList customers()
{
    QStringList names;
    for (int c = 0; c < kCustomers; ++c)
        names << QStringLiteral("%1 %2")
                     .arg(kCustomerNames[c % kCustomerNames.size()])
                     .arg(c + 1, 2, 10, QLatin1Char('0'));
    return names;
}

QByteArray salesCsv()
{
    QByteArray csv = "Customer:string,Product:string,Year:integer,Amount:float\n";
    const QStringList names = customers();
    for (int c = 0; c < names.size(); ++c)
        for (int p = 0; p < kProducts.size(); ++p)
            csv += QStringLiteral("%1,%2,%3,%4\n")
                       .arg(names[c], kProducts[p])
                       .arg(2020 + p % 2)
                       .arg(c * 1000 + p * 10 + 1)
                       .toUtf8();
    return csv;
}

using TRects = std::vector<std::vector<QRectF>>; // by page, in points

// Where a prepared object prints, in points from the paper's corner.
QRectF pointsOf(const TrpxPreparedPages::Page &APage, const TrpxView &AObject)
{
    return QRectF(APage.LeftMargin * kPointsPerMm + AObject.Left() * kPointsPerUnit,
                  APage.TopMargin * kPointsPerMm + AObject.Top() * kPointsPerUnit, AObject.Width() * kPointsPerUnit,
                  AObject.Height() * kPointsPerUnit);
}

// Where the charts of the prepared pages print.
TRects chartRects(const TrpxReport &AReport)
{
    TRects rects;
    const TrpxPreparedPages &pages = AReport.PreparedPages();
    for (int p = 0; p < pages.Count(); ++p) {
        rects.emplace_back();
        for (const auto &o : pages.GetPage(p).Objects)
            if (dynamic_cast<const TtvxpChartView *>(o.get()))
                rects.back().push_back(pointsOf(pages.GetPage(p), *o));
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

// The checks on the positions of one print: AShown with its charts, AHidden without them,
// APaper the paper.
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

// What is in one list and not in the other, as often as it is missing.
std::string missingFrom(const QStringList &AExpected, const QStringList &AFound)
{
    std::map<QString, int> count;
    for (const QString &t : AExpected)
        ++count[t];
    for (const QString &t : AFound)
        --count[t];
    std::string out;
    for (const auto &[text, n] : count)
        if (n != 0)
            out += (n > 0 ? " missing " : " extra ") + text.toStdString() + " (" + std::to_string(std::abs(n)) + ")";
    return out;
}

// A number as the tables print an amount: thousands separated, two decimals.
const QRegularExpression kFigure(QStringLiteral("^-?[\\d,]*\\d\\.\\d\\d$"));

// The amounts in the cells of every table of the report: a table of a report cube shows
// its own slice, one of a provider the application's.
QStringList tableFigures(const TrpxReport &AReport, TtvxSlice *AApplication)
{
    std::vector<TrpxComponent *> all;
    AReport.AllObjects(all);
    QStringList figures;
    for (TrpxComponent *o : all) {
        auto *cross = dynamic_cast<TtvxpCrossView *>(o);
        TtvxSlice *slice = !cross ? nullptr : cross->SliceGridProvider() ? AApplication : cross->OwnSlice();
        if (!slice || !slice->Active())
            continue;
        TtvxMeasureCell cell;
        for (int c = 0; c < slice->ColCount(); ++c)
            for (int r = 0; r < slice->RowCount(); ++r) {
                slice->GetMeasureCell(c, r, cell);
                if (kFigure.match(cell.StrValue).hasMatch())
                    figures << cell.StrValue;
            }
    }
    return figures;
}

// Every figure of the tables prints once: the numbers on the paper are those of the
// tables' cells, as often as the cells hold them.
void expectEveryFigureOnce(const PrintedPdf &APdf, const QStringList &AFigures)
{
    const QStringList printed = APdf.Texts().filter(kFigure);
    EXPECT_EQ(printed.size(), AFigures.size()) << missingFrom(AFigures, printed);
    EXPECT_EQ(missingFrom(AFigures, printed), "");
}

// Each memo of a band (one word each) prints once.
void expectEveryMemoOnce(const PrintedPdf &APdf, const QStringList &AMemos)
{
    const QStringList words = APdf.Texts();
    for (const QString &memo : AMemos)
        EXPECT_EQ(words.count(memo), 1) << memo.toStdString();
}

// The words of a page that lie inside ARect, line by line, joined by blanks.
QString wordsWithin(const PrintedPdf::Page &APage, const QRectF &ARect)
{
    std::vector<const PrintedPdf::Word *> inside;
    for (const PrintedPdf::Word &w : APage.Words)
        if (ARect.contains(boxOf(w).center()))
            inside.push_back(&w);
    std::sort(inside.begin(), inside.end(), [](const PrintedPdf::Word *a, const PrintedPdf::Word *b) {
        return std::abs(a->Top - b->Top) > 2 ? a->Top < b->Top : a->Left < b->Left;
    });
    QStringList texts;
    for (const PrintedPdf::Word *w : inside)
        texts << w->Text;
    return texts.join(QLatin1Char(' '));
}

// Every caption prints whole in some cell: the words inside one printed memo are the
// caption's, in order. No word on the paper is a piece of a word of a caption.
void expectCaptionsWhole(const TrpxReport &AReport, const PrintedPdf &APdf, const QStringList &ACaptions)
{
    const TrpxPreparedPages &pages = AReport.PreparedPages();
    ASSERT_EQ(size_t(pages.Count()), APdf.Pages.size());
    QSet<QString> shown;
    for (int p = 0; p < pages.Count(); ++p)
        for (const auto &o : pages.GetPage(p).Objects)
            if (auto *memo = dynamic_cast<const TrpxMemoView *>(o.get()); memo && memo->Visible())
                shown.insert(wordsWithin(APdf.Pages[size_t(p)], pointsOf(pages.GetPage(p), *memo)));
    // The fields' names print in the corner, as captions too.
    QSet<QString> words{QStringLiteral("Customer"), QStringLiteral("Product"), QStringLiteral("Year"),
                        QStringLiteral("Amount")};
    for (const QString &caption : ACaptions) {
        EXPECT_TRUE(shown.contains(caption)) << caption.toStdString() << " is not printed whole";
        for (const QString &w : caption.split(QLatin1Char(' ')))
            words.insert(w);
    }
    for (const QString &w : APdf.Texts()) {
        EXPECT_FALSE(w.contains(QChar(0x2026))) << w.toStdString() << " is cut short";
        if (words.contains(w) || w.size() < 2)
            continue;
        for (const QString &whole : words)
            EXPECT_FALSE(whole.startsWith(w) || whole.endsWith(w))
                << w.toStdString() << " is a piece of " << whole.toStdString();
    }
}

// Every chart prints once, as tall as designed or at least half as tall as a page holds.
void expectEveryChartOnce(const TrpxReport &AReport)
{
    const TrpxReportPage *format = AReport.Pages().front();
    double room = format->PrintableHeight();
    for (const TrpxBand *band : format->Bands())
        if (band->Kind() == bkPageHeader || band->Kind() == bkPageFooter)
            room -= band->Height();
    std::vector<TrpxComponent *> all;
    AReport.AllObjects(all);
    for (const TrpxComponent *o : all) {
        const auto *chart = dynamic_cast<const TtvxpChartView *>(o);
        if (!chart)
            continue;
        int printed = 0;
        for (int p = 0; p < AReport.PreparedPages().Count(); ++p)
            for (const auto &copy : AReport.PreparedPages().GetPage(p).Objects)
                if (dynamic_cast<const TtvxpChartView *>(copy.get()) && copy->Name() == chart->Name()) {
                    ++printed;
                    EXPECT_GE(copy->Height(), std::min(chart->Height(), room / 2)) << chart->Name().toStdString();
                }
        EXPECT_EQ(printed, 1) << chart->Name().toStdString();
    }
}

void showCharts(TrpxReport &AReport, bool AShow)
{
    std::vector<TrpxComponent *> all;
    AReport.AllObjects(all);
    for (TrpxComponent *o : all)
        if (auto *chart = dynamic_cast<TtvxpChartView *>(o))
            chart->SetVisible(AShow);
}

// What a template is to print: the one-word texts of its memos, and the captions of its tables.
struct TExpected {
    QStringList Memos, Captions;
};

// The checks on the words of one print: AShown and AHidden as above, AReport prepared as
// AHidden was.
void expectPrintedWhole(const PrintedPdf &AShown, const PrintedPdf &AHidden, const TRects &ACharts,
                        const TPaper &APaper, const TrpxReport &AReport, TtvxSlice *AApplication,
                        const TExpected &AExpected)
{
    expectNothingPastThePaperOrOnACharts(AShown, AHidden, ACharts, APaper);
    expectEveryFigureOnce(AHidden, tableFigures(AReport, AApplication));
    expectEveryMemoOnce(AHidden, AExpected.Memos);
    expectCaptionsWhole(AReport, AHidden, AExpected.Captions);
}

// Prints the report on the paper twice, with and without its charts, and checks both.
void expectPrintedWithin(TrpxReport &AReport, const TPaper &APaper, TtvxSlice *AApplication, const TExpected &AExpected)
{
    for (TrpxReportPage *page : AReport.Pages())
        page->SetPaperSize(APaper.Width, APaper.Height);
    ASSERT_TRUE(AReport.Prepare());
    const TRects charts = chartRects(AReport);
    expectEveryChartOnce(AReport);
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
    expectPrintedWhole(shown, hidden, charts, APaper, AReport, AApplication, AExpected);
    showCharts(AReport, true);
}

// The designer draws a cross-tab and sizes the object to the table it shows.
void drawAsTheDesignerDoes(TtvxpCrossView &ACross)
{
    QImage image(800, 1200, QImage::Format_RGB32);
    QPainter painter(&image);
    ACross.Draw(painter, 1, 1, 0, 0);
}

// A cube file of the sales, and the templates made on it, each on the shipped grid and
// chart template (its header and footer, its chart of the products in a band of its own).
struct HandMadeTemplates {
    SalesSlice Sales{salesCsv()};
    QString CubeFile = Sales.Dir.filePath(QStringLiteral("ventas.mdc"));

    struct TTemplate {
        const char *Name;
        QByteArray Bytes;
        TExpected Expected;
    };
    std::vector<TTemplate> Templates;

    HandMadeTemplates()
    {
        Sales.Cube.SaveToFile(CubeFile);
        const QStringList all = customers() + kProducts;
        Templates = {{"the grid and chart on a report cube", MakeGridAndChart(), {{}, customers()}},
                     {"a chain of report-cube tables", MakeChain(false), {{}, all}},
                     {"a chain printed down, then across", MakeChain(true), {{}, all}},
                     {"two tables in one band", MakeTwoTables(), {{}, all}},
                     {"a table with a memo and a chart below it",
                      MakeTableMemoAndChart(),
                      {{"NotaBajoLaTabla", "NotaBajoElDibujo"}, customers()}},
                     {"a chain with a memo below it", MakeChainWithMemo(), {{"NotaBajoLaCadena"}, all}},
                     {"a band taller than the page",
                      MakeTallBand(),
                      {{"ArribaDeLaBanda", "AMediaBanda", "BajoElDibujoAlto", "AlFinalDeLaBanda"}, customers()}},
                     {"a table sized by its templates", MakeSizedByTemplates(), {{}, customers()}}};
    }

    // The shipped grid and chart template, its chart on the cube.
    std::unique_ptr<TrpxReport> Start(TtvxpCube *&ACube) const
    {
        auto report = std::make_unique<TrpxReport>();
        report->LoadFromFile(QStringLiteral(QUELVA_SOURCE_DIR "/resources/Reportes/RepGridGrafica.rp3"));
        ACube = new TtvxpCube(report->Pages().front());
        ACube->SetName(QStringLiteral("Cube1"));
        ACube->SetFileName(CubeFile);
        ACube->SetActive(true);
        auto *chart = dynamic_cast<TtvxpChartView *>(report->FindObject(QStringLiteral("Grafica1")));
        chart->SetCube(ACube);
        SalesSlice::LayOut(*chart->OwnSlice(), {"Product"}, {}, {"Amount"});
        return report;
    }
    static TrpxBand *Band(TrpxReport &AReport)
    {
        return dynamic_cast<TrpxBand *>(AReport.FindObject(QStringLiteral("Rejilla")));
    }
    // Cross1 of the template, or a new table at ATop of the band, on the cube.
    static TtvxpCrossView *Table(TrpxReport &AReport, TtvxpCube *ACube, const char *AName, const QStringList &ARows,
                                 const QStringList &ACols = {}, double ATop = 0)
    {
        auto *cross = dynamic_cast<TtvxpCrossView *>(AReport.FindObject(QLatin1String(AName)));
        if (!cross) {
            cross = new TtvxpCrossView(Band(AReport));
            cross->SetName(QLatin1String(AName));
            cross->SetBounds(0, ATop, 200, 20);
        }
        cross->SetCube(ACube);
        SalesSlice::LayOut(*cross->OwnSlice(), ARows, ACols, {"Amount"}, QStringLiteral("cols"));
        return cross;
    }
    static TrpxMemoView *Memo(TrpxBand *ABand, const QString &AText, double ALeft, double ATop)
    {
        auto *memo = new TrpxMemoView(ABand);
        memo->SetName(AText);
        memo->SetBounds(ALeft, ATop, 200, 18);
        memo->SetText(AText);
        return memo;
    }
    static TtvxpChartView *Chart(TrpxBand *ABand, TtvxpCube *ACube, const QString &AName, const QRectF &ABounds)
    {
        auto *chart = new TtvxpChartView(ABand);
        chart->SetName(AName);
        chart->SetBounds(ABounds.left(), ABounds.top(), ABounds.width(), ABounds.height());
        chart->SetCube(ACube);
        SalesSlice::LayOut(*chart->OwnSlice(), {"Product"}, {}, {"Amount"});
        return chart;
    }
    static double BottomOf(const TrpxView *AView) { return AView->Top() + AView->Height(); }

    // The template's table on the cube as the designer leaves it (the object sized to the
    // table it shows).
    QByteArray MakeGridAndChart() const
    {
        TtvxpCube *cube = nullptr;
        std::unique_ptr<TrpxReport> report = Start(cube);
        TtvxpCrossView *cross = Table(*report, cube, "Cross1", {"Customer"});
        SalesSlice::LayOut(*cross->OwnSlice(), {}, {}, {"Year"}, QString());
        drawAsTheDesignerDoes(*cross);
        return report->SaveToBytes();
    }
    // The customers, the customers by product and the years, chained; printed down, then
    // across, the customers by product and year, the products by year and the years.
    QByteArray MakeChain(bool ADownThenAcross) const
    {
        TtvxpCube *cube = nullptr;
        std::unique_ptr<TrpxReport> report = Start(cube);
        std::vector<TtvxpCrossView *> chain;
        if (ADownThenAcross)
            chain = {Table(*report, cube, "Cross1", {"Customer"}, {"Product", "Year"}),
                     Table(*report, cube, "Cross2", {"Product"}, {"Year"}), Table(*report, cube, "Cross3", {"Year"})};
        else
            chain = {Table(*report, cube, "Cross1", {"Customer"}),
                     Table(*report, cube, "Cross2", {"Customer", "Product"}), Table(*report, cube, "Cross3", {"Year"})};
        for (size_t i = 0; i < chain.size(); ++i) {
            chain[i]->SetDownThenAcross(ADownThenAcross);
            chain[i]->SetNextCrossGap(10);
            if (i + 1 < chain.size())
                chain[i]->SetNextCross(chain[i + 1]);
        }
        return report->SaveToBytes();
    }
    // The customers, and below them the products by year, each as the designer sized it.
    QByteArray MakeTwoTables() const
    {
        TtvxpCube *cube = nullptr;
        std::unique_ptr<TrpxReport> report = Start(cube);
        TtvxpCrossView *customers = Table(*report, cube, "Cross1", {"Customer"});
        drawAsTheDesignerDoes(*customers);
        TtvxpCrossView *products = Table(*report, cube, "Cross2", {"Product"}, {"Year"}, BottomOf(customers) + 10);
        drawAsTheDesignerDoes(*products);
        Band(*report)->SetHeight(BottomOf(products));
        return report->SaveToBytes();
    }
    // The customers, a memo, a chart of the products and a memo, one below the other.
    QByteArray MakeTableMemoAndChart() const
    {
        TtvxpCube *cube = nullptr;
        std::unique_ptr<TrpxReport> report = Start(cube);
        TrpxBand *band = Band(*report);
        TtvxpCrossView *table = Table(*report, cube, "Cross1", {"Customer"});
        drawAsTheDesignerDoes(*table);
        TrpxMemoView *note = Memo(band, QStringLiteral("NotaBajoLaTabla"), 0, BottomOf(table) + 10);
        TtvxpChartView *chart =
            Chart(band, cube, QStringLiteral("GraficaBajoLaTabla"), QRectF(0, BottomOf(note) + 10, 718, 300));
        // As wide as the page, as the shipped template's chart.
        chart->SetAnchors(akLeft | akRight);
        TrpxMemoView *last = Memo(band, QStringLiteral("NotaBajoElDibujo"), 0, BottomOf(chart) + 10);
        band->SetHeight(BottomOf(last));
        return report->SaveToBytes();
    }
    // The chain of the customers, the customers by product and the years across, then
    // down, as the designer sized them, and a memo below the three.
    QByteArray MakeChainWithMemo() const
    {
        TtvxpCube *cube = nullptr;
        std::unique_ptr<TrpxReport> report = MakeReport(MakeChain(false), cube);
        double bottom = 0;
        for (const char *name : {"Cross1", "Cross2", "Cross3"}) {
            auto *cross = dynamic_cast<TtvxpCrossView *>(report->FindObject(QLatin1String(name)));
            drawAsTheDesignerDoes(*cross);
            bottom = std::max(bottom, BottomOf(cross));
        }
        TrpxBand *band = Band(*report);
        band->SetHeight(BottomOf(Memo(band, QStringLiteral("NotaBajoLaCadena"), 0, bottom + 10)));
        return report->SaveToBytes();
    }
    // Below the customers' band, a band of 1,200 units: a memo at its top, a chart taller
    // than most pages with a memo under it, a memo halfway down beside it, a chart that
    // starts past the page and a memo at the band's foot.
    QByteArray MakeTallBand() const
    {
        TtvxpCube *cube = nullptr;
        std::unique_ptr<TrpxReport> report = Start(cube);
        Table(*report, cube, "Cross1", {"Customer"});
        auto *band = new TrpxBand(report->Pages().front(), bkMasterData);
        band->SetName(QStringLiteral("Alta"));
        band->SetWidth(718);
        band->SetHeight(1200);
        Memo(band, QStringLiteral("ArribaDeLaBanda"), 0, 0);
        Chart(band, cube, QStringLiteral("GraficaAlta"), QRectF(0, 20, 230, 1100));
        Memo(band, QStringLiteral("AMediaBanda"), 250, 600);
        Chart(band, cube, QStringLiteral("GraficaAbajo"), QRectF(250, 1080, 230, 80));
        Memo(band, QStringLiteral("BajoElDibujoAlto"), 0, 1130);
        Memo(band, QStringLiteral("AlFinalDeLaBanda"), 0, 1170);
        return report->SaveToBytes();
    }
    // The customers in the sizes of the table's templates.
    QByteArray MakeSizedByTemplates() const
    {
        TtvxpCube *cube = nullptr;
        std::unique_ptr<TrpxReport> report = Start(cube);
        TtvxpCrossView *table = Table(*report, cube, "Cross1", {"Customer"});
        table->PaintSizes()->SetAutoSizeStyle(ssByMemoSize);
        drawAsTheDesignerDoes(*table);
        return report->SaveToBytes();
    }
    static std::unique_ptr<TrpxReport> MakeReport(const QByteArray &ABytes, TtvxpCube *&ACube)
    {
        auto report = std::make_unique<TrpxReport>();
        report->LoadFromBytes(ABytes);
        ACube = dynamic_cast<TtvxpCube *>(report->FindObject(QStringLiteral("Cube1")));
        return report;
    }
};

} // namespace

TEST(PrintedPapers, NoWordPastThePaperAndNoneOnAChart)
{
    FixedClock clock;
    // The application's grid and chart: the customers, over several pages of every paper.
    SalesSlice application(salesCsv());
    application.Layout({"Customer"}, {}, {"Amount"}, QStringLiteral("cols"));
    TToolProviders providers(&application.Slice);
    const HandMadeTemplates handMade;
    struct TCase {
        const char *Name;
        QByteArray Bytes; // empty: the shipped file of that name
        TExpected Expected;
    };
    std::vector<TCase> templates = {{"RepGrid.rp3", {}, {{}, customers()}},
                                    {"RepGrafica.rp3", {}, {}},
                                    {"RepGridGrafica.rp3", {}, {{}, customers()}}};
    for (const auto &t : handMade.Templates)
        templates.push_back({t.Name, t.Bytes, t.Expected});
    for (const auto &t : templates)
        for (const TPaper &paper : kPapers) {
            SCOPED_TRACE(std::string(t.Name) + " on " + paper.Name);
            TrpxReport report;
            if (t.Bytes.isEmpty())
                report.LoadFromFile(QStringLiteral(QUELVA_SOURCE_DIR "/resources/Reportes/") + QLatin1String(t.Name));
            else
                report.LoadFromBytes(t.Bytes);
            report.SetVariable(QStringLiteral("CUBO"), QStringLiteral("'Ventas'"));
            expectPrintedWithin(report, paper, &application.Slice, t.Expected);
        }
}

TEST(PrintedPapers, TheHandMadeTemplatesPrintSoThroughQvreport)
{
    FixedClock clock;
    const HandMadeTemplates handMade;
    QTemporaryDir dir;
    for (const auto &t : handMade.Templates)
        for (const TPaper &paper : {kPapers[1], kPapers[6]}) {
            SCOPED_TRACE(std::string(t.Name) + " on " + paper.Name);
            TrpxReport report;
            report.LoadFromBytes(t.Bytes);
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
                               {QStringLiteral("--csv"), handMade.Sales.Dir.filePath(QStringLiteral("data.csv")),
                                QStringLiteral("--rows"), QStringLiteral("Customer"), QStringLiteral("--template"),
                                file, QStringLiteral("--pdf"), pdf});
                ASSERT_TRUE(qvreport.waitForFinished(120000));
                ASSERT_EQ(qvreport.exitCode(), 0) << qvreport.readAllStandardError().toStdString();
                pdfs.emplace_back(pdf);
            }
            // The pages prepared here, as qvreport prepared them, tell where each memo printed.
            ASSERT_TRUE(report.Prepare());
            expectPrintedWhole(pdfs[0], pdfs[1], charts, paper, report, nullptr, t.Expected);
        }
}

TEST(PrintedPapers, TheHandMadeTemplatesPrintSoFromTheDesigner)
{
    // Each template opened in the designer, shown and saved there, then printed as the
    // preview prints it after the designer closes.
    FixedClock clock;
    const HandMadeTemplates handMade;
    QTemporaryDir dir;
    for (const auto &t : handMade.Templates) {
        SCOPED_TRACE(t.Name);
        TrpxReport report;
        report.LoadFromBytes(t.Bytes);
        const QString file = dir.filePath(QStringLiteral("diseñado.rp3"));
        {
            TrpxDesigner settings;
            TrpxDesignerForm form(report, settings);
            form.grab();
            ASSERT_TRUE(form.SaveTo(file));
        }
        TrpxReport saved;
        saved.LoadFromFile(file);
        saved.SetVariable(QStringLiteral("CUBO"), QStringLiteral("'Ventas'"));
        expectPrintedWithin(saved, kPapers[1], nullptr, t.Expected);
    }
}
