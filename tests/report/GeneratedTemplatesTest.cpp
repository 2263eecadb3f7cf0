// Generated templates printed on several papers, every prepared page checked (tests/
// PrintedPageChecks.h): nothing printed over anything the design does not put it on,
// nothing off the printable area or over the page header and footer, every figure of each
// table once and whole, the same pages on a second print and after the designer opened and
// saved the template, also on a paper narrower than the design. The cases found by hand
// are fixed descriptions; the drawn ones run from fixed seeds (template_fuzz runs more).
// What the paper cannot hold is said once in the report's notices, naming the object and
// what to do, and the rest prints; only a page header and footer that leave no room stop
// the print, with a Spanish message that names the object, at once.
#include "ReportTestSupport.h"

#include "PrintedPageChecks.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <cstdint>
#include <functional>
#include <vector>

namespace {

enum TPaper { kA4, kA5, kLetter, kLegal, kA4Landscape, kA5Landscape };

TViewLayout table(const QStringList &ARows, const QStringList &ACols, bool ADownThenAcross, bool AChained,
                double ATop = 0)
{
    TViewLayout v;
    v.Kind = vkTable;
    v.Top = ATop;
    v.Table.Rows = ARows;
    v.Table.Cols = ACols;
    v.Table.DownThenAcross = ADownThenAcross;
    v.Table.ChainedToNext = AChained;
    return v;
}

TViewLayout memo(const QString &AText, double ATop, double AHeight, bool AStretch)
{
    TViewLayout v;
    v.Kind = vkMemo;
    v.Top = ATop;
    v.Height = AHeight;
    v.Text = AText;
    v.Stretch = AStretch;
    return v;
}

TViewLayout view(TViewKind AKind, double ATop, double AHeight)
{
    TViewLayout v;
    v.Kind = AKind;
    v.Top = ATop;
    v.Width = 300;
    v.Height = AHeight;
    return v;
}

QString words(int ACount, const QString &ALast)
{
    QStringList w;
    for (int i = 0; i < ACount; ++i)
        w << QStringLiteral("palabra%1").arg(i % 10);
    return (w << ALast).join(QLatin1Char(' '));
}

TTemplateLayout layout(std::vector<TBandLayout> ABands, std::vector<int> APapers, double AHeader = 30, double AFooter = 20)
{
    TTemplateLayout s;
    s.HeaderHeight = AHeader;
    s.FooterHeight = AFooter;
    s.Bands = std::move(ABands);
    s.Papers = std::move(APapers);
    return s;
}

void expectClean(const TTemplateLayout &ALayout, const TCheckOptions &AOptions = {})
{
    const TTemplateCheck check = CheckTemplate(ALayout, AOptions);
    EXPECT_TRUE(check.Passed()) << ALayout.Describe().toStdString() << "\n"
                                << check.Faults.mid(0, 12).join(QLatin1Char('\n')).toStdString();
    EXPECT_GT(check.Pages, 0);
}

} // namespace

