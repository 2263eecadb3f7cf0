// Highlight rules on paper: each printed cell of a cross-tab takes the rules of its
// measure that accept it, styles merged where grid colours are in force, bars and icons
// drawn in the cell; the memo's Highlights text names the rules alive in the process.
#include "ReportTestSupport.h"

#include "report/tvxpMemoView.h"

#include "tools/common/SliceFlags.h"
#include "tools/common/ToolProviders.h"

#include "slice/tvxContinuousHighlight.h"
#include "slice/tvxMeasureField.h"
#include "slice/tvxMeasuresContainer.h"

#include "engine/tvxRange.h"

#include "platform/report/PreparedReportFile.h"
#include "platform/report/ReportOutput.h"

#include "platform/graphics/Canvas.h"

#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The prepared cross-tab memos of every page, in page order.
std::vector<const TtvxpMemoView *> printedMemos(const TrpxReport &AReport)
{
    std::vector<const TtvxpMemoView *> memos;
    for (int p = 0; p < AReport.PreparedPages().Count(); ++p)
        for (const auto &o : AReport.PreparedPages().GetPage(p).Objects)
            if (auto *m = dynamic_cast<const TtvxpMemoView *>(o.get()))
                memos.push_back(m);
    return memos;
}

// The data cells among them (every cell of these slices has a value).
std::vector<const TtvxpMemoView *> printedCells(const TrpxReport &AReport)
{
    std::vector<const TtvxpMemoView *> cells = printedMemos(AReport);
    std::erase_if(cells, [](const TtvxpMemoView *m) { return m->Cell().Value.IsNullOrEmpty(); });
    return cells;
}

// Customers by product, amounts summed on the columns, printed from the application's grid
// (its colours in force) or from a slice set by code (no grid colours).
struct HighlightedSales {
    SalesSlice Sales{3, 3};
    TToolProviders Providers{&Sales.Slice};
    CrossReport R;
    TtvxMeasureHighlights *Rules = nullptr;

    explicit HighlightedSales(bool AGridColours = true)
    {
        Sales.Layout({"Customer"}, {"Product"}, {"Amount"}, "cols");
        Rules = Sales.Slice.MeasuresContainer()->GetMeasure(0)->Highlights();
        if (AGridColours)
            R.Cross->SetSliceGridProviderName(QStringLiteral("tvxpSliceGridProvider1"));
        else
            R.Cross->SetSlice(&Sales.Slice);
    }
    TtvxRangeHighlight *AddRange(double AAtLeast, TColor AFill)
    {
        auto *range = Rules->Add<TtvxRangeHighlight>();
        range->Range()->SetValueCondition(rvcGreaterOrEqual);
        range->Range()->SetLowRange(AAtLeast);
        range->Style()->SetFillColor(AFill);
        return range;
    }
    TtvxContinuousHighlight *AddContinuous(TtvxContinuousHighlightKind AKind, TtvxHighlightApplyTo AApplyTo)
    {
        auto *rule = Rules->Add<TtvxContinuousHighlight>();
        rule->SetKind(AKind);
        rule->SetApplyTo(AApplyTo);
        return rule;
    }
    std::vector<const TtvxpMemoView *> Print()
    {
        EXPECT_TRUE(R.Report.Prepare());
        return printedCells(R.Report);
    }
};

// How a failure names a cell.
std::string nameOf(const TtvxMeasureCell &ACell)
{
    return (ACell.IsGrandTotal ? "grand total " : ACell.IsTotal ? "total " : "cell ") + ACell.StrValue.toStdString() +
           " of measure " + std::to_string(ACell.MeasureIndex);
}

} // namespace

