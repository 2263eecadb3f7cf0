// Long lists and long captions printed over pages: a row taller than the page goes on
// over the next ones, every caption prints whole on a page where its figures print, and
// the row headers keep the words of their captions; read back from the PDF's word boxes.
#include "ReportTestSupport.h"

#include <QLocale>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

struct Paper {
    const char *Name;
    double Width, Height; // mm
};
const Paper papers[] = {{"A4", 210, 297}, {"A5", 148, 210}, {"carta", 215.9, 279.4}};

const char *styleNames[] = {"ssDefault",       "ssBySlice",   "ssAutoColWidth", "ssAutoColWidthRestrict",
                            "ssAutoRowHeight", "ssByMemoSize"};

const double points = 0.75; // a report unit, in points

// A cross-tab report on the paper, under a page footer as the shipped templates have.
struct PaperReport : CrossReport {
    TrpxBand *Footer = new TrpxBand(Page, bkPageFooter);
    explicit PaperReport(const Paper &APaper, TtvxpCrossAutoSizeStyle AStyle)
    {
        Page->SetPaperSize(APaper.Width, APaper.Height);
        Footer->SetName(QStringLiteral("Footer1"));
        Footer->SetHeight(20);
        auto *page = new TrpxMemoView(Footer);
        page->SetName(QStringLiteral("Pagina"));
        page->SetBounds(0, 4, 200, 16);
        page->SetText(QStringLiteral("Página"));
        Cross->PaintSizes()->SetAutoSizeStyle(AStyle);
        Cross->PaintSizes()->SetMaxColWidth(120);
    }
};

// Every word lies in its page's printable area (10 mm margins), and none but the footer's
// own on the footer.
void expectOnThePaper(const PrintedPdf &APdf)
{
    const double margin = 10 / 25.4 * 72, footer = 20 * points;
    for (size_t p = 0; p < APdf.Pages.size(); ++p) {
        const PrintedPdf::Page &page = APdf.Pages[p];
        for (const PrintedPdf::Word &w : page.Words) {
            SCOPED_TRACE(testing::Message() << "page " << p + 1 << ": " << w.Text.toStdString());
            EXPECT_GE(w.Left, margin - 0.5);
            EXPECT_GE(w.Top, margin - 0.5);
            EXPECT_LE(w.Right, page.Width - margin + 0.5);
            EXPECT_LE(w.Bottom, page.Height - margin - (w.Text == QStringLiteral("Página") ? 0 : footer) + 0.5);
        }
    }
}

QString money(double AValue)
{
    return QLocale(QLocale::English).toString(AValue, 'f', 2);
}

// 150 articles in three zones, each with an amount: the zones' lists and the grand total's
// are far longer than a page at the widths the sizes give them.
struct ArticleLists {
    QByteArray Csv = "Articulo:string,Zona:string,Importe:float\n";
    QStringList Sums;
    ArticleLists()
    {
        const QStringList kinds = {"Tornillo", "Tuerca", "Rondana", "Taquete", "Clavo"};
        const QStringList metals = {"acero inoxidable", "latón", "galvanizado", "aluminio"};
        const QStringList zones = {"Centro", "Norte", "Sur"};
        qint64 cents[3] = {}, all = 0;
        for (int i = 0; i < 150; ++i) {
            const qint64 amount = 10000 + i * 731;
            cents[i % 3] += amount;
            all += amount;
            Csv += QStringLiteral("%1 de %2 %3,%4,%5\n")
                       .arg(kinds[i % 5], metals[i % 4])
                       .arg(i + 1, 3, 10, QLatin1Char('0'))
                       .arg(zones[i % 3])
                       .arg(money(amount / 100.0).remove(QLatin1Char(',')))
                       .toUtf8();
        }
        for (const qint64 c : cents)
            Sums << money(c / 100.0);
        Sums << money(all / 100.0);
    }
};

void layOutLists(TtvxSlice &ASlice)
{
    SalesSlice::LayOut(ASlice, {"Zona"}, {}, {}, QString());
    ASlice.MeasuresContainer()->AddMeasure(ASlice.GetSliceFieldByName(QStringLiteral("Articulo")),
                                           QStringLiteral("Articulo"), af_ListOfUnique);
    ASlice.MeasuresContainer()->AddMeasure(ASlice.GetSliceFieldByName(QStringLiteral("Importe")),
                                           QStringLiteral("Importe"), af_Sum);
    ASlice.XAxisContainer()->InsertMeasuresFieldAtPos(0);
}

