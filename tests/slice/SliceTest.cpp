/*
 * Tests a slice built on the twelve-sales fixture, checking the following: its layout after a full
 * rebuild; the regions, types and change lists of the alerts it sends; how setters are batched
 * between BeginUpdate and EndUpdate; how it behaves with an inactive cube, a throwing listener or
 * a change left open; how filter alerts map to slice changes; and that Clear resets its script.
 * Each test drives the slice through its containers or ExecuteAction, then reads the slice and the
 * entries TAlertLog recorded.
 */
#include "TwelveSalesSlice.h"

#include "slice/tvxScriptTemplates.h"
#include "slice/tvxSliceScript.h"

#include "platform/rtl/Exception.h"

#include <gtest/gtest.h>

namespace {
// The fixture attaches a fresh log to the slice before each test; Rows and Cols read the visible
// lines of the Y and X axes as "level<TAB>caption" strings, the grand total being level -1.
struct SliceOnTwelve : TTwelveSalesSlice {
    TAlertLog Log;
    void SetUp() override { Log.Attach(Slice); }
    QStringList Rows() { return AxisVisibleLines(Y()); }
    QStringList Cols() { return AxisVisibleLines(X()); }
};
} // namespace

TEST_F(SliceOnTwelve, FullRebuildGivesEverySliceFieldAndAnEmptyLayout)
{
    EXPECT_EQ(Slice.SliceFieldCount(), 3);
    EXPECT_EQ(Slice.XAxisContainer()->Fields()->Count(), 0);
    EXPECT_EQ(Slice.PageContainer()->Fields()->Count(), 0);
    EXPECT_EQ(Slice.MeasuresContainer()->Container(), Slice.PageContainer());
    // Without fields each axis shows its grand total alone.
    EXPECT_EQ(Rows(), QStringList{"-1\tGrand total"});
}

TEST_F(SliceOnTwelve, AlertsNameTheRegionsOfTheirChanges)
{
    Slice.YAxisContainer()->InsertFieldAtPos(F("Region"), 0);
    Slice.XAxisContainer()->InsertFieldAtPos(F("Year"), 0);
    Slice.XAxisContainer()->InsertFieldAtPos(F("Product"), 1);
    // Clearing the entries after the layout steps makes the indices below count only the alerts of
    // the changes under test.
    Log.Entries.clear();

    // A filter change alone: all four regions.
    Source.SetPassing({true, true, true, true, true, true, true, true, true, true, true, false});
    Slice.SourceChanged(true);
    ASSERT_EQ(Log.Entries.size(), 1u);
    // 15 sets all four region bits, 1, 2, 4 and 8.
    EXPECT_EQ(RegionBits(Log.Entries[0].Regions), 15u);
    EXPECT_EQ(Slice.LastBranch(), TtvxApplyBranch::Filters);

    // A column move alone: columns and data.
    Slice.XAxisContainer()->InsertFieldAtPos(F("Product"), 0);
    ASSERT_EQ(Log.Entries.size(), 2u);
    EXPECT_EQ(RegionBits(Log.Entries[1].Regions), 2u | 8u);
    EXPECT_EQ(Slice.LastBranch(), TtvxApplyBranch::Structural);

    // Transpose recomputes nothing and repaints both axes and the data.
    const bool baseWasX = Slice.MeasuresContainer()->BaseAxisIsX();
    Slice.Transpose();
    ASSERT_EQ(Log.Entries.size(), 3u);
    EXPECT_EQ(RegionBits(Log.Entries[2].Regions), 2u | 4u | 8u);
    EXPECT_EQ(Slice.LastBranch(), TtvxApplyBranch::Display);
    // Transpose swaps the fields of the axes: X held Year and Product, Y held Region.
    EXPECT_EQ(Slice.XAxisContainer()->Fields()->Count(), 1);
    EXPECT_EQ(Slice.YAxisContainer()->Fields()->Count(), 2);
    EXPECT_EQ(Slice.XAxisContainer()->Region(), rf_CapXAx);
    EXPECT_EQ(Slice.MeasuresContainer()->BaseAxisIsX(), !baseWasX);

    // The default width: no region, a size alert.
    Slice.SetDefaultColWidth(77);
    ASSERT_EQ(Log.Entries.size(), 4u);
    EXPECT_EQ(RegionBits(Log.Entries[3].Regions), 0u);
    EXPECT_EQ(Log.Entries[3].Type, scht_Size);
}

