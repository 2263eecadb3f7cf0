#include "SixSalesSlice.h"
#include "TwelveSalesSlice.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {
// Rows: Product (Kiwi and Plum grouped as "Soft"), then Year, over the twelve sales records.
struct AxisGroupsOnTwelve : TTwelveSalesSlice {
    void SetUp() override
    {
        Y()->InsertFieldAtPos(F("Product"), 0);
        Y()->InsertFieldAtPos(F("Year"), 1);
    }
    const TtvxAxisSourceTree *St() { return Y()->AxisSourceTree(); }
    QStringList Rows() { return AxisVisibleLines(Y()); }
    // The axis-tree index of the node captioned ACaption on tree level ALevel.
    int NodeOf(int ALevel, const QString &ACaption)
    {
        for (int i = 0; i < Y()->AxisTreeLevel(ALevel).Count(); ++i)
            if (AxisNodeCaption(Y(), ALevel, i) == ACaption)
                return i;
        return -1;
    }
    QStringList LevelTypes()
    {
        QStringList s;
        for (int i = 0; i < St()->LevelCount(); ++i)
            s << QStringLiteral("%1:%2").arg(St()->FieldIndexOfLevel(i)).arg(int(St()->Level(i).FLevelType));
        return s;
    }
};
} // namespace

TEST_F(AxisGroupsOnTwelve, ExpandAndCollapseOfAGroupMovesTheMembersLevel)
{
    const QStringList collapsed = Rows();
    EXPECT_EQ(LevelTypes(), (QStringList{"0:1", "1:0"}));
    EXPECT_TRUE(collapsed.contains("1\tSoft | 2020"));

    Y()->SetExpandedGroup(0, NodeOf(0, "Soft"), -1, true);
    // A members level below the group level; the year moves one level down.
    EXPECT_EQ(LevelTypes(), (QStringList{"0:1", "0:2", "1:0"}));
    EXPECT_TRUE(St()->Level(0).FGSubLevelVisible);
    EXPECT_EQ(St()->Level(0).FGroupExpandedCount, 1);
    EXPECT_EQ(Y()->AxisTreeLevel(1).LevelType, tvATLT_SubGroup);
    // Soft's members by value index; every ungrouped value has one empty child.
    QStringList members;
    for (int i = 0; i < Y()->AxisTreeLevel(1).Count(); ++i)
        members << AxisNodeCaption(Y(), 1, i);
    EXPECT_EQ(members, (QStringList{"Kiwi", "Plum", "", ""}));
    const QStringList expanded = Rows();
    EXPECT_TRUE(expanded.contains("2\tSoft | Kiwi | 2020")) << expanded.join('\n').toStdString();
    EXPECT_TRUE(expanded.contains("2\tSoft | Plum | 2021"));
    EXPECT_TRUE(expanded.contains("2\tApple |  | 2020"));
    // Every record still lands in exactly one leaf.
    std::vector<qint32> recs = St()->Records();
    std::sort(recs.begin(), recs.end());
    EXPECT_EQ(recs, (std::vector<qint32>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));

    // Expanding again changes nothing; collapsing the last expanded group removes the level.
    Y()->SetExpandedGroup(0, NodeOf(0, "Soft"), -1, true);
    EXPECT_EQ(St()->LevelCount(), 3);
    Y()->SetExpandedGroup(0, NodeOf(0, "Soft"), -1, false);
    EXPECT_EQ(LevelTypes(), (QStringList{"0:1", "1:0"}));
    EXPECT_FALSE(St()->Level(0).FGSubLevelVisible);
    EXPECT_EQ(St()->Level(0).FGroupExpandedCount, 0);
    EXPECT_EQ(Rows(), collapsed);
}

TEST_F(AxisGroupsOnTwelve, OnlyGroupNodesExpandAndStatesOfOtherNodesStay)
{
    // Collapse Apple, then expand Soft: Apple stays collapsed.
    const int apple = NodeOf(0, "Apple");
    Y()->SetExpanded(0, apple, -1, false);
    const QStringList before = Rows();
    // Not a group: nothing happens.
    Y()->SetExpandedGroup(0, apple, -1, true);
    EXPECT_EQ(St()->LevelCount(), 2);
    Y()->SetExpandedGroup(0, NodeOf(0, "Soft"), -1, true);
    const QStringList rows = Rows();
    EXPECT_FALSE(rows.contains("2\tApple |  | 2020")) << rows.join('\n').toStdString();
    EXPECT_TRUE(rows.contains("2\tPear |  | 2020"));
    Y()->SetExpandedGroup(0, NodeOf(0, "Soft"), -1, false);
    EXPECT_EQ(Rows(), before);
}

