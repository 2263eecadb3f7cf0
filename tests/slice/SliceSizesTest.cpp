#include "TwelveSalesSlice.h"

#include "slice/tvxHeaders.h"

#include <gtest/gtest.h>

#include <functional>

namespace {
// Columns: Region, Product, then the measures (a count and a second count); rows: Year.
struct SizesOnTwelve : TTwelveSalesSlice {
    TAlertLog Log;
    void SetUp() override
    {
        Slice.BeginUpdate();
        X()->InsertFieldAtPos(F("Region"), 0);
        X()->InsertFieldAtPos(F("Product"), 1);
        Y()->InsertFieldAtPos(F("Year"), 0);
        MC->AddMeasure(F("Year"), "Records", af_Count);
        MC->AddMeasure(F("Product"), "Products", af_Count);
        X()->AddMeasuresField();
        Slice.EndUpdate();
        Log.Attach(Slice);
    }
};
} // namespace

TEST_F(SizesOnTwelve, OneWidthForEveryColumnAndTheDefaultClearsThem)
{
    const qint16 def = qint16(Slice.DefaultColWidth());
    Slice.SetColWidth(1, 150);
    EXPECT_EQ(Slice.ColWidth(1), 150);
    Log.Entries.clear();
    Slice.SetColsWidth(77);
    ASSERT_EQ(Log.Entries.size(), 1u);
    EXPECT_TRUE(Log.Entries[0].Changes.Contains(chs_ColWidth));
    EXPECT_EQ(RegionBits(Log.Entries[0].Regions), 2u | 8u);
    for (int c = 0; c < Slice.ColCount(); ++c)
        ASSERT_EQ(Slice.GetColWidth(c), 77) << c;
    // A measure's own width no longer shows through: every cell holds a size of its own.
    Slice.MeasuresContainer()->GetMeasure(0)->SetWidth(90);
    EXPECT_EQ(Slice.GetColWidth(0), 77);
    // The slice's default stores nothing, so the measure's width and the default come back.
    Slice.SetColsWidth(def);
    EXPECT_EQ(Slice.GetColWidth(0), 90);
    EXPECT_EQ(Slice.GetColWidth(1), def);
}

TEST_F(SizesOnTwelve, RowHeightsOneByOneAndAllAtOnce)
{
    const qint16 def = qint16(Slice.DefaultRowHeight());
    Slice.SetRowHeight(2, 40);
    EXPECT_EQ(Slice.RowHeight(2), 40);
    EXPECT_EQ(Slice.GetRowHeight(1), def);
    // An index outside the rows reads the default and stores nothing.
    EXPECT_EQ(Slice.GetRowHeight(Slice.RowCount()), def);
    Slice.SetRowHeight(-1, 55);
    Slice.SetRowsHeight(0);
    for (int r = 0; r < Slice.RowCount(); ++r)
        EXPECT_EQ(Slice.GetRowHeight(r), def) << r;
    // Setting the default stores 0: a later default change reaches the row.
    Slice.SetRowHeight(2, def);
    Slice.SetDefaultRowHeight(25);
    EXPECT_EQ(Slice.GetRowHeight(2), 25);
}

