/*
 * Tests TtvxList, a growable array of untyped pointers, and TtvxOrderList, which keeps a sorted
 * order over base indexes alongside the base order. Also tested are the helper SortIndexArray and
 * TtvxOwnedOrderList, which frees the objects it drops. Growth, out-of-range errors that leave the
 * list intact, and Move are checked directly. Random mixes of Add, Insert, Delete, Put, Move and
 * ReIndex are compared with a stable sort, the two maps are checked to invert each other, and a
 * throwing compare must leave queued adds to be placed on the next read.
 */
#include "engine/tvxList.h"
#include "engine/tvxOwnedOrderList.h"

#include "platform/rtl/Exception.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace {

// Turns a small integer into a distinct pointer value, so items can be checked without allocating
// anything.
void *P(intptr_t i) { return reinterpret_cast<void *>(i); }

// Adds the given number of items and records each new capacity, starting with the empty list's, so
// the growth steps can be compared as one sequence.
std::vector<int> capacities(TtvxList &list, int adds)
{
    std::vector<int> seen{list.Capacity()};
    for (int i = 0; i < adds; ++i) {
        list.Add(P(i + 1));
        if (list.Capacity() != seen.back())
            seen.push_back(list.Capacity());
    }
    return seen;
}

} // namespace

TEST(TtvxList, GrowthFollowsTheDefaultRule)
{
    TtvxList list;
    // The step is 4 up to 12, then 16 up to 76, and the next capacity is 95, reached by the 77th
    // add.
    EXPECT_EQ(capacities(list, 90), (std::vector<int>{0, 4, 8, 12, 28, 44, 60, 76, 95}));
}

TEST(TtvxList, GrowthWithAFixedStep)
{
    // A fixed step of 10 replaces the default rule: 25 adds need capacities 10, 20 and 30.
    TtvxList list(10);
    EXPECT_EQ(capacities(list, 25), (std::vector<int>{0, 10, 20, 30}));
}

TEST(TtvxList, ReCapacityOfAnEmptyListReleasesTheArray)
{
    // Delete does not shrink the array; ReCapacity on an empty list brings capacity back to 0.
    TtvxList list;
    list.Add(P(1));
    list.Delete(0);
    list.ReCapacity();
    EXPECT_EQ(list.Capacity(), 0);
}

TEST(TtvxList, IndexErrorsNameTheIndexAndLeaveTheList)
{
    TtvxList list;
    list.Add(P(1));
    list.Add(P(2));
    struct Case { const char *what; std::function<void()> call; int index; };
    // Each call is out of range for a two-item list. The message must name the bad index, and the
    // items must be unchanged afterwards; Move is checked at both ends.
    const Case cases[] = {
        {"insert past count", [&] { list.Insert(3, P(9)); }, 3},
        {"get -1", [&] { list.Get(-1); }, -1},
        {"get count", [&] { list.Get(2); }, 2},
        {"put count", [&] { list.Put(2, P(9)); }, 2},
        {"delete count", [&] { list.Delete(2); }, 2},
        {"move to count", [&] { list.Move(0, 2); }, 2},
        {"move from count", [&] { list.Move(5, 0); }, 5},
    };
    for (const Case &c : cases) {
        try {
            c.call();
            ADD_FAILURE() << c.what << " did not raise";
        } catch (const EListError &e) {
            EXPECT_EQ(e.Message, QStringLiteral("List index out of bounds (%1)").arg(c.index)) << c.what;
        }
        EXPECT_EQ(list.Count(), 2);
        EXPECT_EQ(list.Get(0), P(1));
        EXPECT_EQ(list.Get(1), P(2));
    }
    // Count itself is a valid Insert position, unlike for Get or Put.
    list.Insert(2, P(3)); // Insert(Count) appends
    EXPECT_EQ(list.Get(2), P(3));
}

TEST(TtvxList, MoveKeepsTheOtherItemsInOrder)
{
    TtvxList list;
    for (int i = 1; i <= 5; ++i)
        list.Add(P(i));
    // Moving index 0 to 3 takes P(1) out and reinserts it at 3, shifting the three items after it
    // left by one.
    list.Move(0, 3);
    std::vector<void *> got(list.List(), list.List() + list.Count());
    EXPECT_EQ(got, (std::vector<void *>{P(2), P(3), P(4), P(1), P(5)}));
    EXPECT_EQ(list.IndexOf(P(1)), 3);
    EXPECT_EQ(list.IndexOf(P(9)), -1);
}