TEST(CrossHighlights, EachCellTakesTheRulesThatAcceptItAndItsKind)
{
    HighlightedSales s;
    s.AddRange(2000, clYellow);
    TtvxContinuousHighlight *bars = s.AddContinuous(chkBarChart, {hatCells, hatTotals});
    TtvxContinuousHighlight *icons = s.AddContinuous(chkIconSet, {hatGrandTotal});
    const TColor cellFill = s.Providers.grid.GridStyles()->GetStyle(5)->FillColor();
    const TColor totalFill = s.Providers.grid.GridStyles()->GetStyle(11)->FillColor();
    const std::vector<const TtvxpMemoView *> cells = s.Print();
    ASSERT_EQ(cells.size(), 16u); // 3 customers and the total by 3 products and the total
    for (const TtvxpMemoView *m : cells) {
        const TtvxMeasureCell &cell = m->Cell();
        SCOPED_TRACE(nameOf(cell));
        // The range styles ordinary cells only, over the grid's colours.
        const bool styled = !cell.IsTotal && !cell.IsGrandTotal && cell.Value.AsDouble() >= 2000;
        EXPECT_EQ(m->Color(), styled ? clYellow : cell.IsTotal || cell.IsGrandTotal ? totalFill : cellFill);
        const std::vector<const TtvxCustomHighlight *> expected =
            cell.IsGrandTotal ? std::vector<const TtvxCustomHighlight *>{icons}
                              : std::vector<const TtvxCustomHighlight *>{bars};
        EXPECT_EQ(m->HighlightRules(), expected);
        EXPECT_EQ(m->Text(), cell.StrValue);
        EXPECT_FALSE(m->Text().isEmpty());
    }
    EXPECT_NE(cellFill, clYellow);
}

TEST(CrossHighlights, StylesShowOnlyInGridColoursAndHiddenValuesLeaveNoText)
{
    HighlightedSales s(false);
    s.AddRange(0, clYellow);
    TtvxContinuousHighlight *bars = s.AddContinuous(chkBarChart, {hatCells, hatTotals, hatGrandTotal});
    bars->SetShowCellValue(false);
    const std::vector<const TtvxpMemoView *> cells = s.Print();
    ASSERT_FALSE(cells.empty());
    for (const TtvxpMemoView *m : cells) {
        SCOPED_TRACE(nameOf(m->Cell()));
        EXPECT_EQ(m->Color(), s.R.Cross->GetCellMemos(0)->Color());
        EXPECT_EQ(m->HighlightRules(), std::vector<const TtvxCustomHighlight *>{bars});
        EXPECT_TRUE(m->Text().isEmpty());
    }
}