TEST_F(SizesOnTwelve, VisibleLevelsMapPastLevelsWithNothingShown)
{
    // Every Region node collapsed: the Product level shows nothing, so the measures are the second
    // visible level although their real level is 2.
    X()->SetVisibleLevelCollapsed(0, true);
    EXPECT_TRUE(F("Region")->Collapsed());
    EXPECT_TRUE(X()->GetVisibleLevelCollapsed(0));
    ASSERT_EQ(X()->MeasuresLevel(), 2);
    ASSERT_EQ(X()->VisibleLevelCount(), 2);
    ASSERT_EQ(X()->MeasuresLevelVisibleIndex(), 1);

    X()->SetVisibleLevelSize(1, 27);
    EXPECT_EQ(Slice.MeasuresContainer()->Height(), 27);
    EXPECT_EQ(X()->GetVisibleLevelSize(1), 27);
    EXPECT_EQ(X()->GetLevelSize(2), 27);
    X()->SetVisibleLevelSize(0, 31);
    EXPECT_EQ(F("Region")->Height(), 31);
    // A visible level that does not exist reads the default and changes nothing.
    EXPECT_EQ(X()->GetVisibleLevelSize(5), Slice.DefaultRowHeight());
    X()->SetVisibleLevelSize(5, 44);
    EXPECT_EQ(F("Product")->Height(), 0);

    // The measures header keeps its own flag.
    EXPECT_FALSE(X()->GetVisibleLevelCollapsed(1));
    X()->SetVisibleLevelCollapsed(1, true);
    EXPECT_TRUE(Slice.MeasuresContainer()->Collapsed());
    EXPECT_TRUE(X()->GetVisibleLevelCollapsed(1));

    X()->SetVisibleLevelCollapsed(0, false);
    EXPECT_FALSE(F("Region")->Collapsed());
    EXPECT_EQ(X()->VisibleLevelCount(), 3);
    const QString columns = AxisVisibleLines(X()).join('\n');
    EXPECT_TRUE(columns.contains("North | Apple")) << columns.toStdString();
}

TEST_F(SizesOnTwelve, RowLevelWidthsByVisibleLevel)
{
    TtvxAxisContainer *y = Slice.YAxisContainer();
    EXPECT_EQ(y->GetVisibleLevelSize(0), Slice.DefaultColWidth());
    y->SetVisibleLevelSize(0, 140);
    EXPECT_EQ(F("Year")->Width(), 140);
    EXPECT_EQ(y->GetVisibleLevelSize(0), 140);
}

// A slice field's header sizes: the default is stored as 0, and only a stored change is sent.
// Showing every value rebuilds the axis the field stands on, and nothing on the page.
TEST_F(SizesOnTwelve, SliceFieldWritersSendTheirKindOnlyOnAChange)
{
    Slice.PageContainer()->AddFilterField(F("Year"), QString(), QString()); // off the rows
    const qint16 w = qint16(Slice.DefaultColWidth()), h = qint16(Slice.DefaultRowHeight());
    struct Case {
        const char *Step;
        std::function<void(TtvxSliceField *)> Set;
        const char *Field;
        std::vector<TtvxChangesInSlice> Sent;
    };
    const Case cases[] = {
        {"height default", [h](TtvxSliceField *f) { f->SetHeight(h); }, "Region", {}},
        {"height 30", [](TtvxSliceField *f) { f->SetHeight(30); }, "Region", {{chs_XHeight}}},
        {"height 30 again", [](TtvxSliceField *f) { f->SetHeight(30); }, "Region", {}},
        {"height default", [h](TtvxSliceField *f) { f->SetHeight(h); }, "Region", {{chs_XHeight}}},
        {"sub-group height", [](TtvxSliceField *f) { f->SetHeightSubGroup(20); }, "Product", {{chs_XHeight}}},
        {"width 60", [](TtvxSliceField *f) { f->SetWidth(60); }, "Region", {{chs_YWidth}}},
        {"width default", [w](TtvxSliceField *f) { f->SetWidth(w); }, "Region", {{chs_YWidth}}},
        {"sub-group width default", [w](TtvxSliceField *f) { f->SetWidthSubGroup(w); }, "Product", {}},
        {"all values on the columns", [](TtvxSliceField *f) { f->SetShowAllValues(true); }, "Product",
         {{chs_CapXAxis}}},
        {"all values on the page", [](TtvxSliceField *f) { f->SetShowAllValues(true); }, "Year", {}},
        {"popup width", [](TtvxSliceField *f) { f->SetPopupWidth(200); }, "Region", {}},
    };
    for (const Case &c : cases) {
        Log.Entries.clear();
        c.Set(F(c.Field));
        std::vector<TtvxChangesInSlice> sent;
        for (const auto &e : Log.Entries)
            sent.push_back(e.Changes);
        EXPECT_EQ(sent, c.Sent) << c.Step;
    }
    EXPECT_EQ(F("Region")->Height(), 0);
    EXPECT_EQ(F("Region")->Width(), 0);
    EXPECT_TRUE(F("Year")->ShowAllValues());
    EXPECT_EQ(F("Region")->PopupWidth(), 200);
}
