/*
 * Hands a band's views to page cuts that come in rising order. Start sorts them once by where they
 * begin, and each Take moves a cursor past the new ones, so each view leaves the sorted list only
 * once. Views taken before are looked at again while they stay in the band.
 */
#include "report/tvxpCutQueue.h"

#include "platform/report/Band.h"

#include <algorithm>

void TtvxpCutQueue::Start(const TrpxBand &ABand, bool AAcross)
{
    band_ = &ABand;
    across_ = AAcross;
    byBegin_.clear();
    left_.clear();
    next_ = 0;
    const std::vector<TrpxView *> views = ABand.Views();
    byBegin_.reserve(views.size());
    for (size_t i = 0; i < views.size(); ++i)
        byBegin_.push_back({BeginOf(*views[i]), i, views[i]});
    std::stable_sort(byBegin_.begin(), byBegin_.end(),
                     [](const TEntry &a, const TEntry &b) { return a.Begin < b.Begin; });
}

std::vector<TrpxView *> TtvxpCutQueue::Take(double ACut)
{
    std::vector<TEntry> due, left;
    // A view taken before is tested at where it begins now, not where it began, and is dropped
    // once the band no longer owns it.
    for (const TEntry &e : left_)
        if (e.View->Owner() == band_)
            (BeginOf(*e.View) < ACut ? due : left).push_back(e);
    for (; next_ < byBegin_.size() && byBegin_[next_].Begin < ACut; ++next_)
        due.push_back(byBegin_[next_]);
    std::sort(due.begin(), due.end(), [](const TEntry &a, const TEntry &b) { return a.Order < b.Order; });
    left.insert(left.end(), due.begin(), due.end());
    left_ = std::move(left);
    std::vector<TrpxView *> views;
    views.reserve(due.size());
    for (const TEntry &e : due)
        views.push_back(e.View);
    return views;
}

double TtvxpCutQueue::BeginOf(const TrpxView &AView) const
{
    return across_ ? AView.Left() : AView.Top();
}
