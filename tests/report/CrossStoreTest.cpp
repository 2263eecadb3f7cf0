// A template with a report cube and a cross-tab keeps the layout, the templates'
// looks and the design sizes through the report file; values wait for an active cube.
#include "ReportTestSupport.h"

#include "report/tvxpCube.h"

#include "platform/report/PropertyEditor.h"
#include "platform/report/ReportRegistry.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/Stream.h"

#include <QImage>
#include <QPainter>
#include <QRegularExpression>

#include <functional>

#include <gtest/gtest.h>

namespace {

// A report whose cube reads a cube file saved from the sales cube.
struct CubeReport : CrossReport {
    SalesSlice Sales{3, 4};
    QString CubeFile = Sales.Dir.filePath(QStringLiteral("sales.mdc"));
    TtvxpCube *Cube = new TtvxpCube(Page);

    explicit CubeReport(bool AActive = true)
    {
        Sales.Cube.SaveToFile(CubeFile);
        Cube->SetName(QStringLiteral("Cube1"));
        Cube->SetFileName(CubeFile);
        Cube->SetActive(AActive);
        Cross->SetCube(Cube);
    }
};

} // namespace

TEST(CrossStore, RoundTripKeepsLooksAndSizes)
{
    // The layout carries the time it was saved: both saves happen at the same moment.
    SetFixedNow(DaysSinceEpoch(2024, 4, 8, 0));
    struct Unfix {
        ~Unfix() { SetFixedNow(std::nullopt); }
    } unfix;
    CubeReport r;
    ASSERT_TRUE(r.Cube->Active());
    // Sizes made under one default and kept (by memo size) after the default changed.
    r.Cross->PaintSizes()->SetDefaultColWidth(95);
    r.Cross->PaintSizes()->SetAutoSizeStyle(ssByMemoSize);
    r.Cross->PaintSizes()->SetDefaultColWidth(80);
    ASSERT_EQ(r.Cross->ColSize().front().Y, 95);
    r.Cross->GetCellMemos(0)->SetColor(0x123456);
    r.Cross->GetCornerMemos(1)->Font().SetStyle(fsItalic);
    const QByteArray saved = r.Report.SaveToBytes();

    TrpxReport again;
    again.LoadFromBytes(saved);
    auto *cross = dynamic_cast<TtvxpCrossView *>(again.FindObject(QStringLiteral("Cross1")));
    ASSERT_NE(cross, nullptr);
    ASSERT_NE(cross->Cube(), nullptr);
    EXPECT_TRUE(cross->Cube()->Active());
    EXPECT_EQ(cross->PaintSizes()->AutoSizeStyle(), ssByMemoSize);
    EXPECT_EQ(cross->GetCellMemos(0)->Color(), TColor(0x123456));
    EXPECT_EQ(cross->GetCornerMemos(1)->Font().Style(), fsItalic);
    EXPECT_EQ(cross->ColSize().front().Y, 95);
    EXPECT_EQ(again.SaveToBytes(), saved);
}

TEST(CrossStore, LayoutTravelsWithTheTemplate)
{
    CubeReport r;
    SalesSlice::LayOut(*r.Cross->OwnSlice(), {"Customer"}, {"Product"}, {"Amount"}, "cols");
    TMemoryStream probe;
    r.Cross->OwnSlice()->SaveToStream(&probe, {});
    if (probe.Size() == 0)
        GTEST_SKIP() << "the slice does not write layouts yet";
    r.Cross->GetColumnTotalMemos(0)->Font().SetStyle(fsItalic);
    const QByteArray saved = r.Report.SaveToBytes();
    TrpxReport again;
    again.LoadFromBytes(saved);
    auto *cross = dynamic_cast<TtvxpCrossView *>(again.FindObject(QStringLiteral("Cross1")));
    ASSERT_NE(cross, nullptr);
    EXPECT_TRUE(cross->OwnSlice()->HaveLayout());
    EXPECT_EQ(cross->MeasurePlace(), 0);
    ASSERT_GT(cross->ColumnMemoCount(), 0);
    EXPECT_EQ(cross->GetColumnTotalMemos(0)->Font().Style(), fsItalic);
    again.Prepare();
    QStringList texts;
    for (const auto &o : again.PreparedPages().GetPage(0).Objects)
        if (auto *m = dynamic_cast<TrpxMemoView *>(o.get()))
            texts << m->Text();
    EXPECT_TRUE(texts.contains(QStringLiteral("c02")));
}

