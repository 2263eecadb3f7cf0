#include "SixSalesSlice.h"
#include "TwelveSalesSlice.h"

#include "slice/tvxHeaders.h"

#include "engine/tvxRes.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <functional>

namespace {
// "level+sizeLevel cell+sizeCell text {bits}" of one header record.
QString Line(const TtvxSliceDrawHeader &r)
{
    QStringList bits;
    for (int i = 0; i < 19; ++i)
        if (r.CellProperties.Contains(TtvxPropertyOfCellAxis(i)))
            bits << QString::number(i);
    return QStringLiteral("%1+%2 %3+%4 %5 {%6}")
        .arg(r.TreeRect.Level)
        .arg(r.TreeRect.SizeLevel)
        .arg(r.TreeRect.Cell)
        .arg(r.TreeRect.SizeCell)
        .arg(r.Text, bits.join(QLatin1Char(',')));
}

struct HeaderTraversal : TTwelveSalesSlice {
    std::vector<TtvxSliceDrawHeader> Records;
    QStringList Walk(TtvxAxisContainer *AAxis, qint16 AStart = 0, qint16 AStop = -1, qint32 ACell = 0,
                     int AStopAfter = -1)
    {
        Records.clear();
        if (AStop < 0) // all real levels
            AStop = qint16(std::max<int>(AAxis->RealLevelCount(), 1) - 1);
        QStringList out;
        const TtvxSliceDrawHeaderResult r =
            TraverseAxis(AAxis, AStart, AStop, ACell, [&](const TtvxAxisContainer *, const TtvxSliceDrawHeader &h) {
                Records.push_back(h);
                out << Line(h);
                return int(out.size()) == AStopAfter;
            });
        EXPECT_EQ(r.ARight, 0);
        EXPECT_TRUE(r.AArrayLeftCoords.empty());
        return out;
    }
};
} // namespace

TEST_F(HeaderTraversal, GridDrawsChildrenBeforeTheMergedParent)
{
    RowsRegionYear();
    EXPECT_EQ(Walk(Y()), (QStringList{"0+2 0+1 Grand total {1,3,5}",
                                      "1+1 1+1 Total {3,4}", "1+1 2+1 2020 {0,3}", "1+1 3+1 2021 {0,3}",
                                      "0+1 1+3 (null) {5}",
                                      "1+1 4+1 Total {3,4}", "1+1 5+1 2020 {0,3}", "1+1 6+1 2021 {0,3}",
                                      "0+1 4+3 North {5}",
                                      "1+1 7+1 Total {3,4}", "1+1 8+1 2020 {0,3}", "1+1 9+1 2021 {0,3}",
                                      "0+1 7+3 South {5}"}));
    // Node records carry the node's place and key; totals the key -2.
    ASSERT_EQ(Records.size(), 13u);
    const TtvxSliceDrawHeader &north = Records[8];
    EXPECT_EQ(north.NodeLevel, 0);
    EXPECT_EQ(north.NodeIndex, 1);
    EXPECT_EQ(north.ValueIndex, 1);
    EXPECT_EQ(north.Level, 0);
    EXPECT_EQ(north.MeasureIndex, -1);
    EXPECT_EQ(Records[5].ValueIndex, -2);
    EXPECT_EQ(Records[0].NodeLevel, -1);

    // Totals after: the parent still comes last, spanning its total too.
    Slice.BeginUpdate();
    Y()->SetGrandTotalPosition(tvtp_After);
    Y()->Fields()->GetItem(0)->SetTotalPosition(tvtp_After);
    Slice.EndUpdate();
    const QStringList after = Walk(Y());
    EXPECT_EQ(after.mid(0, 4), (QStringList{"1+1 0+1 2020 {0,3}", "1+1 1+1 2021 {0,3}", "1+1 2+1 Total {3,4}",
                                            "0+1 0+3 (null) {5}"}));
    EXPECT_EQ(after.last(), "0+2 9+1 Grand total {1,3,5}");
}

