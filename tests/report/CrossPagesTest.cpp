// A cross-tab printed over pages: the bands it is cut into, the order of the
// pages, the headers repeated on each, and every data cell printed once.
#include "ReportTestSupport.h"

#include <QFontMetricsF>
#include <QLocale>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// 80 customers by 12 products (13 columns with the total, 80 units each): wider and taller
// than an A4 page with 10 mm margins (718 × 1047 units). The cells print in a font small
// enough that every value, the column totals of some 3,000,000 included, keeps to the
// default width on one line.
struct BigTable : CrossReport {
    SalesSlice Sales{80, 12};
    BigTable()
    {
        Cross->OwnSlice()->SetCube(&Sales.Cube);
        SalesSlice::LayOut(*Cross->OwnSlice(), {"Customer"}, {"Product"}, {"Amount"}, "cols");
        for (int i = 0; i < Cross->CellMemoCount(); ++i)
            Cross->GetCellMemos(i)->Font().SetHeight(-9);
    }
    int PageOf(const QString &AText) const
    {
        for (int p = 0; p < Report.PreparedPages().Count(); ++p)
            if (Texts(p).contains(AText))
                return p;
        return -1;
    }
};

// The printed text of a number: the measure's default format, thousands separated, two decimals.
QString money(int AValue)
{
    return QLocale(QLocale::English).toString(double(AValue), 'f', 2);
}

QString amount(int ACustomer, int AProduct)
{
    return money(ACustomer * 1000 + AProduct * 10 + 1);
}

const QString productNames = QStringLiteral("Product, Resúmenes");

// Every text the cross-tab printed has the room it needs: no value wraps or is cut, no
// caption loses a line.
void expectEveryTextFits(const CrossReport &AReport)
{
    const TrpxPreparedPages &pages = AReport.Report.PreparedPages();
    for (int p = 0; p < pages.Count(); ++p)
        for (const auto &o : pages.GetPage(p).Objects)
            if (auto *m = dynamic_cast<TrpxMemoView *>(o.get()); m && m->Visible() && !m->Text().isEmpty()) {
                EXPECT_LE(m->CalcHeight(), m->Height() + 1)
                    << m->Text().toStdString() << " on page " << p << " in " << m->Width() << " × " << m->Height();
            }
}

// Customers of several words by products, the measure on the columns, every amount given.
QByteArray salesOf(const QStringList &ACustomers, const QStringList &AProducts, double ABase)
{
    QByteArray csv = "Customer:string,Product:string,Amount:float\n";
    for (int c = 0; c < ACustomers.size(); ++c)
        for (int p = 0; p < AProducts.size(); ++p)
            csv += QStringLiteral("%1,%2,%3\n")
                       .arg(ACustomers[c], AProducts[p])
                       .arg(ABase + c * 1000 + p, 0, 'f', 2)
                       .toUtf8();
    return csv;
}

} // namespace

TEST(CrossPages, CutsIntoColumnAndRowBands)
{
    BigTable t;
    // Take the bands before they are cleared: print once, then recut by hand.
    t.Report.Prepare();
    // 80 of row headers and 13 columns of 80 (the grand total first): seven columns fit
    // (80 + 8 × 80 = 720 > 718), the rest go to the next band with the row headers repeated.
    const QStringList first = t.Texts(0);
    EXPECT_TRUE(first.contains("Grand total"));
    EXPECT_TRUE(first.contains("p05"));
    EXPECT_FALSE(first.contains("p06"));
    const QStringList second = t.Texts(1);
    EXPECT_TRUE(second.contains("p06"));
    EXPECT_TRUE(second.contains("p11"));
    EXPECT_FALSE(second.contains("p05"));
}

TEST(CrossPages, AcrossThenDownPageOrderWithRepeatedHeaders)
{
    BigTable t;
    ASSERT_TRUE(t.Report.Prepare());
    const int pages = t.Report.PreparedPages().Count();
    // Two column bands; 81 rows of 18 under a title of 40 and a header of 54 (names, products,
    // measures): 52 rows on the first page, the rest on the next.
    ASSERT_EQ(pages, 4);
    // Across then down: row band 0 on pages 0-1, row band 1 on pages 2-3.
    EXPECT_EQ(t.PageOf(amount(0, 0)), 0);
    EXPECT_EQ(t.PageOf(amount(0, 11)), 1);
    const int later = t.PageOf(amount(70, 0));
    EXPECT_EQ(t.PageOf(amount(70, 11)), later + 1);
    EXPECT_EQ(later % 2, 0);
    for (int p = 0; p < pages; ++p) {
        const QStringList texts = t.Texts(p);
        // Column headers, the names memo and row headers repeat on every page.
        EXPECT_TRUE(texts.contains(p % 2 == 0 ? "p00" : "p06")) << p;
        EXPECT_TRUE(texts.contains(productNames)) << p;
        EXPECT_TRUE(texts.contains("Customer")) << p;
        EXPECT_TRUE(texts.contains(QRegularExpression("^c\\d\\d$"))) << p;
    }
}

