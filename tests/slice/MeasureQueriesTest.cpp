#include "SliceFixture.h"
#include "SliceLayoutBuilder.h"

#include "platform/rtl/Format.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

const Variant N = Variant::Null();

// The twelve sales records with an amount per record: 2021 sums to 0, and Cost is null all through 2021.
class TSalesSource : public TArraySource {
public:
    TSalesSource() : TArraySource(twelveSalesRecords(), 12) {}
    void AddSliceFields(TtvxSlice *ASlice, TtvxSliceFields *AFields) override
    {
        TArraySource::AddSliceFields(ASlice, AFields);
        //                  0   1   2   3    4  5  6   7    8   9  10  11   (year: 0 1 0 1 0 0 1 1 1 0 0 1)
        AFields->AddField(std::make_unique<TNumberField>(ASlice, "Amount", std::vector<Variant>{10, 5, 3, -5, 7, 1, 4, 6, -10, 2, 8, N}));
        AFields->AddField(std::make_unique<TNumberField>(ASlice, "Cost", std::vector<Variant>{1, N, 2, N, 3, 4, N, N, N, 5, 6, N}));
    }
};

struct QueriesOnTwelve : ::testing::Test, TFieldByName<QueriesOnTwelve> {
    TSalesSource Source;
    TtvxSlice Slice;
    TtvxMeasuresContainer *MC = nullptr;
    void SetUp() override
    {
        Slice.SetSource(&Source);
        MC = Slice.MeasuresContainer();
        LayOut(Slice, {.Rows = {"Region"},
                       .Cols = {"Year"},
                       .Measures = {{"Amount", "Amount", af_Sum}},
                       .MeasuresOnCols = true});
    }
    int Col(const QString &APath) const { return ColumnOfPath(Slice, APath); }
    int Row(const QString &APath) const { return RowOfPath(Slice, APath); }
    TtvxMeasureCell Cell(int ACol, int ARow)
    {
        TtvxMeasureCell c;
        Slice.GetMeasureCell(ACol, ARow, c);
        return c;
    }
};

TEST_F(QueriesOnTwelve, CellsHoldTheSumsOfTheirRecords)
{

    const int c2020 = Col("2020"), c2021 = Col("2021"), cAll = Col("Grand total");
    const int north = Row("North"), all = Row("Grand total");
    ASSERT_GE(c2020, 0);
    ASSERT_GE(north, 0);
    EXPECT_EQ(Cell(c2020, north).Value, Variant(19)); // records 0, 5, 10
    EXPECT_EQ(Cell(c2021, north).Value, Variant(-15)); // records 3, 8
    const TtvxMeasureCell grand = Cell(cAll, all);
    EXPECT_EQ(grand.Value, Variant(31));
    EXPECT_TRUE(grand.IsTotal);
    EXPECT_TRUE(grand.IsGrandTotal);
    EXPECT_EQ(grand.MeasureIndex, 0);
    EXPECT_EQ(grand.Alignment, taRightJustify);
    const TtvxMeasureCell leaf = Cell(c2020, north);
    EXPECT_FALSE(leaf.IsTotal);
    EXPECT_FALSE(leaf.IsGrandTotal);
    EXPECT_EQ(leaf.StrValue, MC->GetMeasure(0)->DisplayFormat()->FormatData(Variant(19)));
    EXPECT_EQ(Slice.GetDetailRecordsCount(c2020, north), 3);
    EXPECT_EQ(Slice.GetDetailRecords(c2020, north, 0), 0);
    EXPECT_EQ(Slice.GetDetailRecords(c2020, north, 2), 10);
    EXPECT_EQ(Slice.GetDetailRecordsCount(cAll, all), 12);
}

TEST_F(QueriesOnTwelve, OutsideTheDataAreaTheTextIsError)
{
    const TtvxMeasureCell c = Cell(Slice.ColCount(), 0);
    EXPECT_EQ(c.StrValue, QStringLiteral("error"));
    EXPECT_EQ(c.MeasureIndex, 0);
    EXPECT_EQ(Slice.GetMeasureValueCaption(Slice.ColCount(), 0), QString());
    EXPECT_EQ(Slice.GetDetailRecords(-1, 0, 0), -1);
}