TEST_F(HeaderTraversal, LevelRangeStartCellAndStopByTheCallback)
{
    RowsRegionYear();
    // Nothing for a stop level below the start level, or a start cell outside the axis.
    EXPECT_TRUE(Walk(Y(), 1, 0).isEmpty());
    EXPECT_TRUE(Walk(Y(), 0, 1, 10).isEmpty());
    EXPECT_TRUE(Walk(Y(), 0, 1, -1).isEmpty());
    // A True result ends the walk at once.
    EXPECT_EQ(Walk(Y(), 0, 1, 0, 1), (QStringList{"0+2 0+1 Grand total {1,3,5}"}));
    // Only the outer level.
    EXPECT_EQ(Walk(Y(), 0, 0), (QStringList{"0+2 0+1 Grand total {1,3,5}", "0+1 1+3 (null) {5}",
                                            "0+1 4+3 North {5}", "0+1 7+3 South {5}"}));
    // From the visible cell 5 on: North's span starts there, and cells count from the start cell.
    EXPECT_EQ(Walk(Y(), 0, 1, 5).mid(0, 3),
              (QStringList{"1+1 0+1 2020 {0,3}", "1+1 1+1 2021 {0,3}", "0+1 0+2 North {5}"}));
}

TEST_F(HeaderTraversal, AnAxisWithoutFieldsHasTheGrandTotalOnly)
{
    const QStringList cells = Walk(Y());
    ASSERT_EQ(cells.size(), 1);
    EXPECT_TRUE(cells[0].endsWith("Grand total {1,3,5}")) << cells[0].toStdString();
}

TEST_F(HeaderTraversal, CollapsedNodesAndAdditionalTotals)
{
    RowsRegionYear();
    Y()->Fields()->GetItem(0)->SetAdditionalTotalFunctions({af_Max});
    Y()->SetExpanded(0, 1, 0, false);
    const QStringList cells = Walk(Y());
    // (null) and South keep a total, a Max total and two years each; North is one cell.
    ASSERT_EQ(cells.size(), 1 + 5 + 1 + 5) << cells.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(cells[6], "0+2 5+1 North {3,6}");
    EXPECT_EQ(cells[2], "1+1 2+1 Total " + GetResources()->Get(QStringLiteral("sMaxCaption")) + " {3,4}");
    EXPECT_EQ(Records[2].TotalIndex, 0);
    EXPECT_EQ(Records[1].TotalIndex, -1);
    EXPECT_EQ(cells[5], "0+1 1+4 (null) {5}");
}

TEST_F(HeaderTraversal, GroupLevelMarksGroupsAndUngroupedValues)
{
    Y()->InsertFieldAtPos(F("Region"), 0);
    Y()->InsertFieldAtPos(F("Product"), 1);
    const QStringList cells = Walk(Y());
    // Under North: the group Soft, then the ungrouped Apple and Pear.
    const qsizetype north = cells.indexOf(QRegularExpression(QStringLiteral("^0\\+1 \\d+\\+4 North \\{5\\}$")));
    ASSERT_GE(north, 4) << cells.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(cells[north - 3].endsWith(" Soft {3,10}")) << cells[north - 3].toStdString();
    EXPECT_TRUE(cells[north - 2].endsWith(" Apple {3,11}"));
    EXPECT_TRUE(cells[north - 1].endsWith(" Pear {3,11}"));
    EXPECT_EQ(Records[size_t(north - 3)].ValueIndex, 0); // the group's index
}

// Each row carries its node's own caption, its level tells the indentation, and a parent
// comes before its children, expanded or folded.
TEST_F(HeaderTraversal, TreeLayoutOneColumnNodeFirst)
{
    RowsRegionYear();
    Y()->SetAxisType(at_Tree);
    Y()->SetExpanded(0, 2, 0, false); // South
    EXPECT_EQ(Walk(Y()), (QStringList{"0+1 0+1 Grand total {1,3,5}", "0+1 1+1 (null) {3,5}", "1+1 2+1 2020 {0,3}",
                                      "1+1 3+1 2021 {0,3}", "0+1 4+1 North {3,5}", "1+1 5+1 2020 {0,3}",
                                      "1+1 6+1 2021 {0,3}", "0+1 7+1 South {3,6}"}));
    EXPECT_EQ(Records[1].NodeLevel, 0);
    EXPECT_EQ(Records[1].NodeIndex, 0);
    EXPECT_EQ(Records[2].NodeLevel, 1);
    EXPECT_EQ(Records[7].Level, 0); // the real level its button expands
}

