// The header cells a cross-tab's page cuts take: those of the work band that begin before
// each cut, in the band's order, as a walk over the whole band would find them.
#include "report/tvxpCutQueue.h"

#include "platform/report/Band.h"
#include "platform/report/MemoView.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

// Every view of the band that begins before the cut, in the band's order.
std::vector<TrpxView *> WalkTheBand(const TrpxBand &ABand, bool AAcross, double ACut)
{
    std::vector<TrpxView *> out;
    for (TrpxView *v : ABand.Views())
        if ((AAcross ? v->Left() : v->Top()) < ACut)
            out.push_back(v);
    return out;
}

} // namespace

TEST(CutQueue, TakesWhatAWalkOverTheWholeBandTakes)
{
    // Cells in traversal order, whose enclosing cells come after the cells they enclose; each
    // cut moves the cells that end before it to a page band and splits those that reach beyond,
    // whose rest stays in the work band from the cut on.
    for (const bool across : {false, true}) {
        SCOPED_TRACE(across ? "across" : "down");
        std::mt19937 rng(across ? 3 : 5);
        TrpxBand work;
        for (int group = 0; group < 60; ++group) {
            const double top = group * 100.0;
            for (int row = 0; row < 5; ++row) {
                auto *cell = new TrpxMemoView(&work);
                cell->SetBounds(across ? top + row * 20 : 0, across ? 0 : top + row * 20, 20, 20);
            }
            auto *enclosing = new TrpxMemoView(&work);
            const double size = 100 + double(rng() % 3) * 100; // some span the next groups too
            enclosing->SetBounds(across ? top : 0, across ? 0 : top, across ? size : 30, across ? 30 : size);
        }
        TtvxpCutQueue queue;
        queue.Start(work, across);
        std::vector<std::unique_ptr<TrpxBand>> pages;
        for (double cut = 70; work.ObjectCount() > 0; cut += 70 + double(rng() % 200)) {
            const std::vector<TrpxView *> expected = WalkTheBand(work, across, cut);
            ASSERT_EQ(queue.Take(cut), expected) << "cut " << cut;
            pages.push_back(std::make_unique<TrpxBand>());
            for (TrpxView *v : expected) {
                const double begin = across ? v->Left() : v->Top();
                const double end = begin + (across ? v->Width() : v->Height());
                if (end <= cut) {
                    v->SetParent(pages.back().get());
                } else if (across) {
                    v->SetWidth(end - cut);
                    v->SetLeft(cut);
                } else {
                    v->SetHeight(end - cut);
                    v->SetTop(cut);
                }
            }
        }
        EXPECT_TRUE(queue.Take(1e12).empty());
    }
}