namespace {

// Every cell's records as GetDetailRecords numbers them, column by column. AByRound reads the
// i-th record of every cell before the next one of any, so that no two reads are of one cell.
std::vector<std::vector<int>> CellRecords(const TtvxSlice &ASlice, bool AByRound)
{
    const int cols = ASlice.ColCount(), rows = ASlice.RowCount();
    std::vector<std::vector<int>> records(size_t(cols * rows));
    for (int c = 0; c < cols; ++c)
        for (int r = 0; r < rows; ++r)
            records[size_t(c * rows + r)].resize(size_t(ASlice.GetDetailRecordsCount(c, r)));
    const auto read = [&](int ACell, int AIndex) {
        records[size_t(ACell)][size_t(AIndex)] = ASlice.GetDetailRecords(ACell / rows, ACell % rows, AIndex);
    };
    if (!AByRound) {
        for (int k = 0; k < cols * rows; ++k)
            for (int i = 0; i < int(records[size_t(k)].size()); ++i)
                read(k, i);
        return records;
    }
    for (int i = 0;; ++i) {
        bool any = false;
        for (int k = 0; k < cols * rows; ++k)
            if (i < int(records[size_t(k)].size())) {
                read(k, i);
                any = true;
            }
        if (!any)
            return records;
    }
}

// A cell's levels and indexes in the cell store.
struct TCellKey {
    qint16 Base = 0, Second = 0;
    qint32 IndexInBase = 0, IndexInSecond = 0;
    bool operator==(const TCellKey &) const = default;
};

TCellKey KeyOf(const TtvxSlice &ASlice, int ACol, int ARow)
{
    TCellKey k;
    if (!ASlice.ColRowToDataCellPos(ACol, ARow, k.Base, k.Second, k.IndexInBase, k.IndexInSecond))
        return {-2, -2, -1, -1};
    return k;
}

// The first cell below the grand total whose records lie under several leaf cells on both
// axes (a total off both leaf levels), as (column, row); {-1, -1} when there is none.
std::pair<int, int> FirstWalkedTotal(const TtvxSlice &ASlice)
{
    const TtvxMeasureCells &cells = ASlice.MeasuresContainer()->Cells();
    for (int c = 0; c < ASlice.ColCount(); ++c)
        for (int r = 0; r < ASlice.RowCount(); ++r) {
            const TCellKey k = KeyOf(ASlice, c, r);
            if (k.Base >= -1 && k.Base < cells.BaseLevelCount() - 1 && k.Second < cells.SecondLevelCount() - 1 &&
                (k.Base >= 0 || k.Second >= 0))
                return {c, r};
        }
    return {-1, -1};
}

std::vector<int> RecordsOf(const TtvxSlice &ASlice, int ACol, int ARow)
{
    std::vector<int> records;
    for (int i = 0; i < ASlice.GetDetailRecordsCount(ACol, ARow); ++i)
        records.push_back(ASlice.GetDetailRecords(ACol, ARow, i));
    return records;
}

} // namespace

