/*
 * Builds report templates for the printing tests from a TTemplateLayout description, and draws
 * such descriptions at random from a TTemplateChoices. DrawTemplateLayout consumes choices in a
 * fixed order, so the same seed and bytes always give the same layout. MakeTemplate turns a layout
 * into a report page whose page header, page footer and bands hold memos, cross-tabs, charts and
 * pictures. The cross-tabs and charts read one sales cube that SalesCubeFile builds once from
 * generated CSV. Describe and DesignWidth summarise a layout for failure messages and for
 * NarrowerPaper.
 */
#include "TemplateGenerator.h"

#include "report/tvxpChartView.h"
#include "report/tvxpCrossView.h"
#include "report/tvxpCube.h"
#include "report/tvxpRegistration.h"

#include "tools/common/CsvCube.h"

#include "slice/tvxSlice.h"

#include "engine/tvxCube.h"

#include "platform/report/Band.h"
#include "platform/report/MemoView.h"
#include "platform/report/PictureView.h"
#include "platform/report/Report.h"
#include "platform/report/ReportPage.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <algorithm>

namespace {

// Customers whose names share their first words, products of several words, in two years;
// every amount is distinct.
const QStringList kCustomerNames = {"Distribuidora del Norte", "Farmacia San Juan de los Lagos", "Abarrotes La Esperanza",
                                    "Comercial Hermanos Ortiz"};
const QStringList kProducts = {"Jabón de tocador", "Detergente en polvo", "Papel higiénico", "Crema dental"};
// Each of the 24 customers sells every product once, so the cube holds 24 × 4 = 96 rows.
constexpr int kCustomers = 24;

// The cube file of the sales, made once.
QString SalesCubeFile()
{
    // Both statics are built on the first call only. The folder is declared first, so it outlives
    // the file path and keeps the file for the whole process.
    static QTemporaryDir dir;
    static const QString kFile = [] {
        // The header line gives each column its type for TCsvCubeSource. A row reads, for example,
        // "Abarrotes La Esperanza 03,Papel higiénico,2020,2021" (c = 2, p = 2).
        QByteArray csv = "Customer:string,Product:string,Year:integer,Amount:float\n";
        // The names cycle through the four base names and get a two-digit number, so several
        // customers share their first words. Products 0 and 2 fall in 2020, products 1 and 3 in
        // 2021. The amount c*1000 + p*10 + 1 is distinct because p*10 + 1 never reaches 1000.
        for (int c = 0; c < kCustomers; ++c)
            for (int p = 0; p < kProducts.size(); ++p)
                csv += QStringLiteral("%1 %2,%3,%4,%5\n")
                           .arg(kCustomerNames[c % kCustomerNames.size()])
                           .arg(c + 1, 2, 10, QLatin1Char('0'))
                           .arg(kProducts[p])
                           .arg(2020 + p % 2)
                           .arg(c * 1000 + p * 10 + 1)
                           .toUtf8();
        const QString path = dir.filePath(QStringLiteral("ventas.csv"));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(csv);
        f.close();
        // The CSV is read into a cube and saved in the cube's own file format, which is the file
        // TtvxpCube is later given.
        TCsvCubeSource source;
        TtvxCube cube(nullptr);
        source.OpenCube(cube, path);
        const QString mdc = dir.filePath(QStringLiteral("ventas.mdc"));
        cube.SaveToFile(mdc);
        return mdc;
    }();
    return kFile;
}

// Rows and columns by field name, the amounts summed on the column axis.
void LayOut(TtvxSlice &slice, const QStringList &rows, const QStringList &cols, bool measuresOnAxis = true)
{
    // Each field is inserted at the axis's current count, so it is appended and the list's order
    // becomes the axis order.
    slice.BeginUpdate();
    for (const QString &r : rows)
        slice.YAxisContainer()->InsertFieldAtPos(slice.GetSliceFieldByName(r), slice.YAxisContainer()->Fields()->Count());
    for (const QString &c : cols)
        slice.XAxisContainer()->InsertFieldAtPos(slice.GetSliceFieldByName(c), slice.XAxisContainer()->Fields()->Count());
    // The single measure is the sum of Amount. With measuresOnAxis it is also placed as the last
    // field of the column axis, while charts leave it off the axes.
    slice.MeasuresContainer()->AddMeasure(slice.GetSliceFieldByName(QStringLiteral("Amount")), QStringLiteral("Amount"),
                                          af_Sum);
    if (measuresOnAxis)
        slice.XAxisContainer()->InsertMeasuresFieldAtPos(slice.XAxisContainer()->Fields()->Count());
    slice.SetHideTotalForSingleValue(false);
    slice.EndUpdate();
}

// Picks count random words and then appends last. Callers pass a unique "FinDeNotaN" marker, so
// even a memo with zero words has text and its end can be found.
QString Words(TTemplateChoices &choices, int count, const QString &last)
{
    static const QStringList kWords = {"venta", "cliente", "artículo", "mes", "total", "almacén", "región", "factura"};
    QStringList words;
    for (int i = 0; i < count; ++i)
        words << kWords[choices.Between(0, int(kWords.size()) - 1)];
    words << last;
    return words.join(QLatin1Char(' '));
}

// Picks a cross-tab's row and column fields, then removes any field that would stand on both axes.
TTableLayout DrawTable(TTemplateChoices &choices)
{
    static const QList<QStringList> kRows = {{"Customer"}, {"Product"}, {"Year"}, {"Customer", "Product"},
                                             {"Product", "Year"}};
    // From one column to wider than any page.
    static const QList<QStringList> kCols = {{}, {"Year"}, {"Product"}, {"Product", "Year"}, {"Customer"}};
    TTableLayout t;
    t.Rows = kRows[choices.Between(0, int(kRows.size()) - 1)];
    t.Cols = kCols[choices.Between(0, int(kCols.size()) - 1)];
    // The checks run in this order because the Year case can put Product in the columns. Rows
    // {Product, Year} with columns {Product, Year} first become columns {Product}, and then no
    // columns.
    if (t.Rows.contains(QStringLiteral("Customer")) && t.Cols.contains(QStringLiteral("Customer")))
        t.Cols.clear();
    if (t.Cols.contains(QStringLiteral("Year")) && t.Rows.contains(QStringLiteral("Year")))
        t.Cols = {QStringLiteral("Product")};
    if (t.Cols.contains(QStringLiteral("Product")) && t.Rows.contains(QStringLiteral("Product")))
        t.Cols = {};
    t.DownThenAcross = choices.Chance(40);
    // The size style is a TtvxpCrossAutoSizeStyle index from 0 to 5, and the gap between chained
    // tables is 0, 10, 20 or 30.
    t.SizeStyle = choices.Between(0, 5);
    t.Gap = choices.Between(0, 3) * 10;
    return t;
}

} // namespace