TEST(CrossHighlights, TheHighlightsTextNamesOnlyRulesAliveInTheProcess)
{
    HighlightedSales s;
    TtvxContinuousHighlight *bars = s.AddContinuous(chkBarChart, {hatCells});
    const std::vector<const TtvxpMemoView *> cells = s.Print();
    const auto withRule = std::find_if(cells.begin(), cells.end(),
                                       [](const TtvxpMemoView *m) { return !m->HighlightRules().empty(); });
    ASSERT_NE(withRule, cells.end());
    const TtvxpMemoView &printed = **withRule;
    const QString text = printed.Highlights();
    EXPECT_TRUE(text.startsWith(QLatin1String("<highlights ")));
    for (const QString &attribute : {QStringLiteral("Value"), QStringLiteral("StrValue"), QStringLiteral("BaseIndex"),
                                     QStringLiteral("SecondIndex"), QStringLiteral("MeasureIndex"),
                                     QStringLiteral("Alignment"), QStringLiteral("IsTotal"),
                                     QStringLiteral("IsGrandTotal")})
        EXPECT_TRUE(text.contains(QStringLiteral(" %1=\"").arg(attribute))) << attribute.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("<highlight ptr=\"%1\"/>").arg(bars->LiveId())));

    // Read back: the cell as written and the rule that is still alive.
    TtvxpMemoView copy;
    copy.SetHighlights(text);
    EXPECT_EQ(copy.HighlightRules(), std::vector<const TtvxCustomHighlight *>{bars});
    EXPECT_EQ(copy.Cell().StrValue, printed.Cell().StrValue);
    EXPECT_EQ(copy.Cell().Value.AsDouble(), printed.Cell().Value.AsDouble());
    EXPECT_EQ(copy.Cell().BaseIndex, printed.Cell().BaseIndex);
    EXPECT_EQ(copy.Cell().SecondIndex, printed.Cell().SecondIndex);

    // A prepared report kept in a file brings its rules back while they live.
    const QString file = s.Sales.Dir.filePath(QStringLiteral("prepared.qrp"));
    rpxSavePreparedReport(s.R.Report, file);
    TrpxReport reopened;
    rpxLoadPreparedReport(reopened, file);
    const std::vector<const TtvxpMemoView *> before = printedMemos(s.R.Report), again = printedMemos(reopened);
    ASSERT_EQ(again.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(again[i]->HighlightRules(), before[i]->HighlightRules()) << i;

    // A number of another run, or of a rule gone since, names nothing; the pages still draw.
    copy.SetHighlights(QString(text).replace(QString::number(bars->LiveId()), QStringLiteral("1")));
    EXPECT_TRUE(copy.HighlightRules().empty());
    EXPECT_TRUE(copy.Highlights().isEmpty());
    s.Rules->Clear();
    EXPECT_TRUE(printed.HighlightRules().empty());
    rpxLoadPreparedReport(reopened, file);
    for (const TtvxpMemoView *m : printedMemos(reopened))
        EXPECT_TRUE(m->Highlights().isEmpty());
    EXPECT_FALSE(rpxRenderPage(s.R.Report, 0, 96).isNull());

    // An empty text drops the rules; a malformed one is refused.
    copy.SetHighlights(text);
    copy.SetHighlights(QString());
    EXPECT_TRUE(copy.Highlights().isEmpty());
    EXPECT_THROW(copy.SetHighlights(QStringLiteral("<highlights><highlight")), ERpxError);
    EXPECT_THROW(copy.SetHighlights(QStringLiteral("<cell/>")), ERpxError);
}

// --- on paper ---

namespace {

// The layout of the grid's highlight snapshot, printed through the shipped grid template as
// the main window prints it, and page 1 of its PDF as poppler renders it at 384 dpi, four
// pixels a report unit (so that the middle of a unit keeps its colour).
struct PrintedHighlights {
    QTemporaryDir Dir;
    TSliceFlags Flags = [] {
        TSliceFlags f;
        f.Csv = QStringLiteral(QUELVA_SOURCE_DIR "/tests/views/fixtures/chart_sales.csv");
        f.Layout = QStringLiteral(QUELVA_SOURCE_DIR "/tools/qvsnapshot/slice_grid_highlights.mds");
        return f;
    }();
    TFlagSlice Slice{Flags};
    TToolProviders Providers{&Slice.Slice};
    TrpxReport Report;
    QImage Page;

    PrintedHighlights()
    {
        tvxpRegisterReportObjects();
        Report.LoadFromFile(QStringLiteral(QUELVA_SOURCE_DIR "/resources/Reportes/RepGrid.rp3"));
        Report.SetVariable(QStringLiteral("CUBO"), QStringLiteral("'Ventas'"));
        if (!Report.Prepare())
            return;
        const QString pdf = QStringLiteral(QUELVA_BINARY_DIR "/test-artifacts/report_highlights.pdf");
        QDir().mkpath(QFileInfo(pdf).path());
        rpxExportToPdf(Report, pdf, TrpxPdfOptions());
        QProcess poppler;
        poppler.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("384"), QStringLiteral("-f"),
                                                   QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"),
                                                   QStringLiteral("-png"), QStringLiteral("-singlefile"), pdf,
                                                   Dir.filePath(QStringLiteral("page"))});
        if (poppler.waitForFinished(60000) && poppler.exitCode() == 0)
            Page.load(Dir.filePath(QStringLiteral("page.png")));
    }
    // The printed colour of unit AX, AY of a memo (counted from its top-left corner).
    QColor At(const TrpxView &AMemo, int AX, int AY) const
    {
        const TrpxPreparedPages::Page &p = Report.PreparedPages().GetPage(0);
        return Page.pixelColor(int(4 * (p.LeftMargin * rpxUnitsPerMm + AMemo.Left() + AX + 0.5)),
                               int(4 * (p.TopMargin * rpxUnitsPerMm + AMemo.Top() + AY + 0.5)));
    }
    const TtvxCustomHighlight *Rule(int AMeasure, int AIndex) const
    {
        return Slice.Slice.MeasuresContainer()->GetMeasure(AMeasure)->Highlights()->Items(AIndex);
    }
};