TEST_F(QueriesOnTwelve, EveryCellsRecordsStayItsOwnThroughFiltersAndLayouts)
{
    // A total off both leaf levels (a region's total in the grand total column) gathers its
    // records on the first read and keeps them for the reads that follow. Read in any order, and
    // after a record filter or a change of layout, every cell answers as it does in a slice
    // that never read a record before; the cell that takes the levels and indexes of the one
    // read last before the change is read first after it.
    const std::vector<bool> all(12, true);
    std::vector<bool> everyThird(12, true);
    for (size_t r = 0; r < 12; r += 3)
        everyThird[r] = false;
    const TSliceLayout regionsFirst{.Rows = {"Region", "Product"}, .Cols = {"Year"},
                                    .Measures = {{"Amount", "Amount", af_Sum}}, .MeasuresOnCols = true};
    TSliceLayout productsFirst = regionsFirst;
    productsFirst.Rows = {"Product", "Region"};
    const struct {
        const char *Change;
        const std::vector<bool> &Pass;
        const TSliceLayout &Layout;
    } steps[] = {{"as laid out", all, regionsFirst},
                 {"a record filter", everyThird, regionsFirst},
                 {"Product above Region", everyThird, productsFirst},
                 {"the filter lifted", all, productsFirst}};
    Slice.YAxisContainer()->InsertFieldAtPos(F("Product"), 1);
    for (size_t i = 0; i < std::size(steps); ++i) {
        const auto &step = steps[i];
        SCOPED_TRACE(step.Change);
        const auto [lastColumn, lastRow] = FirstWalkedTotal(Slice);
        ASSERT_GE(lastColumn, 0);
        const TCellKey lastKey = KeyOf(Slice, lastColumn, lastRow);
        RecordsOf(Slice, lastColumn, lastRow);
        if (i > 0 && &step.Pass != &steps[i - 1].Pass) {
            Source.SetPassing(step.Pass);
            Slice.SourceChanged(true);
        }
        if (i > 0 && &step.Layout != &steps[i - 1].Layout)
            Slice.YAxisContainer()->InsertFieldAtPos(F("Product"), 0);
        TSalesSource freshSource;
        freshSource.SetPassing(step.Pass);
        TtvxSlice fresh;
        fresh.SetSource(&freshSource);
        LayOut(fresh, step.Layout);
        ASSERT_EQ(Slice.RowCount(), fresh.RowCount());
        ASSERT_EQ(Slice.ColCount(), fresh.ColCount());
        int sameColumn = -1, sameRow = -1;
        for (int c = 0; c < Slice.ColCount(); ++c)
            for (int r = 0; r < Slice.RowCount(); ++r)
                if (KeyOf(Slice, c, r) == lastKey) {
                    sameColumn = c;
                    sameRow = r;
                }
        ASSERT_GE(sameColumn, 0);
        EXPECT_EQ(RecordsOf(Slice, sameColumn, sameRow), RecordsOf(fresh, sameColumn, sameRow));
        const std::vector<std::vector<int>> expected = CellRecords(fresh, false);
        EXPECT_EQ(CellRecords(Slice, true), expected);
        EXPECT_EQ(CellRecords(Slice, false), expected);
        const int grandColumn = ColumnOfPath(fresh, QStringLiteral("Grand total"));
        const int grandRow = RowOfPath(fresh, QStringLiteral("Grand total"));
        ASSERT_GE(grandColumn, 0);
        ASSERT_GE(grandRow, 0);
        std::vector<int> grand = expected[size_t(grandColumn * fresh.RowCount() + grandRow)], passing;
        std::sort(grand.begin(), grand.end());
        for (int r = 0; r < 12; ++r)
            if (step.Pass[size_t(r)])
                passing.push_back(r);
        EXPECT_EQ(grand, passing);
    }
}

TEST_F(QueriesOnTwelve, MeasuresOnThePageGiveNoMeasure)
{
    MC->MoveToContainer(Slice.PageContainer());
    const TtvxMeasureCell c = Cell(0, 0);
    EXPECT_EQ(c.MeasureIndex, -1);
    EXPECT_EQ(c.StrValue, QString());
}

TEST_F(QueriesOnTwelve, ACellWithoutRecordsIsNullWithItsFlags)
{
    // The null region has no record in 2020 besides record 2.
    Source.SetPassing({true, true, false, true, true, true, true, true, true, true, true, true});
    Slice.SourceChanged(true);
    const int c2020 = Col("2020"), none = Row("(null)");
    ASSERT_GE(none, 0);
    const TtvxMeasureCell c = Cell(c2020, none);
    EXPECT_TRUE(c.Value.IsNull());
    EXPECT_EQ(c.StrValue, QString());
    EXPECT_FALSE(c.IsTotal);
    EXPECT_EQ(c.Alignment, taRightJustify);
}

TEST_F(QueriesOnTwelve, PercentagesOfAReferenceCell)
{
    MC->GetMeasure(0)->SetDisplayAs(da_ColPercentTotal);
    const int c2020 = Col("2020"), c2021 = Col("2021"), cAll = Col("Grand total");
    const int south = Row("South");
    // 2021 sums to 0: a zero reference shows "0%".
    EXPECT_EQ(Cell(c2021, south).StrValue, QStringLiteral("0%"));
    // South 2020: records 4, 9 = 9 of the 2020 total 31.
    EXPECT_EQ(Cell(c2020, south).StrValue, Format(QStringLiteral("%2.2n"), {9.0 / 31.0 * 100}) + "%");
    EXPECT_EQ(Cell(c2020, south).Value, Variant(9)); // the value stays the cell's
    MC->GetMeasure(0)->SetDisplayAs(da_RowPercentLevel);
    EXPECT_EQ(Cell(cAll, south).StrValue, Format(QStringLiteral("%2.2n"), {100.0}) + "%");
}