// An empty or inverted range returns low and consumes no choice, so drawing from it never shifts
// later draws.
int TTemplateChoices::Between(int low, int high)
{
    if (high <= low)
        return low;
    const auto count = std::uint64_t(high - low + 1);
    // The fuzzer's bytes are used one per call before the generator. A byte reduced modulo count
    // only reaches low to low + 255, so Between(400, 1200) with byte 255 gives 655.
    if (used_ < size_)
        return low + int(bytes_[used_++] % count);
    return low + int(generator_() % count);
}

const std::vector<TPaperSize> &TemplatePapers()
{
    // Sizes are in millimetres, and each landscape paper swaps its portrait width and height.
    static const std::vector<TPaperSize> kPapers = {
        {"A4", 210, 297},          {"A5", 148, 210},         {"letter", 215.9, 279.4}, {"legal", 215.9, 355.6},
        {"A4 landscape", 297, 210}, {"A5 landscape", 210, 148}};
    return kPapers;
}

namespace {

QString DescribeViews(const std::vector<TViewLayout> &views)
{
    QStringList described;
    for (const TViewLayout &v : views) {
        // The array is indexed by TViewKind, so its order must match the enum's: table, memo,
        // picture, chart.
        static const char *const kKinds[] = {"table", "memo", "picture", "chart"};
        QString s = QStringLiteral("%1 %2,%3 %4x%5")
                        .arg(QLatin1String(kKinds[v.Kind]))
                        .arg(v.Left)
                        .arg(v.Top)
                        .arg(v.Width)
                        .arg(v.Height);
        // A table line reads, for example, "table 100,0 200x20 rows Customer cols Year across-down
        // style 3 gap 10 rowheight 0". A memo's alignment is shown only when it is non-zero.
        if (v.Kind == vkTable)
            s += QStringLiteral(" rows %1 cols %2 %3 style %4%5 gap %6 rowheight %7")
                     .arg(v.Table.Rows.join(QLatin1Char('+')), v.Table.Cols.join(QLatin1Char('+')),
                          v.Table.DownThenAcross ? QStringLiteral("down-across") : QStringLiteral("across-down"))
                     .arg(v.Table.SizeStyle)
                     .arg(v.Table.ChainedToNext ? QStringLiteral(" chained") : QString())
                     .arg(v.Table.Gap)
                     .arg(v.Table.DefaultRowHeight);
        else if (v.Kind == vkMemo)
            s += QStringLiteral(" %1%2\"%3\"")
                     .arg(v.Stretch ? QStringLiteral("stretching ") : QString(),
                          v.HAlign ? QStringLiteral("aligned %1 ").arg(v.HAlign) : QString(), v.Text);
        // Anchors are reported only when they differ from the default of 1.
        if (v.Anchors != 1)
            s += QStringLiteral(" anchors %1").arg(v.Anchors);
        described << s;
    }
    return described.join(QStringLiteral("; "));
}

} // namespace

