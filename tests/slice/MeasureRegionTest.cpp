/*
 * Checks the measures container on the twelve sales records, with Region on the rows and three
 * measures: the unique products, the record count and the list of unique products. The tests cover
 * default captions, how moves are refused, visible indexes and counts, which setters raise a
 * change alert, the distinct aggregates of one row, and reading cells between a deletion and the
 * next build. The alert log counts entries before and after each step.
 */
#include "TwelveSalesSlice.h"

#include "engine/tvxRes.h"

#include <gtest/gtest.h>

namespace {

struct MeasuresOnTwelve : TTwelveSalesSlice {
    TAlertLog Log;
    void SetUp() override
    {
        // The order of the measures matters: the tests read A, B and C as indexes 0, 1 and 2, and
        // B counts records because every record has a Year.
        LayOut(Slice, {.Rows = {"Region"},
                       .Measures = {{"Product", "A", af_CountOfUnique, "A"},
                                    {"Year", "B", af_Count, "B"},
                                    {"Product", "C", af_ListOfUnique, "C"}}});
        Log.Attach(Slice);
    }
    QStringList Names()
    {
        QStringList n;
        for (int i = 0; i < MC->Count(); ++i)
            n << MC->GetMeasure(i)->Name();
        return n;
    }
};

TEST_F(MeasuresOnTwelve, ACounterWithoutCaptionIsNamedByTheTextTable)
{
    // With no field and no caption, the caption is built from two resource texts; the new measure
    // is index 3 after the three from SetUp.
    MC->AddMeasure(nullptr, "Counter", af_Count);
    EXPECT_EQ(MC->GetMeasure(3)->Caption(),
              GetResources()->Get("sCountPrefix") + GetResources()->Get("SCounter"));
    MC->AddMeasure(nullptr, "Counter2", af_Count, "Records");
    EXPECT_EQ(MC->GetMeasure(4)->Caption(), QStringLiteral("Records"));
}

TEST_F(MeasuresOnTwelve, MoveMeasureRefusesBadAndEqualIndexes)
{
    const size_t alerts = Log.Entries.size();
    // Refused moves, with no alert: source equal to destination, a destination one past the last
    // index, and a negative source.
    EXPECT_FALSE(MC->MoveMeasure(2, 2));
    EXPECT_FALSE(MC->MoveMeasure(0, qint16(MC->Count())));
    EXPECT_FALSE(MC->MoveMeasure(-1, 0));
    EXPECT_EQ(Log.Entries.size(), alerts);
    // A leaves index 0 and lands last, so B and C shift down one place each.
    EXPECT_TRUE(MC->MoveMeasure(0, 2));
    EXPECT_EQ(Names(), (QStringList{"B", "C", "A"}));
}

TEST_F(MeasuresOnTwelve, VisibleIndexesAndCountFollowTheMeasuresFlags)
{
    MC->GetMeasure(0)->SetVisible(false);
    EXPECT_EQ(MC->GetVisibleIndex(0), -1);
    // With A hidden, C is the second visible measure, so its visible index is 1, not 2.
    EXPECT_EQ(MC->GetVisibleIndex(2), 1);
    EXPECT_EQ(MC->GetVisibleMeasures(1), MC->GetMeasure(2));
    EXPECT_EQ(MC->GetVisibleMeasures(2), nullptr);
    // Deleting a hidden measure leaves the visible count alone; adding a hidden one too.
    MC->DeleteMeasure(0);
    EXPECT_EQ(MC->VisibleCount(), 2);
    auto *hidden = new TtvxMeasureField(MC->MeasureFields(), F("Year"), "D", "D", af_Max);
    hidden->SetVisible(false);
    MC->AddMeasure(hidden);
    EXPECT_EQ(MC->VisibleCount(), 2);
    // After the deletion B and C are shown and D is hidden; inverting leaves only D shown.
    MC->InverseVisible();
    EXPECT_EQ(MC->VisibleCount(), 1);
    MC->SetAllVisible();
    EXPECT_EQ(MC->VisibleCount(), 3);
    MC->DeleteMeasure(7); // out of range: nothing
    EXPECT_EQ(MC->Count(), 3);
}

TEST_F(MeasuresOnTwelve, SettersAskForARecomputationAsTheyShould)
{
    TtvxMeasureField *m = MC->GetMeasure(1);
    size_t alerts = Log.Entries.size();
    // B is already a count, so setting it again raises no alert.
    m->SetAgrFunc(af_Count); // unchanged: nothing
    EXPECT_EQ(Log.Entries.size(), alerts);
    m->SetScriptFunction(m->ScriptFunction()); // unchanged, but the script may have changed
    ASSERT_EQ(Log.Entries.size(), alerts + 1);
    EXPECT_TRUE(Log.Entries.back().Changes.Contains(chs_CapMeasures));
    // A width equal to the default is kept as 0 on the measure, while the caption width keeps the
    // value it was given.
    m->SetWidth(qint16(Slice.DefaultColWidth()));
    EXPECT_EQ(m->Width(), 0);
    MC->SetCaptionWidth(qint16(Slice.DefaultColWidth()));
    EXPECT_EQ(MC->CaptionWidth(), Slice.DefaultColWidth());
    EXPECT_EQ(m->GetTotalPositionByLevel(true, 0), m->DefaultTotalPosition());
}

TEST_F(MeasuresOnTwelve, DistinctAggregatesOverTheRows)
{
    // North: records 0, 3, 5, 8, 10 with products Apple, Plum, Pear, Apple, Kiwi.
    const TtvxAxisContainer *y = Slice.YAxisContainer();
    int north = -1;
    for (int r = 0; r < Slice.RowCount(); ++r)
        if (AxisCellPath(y, r).startsWith("North"))
            north = r;
    ASSERT_GE(north, 0);
    qint16 b, s;
    qint32 bi, si;
    ASSERT_TRUE(Slice.ColRowToDataCellPos(0, north, b, s, bi, si));
    EXPECT_EQ(Slice.GetMeasureValueBS(b, s, bi, si, 0, -1, -1), Variant(4));
    EXPECT_EQ(Slice.GetMeasureValueBS(b, s, bi, si, 1, -1, -1), Variant(5));
    // The list keeps the order of first appearance and drops the second Apple, record 8.
    EXPECT_EQ(Slice.GetMeasureValueBS(b, s, bi, si, 2, -1, -1).AsString(), QStringLiteral("Apple, Plum, Pear, Kiwi"));
}

TEST_F(MeasuresOnTwelve, DeletingAMeasureKeepsTheOthersReadableUntilTheNextBuild)
{
    Slice.BeginUpdate();
    MC->DeleteMeasure(0);
    Variant v;
    // Inside the update the old cells remain; index 0 now means the former B, and 12 is the count
    // of all records.
    EXPECT_TRUE(MC->Cells().GetCell(-1, -1, 0, 0, 0, v)); // the former measure 1: the record count
    EXPECT_EQ(v, Variant(12));
    Slice.EndUpdate();
    EXPECT_EQ(MC->SaveCountMeasures(), 2);
}

} // namespace