// --- order list ---

namespace {

// An order list of integers compared by value.
struct IntOrderList {
    // The compare receives base indexes and reads the values through the list. The lambda captures
    // this, so the struct must stay where it was constructed.
    explicit IntOrderList(bool autoSort) : list(autoSort)
    {
        list.SetCompare([this](int a, int b) { return CompareIntegers(value(a), value(b)); });
    }
    // Recovers the integer stored in the pointer at a base index.
    int value(int base) const { return int(reinterpret_cast<intptr_t>(list.Get(base))); }
    // Lists values in sorted order by walking GetIndexAtOrder from 0 to Count - 1.
    std::vector<int> byOrder() const
    {
        std::vector<int> v;
        for (int k = 0; k < list.Count(); ++k)
            v.push_back(value(list.GetIndexAtOrder(k)));
        return v;
    }
    // The index-to-order and order-to-index maps must invert each other for every base index.
    void checkMaps() const
    {
        for (int i = 0; i < list.Count(); ++i)
            ASSERT_EQ(list.GetIndexAtOrder(list.GetOrderAtIndex(i)), i);
    }
    TtvxOrderList list;
};

} // namespace

// Each step applies one random operation to the list and to a reference vector, then requires the
// list's order to equal a stable sort of the reference. Values below 50 make ties common, so equal
// items must keep base order. The fixed seed makes failures repeatable; an empty list always takes
// an add.
TEST(TtvxOrderList, RandomOperationsMatchAStableSortOfTheItems)
{
    std::mt19937 rng(12345);
    for (int round = 0; round < 20; ++round) {
        IntOrderList o(true);
        std::vector<int> ref; // the items in base order
        for (int step = 0; step < 400; ++step) {
            const int op = int(rng() % 10);
            const int n = int(ref.size());
            const int value = int(rng() % 50); // many ties
            if (op < 4 || n == 0) {
                o.list.Add(P(value));
                ref.push_back(value);
            } else if (op < 6) {
                const int at = int(rng() % (n + 1));
                o.list.Insert(at, P(value));
                ref.insert(ref.begin() + at, value);
            } else if (op < 8) {
                const int at = int(rng() % n);
                o.list.Delete(at);
                ref.erase(ref.begin() + at);
            } else {
                const int at = int(rng() % n);
                o.list.Put(at, P(value));
                ref[size_t(at)] = value;
            }
            ASSERT_NO_FATAL_FAILURE(o.checkMaps());
            // Equal values keep base order: the order is a stable sort of the base order.
            std::vector<int> order(ref.size());
            for (size_t i = 0; i < order.size(); ++i)
                order[i] = int(i);
            std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return ref[size_t(a)] < ref[size_t(b)]; });
            for (size_t k = 0; k < order.size(); ++k)
                ASSERT_EQ(o.list.GetIndexAtOrder(int(k)), order[k]) << "round " << round << " step " << step;
        }
    }
}

TEST(TtvxOrderList, BatchedAddsAgreeWithReadingAfterEveryStep)
{
    // One list is read after every step, the other only now and then; Moves
    // make the order disagree with the compare, after which adds go one by one.
    std::mt19937 rng(777);
    for (int round = 0; round < 30; ++round) {
        IntOrderList eager(true), batched(true);
        for (int step = 0; step < 300; ++step) {
            const int op = int(rng() % 20);
            const int n = eager.list.Count();
            const int value = int(rng() % 40);
            // Adds are 12 of the 20 choices, so several adds can queue up in batched between
            // reads.
            if (op < 12 || n < 2) {
                eager.list.Add(P(value));
                batched.list.Add(P(value));
            } else if (op < 14) {
                const int at = int(rng() % n);
                eager.list.Insert(at, P(value));
                batched.list.Insert(at, P(value));
            } else if (op < 16) {
                const int at = int(rng() % n);
                eager.list.Delete(at);
                batched.list.Delete(at);
            } else if (op < 17) {
                const int at = int(rng() % n);
                eager.list.Put(at, P(value));
                batched.list.Put(at, P(value));
            } else if (op < 18) {
                const int from = int(rng() % n), to = int(rng() % n);
                eager.list.Move(from, to);
                batched.list.Move(from, to);
            } else if (op < 19) {
                eager.list.ReIndex();
                batched.list.ReIndex();
            } else {
                // Reading batched here forces its queued adds to be placed before comparing with
                // eager.
                ASSERT_EQ(batched.byOrder(), eager.byOrder());
            }
            // eager is read after every step, so each of its adds is placed at once; batched is
            // checked only at the end of the round.
            ASSERT_NO_FATAL_FAILURE(eager.checkMaps());
        }
        ASSERT_NO_FATAL_FAILURE(batched.checkMaps());
        for (int k = 0; k < eager.list.Count(); ++k)
            ASSERT_EQ(batched.list.GetIndexAtOrder(k), eager.list.GetIndexAtOrder(k)) << "round " << round;
    }
}