// Colours a rendering keeps within a few steps of.
bool near(const QColor &A, const QColor &B, int ATolerance = 8)
{
    return std::abs(A.red() - B.red()) <= ATolerance && std::abs(A.green() - B.green()) <= ATolerance &&
           std::abs(A.blue() - B.blue()) <= ATolerance;
}

QColor rgbOf(TColor AColor)
{
    return QColor(int(AColor & 0xFF), int((AColor >> 8) & 0xFF), int((AColor >> 16) & 0xFF));
}

// The cell as the grid draws its bars and icons at 100 %, one pixel a unit, on the printed
// background.
QImage drawnByTheGrid(const TtvxpMemoView &AMemo, const QColor &ABackground)
{
    QImage image(qRound(AMemo.Width()), qRound(AMemo.Height()), QImage::Format_RGB32);
    image.fill(ABackground);
    QPainter painter(&image);
    TCanvas canvas(&painter);
    TRect r(0, 0, image.width(), image.height());
    for (const TtvxCustomHighlight *rule : AMemo.HighlightRules()) {
        bool canDrawImage = true, canDrawText = true;
        rule->DrawValue(canvas, 100, r, &AMemo.Cell(), canDrawImage, canDrawText);
    }
    return image;
}

} // namespace

TEST(CrossHighlightsOnPaper, ThePdfCarriesTheBarsColoursAndIconsOfTheGrid)
{
    PrintedHighlights p;
    ASSERT_FALSE(p.Page.isNull()) << "pdftoppm gave no page";
    const TtvxCustomHighlight *bars = p.Rule(0, 0), *icons = p.Rule(2, 1);
    const auto *scale = dynamic_cast<const TtvxContinuousHighlight *>(p.Rule(1, 0));
    const auto *range = dynamic_cast<const TtvxRangeHighlight *>(p.Rule(2, 0));
    ASSERT_TRUE(scale && range);
    int drawnCells = 0, scaleCells = 0, rangeCells = 0;
    for (const auto &o : p.Report.PreparedPages().GetPage(0).Objects) {
        const auto *m = dynamic_cast<const TtvxpMemoView *>(o.get());
        if (!m || m->Cell().Value.IsNullOrEmpty())
            continue;
        const TtvxMeasureCell &cell = m->Cell();
        SCOPED_TRACE(nameOf(cell));
        const int w = qRound(m->Width()), h = qRound(m->Height());
        const QColor background = p.At(*m, w - 3, 2); // clear of text, bar and icon
        if (cell.MeasureIndex == 1) {
            // The scale's colour fills the ordinary cells, and only those.
            const bool scaled = !cell.IsTotal && !cell.IsGrandTotal;
            EXPECT_EQ(near(background, rgbOf(scale->ScaleColor(&cell))), scaled) << background.name().toStdString();
            scaleCells += scaled;
            continue;
        }
        if (cell.MeasureIndex == 2 && range->AcceptValue(cell.Value)) {
            EXPECT_TRUE(near(background, rgbOf(range->Style()->FillColor()))) << background.name().toStdString();
            ++rangeCells;
        }
        // Bars and icons as the grid draws them, left of the text: every unit the rule drew,
        // and the rows just inside the frame (where a bar ends). Units are matched within one
        // of their place, and their colours loosely: the memo's edges fall between pixels, and
        // poppler smooths the picture of the rules over its one-unit lines.
        const std::vector<const TtvxCustomHighlight *> expected{cell.MeasureIndex == 0 ? bars : icons};
        ASSERT_EQ(m->HighlightRules(), expected);
        const QImage grid = drawnByTheGrid(*m, background);
        const double textLeft = w - m->GapX() - rpxTextSize(m->Text(), m->Font(), 0).width() - 2;
        auto printedAsDrawn = [&](int AX, int AY) {
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if (near(p.At(*m, AX + dx, AY + dy), grid.pixelColor(AX, AY), 64))
                        return true;
            return false;
        };
        int compared = 0, same = 0, drawn = 0;
        for (int y = 1; y < h - 1; ++y)
            for (int x = 1; x < w - 1; ++x) {
                const bool byRule = grid.pixelColor(x, y) != background;
                drawn += byRule;
                if (x < textLeft && (byRule || y == 1 || y == h - 2)) {
                    ++compared;
                    same += printedAsDrawn(x, y);
                }
            }
        EXPECT_GT(drawn, 20);
        EXPECT_GE(same * 20, compared * 19) << same << " of " << compared;
        ++drawnCells;
    }
    EXPECT_EQ(drawnCells, 9 + 11); // the bars and the icons of every cell with a value
    EXPECT_EQ(scaleCells, 4);
    EXPECT_GE(rangeCells, 1);
}

