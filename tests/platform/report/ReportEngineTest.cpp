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
#include <ostream>

// Bounds in a failure message as numbers.
void PrintTo(const QRectF &ARect, std::ostream *AOut)
{
    *AOut << ARect.left() << "," << ARect.top() << " " << ARect.width() << "x" << ARect.height();
}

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

// The engine's chart object, known by its class for the prints here.
struct RegisteredChart {
    RegisteredChart()
    {
        rpx::RegisterObject(
            {QStringLiteral("TrpxChartView"), [](TComponent *AOwner) { return new TrpxChartView(AOwner); }});
    }
    ~RegisteredChart() { rpx::UnregisterObject(QStringLiteral("TrpxChartView")); }
};

// A page header 34 high, a footer 20 high and a title band 50 high on the page; answers the footer.
TrpxBand *addHeaderFooterAndTitle(TrpxReportPage *APage)
{
    auto *header = new TrpxBand(APage, bkPageHeader);
    header->SetHeight(34);
    auto *footer = new TrpxBand(APage, bkPageFooter);
    footer->SetHeight(20);
    auto *title = new TrpxBand(APage, bkReportTitle);
    title->SetHeight(50);
    addMemo(title, QStringLiteral("título"));
    return footer;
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
    // A box that then reaches past an edge of the paper prints cut to it.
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
            // What reaches past the paper (on A5) is cut to it; its text shows whole, so nothing is said.
            const double left = 100 + (moves ? change : 0), right = left + 500 + (stretches ? change : 0);
            const auto &printed = report.PreparedPages().GetPage(0).Objects;
            ASSERT_EQ(printed.size(), 2u);
            for (const auto &o : printed) {
                EXPECT_NEAR(o->Left(), std::max(0.0, left), 1e-6);
                EXPECT_NEAR(o->Width(), std::min(right, printable) - std::max(0.0, left), 1e-6);
            }
            EXPECT_TRUE(report.Notices().isEmpty()) << report.Notices().join('\n').toStdString();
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
    RegisteredChart registered;
    TrpxReport report;
    auto *page = new TrpxReportPage(&report);
    page->SetPaperSize(210, 148);
    const double room = page->PrintableHeight() - 34 - 20;
    TrpxBand *footer = addHeaderFooterAndTitle(page);
    TrpxMemoView *number = addMemo(footer, QStringLiteral("[Page#]"), 2);
    number->SetHeight(16);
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

namespace {

// Where the prepared object of a class with that text (or of that class) prints.
struct Printed {
    int Page = -1;
    QRectF Bounds;
};
Printed findPrinted(const TrpxReport &AReport, const QString &AClass, const QString &AText = QString())
{
    for (int p = 0; p < AReport.PreparedPages().Count(); ++p)
        for (const auto &o : AReport.PreparedPages().GetPage(p).Objects) {
            const auto *memo = dynamic_cast<const TrpxMemoView *>(o.get());
            if (o->ClassName() == AClass && (AText.isEmpty() || (memo && memo->Text() == AText)))
                return {p, o->BoundsRect()};
        }
    return {};
}

// An object that prints through the engine, as a cross-tab does: ARows lines 100 units
// high down the pages from where its band puts it.
class TLinesView : public TrpxView {
public:
    TLinesView(TComponent *AOwner, int ARows) : TrpxView(AOwner), FRows(ARows) { SetVisible(false); }
    QString ClassName() const override { return QStringLiteral("TLinesView"); }
    bool PrintsThroughEngine() const override { return true; }
    void GetData() override
    {
        TrpxEngine &engine = Report()->Engine();
        TrpxPreparedPages &pages = Report()->PreparedPages();
        for (int i = 0; i < FRows; ++i) {
            if (engine.FreeSpace() < 100)
                engine.NewPage();
            TrpxMemoView line;
            line.SetBounds(0, 0, 200, 100);
            line.SetText(QStringLiteral("línea %1").arg(i));
            pages.AddObject(&line, Left(), engine.CurY());
            engine.SetCurY(engine.CurY() + 100);
        }
        engine.KeepBelow(pages.CurPage(), engine.CurY());
    }

private:
    int FRows;
};

} // namespace

TEST(ReportEngine, WhatLiesBelowAnObjectThatGrewMovesDownWithIt)
{
    // On A4 (1,047 units between the margins, no header or footer) an object of 12 lines
    // goes over two pages, 10 lines on the first; one of 10 fills the first to 1,000. A
    // memo lies 10 units below it, a chart 60 high 10 below the memo, a memo beside it.
    RegisteredChart registered;
    const struct {
        int Lines;
        Printed Below, Chart, Next; // the memo and the chart below it, the next band's memo
    } cases[] = {
        {12, {1, {0, 210, 200, 20}}, {1, {0, 240, 200, 60}}, {1, {0, 300, 300, 20}}},
        // No room left for the chart below 1,040 on the first page: it takes the next.
        {10, {0, {0, 1010, 200, 20}}, {1, {0, 0, 200, 60}}, {1, {0, 60, 300, 20}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Lines);
        TrpxReport report;
        auto *page = new TrpxReportPage(&report);
        auto *band = new TrpxBand(page, bkMasterData);
        band->SetHeight(120);
        auto *grown = new TLinesView(band, c.Lines);
        grown->SetBounds(0, 0, 200, 20);
        addMemo(band, QStringLiteral("debajo"), 30)->SetWidth(200);
        auto *chart = new TrpxChartView(band);
        chart->SetBounds(0, 60, 200, 60);
        addMemo(band, QStringLiteral("al lado"), 5)->SetLeft(300);
        auto *next = new TrpxBand(page, bkReportSummary);
        next->SetHeight(20);
        addMemo(next, QStringLiteral("siguiente"));
        ASSERT_TRUE(report.Prepare());
        EXPECT_EQ(report.PreparedPages().Count(), 2);
        // Beside the object: where the band puts it.
        const Printed beside = findPrinted(report, QStringLiteral("TrpxMemoView"), QStringLiteral("al lado"));
        EXPECT_EQ(beside.Page, 0);
        EXPECT_EQ(beside.Bounds, QRectF(300, 5, 300, 20));
        // Below it: as far below its end as designed, on a page where it fits.
        for (const auto &[found, expected] :
             {std::pair{findPrinted(report, QStringLiteral("TrpxMemoView"), QStringLiteral("debajo")), c.Below},
              {findPrinted(report, QStringLiteral("TrpxChartView")), c.Chart},
              {findPrinted(report, QStringLiteral("TrpxMemoView"), QStringLiteral("siguiente")), c.Next}}) {
            EXPECT_EQ(found.Page, expected.Page);
            EXPECT_EQ(found.Bounds, expected.Bounds);
        }
    }
}

TEST(ReportEngine, ABandTallerThanThePageGoesOnOverTheNextPages)
{
    // A band of 1,200 units after a title, on A4 under a header of 34 and over a footer of
    // 20: it starts on the second page at 34, the footer starting at 1,027.
    RegisteredChart registered;
    TrpxReport report;
    auto *page = new TrpxReportPage(&report);
    addHeaderFooterAndTitle(page);
    auto *band = new TrpxBand(page, bkMasterData);
    band->SetHeight(1200);
    addMemo(band, QStringLiteral("arriba"));
    // A chart taller than the page, with a memo under it, and one halfway down beside it.
    auto *tall = new TrpxChartView(band);
    tall->SetName(QStringLiteral("Alta"));
    tall->SetBounds(0, 20, 230, 1100);
    addMemo(band, QStringLiteral("debajo"), 1130);
    addMemo(band, QStringLiteral("a media"), 600)->SetLeft(250);
    // A chart whose top lies past the page, and a memo at the band's foot.
    auto *low = new TrpxChartView(band);
    low->SetName(QStringLiteral("Baja"));
    low->SetBounds(250, 1080, 230, 80);
    addMemo(band, QStringLiteral("al pie"), 1170);
    auto *summary = new TrpxBand(page, bkReportSummary);
    summary->SetHeight(20);
    addMemo(summary, QStringLiteral("fin"));
    ASSERT_TRUE(report.Prepare());
    ASSERT_EQ(report.PreparedPages().Count(), 3);
    const double bottom = page->PrintableHeight() - 20, room = bottom - 34;
    const struct {
        const char *Class, *Text, *Name;
        int Page;
        QRectF Bounds;
    } expected[] = {
        {"TrpxMemoView", "arriba", "", 1, {0, 34, 300, 20}},
        // As tall as the page holds, from where it stands.
        {"TrpxChartView", "", "Alta", 1, {0, 54, 230, bottom - 54}},
        {"TrpxMemoView", "a media", "", 1, {250, 634, 300, 20}},
        // What passes the footer goes on below the next page's header.
        {"TrpxChartView", "", "Baja", 2, {250, 34 + 1080 - room, 230, 80}},
        {"TrpxMemoView", "debajo", "", 2, {0, 34 + 1130 - room, 300, 20}},
        {"TrpxMemoView", "al pie", "", 2, {0, 34 + 1170 - room, 300, 20}},
        // The next band below all of it.
        {"TrpxMemoView", "fin", "", 2, {0, 34 + 1190 - room, 300, 20}},
    };
    for (const auto &e : expected) {
        SCOPED_TRACE(std::string(e.Text) + e.Name);
        Printed printed;
        for (int p = 0; p < report.PreparedPages().Count() && printed.Page < 0; ++p)
            for (const auto &o : report.PreparedPages().GetPage(p).Objects) {
                const auto *memo = dynamic_cast<const TrpxMemoView *>(o.get());
                if (o->ClassName() == QLatin1String(e.Class) &&
                    (memo ? memo->Text() == QLatin1String(e.Text) : o->Name() == QLatin1String(e.Name)))
                    printed = {p, o->BoundsRect()};
            }
        EXPECT_EQ(printed.Page, e.Page);
        EXPECT_EQ(printed.Bounds, e.Bounds);
    }
    // The design keeps its bounds.
    EXPECT_EQ(tall->BoundsRect(), QRectF(0, 20, 230, 1100));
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