TEST_F(QueriesOnTwelve, ANullReferenceShowsTheErrorText)
{
    // Counts at the leaves, sums above: Cost is null all through 2021, so its column total is Null.
    Slice.BeginUpdate();
    MC->DeleteMeasure(0);
    MC->AddMeasure(F("Cost"), "Cost", af_Count);
    MC->GetMeasure(0)->SetUseDifferentAggForTotals(true);
    MC->GetMeasure(0)->SetAgrFuncForTotals(af_Sum);
    MC->GetMeasure(0)->SetDisplayAs(da_ColPercentTotal);
    Slice.EndUpdate();
    const TtvxMeasureCell c = Cell(Col("2021"), Row("South"));
    EXPECT_EQ(c.Value, Variant(0));
    EXPECT_EQ(c.StrValue, QStringLiteral("??.?? %"));
}

TEST_F(QueriesOnTwelve, SelectionAggregatesAndTotalsOverDimensions)
{
    const int c2020 = Col("2020"), north = Row("North"), south = Row("South");
    TtvxGridSelection sel;
    sel.Rect = {c2020, north, c2020, south};
    EXPECT_EQ(Slice.CalcFuncForSelectedArea(af_Sum, sel), Variant(19 + 9));
    sel.Rect = {c2020, south, Slice.ColCount(), south}; // one column past the data area
    EXPECT_EQ(Slice.CalcFuncForSelectedArea(af_Count, sel).AsInteger(), Slice.ColCount() - c2020);
    qint16 b, s, m, bat, sat;
    qint32 bi, si;
    ASSERT_TRUE(Slice.ColRowToDataCellPos(c2020, north, b, s, bi, si, m, bat, sat));
    // No field named: the grand total; the row field named: the row's total over the columns.
    EXPECT_EQ(Slice.GetMeasureTotalValueForDimsBS(b, s, bi, si, 0, -1, -1, "Nothing"), Variant(31));
    const Variant northTotal = Slice.GetMeasureTotalValueForDimsBS(b, s, bi, si, 0, -1, -1, "Region");
    EXPECT_EQ(northTotal, Variant(19 - 15));
}

// With the measures in front of the fields, the named field's level was taken as a real level
// (one too deep): the total came out as the cell itself.
TEST_F(QueriesOnTwelve, TotalsOverDimensionsWithTheMeasuresInFrontOfTheFields)
{
    Slice.BeginUpdate();
    Slice.YAxisContainer()->InsertFieldAtPos(F("Product"), 1);
    Slice.YAxisContainer()->InsertMeasuresField(0);
    Slice.EndUpdate();
    int c2020 = -1;
    for (int c = 0; c < Slice.ColCount(); ++c)
        if (AxisCellPath(Slice.XAxisContainer(), c) == "2020")
            c2020 = c;
    const int northApple = Row("North | Apple | Amount");
    ASSERT_GE(c2020, 0);
    ASSERT_GE(northApple, 0) << AxisVisibleLines(Slice.YAxisContainer()).join('\n').toStdString();
    EXPECT_EQ(Slice.GetMeasureValue(c2020, northApple), Variant(10));
    qint16 b, s, m, bat, sat;
    qint32 bi, si;
    ASSERT_TRUE(Slice.ColRowToDataCellPos(c2020, northApple, b, s, bi, si, m, bat, sat));
    EXPECT_EQ(Slice.GetMeasureTotalValueForDimsBS(b, s, bi, si, 0, -1, -1, "Region, Year"), Variant(10 + 1 + 8));
    EXPECT_EQ(Slice.GetMeasureTotalValueForDimsBS(b, s, bi, si, 0, -1, -1, "Region"), Variant(10 - 5 + 1 - 10 + 8));
    EXPECT_EQ(Slice.GetMeasureTotalValueForDimsBS(b, s, bi, si, 0, -1, -1, "Year, Region, Product"), Variant(10));
}

TEST_F(QueriesOnTwelve, PlainTextOfATwoByTwoBlock)
{
    const int c2020 = Col("2020"), north = Row("North");
    ASSERT_EQ(Col("2021"), c2020 + 1);
    ASSERT_EQ(Row("South"), north + 1);
    const QString text = Slice.GetAsPlainText(north, north + 1, c2020, c2020 + 1, false);
    const QStringList lines = text.split("\r\n");
    ASSERT_EQ(lines.size(), 5); // two header lines (year, measure) and two rows, each closed by CR LF
    EXPECT_EQ(lines[0], QStringLiteral("\t2020\t2021"));
    EXPECT_EQ(lines[1], QStringLiteral("\tAmount\tAmount"));
    EXPECT_EQ(lines[2], "North\t" + Slice.GetMeasureValueCaption(c2020, north) + "\t"
                            + Slice.GetMeasureValueCaption(c2020 + 1, north));
    EXPECT_TRUE(lines[3].startsWith(QStringLiteral("South\t")));
    EXPECT_EQ(lines[4], QString());
}

