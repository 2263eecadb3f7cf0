// A slice shows what its layout says: after a filter that lets nothing pass, a Transpose with
// zeros hidden and a Transpose inside a change batch, the grid equals the one of the same layout
// saved and read into a fresh slice, and the one of the same layout laid out directly.
#include "CsvSlice.h"

#include "slice/tvxAxisContainer.h"
#include "slice/tvxMeasuresContainer.h"
#include "slice/tvxSliceField.h"
#include "slice/tvxTopNs.h"

#include "engine/tvxFilters.h"

#include <QRegularExpression>
#include <QStringList>

#include <array>
#include <functional>

#include <gtest/gtest.h>

namespace {

const QByteArray twelveSales = "Region:string,Product:string,Year:integer,Amount:float\n"
                               "North,Apple,2020,10.5\nSouth,Pear,2021,3\n,Apple,2020,7\nNorth,Plum,2021,2.25\n"
                               "South,Apple,2020,8\nNorth,Pear,2020,1\n,Plum,2021,4\nSouth,Kiwi,2021,6\n"
                               "North,Apple,2021,9\nSouth,Pear,2020,5\nNorth,Kiwi,2020,12\n,Pear,2021,11\n";

// South and West sell nothing: their rows are zero everywhere.
const QByteArray zeroRegions = "Region:string,Product:string,Amount:float\n"
                               "North,Apple,5\nNorth,Pear,2\nSouth,Apple,0\nSouth,Pear,0\n"
                               "West,Kiwi,0\nEast,Apple,3\nEast,Kiwi,1\n";

// Sales stamped at four hours of the day over the four quarters, two more at noon.
struct TStampedSale {
    const char *Stamp, *Region, *Product;
    double Amount;
};
const TStampedSale stampedSales[] = {
    {"2024-01-10 00:15:00", "Norte", "Pera", 1.5},   {"2024-04-10 00:40:00", "Sur", "Kiwi", 2},
    {"2024-07-10 01:05:00", "Norte", "Kiwi", 4},     {"2024-10-10 01:50:00", "Oeste", "Pera", 8},
    {"2024-02-10 09:00:00", "Sur", "Pera", 16},      {"2024-05-10 09:30:00", "Oeste", "Kiwi", 32},
    {"2024-08-10 09:45:00", "Centro", "Higo", 0.25}, {"2024-11-10 23:10:00", "Sur", "Higo", 64},
    {"2024-03-10 23:20:00", "Oeste", "Higo", 0.5},   {"2024-12-10 23:59:00", "Centro", "Pera", 128},
    {"2024-06-10 12:00:00", "Norte", "Kiwi", 3},     {"2024-09-10 12:30:00", "Centro", "Kiwi", 0.75},
};

QByteArray StampedSalesCsv()
{
    QByteArray csv = "Fecha:datetime,Region:string,Product:string,Amount:float\n";
    for (const TStampedSale &s : stampedSales)
        csv += QStringLiteral("%1,%2,%3,%4\n")
                   .arg(QLatin1String(s.Stamp), QLatin1String(s.Region), QLatin1String(s.Product))
                   .arg(s.Amount)
                   .toUtf8();
    return csv;
}

// A sale's value of the row field AField: the hour of its stamp, or its region.
QString KeyOf(const TStampedSale &ASale, const QString &AField)
{
    if (AField == QLatin1String("Region"))
        return QLatin1String(ASale.Region);
    return QString::number(QLatin1String(ASale.Stamp).mid(11, 2).toInt());
}

QString Name(const char *AName)
{
    return QString::fromLatin1(AName);
}

// The grid as the clipboard copies it: the column header lines, then each row's headers
// (repeated on every row) and its cells.
QStringList GridLines(const TtvxSlice &ASlice)
{
    return ASlice.GetAsPlainText(0, ASlice.RowCount() - 1, 0, ASlice.ColCount() - 1, true)
        .split(QStringLiteral("\r\n"));
}

void ExpectSameGrid(const TtvxSlice &AMine, const TtvxSlice &ATheirs, const char *AWhat)
{
    EXPECT_EQ(AMine.ColCount(), ATheirs.ColCount()) << AWhat;
    EXPECT_EQ(AMine.RowCount(), ATheirs.RowCount()) << AWhat;
    const QStringList mine = GridLines(AMine), theirs = GridLines(ATheirs);
    for (qsizetype i = 0; i < std::max(mine.size(), theirs.size()); ++i)
        EXPECT_EQ(mine.value(i).toStdString(), theirs.value(i).toStdString()) << AWhat << ", line " << i;
}

// A cube with a slice, and the slice's layout saved and read into a fresh slice on the same cube
// that first takes over the settings a layout does not keep.
struct TReopenable : TCsvSlice {
    using TCsvSlice::TCsvSlice;