QString TTemplateLayout::Describe() const
{
    QStringList lines;
    lines << QStringLiteral("header %1 (memo at %2), footer %3, margins %4 mm").arg(HeaderHeight).arg(HeaderMemoTop).arg(FooterHeight).arg(Margin);
    if (!HeaderViews.empty())
        lines << QStringLiteral("in the header: %1").arg(DescribeViews(HeaderViews));
    if (!FooterViews.empty())
        lines << QStringLiteral("in the footer: %1").arg(DescribeViews(FooterViews));
    for (const TBandLayout &b : Bands)
        lines << QStringLiteral("band (kind %1, left %2, width %3) %4 high: %5")
                     .arg(b.Kind)
                     .arg(b.Left)
                     .arg(b.Width)
                     .arg(b.Height)
                     .arg(DescribeViews(b.Views));
    if (!CubeFile.isEmpty())
        lines << QStringLiteral("cube file: %1").arg(CubeFile);
    QStringList papers;
    // Papers holds indexes into TemplatePapers(), and a paper of the layout's own is listed after
    // them when PaperWidth is set.
    for (int p : Papers)
        papers << TemplatePapers()[size_t(p)].Name;
    if (PaperWidth > 0)
        papers << QStringLiteral("%1 x %2 mm").arg(PaperWidth).arg(PaperHeight);
    lines << QStringLiteral("papers: %1").arg(papers.join(QStringLiteral(", ")));
    return lines.join(QLatin1Char('\n'));
}

double TTemplateLayout::DesignWidth() const
{
    // The header's and the footer's own memos are 200 wide.
    double width = HeaderHeight > 0 || FooterHeight > 0 ? 200 : 0;
    // A view reaches its band's left plus its own left plus its width. Header and footer views
    // start at 0, so a band at left 50 holding a view at 100 that is 200 wide reaches 350.
    auto reach = [&](const std::vector<TViewLayout> &views, double left) {
        for (const TViewLayout &v : views)
            width = std::max(width, left + v.Left + v.Width);
    };
    reach(HeaderViews, 0);
    reach(FooterViews, 0);
    for (const TBandLayout &b : Bands)
        reach(b.Views, b.Left);
    return width;
}