// With the measures on a tree axis each row also gets its measure, in a cell of its own.
TEST_F(HeaderTraversal, TreeLayoutGivesEachRowItsMeasure)
{
    RowsRegionYear();
    CountsAAndBOnRows(); // region > measures > year
    Y()->SetAxisType(at_Tree);
    const QStringList cells = Walk(Y());
    EXPECT_EQ(cells.mid(0, 8), (QStringList{"0+1 0+1 Grand total {1,3,5,16}", "1+1 0+1 A {3,15,18}",
                                            "0+1 1+1 Grand total {1,3,5,16}", "1+1 1+1 B {3,15,18}",
                                            "0+1 2+1 (null) {3,5,16}", "1+1 2+1 A {3,15,18}",
                                            "2+1 3+1 2020 {0,3,16}", "1+1 3+1 A {3,15,18}"}))
        << cells.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(Records[3].MeasureIndex, 1);
    EXPECT_EQ(Records[2].MeasureIndex, 1);
    EXPECT_EQ(Records[5].Cell, Records[4].Cell);
}

TEST_F(HeaderTraversal, MeasuresLevelAndTheSortMark)
{
    Y()->InsertFieldAtPos(F("Region"), 0);
    X()->InsertFieldAtPos(F("Year"), 0);
    CountsAAndBOnRows();
    ASSERT_EQ(Y()->MeasuresLevel(), 1);
    const QStringList cells = Walk(Y());
    EXPECT_EQ(cells.mid(0, 3), (QStringList{"1+1 0+1 A {0,3,18}", "1+1 1+1 B {0,3,18}", "0+1 0+2 Grand total {1,5}"}));
    EXPECT_EQ(Records[1].MeasureIndex, 1);
    // A region's measures do not fold (they are the innermost level): it has no button.
    EXPECT_EQ(cells.last(), "0+1 6+2 South {0}");

    // A folded node above the measures level keeps its measure cells below it.
    {
        TtvxSlice s2;
        s2.SetSource(&Source);
        TtvxAxisContainer *y = s2.YAxisContainer();
        y->InsertFieldAtPos(s2.GetSliceFieldByName(QStringLiteral("Region")), 0);
        y->InsertFieldAtPos(s2.GetSliceFieldByName(QStringLiteral("Year")), 1);
        s2.MeasuresContainer()->AddMeasure(s2.GetSliceFieldByName(QStringLiteral("Year")), QStringLiteral("A"),
                                           af_Count, QStringLiteral("A"));
        y->InsertMeasuresField(2);
        y->SetExpanded(0, 1, 0, false);
        const QStringList folded = Walk(y);
        EXPECT_TRUE(folded.contains("0+2 4+1 North {6}")) << folded.join(QLatin1Char('\n')).toStdString();
    }

    // Level information and the visible/real mapping.
    const TtvxAxisLevelInfo m = GetLevelInfo(Y(), 1);
    EXPECT_TRUE(m.IsMeasure && m.IsVisible);
    EXPECT_EQ(m.Level, -2);
    EXPECT_EQ(m.RegionField, nullptr);
    const TtvxAxisLevelInfo r = GetLevelInfo(Y(), 0);
    EXPECT_FALSE(r.IsMeasure);
    EXPECT_EQ(r.Level, 0);
    EXPECT_EQ(r.RegionField, Y()->Fields()->GetItem(0));
    EXPECT_EQ(GetIndexOfVisibleLevel(Y(), 1), 1);
    EXPECT_EQ(GetIndexOfVisibleLevel(Y(), 5), -1);
    EXPECT_EQ(GetVisibleIndexOfLevel(Y(), 1), 1);
    EXPECT_EQ(GetVisibleLevelInfo(Y(), 1).IsMeasure, true);

    // Rows sorted by total value: the column grand total is the sort cell.
    Y()->SetDefaultTypeSort(md_tsa_ByTotalValue);
    Walk(X());
    int marked = 0;
    for (const TtvxSliceDrawHeader &h : Records)
        if (h.CellProperties.Contains(pca_Sort)) {
            ++marked;
            EXPECT_TRUE(h.CellProperties.Contains(pca_GrandTotal));
        }
    EXPECT_EQ(marked, 1);
}

