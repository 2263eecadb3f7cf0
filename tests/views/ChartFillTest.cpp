/*
 * Tests how a chart bound to a slice turns axis members and measures into series and points, and
 * how its settings, listeners and links to slice and cube behave. Most tests use the ChartOnSlice
 * fixture: Layout places row, column and measure fields on the slice, the chart refills from it,
 * and the test reads series, points, labels and titles back. PointProbe re-declares the point
 * adder as public so values a cube would not give, such as text, can be fed in directly. Other
 * tests check how update brackets, freezing and activation gate the refills, and that the chart
 * leaves every listener list when its slice goes.
 */
#include "ChartTestSupport.h"

#include "engine/tvxRes.h"
#include "platform/chart/ChartLayout.h"
#include "platform/widgets/Menus.h"

#include <QTest>

namespace {
// A chart whose point adder the tests call with values no cube gives.
struct PointProbe : TtvxChart {
    using TtvxChart::AddChartPoints;
};
} // namespace

TEST_F(ChartOnSlice, TwoMeasuresGiveTwoBarSeriesTitledByTheMeasures)
{
    Layout({"Region"}, {"Year"}, {"Amount", "Units"});
    ASSERT_EQ(Chart.SeriesCount(), 2);
    EXPECT_EQ(Chart.Series(0)->ClassName(), "TBarSeries");
    EXPECT_EQ(Chart.Series(0)->Title(), "Amount");
    EXPECT_EQ(Chart.Series(1)->Title(), "Units");
    // Each series carries its zero-based index as text in Identifier, so the second measure's
    // series holds "1".
    EXPECT_EQ(Chart.Series(1)->Identifier, "1");
    EXPECT_EQ(Chart.Series(0)->Style, TSeriesStyle(tssDenyClone | tssHideDataSource | tssIsPersistent));
    // Categories follow the Region members in axis order, so point 0 of the Amount series is
    // Norte's amount (175) and point 2 of the Units series is Sur's units (9).
    EXPECT_EQ(Labels(0), (QStringList{"Norte", "Oeste", "Sur"}));
    EXPECT_EQ(Chart.Series(0)->Point(0).Y, 175);
    EXPECT_EQ(Chart.Series(1)->Point(2).Y, 9);
    // The default by-axis-and-measures arrangement writes no chart title.
    EXPECT_TRUE(Chart.Title().Text().isEmpty());
}

TEST_F(ChartOnSlice, TwoCategoryLevelsAreJoinedByAComma)
{
    Layout({"Year", "Month"}, {}, {"Units"});
    Chart.SetCategoriesFieldCount(2);
    // With two category fields, each label joins a Year member and a Month member with ", ", and
    // the labels follow the tree depth first.
    EXPECT_EQ(Labels(0), (QStringList{"2023, Enero", "2023, Febrero", "2024, Enero", "2024, Febrero"}));
}

TEST_F(ChartOnSlice, NumericCategoriesFallBackToTextForTheRestOfTheFill)
{
    Layout({"Size"}, {}, {"Units"});
    Chart.SetBaseAxisDataType(adtNumeric);
    TChartSeries *s = Chart.Series(0);
    ASSERT_EQ(s->Count(), 3);
    // Sizes 10 and 20 read as numbers and give their own X values; the third member does not read
    // as a number, so from that point on the fill places points by position and labels them with
    // the member text.
    EXPECT_EQ(s->Point(0).X, 10);
    EXPECT_EQ(s->Point(1).X, 20);
    EXPECT_EQ(s->Point(2).X, 2); // the next position, labelled
    EXPECT_EQ(s->Point(2).Label, "abc");
    // After that fall-back, the chart reports string categories for the fill that is done.
    EXPECT_EQ(Chart.RealBaseAxisDataType(), adtString);
    // A refill tries numeric categories again, so Size 20 is again placed at X 20 rather than at
    // its index.
    Chart.UpdateChart(); // the next fill starts numeric again
    EXPECT_EQ(Chart.Series(0)->Point(1).X, 20);
}

TEST_F(ChartOnSlice, DateCategoriesMarkTheSeriesDateTime)
{
    Layout({"Region"}, {}, {"Units"});
    Chart.SetBaseAxisDataType(adtDateTime);
    // The DateTime flag goes on the value list of the category axis: X for vertical bars, and Y
    // once horizontal bars swap the axes.
    EXPECT_TRUE(Chart.Series(0)->XValues.DateTime);
    EXPECT_FALSE(Chart.Series(0)->YValues.DateTime);
    Chart.SettvSeriesType(stTHorizBarSeries);
    EXPECT_FALSE(Chart.Series(0)->XValues.DateTime);
    EXPECT_TRUE(Chart.Series(0)->YValues.DateTime);
}

