/*
 * Binds a TtvxFilterManager to the ten-record test cube and checks how excluding field values
 * changes the manager's state. That state covers the rejection bitmap, the maps between absolute
 * and good record indexes, the sequence of change alerts, value availability, XML saving and
 * loading, and the rebuild after a date field's parts change. Most tests build a Watched fixture,
 * exclude values through Field(i)->SetFilter(value, false), and read both index maps through
 * goodMap and absMap.
 */
#include "engine/tvxFilters.h"

#include "CubeTestCubes.h"
#include "engine/tvxError.h"
#include "engine/tvxXml.h"
#include "platform/rtl/DateTime.h"

#include <gtest/gtest.h>

namespace {

// Fixture that owns the cube and the manager and records the FiltersChangeType of each alert the
// manager raises.
struct Watched {
    std::unique_ptr<TestCube> T = tenRecords();
    std::unique_ptr<TtvxFilterManager> FM = std::make_unique<TtvxFilterManager>();
    std::vector<TtvxFiltersChangeType> Alerts;

    Watched()
    {
        // The handler is attached only after SetCube, so Alerts holds only alerts raised by later
        // calls.
        FM->SetCube(T->Cube.get());
        FM->OnChanged = [this](TObject *, TtvxChangeAlert *a) {
            // The cast assumes that every alert passed to OnChanged is a TtvxFiltersChangeAlert.
            Alerts.push_back(static_cast<TtvxFiltersChangeAlert *>(a)->FiltersChangeType());
        };
    }
    // Value filter of the i-th cube field under the UV filter; the tests' own comments call
    // Field(0) K and Field(1) G.
    TtvxCubeFieldFilter *Field(int i) const { return FM->UVFilter()->CubeFieldFilters()->Items(i); }
};

// Good index of each of the ten absolute records, with -1 for a rejected record.
std::vector<int> goodMap(const TtvxFilterManager &fm)
{
    std::vector<int> v;
    for (int r = 0; r < 10; ++r)
        v.push_back(fm.GetGoodIndex(r));
    return v;
}

// The inverse map: the absolute record behind each good index, so its length equals GoodRecCount.
std::vector<int> absMap(const TtvxFilterManager &fm)
{
    std::vector<int> v;
    for (int g = 0; g < fm.GoodRecCount(); ++g)
        v.push_back(fm.GetAbsIndex(g));
    return v;
}

} // namespace

TEST(FilterManagerTest, TwoRejectedRecordsGiveBitmapAndBothMaps)
{
    Watched w;
    ASSERT_TRUE(w.T->Cube->Active());
    ASSERT_EQ(w.FM->RecCount(), 10);
    w.Field(0)->SetFilter(2, false);
    w.Field(0)->SetFilter(5, false);
    // Ten records need two bitmap bytes, since ceil(10 / 8) = 2.
    ASSERT_EQ(w.FM->FilterArray().size(), 2u);
    // Rejected records 2 and 5 set bits 2 and 5, so 4 + 32 = 0x24.
    EXPECT_EQ(w.FM->FilterArray()[0], 0x24);
    // A good index counts the passing records before it: record 3 gets 2 because only records 0
    // and 1 pass ahead of it.
    EXPECT_EQ(goodMap(*w.FM), (std::vector<int>{0, 1, -1, 2, 3, -1, 4, 5, 6, 7}));
    EXPECT_EQ(absMap(*w.FM), (std::vector<int>{0, 1, 3, 4, 6, 7, 8, 9}));
    EXPECT_EQ(w.FM->GoodRecCount(), 8);
    // Indexes past either range give -1 instead of failing.
    EXPECT_EQ(w.FM->GetGoodIndex(10), -1);
    EXPECT_EQ(w.FM->GetAbsIndex(8), -1);
    // GetRecFilter returns true for a rejected record.
    EXPECT_TRUE(w.FM->GetRecFilter(5));
    EXPECT_FALSE(w.FM->GetRecFilter(4));
}

TEST(FilterManagerTest, NothingExcludedKeepsNoMaps)
{
    Watched w;
    // With nothing excluded, no bitmap is kept and both lookups return the index unchanged.
    EXPECT_TRUE(w.FM->FilterArray().empty());
    EXPECT_EQ(w.FM->GetGoodIndex(7), 7);
    EXPECT_EQ(w.FM->GetAbsIndex(7), 7);
    for (int r = 0; r < 10; ++r)
        EXPECT_FALSE(w.FM->GetRecFilter(r));
}

TEST(FilterManagerTest, AllRejected)
{
    Watched w;
    // Rejecting every value of one field leaves no good records, so every lookup gives -1.
    w.Field(1)->SetNoneFilter();
    EXPECT_EQ(w.FM->GoodRecCount(), 0);
    for (int r = 0; r < 10; ++r)
        EXPECT_EQ(w.FM->GetGoodIndex(r), -1);
    EXPECT_EQ(w.FM->GetAbsIndex(0), -1);
}