TEST_F(AxisGroupsOnTwelve, MeasuresBelowTheGroupFieldMoveWithTheMembersLevel)
{
    Slice.MeasuresContainer()->AddMeasure(Slice.GetSliceFieldByName(QStringLiteral("Year")), QStringLiteral("A"), af_Count,
                                          QStringLiteral("A"));
    Slice.MeasuresContainer()->AddMeasure(Slice.GetSliceFieldByName(QStringLiteral("Year")), QStringLiteral("B"), af_Count,
                                          QStringLiteral("B"));
    Y()->InsertMeasuresField(1); // Product, measures, Year
    ASSERT_EQ(Y()->MeasuresLevel(), 1);
    Y()->SetExpandedGroup(0, NodeOf(0, "Soft"), -1, true);
    // The members level stays with its group, above the measures.
    EXPECT_EQ(LevelTypes(), (QStringList{"0:1", "0:2", "1:0"}));
    EXPECT_EQ(Y()->MeasuresLevel(), 2);
    EXPECT_TRUE(Rows().contains("2\tSoft | Kiwi | 2020 | A")) << Rows().join('\n').toStdString();
    // The measures level itself is no group level.
    Y()->SetExpandedGroup(2, 0, -1, false);
    EXPECT_EQ(St()->LevelCount(), 3);
    Y()->SetExpandedGroup(0, NodeOf(0, "Soft"), -1, false);
    EXPECT_EQ(Y()->MeasuresLevel(), 1);
    EXPECT_EQ(St()->LevelCount(), 2);
}

namespace {
// The twelve sales records; every amount of 2021 and of South is 0 or null.
class TZeroSource : public TArraySource {
public:
    TZeroSource() : TArraySource(twelveSalesRecords(), 12) {}
    void AddSliceFields(TtvxSlice *ASlice, TtvxSliceFields *AFields) override
    {
        TArraySource::AddSliceFields(ASlice, AFields);
        const Variant N = Variant::Null();
        AFields->AddField(std::make_unique<TAmountField>(ASlice, std::vector<Variant>{10, 0, 3, N, 0, 1, 0, 0, 0, 0, 8, N}));
    }
};

struct HideZerosOnTwelve : ::testing::Test, TFieldByName<HideZerosOnTwelve> {
    TZeroSource Source;
    TtvxSlice Slice;
    void SetUp() override
    {
        Slice.SetSource(&Source);
        Slice.BeginUpdate();
        Slice.YAxisContainer()->InsertFieldAtPos(F("Year"), 0);
        Slice.XAxisContainer()->InsertFieldAtPos(F("Region"), 0);
        Slice.MeasuresContainer()->AddMeasure(F("Amount"), "Amount", af_Sum);
        Slice.XAxisContainer()->AddMeasuresField();
        Slice.EndUpdate();
    }
    QString Rows() { return AxisVisibleLines(Slice.YAxisContainer()).join('\n'); }
    QString Cols() { return AxisVisibleLines(Slice.XAxisContainer()).join('\n'); }
};
} // namespace

TEST_F(HideZerosOnTwelve, ZeroAndNullRowsAndColumnsLeaveTheVisibleCells)
{
    ASSERT_TRUE(Rows().contains("2021"));
    ASSERT_TRUE(Cols().contains("South"));
    const int cols = Slice.XAxisContainer()->VisibleNodeCount();
    Slice.SetHideRowZeros(true);
    EXPECT_FALSE(Rows().contains("2021")) << Rows().toStdString();
    EXPECT_TRUE(Rows().contains("2020"));
    EXPECT_EQ(Slice.XAxisContainer()->VisibleNodeCount(), cols);
    Slice.SetHideColZeros(true);
    EXPECT_FALSE(Cols().contains("South")) << Cols().toStdString();
    EXPECT_TRUE(Cols().contains("North"));
    EXPECT_TRUE(Cols().contains("(null)"));
    // Switched off, the rows come back.
    Slice.SetHideRowZeros(false);
    EXPECT_TRUE(Rows().contains("2021"));
}

