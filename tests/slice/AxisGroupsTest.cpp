#include "SliceFixture.h"

#include <gtest/gtest.h>

namespace {
// Rows: Product (Kiwi and Plum grouped as "Soft"), then Year, over the twelve sales records.
struct AxisGroupsOnTwelve : ::testing::Test {
    TArraySource Source{twelveSalesRecords(), 12};
    TtvxSlice Slice;
    void SetUp() override
    {
        Slice.SetSource(&Source);
        Y()->InsertFieldAtPos(Slice.GetSliceFieldByName(QStringLiteral("Product")), 0);
        Y()->InsertFieldAtPos(Slice.GetSliceFieldByName(QStringLiteral("Year")), 1);
    }
    TtvxAxisContainer *Y() { return Slice.YAxisContainer(); }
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
