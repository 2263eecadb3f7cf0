#pragma once

#include "platform/rtl/Object.h"
#include "slice/tvxTopNsTotals.h"

#include <QString>

#include <memory>
#include <vector>

class TtvxSlice;
class TtvxAxisContainer;
class TtvxAxisField;
class TtvxMeasureField;
class TtvxMeasuresContainer;
class TtvxTopNs;
class TtvxTree;
class TtvxXMLItem;

enum TtvxTopType : quint8 { ttMax, ttMin };

// The top-N rule of one axis field: keeps, within each parent member, the
// members with the N largest (or smallest) values of one measure; the others
// are folded into an Other member or, as a filter, leave the slice.
class TtvxTopNProcessor : public TObject {
public:
    TtvxTopNProcessor(TtvxAxisField *AAxisField, TtvxTopNs *ATopNs);
    ~TtvxTopNProcessor() override;

    TtvxAxisField *AxisField() const { return FAxisField; }
    TtvxMeasureField *Measure() const { return FMeasure; }
    void SetMeasure(TtvxMeasureField *Value);
    TtvxTopType TopType() const { return FTopType; }
    void SetTopType(TtvxTopType Value);
    int TopCount() const { return FTopCount; }
    void SetTopCount(int Value);
    bool CreateOthers() const { return FCreateOthers; }
    // Switching Others off clears every rule of the slice first.
    void SetCreateOthers(bool Value);
    bool Active() const { return FActive; }
    // Without a measure nothing happens; activating clears the rules it may not stand beside.
    void SetActive(bool Value);
    // "most 10 Importe / Vendedor (Create <others>)".
    QString AsString() const;
    // A "topnprocessor" element of a layout: field, measure, count, Others, most or least.
    void SaveToXML(TtvxXMLItem *AItem) const;

    // Whether a good record (indexed among the filter manager's good records) is Other.
    bool GetIsOther(int ARecIndex) const
    {
        if (FCount <= 0 || ARecIndex < 0 || ARecIndex >= FCount)
            return false;
        return (FList[size_t(ARecIndex) >> 3] >> (ARecIndex & 7)) & 1;
    }
    bool IsOther(int ARecIndex) const { return GetIsOther(ARecIndex); }
    void SetIsOther(int ARecIndex, bool Value);
    // Marks sized for the current good records (all clear) while active, or dropped; ranks dropped.
    void ResetMarks();
    // The rank of every node of the rule's level at the last computation (0: not kept).
    const std::vector<qint32> &RankList() const { return FRankList; }
    // The build of the axis's source tree whose nodes the ranks were taken on.
    quint32 RankedTreeSerial() const { return FRankedTreeSerial; }

    // The set forgets this processor (it is going away first).
    void DetachTopNs() { FTopNs = nullptr; }

private:
    friend class TtvxTopNs;
    TtvxSlice *Slice() const;
    TtvxAxisContainer *Axis() const;
    // Closes a change of the rule with chs_TopNChanged.
    void Changed();
    void StoreInactive();
    void MarkAllOther();

    TtvxAxisField *FAxisField;           // not owned
    TtvxTopNs *FTopNs;                   // not owned; nullptr once the set is gone
    TtvxMeasureField *FMeasure = nullptr; // not owned; nullptr: no rule
    qint32 FCount = 0;                   // records covered by FList
    std::vector<quint8> FList;           // one bit per good record: set for Other
    TtvxTopType FTopType = ttMax;
    qint32 FTopCount = 0;
    bool FCreateOthers = true;
    bool FActive = false;
    std::vector<qint32> FRankList; // per node of the rule's level
    quint32 FRankedTreeSerial = 0;
};

// The slice's top-N rules: at most one filtering rule and then no other, or
// at most one Others rule per axis.
class TtvxTopNs : public TObject {
public:
    explicit TtvxTopNs(TtvxSlice *ASlice) : FSlice(ASlice) {}
    ~TtvxTopNs() override;

    TtvxSlice *Slice() const { return FSlice; }
    int ActiveCount() const;
    bool AsFilter() const { return FAsFilter; }
    TtvxTopNProcessor *FilterTopN() const { return FFilterTopN; }
    int Step() const { return FStep; }
    void SetStep(int Value) { FStep = Value; }
    // Records kept by a filtering rule at the last computation.
    int GoodRecCount() const { return FGoodRecCount; }