TPaperSize NarrowerPaper(const TTemplateLayout &layout)
{
    // Report units are taken at 96 per inch, which is about 3.78 per millimetre.
    constexpr double kUnitsPerMm = 96 / 25.4;
    // The height is the first listed paper's, or the layout's own paper height raised to at least
    // 100 mm.
    const double height = layout.Papers.empty() ? std::max(layout.PaperHeight, 100.0)
                                                : TemplatePapers()[size_t(layout.Papers.front())].Height;
    // Three quarters of the design width, in whole millimetres rounded down, plus both margins.
    // With a design width of 400 and margins of 10: 300 / 3.78 gives 79.37, floored to 79, so the
    // paper is 99 mm wide and at least a quarter of the design does not fit.
    const double width = 2 * layout.Margin + std::floor(layout.DesignWidth() * 3 / 4 / kUnitsPerMm);
    // The width is never below 40 mm of printable space.
    return {QStringLiteral("narrower than its design"), std::max(width, 2 * layout.Margin + 40), height};
}

TTemplateLayout DrawTemplateLayout(TTemplateChoices &choices)
{
    TTemplateLayout layout;
    // The header is 20, 30 or 40 units high in 70% of the draws, and the footer is 20 units high
    // in 70%.
    if (choices.Chance(70))
        layout.HeaderHeight = choices.Between(2, 4) * 10;
    if (choices.Chance(70))
        layout.FooterHeight = 20;
    // The rows of a band, one below the other: a chain of tables, a memo, a picture or a chart.
    const int bands = choices.Between(1, 3);
    int names = 0;
    for (int b = 0; b < bands; ++b) {
        TBandLayout band;
        double top = 0;
        const int rows = choices.Between(1, 4);
        for (int r = 0; r < rows; ++r) {
            // A kind from 0 to 3 (40%) draws a chain of tables, 4 to 6 a memo, 7 to 8 a chart and
            // 9 a picture.
            const int kind = choices.Between(0, 9);
            TViewLayout v;
            v.Top = top;
            if (kind < 4) {
                // All the tables of a chain share one top and differ only in left, and every table
                // but the last links to the next. The row then advances by 20 whatever the chain's
                // length.
                const int chain = choices.Between(1, 5);
                for (int t = 0; t < chain; ++t) {
                    TViewLayout table;
                    table.Kind = vkTable;
                    table.Top = top;
                    table.Left = choices.Between(0, 2) * 100;
                    table.Width = 200;
                    table.Height = 20;
                    table.Table = DrawTable(choices);
                    table.Table.ChainedToNext = t + 1 < chain;
                    band.Views.push_back(table);
                }
                top += 20;
            } else if (kind < 7) {
                v.Kind = vkMemo;
                v.Left = choices.Between(0, 3) * 60;
                v.Width = choices.Between(1, 4) * 60;
                v.Stretch = choices.Chance(60);
                // A few words, or more than any page holds.
                const int words = choices.Chance(15) ? choices.Between(400, 1200) : choices.Between(0, 40);
                // The names counter runs across the whole layout, so every memo's marker is
                // unique.
                v.Text = Words(choices, words, QStringLiteral("FinDeNota%1").arg(++names));
                // One memo in ten is 500 to 1600 units high, taller than a page.
                v.Height = choices.Chance(10) ? choices.Between(500, 1600) : 20;
                band.Views.push_back(v);
                top += v.Height;
            } else {
                v.Kind = kind < 9 ? vkChart : vkPicture;
                v.Left = choices.Between(0, 2) * 60;
                v.Width = choices.Between(100, 360);
                // Some taller than a page, or two.
                v.Height = choices.Chance(25) ? choices.Between(500, 2200) : choices.Between(40, 300);
                band.Views.push_back(v);
                top += v.Height;
            }
            top += choices.Between(0, 3) * 10;
        }
        // In 30% of the draws the band fits its rows plus up to 200 units. Otherwise it stays 20
        // units high and its views reach past it.
        band.Height = choices.Chance(30) ? top + choices.Between(0, 200) : 20;
        layout.Bands.push_back(band);
    }
    const int papers = int(TemplatePapers().size());
    const int first = choices.Between(0, papers - 1);
    // An offset of 1 to papers − 1 makes the second paper differ from the first. For example,
    // first 4 and offset 3 give (4 + 3) % 6 = 1.
    layout.Papers = {first, (first + choices.Between(1, papers - 1)) % papers};
    // Drawn last, so that the choices above draw what they drew before: memos beside what
    // starts a band, and page numbers against the footer's right edge.
    for (TBandLayout &band : layout.Bands) {
        if (band.Views.empty() || !choices.Chance(30))
            continue;
        // The reference points into band.Views, so every field of first is read into beside before
        // push_back can move the vector.
        const TViewLayout &first = band.Views.front();
        TViewLayout beside;
        beside.Top = first.Top;
        // The memo starts 0, 10 or 20 units to the right of the band's first view, at the same
        // top.
        beside.Left = first.Left + first.Width + choices.Between(0, 2) * 10;
        beside.Width = choices.Between(1, 3) * 60;
        beside.Stretch = choices.Chance(50);
        beside.Text = Words(choices, choices.Chance(20) ? choices.Between(100, 300) : choices.Between(0, 30),
                            QStringLiteral("FinDeNota%1").arg(++names));
        band.Views.push_back(beside);
    }
    if (layout.FooterHeight > 0 && choices.Chance(50)) {
        TViewLayout pages;
        // The page-number memo starts at 200, just right of the footer's own 200-wide memo, and
        // takes alignment 1.
        pages.Left = 200;
        pages.Width = 284;
        pages.Height = 18;
        pages.HAlign = 1;
        pages.Text = QStringLiteral("Página [Page#] de [TotalPages#]");
        layout.FooterViews.push_back(pages);
    }
    return layout;
}