TEST(GeneratedTemplates, TheCasesFoundByHandPrintClean)
{
    FixedClock clock;
    const struct {
        const char *Name;
        TTemplateLayout Layout;
    } cases[] = {
        // The first table goes on over pages (a second print gives the same pages, as every
        // other template here does in template_fuzz); the chained one is wider than the room beside
        // it: its later columns go on pages of their own, not over the first one's rows.
        {"a wide table chained beside one that goes on, across then down",
         layout({{20,
                {table({"Customer", "Product"}, {}, false, true),
                 table({"Product"}, {"Customer"}, false, false)}}},
              {kA4, kA5Landscape})},
        {"a wide table chained beside one printed down then across",
         layout({{20,
                {table({"Customer"}, {"Product", "Year"}, true, true),
                 table({"Product"}, {"Customer"}, false, false)}}},
              {kA4, kA5Landscape})},
        // What lies below a memo that grows prints below its lines.
        {"a memo below a memo that grows", layout({{40, {memo(words(60, "FinDeNota"), 0, 20, true), memo("Debajo", 30, 20, false)}}}, {kA4, kA5})},
        // A memo longer than the page goes on over the next pages, to its last word.
        {"a memo longer than the page",
         layout({{20, {memo(words(1500, "FinDelEnorme"), 0, 20, true), memo("Debajo", 30, 20, false)}}}, {kA5, kA4Landscape})},
        // A picture, a chart and a memo taller than the page print within it, above the footer.
        {"a picture taller than the page", layout({{20, {memo("Arriba", 0, 20, false), view(vkPicture, 61, 1000)}}}, {kA5})},
        {"a chart taller than two pages", layout({{20, {view(vkChart, 0, 2200), memo("Debajo", 2210, 20, false)}}}, {kA5Landscape})},
        {"a memo taller than the page", layout({{20, {memo("Alto", 0, 1000, false), memo("Debajo", 1010, 20, false)}}}, {kA5})},
        // What lies below a picture taller than the page, and lands too low on the page after
        // it to fit, goes to the top of that page: the next would leave it blank.
        {"a picture below a picture taller than the page",
         layout({{20, {view(vkPicture, 0, 1163), view(vkPicture, 1173, 273)}}}, {kA5})},
        {"a memo below a picture taller than the page",
         layout({{20, {view(vkPicture, 0, 1163), memo("Debajo", 1173, 273, false)}}}, {kA5})},
        // A table whose place in the band lands on a page nothing printed on yet, too low for
        // its first row: the memo above it went to the next page and printed shorter than its box.
        {"a table too low on a page that holds nothing yet",
         layout({{20, {view(vkChart, 0, 269), memo("Alto", 279, 932, false), table({"Product"}, {"Customer"}, false, false, 1231)}}},
                {kA5Landscape}, 20, 20)},
        // The designer sizes the table to its miniature: the memo below it stays below it.
        {"a memo below a table the designer sizes",
         layout({{20, {table({"Customer"}, {}, false, false), memo("Debajo", 30, 20, false)}}}, {kA4, kA5})},
        {"a memo below a chain the designer sizes",
         layout({{20,
                {table({"Customer"}, {}, false, true), table({"Product"}, {"Year"}, true, true),
                 table({"Year"}, {}, false, false), memo("Debajo", 30, 20, false)}}},
              {kA4})},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        expectClean(c.Layout, {&c == &cases[0], true, 0});
    }
}

TEST(GeneratedTemplates, DrawnTemplatesPrintClean)
{
    FixedClock clock;
    // Seeds of the generator and a fuzzer's first choices, each on its first paper;
    // template_fuzz draws more.
    const struct {
        std::uint64_t Seed;
        std::vector<std::uint8_t> Bytes;
    } seeds[] = {
        {2, {}},
        {21, {}},
        {34, {}},
        // A band of a tall picture and a tall chart, then a chain of tables and a memo below
        // it, on letter: the designer sizing the tables must not change the page count.
        {3, {0x00, 0x0c}},
    };
    for (const auto &s : seeds) {
        SCOPED_TRACE(testing::Message() << "seed " << s.Seed << ", " << s.Bytes.size() << " bytes");
        TTemplateChoices choices(s.Seed, s.Bytes.data(), s.Bytes.size());
        expectClean(DrawTemplateLayout(choices), {false, true, 1});
    }
}

