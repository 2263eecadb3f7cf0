/*
 * Tests TtvxChartsManager through a slice: its charts are the slice's listeners that implement
 * ItvxChart, in the order they were added, and SaveToXML and LoadFromXML write and restore each
 * chart's setting. The fixture registers a grid that is a listener but not a chart, and owns its
 * fake charts. It installs an OnNeedChart handler that records the number asked for and adds blank
 * charts until the manager holds that many. Loading calls the handler when the layout holds more
 * charts than exist.
 */
#include "slice/tvxSlice.h"

#include "engine/tvxXml.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {
// A chart as the views make one: a listener of the slice that keeps one setting.
class TFakeChart : public TComponent, public ItvxListener, public ItvxChart {
public:
    explicit TFakeChart(QString ASetting = {}) : TComponent(nullptr), Setting(std::move(ASetting)) {}
    bool ExecuteAction(TtvxAction *) override { return true; }
    // Setting is the only state a fake chart saves and restores, under the "setting" property.
    void SaveToXMLItem(TtvxXMLItem *AItem) override { AItem->SetProp(QStringLiteral("setting"), Setting); }
    void LoadFromXMLItem(TtvxXMLItem *AItem) override { Setting = AItem->GetProp(QStringLiteral("setting")); }
    QString Setting;
};

// Any other listener.
class TFakeGrid : public TComponent, public ItvxListener {
public:
    TFakeGrid() : TComponent(nullptr) {}
    bool ExecuteAction(TtvxAction *) override { return true; }
};

struct ChartsOfASlice : ::testing::Test {
    TtvxSlice Slice;
    TFakeGrid Grid;
    std::vector<std::unique_ptr<TFakeChart>> Charts;
    std::vector<int> Asked;
    void SetUp() override
    {
        Slice.ListnersManager()->AddListner(&Grid);
        Slice.ChartsManager()->OnNeedChart = [this](TObject *, int AIndex) {
            Asked.push_back(AIndex);
            // AIndex is the number of charts the load needs; the loop adds blank charts only until
            // Count() reaches it, so no chart is added twice.
            while (Manager()->Count() < AIndex)
                Listen(QString());
        };
    }
    void TearDown() override
    {
        DropCharts();
        Slice.ListnersManager()->RemoveListner(&Grid);
    }
    void DropCharts()
    {
        // Each chart leaves the listeners before its unique_ptr is released.
        for (auto &c : Charts)
            Slice.ListnersManager()->RemoveListner(c.get());
        Charts.clear();
    }
    TtvxChartsManager *Manager() { return Slice.ChartsManager(); }
    TFakeChart *Listen(const QString &ASetting)
    {
        Charts.push_back(std::make_unique<TFakeChart>(ASetting));
        Slice.ListnersManager()->AddListner(Charts.back().get());
        return Charts.back().get();
    }
};
} // namespace

TEST_F(ChartsOfASlice, TheChartsAreTheListenersThatAreCharts)
{
    EXPECT_EQ(Manager()->Count(), 0);
    EXPECT_EQ(Manager()->GetChart(0), nullptr);
    TFakeChart *a = Listen("a");
    TFakeChart *b = Listen("b");
    // The grid from SetUp is not counted, so two charts give Count 2, and indexes outside 0..1
    // give nullptr.
    EXPECT_EQ(Manager()->Count(), 2);
    EXPECT_EQ(Manager()->GetChart(0), a);
    EXPECT_EQ(Manager()->GetChart(1), b);
    EXPECT_EQ(Manager()->GetChart(2), nullptr);
    EXPECT_EQ(Manager()->GetChart(-1), nullptr);
}

TEST_F(ChartsOfASlice, SavedChartsComeBackAndMissingOnesAreAskedFor)
{
    Listen("bars");
    Listen("pie");
    TtvxXMLItem saved;
    Manager()->SaveToXML(&saved);
    EXPECT_EQ(saved.Name(), "charts");
    EXPECT_EQ(saved.GetIntProp("version"), 2);
    EXPECT_FALSE(saved.GetProp("timestamp").isEmpty());
    ASSERT_EQ(saved.Count(), 2);
    EXPECT_EQ(saved.Items(0)->Name(), "chart");

    DropCharts();
    Listen("old");
    Manager()->LoadFromXML(&saved);
    // One chart exists and two are saved, so the handler is asked once, for 2, and the existing
    // chart takes the first saved setting.
    EXPECT_EQ(Asked, (std::vector<int>{2}));
    ASSERT_EQ(Manager()->Count(), 2);
    EXPECT_EQ(Charts[0]->Setting, "bars");
    EXPECT_EQ(Charts[1]->Setting, "pie");

    // Another element name is not read.
    saved.SetName("chartz");
    // Clearing the setting shows whether the renamed element was read at all.
    Charts[0]->Setting.clear();
    Manager()->LoadFromXML(&saved);
    EXPECT_TRUE(Charts[0]->Setting.isEmpty());
}

TEST_F(ChartsOfASlice, OlderLayoutsGiveEachChartElementToTheNextChart)
{
    TtvxXMLItem old;
    old.SetName("charts");
    old.Add("chart1")->SetProp("setting", "first");
    old.Add("legend")->SetProp("setting", "skipped");
    old.Add("chart2")->SetProp("setting", "second");
    Manager()->LoadFromXML(&old);
    // Elements fill the charts in turn with the "legend" element skipped, and each missing chart
    // prompts the handler, first with 1 and then with 2.
    EXPECT_EQ(Asked, (std::vector<int>{1, 2}));
    ASSERT_EQ(Charts.size(), 2u);
    EXPECT_EQ(Charts[0]->Setting, "first");
    EXPECT_EQ(Charts[1]->Setting, "second");

    // Without a handler that makes charts the reading stops at the first chart that is missing.
    DropCharts();
    Asked.clear();
    Manager()->OnNeedChart = nullptr;
    Listen("");
    Manager()->LoadFromXML(&old);
    EXPECT_EQ(Charts[0]->Setting, "first");
    // The one existing chart takes "first"; with no handler, chart2 finds no chart and none is
    // added.
    EXPECT_EQ(Manager()->Count(), 1);
}
