/*
 * Checks the series class registry, where classes are found by name in any case, created, asked
 * for ancestry, and abstract bases refuse creation. It also checks how added points take category
 * and value positions, the mark text each style yields, and how a chart colours, owns and frees
 * its series.
 */
#include "platform/chart/Chart.h"

#include <gtest/gtest.h>

TEST(SeriesClasses, AreFoundByNameInAnyCase)
{
    // FindSeriesClass answers nullptr for a name it does not know, while GetSeriesClass throws, as
    // the next test shows.
    EXPECT_EQ(FindSeriesClass(QStringLiteral("tbarseries")), &TBarSeries::StaticClass());
    EXPECT_EQ(&GetSeriesClass(QStringLiteral("TPieSeries")), &TPieSeries::StaticClass());
    for (const char *name : {"TBarSeries", "THorizBarSeries", "TLineSeries", "TAreaSeries", "TPointSeries", "TPieSeries"})
        EXPECT_EQ(GetSeriesClass(QString::fromLatin1(name)).Create()->ClassName(), QString::fromLatin1(name));
    // The bases only serve as bases.
    EXPECT_EQ(FindSeriesClass(QStringLiteral("TCustomBarSeries")), nullptr);
    // A base class is not found by name, and creating it through its class object throws
    // EAbstractError.
    EXPECT_THROW(TCustomBarSeries::StaticClass().Create(), EAbstractError);
}

TEST(SeriesClasses, AnUnknownNameRaisesClassNotFound)
{
    try {
        GetSeriesClass(QStringLiteral("TGanttSeries"));
        FAIL();
    } catch (const EClassNotFound &e) {
        EXPECT_EQ(e.Message, "Class TGanttSeries not found");
    }
}

TEST(SeriesClasses, KnowTheirAncestors)
{
    EXPECT_TRUE(THorizBarSeries::StaticClass().InheritsFrom(TCustomBarSeries::StaticClass()));
    EXPECT_TRUE(TBarSeries::StaticClass().InheritsFrom(TChartSeries::StaticClass()));
    EXPECT_FALSE(TLineSeries::StaticClass().InheritsFrom(TCustomBarSeries::StaticClass()));
    EXPECT_FALSE(TCustomBarSeries::StaticClass().InheritsFrom(TBarSeries::StaticClass()));
}

// Without an explicit category, each point takes the next index on its kind's category axis, and a
// null point still uses one. AddXY sets the category itself, here 7.5. Horizontal bars count
// categories on Y instead.
TEST(SeriesPoints, TakeTheNextCategoryOnTheirKindsCategoryAxis)
{
    TBarSeries bars;
    bars.AddY(5, QStringLiteral("a"));
    bars.AddNull(QStringLiteral("b"));
    bars.AddXY(7.5, 3, QStringLiteral("c"));
    ASSERT_EQ(bars.Count(), 3);
    EXPECT_EQ(bars.Point(0).X, 0);
    EXPECT_EQ(bars.Point(0).Y, 5);
    EXPECT_TRUE(bars.Point(1).Null);
    EXPECT_EQ(bars.Point(1).X, 1);
    EXPECT_EQ(bars.CategoryOf(2), 7.5);
    EXPECT_EQ(bars.ValueOf(2), 3);

    THorizBarSeries across;
    across.AddX(4, QStringLiteral("a"));
    across.AddNull(QStringLiteral("b"));
    EXPECT_EQ(across.Point(0).Y, 0);
    EXPECT_EQ(across.ValueOf(0), 4);
    EXPECT_EQ(across.Point(1).Y, 1);
    EXPECT_EQ(across.CategoryOf(1), 1);
}

// All styles read point 1, whose value is 30 and whose category is 1. The null point is left out
// of the total 10 + 30 = 40, so 30 is 75 %. Against the largest value, 30, it is 100 %.
TEST(SeriesMarks, SayWhatTheirStyleAsks)
{
    TLineSeries s;
    s.SetTitle(QStringLiteral("Ventas"));
    s.AddY(10, QStringLiteral("a"));
    s.AddY(30, QStringLiteral("b"));
    s.AddNull(QStringLiteral("c"));
    struct Case {
        TSeriesMarksStyle style;
        const char *text;
    } cases[] = {
        {smsValue, "30"},           {smsPercent, "75 %"},        {smsLabel, "b"},
        {smsLabelPercent, "b 75 %"}, {smsLabelValue, "b 30"},    {smsLegend, "b"},
        {smsPercentTotal, "75 % of 40"}, {smsXValue, "1"},        {smsXY, "1 30"},
        {smsSeriesTitle, "Ventas"}, {smsPointIndex, "1"},        {smsPercentRelative, "100 %"},
    };
    for (const Case &c : cases) {
        s.Marks().SetStyle(c.style);
        EXPECT_EQ(s.MarkText(1), QString::fromLatin1(c.text)) << SeriesMarksStyleNames[c.style];
    }
}

// The first three series take palette colours 0 to 2, a series given its own colour keeps it, and
// palette lookups wrap at PaletteSize. Freeing one series leaves three, and FreeAllSeries leaves
// none.
TEST(ChartSeriesList, GivesEachNewSeriesTheNextPaletteColour)
{
    TCustomChart chart;
    for (int i = 0; i < 3; ++i)
        chart.AddSeries(std::make_unique<TBarSeries>());
    auto own = std::make_unique<TBarSeries>();
    own->SetSeriesColor(clBlack);
    chart.AddSeries(std::move(own));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(chart.Series(i)->SeriesColor(), TCustomChart::PaletteColor(i));
    EXPECT_EQ(chart.Series(3)->SeriesColor(), clBlack);
    EXPECT_EQ(chart.Series(1)->ParentChart(), &chart);
    EXPECT_EQ(TCustomChart::PaletteColor(TCustomChart::PaletteSize()), TCustomChart::PaletteColor(0));
    EXPECT_NE(TCustomChart::PaletteColor(0), TCustomChart::PaletteColor(1));
    chart.FreeSeries(0);
    EXPECT_EQ(chart.SeriesCount(), 3);
    chart.FreeAllSeries();
    EXPECT_EQ(chart.SeriesCount(), 0);
}
