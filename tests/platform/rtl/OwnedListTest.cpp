/*
 * Tests an owning list of unique_ptr items through a fixture whose items log their own destruction
 * together with the list's count at that moment. That log shows whether an item was freed at all,
 * and whether the list had already dropped it when that happened. Out-of-range positions on Items,
 * Delete, Extract, Move and Insert are expected to throw EListError.
 */
#include "platform/rtl/OwnedList.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

// Logs its freeing, with how many items the list still held at that moment.
struct Logged {
    QString Name;
    QStringList *Log;
    const TOwnedList<Logged> *List;
    // For example "b/2" means b was freed after the list had already shrunk to two items.
    ~Logged() { *Log << QStringLiteral("%1/%2").arg(Name).arg(List->Count()); }
};

struct OwnedListTest : ::testing::Test {
    QStringList Log;
    // Declared after Log, so it is destroyed first and items freed then can still append to Log.
    TOwnedList<Logged> List;
    void Fill(std::initializer_list<const char *> ANames)
    {
        for (const char *n : ANames)
            List.Add(std::make_unique<Logged>(QString::fromLatin1(n), &Log, &List));
    }
};

TEST_F(OwnedListTest, DeleteFreesTheItemOnceTheListNoLongerHoldsIt)
{
    Fill({"a", "b", "c"});
    List.Delete(1);
    EXPECT_EQ(Log, QStringList{"b/2"});
    ASSERT_EQ(List.Count(), 2);
    EXPECT_EQ(List.Items(1)->Name, "c");
}

TEST_F(OwnedListTest, ExtractHandsTheItemOverWithoutFreeingIt)
{
    Fill({"a", "b"});
    std::unique_ptr<Logged> taken = List.Extract(0);
    EXPECT_TRUE(Log.isEmpty());
    EXPECT_EQ(taken->Name, "a");
    EXPECT_EQ(List.Count(), 1);
    EXPECT_THROW(List.Extract(1), EListError);
    taken.reset();
    EXPECT_EQ(Log, QStringList{"a/1"});
}

TEST_F(OwnedListTest, MoveKeepsTheOtherItemsInOrderAndFreesNothing)
{
    Fill({"a", "b", "c", "d"});
    // Moving index 0 to 2 turns a,b,c,d into b,c,a,d; moving index 3 to 1 then gives b,d,c,a.
    List.Move(0, 2);
    List.Move(3, 1);
    QStringList names;
    for (const auto &item : List)
        names << item->Name;
    EXPECT_EQ(names, (QStringList{"b", "d", "c", "a"}));
    // Index 4 equals Count, which is out of range as either the source or the target of a move.
    EXPECT_THROW(List.Move(4, 0), EListError);
    EXPECT_THROW(List.Move(0, 4), EListError);
    EXPECT_EQ(List.Count(), 4);
    EXPECT_TRUE(Log.isEmpty());
}

TEST_F(OwnedListTest, ClearFreesFromTheLastToTheFirstOnAnEmptyList)
{
    Fill({"a", "b"});
    List.Clear();
    // Both entries show count 0, so the list is emptied before any item is freed, and the later
    // item goes first.
    EXPECT_EQ(Log, (QStringList{"b/0", "a/0"}));
}

TEST_F(OwnedListTest, InsertPlacesAndPositionsOutsideTheListRaise)
{
    Fill({"a", "c"});
    List.Insert(1, std::make_unique<Logged>(QStringLiteral("b"), &Log, &List));
    EXPECT_EQ(List.IndexOf(List.Items(1)), 1);
    EXPECT_EQ(List[1]->Name, "b");
    EXPECT_THROW(List.Items(3), EListError);
    EXPECT_THROW(List.Delete(-1), EListError);
    // Position 4 is beyond the count of 3, so the call throws and the count stays at 3.
    EXPECT_THROW(List.Insert(4, nullptr), EListError);
    EXPECT_EQ(List.Count(), 3);
}

} // namespace