TEST(CrossPages, DownThenAcrossPageOrder)
{
    BigTable t;
    t.Cross->SetDownThenAcross(true);
    ASSERT_TRUE(t.Report.Prepare());
    ASSERT_EQ(t.Report.PreparedPages().Count(), 4);
    // Column band 0 down pages 0-1, then column band 1 on pages 2-3.
    EXPECT_EQ(t.PageOf(amount(0, 0)), 0);
    EXPECT_EQ(t.PageOf(amount(79, 0)), 1);
    EXPECT_EQ(t.PageOf(amount(0, 11)), 2);
    EXPECT_EQ(t.PageOf(amount(79, 11)), 3);
    // Each later row band starts at the top of its page, under the repeated headers.
    const TrpxMemoView *header = t.Find(1, "p00");
    ASSERT_NE(header, nullptr);
    EXPECT_LT(header->Top(), 40);
}

TEST(CrossPages, HeadersRepeatOnlyWhenAsked)
{
    const struct {
        bool RepeatRows, RepeatColumns;
    } cases[] = {{true, true}, {false, true}, {true, false}, {false, false}};
    for (const auto &c : cases) {
        BigTable t;
        t.Cross->SetRepeatRowHeaders(c.RepeatRows);
        t.Cross->SetRepeatColumnHeaders(c.RepeatColumns);
        t.Report.Prepare();
        SCOPED_TRACE(testing::Message() << c.RepeatRows << c.RepeatColumns);
        // Page 1: the second column band of the first rows.
        EXPECT_EQ(t.Texts(1).contains("c00"), c.RepeatRows);
        // Page 2: the first column band of later rows.
        EXPECT_EQ(t.Texts(2).contains("p00"), c.RepeatColumns);
        EXPECT_EQ(t.Texts(3).contains(productNames), c.RepeatColumns);
        // Without repeated row headers the later column band starts at the page's left edge.
        const TrpxMemoView *cell = t.Find(1, amount(0, 6));
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->Left(), c.RepeatRows ? 80 : 0);
    }
}

TEST(CrossPages, EveryDataCellPrintsOnce)
{
    BigTable t;
    t.Report.Prepare();
    const QStringList all = t.AllTexts();
    for (int c = 0; c < 80; c += 7)
        for (int p = 0; p < 12; ++p)
            EXPECT_EQ(all.count(amount(c, p)), 1) << c << " " << p;
}

TEST(CrossPages, AHeaderSpanningTheCutIsSplit)
{
    CrossReport r;
    SalesSlice s(3, 12);
    s.Layout({"Customer"}, {"Year", "Product"}, {"Amount"}, "cols");
    r.Cross->SetSlice(&s.Slice);
    r.Report.Prepare();
    // Columns: the grand total, then 2020's total and its six products, then 2021's. Seven
    // columns fit beside the row headers, so the cut (at 640) runs through 2020's header,
    // which spans from 160 to 720; the Year level lies under the title (40) and the names
    // (as high as they need in the narrowest band, the last one of a single column).
    const double yearTop = 40 + r.Cross->NamesHeight();
    auto yearHeader = [&](int APage, auto APred) -> const TrpxMemoView * {
        for (const auto &o : r.Report.PreparedPages().GetPage(APage).Objects)
            if (auto *m = dynamic_cast<TrpxMemoView *>(o.get()); m && m->Top() == yearTop && APred(*m))
                return m;
        return nullptr;
    };
    const TrpxMemoView *left = yearHeader(0, [](const TrpxMemoView &m) { return m.Left() + m.Width() == 640; });
    const TrpxMemoView *right = yearHeader(1, [](const TrpxMemoView &m) { return m.Left() == 80; });
    ASSERT_NE(left, nullptr);
    ASSERT_NE(right, nullptr);
    EXPECT_FALSE(left->Frame().Typ & ftRight);
    EXPECT_FALSE(right->Frame().Typ & ftLeft);
    // Both parts carry the year: the continued columns show what they belong to.
    EXPECT_EQ(left->Text(), QStringLiteral("2020"));
    EXPECT_EQ(right->Text(), QStringLiteral("2020"));
}