QByteArray MakeTemplate(const TTemplateLayout &layout)
{
    // The report object types are registered before any of them is created or saved.
    tvxpRegisterReportObjects();
    TrpxReport report;
    // Every page, band and view is created with its owner as parent and is never deleted here.
    auto *page = new TrpxReportPage(&report);
    page->SetName(QStringLiteral("Pagina1"));
    page->SetMargins(layout.Margin, layout.Margin, layout.Margin, layout.Margin);
    auto *cube = new TtvxpCube(page);
    cube->SetName(QStringLiteral("Cubo1"));
    cube->SetFileName(SalesCubeFile());
    cube->SetActive(true);
    int names = 0;
    // A view without a given name gets its kind plus a running number, such as "Nota1" and then
    // "Banda2", so names stay unique in the report.
    auto name = [&](const char *kind, const QString &given = QString()) {
        return given.isEmpty() ? QStringLiteral("%1%2").arg(QLatin1String(kind)).arg(++names) : given;
    };
    auto memo = [&](TrpxBand *band, const QString &text, double left, double top, double width,
                    const QString &given = QString()) {
        auto *m = new TrpxMemoView(band);
        m->SetName(name("Nota", given));
        // Memos are made 18 high; memoOf and the header then set the height they need.
        m->SetBounds(left, top, width, 18);
        m->SetText(text);
        return m;
    };
    auto memoOf = [&](TrpxBand *band, const TViewLayout &v) {
        TrpxMemoView *m = memo(band, v.Text, v.Left, v.Top, v.Width, v.Name);
        m->SetHeight(v.Height);
        m->SetHAlign(TrpxHAlign(v.HAlign));
        m->SetAnchors(v.Anchors);
        return m;
    };
    if (layout.HeaderHeight > 0) {
        auto *header = new TrpxBand(page, bkPageHeader);
        header->SetName(QStringLiteral("Encabezado"));
        header->SetHeight(layout.HeaderHeight);
        memo(header, QStringLiteral("Ventas del año"), 0, layout.HeaderMemoTop, 200)->SetHeight(layout.HeaderMemoHeight);
        for (const TViewLayout &v : layout.HeaderViews)
            memoOf(header, v);
    }
    if (layout.FooterHeight > 0) {
        auto *footer = new TrpxBand(page, bkPageFooter);
        footer->SetName(QStringLiteral("Pie"));
        footer->SetHeight(layout.FooterHeight);
        memo(footer, QStringLiteral("Página [Page#] de [TotalPages#]"), 0, 0, 200);
        for (const TViewLayout &v : layout.FooterViews)
            memoOf(footer, v);
    }
    for (const TBandLayout &b : layout.Bands) {
        auto *band = new TrpxBand(page, TrpxBandKind(b.Kind));
        band->SetName(name("Banda"));
        band->SetHeight(b.Height);
        band->SetLeft(b.Left);
        band->SetWidth(b.Width);
        // Only a table changes chainedFrom: the previous table links to this one only if its
        // ChainedToNext was set, and a memo or chart between them leaves the link pending.
        TtvxpCrossView *chainedFrom = nullptr;
        for (const TViewLayout &v : b.Views) {
            if (v.Kind == vkTable) {
                auto *cross = new TtvxpCrossView(band);
                cross->SetName(name("Tabla", v.Name));
                cross->SetBounds(v.Left, v.Top, v.Width, v.Height);
                cross->SetAnchors(v.Anchors);
                cross->SetCube(cube);
                LayOut(*cross->OwnSlice(), v.Table.Rows, v.Table.Cols);
                cross->SetDownThenAcross(v.Table.DownThenAcross);
                cross->PaintSizes()->SetAutoSizeStyle(TtvxpCrossAutoSizeStyle(v.Table.SizeStyle));
                if (v.Table.DefaultRowHeight > 0)
                    cross->PaintSizes()->SetDefaultRowHeight(v.Table.DefaultRowHeight);
                cross->SetNextCrossGap(v.Table.Gap);
                if (chainedFrom)
                    chainedFrom->SetNextCross(cross);
                chainedFrom = v.Table.ChainedToNext ? cross : nullptr;
            } else if (v.Kind == vkMemo) {
                TrpxMemoView *m = memoOf(band, v);
                m->SetStretchMode(v.Stretch ? smActualHeight : smDontStretch);
                m->Frame().Typ = ftAll;
            } else if (v.Kind == vkPicture) {
                auto *picture = new TrpxPictureView(band);
                picture->SetName(name("Imagen", v.Name));
                picture->SetBounds(v.Left, v.Top, v.Width, v.Height);
                picture->SetAnchors(v.Anchors);
                QImage image(16, 16, QImage::Format_RGB32);
                image.fill(QColor(40, 120, 200));
                picture->SetPicture(image);
            } else {
                auto *chart = new TtvxpChartView(band);
                chart->SetName(name("Grafica", v.Name));
                chart->SetBounds(v.Left, v.Top, v.Width, v.Height);
                chart->SetAnchors(v.Anchors);
                chart->SetCube(cube);
                // A chart groups by Product alone and keeps its summed measure off the axes.
                LayOut(*chart->OwnSlice(), {QStringLiteral("Product")}, {}, false);
            }
        }
    }
    // A file name the report keeps without the cube reading it again: a moved file, a typing mistake.
    if (!layout.CubeFile.isEmpty())
        cube->SetFileName(layout.CubeFile);
    // The report, with all its pages, bands and views, is serialised into the returned bytes.
    return report.SaveToBytes();
}