TEST(FilterManagerTest, ThreeExclusionsInOneBracketGiveOneAlert)
{
    Watched w;
    int starts = 0, stops = 0;
    w.FM->OnStartChange = [&](TObject *) { ++starts; };
    w.FM->OnStopChange = [&](TObject *) { ++stops; };
    w.Alerts.clear();
    // Three exclusions inside one StartChange/EndChange bracket give a single fcht_EnabledItems
    // alert and one start and one stop event, leaving 10 - 3 = 7 records.
    w.FM->StartChange();
    w.Field(0)->SetFilter(1, false);
    w.Field(0)->SetFilter(3, false);
    w.Field(0)->SetFilter(4, false);
    w.FM->EndChange({});
    EXPECT_EQ(w.Alerts, (std::vector<TtvxFiltersChangeType>{fcht_EnabledItems}));
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(w.FM->GoodRecCount(), 7);
}

TEST(FilterManagerTest, InactiveFilterDefersExclusion)
{
    Watched w;
    // While filter 0 is inactive, an exclusion is reported as fcht_DisabledItems and rejects
    // nothing. Reactivating it sends fcht_All and applies the exclusion, leaving 9.
    w.FM->SetActiveFilter(0, false);
    w.Alerts.clear();
    w.Field(0)->SetFilter(0, false);
    EXPECT_EQ(w.Alerts, (std::vector<TtvxFiltersChangeType>{fcht_DisabledItems}));
    EXPECT_EQ(w.FM->GoodRecCount(), 10);
    w.FM->SetActiveFilter(0, true);
    EXPECT_EQ(w.Alerts.back(), fcht_All);
    EXPECT_EQ(w.FM->GoodRecCount(), 9);
}

TEST(FilterManagerTest, CancelledFieldEditSendsNothing)
{
    Watched w;
    w.Alerts.clear();
    TtvxCubeFieldFilter *f = w.Field(0);
    f->BeginUpdateField();
    f->SetFilter(1, false);
    f->SetFilter(2, false);
    f->SetFilter(3, false);
    // A second BeginUpdateField during an open edit throws. RollBackField then drops all three
    // pending exclusions without sending any alert.
    EXPECT_THROW(f->BeginUpdateField(), EtvError);
    f->RollBackField();
    EXPECT_TRUE(w.Alerts.empty());
    EXPECT_EQ(f->FilteredValuesCount(), 0);
    EXPECT_FALSE(w.FM->UVFilter()->HasFilteredValues());
}

TEST(FilterManagerTest, EventFilterNamesAreUniqueAndMakeThePassRun)
{
    Watched w;
    // The first event filter gets index 1. The cases expect a name that differs only in case, or
    // the name "#uvfilter", to be refused with -1.
    EXPECT_EQ(w.FM->CreateEventFilter(QStringLiteral("Mine"), QStringLiteral("c")), 1);
    EXPECT_EQ(w.FM->CreateEventFilter(QStringLiteral("MINE"), QStringLiteral("c")), -1);
    EXPECT_EQ(w.FM->CreateEventFilter(QStringLiteral("#uvfilter"), QStringLiteral("c")), -1);
    EXPECT_EQ(w.FM->GoodRecCount(), 10);
}

TEST(FilterManagerTest, AvailabilityFollowsTheOtherFields)
{
    Watched w;
    // Excluding G = 0 leaves only odd K values available; G's own values stay available.
    w.Field(1)->SetFilter(0, false);
    // With G = 0 excluded, only odd K values remain available.
    for (int k = 0; k < 10; ++k)
        EXPECT_EQ(w.Field(0)->GetAvailable(k), k % 2 == 1) << k;
    EXPECT_TRUE(w.Field(1)->GetAvailable(0));
    EXPECT_TRUE(w.Field(1)->GetAvailable(1));
    EXPECT_EQ(w.Field(0)->UVAvailableCount(), 5);
    // A second filtered field: records rejected twice mark nothing.
    w.Field(0)->SetFilter(1, false);
    w.Field(0)->SetFilter(2, false);
    EXPECT_FALSE(w.Field(0)->GetAvailable(0)); // its record is rejected by G
    EXPECT_TRUE(w.Field(0)->GetAvailable(1));  // rejected by K alone: available for K
    EXPECT_FALSE(w.Field(0)->GetAvailable(2)); // rejected by K and G: marks nothing
    EXPECT_TRUE(w.Field(1)->GetAvailable(0));  // K = 4, 6, 8 are rejected by G alone
    EXPECT_TRUE(w.Field(1)->GetAvailable(1));  // K = 3, 5, 7, 9 pass
}