TEST_F(QueriesOnTwelve, PlainTextRepeatsMergedHeadersWhenAsked)
{
    Slice.XAxisContainer()->InsertFieldAtPos(F("Product"), 1); // year > product > measure
    int first = -1;
    for (int c = 0; c < Slice.ColCount() && first < 0; ++c)
        if (AxisCellPath(Slice.XAxisContainer(), c).startsWith("2020 | Apple"))
            first = c;
    ASSERT_GE(first, 0);
    const int row = Row("North");
    const QStringList plain = Slice.GetAsPlainText(row, row, first, first + 1, false).split("\r\n");
    const QStringList cloned = Slice.GetAsPlainText(row, row, first, first + 1, true).split("\r\n");
    EXPECT_EQ(plain[0], QStringLiteral("\t2020\t"));
    EXPECT_EQ(cloned[0], QStringLiteral("\t2020\t2020"));
}

} // namespace

namespace {

TEST_F(QueriesOnTwelve, PlainTextKeepsEveryCharacter)
{
    const QString caption = QString::fromUtf8("Importe \u20ac \u6771\u4eac \u0411");
    MC->GetMeasure(0)->SetCaption(caption);
    const int c2020 = Col("2020"), north = Row("North");
    const QStringList lines = Slice.GetAsPlainText(north, north, c2020, c2020, false).split("\r\n");
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines[1], "\t" + caption);
}

} // namespace

namespace {

struct ChartCall {
    QStringList Data1, Data2;
    std::vector<Variant> Values;
    int SerIndex;
};

std::vector<ChartCall> ChartCalls(TtvxSlice &ASlice, const TtvxChartParam &AParam)
{
    std::vector<ChartCall> calls;
    ASlice.GetChartData(AParam, [&](TtvxSlice *, TtvxTypeChartData, const QStringList &A1, const QStringList &A2,
                                    const std::vector<Variant> &AValues, int ASer) {
        calls.push_back({A1, A2, AValues, ASer});
    });
    return calls;
}

TEST_F(QueriesOnTwelve, ChartDataOfTheGrandTotals)
{
    TtvxChartParam p; // by axis and axis, no levels: one series, one category
    const auto calls = ChartCalls(Slice, p);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].Data2, QStringList{"Total"});
    EXPECT_EQ(calls[0].SerIndex, -1);
    EXPECT_EQ(calls[1].Data1, QStringList{"Total"});
    EXPECT_EQ(calls[1].Values[0], Variant(31));
    EXPECT_EQ(calls[1].SerIndex, 0);
    p.CategoriesAxis = p.SeriesAxis;
    EXPECT_TRUE(ChartCalls(Slice, p).empty());
}

TEST_F(QueriesOnTwelve, ChartDataByMeasuresAndAxis)
{
    TtvxChartParam p;
    p.TypeChartData = tcd_ByMeasuresAxis;
    p.SeriesAxis = ar_RowAxis;
    p.SeriesFieldCount = 1;
    const auto calls = ChartCalls(Slice, p);
    ASSERT_EQ(calls.size(), 3u); // the null region, North, South
    EXPECT_EQ(calls[1].Data1, QStringList{"Amount"});
    EXPECT_EQ(calls[1].Data2, QStringList{"North"});
    EXPECT_EQ(calls[1].Values[0], Variant(4));
    // Categories and series over both axes: one announcement per year, then one value per region and year.
    TtvxChartParam q;
    q.SeriesAxis = ar_ColAxis;
    q.SeriesFieldCount = 1;
    q.CategoriesAxis = ar_RowAxis;
    q.CategoriesFieldCount = 1;
    const auto both = ChartCalls(Slice, q);
    ASSERT_EQ(both.size(), 2u + 3u * 2u);
    EXPECT_EQ(both[0].Data2, QStringList{"2020"});
    EXPECT_EQ(both[2 + 2].Data1, QStringList{"North"});
    EXPECT_EQ(both[2 + 2].Values[0], Variant(19));
}

} // namespace
