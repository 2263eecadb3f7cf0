// What follows a cross-tab prints below all of it: below a table taller than the object
// the designer sized, below the tallest table of a NextCross chain, on the last page of a
// table printed down, then across. A table that starts where its first column does not
// fit, or only fits by breaking its captions inside their words, goes as the page cuts put
// the columns that do not fit: on a page of its own.
#include "ReportTestSupport.h"

#include "tools/common/ToolProviders.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The lowest edge of the memos of a prepared page that print the tables (not ANot).
double tablesBottom(const TrpxReport &AReport, int APage, const TrpxView *ANot)
{
    double bottom = 0;
    for (const auto &o : AReport.PreparedPages().GetPage(APage).Objects)
        if (o.get() != ANot && dynamic_cast<const TtvxpMemoView *>(o.get()))
            bottom = std::max(bottom, o->Top() + o->Height());
    return bottom;
}

// The prepared copy of the chart, and its page.
const TrpxView *printedChart(const TrpxReport &AReport, int &APage)
{
    for (APage = 0; APage < AReport.PreparedPages().Count(); ++APage)
        for (const auto &o : AReport.PreparedPages().GetPage(APage).Objects)
            if (dynamic_cast<const TtvxpChartView *>(o.get()))
                return o.get();
    return nullptr;
}

// A table of the amounts by customer and product on Cube1, and the amounts by year.
TtvxpCrossView *addTable(SharedCubeReport &AReport, const QString &AName, const QStringList &ARows)
{
    auto *cross = new TtvxpCrossView(AReport.Data);
    cross->SetName(AName);
    cross->SetBounds(0, 0, 200, 20);
    cross->SetCube(AReport.Cube1);
    SalesSlice::LayOut(*cross->OwnSlice(), ARows, {}, {"Amount"}, QStringLiteral("cols"));
    return cross;
}

} // namespace

TEST(CrossFollowers, TheChartPrintsBelowAllOfWhatTheTablesPrinted)
{
    const struct {
        const char *Name;
        std::function<void(SharedCubeReport &)> Make;
        int TablePages; // the pages the tables take at least
    } cases[] = {
        // The designer draws the table and sizes the object to it: taller than its band.
        {"a table the designer sized",
         [](SharedCubeReport &r) {
             QImage image(800, 600, QImage::Format_RGB32);
             QPainter painter(&image);
             r.Cross->Draw(painter, 1, 1, 0, 0);
             ASSERT_GT(r.Cross->Height(), r.Data->Height());
         },
         1},
        // The middle table of the chain is the tallest.
        {"a chain Cross1 -> Cross2 -> Cross3",
         [](SharedCubeReport &r) {
             TtvxpCrossView *cross2 = addTable(r, QStringLiteral("Cross2"), {"Customer", "Product"});
             TtvxpCrossView *cross3 = addTable(r, QStringLiteral("Cross3"), {"Year"});
             r.Cross->SetNextCross(cross2);
             cross2->SetNextCross(cross3);
         },
         1},
        // Printed down, then across, two row bands (or more, where the font's captions need
        // more lines) by two column bands: the table ends on its fourth page or later.
        {"a table printed down, then across",
         [](SharedCubeReport &r) {
             SalesSlice::LayOut(*r.Cross->OwnSlice(), {}, {"Product", "Year"}, {}, QString());
             r.Cross->SetDownThenAcross(true);
             r.Page->SetPaperSize(148, 60);
         },
         4},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        FixedClock clock;
        SharedCubeReport r;
        // A chart low enough to find room on any page the tables leave some.
        r.Summary->SetHeight(40);
        r.Chart->SetBounds(0, 0, 200, 30);
        c.Make(r);
        ASSERT_TRUE(r.Report.Prepare());
        int page = -1;
        const TrpxView *chart = printedChart(r.Report, page);
        ASSERT_NE(chart, nullptr);
        // Nothing of the tables on a later page, nor below the chart's top on its page.
        int lastTablePage = 0;
        for (int p = 0; p < r.Report.PreparedPages().Count(); ++p)
            if (tablesBottom(r.Report, p, chart) > 0)
                lastTablePage = p;
        EXPECT_GE(lastTablePage + 1, c.TablePages);
        EXPECT_GE(page, lastTablePage);
        EXPECT_GE(chart->Top() + 1e-6, tablesBottom(r.Report, page, chart)) << "on page " << page;
        EXPECT_LE(chart->Top() + chart->Height(), r.Page->PrintableHeight() + 1e-6);
    }
}

