// What follows a cross-tab prints below all of it: below a table taller than the object
// the designer sized, below the tallest table of a NextCross chain, on the last page of a
// table printed down, then across.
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
        int TablePages; // the pages the tables take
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
        // Printed down, then across, two row bands by two column bands: the table ends on
        // its fourth page.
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
        EXPECT_EQ(lastTablePage + 1, c.TablePages);
        EXPECT_GE(page, lastTablePage);
        EXPECT_GE(chart->Top() + 1e-6, tablesBottom(r.Report, page, chart)) << "on page " << page;
        EXPECT_LE(chart->Top() + chart->Height(), r.Page->PrintableHeight() + 1e-6);
    }
}