TEST(CrossPages, KeepTogetherStartsANewPage)
{
    for (const bool keep : {false, true}) {
        CrossReport r;
        SalesSlice s(20, 2);
        s.Layout({"Customer"}, {"Product"}, {"Amount"}, "cols");
        r.Cross->SetSlice(&s.Slice);
        r.Cross->SetKeepTogether(keep);
        r.Title->SetHeight(800); // leaves room for 12 rows of 18
        r.Report.Prepare();
        EXPECT_EQ(r.Report.PreparedPages().Count(), 2);
        EXPECT_EQ(r.Texts(0).contains("c00"), !keep);
        EXPECT_EQ(r.Texts(1).contains("c00"), keep);
    }
}

TEST(CrossPages, EndlessWidthKeepsOneColumnBand)
{
    BigTable t;
    t.Page->SetEndlessWidth(true);
    t.Report.Prepare();
    EXPECT_EQ(t.Report.PreparedPages().Count(), 2);
    EXPECT_TRUE(t.Texts(0).contains("p11"));
    EXPECT_GE(t.Report.PreparedPages().GetPage(0).ContentWidth, 80 + 13 * 80);
}

TEST(CrossPages, TheCubeVariableAndTheGridPrintInThePdf)
{
    CrossReport r;
    SalesSlice s(3, 3);
    s.Layout({"Customer"}, {"Product"}, {"Amount"}, "cols");
    r.Cross->SetSlice(&s.Slice);
    r.Report.Prepare();
    const QStringList texts = r.Texts(0);
    for (const QString &t : {QStringLiteral("c00"), QStringLiteral("p02"), QStringLiteral("Grand total"),
                             QStringLiteral("Customer"), productNames, QStringLiteral("Amount")})
        EXPECT_TRUE(texts.contains(t)) << t.toStdString();
    // The grand total of all nine amounts.
    int total = 0;
    for (int c = 0; c < 3; ++c)
        for (int p = 0; p < 3; ++p)
            total += c * 1000 + p * 10 + 1;
    EXPECT_TRUE(texts.contains(money(total))) << texts.join('|').toStdString();
}

TEST(CrossPages, AColumnWiderThanThePageGetsABandOfItsOwn)
{
    CrossReport r;
    SalesSlice sales(2, 2);
    sales.Layout({"Customer"}, {"Product"}, {"Amount"}, "cols");
    r.Cross->SetSlice(&sales.Slice);
    r.Cross->PaintSizes()->SetDefaultColWidth(900);
    ASSERT_TRUE(r.Report.Prepare());
    // The grand total, p00 and p01, one page each: no band is cut empty, no page is blank.
    ASSERT_EQ(r.Report.PreparedPages().Count(), 3);
    EXPECT_TRUE(r.Texts(0).contains(money(1 + 11)));
    EXPECT_TRUE(r.Texts(1).contains(amount(0, 0)));
    EXPECT_TRUE(r.Texts(2).contains(amount(0, 1)));
}

TEST(CrossPages, ATableALittleWiderThanItsPageIsNarrowedToFit)
{
    QStringList products;
    for (int p = 1; p <= 6; ++p)
        products << QStringLiteral("Producto de limpieza para el hogar %1").arg(p);
    CrossReport r;
    SalesSlice sales(salesOf({QStringLiteral("Ana"), QStringLiteral("Luis")}, products, 10));
    sales.Layout({"Customer"}, {"Product"}, {"Amount"}, "cols");
    r.Cross->SetSlice(&sales.Slice);
    r.Cross->PaintSizes()->SetAutoSizeStyle(ssAutoColWidth);
    ASSERT_TRUE(r.Report.Prepare());
    // Each caption on one line would need far more than the page: the captions wrap
    // between words instead, and all seven columns stay on the one page.
    EXPECT_EQ(r.Report.PreparedPages().Count(), 1);
    const QStringList texts = r.Texts(0);
    for (const QString &p : products)
        EXPECT_TRUE(texts.contains(p)) << p.toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("Grand total")));
    expectEveryTextFits(r);
}