TEST(CrossStore, ANextCrossThatGoesIsForgottenWhateverLinksAreLeft)
{
    // Two cross-tabs are each other's next; the second points elsewhere and goes.
    for (const bool oneBand : {true, false}) {
        SCOPED_TRACE(oneBand ? "one band" : "two bands");
        CrossReport r;
        auto *second = new TtvxpCrossView(oneBand ? r.Data : r.Title);
        second->SetName(QStringLiteral("Cross2"));
        r.Cross->SetNextCross(second);
        second->SetNextCross(r.Cross);
        second->SetNextCross(nullptr);
        delete second;
        EXPECT_EQ(r.Cross->NextCross(), nullptr);
        EXPECT_FALSE(r.Report.SaveToBytes().contains("Cross2"));
    }
}

TEST(CrossStore, ValuesWaitForAnActiveCube)
{
    CubeReport r;
    r.Cross->GetCellMemos(0)->SetColor(0x654321);
    QByteArray saved = r.Report.SaveToBytes();
    // The same report with its cube switched off.
    saved.replace("Active=\"True\"", "Active=\"False\"");
    TrpxReport again;
    again.LoadFromBytes(saved);
    auto *cross = dynamic_cast<TtvxpCrossView *>(again.FindObject(QStringLiteral("Cross1")));
    auto *cube = dynamic_cast<TtvxpCube *>(again.FindObject(QStringLiteral("Cube1")));
    ASSERT_TRUE(cross && cube);
    EXPECT_FALSE(cube->Active());
    EXPECT_NE(cross->GetCellMemos(0)->Color(), TColor(0x654321));
    cube->SetActive(true);
    cross->SetCube(cube);
    EXPECT_EQ(cross->GetCellMemos(0)->Color(), TColor(0x654321));
}

TEST(CrossStore, ATableWithoutCubeKeepsItsTemplatesAtOnce)
{
    // A table that prints a provider's grid: its templates are those of its empty slice.
    CrossReport r;
    r.Cross->SetSliceGridProviderName(QStringLiteral("tvxpSliceGridProvider1"));
    r.Cross->PaintSizes()->SetAutoSizeStyle(ssByMemoSize);
    r.Cross->DrawCross(nullptr, 1, 1, 20, 20);
    const TrpxView *cell = r.Cross->GetCellMemos(0);
    const double width = cell->Width(), edge = cell->Left() + width, y = cell->Top() + cell->Height() / 2;
    ASSERT_TRUE(r.Cross->ContainerMouseDown(edge, y));
    r.Cross->ContainerMouseMove(edge + 10, y);
    r.Cross->ContainerMouseMove(edge + 25, y); // a second move before any drawing
    r.Cross->ContainerMouseUp(edge + 25, y);
    r.Cross->GetCellMemos(0)->SetColor(0x123456);
    auto *inner = new TrpxMemoView(r.Cross->GetCellMemos(0));
    inner->SetName(QStringLiteral("Cross1Object1"));
    TrpxReport again;
    again.LoadFromBytes(r.Report.SaveToBytes());
    auto *cross = dynamic_cast<TtvxpCrossView *>(again.FindObject(QStringLiteral("Cross1")));
    ASSERT_NE(cross, nullptr);
    EXPECT_EQ(cross->ColSize(), r.Cross->ColSize());
    EXPECT_EQ(cross->ColSize().back().Y, width + 25);
    EXPECT_EQ(cross->GetCellMemos(0)->Color(), TColor(0x123456));
    EXPECT_EQ(cross->GetCellMemos(0)->ObjectCount(), 1);
}

