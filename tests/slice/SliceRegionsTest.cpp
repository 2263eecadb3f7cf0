/*
 * Checks how the slice's column, row and page regions take, move and drop fields around the
 * measures pseudo-field, and which change notices they send. The fixture builds four two-valued
 * fields F0, F1, F2 and New over two records and attaches a TAlertLog to collect notices. Levels
 * renders a container as field names, with the measures shown as M at their position. ColumnsF0MF1
 * sets up the starting layout F0 M F1 and clears the log, so a test sees only its own notices.
 */
#include "SliceFixture.h"
#include "SliceLayoutBuilder.h"

#include "platform/rtl/Exception.h"

#include <gtest/gtest.h>

namespace {
// Four fields, each with captions a and b, where record 0 takes a and record 1 takes b.
std::vector<TArrayFieldData> fourFields()
{
    std::vector<TArrayFieldData> f;
    for (const char *n : {"F0", "F1", "F2", "New"})
        f.push_back({QString::fromLatin1(n), {"a", "b"}, {0, 1}, {}, {}});
    return f;
}

struct SliceRegions : ::testing::Test, TFieldByName<SliceRegions> {
    TArraySource Source{fourFields(), 2};
    TtvxSlice Slice;
    TAlertLog Log;
    void SetUp() override
    {
        Slice.SetSource(&Source);
        Log.Attach(Slice);
    }
    // The region's levels as the views show them, the measures pseudo-field as "M".
    QString Levels(TtvxFieldsContainer *c)
    {
        QStringList s;
        for (int i = 0; i < c->Fields()->Count(); ++i)
            s << c->Fields()->GetItem(i)->Name();
        // A negative position means the measures are not in this container and no M is added;
        // otherwise M is inserted at that level among the names.
        const int p = c->MeasuresPosition();
        if (p >= 0)
            s.insert(p, QStringLiteral("M"));
        return s.join(QLatin1Char(' '));
    }
    // Column axis F0 M F1 (measures at position 1).
    void ColumnsF0MF1()
    {
        Slice.XAxisContainer()->InsertFieldAtPos(F("F0"), 0);
        Slice.XAxisContainer()->InsertFieldAtPos(F("F1"), 1);
        // The measures go in at level 1, between the two fields.
        Slice.XAxisContainer()->InsertMeasuresField(1);
        ASSERT_EQ(Levels(Slice.XAxisContainer()), "F0 M F1");
        Log.Entries.clear();
    }
};
} // namespace

// Drop levels count the measures as a level: 0 is before F0, 1 is between F0 and M, 2 is between M
// and F1, and 3 is at the end.
TEST_F(SliceRegions, DropsAroundTheMeasures)
{
    const std::pair<int, const char *> drops[] = {
        {0, "New F0 M F1"}, {1, "F0 New M F1"}, {2, "F0 M New F1"}, {3, "F0 M F1 New"}};
    for (const auto &[level, expected] : drops) {
        // Clear resets the slice, so each drop starts from the same layout.
        Slice.Clear();
        ColumnsF0MF1();
        Slice.XAxisContainer()->InsertFieldAtPos(F("New"), qint16(level));
        EXPECT_EQ(Levels(Slice.XAxisContainer()), expected) << level;
    }
}

TEST_F(SliceRegions, MovesWithinARegion)
{
    TtvxAxisContainer *y = Slice.YAxisContainer();
    for (const char *n : {"F0", "F1", "F2"})
        y->InsertFieldAtPos(F(n), y->Fields()->Count());
    // The second of three moved to the end: level 3, one less for its own removal.
    y->InsertFieldAtPos(F("F1"), 3);
    EXPECT_EQ(Levels(y), "F0 F2 F1");
    // Moving F1 from level 2 to the front shifts the other two down by one.
    y->InsertFieldAtPos(F("F1"), 0);
    EXPECT_EQ(Levels(y), "F1 F0 F2");
}

// The page field's own object moves to the columns and keeps its custom caption; a single notice
// reports both caption changes.
TEST_F(SliceRegions, APageFieldDroppedOnTheColumnsKeepsItsObject)
{
    Slice.PageContainer()->AddFilterField(F("F2"), QString(), QStringLiteral("Custom"));
    TtvxAxisField *field = Slice.PageContainer()->Fields()->GetItem(0);
    Log.Entries.clear();
    Slice.XAxisContainer()->InsertFieldAtPos(F("F2"), 0);
    EXPECT_EQ(Slice.XAxisContainer()->Fields()->GetItem(0), field);
    EXPECT_EQ(field->Caption(), "Custom");
    EXPECT_EQ(Slice.PageContainer()->Fields()->Count(), 0);
    ASSERT_EQ(Log.Entries.size(), 1u);
    EXPECT_EQ(Log.Entries[0].Changes, (TtvxChangesInSlice{chs_CapXAxis, chs_CapPage}));
    EXPECT_EQ(RegionBits(Log.Entries[0].Regions), 1u | 2u | 8u);
}

// Putting the column field F0 on the page turns off its active top-N rule.
TEST_F(SliceRegions, AnActiveTopNRuleIsSwitchedOffOnThePage)
{
    Slice.XAxisContainer()->InsertFieldAtPos(F("F0"), 0);
    TtvxAxisField *field = Slice.XAxisContainer()->Fields()->GetItem(0);
    Slice.MeasuresContainer()->AddMeasure(F("F1"), "F1", af_Count);
    Slice.TopNs()->SetTopN(field, Slice.MeasuresContainer()->GetMeasure(0), true, 1, ttMax);
    ASSERT_TRUE(field->TopNProcessor()->Active());
    Slice.PageContainer()->AddFilterField(F("F0"));
    EXPECT_FALSE(field->TopNProcessor()->Active());
}