TEST_F(HideZerosOnTwelve, ATextValueKeepsTheRow)
{
    // The largest product name of 2021 is a text: the row is not empty any more.
    Slice.MeasuresContainer()->AddMeasure(F("Product"), "Last product", af_Max);
    Slice.SetHideRowZeros(true);
    EXPECT_TRUE(Rows().contains("2021")) << Rows().toStdString();
    EXPECT_TRUE(Rows().contains("2020"));
}

TEST_F(HideZerosOnTwelve, MeasuresOnThePageMarkNothing)
{
    Slice.PageContainer()->AddMeasuresField();
    Slice.SetHideRowZeros(true);
    EXPECT_TRUE(Rows().contains("2021")) << Rows().toStdString();
}

TEST_F(HideZerosOnTwelve, WithTheMeasuresOnTheAxisOnlyTheEmptyMeasureGoes)
{
    Slice.BeginUpdate();
    Slice.MeasuresContainer()->AddMeasure(F("Year"), "Records", af_Count);
    Slice.YAxisContainer()->AddMeasuresField(); // rows: Year, then the measures (the count is captioned by its field)
    Slice.EndUpdate();
    ASSERT_TRUE(Rows().contains("2021 | Amount")) << Rows().toStdString();
    Slice.SetHideRowZeros(true);
    EXPECT_FALSE(Rows().contains("2021 | Amount")) << Rows().toStdString();
    EXPECT_TRUE(Rows().contains("2021 | Year")) << Rows().toStdString();
    EXPECT_TRUE(Rows().contains("2020 | Amount"));
}

TEST_F(HideZerosOnTwelve, CellSizesFallBackToTheMeasureAndTheSliceDefault)
{
    TtvxAxisContainer *x = Slice.XAxisContainer();
    TtvxAxisContainer *y = Slice.YAxisContainer();
    const qint16 colDefault = qint16(Slice.DefaultColWidth());
    const qint16 rowDefault = qint16(Slice.DefaultRowHeight());
    ASSERT_GT(x->VisibleNodeCount(), 2);
    EXPECT_EQ(x->GetCellSize(1), colDefault);
    EXPECT_EQ(y->GetCellSize(1), rowDefault);
    // An invalid index gives the default.
    EXPECT_EQ(x->GetCellSize(999), colDefault);
    x->SetCellSize(1, 150);
    EXPECT_EQ(x->GetCellSize(1), 150);
    EXPECT_EQ(x->GetCellSize(2), colDefault);
    // The measures sit on the columns: an unset column takes the measure's width.
    Slice.MeasuresContainer()->GetMeasure(0)->SetWidth(90);
    EXPECT_EQ(x->GetCellSize(2), 90);
    EXPECT_EQ(x->GetCellSize(1), 150);
    // Setting the default stores nothing: the column follows the measure again.
    x->SetCellSize(1, 90);
    Slice.MeasuresContainer()->GetMeasure(0)->SetWidth(95);
    EXPECT_EQ(x->GetCellSize(1), 95);
    // Rows keep their size across a recomputation.
    y->SetCellSize(1, 40);
    Slice.SetHideColZeros(true);
    EXPECT_EQ(y->GetCellSize(1), 40);
}

TEST_F(HideZerosOnTwelve, LevelSizesGoThroughTheFieldsAndTheMeasures)
{
    TtvxAxisContainer *x = Slice.XAxisContainer(); // Region, then the measures
    TtvxAxisContainer *y = Slice.YAxisContainer(); // Year
    EXPECT_EQ(x->GetLevelSize(0), Slice.DefaultRowHeight());
    EXPECT_EQ(y->GetLevelSize(0), Slice.DefaultColWidth());
    x->SetLevelSize(0, 33);
    EXPECT_EQ(F("Region")->Height(), 33);
    EXPECT_EQ(x->GetLevelSize(0), 33);
    x->SetLevelSize(1, 27); // the measures level
    EXPECT_EQ(Slice.MeasuresContainer()->Height(), 27);
    EXPECT_EQ(x->GetLevelSize(1), 27);
    y->SetLevelSize(0, 140);
    EXPECT_EQ(F("Year")->Width(), 140);
    y->SetLevelSize(0, -5);
    EXPECT_EQ(y->GetLevelSize(0), Slice.DefaultColWidth());
}

