// Preparing a report: bands flow down the pages, page headers and footers repeat,
// variables and page numbers are filled in, and the output readers agree.
#include "platform/report/Band.h"
#include "platform/report/ChartView.h"
#include "platform/report/MemoView.h"
#include "platform/report/Report.h"
#include "platform/report/ReportOutput.h"
#include "platform/report/ReportPage.h"
#include "platform/report/ReportRegistry.h"
#include "platform/report/StyleSheet.h"

#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

TrpxMemoView *addMemo(TrpxBand *ABand, const QString &AText, double ATop = 0)
{
    auto *m = new TrpxMemoView(ABand);
    m->SetBounds(0, ATop, 300, 20);
    m->SetText(AText);
    return m;
}

// A header, a footer with page numbers, and a data band shown ARows times.
void buildListing(TrpxReport &AReport, int ARows)
{
    auto *page = new TrpxReportPage(&AReport);
    auto *header = new TrpxBand(page, bkPageHeader);
    header->SetHeight(30);
    addMemo(header, QStringLiteral("Cubo [CUBO]"));
    auto *footer = new TrpxBand(page, bkPageFooter);
    footer->SetHeight(20);
    addMemo(footer, QStringLiteral("Página [Page#] de [TotalPages#]"));
    auto *data = new TrpxBand(page, bkMasterData);
    data->SetHeight(100);
    data->SetRowCount(ARows);
    addMemo(data, QStringLiteral("fila"));
}

QStringList memoTexts(const TrpxReport &AReport, int APage)
{
    QStringList out;
    for (const auto &o : AReport.PreparedPages().GetPage(APage).Objects)
        if (auto *m = dynamic_cast<TrpxMemoView *>(o.get()))
            out << m->Text();
    return out;
}