// Forty stores by two zones, two measures: the stores' captions over their two columns (or
// rows) and their totals.
QByteArray fortyStores(const QString &AName)
{
    QByteArray csv = "Tienda:string,Zona:string,Importe:float,Unidades:integer\n";
    for (int i = 1; i <= 40; ++i)
        for (int z = 0; z < 2; ++z)
            csv += QStringLiteral("%1 %2,%3,%4,%5\n")
                       .arg(AName)
                       .arg(i, 2, 10, QLatin1Char('0'))
                       .arg(z ? "Norte" : "Centro")
                       .arg(1000 + i * 13.7 + z, 0, 'f', 2)
                       .arg(10 * i + z)
                       .toUtf8();
    return csv;
}

// The pages that print a memo with the text, showing every line of it.
std::vector<int> pagesNamingWhole(const CrossReport &AReport, const QString &AText)
{
    std::vector<int> pages;
    for (int p = 0; p < AReport.Report.PreparedPages().Count(); ++p)
        if (const TrpxMemoView *m = AReport.Find(p, AText); m && m->ShowsWhole(m->Text(), m->Height()))
            pages.push_back(p);
    return pages;
}

} // namespace

TEST(CrossLongTexts, ARowTallerThanThePageGoesOnOverTheNextPages)
{
    // The grand total's list of 150 articles and the zones' lists of 50: in the measured
    // styles the rows grow to the wrapped lists; in the others the sizes are set so.
    const ArticleLists lists;
    for (const int style : {ssBySlice, ssAutoColWidth, ssAutoColWidthRestrict, ssAutoRowHeight, ssByMemoSize})
        for (const Paper &paper : papers) {
            SCOPED_TRACE(testing::Message() << styleNames[style] << " on " << paper.Name);
            PaperReport r(paper, TtvxpCrossAutoSizeStyle(style));
            SalesSlice sales(lists.Csv);
            layOutLists(sales.Slice);
            r.Cross->SetSlice(&sales.Slice);
            for (int row = 0; row < sales.Slice.RowCount(); ++row)
                sales.Slice.YAxisContainer()->SetCellSize(row, 2000);
            for (int c = 0; c < sales.Slice.ColCount(); ++c)
                sales.Slice.XAxisContainer()->SetCellSize(c, 300);
            for (int i = 0; i < r.Cross->CellMemoCount(); ++i) {
                r.Cross->GetCellMemos(i)->SetWidth(300);
                r.Cross->GetCellMemos(i)->SetHeight(2000);
            }
            ASSERT_TRUE(r.Report.Prepare());
            const PrintedPdf pdf(r.Report);
            expectOnThePaper(pdf);
            const QStringList words = pdf.Texts();
            // Every article twice: in its zone's list and in the grand total's.
            for (int i = 1; i <= 150; ++i) {
                const QRegularExpression number(QStringLiteral("^%1,?$").arg(i, 3, 10, QLatin1Char('0')));
                EXPECT_EQ(words.filter(number).size(), 2) << "article " << i;
            }
            for (const QString &sum : lists.Sums)
                EXPECT_EQ(words.count(sum), 1) << sum.toStdString();
            // The grand total is named on every page its list goes on over.
            EXPECT_GE(words.count(QStringLiteral("Grand")), 2);
        }
}

TEST(CrossLongTexts, ARowCaptionLongerThanThePageGoesOnWithItsFigures)
{
    QString name;
    for (int i = 0; name.size() < 6000; ++i)
        name += QStringLiteral("Cliente%1 de la cadena de tiendas ").arg(i, 3, 10, QLatin1Char('0'));
    name = name.left(6000).trimmed();
    const QByteArray csv = QStringLiteral("Cliente:string,Año:integer,Importe:float\n"
                                          "Corto,2023,10.25\nCorto,2024,20.5\n%1,2023,1234.5\n%1,2024,4321.25\n")
                               .arg(name)
                               .toUtf8();
    for (const int style : {ssAutoColWidth, ssAutoColWidthRestrict, ssAutoRowHeight})
        for (const Paper &paper : papers) {
            SCOPED_TRACE(testing::Message() << styleNames[style] << " on " << paper.Name);
            PaperReport r(paper, TtvxpCrossAutoSizeStyle(style));
            SalesSlice sales(csv);
            sales.Layout({"Cliente"}, {"Año"}, {"Importe"}, "cols");
            r.Cross->SetSlice(&sales.Slice);
            ASSERT_TRUE(r.Report.Prepare());
            const PrintedPdf pdf(r.Report);
            expectOnThePaper(pdf);
            const QStringList words = pdf.Texts();
            // Every word of the caption, as often as the caption has it.
            for (const QString &w : name.split(QLatin1Char(' ')).filter(QRegularExpression(QStringLiteral("^Cliente"))))
                EXPECT_EQ(words.count(w), 1) << w.toStdString();
            EXPECT_EQ(words.count(QStringLiteral("tiendas")), name.count(QStringLiteral("tiendas")));
            for (const QString figure : {"1,234.50", "4,321.25", "5,555.75"})
                EXPECT_EQ(words.count(figure), 1) << figure.toStdString();
        }
}

