#pragma once
// The header cells of a cross-tab's work band that each page cut takes: the cuts come in
// rising order, so each cell is looked at when its turn comes instead of at every cut, and
// cutting a table of n rows into pages takes n steps rather than n times the pages.

#include <cstddef>
#include <vector>

class TrpxBand;
class TrpxView;

class TtvxpCutQueue {
public:
    // Takes the views of the band as they lie now, by where they begin across (AAcross) or down.
    void Start(const TrpxBand &ABand, bool AAcross);
    // The views still in the band that begin before ACut, in the band's order; ACut grows
    // from call to call. What a cut leaves in the band (the part of a cell beyond it) is
    // looked at again by the cuts that follow.
    std::vector<TrpxView *> Take(double ACut);

private:
    struct TEntry {
        double Begin;  // where the view began when the queue started
        size_t Order;  // its place in the band
        TrpxView *View;
    };
    double BeginOf(const TrpxView &AView) const;

    const TrpxBand *band_ = nullptr;
    bool across_ = false;
    std::vector<TEntry> byBegin_;  // by Begin, then Order
    size_t next_ = 0;              // the first entry not taken yet
    std::vector<TEntry> left_;     // taken before and still in the band
};
