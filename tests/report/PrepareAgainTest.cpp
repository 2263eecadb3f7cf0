// Preparing a report changes nothing its objects store: prepared again (as the preview
// does after a page setup or an edit), it gives the same pages, and the template saves as
// it did before the first print. So for the shipped templates printing the application's
// grid and chart, and for cross-tabs of report cubes chained by NextCross, one of them
// printing a provider's grid.
#include "ReportTestSupport.h"

#include "tools/common/ToolProviders.h"

#include <gtest/gtest.h>

namespace {

// Every object of the prepared pages: its page, class, bounds, text and colours.
QStringList preparedObjects(const TrpxReport &AReport)
{
    QStringList out;
    const TrpxPreparedPages &pages = AReport.PreparedPages();
    for (int p = 0; p < pages.Count(); ++p)
        for (const auto &o : pages.GetPage(p).Objects) {
            const auto *memo = dynamic_cast<const TrpxMemoView *>(o.get());
            out << QStringLiteral("%1 %2 %3,%4 %5x%6 %7 %8 %9")
                       .arg(p)
                       .arg(o->ClassName())
                       .arg(o->Left())
                       .arg(o->Top())
                       .arg(o->Width())
                       .arg(o->Height())
                       .arg(memo ? memo->Text() : QString())
                       .arg(o->Color())
                       .arg(o->Frame().Typ);
        }
    return out;
}

// A table of the products by year on Cube1 beside Cross1, and, when AGridProvider, a third
// printing the application's grid; chained Cross1 -> Cross2 (-> Cross3) -> Cross1.
void chain(SharedCubeReport &AReport, bool AGridProvider)
{
    auto *cross2 = new TtvxpCrossView(AReport.Data);
    cross2->SetName(QStringLiteral("Cross2"));
    cross2->SetBounds(0, 0, 200, 20);
    cross2->SetCube(AReport.Cube1);
    SalesSlice::LayOut(*cross2->OwnSlice(), {"Product"}, {"Year"}, {"Amount"}, QStringLiteral("cols"));
    AReport.Cross->SetNextCross(cross2);
    AReport.Cross->SetNextCrossGap(8);
    TtvxpCrossView *last = cross2;
    if (AGridProvider) {
        auto *cross3 = new TtvxpCrossView(AReport.Data);
        cross3->SetName(QStringLiteral("Cross3"));
        cross3->SetBounds(30, 0, 200, 20);
        cross3->SetSliceGridProviderName(QStringLiteral("tvxpSliceGridProvider1"));
        cross2->SetNextCross(cross3);
        last = cross3;
    }
    last->SetNextCross(AReport.Cross);
}

} // namespace

TEST(PrepareAgain, GivesTheSamePagesAndLeavesTheTemplateAsItWas)
{
    FixedClock clock;
    SalesSlice application(12, 3);
    application.Layout({"Customer"}, {"Year"}, {"Amount"}, QStringLiteral("cols"));
    TToolProviders providers(&application.Slice);
    for (const char *name : {"RepGrid.rp3", "RepGrafica.rp3", "RepGridGrafica.rp3", "a chain of report-cube tables",
                             "a chain with a grid provider's table"}) {
        SCOPED_TRACE(name);
        SharedCubeReport shared;
        std::unique_ptr<TrpxReport> loaded;
        TrpxReport *report = &shared.Report;
        if (QLatin1String(name).endsWith(QLatin1String(".rp3"))) {
            loaded = std::make_unique<TrpxReport>();
            loaded->LoadFromFile(QStringLiteral(QUELVA_SOURCE_DIR "/resources/Reportes/") + QLatin1String(name));
            loaded->SetVariable(QStringLiteral("CUBO"), QStringLiteral("'Ventas'"));
            report = loaded.get();
        } else {
            chain(shared, QLatin1String(name).contains(QLatin1String("provider")));
        }
        const QByteArray before = report->SaveToBytes();
        ASSERT_TRUE(report->Prepare());
        const QStringList first = preparedObjects(*report);
        ASSERT_FALSE(first.isEmpty());
        for (int again = 2; again <= 5; ++again) {
            ASSERT_TRUE(report->Prepare());
            EXPECT_EQ(preparedObjects(*report), first) << again;
        }
        EXPECT_EQ(report->SaveToBytes(), before);
    }
}

TEST(PrepareAgain, AChainedTablePrintsBesideTheOneBeforeItOnlyInThatPrint)
{
    // Cross1 -> Cross2 -> Cross1: the link back to the first table moves nothing, in the
    // print or after it; Cross2 prints right of Cross1's cells, at its height.
    FixedClock clock;
    SharedCubeReport r;
    chain(r, false);
    ASSERT_TRUE(r.Report.Prepare());
    const TrpxMemoView *customer = r.Find(0, QStringLiteral("c00")), *amount = r.Find(0, QStringLiteral("Amount"));
    const TrpxMemoView *product = r.Find(0, QStringLiteral("p00"));
    ASSERT_TRUE(customer && amount && product);
    EXPECT_EQ(customer->Left(), 0);
    EXPECT_DOUBLE_EQ(product->Left(), amount->Left() + amount->Width() + 8);
    // Both tables start at the same height.
    double firstTop = 1e9, secondTop = 1e9;
    for (const auto &o : r.Report.PreparedPages().GetPage(0).Objects)
        if (dynamic_cast<const TtvxpMemoView *>(o.get()))
            (o->Left() < product->Left() ? firstTop : secondTop) =
                std::min(o->Left() < product->Left() ? firstTop : secondTop, o->Top());
    EXPECT_EQ(secondTop, firstTop);
    EXPECT_EQ(r.Cross->Left(), 0);
    EXPECT_EQ(r.Cross->NextCross()->Left(), 0);
    // Prepared again, the pages are the same.
    const QStringList first = preparedObjects(r.Report);
    ASSERT_TRUE(r.Report.Prepare());
    EXPECT_EQ(preparedObjects(r.Report), first);
}
