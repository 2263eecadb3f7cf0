#pragma once

#include "platform/rtl/Object.h"

#include <vector>

class TtvxSlice;
class TtvxAxisField;
class TtvxTopNs;

// The top-N rule of one axis field. Only its switch lives here so far; the
// rule itself (count, measure, Other member) comes with the cells.
class TtvxTopNProcessor : public TObject {
public:
    TtvxTopNProcessor(TtvxAxisField *AAxisField, TtvxTopNs *ATopNs);
    ~TtvxTopNProcessor() override;

    bool Active() const { return FActive; }
    // Stores the switch; the slice is told through chs_TopNChanged by the callers that need it.
    void SetActive(bool Value) { FActive = Value; }
    // True when the good record lies in this level's Other member.
    bool IsOther(int AGoodIndex) const { Q_UNUSED(AGoodIndex); return false; }
    TtvxAxisField *AxisField() const { return FAxisField; }
    // The set forgets this processor (it is going away first).
    void DetachTopNs() { FTopNs = nullptr; }

private:
    TtvxAxisField *FAxisField; // not owned
    TtvxTopNs *FTopNs;         // not owned; nullptr once the set is gone
    bool FActive = false;
};

// The slice's top-N rules.
class TtvxTopNs : public TObject {
public:
    explicit TtvxTopNs(TtvxSlice *ASlice) : FSlice(ASlice) {}
    ~TtvxTopNs() override;

    int ActiveCount() const;
    bool AsFilter() const { return false; }
    int Step() const { return FStep; }
    void SetStep(int Value) { FStep = Value; }
    // Clears every processor's computed state and goes back to step 0.
    void Reset() { FStep = 0; }

    void Register(TtvxTopNProcessor *AProcessor) { FProcessors.push_back(AProcessor); }
    void Unregister(TtvxTopNProcessor *AProcessor);

private:
    TtvxSlice *FSlice; // not owned
    int FStep = 0;
    std::vector<TtvxTopNProcessor *> FProcessors; // not owned: each belongs to its axis field
};
