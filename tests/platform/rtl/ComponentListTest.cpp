/*
 * Drives TComponentList through appends and removals and compares it against a std::vector model.
 * ExpectSame checks the count, the entry order, Last, At, Contains and IndexOf. It runs these
 * checks over every component ever made, so a removed one that lingers in the list is caught. A
 * second test checks that a copy of Entries is unaffected by later removals.
 */
#include "platform/rtl/ComponentList.h"

#include "platform/rtl/Component.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

// The list against a plain vector after every step: count, order, positions, membership.
void ExpectSame(const TComponentList &AList, const std::vector<TComponent *> &AModel,
                const std::vector<std::unique_ptr<TComponent>> &AAll)
{
    // ASSERT stops this helper before the per-index loop if the count is wrong.
    ASSERT_EQ(AList.Count(), int(AModel.size()));
    EXPECT_EQ(AList.Entries(), AModel);
    EXPECT_EQ(AList.Last(), AModel.empty() ? nullptr : AModel.back());
    for (size_t i = 0; i < AModel.size(); ++i)
        ASSERT_EQ(AList.At(int(i)), AModel[i]);
    // Walking all components, not only the model, checks that removed ones give Contains false and
    // IndexOf -1.
    for (const auto &c : AAll) {
        const auto it = std::find(AModel.begin(), AModel.end(), c.get());
        ASSERT_EQ(AList.Contains(c.get()), it != AModel.end());
        ASSERT_EQ(AList.IndexOf(c.get()), it == AModel.end() ? -1 : int(it - AModel.begin()));
    }
}

} // namespace

TEST(ComponentList, KeepsTheOrderOfAVectorThroughEveryKindOfRemoval)
{
    // Short lists and long ones, emptied from the front, from the back, from the middle and at random.
    enum Order { Front, Back, Middle, Random };
    // Short and long lists are each emptied four ways, so removal is tried at many lengths and
    // positions.
    for (const int size : {3, 8, 9, 40, 300})
        for (const Order order : {Front, Back, Middle, Random}) {
            SCOPED_TRACE(testing::Message() << "size " << size << " order " << order);
            std::vector<std::unique_ptr<TComponent>> all;
            for (int i = 0; i < size; ++i)
                all.push_back(std::make_unique<TComponent>());
            TComponentList list;
            std::vector<TComponent *> model;
            for (const auto &c : all) {
                list.Append(c.get());
                model.push_back(c.get());
            }
            ExpectSame(list, model, all);
            // Seeding with the size makes each run repeatable, so a failing case fails the same
            // way every time.
            std::mt19937 rng{unsigned(size)};
            while (!model.empty()) {
                size_t at = 0;
                switch (order) {
                case Front: at = 0; break;
                case Back: at = model.size() - 1; break;
                case Middle: at = model.size() / 2; break;
                case Random: at = rng() % model.size(); break;
                }
                EXPECT_TRUE(list.Remove(model[at]));
                // A second removal of the same pointer must report false, so no duplicate was left
                // behind.
                EXPECT_FALSE(list.Remove(model[at]));
                model.erase(model.begin() + long(at));
                // Now and then one comes back at the end, as a component given a new owner does.
                if (rng() % 4 == 0) {
                    TComponent *back = all[rng() % all.size()].get();
                    // The component is re-appended only when absent, so the model never holds a
                    // duplicate and the list is never asked to hold one.
                    if (std::find(model.begin(), model.end(), back) == model.end()) {
                        list.Append(back);
                        model.push_back(back);
                    }
                }
                // Checking only when the size is a multiple of 7 samples many states without a
                // full check each step. The check after the loop covers the emptied list.
                if (model.size() % 7 == 0)
                    ExpectSame(list, model, all);
            }
            ExpectSame(list, model, all);
        }
}

TEST(ComponentList, ACopyOfTheEntriesStaysAsItIsWhileTheListChanges)
{
    std::vector<std::unique_ptr<TComponent>> all;
    TComponentList list;
    for (int i = 0; i < 20; ++i) {
        all.push_back(std::make_unique<TComponent>());
        list.Append(all.back().get());
    }
    // This copy is taken before every even-indexed component is removed, and it must still hold
    // all 20.
    const std::vector<TComponent *> entries = list.Entries();
    for (int i = 0; i < 20; i += 2)
        list.Remove(all[size_t(i)].get());
    ASSERT_EQ(entries.size(), 20u);
    EXPECT_EQ(entries[0], all[0].get());
    EXPECT_EQ(list.Count(), 10);
    EXPECT_EQ(list.At(0), all[1].get());
    // Out-of-range indexes on either side give nullptr rather than throwing.
    EXPECT_EQ(list.At(-1), nullptr);
    EXPECT_EQ(list.At(10), nullptr);
}
