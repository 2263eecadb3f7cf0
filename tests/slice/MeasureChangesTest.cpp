#include "TwelveSalesSlice.h"

#include <gtest/gtest.h>

namespace {
// Rows: Region, the measures A (records) and B (products), then Year; columns: Product.
struct MeasureChangesOnTwelve : TTwelveSalesSlice {
    TAlertLog Log;
    void SetUp() override
    {
        LayOut(Slice, {.Rows = {"Region", "Year"},
                       .Cols = {"Product"},
                       .Measures = {{"Year", "A", af_Count, "A"}, {"Product", "B", af_CountOfUnique, "B"}},
                       .MeasuresOnRowsAt = 1});
        Log.Attach(Slice);
    }
    QString Rows() { return AxisVisibleLines(Y()).join('\n'); }
    int Row(const QString &APath) { return RowOfPath(Slice, APath); }
    // The axis-tree index of the Year node AYear under the Region node ARegion.
    int Node(const char *ARegion, const char *AYear)
    {
        const TtvxAxisTreeLevel &years = Y()->AxisTreeLevel(1);
        for (int i = 0; i < years.Count(); ++i)
            if (AxisNodeCaption(Y(), 1, i) == QLatin1String(AYear) &&
                AxisNodeCaption(Y(), 0, years.Nodes[size_t(i)].IndParent) == QLatin1String(ARegion))
                return i;
        return -1;
    }
};
} // namespace

// A bad index used to open the change before the insert raised: every later change was ignored.
TEST_F(MeasureChangesOnTwelve, ABadInsertIndexRaisesAndLeavesTheSliceWorking)
{
    auto *field = new TtvxMeasureField(MC->MeasureFields(), F("Year"), "X", "X", af_Count);
    EXPECT_THROW(MC->InsertMeasure(field, 5), EListError);
    delete field; // still the caller's
    EXPECT_THROW(MC->InsertMeasure(F("Year"), "Y", "Y", af_Count, -1), EListError);
    EXPECT_EQ(Slice.ChangeCount(), 0);
    Log.Entries.clear();
    MC->InsertMeasure(F("Year"), "C", "C", af_Max, 0);
    EXPECT_EQ(Log.Entries.size(), 1u);
    EXPECT_EQ(MC->GetMeasure(0)->Name(), "C");
    EXPECT_TRUE(Rows().contains(" | C")) << Rows().toStdString();
}

// Hidden nodes and cell sizes used to be lost with a rebuild of the source tree.
TEST_F(MeasureChangesOnTwelve, NodeStatesStayWithTheirMeasureThroughMeasureChanges)
{
    ASSERT_EQ(Y()->MeasuresLevel(), 1);
    Y()->SetHidden(1, Node("North", "2021"), 1, false, -1); // North's 2021 row of B
    Y()->SetCellSizeByNode(1, Y()->SourceNodeOf(1, Node("South", "2020")), 0, -1, 44); // South's 2020 row of A
    auto check = [&](const char *AStep) {
        EXPECT_LT(Row("North | 2021 | B"), 0) << AStep << '\n' << Rows().toStdString();
        EXPECT_GE(Row("North | 2021 | A"), 0) << AStep;
        EXPECT_EQ(Slice.GetRowHeight(Row("South | 2020 | A")), 44) << AStep;
        EXPECT_EQ(Slice.GetRowHeight(Row("South | 2020 | B")), Slice.DefaultRowHeight()) << AStep;
    };
    check("set");
    MC->AddMeasure(F("Product"), "C", af_Count, "C");
    check("added at the end");
    MC->InsertMeasure(F("Region"), "D", "D", af_Count, 0);
    check("inserted in front");
    MC->MoveMeasure(0, 3);
    check("moved");
    MC->DeleteMeasure(MC->Count() - 1);
    check("deleted another one");
    // Off the axis and back: the measures come back with the states of the first one.
    Slice.XAxisContainer()->AddMeasuresField();
    Y()->InsertMeasuresField(1);
    EXPECT_GE(Row("North | 2021 | B"), 0) << Rows().toStdString();
}

TEST_F(MeasureChangesOnTwelve, MovingOrDeletingMeasuresKeepsTheSortKeyOnItsMeasure)
{
    // Columns sorted by the grand total of B: the key is recorded on the rows.
    Slice.InternalSetSelected(1, -1, -1, -1, -1);
    Slice.XAxisContainer()->SetDefaultTypeSort(md_tsa_ByTotalValue);
    ASSERT_EQ(Y()->SelectedMeasureIndex(), 1);
    MC->MoveMeasure(1, 0);
    EXPECT_EQ(Y()->SelectedMeasureIndex(), 0);
    MC->InsertMeasure(F("Region"), "C", "C", af_Count, 0);
    EXPECT_EQ(Y()->SelectedMeasureIndex(), 1);
    MC->DeleteMeasure(2); // A
    EXPECT_EQ(Y()->SelectedMeasureIndex(), 1);
    EXPECT_EQ(Slice.XAxisContainer()->DefaultTypeSort(), md_tsa_ByTotalValue);
    MC->DeleteMeasure(1); // B: the sort by its total goes
    EXPECT_EQ(Slice.XAxisContainer()->DefaultTypeSort(), md_tsa_ByAxisValue);
}