// A filter field added to the page again stays where it is, and no change is announced.
TEST_F(SliceRegions, AddingAFilterFieldAgainChangesNothing)
{
    TtvxPageContainer *page = Slice.PageContainer();
    page->AddFilterField(F("F0"));
    page->AddFilterField(F("F1"));
    const QString before = Levels(page);
    Log.Entries.clear();
    // Adding a field that is already there returns its current index.
    EXPECT_EQ(page->AddFilterField(F("F0")), 0);
    EXPECT_EQ(page->AddFilterField(F("F1")), 1);
    EXPECT_EQ(Levels(page), before);
    EXPECT_TRUE(Log.Entries.empty());
}

TEST_F(SliceRegions, DeletingAFieldShiftsTheMeasures)
{
    ColumnsF0MF1();
    // Deleting F0 moves the measures from level 1 to level 0.
    Slice.XAxisContainer()->DeleteField(0);
    EXPECT_EQ(Levels(Slice.XAxisContainer()), "M F1");
    EXPECT_EQ(Slice.MeasuresContainer()->Position(), 0);
    // Past the end: nothing.
    Slice.XAxisContainer()->DeleteField(5);
    // An index past the end is ignored without raising, while -1 raises, as the next test shows.
    EXPECT_EQ(Levels(Slice.XAxisContainer()), "M F1");
}

TEST_F(SliceRegions, AStoredMeasuresPositionOfMinusOneStandsLast)
{
    ColumnsF0MF1();
    // -1 is stored as the place after the last field, which is level 2 here.
    Slice.MeasuresContainer()->StorePosition(-1);
    EXPECT_EQ(Slice.XAxisContainer()->MeasuresPosition(), 2);
    // A drop in front of everything inserts at field index 0, never at -1.
    Slice.XAxisContainer()->InsertFieldAtPos(F("New"), 0);
    EXPECT_EQ(Slice.XAxisContainer()->Fields()->GetItem(0)->Name(), "New");
    EXPECT_EQ(Levels(Slice.XAxisContainer()), "New F0 F1 M");
}

// Each bad index raises EListError; afterwards the layout is still F0 M F1 and ChangeCount reads
// 0.
TEST_F(SliceRegions, BadIndexesRaiseAndChangeNothing)
{
    ColumnsF0MF1();
    EXPECT_THROW(Slice.XAxisContainer()->InsertField(F("New"), 7, {}, {}, true), EListError);
    EXPECT_THROW(Slice.XAxisContainer()->InsertField(F("New"), -1, {}, {}, true), EListError);
    EXPECT_THROW(Slice.XAxisContainer()->DeleteField(-1), EListError);
    EXPECT_THROW(Slice.XAxisContainer()->Fields()->GetItem(2), EListError);
    EXPECT_EQ(Levels(Slice.XAxisContainer()), "F0 M F1");
    EXPECT_EQ(Slice.ChangeCount(), 0);
    // The slice still applies changes.
    Slice.XAxisContainer()->InsertFieldAtPos(F("New"), 3);
    // A valid insert after the throws still sends one notice.
    EXPECT_EQ(Log.Entries.size(), 1u);
}

// Four setter calls give three notices. The page field's sort direction sends one with no change
// kinds. The total position sends XTotalPosition. A caption width set to the default sends
// nothing, and width 40 sends CapXWidth.
TEST_F(SliceRegions, FieldSettersRaiseTheKindOfTheirRegion)
{
    Slice.PageContainer()->AddFilterField(F("F0"));
    Slice.XAxisContainer()->InsertFieldAtPos(F("F1"), 0);
    Log.Entries.clear();
    Slice.PageContainer()->Fields()->GetItem(0)->SetSortDirection(tvsd_Desc);
    Slice.XAxisContainer()->Fields()->GetItem(0)->SetTotalPosition(tvtp_After);
    Slice.XAxisContainer()->Fields()->GetItem(0)->SetCaptionWidth(qint16(Slice.DefaultColWidth()));
    Slice.XAxisContainer()->Fields()->GetItem(0)->SetCaptionWidth(40);
    ASSERT_EQ(Log.Entries.size(), 3u);
    EXPECT_EQ(Log.Entries[0].Changes, TtvxChangesInSlice{chs_None});
    EXPECT_EQ(Log.Entries[1].Changes, TtvxChangesInSlice{chs_XTotalPosition});
    EXPECT_EQ(Log.Entries[2].Changes, TtvxChangesInSlice{chs_CapXWidth});
    TtvxAxisField *f = Slice.XAxisContainer()->Fields()->GetItem(0);
    // After width 40, setting the default again reads back as DefaultColWidth.
    f->SetCaptionWidth(qint16(Slice.DefaultColWidth()));
    EXPECT_EQ(f->CaptionWidth(), Slice.DefaultColWidth());
}

TEST(SliceAxisField, AdditionalTotalsByRank)
{
    TArraySource source(fourFields(), 2);
    TtvxSlice slice;
    slice.SetSource(&source);
    slice.XAxisContainer()->InsertFieldAtPos(slice.GetSliceFieldByName("F0"), 0);
    TtvxAxisField *f = slice.XAxisContainer()->Fields()->GetItem(0);
    // The functions read back in the set's own order, not the order given: Sum at 0, Max at 1, and
    // af_None past the count.
    f->SetAdditionalTotalFunctions({af_Max, af_Sum});
    EXPECT_EQ(f->CountAdditionalTotalFunctions(), 2);
    EXPECT_EQ(f->GetAdditionalTotalFunction(0), af_Sum);
    EXPECT_EQ(f->GetAdditionalTotalFunction(1), af_Max);
    EXPECT_EQ(f->GetAdditionalTotalFunction(2), af_None);
}
