#pragma once

#include "platform/rtl/Object.h"
#include "platform/rtl/OwnedList.h"
#include "platform/rtl/Variant.h"

#include <QString>

#include <functional>
#include <memory>

class TtvxXMLItem;
class TtvxRanges;

using TNotifyEvent = std::function<void(TObject *Sender)>;

// Each enumeration has an explicit invalid value: what a file that names no known
// identifier reads as. It matches nothing and indexes no table.
enum TtvxRangeValueCondition : quint8 {
    rvcBetween,
    rvcBeyond,
    rvcEqual,
    rvcNotEqual,
    rvcGreater,
    rvcLess,
    rvcGreaterOrEqual,
    rvcLessOrEqual,
    rvcInvalid = 0xFF,
};
enum TtvxRangeCompareObject : quint8 { rcoValue, rcoText, rcoDate, rcoNull, rcoNotNull, rcoInvalid = 0xFF };
enum TtvxRangeTextCondition : quint8 {
    rtcContains,
    rtcNotContains,
    rtcStartsWith,
    rtcEndsWith,
    rtcInvalid = 0xFF,
};
enum TtvxRangeBinaryOperator : quint8 { rboAnd, rboOr };

// One condition on a single value.
class TtvxRange : public TPersistent {
public:
    // Joins ACollection (which then owns the range) when one is given.
    explicit TtvxRange(TtvxRanges *ACollection = nullptr);
    ~TtvxRange() override; // leaves its collection

    TtvxRangeCompareObject CompareObject() const { return FCompareObject; }
    void SetCompareObject(TtvxRangeCompareObject Value);
    double LowRange() const { return FLowRange; }
    void SetLowRange(double Value);
    double HighRange() const { return FHighRange; }
    void SetHighRange(double Value);
    TtvxRangeValueCondition ValueCondition() const { return FValueCondition; }
    void SetValueCondition(TtvxRangeValueCondition Value);
    TtvxRangeTextCondition TextCondition() const { return FTextCondition; }
    void SetTextCondition(TtvxRangeTextCondition Value);
    const QString &Text() const { return FText; }
    void SetText(const QString &Value);
    TtvxRanges *Collection() const { return FCollection; }

    void BeginUpdate() { ++FUpdateCount; }
    void EndUpdate();
    bool Match(const Variant &AValue) const;
    QString AsString() const;
    void SaveToXML(TtvxXMLItem *AItem) const;
    void LoadFromXML(const TtvxXMLItem *AItem);

    TNotifyEvent OnChange;

protected:
    void AssignTo(TPersistent *Dest) const override;

private:
    friend class TtvxRanges;
    void Changed();

    double FHighRange;
    double FLowRange;
    TtvxRangeValueCondition FValueCondition = rvcBetween;
    TtvxRangeCompareObject FCompareObject = rcoValue;
    TtvxRangeTextCondition FTextCondition = rtcContains;
    QString FText;
    qint32 FUpdateCount = 0;
    TtvxRangeBinaryOperator FOperator = rboAnd; // joins this range to the next one
    TtvxRanges *FCollection = nullptr;           // owner, when in a collection
};

// An ordered set of ranges joined strictly left to right by and/or.
class TtvxRanges : public TPersistent {
public:
    TtvxRanges();
    ~TtvxRanges() override;

    TtvxRange *Add();
    int Count() const { return FItems.Count(); }
    TtvxRange *Items(int AIndex) const { return FItems.Items(AIndex); }
    TtvxRange *GetItem(int AIndex) const { return Items(AIndex); }
    void Delete(int AIndex);
    void Clear();
    TtvxRangeBinaryOperator GetOperator(int AIndex) const;
    void SetOperator(int AIndex, TtvxRangeBinaryOperator Value);
    TtvxRangeCompareObject DefaultCompareObject() const { return FDefaultCompareObject; }
    void SetDefaultCompareObject(TtvxRangeCompareObject Value) { FDefaultCompareObject = Value; }

    void BeginUpdate() { ++FUpdateCount; }
    void EndUpdate();
    void Assign(const TPersistent *Source) override;
    bool Match(const Variant &AValue) const;
    QString AsString() const;

    TNotifyEvent OnChange;

protected:
    // Every change of the collection ends here.
    virtual void Update(TtvxRange *Item);

private:
    friend class TtvxRange;
    void Changed();
    void Insert(TtvxRange *AItem);
    void Remove(TtvxRange *AItem);

    TOwnedList<TtvxRange> FItems;
    TtvxRangeCompareObject FDefaultCompareObject = rcoValue;
    int FUpdateCount = 0;
};