QString run(const QString &AProgram, const QStringList &AArgs)
{
    QProcess p;
    p.start(AProgram, AArgs);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

TEST(ReportEngine, BandsFlowOverPagesWithHeadersAndFooters)
{
    // A4 with 10 mm margins: 1046.9 units tall; 30 header + 20 footer leave 996.9, nine bands of 100 a page.
    const struct {
        int Rows, Pages;
    } cases[] = {{1, 1}, {9, 1}, {10, 2}, {18, 2}, {19, 3}};
    for (const auto &c : cases) {
        TrpxReport report;
        report.SetVariable(QStringLiteral("CUBO"), QStringLiteral("'Ventas ''23'"));
        buildListing(report, c.Rows);
        ASSERT_TRUE(report.Prepare());
        ASSERT_EQ(report.PreparedPages().Count(), c.Pages) << c.Rows;
        for (int p = 0; p < c.Pages; ++p) {
            const QStringList texts = memoTexts(report, p);
            EXPECT_TRUE(texts.contains(QStringLiteral("Cubo Ventas '23"))) << texts.join('|').toStdString();
            EXPECT_TRUE(texts.contains(QStringLiteral("Página %1 de %2").arg(p + 1).arg(c.Pages)));
        }
    }
}

TEST(ReportEngine, WriteOverRevisitsPagesAndAddAppends)
{
    TrpxReport report;
    auto *page = new TrpxReportPage(&report);
    TrpxEngine &engine = report.Engine();
    report.Prepare(); // an empty page
    TrpxPreparedPages &pages = report.PreparedPages();
    ASSERT_EQ(pages.Count(), 1);
    pages.SetAddPageAction(apWriteOver);
    engine.NewPage();
    EXPECT_EQ(pages.Count(), 2);
    pages.SetCurPage(0);
    engine.NewPage();
    EXPECT_EQ(pages.Count(), 2);
    EXPECT_EQ(pages.CurPage(), 1);
    pages.SetAddPageAction(apAdd);
    pages.SetCurPage(0);
    engine.NewPage();
    EXPECT_EQ(pages.Count(), 3);
    EXPECT_EQ(pages.CurPage(), 2);
    (void)page;
}

TEST(ReportEngine, ViewsAgainstTheRightEdgeFollowThePapersWidth)
{
    // Bands laid out 700 units wide, printed on A5 (128 mm between the margins) and on
    // A4 landscape (277 mm); a band without a width of its own was laid out on the page.
    const struct {
        int Anchors;
        double BandWidth;
    } cases[] = {{akLeft, 700}, {akRight, 700}, {akLeft | akRight, 700}, {akRight, 0}, {akLeft | akRight, 0}};
    for (const double paper : {148.0, 297.0}) {
        const double printable = (paper - 20) * rpxUnitsPerMm;
        for (const auto &c : cases) {
            SCOPED_TRACE(testing::Message() << paper << " mm, anchors " << c.Anchors << ", band " << c.BandWidth);
            TrpxReport report;
            auto *page = new TrpxReportPage(&report);
            page->SetPaperSize(paper, 210);
            auto *header = new TrpxBand(page, bkPageHeader);
            header->SetBounds(0, 0, c.BandWidth, 30);
            auto *data = new TrpxBand(page, bkMasterData);
            data->SetBounds(0, 0, c.BandWidth, 30);
            for (TrpxBand *band : {header, data}) {
                TrpxMemoView *memo = addMemo(band, QStringLiteral("x"));
                memo->SetBounds(100, 0, 500, 20);
                memo->SetAnchors(c.Anchors);
            }
            ASSERT_TRUE(report.Prepare());
            const double change = c.BandWidth > 0 ? printable - c.BandWidth : 0;
            const bool moves = c.Anchors == akRight, stretches = c.Anchors == (akLeft | akRight);
            const auto &printed = report.PreparedPages().GetPage(0).Objects;
            ASSERT_EQ(printed.size(), 2u);
            for (const auto &o : printed) {
                EXPECT_NEAR(o->Left(), 100 + (moves ? change : 0), 1e-6);
                EXPECT_NEAR(o->Width(), 500 + (stretches ? change : 0), 1e-6);
            }
            // The design keeps its bounds.
            for (TrpxBand *band : {header, data})
                EXPECT_EQ(band->Views().front()->BoundsRect(), QRectF(100, 0, 500, 20));
        }
    }
    // A file reads the edges back; one that names no edge, or one that does not exist, is refused.
    for (const char *anchors : {"3", "0", "4", "izquierda"}) {
        TrpxReport report;
        const QByteArray file =
            QByteArray("<?xml version=\"1.0\"?><report version=\"1\"><object class=\"TrpxReportPage\" name=\"Page1\">"
                       "<object class=\"TrpxBand\" name=\"B\" Kind=\"2\"><object class=\"TrpxMemoView\" name=\"M\" "
                       "Anchors=\"") +
            anchors + "\"/></object></object></report>";
        if (QByteArray(anchors) != "3") {
            EXPECT_THROW(report.LoadFromBytes(file), ERpxError) << anchors;
            continue;
        }
        report.LoadFromBytes(file);
        auto *memo = dynamic_cast<TrpxView *>(report.FindObject(QStringLiteral("M")));
        ASSERT_NE(memo, nullptr);
        EXPECT_EQ(memo->Anchors(), akLeft | akRight);
    }
}

TEST(ReportEngine, ABandTallerThanThePageHoldsPrintsItsChartAsTallAsThePage)
{
    // A chart band laid out 620 units high (A4), printed on A5 landscape (484 units between
    // the margins, less a header of 34 and a footer of 20), after a title, twice. (The
    // engine's plain chart object is known by its class for the print only here.)
    rpx::RegisterObject(
        {QStringLiteral("TrpxChartView"), [](TComponent *AOwner) { return new TrpxChartView(AOwner); }});
    struct Unregister {
        ~Unregister() { rpx::UnregisterObject(QStringLiteral("TrpxChartView")); }
    } unregister;
    TrpxReport report;
    auto *page = new TrpxReportPage(&report);
    page->SetPaperSize(210, 148);
    const double room = page->PrintableHeight() - 34 - 20;
    auto *header = new TrpxBand(page, bkPageHeader);
    header->SetHeight(34);
    auto *footer = new TrpxBand(page, bkPageFooter);
    footer->SetHeight(20);
    TrpxMemoView *number = addMemo(footer, QStringLiteral("[Page#]"), 2);
    number->SetHeight(16);
    auto *title = new TrpxBand(page, bkReportTitle);
    title->SetHeight(50);
    addMemo(title, QStringLiteral("título"));
    auto *band = new TrpxBand(page, bkMasterData);
    band->SetHeight(620);
    band->SetRowCount(2);
    auto *chart = new TrpxChartView(band);
    chart->SetBounds(0, 20, 700, 600);
    ASSERT_TRUE(report.Prepare());
    const TrpxPreparedPages &pages = report.PreparedPages();
    ASSERT_EQ(pages.Count(), 3);
    for (int p = 1; p < 3; ++p) {
        std::vector<const TrpxView *> charts;
        const TrpxView *footerNumber = nullptr;
        for (const auto &o : pages.GetPage(p).Objects) {
            if (dynamic_cast<const TrpxChartView *>(o.get()))
                charts.push_back(o.get());
            else if (auto *m = dynamic_cast<const TrpxMemoView *>(o.get()); m && m->Text() == QString::number(p + 1))
                footerNumber = m;
        }
        // Each on a page of its own, below the header, down to the footer.
        ASSERT_EQ(charts.size(), 1u) << p;
        ASSERT_NE(footerNumber, nullptr) << p;
        EXPECT_DOUBLE_EQ(charts[0]->Top(), 34 + 20);
        EXPECT_NEAR(charts[0]->Top() + charts[0]->Height(), 34 + room, 1e-6);
        EXPECT_LE(charts[0]->Top() + charts[0]->Height(), footerNumber->Top());
    }
    // The design keeps its bounds.
    EXPECT_EQ(chart->BoundsRect(), QRectF(0, 20, 700, 600));
    EXPECT_EQ(band->Height(), 620);
}

TEST(ReportEngine, MemoMeasuresWrappedText)
{
    TrpxMemoView memo;
    memo.SetBounds(0, 0, 60, 20);
    memo.SetText(QStringLiteral("uno dos tres cuatro cinco seis"));
    const double wide = memo.CalcWidth();
    const double oneLine = TrpxMemoView().CalcHeight();
    EXPECT_GT(wide, 60);
    EXPECT_GT(memo.CalcHeight(), 2 * (oneLine - 3));
    memo.SetWordWrap(false);
    EXPECT_LT(memo.CalcHeight(), memo.CalcWidth());
}

TEST(ReportEngine, AMemoTooLowForItsTextShowsItsFirstLineWhole)
{
    // Four words that wrap into several lines in a memo one line high: the first line is
    // drawn whole at the top, no part of the others shows below it.
    TrpxMemoView memo;
    memo.SetBounds(0, 0, 70, 18);
    memo.SetText(QStringLiteral("alfa beta gama delta"));
    memo.SetVAlign(vaCenter);
    memo.Frame().Typ = 0;
    const double oneLine = rpxTextSize(QStringLiteral("alfa"), memo.Font(), 0).height();
    ASSERT_GT(memo.CalcHeight(), 2 * oneLine);
    QImage image(70, 18, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        memo.Draw(p, 1, 1, 0, 0);
    }
    int inkAbove = 0, inkBelow = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).lightness() < 160)
                ++(y < memo.GapY() + oneLine ? inkAbove : inkBelow);
    EXPECT_GT(inkAbove, 20);
    EXPECT_EQ(inkBelow, 0);
}