TEST_F(SliceOnTwelve, ThreeSettersInOneUpdateSendOneAlert)
{
    Slice.XAxisContainer()->InsertFieldAtPos(F("Year"), 0);
    Log.Entries.clear();
    int stops = 0;
    Slice.OnStopChange = [&](TObject *) { ++stops; };
    Slice.BeginUpdate();
    Slice.SetDefaultColWidth(50);
    Slice.XAxisContainer()->SetGrandTotalPosition(tvtp_After);
    Slice.XAxisContainer()->Fields()->GetItem(0)->SetSortDirection(tvsd_Desc);
    // Nothing is sent while the update is open; EndUpdate then sends a single alert listing all
    // three changes and fires OnStopChange once.
    EXPECT_TRUE(Log.Entries.empty());
    Slice.EndUpdate();
    ASSERT_EQ(Log.Entries.size(), 1u);
    EXPECT_EQ(Log.Entries[0].Changes,
              (TtvxChangesInSlice{chs_DefaultColWidth, chs_XTotalPosition, chs_XSortDirection}));
    EXPECT_EQ(stops, 1);
    // The descending sort puts 2021 before 2020, and tvtp_After moves the grand total to the end.
    EXPECT_EQ(Cols(), (QStringList{"0\t2021", "0\t2020", "-1\tGrand total"}));
}

TEST_F(SliceOnTwelve, AnEmptyUpdateSendsNothing)
{
    int starts = 0, stops = 0;
    Slice.OnStartChange = [&](TObject *) { ++starts; };
    Slice.OnStopChange = [&](TObject *) { ++stops; };
    Slice.BeginUpdate();
    Slice.EndUpdate();
    // OnStartChange fires on BeginUpdate, but OnStopChange needs at least one change, so an empty
    // update only starts.
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(stops, 0);
    EXPECT_TRUE(Log.Entries.empty());
    // Dropping a field where it already stands is no change either.
    Slice.XAxisContainer()->InsertFieldAtPos(F("Year"), 0);
    Log.Entries.clear();
    // Year already stands at position 0 after the insert before it.
    Slice.XAxisContainer()->InsertFieldAtPos(F("Year"), 0);
    EXPECT_TRUE(Log.Entries.empty());
}

TEST_F(SliceOnTwelve, AnInactiveCubeComputesNothingButStillAlerts)
{
    Source.FActive = false;
    Slice.XAxisContainer()->InsertFieldAtPos(F("Year"), 0);
    ASSERT_EQ(Log.Entries.size(), 1u);
    // An inactive cube still yields one alert, but with no region to repaint.
    EXPECT_EQ(RegionBits(Log.Entries[0].Regions), 0u);
    EXPECT_EQ(Slice.LastBranch(), TtvxApplyBranch::Inactive);
}

TEST_F(SliceOnTwelve, AFailingListenerLeavesTheSliceWorking)
{
    Slice.XAxisContainer()->InsertFieldAtPos(F("Year"), 0);
    bool fail = true;
    Slice.OnChanged = [&](TObject *, TtvxChangeAlert *) {
        if (fail)
            throw Exception(QStringLiteral("listener failed"));
    };
    // After the listener throws, the counters and pending changes are back to zero, so the next
    // change starts a fresh alert.
    EXPECT_THROW(Slice.YAxisContainer()->InsertFieldAtPos(F("Region"), 0), Exception);
    EXPECT_EQ(Slice.ChangeSemaphore(), 0);
    EXPECT_EQ(Slice.ChangeCount(), 0);
    EXPECT_TRUE(Slice.PendingChanges().IsEmpty());
    fail = false;
    // Reattaching after OnChanged was replaced lets the log hear the alerts that follow.
    Log.Attach(Slice);
    Log.Entries.clear();
    Slice.YAxisContainer()->InsertFieldAtPos(F("Product"), 1);
    ASSERT_EQ(Log.Entries.size(), 1u);
    EXPECT_EQ(Slice.YAxisContainer()->Fields()->Count(), 2);
    // Both axes are whole again.
    EXPECT_EQ(Cols(), (QStringList{"-1\tGrand total", "0\t2020", "0\t2021"}));
    EXPECT_EQ(Rows().first(), "-1\tGrand total");
    EXPECT_EQ(Rows().size(), 1 + 3 + 3 + 3 + 3); // grand total, 3 regions with their products
}