TEST(CrossFollowers, ATableWhoseFirstColumnDoesNotFitBesideItStartsOnANewPage)
{
    // On A5 (484 units across) Cross2 starts where Cross1 ends, at 170: its row headers and
    // first column fit there; Cross3 would start at 415, where they do not.
    FixedClock clock;
    SharedCubeReport r;
    r.Page->SetPaperSize(148, 210);
    TtvxpCrossView *cross2 = addTable(r, QStringLiteral("Cross2"), {"Product"});
    TtvxpCrossView *cross3 = addTable(r, QStringLiteral("Cross3"), {"Year"});
    r.Cross->SetNextCross(cross2);
    r.Cross->SetNextCrossGap(10);
    cross2->SetNextCross(cross3);
    cross2->SetNextCrossGap(5);
    ASSERT_TRUE(r.Report.Prepare());
    const TrpxMemoView *customer = r.Find(0, QStringLiteral("c00")), *product = r.Find(0, QStringLiteral("p00"));
    ASSERT_TRUE(customer && product);
    EXPECT_EQ(product->Top(), customer->Top());
    EXPECT_GT(product->Left(), customer->Left() + customer->Width());
    // The year table is not on the first page: a new one holds it, against the left
    // margin, at the height the chain started at.
    EXPECT_EQ(r.Find(0, QStringLiteral("2020")), nullptr);
    const TrpxMemoView *year = r.Find(1, QStringLiteral("2020"));
    ASSERT_NE(year, nullptr);
    EXPECT_EQ(year->Top(), customer->Top());
    EXPECT_EQ(year->Left(), 0);
    // Nothing printed reaches past the paper.
    const double width = r.Page->PrintableWidth();
    for (int p = 0; p < r.Report.PreparedPages().Count(); ++p)
        for (const auto &o : r.Report.PreparedPages().GetPage(p).Objects)
            EXPECT_LE(o->Left() + o->Width(), width + 1e-6) << o->ClassName().toStdString() << " on page " << p;
    // A table given room beside it keeps its place: on A4 the year table follows Cross2.
    r.Page->SetPaperSize(210, 297);
    ASSERT_TRUE(r.Report.Prepare());
    year = r.Find(0, QStringLiteral("2020"));
    ASSERT_NE(year, nullptr);
    EXPECT_GT(year->Left(), r.Find(0, QStringLiteral("p00"))->Left());
}

TEST(CrossFollowers, ATableThatWouldBreakItsCaptionsBesideTheOneBeforeStartsOnANewPage)
{
    // Customers by product, each level as wide as its longest word, by their units and
    // amount: the amounts' column is wider than the first. Chained where the row headers
    // and first column just fit beside the table before it, the row headers would give up
    // room below those words for the amounts.
    FixedClock clock;
    SalesSlice customers(3, 2);
    customers.Layout({"Customer"}, {}, {"Amount"}, QStringLiteral("cols"));
    SalesSlice products(QByteArray("Customer:string,Product:string,Units:integer,Amount:float\n"
                                   "Comercializadora Tapatía,Electrodomésticos Finos,3,12345678.25\n"
                                   "Comercializadora Regia,Electrodomésticos Baratos,4,23456789.5\n"));
    products.Layout({"Customer", "Product"}, {}, {"Units", "Amount"}, QStringLiteral("cols"));
    const QStringList words = {"Comercializadora", "Tapatía", "Regia", "Electrodomésticos", "Finos", "Baratos"};
    CrossReport r;
    r.Cross->SetSlice(&customers.Slice);
    ASSERT_TRUE(r.Report.Prepare());
    double right = 0;
    for (const auto &o : r.Report.PreparedPages().GetPage(0).Objects)
        right = std::max(right, o->Left() + o->Width());
    // The products on a page of their own: their row headers and first column.
    r.Cross->SetSlice(&products.Slice);
    ASSERT_TRUE(r.Report.Prepare());
    const TrpxMemoView *units = r.Find(0, QStringLiteral("3"));
    ASSERT_NE(units, nullptr);
    ASSERT_GT(r.Find(0, QStringLiteral("23,456,789.50"))->Width(), units->Width());
    const double alone = units->Left();
    // Chained 4 units short of that room.
    r.Cross->SetSlice(&customers.Slice);
    auto *next = new TtvxpCrossView(r.Data);
    next->SetName(QStringLiteral("Cross2"));
    next->SetBounds(0, 0, 200, 20);
    next->SetSlice(&products.Slice);
    r.Cross->SetNextCross(next);
    r.Cross->SetNextCrossGap(r.Page->PrintableWidth() - (alone + units->Width()) + 4 - right);
    ASSERT_TRUE(r.Report.Prepare());
    // On a page of its own, against the left margin, in its sizes there: every word of its
    // captions whole.
    EXPECT_EQ(r.Find(0, QStringLiteral("3")), nullptr);
    units = r.Find(1, QStringLiteral("3"));
    ASSERT_NE(units, nullptr);
    EXPECT_NEAR(units->Left(), alone, 0.5);
    const QStringList printed = PrintedPdf(r.Report).Texts();
    for (const QString &w : words)
        EXPECT_TRUE(printed.contains(w)) << w.toStdString() << " in " << printed.join(QLatin1Char(' ')).toStdString();
}