TEST(ReportEngine, ABandIsAsTallAsTheLineItsFontPrints)
{
    // Memos lower than one line of their font in the page header, the footer and a data
    // band shown over pages, as a font with taller lines than the designer's leaves them:
    // each prints its line whole, none overlaps another and the footer's ends inside the
    // printable area.
    TrpxReport report;
    auto *page = new TrpxReportPage(&report);
    const std::pair<TrpxBandKind, const char *> bands[] = {
        {bkPageHeader, "Encabezado"}, {bkPageFooter, "Página [Page#]"}, {bkMasterData, "fila"}};
    for (const auto &[kind, text] : bands) {
        auto *band = new TrpxBand(page, kind);
        band->SetHeight(10);
        band->SetRowCount(150);
        addMemo(band, QString::fromUtf8(text), 4)->SetHeight(6);
    }
    ASSERT_TRUE(report.Prepare());
    ASSERT_GE(report.PreparedPages().Count(), 2);
    for (int p = 0; p < report.PreparedPages().Count(); ++p) {
        std::vector<const TrpxMemoView *> memos;
        for (const auto &o : report.PreparedPages().GetPage(p).Objects)
            memos.push_back(dynamic_cast<const TrpxMemoView *>(o.get()));
        std::sort(memos.begin(), memos.end(), [](auto *a, auto *b) { return a->Top() < b->Top(); });
        double above = 0;
        for (const TrpxMemoView *m : memos) {
            SCOPED_TRACE(testing::Message()
                         << "page " << p + 1 << ": " << m->Text().toStdString() << " at " << m->Top());
            EXPECT_TRUE(m->ShowsWhole(m->Text(), m->Height()));
            EXPECT_GE(m->Top(), above - 0.01);
            above = m->Top() + m->Height();
        }
        EXPECT_EQ(memos.back()->Text(), QStringLiteral("Página %1").arg(p + 1));
        EXPECT_LE(above, page->PrintableHeight() + 0.01);
    }
}