TEST_F(ChartOnSlice, AMissingValueIsZeroUnlessNullPointsAreKept)
{
    // Oeste sold nothing in 2023.
    Layout({"Region"}, {"Year"}, {"Units"});
    // By axis and axis, each Year member becomes a series (2023 first) and each Region member
    // becomes a point, so Oeste is point 1 of the 2023 series.
    Chart.SetTypeChartData(tcd_ByAxisAxis);
    ASSERT_EQ(Chart.SeriesCount(), 2);
    EXPECT_EQ(Chart.Series(0)->Title(), "2023");
    const TChartPoint &zero = Chart.Series(0)->Point(1);
    EXPECT_EQ(zero.Label, "Oeste");
    EXPECT_FALSE(zero.Null);
    EXPECT_EQ(zero.Y, 0);
    Chart.SetSkipNullPoints(true);
    EXPECT_TRUE(Chart.Series(0)->Point(1).Null);
    // With numeric categories a missing value stays a 0 point.
    Chart.SetBaseAxisDataType(adtNumeric);
    Slice.BeginUpdate();
    Slice.RemoveSliceFieldFromContainers(F("Region"));
    Slice.YAxisContainer()->InsertFieldAtPos(F("Size"), 0);
    Slice.EndUpdate();
    // 2024 sold nothing of size 20.
    const TChartPoint &numeric = Chart.Series(1)->Point(1);
    EXPECT_FALSE(numeric.Null);
    EXPECT_EQ(numeric.X, 20);
    EXPECT_EQ(numeric.Y, 0);
}

TEST(ChartPoints, TextValuesAreDrawnAsZero)
{
    PointProbe chart;
    // The slice is null, so only the given captions and values make the chart: by axis and
    // measures, each measure caption (A, B) gives a series and the axis caption Norte gives a
    // point. The text value becomes a non-null point with Y 0, and 2.5 is kept as it is.
    chart.AddChartPoints(nullptr, tcd_ByAxisMeasures, {QStringLiteral("Norte")}, {QStringLiteral("A"), QStringLiteral("B")},
                         {Variant(QStringLiteral("texto")), Variant(2.5)}, -1);
    ASSERT_EQ(chart.SeriesCount(), 2);
    EXPECT_EQ(chart.Series(0)->Point(0).Y, 0);
    EXPECT_FALSE(chart.Series(0)->Point(0).Null);
    EXPECT_EQ(chart.Series(1)->Point(0).Y, 2.5);
    // By measures: one series per call, a point per measure caption.
    PointProbe byMeasures;
    byMeasures.AddChartPoints(nullptr, tcd_ByMeasuresAxis, {QStringLiteral("A"), QStringLiteral("B")},
                              {QStringLiteral("Norte"), QStringLiteral("2023")}, {Variant(1), Variant(2)}, -1);
    ASSERT_EQ(byMeasures.SeriesCount(), 1);
    EXPECT_EQ(byMeasures.Series(0)->Title(), "Norte, 2023");
    EXPECT_EQ(byMeasures.Series(0)->Point(1).Label, "B");
}

TEST_F(ChartOnSlice, EqualAxesByAxisGiveNoSeriesAndTheWarningTitle)
{
    Layout({"Region"}, {"Year"}, {"Units"});
    Chart.BeginUpdate();
    Chart.SetTypeChartData(tcd_ByAxisAxis);
    // With the series axis set to the rows, both roles fall on the same axis here, so the fill
    // makes no series and puts the warning text in the title.
    Chart.SetSeriesAxis(ar_RowAxis);
    Chart.EndUpdate();
    EXPECT_EQ(Chart.SeriesCount(), 0);
    EXPECT_EQ(Chart.Title().Text(), QStringList{"Propiedades del gráfico incorrectas"});
}

TEST_F(ChartOnSlice, ByAxisTitleNamesTheVisibleMeasureDrawn)
{
    Layout({"Region"}, {"Year"}, {"Amount", "Units"});
    // When the first measure is hidden, the by-axis chart draws the next visible one, Units, and
    // takes its caption as the title.
    Slice.MeasuresContainer()->GetMeasure(0)->SetVisible(false);
    Chart.SetTypeChartData(tcd_ByAxisAxis);
    EXPECT_EQ(Chart.Title().Text(), QStringList{"Units"});
    EXPECT_EQ(Chart.Series(0)->Point(0).Y, 3); // Norte's units in 2023
}