TEST_F(SliceOnTwelve, ALostClosingSplitAlertDoesNotStallTheSlice)
{
    TtvxAction opening(nullptr);
    opening.SetChangeAlert(new TtvxCubeSplitsChangeAlert(ccht_OneSplit, {chc_DeletingOneSplit}, 0, nullptr, 0));
    // The opening split alert leaves ChangeCount at 1 with no matching close.
    Slice.ExecuteAction(&opening);
    EXPECT_EQ(Slice.ChangeCount(), 1);
    // The closing alert never comes; the next alert closes the open change first.
    TtvxAction redraw(nullptr);
    redraw.SetChangeAlert(new TtvxCubeChangeAlert(ccht_NeedRedraw, {}));
    Log.Entries.clear();
    Slice.ExecuteAction(&redraw);
    EXPECT_EQ(Slice.ChangeCount(), 0);
    // Two entries: one closing the open change, then the redraw itself.
    EXPECT_EQ(Log.Entries.size(), 2u);
    Slice.XAxisContainer()->InsertFieldAtPos(F("Year"), 0);
    EXPECT_EQ(Log.Entries.size(), 3u);
}

TEST_F(SliceOnTwelve, FiltersAlertsBecomeSliceChanges)
{
    const std::pair<TtvxFiltersChangeType, size_t> cases[] = {
        {fcht_All, 1}, {fcht_EnabledItems, 1}, {fcht_DisabledItems, 0}, {fcht_NeedRedraw, 1}};
    for (const auto &[type, alerts] : cases) {
        Log.Entries.clear();
        TtvxAction a(nullptr);
        a.SetChangeAlert(new TtvxFiltersChangeAlert(type, {chf_Changed}));
        EXPECT_TRUE(Slice.ExecuteAction(&a));
        // Streaming the type names the failing case in the loop.
        EXPECT_EQ(Log.Entries.size(), alerts) << int(type);
    }
}

// A failing listener used to discard a good computation: the views that heard the alert
// before it, or read the slice afterwards, saw an empty slice.
TEST_F(SliceOnTwelve, AFailingListenerKeepsTheComputedSlice)
{
    Slice.OnChanged = [](TObject *, TtvxChangeAlert *) { throw Exception(QStringLiteral("listener failed")); };
    EXPECT_THROW(Slice.YAxisContainer()->InsertFieldAtPos(F("Region"), 0), Exception);
    // The computed rows survive the throw: grand total, then the three regions including the null
    // one.
    EXPECT_EQ(Rows(), (QStringList{"-1\tGrand total", "0\t(null)", "0\tNorth", "0\tSouth"}));
    EXPECT_EQ(Slice.RowCount(), 4);
}

// Clear used to keep the procedures of calculated measures in the slice script.
TEST_F(SliceOnTwelve, ClearResetsTheScriptToTheEmptyProgram)
{
    TtvxSliceScript *script = Slice.MeasuresContainer()->SliceScript();
    TtvxScriptStringList empty;
    // The reference text is the empty program in the script's own language.
    MakeEmptyScript(empty, script->ScriptLanguage());
    script->AddCalcMeasure("One", "One", af_Func, "One", "", "  Result := 1;");
    // This guard makes the final equality meaningful: the calculated measure must have changed the
    // script text first.
    ASSERT_NE(script->Script()->Text(), empty.Text());
    Slice.Clear();
    EXPECT_EQ(script->Script()->Text(), empty.Text());
    EXPECT_EQ(Slice.MeasuresContainer()->Count(), 0);
}