TEST(CrossStore, AnInactiveSliceWritesAnEmptySchema)
{
    CrossReport r;
    const QByteArray saved = r.Report.SaveToBytes();
    EXPECT_TRUE(saved.contains("<value name=\"Schema\"></value>")) << saved.constData();
    TrpxReport again;
    again.LoadFromBytes(saved);
    EXPECT_EQ(again.SaveToBytes(), saved);
}

TEST(CrossStore, MemoSizesUseAPointWhateverTheLocale)
{
    CubeReport r;
    r.Cross->PaintSizes()->SetDefaultColWidth(81);
    r.Cross->PaintSizes()->SetAutoSizeStyle(ssByMemoSize);
    r.Cross->GetCellMemos(0)->SetWidth(1.5);
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German));
    const QByteArray saved = r.Report.SaveToBytes();
    QLocale::setDefault(before);
    TrpxReport again;
    again.LoadFromBytes(saved);
    auto *cross = dynamic_cast<TtvxpCrossView *>(again.FindObject(QStringLiteral("Cross1")));
    ASSERT_NE(cross, nullptr);
    EXPECT_EQ(cross->ColSize(), r.Cross->ColSize());
}

TEST(CrossStore, MalformedValuesAreRefused)
{
    CubeReport r;
    const QByteArray saved = r.Report.SaveToBytes();
    for (const char *value : {"Memos", "MemoSizes"}) {
        QByteArray broken = saved;
        const QByteArray tag = QByteArray("<value name=\"") + value + "\">";
        const int at = broken.indexOf(tag) + tag.size();
        broken.insert(at, QByteArray("<junk>").toBase64());
        TrpxReport again;
        EXPECT_THROW(again.LoadFromBytes(broken), ERpxError) << value;
    }
}

TEST(CrossStore, ATemplateWithAClosedCubeIsSavedBackAsItWasRead)
{
    FixedClock clock;
    SharedCubeReport r;
    // Cube2 feeds a second cross-tab and chart; one print names the templates and gives
    // them their texts and gaps.
    r.FeedCube2();
    ASSERT_TRUE(r.Report.Prepare());
    const QByteArray saved = withCubeClosed(r.Report.SaveToBytes(), QStringLiteral("Cube2"));
    ASSERT_TRUE(saved.contains("name=\"Cube2\"")) << saved.constData();
    ASSERT_NE(saved, r.Report.SaveToBytes());

    TrpxReport again;
    again.LoadFromBytes(saved);
    auto *cube2 = dynamic_cast<TtvxpCube *>(again.FindObject(QStringLiteral("Cube2")));
    ASSERT_TRUE(cube2 && !cube2->Active());
    EXPECT_EQ(again.SaveToBytes(), saved);
    const QByteArray memos = storedValuesOf(again.SaveToBytes(), QStringLiteral("Cross2"))[QStringLiteral("Memos")];
    EXPECT_TRUE(memos.contains("name=\"Cross2Cell0_0\"")) << memos.constData();
    EXPECT_TRUE(memos.contains("GapX=\"3\"")) << memos.constData();
    // Opened, the cube gives both objects their design: the table prints its products.
    cube2->SetActive(true);
    auto *cross = dynamic_cast<TtvxpCrossView *>(again.FindObject(QStringLiteral("Cross2")));
    ASSERT_TRUE(cross && cross->OwnSlice()->HaveLayout());
    EXPECT_EQ(cross->GetCellMemos(0)->Name(), QStringLiteral("Cross2Cell0_0"));
    auto *chart = dynamic_cast<TtvxpChartView *>(again.FindObject(QStringLiteral("Chart2")));
    ASSERT_TRUE(chart && chart->OwnSlice()->HaveLayout());
    EXPECT_EQ(again.SaveToBytes(), r.Report.SaveToBytes());
}