TEST_F(ChartOnSlice, FrozenKeepsTheSeriesUntilThawed)
{
    Layout({"Region"}, {}, {"Units"});
    int changes = 0;
    Chart.OnChangeChart = [&](TtvxCustomChart *) { ++changes; };
    // Freezing fires OnChangeChart once by itself. While frozen, adding a measure leaves the
    // single old series in place, and only thawing rebuilds the chart to two series.
    Chart.SetFrozen(true);
    EXPECT_EQ(changes, 1);
    Slice.MeasuresContainer()->AddMeasure(F("Amount"), QStringLiteral("Amount"), af_Sum);
    EXPECT_EQ(Chart.SeriesCount(), 1);
    EXPECT_GT(changes, 1); // listeners still hear of it
    Chart.SetFrozen(false);
    EXPECT_EQ(Chart.SeriesCount(), 2);
}

TEST_F(ChartOnSlice, OnlyAnActiveChartWithASliceIsFilled)
{
    Layout({"Region"}, {}, {"Units"});
    // An inactive chart empties its series, and reactivating it fills them again.
    Chart.SetActive(false);
    EXPECT_EQ(Chart.SeriesCount(), 0);
    Chart.SetActive(true);
    EXPECT_EQ(Chart.SeriesCount(), 1);
    // Detaching the slice also empties the series and removes the chart from the listener lists of
    // both the slice and the cube.
    Chart.SetSlice(nullptr);
    EXPECT_EQ(Chart.SeriesCount(), 0);
    EXPECT_EQ(Slice.ListnersManager()->IndexOf(&Chart), -1);
    EXPECT_EQ(Cube.ListnersManager()->IndexOf(&Chart), -1);
}

TEST_F(ChartOnSlice, ChangesBetweenBeginAndEndUpdateRebuildOnce)
{
    Layout({"Region"}, {"Year"}, {"Units"});
    // Layout has already filled the chart, so the counter is reset to count only the fills caused
    // by the bracket below.
    Fills = 0;
    Chart.BeginUpdate();
    Chart.SetTypeChartData(tcd_ByAxisAxis);
    Chart.SetMeasureFieldIndex(0);
    Chart.SetSeriesFieldCount(1);
    EXPECT_EQ(Fills, 0);
    Chart.EndUpdate();
    EXPECT_EQ(Fills, 1);
}

TEST_F(ChartOnSlice, APieHidesTheAxesAndWalls)
{
    Layout({"Region"}, {}, {"Units"});
    // Setting the series type by enum selects the matching class, and setting the class maps back
    // to the enum; a pie hides the axes and 3D walls, and a line series shows the axes again.
    Chart.SettvSeriesType(stTPieSeries);
    EXPECT_EQ(Chart.SeriesType(), &TPieSeries::StaticClass());
    EXPECT_FALSE(Chart.AxisVisible());
    EXPECT_FALSE(Chart.View3DWalls());
    Chart.SetSeriesType(&TLineSeries::StaticClass());
    EXPECT_EQ(Chart.tvSeriesType(), stTLineSeries);
    EXPECT_TRUE(Chart.AxisVisible());
}

TEST_F(ChartOnSlice, SettingsReachTheSeriesAndAxes)
{
    Layout({"Region"}, {}, {"Units"});
    Chart.SetMarksShowStyle(ssAlways);
    Chart.SetAllSeriesMarksStyle(smsValue);
    EXPECT_TRUE(Chart.Series(0)->Marks().Visible());
    EXPECT_EQ(Chart.Series(0)->Marks().Style(), smsValue);
    Chart.SetStackType(mbStacked);
    EXPECT_EQ(static_cast<TCustomBarSeries *>(Chart.Series(0))->MultiBar(), mbStacked);
    struct Case {
        TtvxChartLogType type;
        bool left, bottom;
    } cases[] = {{ltHalfLog, true, false}, {ltFullLog, true, true}, {ltSimple, false, false}};
    for (const Case &c : cases) {
        Chart.SetLogType(c.type);
        EXPECT_EQ(Chart.LeftAxis().Logarithmic(), c.left);
        EXPECT_EQ(Chart.BottomAxis().Logarithmic(), c.bottom);
    }
    Chart.SettvSeriesType(stTLineSeries);
    Chart.SetSkipNullPoints(true);
    // For a line series, skipping null points turns the point markers on.
    EXPECT_TRUE(static_cast<TLineSeries *>(Chart.Series(0))->Pointer().Visible());
}