// Move changes base indexes but not values, so the sorted sequence of values is the same before
// and after, with 10 still first.
TEST(TtvxOrderList, MoveKeepsEveryItemsSortedPosition)
{
    IntOrderList o(true);
    for (int v : {50, 10, 40, 20, 30})
        o.list.Add(P(v));
    const std::vector<int> before = o.byOrder();
    o.list.Move(0, 4);
    o.list.Move(3, 1);
    EXPECT_EQ(o.byOrder(), before);
    o.checkMaps();
    EXPECT_EQ(o.value(o.list.GetIndexAtOrder(0)), 10);
}

// With every compare equal, the order must match base order for all 30 adds.
TEST(TtvxOrderList, CompareOfAllEqualKeepsInsertionOrder)
{
    TtvxOrderList list(true);
    list.SetCompare([](int, int) { return 0; });
    for (int i = 0; i < 30; ++i)
        list.Add(P(100 + i));
    for (int k = 0; k < 30; ++k)
        EXPECT_EQ(list.GetIndexAtOrder(k), k);
}

// The list is unsorted without a compare, and sorted access raises. SetCompare alone doesn't sort,
// and ReIndex sorts once, but a later Add makes the list unsorted again. Turning AutoSort on sorts
// it again, so 2 lands at order 1, and order 3 is past Count and raises.
TEST(TtvxOrderList, SortedAccessNeedsASortedList)
{
    TtvxOrderList list;
    list.Add(P(3));
    list.Add(P(1));
    try {
        list.GetItemsByOrder(1);
        FAIL();
    } catch (const EListError &e) {
        EXPECT_EQ(e.Message, QStringLiteral("Operation not allowed with nonsorted list"));
    }
    list.SetCompare([&](int a, int b) { return CompareIntegers(int(intptr_t(list.Get(a))), int(intptr_t(list.Get(b)))); });
    EXPECT_FALSE(list.Sorted()); // a compare without AutoSort does not sort
    list.ReIndex();
    EXPECT_EQ(list.GetItemsByOrder(0), P(1));
    list.Add(P(2));
    EXPECT_FALSE(list.Sorted());
    list.SetAutoSort(true);
    EXPECT_TRUE(list.Sorted());
    EXPECT_EQ(list.GetItemsByOrder(1), P(2));
    EXPECT_THROW(list.GetIndexAtOrder(3), EListError);
}

TEST(TtvxOrderList, ReIndexSortsSmallAndLargeRanges)
{
    // 13 entries are finished by insertion sort, 14 and more by quicksort.
    for (int n : {0, 1, 2, 13, 14, 15, 100, 5000}) {
        for (bool randomMiddle : {false, true}) {
            // Sizes straddle 13 and 14 to reach both sort paths, with and without a random pivot;
            // seeding by n keeps each case repeatable.
            IntOrderList o(false);
            o.list.SetUseRandomMiddle(randomMiddle);
            std::mt19937 rng{unsigned(n)};
            std::vector<int> values;
            for (int i = 0; i < n; ++i) {
                values.push_back(int(rng() % 100));
                o.list.Add(P(values.back()));
            }
            o.list.ReIndex();
            std::stable_sort(values.begin(), values.end());
            EXPECT_EQ(o.byOrder(), values) << n;
            o.checkMaps();
        }
    }
}