    void ExpectSameAsReopened(const char *AWhat)
    {
        const QByteArray layout = Layout({tvxiss_Groups, tvxiss_Filters, tvxiss_Charts});
        TtvxSlice fresh;
        fresh.SetHideTotalForSingleValue(Slice.HideTotalForSingleValue());
        fresh.SetDefaultColWidth(Slice.DefaultColWidth());
        fresh.SetDefaultRowHeight(Slice.DefaultRowHeight());
        fresh.SetFieldsOrder(Slice.FieldsOrder());
        fresh.SetCube(&Cube);
        TBytesStream s(layout);
        ASSERT_TRUE(fresh.LoadFromStream(&s)) << AWhat;
        ExpectSameGrid(Slice, fresh, AWhat);
        fresh.SetCube(nullptr);
    }

    void Rows(std::initializer_list<const char *> AFields)
    {
        for (const char *f : AFields)
            Slice.YAxisContainer()->InsertFieldAtPos(F(f), Slice.YAxisContainer()->Fields()->Count());
    }
    void Cols(std::initializer_list<const char *> AFields)
    {
        for (const char *f : AFields)
            Slice.XAxisContainer()->InsertFieldAtPos(F(f), Slice.XAxisContainer()->Fields()->Count());
    }
    // The sum of Amount, the measures on the columns after their fields; every total shows.
    void SumOnColumns()
    {
        Slice.SetHideTotalForSingleValue(false);
        Slice.MeasuresContainer()->AddMeasure(F("Amount"), Name("Amount"), af_Sum);
        Slice.XAxisContainer()->InsertMeasuresFieldAtPos(Slice.XAxisContainer()->Fields()->Count());
    }
    // Every value of AField filtered out (APass false), or let through again.
    void FilterEveryValue(const char *AField, bool APass)
    {
        TtvxFilterManager *fm = Slice.FilterManager();
        fm->StartChange();
        for (int i = 0; i < F(AField)->UVCount(); ++i)
            F(AField)->SetUVFilterOf(i, APass);
        fm->EndChange({chf_ActivedFilterChanged});
    }
    // Only the values of AField whose captions are in AKept pass its filter.
    void KeepOnly(const char *AField, const QStringList &AKept)
    {
        TtvxFilterManager *fm = Slice.FilterManager();
        fm->StartChange();
        int kept = 0;
        for (int i = 0; i < F(AField)->UVCount(); ++i) {
            const bool pass = AKept.contains(F(AField)->GetUVCaption(i));
            F(AField)->SetUVFilterOf(i, pass);
            kept += pass ? 1 : 0;
        }
        fm->EndChange({chf_ActivedFilterChanged});
        ASSERT_EQ(kept, AKept.size()) << "every value kept is one of the field";
    }
    // The layout as saved with everything it may carry, its time of writing left out.
    QString LayoutText()
    {
        return QString::fromUtf8(Layout({tvxiss_Groups, tvxiss_Filters, tvxiss_Charts}))
            .remove(QRegularExpression(QStringLiteral(" timestamp=\"[^\"]*\"")));
    }
    void ToPage(const char *AField) { Slice.PageContainer()->InsertFieldAtPos(F(AField), 0); }
    void ToRows(const char *AField, qint16 ALevel) { Slice.YAxisContainer()->InsertFieldAtPos(F(AField), ALevel); }
};

} // namespace