TEST(CrossLongTexts, EveryStoreIsNamedWholeWhereItsFiguresPrint)
{
    // Each store over its two measures: on A4 the page cuts run between columns, on A5 with
    // the measures on the rows between rows.
    const struct {
        Paper Sheet;
        QString Store;
        QString MeasuresAt;
        std::vector<int> Styles;
    } cases[] = {
        {papers[0],
         "Tienda numero",
         "cols",
         {ssDefault, ssBySlice, ssAutoColWidth, ssAutoColWidthRestrict, ssAutoRowHeight, ssByMemoSize}},
        {papers[1],
         "Tienda de productos industriales de",
         "rows",
         {ssAutoColWidth, ssAutoColWidthRestrict, ssAutoRowHeight}},
    };
    for (const auto &c : cases)
        for (const int style : c.Styles) {
            SCOPED_TRACE(testing::Message() << styleNames[style] << " on " << c.Sheet.Name);
            PaperReport r(c.Sheet, TtvxpCrossAutoSizeStyle(style));
            SalesSlice sales(fortyStores(c.Store));
            if (c.MeasuresAt == QLatin1String("cols"))
                sales.Layout({"Zona"}, {"Tienda"}, {"Importe", "Unidades"}, c.MeasuresAt);
            else
                sales.Layout({"Tienda"}, {"Zona"}, {"Importe", "Unidades"}, c.MeasuresAt);
            r.Cross->SetSlice(&sales.Slice);
            ASSERT_TRUE(r.Report.Prepare());
            ASSERT_GE(r.Report.PreparedPages().Count(), 2);
            for (int i = 1; i <= 40; ++i) {
                const QString store = QStringLiteral("%1 %2").arg(c.Store).arg(i, 2, 10, QLatin1Char('0'));
                const QString total = money(2001 + 2 * i * 13.7);
                const std::vector<int> pages = pagesNamingWhole(r, store);
                EXPECT_TRUE(std::any_of(pages.begin(), pages.end(), [&](int p) { return r.Find(p, total); }))
                    << store.toStdString() << " is not named whole beside its total " << total.toStdString();
            }
            expectOnThePaper(PrintedPdf(r.Report));
        }
}

TEST(CrossLongTexts, AnAutoRowHeightCaptionWiderThanItsColumnWrapsWhole)
{
    // Captions wider than a column of 80 (in DejaVu Sans "mantenimiento" alone is, and
    // breaks inside): they wrap over three lines or more and fill the height their rows
    // and levels were given, the two services told apart.
    const QStringList services = {"mantenimiento preventivo de compresores 01",
                                  "mantenimiento preventivo de compresores 02"};
    QByteArray csv = "Servicio:string,Sucursal:string,Importe:float\n";
    for (const QString &s : services)
        for (const char *branch : {"Sucursal Monterrey", "mantenimiento correctivo de calderas"})
            csv += QStringLiteral("%1,%2,%3\n").arg(s, branch).arg(services.indexOf(s) * 100 + 12.5).toUtf8();
    PaperReport r(papers[0], ssAutoRowHeight);
    SalesSlice sales(csv);
    sales.Layout({"Sucursal"}, {"Servicio"}, {"Importe"}, "cols");
    r.Cross->SetSlice(&sales.Slice);
    ASSERT_TRUE(r.Report.Prepare());
    const PrintedPdf pdf(r.Report);
    expectOnThePaper(pdf);
    const QStringList captions = QStringList(services) << "mantenimiento correctivo de calderas";
    for (const QString &caption : captions) {
        SCOPED_TRACE(caption.toStdString());
        const TrpxMemoView *m = r.Find(0, caption);
        ASSERT_NE(m, nullptr);
        EXPECT_TRUE(m->ShowsWhole(m->Text(), m->Height()));
        EXPECT_GT(m->TextHeight(caption), m->TextHeight(QStringLiteral("m")) * 2);
        // On the paper: the words inside the memo's box, read in order, make the caption.
        const double left = 10 * rpxUnitsPerMm + m->Left(), top = 10 * rpxUnitsPerMm + m->Top();
        QString pieces;
        for (const PrintedPdf::Word &w : pdf.Pages[0].Words)
            if (w.Left >= left * points - 0.5 && w.Right <= (left + m->Width()) * points + 0.5 &&
                w.Top >= top * points - 0.5 && w.Bottom <= (top + m->Height()) * points + 0.5)
                pieces += w.Text;
        EXPECT_EQ(pieces, QString(caption).remove(QLatin1Char(' ')));
    }
}