TEST(FilterManagerTest, SwitchingAvailabilityOffAndOnSendsNoAlert)
{
    Watched w;
    w.Field(1)->SetFilter(0, false);
    w.Alerts.clear();
    // Turning availability support off makes every value read as available, and turning it back on
    // restores the earlier answer; neither switch sends an alert.
    w.FM->SetOnlyAvailableSupport(false);
    EXPECT_TRUE(w.Field(0)->GetAvailable(0));
    w.FM->SetOnlyAvailableSupport(true);
    EXPECT_FALSE(w.Field(0)->GetAvailable(0));
    EXPECT_TRUE(w.Alerts.empty());
}

TEST(FilterManagerTest, FiltersXmlRoundTripAndRefusals)
{
    Watched w;
    TtvxXMLDocument empty;
    // A manager with no exclusions saves a "filters" root that has no children.
    w.FM->SaveToXML(empty);
    EXPECT_EQ(empty.Root()->Name(), QStringLiteral("filters"));
    EXPECT_EQ(empty.Root()->Count(), 0);

    w.Field(0)->SetFilter(2, false);
    w.Field(0)->SetFilter(5, false);
    // Whichever way enabled values are stored, loading the saved document must give the same good
    // map.
    for (bool enabled : {false, true}) {
        w.FM->SetStoreEnabledValues(enabled);
        TtvxXMLDocument doc;
        w.FM->SaveToXML(doc);
        Watched other;
        ASSERT_TRUE(other.FM->LoadFromXML(doc));
        EXPECT_EQ(goodMap(*other.FM), goodMap(*w.FM)) << enabled;
    }

    TtvxXMLDocument doc;
    w.FM->SaveToXML(doc);
    Watched other;
    // Excluding G = 0 leaves five good records, which the refused loads below must keep.
    other.Field(1)->SetFilter(0, false);
    // The loader checks the root name with case, and it also refuses a document whose version
    // attribute is 1.
    doc.Root()->SetName(QStringLiteral("Filters"));
    EXPECT_FALSE(other.FM->LoadFromXML(doc));
    doc.Root()->SetName(QStringLiteral("filters"));
    doc.Root()->SetIntProp(QStringLiteral("version"), 1);
    EXPECT_FALSE(other.FM->LoadFromXML(doc));
    EXPECT_EQ(other.FM->GoodRecCount(), 5); // untouched
}

TEST(FilterManagerTest, ChangedDatePartsRebuildTheSubFilters)
{
    // Months 1 to 6 fall in year 2020 + m % 2, so the years alternate 2021, 2020, ...; three
    // records are in 2020 and one is in January.
    auto t = std::make_unique<TestCube>();
    t->Data->AddField(QStringLiteral("D"), ftDate);
    for (int m = 1; m <= 6; ++m)
        t->Data->AppendRecord({Variant::FromDateTime(EncodeDate(2020 + m % 2, m, 1))});
    // Year and month parts give the date field two sub-filters.
    t->Source->SetDefaultDateSplitPaths({odt_Year, odt_Month});
    t->Open();
    ASSERT_TRUE(t->Cube->Active());
    TtvxFilterManager fm;
    fm.SetCube(t->Cube.get());
    TtvxCubeFieldFilter *d = fm.UVFilter()->CubeFieldFilters()->Items(0);
    ASSERT_EQ(d->CubeFieldFilters()->Count(), 2);
    TtvxCubeFieldFilter *month = d->CubeFieldFilters()->Items(1);
    month->SetFilter(0, false); // January
    EXPECT_EQ(fm.GoodRecCount(), 5);
    std::vector<TtvxFiltersChangeType> alerts;
    fm.OnChanged = [&](TObject *, TtvxChangeAlert *a) {
        alerts.push_back(static_cast<TtvxFiltersChangeAlert *>(a)->FiltersChangeType());
    };
    // Dropping the month part frees its field: the filters must not keep it.
    t->Cube->SetDatePaths(0, {odt_Year});
    ASSERT_EQ(d->CubeFieldFilters()->Count(), 1);
    EXPECT_EQ(d->CubeFieldFilters()->Items(0)->Field(), d->Field()->Fields()->Items(0));
    EXPECT_FALSE(fm.UVFilter()->HasFilteredValues());
    EXPECT_EQ(fm.GoodRecCount(), 6);
    EXPECT_EQ(alerts, (std::vector<TtvxFiltersChangeType>{fcht_EnabledItems}));
    d->CubeFieldFilters()->Items(0)->SetFilter(0, false); // 2020
    // Excluding 2020 rejects months 2, 4 and 6, leaving 3.
    EXPECT_EQ(fm.GoodRecCount(), 3);
}