// Regions and products on the rows, years and the sum on the columns. The Region field goes away
// and comes back around a filter that lets no record pass: a level with no good node folds
// nothing, so Region keeps the fold it had, and nodes built while nothing passes take it once
// records pass again.
TEST(ReopenedLayout, AFilterThatLetsNothingPassKeepsEachFieldsFold)
{
    const struct {
        const char *Case;
        bool FoldedBefore;   // the user folded Region first
        bool BackWhileEmpty; // Region comes back to the rows before the filter is undone
        bool TopTwo;         // the two best products of each region, the others in Other
    } cases[] = {
        {"nothing folded", false, false, false},
        {"Region folded", true, false, false},
        {"nothing folded, Region back while nothing passes", false, true, false},
        {"Region folded, Region back while nothing passes", true, true, false},
        {"Region folded, Region back while nothing passes, top two products", true, true, true},
        {"nothing folded, top two products", false, false, true},
    };
    const auto layOut = [](TReopenable &AT, bool ATopTwo) {
        AT.Slice.BeginUpdate();
        AT.Rows({"Region", "Product"});
        AT.Cols({"Year"});
        AT.SumOnColumns();
        AT.Slice.EndUpdate();
        if (ATopTwo)
            AT.Slice.TopNs()->SetTopN(AT.Slice.YAxisContainer()->Fields()->GetItem(1),
                                      AT.Slice.MeasuresContainer()->GetMeasure(0), true, 2, ttMax);
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Case);
        TReopenable t(twelveSales);
        layOut(t, c.TopTwo);
        t.F("Region")->SetCollapsed(c.FoldedBefore);
        t.FilterEveryValue("Year", false);
        ASSERT_EQ(t.Slice.FilterManager()->GoodRecCount(), 0);
        EXPECT_EQ(t.F("Region")->Collapsed(), c.FoldedBefore) << "no node, no fold";
        EXPECT_EQ(t.F("Product")->Collapsed(), false);
        t.ToPage("Region");
        if (c.BackWhileEmpty) {
            t.ToRows("Region", 0);
            EXPECT_EQ(t.F("Region")->Collapsed(), c.FoldedBefore) << "built while nothing passes";
            t.ExpectSameAsReopened("nothing passes");
            t.FilterEveryValue("Year", true);
        } else {
            t.FilterEveryValue("Year", true);
            t.ToRows("Region", 0);
        }
        EXPECT_EQ(t.F("Region")->Collapsed(), c.FoldedBefore);
        t.ExpectSameAsReopened("after the sequence");

        TReopenable direct(twelveSales);
        layOut(direct, c.TopTwo);
        direct.F("Region")->SetCollapsed(c.FoldedBefore);
        ExpectSameGrid(t.Slice, direct.Slice, "the same layout laid out directly");
        // Folded, the rows are the regions' totals alone; open, every product (or the two best
        // and Other) shows too.
        EXPECT_EQ(t.Slice.RowCount(), c.FoldedBefore ? 4 : c.TopTwo ? 13 : 14);
    }
}

// A field folded or opened while no record passes takes that fold, and keeps it once records pass.
TEST(ReopenedLayout, AFieldFoldedWhileNothingPassesKeepsWhatTheUserSet)
{
    for (const bool folded : {true, false}) {
        SCOPED_TRACE(folded ? "folded" : "opened");
        TReopenable t(twelveSales);
        t.Slice.BeginUpdate();
        t.Rows({"Region", "Product"});
        t.SumOnColumns();
        t.Slice.EndUpdate();
        t.F("Region")->SetCollapsed(!folded);
        t.FilterEveryValue("Year", false);
        t.F("Region")->SetCollapsed(folded);
        EXPECT_EQ(t.F("Region")->Collapsed(), folded);
        t.FilterEveryValue("Year", true);
        EXPECT_EQ(t.F("Region")->Collapsed(), folded);
        EXPECT_EQ(t.Slice.RowCount(), folded ? 4 : 14);
        t.ExpectSameAsReopened("records pass again");
    }
}