// The columns sorted by a measure used to keep its order after it was deleted, while their sort
// type said they followed their own values.
TEST_F(MeasureChangesOnTwelve, DeletingTheSortMeasureReturnsTheAxisToItsOrder)
{
    TtvxAxisContainer *x = Slice.XAxisContainer();
    const QStringList axisOrder = AxisVisibleLines(x);
    Slice.InternalSetSelected(1, -1, -1, -1, -1); // B: the products of each column, two in Soft
    x->SetDefaultTypeSort(md_tsa_ByTotalValue);
    ASSERT_NE(AxisVisibleLines(x), axisOrder);
    MC->DeleteMeasure(1);
    EXPECT_EQ(x->DefaultTypeSort(), md_tsa_ByAxisValue);
    EXPECT_EQ(AxisVisibleLines(x), axisOrder);
}

// Sorting again by the total, with another measure selected, sorts by that measure.
TEST_F(MeasureChangesOnTwelve, SortingByTheTotalAgainFollowsTheSelectedMeasure)
{
    TtvxAxisContainer *x = Slice.XAxisContainer();
    Slice.InternalSetSelected(1, -1, -1, -1, -1);
    x->SetDefaultTypeSort(md_tsa_ByTotalValue);
    const QStringList byB = AxisVisibleLines(x);
    Slice.InternalSetSelected(0, -1, -1, -1, -1);
    x->SetDefaultTypeSort(md_tsa_ByTotalValue);
    EXPECT_EQ(Y()->SelectedMeasureIndex(), 0);
    const QStringList byA = AxisVisibleLines(x);
    EXPECT_NE(byA, byB) << byA.join(' ').toStdString();
    Slice.InternalSetSelected(1, -1, -1, -1, -1);
    x->SetDefaultTypeSort(md_tsa_ByTotalValue);
    EXPECT_EQ(AxisVisibleLines(x), byB);
}

TEST_F(MeasureChangesOnTwelve, AMovedMeasureKeepsItsCellsWithoutARecomputation)
{
    const QString before = Slice.GetAsPlainText(0, Slice.RowCount() - 1, 0, Slice.ColCount() - 1, true);
    const int builds = int(Slice.CellsSerial());
    MC->MoveMeasure(0, 1);
    EXPECT_NE(Slice.CellsSerial(), quint64(builds)); // ranks and statistics see the change
    MC->MoveMeasure(1, 0);
    EXPECT_EQ(Slice.GetAsPlainText(0, Slice.RowCount() - 1, 0, Slice.ColCount() - 1, true), before);
    ASSERT_FALSE(Log.Entries.empty());
    EXPECT_FALSE(Log.Entries.back().Changes.Contains(chs_CapMeasures));
    EXPECT_EQ(RegionBits(Log.Entries.back().Regions), 4u | 8u);
}

TEST_F(MeasureChangesOnTwelve, DeletingAllMeasuresReturnsValueSortsToAxisOrder)
{
    Slice.InternalSetSelected(0, -1, -1, -1, -1);
    Y()->SetDefaultTypeSort(md_tsa_ByTotalValue);
    MC->DeleteMeasures();
    EXPECT_EQ(MC->Count(), 0);
    EXPECT_EQ(Y()->DefaultTypeSort(), md_tsa_ByAxisValue);
    EXPECT_EQ(Slice.RowCount(), 0); // no measure to show on the rows
}

TEST_F(MeasureChangesOnTwelve, InsertPositionsAndTheAlignmentOfTheMeasuresRegion)
{
    MC->InsertMeasure(F("Region"), "C", "C", af_Count, 1);
    MC->InsertMeasure(F("Region"), "D", "D", af_Count, 3);
    QStringList names;
    for (int i = 0; i < MC->Count(); ++i)
        names << MC->GetMeasure(i)->Name();
    EXPECT_EQ(names, (QStringList{"A", "C", "B", "D"}));
    Log.Entries.clear();
    MC->SetAlignment(taCenter);
    ASSERT_EQ(Log.Entries.size(), 1u);
    EXPECT_TRUE(Log.Entries[0].Changes.Contains(chs_CapYWidth)); // the measures sit on the rows
}

// With an inactive cube the measures do not move.
TEST_F(MeasureChangesOnTwelve, MovingTheMeasuresNeedsAnActiveCube)
{
    Source.FActive = false;
    Slice.XAxisContainer()->AddMeasuresField();
    EXPECT_EQ(MC->Container(), Y());
}