TEST(CrossLongTexts, RowHeadersAreNarrowedOnlyAsFarAsThePageNeeds)
{
    // Two row levels and the measures beside three columns of figures on A5: the measured
    // row headers, a little wider than the page leaves them, give up only that much, and
    // every word of their captions prints whole.
    const QStringList regions = {"Metropolitano", "Noroeste"};
    const QStringList cities = {"Tlalnepantla de Baz", "Ciudad Juárez", "Hermosillo", "Mexicali"};
    QByteArray csv = "Region:string,Ciudad:string,Año:integer,Importe:float,Unidades:integer\n";
    for (int c = 0; c < cities.size(); ++c)
        for (int y = 2023; y <= 2024; ++y)
            csv += QStringLiteral("%1,%2,%3,%4,%5\n")
                       .arg(regions[c / 2], cities[c])
                       .arg(y)
                       .arg(1234.56 + c * 10 + y, 0, 'f', 2)
                       .arg(c + y)
                       .toUtf8();
    for (const int style : {ssAutoColWidth, ssAutoColWidthRestrict}) {
        SCOPED_TRACE(styleNames[style]);
        PaperReport r(papers[1], TtvxpCrossAutoSizeStyle(style));
        SalesSlice sales(csv);
        sales.Layout({"Region", "Ciudad"}, {"Año"}, {"Importe", "Unidades"}, "rows");
        r.Cross->SetSlice(&sales.Slice);
        ASSERT_TRUE(r.Report.Prepare());
        const PrintedPdf pdf(r.Report);
        expectOnThePaper(pdf);
        ASSERT_EQ(pdf.Pages.size(), 1u);
        const QStringList words = pdf.Texts();
        const QStringList captions = QStringList(regions) + cities + QStringList{"Resúmenes", "Region", "Ciudad"};
        for (const QString &caption : captions)
            for (const QString &w : caption.split(QLatin1Char(' ')))
                EXPECT_TRUE(words.contains(w)) << w.toStdString() << " in " << words.join(' ').toStdString();
    }
}

TEST(CrossLongTexts, EveryFigurePrintsOnceOnThePaperWhateverTheCaptions)
{
    // Row captions of one 48-character word beside column captions of one 35-character
    // word: on A5 a row header and one column cannot share a page at the widths of their
    // words, so the header breaks inside its word rather than push a column off the paper.
    const struct {
        Paper Sheet;
        int Articles;
        QStringList Measures;
    } cases[] = {
        {papers[1], 14, {"Importe"}},
        {papers[1], 4, {"Importe", "Costo", "Margen"}},
        {papers[0], 14, {"Importe"}},
    };
    for (const auto &c : cases) {
        QByteArray csv = "Articulo:string,Grupo:string,Importe:float,Costo:float,Margen:float\n";
        for (int a = 1; a <= c.Articles; ++a)
            for (int g = 1; g <= 3; ++g)
                csv += QStringLiteral("ArticuloDeFerreteriaSinEspaciosNumeroDeCatalog%1,"
                                      "GrupoDeArticulosSinEspaciosNumero%2,%3,%4,%5\n")
                           .arg(a, 2, 10, QLatin1Char('0'))
                           .arg(g, 2, 10, QLatin1Char('0'))
                           .arg(1000 + a * 37.25 + g * 1.5, 0, 'f', 2)
                           .arg(500 + a * 11.75 + g * 0.25, 0, 'f', 2)
                           .arg(250 + a * 3.5 + g * 0.75, 0, 'f', 2)
                           .toUtf8();
        for (int style = ssDefault; style <= ssByMemoSize; ++style) {
            SCOPED_TRACE(testing::Message() << styleNames[style] << " on " << c.Sheet.Name << ", " << c.Articles
                                            << " articles by " << c.Measures.size() << " measures");
            PaperReport r(c.Sheet, TtvxpCrossAutoSizeStyle(style));
            SalesSlice sales(csv);
            sales.Layout({"Articulo"}, {"Grupo"}, c.Measures, "cols");
            r.Cross->SetSlice(&sales.Slice);
            ASSERT_TRUE(r.Report.Prepare());
            const PrintedPdf pdf(r.Report);
            expectOnThePaper(pdf);
            // Every figure of the slice, as often as the slice has it.
            const QStringList words = pdf.Texts();
            QStringList figures;
            TtvxMeasureCell cell;
            for (int col = 0; col < sales.Slice.ColCount(); ++col)
                for (int row = 0; row < sales.Slice.RowCount(); ++row) {
                    sales.Slice.GetMeasureCell(col, row, cell);
                    figures << cell.StrValue;
                }
            ASSERT_EQ(figures.size(), 60);
            for (const QString &f : figures)
                EXPECT_EQ(words.count(f), figures.count(f)) << f.toStdString();
        }
    }
}
