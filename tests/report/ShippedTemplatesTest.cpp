// The templates the program ships (resources/Reportes) on other paper than the A4 they
// were laid out on: what stands against the right edge (the date, the rule under the
// header, the page numbers, the chart) follows the paper's width, and every page shows
// the date and its number, read back from the PDF by pdftotext.
#include "ReportTestSupport.h"

#include "tools/common/ToolProviders.h"

#include "platform/rtl/Format.h"

#include <gtest/gtest.h>

namespace {

constexpr double kPointsPerMm = 72 / 25.4;
constexpr double kMarginMm = 10; // the templates' margins on every side

struct TPaper {
    const char *Name;
    double Width, Height; // millimetres
};

const TPaper kPapers[] = {{"A4", 210, 297},        {"A5", 148, 210},
                          {"letter", 215.9, 279.4}, {"A4 landscape", 297, 210},
                          {"letter landscape", 279.4, 215.9}};

// The words of a PDF page joined by blanks.
QString joined(const PrintedPdf::Page &APage)
{
    QStringList words;
    for (const PrintedPdf::Word &w : APage.Words)
        words << w.Text;
    return words.join(QLatin1Char(' '));
}

// The first word of the page with that text, or nullptr.
const PrintedPdf::Word *findWord(const PrintedPdf::Page &APage, const QString &AText)
{
    for (const PrintedPdf::Word &w : APage.Words)
        if (w.Text == AText)
            return &w;
    return nullptr;
}

// The last word of "Página ANumber de APages" on the page, or nullptr.
const PrintedPdf::Word *pageNumberEnd(const PrintedPdf::Page &APage, int ANumber, int APages)
{
    const QStringList footer{QStringLiteral("Página"), QString::number(ANumber), QStringLiteral("de"),
                             QString::number(APages)};
    for (size_t i = 0; i + 3 < APage.Words.size(); ++i) {
        bool match = true;
        for (size_t k = 0; k < 4 && match; ++k)
            match = APage.Words[i + k].Text == footer[int(k)];
        if (match)
            return &APage.Words[i + 3];
    }
    return nullptr;
}

} // namespace

TEST(ShippedTemplates, WhatStandsAgainstTheRightEdgeFollowsThePaper)
{
    FixedClock clock;
    const QString date = DateToStr(Date());
    // Sixty customers: the grid runs over several pages of every paper.
    SalesSlice sales(60, 3);
    sales.Layout({"Customer"}, {}, {"Amount"}, QStringLiteral("cols"));
    TToolProviders providers(&sales.Slice);
    for (const char *name : {"RepGrid.rp3", "RepGrafica.rp3", "RepGridGrafica.rp3"}) {
        for (const TPaper &paper : kPapers) {
            SCOPED_TRACE(std::string(name) + " on " + paper.Name);
            TrpxReport report;
            report.LoadFromFile(QStringLiteral(QUELVA_SOURCE_DIR "/resources/Reportes/") + QLatin1String(name));
            report.SetVariable(QStringLiteral("CUBO"), QStringLiteral("'Módulo de Ventas'"));
            for (TrpxReportPage *page : report.Pages())
                page->SetPaperSize(paper.Width, paper.Height);
            ASSERT_TRUE(report.Prepare());
            // Nothing printed reaches past the printable width: not the rule, not the chart.
            const double printable = (paper.Width - 2 * kMarginMm) * rpxUnitsPerMm;
            for (int p = 0; p < report.PreparedPages().Count(); ++p)
                for (const auto &o : report.PreparedPages().GetPage(p).Objects)
                    EXPECT_LE(o->Left() + o->Width(), printable + 0.01)
                        << o->ClassName().toStdString() << " on page " << p;
            const PrintedPdf pdf(report);
            const int pages = int(pdf.Pages.size());
            ASSERT_EQ(pages, report.PreparedPages().Count());
            const double right = (paper.Width - kMarginMm) * kPointsPerMm;
            for (int p = 0; p < pages; ++p) {
                SCOPED_TRACE(p);
                const PrintedPdf::Page &page = pdf.Pages[size_t(p)];
                ASSERT_NEAR(page.Width, paper.Width * kPointsPerMm, 1);
                for (const PrintedPdf::Word &w : page.Words) {
                    EXPECT_GE(w.Left, kMarginMm * kPointsPerMm - 1) << w.Text.toStdString();
                    EXPECT_LE(w.Right, right + 1) << w.Text.toStdString();
                }
                // The date and the page number close up to the right margin.
                const PrintedPdf::Word *day = findWord(page, date);
                ASSERT_NE(day, nullptr) << joined(page).toStdString();
                EXPECT_GT(day->Right, right - 8);
                const PrintedPdf::Word *number = pageNumberEnd(page, p + 1, pages);
                ASSERT_NE(number, nullptr) << joined(page).toStdString();
                EXPECT_GT(number->Right, right - 8);
            }
        }
    }
}