TEST(SortIndexArray, SortsByTheCallersCompareAndGrowsItsStack)
{
    // SortIndexArray sorts the array in place between two inclusive bounds using the caller's
    // compare. The compare here is reversed, so the result must be descending; for n = 1 both
    // bounds are 0.
    for (int n : {1, 13, 14, 1000, 100000}) {
        std::mt19937 rng{unsigned(n)};
        std::vector<int> items(static_cast<size_t>(n));
        for (int &v : items)
            v = int(rng() % 1000) - 500;
        std::vector<int> expected = items;
        std::sort(expected.begin(), expected.end(), std::greater<int>());
        TtvxSortWorkStack stack;
        SortIndexArray(items.data(), 0, n - 1, stack, [](int a, int b) { return CompareIntegers(b, a); });
        EXPECT_EQ(items, expected) << n;
    }
    // A tiny stack must grow rather than overflow.
    std::vector<int> items(20000);
    for (size_t i = 0; i < items.size(); ++i)
        items[i] = int((i * 7919) % 20000);
    // A stack of size 1 must grow during the sort. Since 7919 and 20000 share no factor, i * 7919
    // mod 20000 fills the array with a permutation of 0 to 19,999.
    TtvxSortWorkStack tiny(1);
    SortIndexArray(items.data(), 0, int(items.size()) - 1, tiny, CompareIntegers);
    EXPECT_TRUE(std::is_sorted(items.begin(), items.end()));
}

TEST(CompareIntegers, ThreeWay)
{
    // The result is -1, 0 or 1, not the difference of the arguments.
    EXPECT_EQ(CompareIntegers(1, 2), -1);
    EXPECT_EQ(CompareIntegers(2, 2), 0);
    EXPECT_EQ(CompareIntegers(-1, -7), 1);
}

TEST(TtvxOrderList, ARaisingCompareLeavesTheWaitingItemsToPlaceLater)
{
    // After the compare throws on a read, the queued items are not lost. Once it works again, base
    // index adds - 1 - k sits at order k under the descending compare.
    for (int adds : {3, 40}) { // placed one by one, and merged
        bool fail = false;
        TtvxOrderList list(true);
        list.SetCompare([&](int a, int b) {
            if (fail)
                throw Exception("compare failed");
            return CompareIntegers(int(intptr_t(list.Get(b))), int(intptr_t(list.Get(a)))); // descending
        });
        for (int i = 0; i < adds; ++i)
            list.Add(P(i));
        fail = true;
        EXPECT_THROW(list.GetIndexAtOrder(0), Exception);
        fail = false;
        for (int k = 0; k < adds; ++k)
            EXPECT_EQ(list.GetIndexAtOrder(k), adds - 1 - k) << adds;
    }
}

// --- owning order list ---

namespace {

// A value that logs its freeing, with how many items its list still held then.
struct Logged {
    // List is a back pointer, so the destructor can record how many items the list held at that
    // moment.
    int Value;
    QStringList *Log;
    const TtvxOwnedOrderList<Logged> *List;
    // Logs value/count, so the log shows both the freeing order and whether the item had left the
    // list first.
    ~Logged() { *Log << QStringLiteral("%1/%2").arg(Value).arg(List->Count()); }
};

} // namespace

// Values 30, 10, 20 and 40 sit at bases 0 to 3. Delete(1) frees 10 once three items remain,
// leaving bases 30, 20, 40, so order 0 is base 1 and base 0 is at order 1. Clear empties the list
// before freeing, from the last base index to the first.
TEST(TtvxOwnedOrderList, FreesWhatLeavesAndKeepsTheOrderOfTheRest)
{
    QStringList log;
    {
        TtvxOwnedOrderList<Logged> list(true);
        list.SetCompare([&list](int a, int b) { return CompareIntegers(list.Items(a)->Value, list.Items(b)->Value); });
        for (int v : {30, 10, 20, 40})
            list.Add(std::make_unique<Logged>(v, &log, &list));
        EXPECT_EQ(list.ItemsByOrder(0)->Value, 10);
        list.Delete(1);
        EXPECT_EQ(log, QStringList{"10/3"});
        EXPECT_EQ(list.ItemsByOrder(0)->Value, 20);
        EXPECT_EQ(list.GetIndexAtOrder(0), 1);
        EXPECT_EQ(list.GetOrderAtIndex(0), 1);
        EXPECT_EQ(list.IndexOf(list.ItemsByOrder(2)), 2);
        EXPECT_THROW(list.Delete(3), EListError);
        EXPECT_EQ(list.Count(), 3);
        list.Clear();
        EXPECT_EQ(log, (QStringList{"10/3", "40/0", "20/0", "30/0"}));
        list.Add(std::make_unique<Logged>(50, &log, &list));
    }
    EXPECT_EQ(log.last(), "50/0"); // and the list's end frees the rest
}