TEST(GeneratedTemplates, OnlyAPageWithoutRoomStopsThePrint)
{
    FixedClock clock;
    const struct {
        const char *Name;
        TTemplateLayout Layout;
        const char *Object; // named in the message
    } cases[] = {
        {"a header memo 10000 high",
         [] {
             TTemplateLayout s = layout({{20, {table({"Product"}, {"Year"}, false, false)}}}, {kA4});
             s.HeaderMemoHeight = 10000;
             return s;
         }(),
         "Nota1"},
        {"a footer 1100 high", layout({{20, {memo("Arriba", 0, 20, false)}}}, {kA4}, 30, 1100), "Pie"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        TrpxReport report;
        const QString error = PrepareTemplate(report, MakeTemplate(c.Layout), c.Layout, c.Layout.Papers[0]);
        EXPECT_TRUE(error.contains(QLatin1String(c.Object))) << error.toStdString();
        EXPECT_TRUE(error.contains(QStringLiteral("no dejan espacio"))) << error.toStdString();
        EXPECT_LE(report.PreparedPages().Count(), 1) << error.toStdString();
    }
}

namespace {

TViewLayout named(TViewLayout AView, const char *AName)
{
    AView.Name = QLatin1String(AName);
    return AView;
}

TViewLayout at(TViewLayout AView, double ALeft, double AWidth)
{
    AView.Left = ALeft;
    AView.Width = AWidth;
    return AView;
}

// A band of the given kind (TrpxBandKind), Left and Width holding the views.
TBandLayout band(int AKind, double AHeight, std::vector<TViewLayout> AViews, double ALeft = 0, double AWidth = 0)
{
    return {AHeight, std::move(AViews), AKind, ALeft, AWidth};
}

// The copies of a designed view on the prepared pages: page and object.
std::vector<std::pair<int, const TrpxView *>> copiesOf(const TrpxReport &AReport, const QString &AName)
{
    std::vector<std::pair<int, const TrpxView *>> copies;
    for (int p = 0; p < AReport.PreparedPages().Count(); ++p)
        for (const auto &o : AReport.PreparedPages().GetPage(p).Objects)
            if (o->Visible() && o->Name() == AName)
                copies.emplace_back(p, o.get());
    return copies;
}

// Every number a notice quotes is one of AAllowed: what the user typed, and the width the paper prints.
void expectOnlyNumbers(const QStringList &ANotices, const QStringList &AAllowed)
{
    static const QRegularExpression number(QStringLiteral("-?\\b\\d+(\\.\\d+)?\\b"));
    for (const QString &n : ANotices)
        for (auto m = number.globalMatch(n); m.hasNext();) {
            const QString found = m.next().captured();
            EXPECT_TRUE(AAllowed.contains(found)) << found.toStdString() << " in " << n.toStdString();
        }
}

} // namespace

TEST(GeneratedTemplates, WhatThePaperCannotHoldIsSaidAndTheRestPrints)
{
    FixedClock clock;
    const QString longText =
        QStringLiteral("alfa beta gamma delta épsilon zeta eta theta iota kappa lambda FinDelTexto");
    auto withTable = [](auto AChange) {
        TTemplateLayout s = layout({{20, {table({"Product"}, {"Year"}, false, false)}}}, {kA4});
        AChange(s);
        return s;
    };
    auto low = [](TViewKind AKind, double ATop) {
        TViewLayout v = AKind == vkTable ? table({"Product"}, {}, false, false, ATop) : view(AKind, ATop, 40);
        if (AKind == vkMemo)
            v.Text = QStringLiteral("Lejos");
        return layout({{20, {memo("Arriba", 0, 20, false), named(v, "Lejos")}}}, {kA4});
    };
    auto across = [](TViewKind AKind, double ALeft, int APaper = kA4) {
        TViewLayout v = AKind == vkTable ? table({"Product"}, {}, false, false, 30) : view(AKind, 30, 40);
        v.Left = ALeft;
        if (AKind == vkMemo)
            v.Text = QStringLiteral("Lejos");
        return layout({{80, {memo("Arriba", 0, 20, false), named(v, "Lejos")}}}, {APaper});
    };
    // The first copy of a view: on page APage (from 0) at height AY.
    auto startsAt = [](const char *AName, int APage, double AY) {
        return [=](const TrpxReport &r) {
            const auto copies = copiesOf(r, QLatin1String(AName));
            ASSERT_FALSE(copies.empty()) << AName;
            EXPECT_EQ(copies.front().first, APage) << AName;
            EXPECT_NEAR(copies.front().second->Top(), AY, 0.5) << AName;
        };
    };
    auto printsNowhere = [](const char *AName) {
        return [=](const TrpxReport &r) { EXPECT_TRUE(copiesOf(r, QLatin1String(AName)).empty()) << AName; };
    };
    const double header = 30;
    const struct {
        const char *Name;
        TTemplateLayout Layout;
        std::vector<QStringList> Notices; // the fragments of each notice
        std::function<void(const TrpxReport &)> Then;
    } cases[] = {
        // Off the paper: said, and everything else prints.
        {"a date at Left 560 of an A4 template printed on A5",
         [&] {
             TTemplateLayout s = layout({{20, {table({"Product"}, {"Year"}, false, false)}}}, {kA5});
             TViewLayout date = named(at(memo(QStringLiteral("[Date]"), 0, 18, false), 560, 158), "Fecha");
             date.HAlign = 1;
             s.HeaderViews = {date};
             return s;
         }(),
         {{"Fecha", "Encabezado", "no se imprime", "Left 560", "Width 158", "483"}}, printsNowhere("Fecha")},
        {"a memo past the right edge", across(vkMemo, 800), {{"Lejos", "no se imprime", "Left 800"}}, printsNowhere("Lejos")},
        {"a picture left of the paper", across(vkPicture, -400), {{"Lejos", "no se imprime", "Left -400"}},
         printsNowhere("Lejos")},
        {"a chart reaching past the right edge", across(vkChart, 600),
         {{"Lejos", "más angosto", "Left 600", "Width 300"}}, [](const TrpxReport &r) {
             const auto copies = copiesOf(r, QStringLiteral("Lejos"));
             ASSERT_EQ(copies.size(), 1u);
             EXPECT_NEAR(copies.front().second->Left() + copies.front().second->Width(), 718, 1);
         }},
        {"a table starting past the right edge", across(vkTable, 2000), {{"Lejos", "Left 2000", "página aparte"}},
         [](const TrpxReport &r) { EXPECT_EQ(figureCount(r), 5); }},
        {"a band's Left past its width",
         layout({band(2, 60, {memo("Arriba", 0, 20, false), named(memo("Lejos", 30, 20, false), "Lejos")}, 800, 700)}, {kA4}),
         {{"Nota", "no se imprime", "Left 800"}, {"Lejos", "no se imprime", "Left 800"}}, printsNowhere("Lejos")},
        {"a band 10 wide puts a right-anchored memo off the paper",
         [] {
             TViewLayout v = named(at(memo("Lejos", 0, 20, false), 40, 100), "Lejos");
             v.Anchors = 2;
             return layout({band(2, 20, {v}, 0, 10)}, {kA4});
         }(),
         {{"Lejos", "no se imprime", "Left 40", "Width 100", "Anchors 2", "Width 10"}},
         [](const TrpxReport &r) { expectOnlyNumbers(r.Notices(), {"40", "100", "2", "10", "718"}); }},
        {"a memo at Left 1,000,000,000 anchored right",
         [] {
             TViewLayout v = named(at(memo("Lejos", 0, 20, false), 1e9, 100), "Lejos");
             v.Anchors = 2;
             return layout({band(2, 20, {memo("Arriba", 0, 20, false), v}, 0, 700)}, {kA4});
         }(),
         {{"Lejos", "no se imprime", "Left 1000000000"}},
         [](const TrpxReport &r) { expectOnlyNumbers(r.Notices(), {"1000000000", "100", "2", "700", "718"}); }},
        // Cut at the edge: said where text is lost; a right-aligned text prints in what the paper holds of its box.
        {"a memo at Left 400, Width 300 on A5", layout({{20, {named(at(memo(longText, 0, 20, false), 400, 300), "Corta")}}}, {kA5}),
         {{"Corta", "no se imprime entero", "Left 400", "Width 300"}}, [](const TrpxReport &r) {
             const auto copies = copiesOf(r, QStringLiteral("Corta"));
             ASSERT_EQ(copies.size(), 1u);
             EXPECT_LE(copies.front().second->Left() + copies.front().second->Width(), 484);
         }},
        // Growing, it keeps the lines of its own width, which the edge cuts, and the pages its text needs.
        {"the same memo growing", layout({{20, {named(at(memo(longText, 0, 20, true), 400, 300), "Crece")}}}, {kA5}),
         {{"Crece", "no se imprime entero", "Left 400", "Width 300"}}, {}},
        {"a growing memo at Left 470 on A5",
         layout({{20, {named(at(memo(words(60, "FinDeNota"), 0, 20, true), 470, 200), "Crece")}}}, {kA5}),
         {{"Crece", "no se imprime entero", "Left 470", "Width 200"}}, [](const TrpxReport &r) {
             EXPECT_EQ(r.PreparedPages().Count(), 1);
             const auto copies = copiesOf(r, QStringLiteral("Crece"));
             ASSERT_EQ(copies.size(), 1u);
             EXPECT_LT(copies.front().second->Height(), 400);
         }},
        {"a right-aligned footer whose box reaches past the edge",
         [] {
             TTemplateLayout s = layout({{20, {table({"Customer", "Product"}, {}, false, false)}}}, {kA5});
             TViewLayout pages = named(at(memo(QStringLiteral("Página [Page#] de [TotalPages#]"), 0, 18, false), 300, 418), "Pagina");
             pages.HAlign = 1;
             s.FooterViews = {pages};
             return s;
         }(),
         {}, [](const TrpxReport &r) {
             const int count = r.PreparedPages().Count();
             const auto copies = copiesOf(r, QStringLiteral("Pagina"));
             ASSERT_EQ(int(copies.size()), count);
             ASSERT_GT(count, 1);
             for (const auto &[page, copy] : copies) {
                 const auto *memo = static_cast<const TrpxMemoView *>(copy);
                 EXPECT_EQ(memo->Text(), QStringLiteral("Página %1 de %2").arg(page + 1).arg(count));
                 EXPECT_LE(memo->Left() + memo->Width(), 484);
                 EXPECT_TRUE(memo->ShowsAllText());
             }
         }},
        // Side by side: both start on the page where the one that does not fit goes.
        {"two memos side by side near the page's end, one growing",
         layout({{20, {view(vkPicture, 0, 950), named(memo("Corta", 960, 20, false), "Corta"),
                       named(at(memo(words(60, "FinDeLarga"), 960, 20, true), 220, 200), "Larga")}}}, {kA4}),
         {}, [&](const TrpxReport &r) {
             startsAt("Corta", 1, header)(r);
             startsAt("Larga", 1, header)(r);
         }},
        {"a memo beside a table whose rows do not fit at the page's end",
         layout({{20, {view(vkPicture, 0, 950), table({"Customer"}, {}, false, false, 960),
                       named(at(memo("Al lado", 960, 20, false), 420, 150), "AlLado")}}}, {kA4}),
         {}, startsAt("AlLado", 1, header)},
        // What the designer shows beside a table prints beside it: the table takes the room left of it.
        {"a memo beside a table drawn 120 wide",
         layout({{20, {at(table({"Product"}, {"Customer"}, false, false), 0, 120),
                       named(at(memo("Comentario", 0, 20, false), 130, 150), "Comentario")}}}, {kA4}),
         {}, [](const TrpxReport &r) { EXPECT_EQ(figureCount(r), 4 * 25 + 25); }},
        {"a memo beside a wide table with room for a column",
         layout({{20, {at(table({"Product"}, {"Customer"}, false, false), 0, 120),
                       named(at(memo("Comentario", 0, 20, false), 400, 150), "Comentario")}}}, {kA4}),
         {}, startsAt("Comentario", 0, header)},
        // So low in its band that pages would hold nothing before it: at the top of the next page.
        {"a memo at Top 1,000,000", low(vkMemo, 1e6), {{"Lejos", "Top 1000000", "en blanco"}}, startsAt("Lejos", 1, header)},
        {"a picture at Top 10,000,000", low(vkPicture, 1e7), {{"Lejos", "Top 10000000", "en blanco"}}, startsAt("Lejos", 1, header)},
        {"a table at Top 1,000,000,000", low(vkTable, 1e9), {{"Lejos", "Top 1000000000", "en blanco"}},
         [](const TrpxReport &r) { EXPECT_EQ(figureCount(r), 5); }},
        {"a chart at Top 1,000,000", low(vkChart, 1e6), {{"Lejos", "en blanco"}}, startsAt("Lejos", 1, header)},
        {"a summary band 700 high with a memo at Top 600 on A5 landscape",
         layout({{20, {memo("Arriba", 0, 20, false)}}, band(3, 700, {named(memo("Total", 600, 20, false), "Total")})}, {kA5Landscape}),
         {{"Total", "Top 600", "una página en blanco"}}, startsAt("Total", 1, header)},
        {"a title band with a signature at Top 960 on A5 landscape",
         layout({band(0, 980, {memo("Titulo", 0, 20, false), named(memo("Firma", 960, 20, false), "Firma")})}, {kA5Landscape}),
         {{"Firma", "Top 960", "una página en blanco"}}, startsAt("Firma", 1, header)},
        // A row side by side low in its band: it starts at the top of the page after what
        // printed, together, and no page is left blank; nor by a view left out.
        {"a signature row low in a summary band on A5",
         layout({{20, {memo("Arriba", 0, 20, false)}},
                 band(3, 720, {named(memo("Firma del gerente", 700, 20, false), "Firma"),
                               named(at(memo("Lugar y fecha", 700, 20, false), 250, 200), "Lugar")})},
                {kA5}),
         {{"Firma", "Top 700", "una página en blanco"}, {"Lugar", "Top 700", "una página en blanco"}},
         [&](const TrpxReport &r) {
             startsAt("Firma", 1, header)(r);
             startsAt("Lugar", 1, header)(r);
         }},
        {"a memo and a table low in a summary band on A4 landscape",
         layout({{20, {memo("Arriba", 0, 20, false)}},
                 band(3, 720, {named(memo("Total", 700, 20, false), "Total"),
                               named(at(table({"Product"}, {}, false, false, 700), 250, 200), "Lejos")})},
                {kA4Landscape}),
         {{"Total", "Top 700", "una página en blanco"}, {"Lejos", "Top 700", "una página en blanco"}},
         [&](const TrpxReport &r) {
             startsAt("Total", 1, header)(r);
             EXPECT_EQ(figureCount(r), 5);
         }},
        {"a tall picture wholly beyond the width",
         layout({{20, {memo("Arriba", 0, 20, false), named(at(view(vkPicture, 30, 1000), 740, 100), "Lejos")}}}, {kA4}),
         {{"Lejos", "no se imprime", "Left 740"}},
         [](const TrpxReport &r) { EXPECT_EQ(r.PreparedPages().Count(), 1); }},
        // A table that cannot start beside the views to its left (a design for landscape)
        // prints on a page of its own, over none of them.
        {"a chart beside a table at Left 650 on A4",
         layout({{20, {view(vkChart, 0, 200), named(at(table({"Product"}, {"Customer"}, false, false), 650, 200), "Lejos")}}},
                {kA4}),
         {}, [](const TrpxReport &r) { EXPECT_EQ(figureCount(r), 4 * 25 + 25); }},
        {"a title beside a table at Left 800 on A4",
         layout({{20, {named(at(memo("Ventas por cliente", 0, 20, false), 0, 300), "Titulo"),
                       named(at(table({"Product"}, {"Customer"}, false, false), 800, 200), "Lejos")}}},
                {kA4}),
         {{"Lejos", "Left 800", "página aparte"}}, startsAt("Titulo", 0, header)},
        // A memo going on over pages beside a table: on no page does either print over the other.
        {"a memo over pages beside a table across then down",
         layout({{20, {table({"Customer"}, {"Product", "Year"}, false, false),
                       named(at(memo(words(1500, "FinDeLarga"), 0, 20, true), 500, 218), "Larga")}}},
                {kA4}),
         {}, {}},
        {"a memo over pages beside a table down then across",
         layout({{20, {table({"Customer"}, {"Product", "Year"}, true, false),
                       named(at(memo(words(1500, "FinDeLarga"), 0, 20, true), 500, 218), "Larga")}}},
                {kA4}),
         {}, {}},
        // A table no page holds is left out, and the rest prints.
        {"rows 400 high", withTable([](TTemplateLayout &s) { s.Bands[0].Views[0].Table.DefaultRowHeight = 400; }),
         {{"Tabla", "No se imprime"}}, [](const TrpxReport &r) { EXPECT_EQ(figureCount(r), 0); }},
        {"rows 10000 high", withTable([](TTemplateLayout &s) { s.Bands[0].Views[0].Table.DefaultRowHeight = 10000; }),
         {{"Tabla", "No se imprime"}}, {}},
        // Told with what the user set.
        {"rows 2000 high", withTable([](TTemplateLayout &s) { s.Bands[0].Views[0].Table.DefaultRowHeight = 2000; }),
         {{"Tabla", "No se imprime", "PaintSizes.DefaultRowHeight"}},
         [](const TrpxReport &r) { expectOnlyNumbers(r.Notices(), {"2000", "996"}); }},
        // Raising what sits at Top 0 helps nothing: the page header and footer leave no room.
        {"a page header leaving 3 units",
         layout({{20, {named(memo("Arriba", 0, 20, false), "Arriba")}},
                 {20, {named(memo("Abajo", 0, 20, false), "Abajo"), named(at(view(vkPicture, 0, 20), 250, 100), "Imagen")}}},
                {kA4}, 1043, 0),
         {{"Arriba", "encabezado", "No se imprime"}, {"Abajo", "encabezado", "No se imprime"}},
         [](const TrpxReport &r) {
             for (const QString &n : r.Notices())
                 EXPECT_FALSE(n.contains(QStringLiteral("Súbalo"))) << n.toStdString();
         }},
        {"a header memo at 1000", withTable([](TTemplateLayout &s) { s.HeaderMemoTop = 1000; }), {{"Tabla", "No se imprime"}}, {}},
        {"paper 31 mm wide", withTable([](TTemplateLayout &s) { s.PaperWidth = 31, s.PaperHeight = 297, s.Papers.clear(); }),
         {{"Tabla", "No se imprime"}, {"Nota1", "no se imprime entero"}, {"Nota2", "no se imprime entero"}}, {}},
        {"10.5 mm between the margins", withTable([](TTemplateLayout &s) { s.Margin = 99.75; }),
         {{"Tabla", "No se imprime"}, {"Nota1", "no se imprime entero"}, {"Nota2", "no se imprime entero"}}, {}},
        // A report cube that cannot be opened: said, naming the cube and its file.
        {"a report cube whose file was moved",
         [] {
             TTemplateLayout s = layout({{20, {table({"Product"}, {"Year"}, false, false), view(vkChart, 30, 100)}}}, {kA4});
             s.CubeFile = QStringLiteral("/no/existe/ventas.mdc");
             return s;
         }(),
         {{"Cubo1", "/no/existe/ventas.mdc", "FileName"}}, [](const TrpxReport &r) { EXPECT_EQ(figureCount(r), 0); }},
        {"a report cube whose FileName is mistyped",
         [] {
             TTemplateLayout s = layout({{20, {table({"Product"}, {"Year"}, false, false)}}}, {kA4});
             s.CubeFile = QStringLiteral("ventas.mcd");
             return s;
         }(),
         {{"Cubo1", "ventas.mcd", "FileName"}}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        TrpxReport report;
        const QString error = PrepareTemplate(report, MakeTemplate(c.Layout), c.Layout,
                                              c.Layout.Papers.empty() ? -1 : c.Layout.Papers[0]);
        if (!error.isEmpty()) {
            ADD_FAILURE() << "the print stopped: " << error.toStdString();
            continue;
        }
        const QStringList notices = report.Notices();
        EXPECT_EQ(notices.size(), qsizetype(c.Notices.size())) << notices.join('\n').toStdString();
        for (const QStringList &fragments : c.Notices)
            EXPECT_TRUE(std::any_of(notices.begin(), notices.end(),
                                    [&](const QString &n) {
                                        return std::all_of(fragments.begin(), fragments.end(),
                                                           [&](const QString &f) { return n.contains(f); });
                                    }))
                << fragments.join(" + ").toStdString() << "\n"
                << notices.join('\n').toStdString();
        const QStringList faults = PageFaults(report);
        EXPECT_TRUE(faults.isEmpty()) << faults.mid(0, 12).join('\n').toStdString();
        if (c.Then)
            c.Then(report);
    }
}

// qvreport prints such a template as the program does and says each notice on stderr, one
// "aviso:" line each: a date past the paper, a text cut at its edge, a right-aligned page
// number in what the paper holds of its box, a memo too low in its band, a row of two; and a
// report cube whose file was moved.
TEST(GeneratedTemplates, QvreportSaysWhatThePaperCannotHold)
{
    FixedClock clock;
    QTemporaryDir dir;
    const QString csv = writeSalesCsv(dir.path(), 2, 2);
    TTemplateLayout onA5 = layout(
        {{20,
          {table({"Product"}, {"Year"}, false, false),
           named(at(memo(QStringLiteral("alfa beta gamma delta épsilon zeta eta theta"), 30, 20, false), 400, 300),
                 "Corta"),
           named(memo("Lejos", 1e6, 20, false), "Lejos")}}},
        {kA5});
    TViewLayout date = named(at(memo(QStringLiteral("[Date]"), 0, 18, false), 560, 158), "Fecha");
    TViewLayout pages =
        named(at(memo(QStringLiteral("Página [Page#] de [TotalPages#]"), 0, 18, false), 300, 418), "Pagina");
    date.HAlign = pages.HAlign = 1;
    onA5.HeaderViews = {date};
    onA5.FooterViews = {pages};
    const TTemplateLayout signatures =
        layout({{20, {memo("Arriba", 0, 20, false)}},
                band(3, 720, {memo("Firma del gerente", 700, 20, false), at(memo("Lugar y fecha", 700, 20, false), 250, 200)})},
               {kA5});
    TTemplateLayout moved = layout({{20, {table({"Product"}, {"Year"}, false, false)}}}, {kA4});
    moved.CubeFile = dir.filePath(QStringLiteral("movido/ventas.mdc"));
    const struct {
        const char *Name;
        TTemplateLayout Layout;
        int Notices;
        QStringList Printed;
    } cases[] = {{"an A4 template on A5", onA5, 3, {"Ventas del año", "Página 1 de 2", "Página 2 de 2", "Lejos"}},
                 {"a report cube whose file was moved", moved, 1, {"Página 1 de 1"}},
                 // No blank page before a row low in its band.
                 {"a signature row low in a summary band", signatures, 2,
                  {"Página 2 de 2", "Firma del gerente", "Lugar y fecha"}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        const QString file = dir.filePath(QStringLiteral("plantilla.rp3")),
                      pdf = dir.filePath(QStringLiteral("plantilla.pdf"));
        TrpxReport program;
        ASSERT_TRUE(PrepareTemplate(program, MakeTemplate(c.Layout), c.Layout, c.Layout.Papers[0]).isEmpty());
        program.SaveToFile(file);
        EXPECT_EQ(program.Notices().size(), c.Notices) << program.Notices().join('\n').toStdString();
        QProcess qvreport;
        qvreport.start(QStringLiteral(QVREPORT_EXE),
                       {QStringLiteral("--csv"), csv, QStringLiteral("--rows"), QStringLiteral("Customer"),
                        QStringLiteral("--template"), file, QStringLiteral("--pdf"), pdf});
        ASSERT_TRUE(qvreport.waitForFinished(120000));
        const QString said = QString::fromUtf8(qvreport.readAllStandardError());
        EXPECT_EQ(qvreport.exitCode(), 0) << said.toStdString();
        QStringList warned;
        for (const QString &line : said.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            if (line.startsWith(QStringLiteral("aviso: ")))
                warned << line.mid(7);
        EXPECT_EQ(warned, program.Notices()) << said.toStdString();
        QProcess text;
        text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        ASSERT_TRUE(text.waitForFinished(60000));
        const QString printed = QString::fromUtf8(text.readAllStandardOutput());
        for (const QString &word : c.Printed)
            EXPECT_TRUE(printed.contains(word)) << word.toStdString() << "\n" << printed.toStdString();
    }
}