TEST(CrossHighlightsOnPaper, AnIconLeavesItsFigureTheRoomTheGridGivesIt)
{
    // Columns measured to their figures, an icon in every cell: each column is as much wider
    // as the icon, and every figure prints right of its icon, as the grid draws it.
    HighlightedSales s;
    s.AddContinuous(chkIconSet, {hatCells, hatTotals, hatGrandTotal});
    const std::vector<const TtvxpMemoView *> cells = s.Print();
    ASSERT_EQ(cells.size(), 16u);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("icons.pdf"));
    rpxExportToPdf(s.R.Report, pdf, TrpxPdfOptions());
    QProcess poppler;
    poppler.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(poppler.waitForFinished(60000));
    const QString boxes = QString::fromUtf8(poppler.readAllStandardOutput());
    static const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    ASSERT_EQ(s.R.Report.PreparedPages().Count(), 1);
    const TrpxPreparedPages::Page &page = s.R.Report.PreparedPages().GetPage(0);
    const double points = 0.75; // a report unit, in points
    for (const TtvxpMemoView *m : cells) {
        SCOPED_TRACE(nameOf(m->Cell()));
        const double icon = tvxpIconRoom(m->HighlightRules());
        ASSERT_GT(icon, 0);
        EXPECT_GE(m->Width() - 2 * m->GapX() - icon + 0.5, rpxTextSize(m->Text(), m->Font(), 0).width());
        const double left = page.LeftMargin * rpxUnitsPerMm + m->Left(), top = page.TopMargin * rpxUnitsPerMm + m->Top();
        int found = 0;
        for (auto it = word.globalMatch(boxes); it.hasNext();) {
            const QRegularExpressionMatch w = it.next();
            const double y = (w.captured(2).toDouble() + w.captured(4).toDouble()) / 2 / points;
            const double x0 = w.captured(1).toDouble() / points, x1 = w.captured(3).toDouble() / points;
            if (w.captured(5) != m->Text() || y < top || y > top + m->Height() || x1 < left ||
                x0 > left + m->Width())
                continue;
            ++found;
            EXPECT_GE(x0, left + icon - 0.5) << m->Text().toStdString();
            EXPECT_LE(x1, left + m->Width() + 0.5) << m->Text().toStdString();
        }
        EXPECT_EQ(found, 1) << m->Text().toStdString();
    }
}