TEST_F(HeaderTraversal, NavigationAmongSiblings)
{
    RowsRegionYear();
    // Level 1 nodes in order: (null)/2020, (null)/2021, North/2020, North/2021, South/2020, South/2021.
    struct Case {
        qint16 Start, OffsetLevel;
        qint32 Index, Offset, Expected;
    };
    const Case cases[] = {
        {1, 0, 3, 0, 3},  {1, 0, 3, 1, 5},  {1, 0, 3, -1, 1}, {1, 0, 3, 2, -1}, {1, 0, 3, -2, -1},
        {1, 1, 2, 1, 3},  {1, 1, 3, 1, -1}, {0, 0, 0, 2, 2},  {0, 1, 0, 1, -1}, {2, 0, 0, 1, -1},
        {1, 0, 99, 1, -1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CellIndexWithOffset(Y(), c.Start, c.OffsetLevel, c.Index, c.Offset), c.Expected)
            << c.Start << " " << c.OffsetLevel << " " << c.Index << " " << c.Offset;
    EXPECT_EQ(CellIndexWithOffsetOnValue(Y(), 1, 0, 3, Variant(QStringLiteral("South"))), 5);
    EXPECT_EQ(CellIndexWithOffsetOnValue(Y(), 1, 0, 3, Variant(QStringLiteral("East"))), -1);

    EXPECT_EQ(CellIndexWithValues(Y(), {}), 0);
    const qint32 north = CellIndexWithValues(Y(), {Variant(QStringLiteral("North"))});
    ASSERT_GT(north, 0);
    EXPECT_EQ(Y()->LevelOfCell(north), 0);
    EXPECT_EQ(Y()->IndexInLevelOfCell(north), 1);
    const qint32 leaf = CellIndexWithValues(Y(), {Variant(QStringLiteral("North")), Variant(QStringLiteral("2021"))});
    ASSERT_GT(leaf, 0);
    EXPECT_EQ(Y()->IndexInLevelOfCell(leaf), 3);
    EXPECT_EQ(CellIndexWithValues(Y(), {Variant(QStringLiteral("East"))}), -1);
    EXPECT_EQ(CellIndexWithValues(Y(), {Variant(QStringLiteral("North")), Variant(QStringLiteral("2021")),
                                        Variant(QStringLiteral("x"))}),
              -1);
}

TEST_F(HeaderTraversal, DimensionsMoveBetweenAxes)
{
    EXPECT_EQ(AddDimension(Y(), nullptr, {}, {}), -1);
    EXPECT_EQ(AddDimension(Y(), F("Region"), QStringLiteral("R"), QStringLiteral("Regions")), 0);
    EXPECT_EQ(AddDimension(Y(), F("Year"), {}, {}), 1);
    // Taken out of the rows when placed on the columns.
    EXPECT_EQ(AddDimension(X(), F("Region"), {}, {}), 0);
    EXPECT_EQ(Y()->Fields()->Count(), 1);
    InsertDimension(X(), F("Product"), 0, {}, {});
    EXPECT_EQ(X()->Fields()->IndexOfSliceField(F("Product")), 0);
    EXPECT_EQ(X()->Fields()->IndexOfSliceField(F("Region")), 1);
    DeleteDimension(X(), 0);
    EXPECT_EQ(X()->Fields()->Count(), 1);
    EXPECT_EQ(X()->Fields()->IndexOfSliceField(F("Product")), -1);
}

TEST_F(HeaderTraversal, ExpandedGroupShowsItsMembersLevel)
{
    Y()->InsertFieldAtPos(F("Product"), 0);
    Y()->InsertFieldAtPos(F("Year"), 1);
    qint32 soft = -1;
    for (qint32 i = 0; i < Y()->AxisTreeLevel(0).Count(); ++i)
        if (AxisNodeCaption(Y(), 0, i) == QLatin1String("Soft"))
            soft = i;
    ASSERT_GE(soft, 0);
    Y()->SetExpandedGroup(0, soft, -1, true);
    const QStringList cells = Walk(Y());
    // The group spans its members; an ungrouped value spans the group and members levels.
    EXPECT_EQ(cells, (QStringList{"0+3 0+1 Grand total {1,3,5}", "1+2 1+1 Total {3,4}", "2+1 2+1 Total {3,4}",
                                  "2+1 3+1 2020 {0,3}", "2+1 4+1 2021 {0,3}", "1+1 2+3 Kiwi {0,5}",
                                  "2+1 5+1 2021 {0,3}", "1+1 5+1 Plum {0,5}", "0+1 1+5 Soft {9}",
                                  "2+1 6+1 Total {3,4}", "2+1 7+1 2020 {0,3}", "2+1 8+1 2021 {0,3}",
                                  "0+2 6+3 Apple {5,11}", "2+1 9+1 Total {3,4}", "2+1 10+1 2020 {0,3}",
                                  "2+1 11+1 2021 {0,3}", "0+2 9+3 Pear {5,11}"}));
    EXPECT_EQ(GetLevelInfo(Y(), 1).LevelType, tvATLT_SubGroup);
}

// Levels that show nothing take no header level: with the measures innermost and the grand
// total folded, the measure headers used to get a level span of 0 (below 1) and the grand
// total to span more levels than are visible.
TEST_F(HeaderTraversal, HeaderSpansCountVisibleLevelsOnly)
{
    Slice.BeginUpdate();
    RowsRegionYear();
    Slice.MeasuresContainer()->AddMeasure(F("Year"), "Records", af_Count, "Records");
    Slice.MeasuresContainer()->AddMeasure(F("Product"), "Products", af_CountOfUnique, "Products");
    Y()->AddMeasuresField();
    Slice.EndUpdate();
    Y()->SetExpandedLevel(-1, false);
    ASSERT_EQ(Y()->VisibleNodeCount(), 2);
    ASSERT_EQ(Y()->VisibleLevelCount(), 2);
    const QStringList lines = Walk(Y());
    EXPECT_EQ(lines, (QStringList{"1+1 0+1 Records {0,3,18}", "1+1 1+1 Products {0,3,18}",
                                  "0+1 0+2 Grand total {1,6}"}));
    for (const TtvxSliceDrawHeader &r : Records) {
        EXPECT_GE(r.TreeRect.SizeLevel, 1) << r.Text.toStdString();
        EXPECT_LE(r.TreeRect.Level + r.TreeRect.SizeLevel, Y()->VisibleLevelCount()) << r.Text.toStdString();
    }
}

// --- the header rectangles of one layout after another ---

namespace {

// A layout of the table: the fields of each axis ("M" places the measures A and B, counts of
// Year), a change made afterwards, and the headers the walk of one axis reports.
struct HeaderLayoutCase {
    const char *Name;
    QStringList Rows, Cols;
    std::function<void(TtvxSlice &)> Then; // empty: none
    bool WalkColumns;
    QStringList Expected;
};

// North's five records only (one region, two years), every total shown.
struct HeaderLayouts : HeaderTraversal, ::testing::WithParamInterface<HeaderLayoutCase> {
    HeaderLayouts()
    {
        Source.SetPassing({true, false, false, true, false, true, false, false, true, false, true, false});
        Slice.SourceChanged(true);
        Slice.SetHideTotalForSingleValue(false);
    }
    void Place(TtvxAxisContainer *AAxis, const QStringList &ANames)
    {
        for (int i = 0; i < ANames.size(); ++i) {
            if (ANames[i] == QLatin1String("M"))
                AAxis->InsertMeasuresField(qint16(i));
            else
                AAxis->InsertFieldAtPos(F(ANames[i]), i);
        }
    }
    void Lay(const HeaderLayoutCase &ACase)
    {
        Slice.BeginUpdate();
        MC->AddMeasure(F("Year"), QStringLiteral("A"), af_Count, QStringLiteral("A"));
        MC->AddMeasure(F("Year"), QStringLiteral("B"), af_Count, QStringLiteral("B"));
        Place(Y(), ACase.Rows);
        Place(X(), ACase.Cols);
        Slice.EndUpdate();
        if (ACase.Then)
            ACase.Then(Slice);
    }
};

const HeaderLayoutCase headerLayouts[] = {
    {"MeasuresAloneOnTheColumns", {}, {"M"}, {}, true, {"0+1 0+1 A {0,3,18}", "0+1 1+1 B {0,3,18}"}},
    {"MeasuresAboveAColumnField", {}, {"M", "Year"}, {}, true,
     {"1+1 0+1 Grand total {1,3,5}", "1+1 1+1 2020 {0,3}", "1+1 2+1 2021 {0,3}", "0+1 0+3 A {5,18}",
      "1+1 3+1 Grand total {1,3,5}", "1+1 4+1 2020 {0,3}", "1+1 5+1 2021 {0,3}", "0+1 3+3 B {5,18}"}},
    {"MeasuresLastOnTheColumns", {}, {"Year", "M"}, {}, true,
     {"1+1 0+1 A {0,3,18}", "1+1 1+1 B {0,3,18}", "0+1 0+2 Grand total {1,5}", "1+1 2+1 A {0,3,18}",
      "1+1 3+1 B {0,3,18}", "0+1 2+2 2020 {0}", "1+1 4+1 A {0,3,18}", "1+1 5+1 B {0,3,18}", "0+1 4+2 2021 {0}"}},
    {"MeasuresFirstOnTheRows", {"M", "Region", "Year"}, {}, {}, false,
     {"1+2 0+1 Grand total {1,3,5}", "2+1 1+1 Total {3,4}", "2+1 2+1 2020 {0,3}", "2+1 3+1 2021 {0,3}",
      "1+1 1+3 North {5}", "0+1 0+4 A {5,18}", "1+2 4+1 Grand total {1,3,5}", "2+1 5+1 Total {3,4}",
      "2+1 6+1 2020 {0,3}", "2+1 7+1 2021 {0,3}", "1+1 5+3 North {5}", "0+1 4+4 B {5,18}"}},
    {"MeasuresBetweenTwoRowFields", {"Region", "M", "Year"}, {}, {}, false,
     {"1+2 0+1 A {3,18}", "1+2 1+1 B {3,18}", "0+1 0+2 Grand total {1,5}", "2+1 2+1 Total {3,4}",
      "2+1 3+1 2020 {0,3}", "2+1 4+1 2021 {0,3}", "1+1 2+3 A {5,18}", "2+1 5+1 Total {3,4}", "2+1 6+1 2020 {0,3}",
      "2+1 7+1 2021 {0,3}", "1+1 5+3 B {5,18}", "0+1 2+6 North {5}"}},
    {"MeasuresInnermostOnTheRows", {"Region", "Year", "M"}, {}, {}, false,
     {"2+1 0+1 A {0,3,18}", "2+1 1+1 B {0,3,18}", "0+2 0+2 Grand total {1,5}", "2+1 2+1 A {0,3,18}",
      "2+1 3+1 B {0,3,18}", "1+1 2+2 Total {4}", "2+1 4+1 A {0,3,18}", "2+1 5+1 B {0,3,18}", "1+1 4+2 2020 {0}",
      "2+1 6+1 A {0,3,18}", "2+1 7+1 B {0,3,18}", "1+1 6+2 2021 {0}", "0+1 2+6 North {5}"}},
    // The level below the folded grand total shows nothing and takes no header column.
    {"FoldedGrandTotalAboveInnermostMeasures", {"Region", "Year", "M"}, {},
     [](TtvxSlice &s) { s.YAxisContainer()->SetExpandedLevel(-1, false); }, false,
     {"1+1 0+1 A {0,3,18}", "1+1 1+1 B {0,3,18}", "0+1 0+2 Grand total {1,6}"}},
    {"CollapsedMembersHideTheLevelBelow", {"Region", "Year", "M"}, {},
     [](TtvxSlice &s) { s.YAxisContainer()->SetExpandedLevel(0, false); }, false,
     {"1+1 0+1 A {0,3,18}", "1+1 1+1 B {0,3,18}", "0+1 0+2 Grand total {1,5}", "1+1 2+1 A {0,3,18}",
      "1+1 3+1 B {0,3,18}", "0+1 2+2 North {6}"}},
    {"AMemberHiddenByTheUser", {}, {"Year"},
     [](TtvxSlice &s) { s.XAxisContainer()->SetHidden(0, 0, -1, false, -1); }, true,
     {"0+1 0+1 Grand total {1,3,5}", "0+1 1+1 2021 {0,3}"}},
};

} // namespace

// The grid asks for the levels it shows, the exporters for every real level: both get the same
// headers, and the cells' own headers cover each visible cell once, within the levels shown.
TEST_P(HeaderLayouts, HeaderRectangles)
{
    Lay(GetParam());
    TtvxAxisContainer *axis = GetParam().WalkColumns ? X() : Y();
    const QStringList shown = Walk(axis, 0, qint16(axis->VisibleLevelCount() - 1));
    EXPECT_EQ(shown, GetParam().Expected) << shown.join(QLatin1Char('\n')).toStdString();
    std::vector<int> covered(size_t(axis->VisibleNodeCount()), 0);
    for (const TtvxSliceDrawHeader &r : Records) {
        EXPECT_GE(r.TreeRect.SizeLevel, 1) << r.Text.toStdString();
        EXPECT_LE(r.TreeRect.Level + r.TreeRect.SizeLevel, axis->VisibleLevelCount()) << r.Text.toStdString();
        if (r.CellProperties.Contains(pca_LastLevel))
            ++covered[size_t(r.TreeRect.Cell)];
    }
    EXPECT_EQ(covered, std::vector<int>(covered.size(), 1));
    EXPECT_EQ(Walk(axis), shown);
}

INSTANTIATE_TEST_SUITE_P(Layouts, HeaderLayouts, ::testing::ValuesIn(headerLayouts),
                         [](const ::testing::TestParamInfo<HeaderLayoutCase> &AInfo) {
                             return std::string(AInfo.param.Name);
                         });

// --- the same headers wherever drawing starts ---

namespace {

// A layout of the six grouped records: the row fields, where the measures Amount and Qty go among
// them (-1: on the columns), and what follows.
struct StartCellCase {
    const char *Name;
    std::vector<const char *> Rows;
    int MeasuresAt;
    std::function<void(TtvxAxisContainer *)> Then;
};

struct HeadersFromAnyCell : TSixGroupedSalesSlice, ::testing::WithParamInterface<StartCellCase> {
    void SetUp() override
    {
        const StartCellCase &c = GetParam();
        LayOut(Slice, {.Rows = c.Rows,
                       .Measures = {{"Amount", "Amount", af_Sum, "Amount"}, {"Qty", "Qty", af_Sum, "Qty"}},
                       .MeasuresOnRowsAt = c.MeasuresAt,
                       .MeasuresOnCols = c.MeasuresAt < 0});
        c.Then(Y());
    }
    // The headers drawn from visible cell AStart on, each as "level+size cell+size text {bits} node",
    // its cells counted from the top.
    QStringList From(int AStart) const
    {
        QStringList out;
        TraverseAxis(Y(), 0, qint16(Y()->VisibleLevelCount() - 1), AStart,
                     [&](const TtvxAxisContainer *, const TtvxSliceDrawHeader &h) {
                         out << QStringLiteral("%1+%2 %3+%4 %5 {%6} %7:%8/%9")
                                    .arg(h.TreeRect.Level)
                                    .arg(h.TreeRect.SizeLevel)
                                    .arg(h.TreeRect.Cell + AStart)
                                    .arg(h.TreeRect.SizeCell)
                                    .arg(h.Text, Bits(h.CellProperties))
                                    .arg(h.Cell)
                                    .arg(h.NodeLevel)
                                    .arg(h.NodeIndex);
                         return false;
                     });
        out.sort();
        return out;
    }
};

void PrintTo(const StartCellCase &ACase, std::ostream *os)
{
    *os << ACase.Name;
}

void expandGrp(TtvxAxisContainer *AAxis)
{
    SetGrpExpanded(AAxis, true);
}

const StartCellCase startCellCases[] = {
    {"TheGroupFolded", {"Region", "Product"}, -1, [](TtvxAxisContainer *) {}},
    {"TheGroupExpanded", {"Region", "Product"}, -1, expandGrp},
    {"TotalsAfter",
     {"Region", "Product"},
     -1,
     [](TtvxAxisContainer *y) {
         y->Fields()->GetItem(0)->SetTotalPosition(tvtp_After);
         expandGrp(y);
     }},
    {"AdditionalTotals",
     {"Region", "Product"},
     -1,
     [](TtvxAxisContainer *y) {
         y->Fields()->GetItem(0)->SetAdditionalTotalFunctions({af_Max});
         expandGrp(y);
     }},
    {"AValueFolded",
     {"Region", "Product"},
     -1,
     [](TtvxAxisContainer *y) {
         expandGrp(y);
         y->SetExpanded(0, 1, -1, false); // East, after the group
     }},
    {"MeasuresBelowTheGroup", {"Region", "Product"}, 1, expandGrp},
    {"MeasuresInnermost", {"Region", "Product"}, 2, expandGrp},
    {"MeasuresFirst", {"Region", "Product"}, 0, expandGrp},
    {"TheGroupFieldLast", {"Product", "Region"}, -1, expandGrp},
    {"TheGroupFieldLastAboveTheMeasures", {"Product", "Region"}, 2, expandGrp},
};

} // namespace

TEST_P(HeadersFromAnyCell, AHeaderIsTheSameWhereverDrawingStarts)
{
    const int count = Y()->VisibleNodeCount();
    const int levels = Y()->VisibleLevelCount();
    const QStringList top = From(0);
    const bool expands = QLatin1String(GetParam().Name) != QLatin1String("TheGroupFolded");
    EXPECT_EQ(Y()->AxisSourceTree()->LevelCount(), expands ? 3 : 2) << top.join('\n').toStdString();
    // From the top, the headers over each visible cell tile its levels once.
    std::vector<std::vector<int>> cover(size_t(count), std::vector<int>(size_t(levels), 0));
    TraverseAxis(Y(), 0, qint16(levels - 1), 0, [&](const TtvxAxisContainer *, const TtvxSliceDrawHeader &h) {
        for (int c = h.TreeRect.Cell; c < h.TreeRect.Cell + h.TreeRect.SizeCell; ++c)
            for (int l = h.TreeRect.Level; l < h.TreeRect.Level + h.TreeRect.SizeLevel; ++l)
                ++cover[size_t(c)][size_t(l)];
        return false;
    });
    for (int c = 0; c < count; ++c)
        EXPECT_EQ(cover[size_t(c)], std::vector<int>(size_t(levels), 1)) << "cell " << c << "\n"
                                                                         << top.join('\n').toStdString();
    // From any cell on, a header is the one drawn from the top, cut to the cells from there on.
    static const QRegularExpression cells(QStringLiteral("^(\\S+) (\\d+)\\+(\\d+) (.*)$"));
    for (int s = 1; s < count; ++s) {
        QStringList expected;
        for (const QString &h : top) {
            const QRegularExpressionMatch m = cells.match(h);
            const int first = m.captured(2).toInt(), end = first + m.captured(3).toInt();
            if (end > s)
                expected << QStringLiteral("%1 %2+%3 %4")
                                .arg(m.captured(1))
                                .arg(std::max(first, s))
                                .arg(end - std::max(first, s))
                                .arg(m.captured(4));
        }
        expected.sort();
        EXPECT_EQ(From(s), expected) << "from cell " << s;
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, HeadersFromAnyCell, ::testing::ValuesIn(startCellCases),
                         [](const ::testing::TestParamInfo<StartCellCase> &AInfo) {
                             return std::string(AInfo.param.Name);
                         });