// A folded group whose members show keeps its total row, and the row's path says so, as its
// header does.
TEST_F(AxisGroupsOnTwelve, AFoldedGroupWithItsMembersShownKeepsItsTotalRow)
{
    Y()->SetExpandedGroup(0, NodeOf(0, "Soft"), -1, true);
    const QStringList open = Rows();
    Y()->SetExpanded(0, NodeOf(0, "Soft"), -1, false);
    const QStringList rows = Rows();
    EXPECT_TRUE(rows.contains("2\tSoft | Kiwi | 2020")) << rows.join('\n').toStdString();
    EXPECT_TRUE(rows.contains("0\tSoft | Total")) << rows.join('\n').toStdString();
    EXPECT_EQ(rows.filter(QRegularExpression("^0\tSoft")), open.filter(QRegularExpression("^0\tSoft")))
        << rows.join('\n').toStdString();
}

// --- a group beside an ungrouped value ---

namespace {
// Rows Region (North and South grouped as "Grp", East in no group), then Product; Amount on the
// columns; every total shown.
struct GroupBesideAValue : TSixGroupedSalesSlice {
    void SetUp() override
    {
        LayOut(Slice, {.Rows = {"Region", "Product"},
                       .Measures = {{"Amount", "Amount", af_Sum, "Amount"}},
                       .MeasuresOnCols = true});
    }
    QStringList Lines() const { return AxisVisibleLines(Y()); }
    void ExpandGrp(bool AValue = true) { SetGrpExpanded(Y(), AValue); }
    const TtvxSourceTreeLevel &Level(int ALevel) const { return Y()->AxisSourceTree()->Level(ALevel); }
};
} // namespace

// An ungrouped value shows its total once whether the members level shows or not: the empty member
// below it carries it.
TEST_F(GroupBesideAValue, AnUngroupedValueShowsOneTotal)
{
    EXPECT_EQ(Lines().filter(QRegularExpression("^\\d\tEast")),
              (QStringList{"0\tEast | Total", "1\tEast | Apple", "1\tEast | Plum"}));
    ExpandGrp();
    EXPECT_EQ(Lines().filter(QRegularExpression("^\\d\tEast")),
              (QStringList{"1\tEast |  | Total", "2\tEast |  | Apple", "2\tEast |  | Plum"}))
        << Lines().join('\n').toStdString();
    // The total stands where the field places it, and carries East's value.
    Y()->Fields()->GetItem(0)->SetTotalPosition(tvtp_After);
    EXPECT_EQ(Lines().filter(QRegularExpression("^\\d\tEast")),
              (QStringList{"2\tEast |  | Apple", "2\tEast |  | Plum", "1\tEast |  | Total"}));
    const int total = RowOfPath(Slice, "East |  | Total");
    TtvxMeasureCell cell;
    Slice.GetMeasureCell(0, total, cell);
    EXPECT_EQ(VarToStr(cell.Value), "5");
    // Captioned by the value it totals.
    Y()->SetShowTotalAs(sta_AsTotalWithParentValue);
    EXPECT_TRUE(Lines().contains("1\tEast |  | Total East")) << Lines().join('\n').toStdString();
}

TEST_F(GroupBesideAValue, WithTheMeasuresOnTheRowsAnUngroupedValueShowsOneTotalPerMeasure)
{
    Slice.BeginUpdate();
    MC->AddMeasure(F("Qty"), "Qty", af_Sum, "Qty");
    Y()->InsertMeasuresField(1); // Region, the measures, Product
    Slice.EndUpdate();
    ExpandGrp();
    EXPECT_EQ(Lines().filter(QRegularExpression("^\\d\tEast")),
              (QStringList{"1\tEast |  | Total | Amount", "2\tEast |  | Apple | Amount", "2\tEast |  | Plum | Amount",
                           "1\tEast |  | Total | Qty", "2\tEast |  | Apple | Qty", "2\tEast |  | Plum | Qty"}))
        << Lines().join('\n').toStdString();
}