TEST(CrossPages, NothingPrintedIsCutInTheMeasuredSizes)
{
    const QStringList customers = {QStringLiteral("María Ángeles Pérez"),
                                   QStringLiteral("Guadalupe Fernández de la Torre"), QStringLiteral("c3")};
    QStringList products;
    for (int p = 0; p < 9; ++p)
        products << QStringLiteral("p%1").arg(p);
    CrossReport r;
    SalesSlice sales(salesOf(customers, products, 6490567690.0));
    sales.Layout({"Customer"}, {"Product"}, {"Amount"}, "cols");
    r.Cross->SetSlice(&sales.Slice);
    r.Cross->PaintSizes()->SetAutoSizeStyle(ssAutoColWidthRestrict);
    ASSERT_TRUE(r.Report.Prepare());
    // Ten columns of amounts in the billions need more than one page.
    EXPECT_GE(r.Report.PreparedPages().Count(), 2);
    const QStringList all = r.AllTexts();
    TtvxMeasureCell cell;
    for (int c = 0; c < sales.Slice.ColCount(); ++c)
        for (int row = 0; row < sales.Slice.RowCount(); ++row) {
            sales.Slice.GetMeasureCell(c, row, cell);
            EXPECT_EQ(all.count(cell.StrValue), 1) << cell.StrValue.toStdString();
        }
    for (const QString &customer : customers)
        EXPECT_TRUE(all.contains(customer)) << customer.toStdString();
    expectEveryTextFits(r);
}