    // Puts one rule on ADimension, clearing the rules it may not stand beside.
    void SetTopN(TtvxAxisField *ADimension, TtvxMeasureField *AMeasure, bool ACreateOthers, int ATopCount,
                 TtvxTopType ATopType);
    void ClearTopN();
    void ClearTopNInAxis(TtvxAxisContainer *AAxis);
    // A measure goes away: every rule ranking by it is switched off and forgets it.
    void RemoveMeasure(TtvxMeasureField *AMeasure);
    // The same without a change of the slice (the measure is being freed); true when a rule was active.
    bool ForgetMeasure(TtvxMeasureField *AMeasure);
    // The "topn" element of a layout: the active rules, column fields first. Loading puts each
    // rule on as SetTopN does; a rule naming a field or measure the slice lacks is skipped.
    void SaveToXML(TtvxXMLItem *AItem) const;
    void LoadFromXML(const TtvxXMLItem *AItem);
    // Top-level nodes carry the processors that have a measure: column fields, then row fields.
    std::unique_ptr<TtvxTree> BuildTree() const;

    // Good index under the filter manager of the AGoodTopNRec-th kept record, and back (-1: not kept).
    int GetGoodIndex(int AGoodTopNRec) const;
    int GetGoodTopNRec(int AGoodIndex) const
    {
        if (AGoodIndex < 0 || !FilterInForce())
            return AGoodIndex;
        return size_t(AGoodIndex) < FGoodRecIndexReverse.size() ? FGoodRecIndexReverse[size_t(AGoodIndex)] : -1;
    }
    bool NeedSortXAxis() const;
    bool NeedSortYAxis() const;
    // Whether a level of the axis's source tree forms Other nodes.
    bool AxisHasTopNCheck(const TtvxAxisContainer *AAxis) const;
    // Every processor's marks reset, step 0, no remapping.
    void ResetTopN();
    // Ranks the members of every active rule on the first cells and marks the Other records.
    void ComputeTopN();
    // The same without the first cells, where every rule ranks by plain totals (see TtvxTopNTotals):
    // they are added up from the good records. False where some rule needs the cells; the caller
    // then builds them and calls ComputeTopN.
    bool ComputeTopNFromTotals();
    // Off, every computation ranks on a full cell build (checks compare the two ways).
    void SetRankFromTotals(bool Value) { FRankFromTotals = Value; }
    // Whether the last computation ranked on totals from the records.
    bool RankedFromTotals() const { return FRankedFromTotals; }
    // Whether the second pass runs on the kept records of a filtering rule.
    bool FilterInForce() const { return FStep == 1 && FAsFilter && FFilterTopN; }

    void Register(TtvxTopNProcessor *AProcessor) { FProcessors.push_back(AProcessor); }
    void Unregister(TtvxTopNProcessor *AProcessor);

private:
    friend class TtvxTopNProcessor;
    bool NeedSortAxis(const TtvxAxisContainer *AAxis) const;
    // The rules to compute, in order: column fields, then row fields.
    template <class F>
    void ForEachRule(F AVisit) const;
    bool RulesRankOnPlainTotals() const;
    // ATotals: the rule's totals from the records; nullptr: rank on the cells.
    void ComputeRule(TtvxAxisContainer *AAxis, int AFieldIndex, TtvxTopNProcessor *ARule,
                     const TtvxTopNTotals *ATotals);
    static void RankTotals(const TtvxTopNTotals &ATotals, TtvxTopNProcessor *ARule);
    void RankLevel(const TtvxAxisContainer *AAxis, int ALevel, int AMeasure, TtvxTopNProcessor *ARule) const;
    static void RankVariants(const std::vector<qint32> &ANodes, const std::vector<qint32> &AParents,
                             const TtvxMeasuresContainer *AMC, bool AIsBase, int ALevel, int AMeasure,
                             TtvxTopNProcessor *ARule);
    // ANodes: the good records' nodes on ALevel where the totals just read them; nullptr: read here.
    void UnmarkKeptRecords(const TtvxAxisContainer *AAxis, int ALevel, TtvxTopNProcessor *ARule,
                           const TtvxRecordNodes *ANodes);
    void FillGoodRecIndex();
    void FreeRemapping();

    TtvxSlice *FSlice; // not owned
    bool FAsFilter = false;
    TtvxTopNProcessor *FFilterTopN = nullptr; // not owned
    int FStep = 0;
    qint32 FGoodRecCount = 0;
    std::vector<qint32> FGoodRecIndex;        // kept position -> good index
    std::vector<qint32> FGoodRecIndexReverse; // good index -> kept position, -1 when not kept
    std::vector<TtvxTopNProcessor *> FProcessors; // not owned: each belongs to its axis field
    TtvxRecordNodes FRecordNodes;                 // scratch of the unmarking, kept between computations
    std::vector<quint8> FKeptOfIndex;
    TtvxTopNTotals FTotals;                       // scratch of the first pass on totals
    bool FRankFromTotals = true;
    bool FRankedFromTotals = false;
};