// A group's header says whether its members show, with or without a members level on the axis;
// the grid's group button and menu act on that.
TEST_F(GroupBesideAValue, AGroupHeaderTellsItsOwnState)
{
    auto headerOf = [this](const char *AText) {
        QString bits;
        TraverseAxis(Y(), 0, qint16(Y()->VisibleLevelCount() - 1), 0,
                     [&](const TtvxAxisContainer *, const TtvxSliceDrawHeader &h) {
                         if (h.Text == QLatin1String(AText) && bits.isEmpty())
                             bits = QStringLiteral("%1+%2 {%3}")
                                        .arg(h.TreeRect.Level)
                                        .arg(h.TreeRect.SizeLevel)
                                        .arg(Bits(h.CellProperties));
                         return false;
                     });
        return bits;
    };
    EXPECT_EQ(headerOf("Grp"), "0+1 {5,10}");
    EXPECT_EQ(headerOf("East"), "0+1 {5,11}");
    ExpandGrp();
    EXPECT_EQ(headerOf("Grp"), "0+1 {9}");
    EXPECT_EQ(headerOf("East"), "0+2 {5,11}");
    Y()->SetExpanded(0, Node(0, "East"), -1, false);
    EXPECT_EQ(headerOf("East"), "0+3 {3,6,11}");
    // In the tree layout too; East's row there is its member's.
    Y()->SetExpanded(0, Node(0, "East"), -1, true);
    Y()->SetAxisType(at_Tree);
    EXPECT_EQ(headerOf("Grp"), "0+1 {3,5,9}");
    EXPECT_EQ(headerOf("East"), "0+1 {3,5,11}");
    ExpandGrp(false);
    EXPECT_EQ(headerOf("Grp"), "0+1 {3,5,10}");
}

// A level-wide fold takes the group level and its members level together, either way round.
TEST_F(GroupBesideAValue, AGroupLevelAndItsMembersLevelFoldAsOne)
{
    for (const int level : {0, 1}) {
        SCOPED_TRACE(level);
        ExpandGrp();
        Y()->SetExpandedLevel(qint16(level), false);
        EXPECT_EQ(Lines(),
                  (QStringList{"-1\tGrand total", "0\tGrp | Total", "1\tGrp | North", "1\tGrp | South", "0\tEast"}))
            << Lines().join('\n').toStdString();
        EXPECT_TRUE(F("Region")->Collapsed());
        EXPECT_TRUE(F("Region")->CollapsedSubGroup());
        EXPECT_EQ(Level(0).FCollapsedNodeCount, 2);
        EXPECT_EQ(Level(1).FCollapsedNodeCount, 3);
        Y()->SetExpandedLevel(qint16(level), true);
        EXPECT_FALSE(F("Region")->Collapsed());
        EXPECT_FALSE(F("Region")->CollapsedSubGroup());
        EXPECT_EQ(Level(0).FCollapsedNodeCount + Level(1).FCollapsedNodeCount, 0);
        EXPECT_EQ(Lines().filter(QRegularExpression("Apple$")).size(), 3);
        ExpandGrp(false);
    }
}

// Folding or hiding a node that has an empty member marks the member too, so the members level
// counts it.
TEST_F(GroupBesideAValue, ANodeAndItsEmptyMemberShareTheirStates)
{
    ExpandGrp();
    const int east = Node(0, "East");
    Y()->SetExpanded(0, east, -1, false);
    EXPECT_EQ(Level(0).FCollapsedNodeCount, 1);
    EXPECT_EQ(Level(1).FCollapsedNodeCount, 1);
    EXPECT_TRUE(Lines().contains("0\tEast")) << Lines().join('\n').toStdString();
    Y()->SetExpanded(0, east, -1, true);
    EXPECT_EQ(Level(0).FCollapsedNodeCount + Level(1).FCollapsedNodeCount, 0);
    // A group's members fold on their own.
    Y()->SetExpanded(1, Node(1, "North"), -1, false);
    EXPECT_EQ(Level(0).FCollapsedNodeCount, 0);
    EXPECT_EQ(Level(1).FCollapsedNodeCount, 1);

    Y()->SetHidden(0, east, -1, false, -1);
    EXPECT_EQ(Y()->HiddenCount(), 2);
    EXPECT_TRUE(Lines().filter(QRegularExpression("^\\d\tEast")).isEmpty()) << Lines().join('\n').toStdString();
    Y()->ShowAllHidden();
    EXPECT_EQ(Y()->HiddenCount(), 0);
    EXPECT_EQ(Lines().filter(QRegularExpression("^\\d\tEast")).size(), 3);
}