TEST(ReportEngine, AMemoTextSplitsWhereAPartOfTheMemoEnds)
{
    // A text that goes on in a part below: each part takes the lines it shows whole, a
    // word wider than the memo breaking inside, and no character is lost or doubled.
    TrpxMemoView memo;
    memo.SetBounds(0, 0, 60, 18);
    const QString text = QStringLiteral("alfa beta gama delta mantenimientopreventivo épsilon");
    const double line = memo.TextHeight(QStringLiteral("alfa")) - 2 * memo.GapY() - 1;
    const double whole = memo.TextHeight(text);
    ASSERT_GT(whole, 4 * line);
    const struct {
        double Height;
        int Lines; // shown; -1: all of it
    } parts[] = {{line / 2, 0}, {2 * line + 2 * memo.GapY() + 1, 2}, {3 * line + 2 * memo.GapY() + 1, 3}, {whole, -1}};
    for (const auto &p : parts) {
        SCOPED_TRACE(p.Height);
        QString rest;
        const QString shown = memo.SplitText(text, p.Height, rest);
        if (p.Lines < 0) {
            EXPECT_EQ(shown, text);
            EXPECT_TRUE(rest.isEmpty());
            EXPECT_TRUE(memo.ShowsWhole(text, p.Height));
            continue;
        }
        EXPECT_FALSE(memo.ShowsWhole(text, p.Height));
        EXPECT_EQ(shown.isEmpty() ? 0 : shown.count(QLatin1Char('\n')) + 1, p.Lines);
        EXPECT_TRUE(memo.ShowsWhole(shown, p.Height));
        EXPECT_EQ(QString(shown + rest).remove(QRegularExpression(QStringLiteral("\\s"))),
                  QString(text).remove(QLatin1Char(' ')));
    }
}

TEST(ReportEngine, PdfHoldsThePagesAndTheirTexts)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("r.pdf"));
    TrpxReport report;
    report.SetVariable(QStringLiteral("CUBO"), QStringLiteral("'Módulo de Ventas'"));
    buildListing(report, 12);
    report.Prepare();
    rpxExportToPdf(report, pdf, {QStringLiteral("Reporte"), QString(), QStringLiteral("Análisis OLAP"), QString()});
    const QString info = run(QStringLiteral("pdfinfo"), {pdf});
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+2")))) << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("Reporte"))) << info.toStdString();
    const QString text = run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    EXPECT_TRUE(text.contains(QStringLiteral("Cubo Módulo de Ventas"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Página 2 de 2"))) << text.toStdString();
}

TEST(ReportEngine, RenderedPageShowsFilledMemo)
{
    TrpxReport report;
    auto *page = new TrpxReportPage(&report);
    auto *title = new TrpxBand(page, bkReportTitle);
    title->SetHeight(50);
    auto *m = addMemo(title, QString());
    m->SetColor(clBlue);
    m->Frame().Typ = ftAll;
    report.Prepare();
    const QImage image = rpxRenderPage(report, 0);
    const double margin = 10 * rpxUnitsPerMm;
    EXPECT_EQ(image.pixelColor(int(margin + 150), int(margin + 10)), QColor(Qt::blue));
    EXPECT_EQ(image.pixelColor(int(margin + 150), int(margin + 40)), QColor(Qt::white));
}

TEST(StyleSheet, RoundTripAndApply)
{
    TrpxStyles sheet;
    TrpxStyle &gray = sheet.FindOrAdd(QStringLiteral("Gray"));
    TrpxStyleItem &cell = gray.FindOrAdd(QStringLiteral("cell"));
    cell.Color = 15790320;
    cell.FontStyle = fsBold;
    cell.FrameColor = clWhite;
    TrpxStyles again;
    again.LoadFromXml(sheet.SaveToXml());
    ASSERT_NE(again.Find(QStringLiteral("gray")), nullptr);
    TrpxMemoView memo;
    again.Find(QStringLiteral("Gray"))->Find(QStringLiteral("CELL"))->ApplyTo(memo);
    EXPECT_EQ(memo.Color(), TColor(15790320));
    EXPECT_EQ(memo.Font().Style(), fsBold);
    EXPECT_EQ(memo.Frame().Color, clWhite);
    EXPECT_EQ(memo.Frame().Typ, ftAll);
    EXPECT_THROW(again.LoadFromXml("<stylesheet><x/></stylesheet>"), ERpxError);
}