TEST(CrossPages, ACaptionBreaksOnlyBetweenWords)
{
    // Columns narrower than their captions' words: they widen to the words, and every
    // caption prints whole, broken only between words, none cut short.
    CrossReport r;
    SalesSlice sales(salesOf({QStringLiteral("Ana")},
                             {QStringLiteral("Limpieza"), QStringLiteral("Abarrotes finos"), QStringLiteral("Vinos")}, 1));
    sales.Layout({"Customer"}, {"Product"}, {"Amount"}, "cols");
    r.Cross->SetSlice(&sales.Slice);
    r.Cross->PaintSizes()->SetDefaultColWidth(40);
    ASSERT_TRUE(r.Report.Prepare());
    for (const auto &o : r.Report.PreparedPages().GetPage(0).Objects) {
        auto *m = dynamic_cast<TrpxMemoView *>(o.get());
        if (!m || !m->Visible() || m->Text().isEmpty())
            continue;
        const QFontMetricsF fm(m->Font().ToQFont());
        for (const QString &word : m->Text().split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
            EXPECT_LE(fm.horizontalAdvance(word), m->Width() - 2 * m->GapX() + 0.5) << m->Text().toStdString();
        EXPECT_FALSE(m->Text().endsWith(QChar(0x2026))) << m->Text().toStdString();
    }
    for (const QString product : {"Limpieza", "Abarrotes finos", "Vinos"}) {
        const TrpxMemoView *m = r.Find(0, product);
        ASSERT_NE(m, nullptr) << product.toStdString();
        EXPECT_TRUE(m->ShowsWhole(product, m->Height())) << product.toStdString();
    }
}

TEST(CrossPages, EveryRowHeaderSpansItsOwnRows)
{
    // Two zones over two years, the two measures on the rows below them: the grand total
    // spans both upper levels beside its measures' two rows.
    SalesSlice sales(QByteArray("Zona:string,Año:integer,Importe:float,Unidades:integer\n"
                                "Centro,2021,100,1\nCentro,2022,250,2\nNorte,2021,400,4\nNorte,2022,800,8\n"));
    sales.Layout({"Zona", "Año"}, {}, {"Importe", "Unidades"}, "rows");
    CrossReport r;
    r.Cross->SetSlice(&sales.Slice);
    ASSERT_TRUE(r.Report.Prepare());
    auto printed = [&](const QString &AText) {
        std::vector<const TrpxMemoView *> found;
        for (const auto &o : r.Report.PreparedPages().GetPage(0).Objects)
            if (auto *m = dynamic_cast<const TrpxMemoView *>(o.get()); m && m->Visible() && m->Text() == AText)
                found.push_back(m);
        std::sort(found.begin(), found.end(), [](auto *a, auto *b) { return a->Top() < b->Top(); });
        return found;
    };
    // A header (the Nth of that text), the value in its first row and the value in its
    // last; totals come before their members.
    const struct {
        QString Header;
        int Nth;
        QString First, Last;
    } spans[] = {{"Grand total", 0, "1,550.00", "15"}, {"Centro", 0, "350.00", "2"}, {"Total", 0, "350.00", "3"},
                 {"Norte", 0, "1,200.00", "8"},       {"Total", 1, "1,200.00", "12"}, {"2022", 1, "800.00", "8"}};
    for (const auto &s : spans) {
        SCOPED_TRACE(s.Header.toStdString());
        const auto headers = printed(s.Header), first = printed(s.First), last = printed(s.Last);
        ASSERT_GT(int(headers.size()), s.Nth);
        ASSERT_EQ(first.size(), 1u);
        ASSERT_EQ(last.size(), 1u);
        const TrpxMemoView *h = headers[size_t(s.Nth)];
        EXPECT_DOUBLE_EQ(h->Top(), first[0]->Top());
        EXPECT_DOUBLE_EQ(h->Top() + h->Height(), last[0]->Top() + last[0]->Height());
    }
}

TEST(CrossPages, NoColumnOrRowHeaderIsWiderThanThePaperInAnyStyle)
{
    // A column member and a row member whose captions are one word of 128 characters, under
    // sizes far wider than the page wherever the style takes them from settings: the captions
    // break inside the word, the figures print whole, and every word lies on the paper.
    const QString address = QStringLiteral("AvenidaInsurgentesSur").repeated(7).left(128);
    const QByteArray csv = QStringLiteral("Direccion:string,Zona:string,Importe:float\n"
                                          "%1,Centro,1234567.5\nCorta,Centro,617283.75\n"
                                          "%1,Norte,7654321.25\nCorta,%1,3827160.63\n")
                               .arg(address)
                               .toUtf8();
    const QString figures[] = {"1,234,567.50", "7,654,321.25", "617,283.75", "3,827,160.63", "13,333,333.13"};
    const char *names[] = {"ssDefault", "ssBySlice", "ssAutoColWidth", "ssAutoColWidthRestrict", "ssAutoRowHeight",
                           "ssByMemoSize"};
    for (int style = ssDefault; style <= ssByMemoSize; ++style) {
        SCOPED_TRACE(names[style]);
        CrossReport r;
        SalesSlice sales(csv);
        sales.Layout({"Zona"}, {"Direccion"}, {"Importe"}, "cols");
        r.Cross->SetSlice(&sales.Slice);
        TtvxpCrossPaintSizes &sizes = *r.Cross->PaintSizes();
        sizes.SetAutoSizeStyle(TtvxpCrossAutoSizeStyle(style));
        sizes.SetDefaultColWidth(2000);
        for (int c = 0; c < sales.Slice.ColCount(); ++c)
            sales.Slice.XAxisContainer()->SetCellSize(c, 2000);
        sales.Slice.YAxisContainer()->SetLevelSize(0, 2000);
        for (int i = 0; i < r.Cross->CellMemoCount(); ++i)
            r.Cross->GetCellMemos(i)->SetWidth(2000);
        ASSERT_TRUE(r.Report.Prepare());
        const PrintedPdf pdf(r.Report);
        ASSERT_FALSE(pdf.Pages.empty());
        // The page's 10 mm margins, in points.
        const double left = 10 / 25.4 * 72, right = pdf.Pages[0].Width - left;
        QStringList texts;
        for (const PrintedPdf::Page &page : pdf.Pages)
            for (const PrintedPdf::Word &w : page.Words) {
                texts << w.Text;
                EXPECT_GE(w.Left, left - 0.5) << w.Text.toStdString();
                EXPECT_LE(w.Right, right + 0.5) << w.Text.toStdString();
            }
        for (const QString &f : figures)
            EXPECT_TRUE(texts.contains(f)) << f.toStdString() << " in " << texts.join(' ').toStdString();
        // Both captions print every character, broken into lines inside the word.
        QString pieces;
        for (const QString &t : texts)
            if (address.contains(t) && t.size() > 1)
                pieces += t;
        // Each on every page its header repeats on.
        EXPECT_GE(pieces.count(address), 2) << pieces.toStdString();
        EXPECT_EQ(pieces.size() % address.size(), 0) << pieces.toStdString();
    }
}