// An outer row field over an inner one, the first filtered to two values and its level folded
// as a whole; then a filter brings back two values that were filtered out when the level was
// folded, keeps one and drops the other. Whether the layout was saved and opened after the fold
// or not, the values that come back come folded, the field stays folded, and the grid and the
// layout saved afterwards are the same; so they are once each layout is opened again and once
// every value passes. Folded, the rows are each kept value's total, the sum of its records.
TEST(ReopenedLayout, ALevelFoldedWholeStaysFoldedThroughALayoutWhateverTheFiltersDo)
{
    const struct {
        const char *Case;
        const char *Outer, *Inner;
        QStringList First, Then; // the outer values kept before and after the fold
    } cases[] = {
        {"hours over quarters", "#Hour_Fecha", "#Quarter_Fecha", {"9", "23"}, {"0", "1", "9"}},
        {"regions over products", "Region", "Product", {"Oeste", "Sur"}, {"Centro", "Norte", "Sur"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Case);
        TReopenable live(StampedSalesCsv(), {odt_Quarter}, {ott_Hour});
        TReopenable reopened(StampedSalesCsv(), {odt_Quarter}, {ott_Hour});
        const std::array<TReopenable *, 2> both = {&live, &reopened};
        const auto expectSame = [&](const char *AWhat) {
            ExpectSameGrid(live.Slice, reopened.Slice, AWhat);
            EXPECT_TRUE(live.F(c.Outer)->Collapsed()) << AWhat;
            EXPECT_TRUE(reopened.F(c.Outer)->Collapsed()) << AWhat;
            EXPECT_EQ(live.LayoutText().toStdString(), reopened.LayoutText().toStdString()) << AWhat;
        };
        // One row per kept value, each the sum of the value's records, and the grand total.
        const auto expectFoldedTotals = [&](const QStringList &AKept, const char *AWhat) {
            const TtvxSlice &s = reopened.Slice;
            ASSERT_EQ(s.RowCount(), AKept.size() + 1) << AWhat;
            QStringList lines = GridLines(s);
            lines.removeAll(QString()); // the text's closing line end
            double all = 0;
            int totalRow = -1;
            for (int row = 0; row < s.RowCount(); ++row) {
                const QString key = lines[lines.size() - s.RowCount() + row].section(QLatin1Char('\t'), 0, 0);
                if (!AKept.contains(key)) {
                    EXPECT_EQ(totalRow, -1) << AWhat << ": " << key.toStdString() << " is neither kept nor the total";
                    totalRow = row;
                    continue;
                }
                double sum = 0;
                for (const TStampedSale &sale : stampedSales)
                    sum += KeyOf(sale, Name(c.Outer)) == key ? sale.Amount : 0;
                EXPECT_DOUBLE_EQ(s.GetMeasureValue(0, row).AsDouble(), sum) << AWhat << ", " << key.toStdString();
                all += sum;
            }
            EXPECT_DOUBLE_EQ(s.GetMeasureValue(0, totalRow).AsDouble(), all) << AWhat << ", the grand total";
        };
        for (TReopenable *t : both) {
            t->Slice.BeginUpdate();
            t->Rows({c.Outer, c.Inner});
            t->SumOnColumns();
            t->Slice.EndUpdate();
            t->KeepOnly(c.Outer, c.First);
            t->Slice.YAxisContainer()->SetExpandedLevel(0, false);
        }
        ASSERT_TRUE(reopened.Load(reopened.Layout({tvxiss_Groups, tvxiss_Filters, tvxiss_Charts})));
        expectSame("the layout opened");
        expectFoldedTotals(c.First, "the layout opened");

        for (TReopenable *t : both)
            t->KeepOnly(c.Outer, c.Then);
        expectSame("values back through a filter");
        expectFoldedTotals(c.Then, "values back through a filter");

        for (TReopenable *t : both)
            ASSERT_TRUE(t->Load(t->Layout({tvxiss_Groups, tvxiss_Filters, tvxiss_Charts})));
        expectSame("each layout opened again");
        expectFoldedTotals(c.Then, "each layout opened again");

        for (TReopenable *t : both)
            t->F(c.Outer)->SetAllFilter();
        expectSame("every value passing");
        EXPECT_EQ(reopened.Slice.RowCount(), reopened.F(c.Outer)->UVCount() + 1) << "every value folded";
    }
}

// Regions on the rows, products and the sum on the columns, zero rows hidden: after Transpose the
// regions are columns and the zero columns are hidden, as the slice now says; turned off, South
// and West come back. After every step the grid is the one of its layout reopened.
TEST(ReopenedLayout, TransposeTakesHidingZerosWithItsAxis)
{
    TReopenable t(zeroRegions);
    t.Slice.BeginUpdate();
    t.Rows({"Region"});
    t.Cols({"Product"});
    t.SumOnColumns();
    t.Slice.EndUpdate();
    t.Slice.SetHideRowZeros(true);
    ASSERT_EQ(t.Slice.RowCount(), 3) << "North, East and the grand total";
    t.ExpectSameAsReopened("zero rows hidden");
    const auto headers = [&] { return GridLines(t.Slice).join(QLatin1Char('\n')); };

    t.Slice.Transpose();
    EXPECT_TRUE(t.Slice.HideColZeros());
    EXPECT_FALSE(t.Slice.HideRowZeros());
    EXPECT_EQ(t.Slice.ColCount(), 3);
    EXPECT_FALSE(headers().contains(Name("South")));
    t.ExpectSameAsReopened("transposed");

    // Both axes fill their visible cells again.
    t.Slice.SetHideTotalForSingleValue(true);
    t.Slice.SetHideTotalForSingleValue(false);
    EXPECT_EQ(t.Slice.ColCount(), 3);
    t.ExpectSameAsReopened("both axes refilled");

    t.Slice.SetHideColZeros(false);
    EXPECT_EQ(t.Slice.ColCount(), 5);
    EXPECT_TRUE(headers().contains(Name("South")));
    EXPECT_TRUE(headers().contains(Name("West")));
    t.ExpectSameAsReopened("zero columns shown");

    t.Slice.SetHideColZeros(true);
    t.Slice.Transpose();
    EXPECT_TRUE(t.Slice.HideRowZeros());
    EXPECT_FALSE(t.Slice.HideColZeros());
    EXPECT_EQ(t.Slice.RowCount(), 3);
    t.ExpectSameAsReopened("transposed back");
}

// Fields inserted or deleted and Transpose in one change batch: each rebuild reaches the axis the
// changed fields went to, as when the same steps run one by one.
TEST(ReopenedLayout, TransposeInsideABatchRebuildsTheAxesThatChanged)
{
    using TSteps = std::function<void(TReopenable &)>;
    const auto transpose = [](TReopenable &AT) { AT.Slice.Transpose(); };
    const auto productOnRows = [](TReopenable &AT) { AT.ToRows("Product", 1); };
    const auto productOnCols = [](TReopenable &AT) { AT.Slice.XAxisContainer()->InsertFieldAtPos(AT.F("Product"), 0); };
    const auto regionOff = [](TReopenable &AT) { AT.Slice.YAxisContainer()->DeleteField(0); };
    const auto yearOff = [](TReopenable &AT) { AT.Slice.XAxisContainer()->DeleteField(0); };
    const struct {
        const char *Case;
        std::vector<TSteps> Steps;
    } cases[] = {
        {"a row field inserted, then Transpose", {productOnRows, transpose}},
        {"a row field deleted, then Transpose", {regionOff, transpose}},
        {"a column field deleted, then Transpose", {yearOff, transpose}},
        {"Transpose, then a column field inserted", {transpose, productOnCols}},
        {"Transpose, a column field inserted, Transpose", {transpose, productOnCols, transpose}},
        {"a row field deleted, a column field inserted, Transpose", {regionOff, productOnCols, transpose}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Case);
        const auto start = [](TReopenable &AT) {
            AT.Slice.BeginUpdate();
            AT.Rows({"Region"});
            AT.Cols({"Year"});
            AT.SumOnColumns();
            AT.Slice.EndUpdate();
        };
        TReopenable batched(twelveSales), oneByOne(twelveSales);
        start(batched);
        start(oneByOne);
        batched.Slice.BeginUpdate();
        for (const TSteps &step : c.Steps)
            step(batched);
        EXPECT_NO_THROW(batched.Slice.EndUpdate());
        for (const TSteps &step : c.Steps)
            step(oneByOne);
        ExpectSameGrid(batched.Slice, oneByOne.Slice, "the same steps one by one");
        batched.ExpectSameAsReopened("after the batch");
    }
}