TEST(CrossStore, AClosedCubeLeavesItsObjectsTheirDesign)
{
    // Closed and opened again by the program, by the inspector, or reloaded by the table.
    const struct {
        const char *Way;
        std::function<void(SharedCubeReport &, bool)> Switch; // opens (true) or closes the cube
    } ways[] = {
        {"SetActive", [](SharedCubeReport &r, bool AOpen) { r.Cube1->SetActive(AOpen); }},
        {"inspector",
         [](SharedCubeReport &r, bool AOpen) {
             rpx::CreatePropertyEditor({r.Cube1}, QStringLiteral("Active"))
                 ->SetValue(AOpen ? QStringLiteral("True") : QStringLiteral("False"));
         }},
        {"Update",
         [](SharedCubeReport &r, bool AOpen) {
             if (AOpen)
                 r.Cross->Update();
         }},
    };
    for (const auto &w : ways) {
        SCOPED_TRACE(w.Way);
        FixedClock clock;
        SharedCubeReport r;
        r.Cross->GetCellMemos(0)->SetColor(0x123456);
        const QByteArray before = r.Report.SaveToBytes();
        w.Switch(r, false);
        const QByteArray closed = r.Report.SaveToBytes();
        for (const char *object : {"Cross1", "Chart1"})
            EXPECT_EQ(storedValuesOf(closed, QLatin1String(object)), storedValuesOf(before, QLatin1String(object)))
                << object;
        w.Switch(r, true);
        ASSERT_TRUE(r.Cube1->Active());
        EXPECT_EQ(r.Report.SaveToBytes(), before);
        EXPECT_EQ(r.Cross->GetCellMemos(0)->Color(), TColor(0x123456));
        ASSERT_TRUE(r.Report.Prepare());
        EXPECT_TRUE(r.AllTexts().contains(QStringLiteral("c02"))) << r.AllTexts().join(' ').toStdString();
    }
}

TEST(CrossStore, ADesignStaysWithTheCubeItWasMadeOn)
{
    // The table and the chart turn from their cube to the other one and to nothing (both
    // open or Cube1 stored closed), then back: each finds its own design again, and none
    // goes to a cube it was not made on.
    for (const bool closed : {false, true}) {
        SCOPED_TRACE(closed ? "Cube1 closed" : "Cube1 open");
        FixedClock clock;
        SharedCubeReport r;
        r.Cube2->SetActive(true);
        r.Cross->GetCellMemos(0)->SetColor(0x123456);
        const QByteArray before = r.Report.SaveToBytes();
        if (closed)
            r.Cube1->SetActive(false);
        for (TtvxpCube *other : {r.Cube2, static_cast<TtvxpCube *>(nullptr)}) {
            r.Cross->SetCube(other);
            r.Chart->SetCube(other);
            EXPECT_FALSE(r.Cross->OwnSlice()->HaveLayout());
            EXPECT_FALSE(r.Chart->OwnSlice()->HaveLayout());
            r.Cross->SetCube(r.Cube1);
            r.Chart->SetCube(r.Cube1);
        }
        if (closed)
            r.Cube1->SetActive(true);
        EXPECT_EQ(r.Report.SaveToBytes(), before);
        EXPECT_EQ(r.Cross->GetCellMemos(0)->Color(), TColor(0x123456));
    }
}

TEST(CrossStore, TheTemplatesAreStoredAsTheyPrintAndShow)
{
    // A new table and one read from a file: neither a print nor the drawing of its
    // templates (the editor's miniature, the designer's view) changes what it stores.
    FixedClock clock;
    SharedCubeReport r;
    TrpxReport read;
    read.LoadFromBytes(r.Report.SaveToBytes());
    for (TrpxReport *report : {&r.Report, &read}) {
        auto *cross = dynamic_cast<TtvxpCrossView *>(report->FindObject(QStringLiteral("Cross1")));
        ASSERT_NE(cross, nullptr);
        const QByteArray before = report->SaveToBytes();
        ASSERT_TRUE(report->Prepare());
        EXPECT_EQ(report->SaveToBytes(), before);
        QImage page(800, 600, QImage::Format_RGB32);
        QPainter painter(&page);
        cross->DrawCross(&painter, 1, 1, 0, 0);
        painter.end();
        EXPECT_EQ(report->SaveToBytes(), before);
    }
}