TEST_F(ChartOnSlice, TheSeriesClassMayBeChosenPerSeries)
{
    // The handler is set before Layout so that the fill uses it: series index 1 is switched to a
    // line series and the others keep the default bar class.
    Chart.OnGetSeriesClass = [](TtvxCustomChart *, int AIndex, const QString &, const TChartSeriesClass *&AClass) {
        if (AIndex == 1)
            AClass = &TLineSeries::StaticClass();
    };
    QStringList created;
    Chart.OnSeriesCreated = [&](TtvxCustomChart *, TChartSeries *S) { created << S->ClassName(); };
    Layout({"Region"}, {}, {"Amount", "Units"});
    // Layout may fill more than once, so only the last two created series, those of the final
    // fill, are compared.
    EXPECT_EQ(created.mid(created.size() - 2), (QStringList{"TBarSeries", "TLineSeries"}));
}

TEST_F(ChartOnSlice, AChartWhoseSliceDiesLeavesTheCube)
{
    auto other = std::make_unique<TtvxSlice>();
    other->SetCube(&Cube);
    // A chart on another slice of the fixture cube registers with that cube. Destroying that slice
    // clears the chart's slice and joined cube and takes the chart off the cube's listener list.
    Chart.SetSlice(other.get());
    ASSERT_GE(Cube.ListnersManager()->IndexOf(&Chart), 0);
    other.reset();
    EXPECT_EQ(Chart.Slice(), nullptr);
    EXPECT_EQ(Chart.JoinedCube(), nullptr);
    EXPECT_EQ(Cube.ListnersManager()->IndexOf(&Chart), -1);
}

TEST_F(ChartOnSlice, TheChartFollowsItsSliceToAnotherCube)
{
    SixSalesCube second;
    // Moving the slice to a second cube moves the chart's listener registration with it once that
    // cube opens.
    Slice.SetCube(&second.Cube);
    second.Open();
    EXPECT_EQ(Chart.JoinedCube(), &second.Cube);
    EXPECT_EQ(Cube.ListnersManager()->IndexOf(&Chart), -1);
    EXPECT_GE(second.Cube.ListnersManager()->IndexOf(&Chart), 0);
    // The fixture's Slice outlives this scope, so it must not still point at the local cube when
    // that cube is destroyed.
    Slice.SetCube(&Cube); // before the second cube goes
}

TEST_F(ChartOnSlice, ARightClickOnTheLegendOffersItsPlaces)
{
    Layout({"Region"}, {}, {"Amount", "Units"});
    Chart.show();
    QStringList shown;
    // The hook records each popup caption and marks the checked item with "*", which shows the
    // current legend place; the click lands in the centre of the first legend item as laid out.
    SetPopupHook([&](TPopupMenu *AMenu, QPoint) {
        for (int i = 0; i < AMenu->Items().Count(); ++i)
            shown << AMenu->Items().Items(i)->Caption + (AMenu->Items().Items(i)->Checked ? "*" : "");
    });
    const TChartLayout layout = LayoutChart(Chart, QRectF(Chart.rect()));
    QTest::mouseClick(&Chart, Qt::RightButton, {}, layout.LegendItems[0].Rect.center().toPoint());
    SetPopupHook(nullptr);
    EXPECT_EQ(shown, (QStringList{"Izquierda", "Derecha*", "Arriba", "Abajo"}));
    // Item 3 of the legend popup moves the legend to the bottom.
    Chart.LegendPopup()->Items().Items(3)->Click();
    EXPECT_EQ(Chart.Legend().Alignment(), laBottom);
    // Elsewhere a right click shows no menu.
    bool popped = false;
    SetPopupHook([&](TPopupMenu *, QPoint) { popped = true; });
    QTest::mouseClick(&Chart, Qt::RightButton, {}, QPoint(2, 2));
    SetPopupHook(nullptr);
    EXPECT_FALSE(popped);
}

TEST_F(ChartOnSlice, ListenersHearOfEveryRebuild)
{
    struct Probe : TComponent, ItvxListener {
        int Heard = 0;
        bool ExecuteAction(TtvxAction *A) override
        {
            // Only chart actions are counted, so other actions sent to listeners do not change
            // Heard.
            Heard += dynamic_cast<TtvxChartAction *>(A) != nullptr;
            return true;
        }
    };
    auto probe = std::make_unique<Probe>();
    Chart.AddListner(probe.get());
    Chart.AddListner(probe.get());
    Layout({"Region"}, {}, {"Units"});
    EXPECT_GE(probe->Heard, 1);
    const int before = probe->Heard;
    Chart.SetFrozen(true);
    // Freezing sends exactly one chart action to the listeners.
    EXPECT_EQ(probe->Heard, before + 1);
    probe.reset(); // a freed listener leaves the list
    EXPECT_EQ(Chart.ListnersManager()->Count(), 0);
    // The chart is thawed so that it ends the test unfrozen.
    Chart.SetFrozen(false);
}
