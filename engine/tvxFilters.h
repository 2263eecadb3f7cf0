/*
 * Declares the record filter of a cube. A filter manager owns a list of filters and reads the
 * entry at index 0 as the value filter. That value filter owns a tree of per-field filters, and
 * each of these holds a filter array with one exclusion bit per value index of its field, plus
 * availability bits. The manager combines the active filters into a bitmap of rejected records and
 * keeps maps between record numbers and positions among passing records. Edits of value filters
 * can be undone: a snapshot lets RollBack restore the earlier bits, and EndUpdate drops it. Counts
 * of excluding arrays are kept per subtree and passed upward, so a filter can tell without a walk
 * whether anything below it excludes.
 */
#pragma once

#include "engine/tvxComponent.h"
#include "engine/tvxCubeField.h"
#include "engine/tvxList.h"
#include "platform/rtl/OwnedList.h"

#include <QString>
#include <memory>
#include <vector>

class TtvxCube;
class TtvxCommonField;
class TtvxFilterManager;
class TtvxUVFilter;
class TtvxCubeFieldFilter;
class TtvxRanges;
class TtvxXMLDocument;
class TtvxXMLItem;
class TStream;

// The kind of a filter in a manager's list. TtvxFilter starts as ft_ByEvent, and TtvxEventFilter
// can be built with any other kind through its AType argument, so the stored kind need not match
// the C++ class.
enum TtvxFilterType { ft_ByUniqueValue, ft_ByEvent, ft_ByScript, ft_BySimpleExpression };
// How a value filter selects. FUVFilterType starts at uvft_Set; with uvft_Single, the index in
// FUVSingleIndex is the one selected value.
enum TtvxUVFilterType { uvft_None, uvft_Single, uvft_Set };

// --- value filters of one field ---

// The included values of one field: an exclusion bitmap (one bit per value
// index, none while nothing is excluded) or one selected value, a snapshot for
// cancelling an edit, and the availability bitmap.
class TtvxNewFilterArray : public TObject {
public:
    explicit TtvxNewFilterArray(TtvxCubeFieldFilter *ACubeFieldFilter);

    // The base array knows no values: a count of zero, index -1 for any value, and no value or
    // null at any index. The dictionary and date/time-part subclasses override all four. With the
    // base defaults, BitmapBytes still gives one byte.
    virtual int GetUVCount() const { return 0; }
    virtual int IndexOfValue(const Variant &) const { return -1; }
    virtual bool GetValue(int, Variant &) const { return false; }
    virtual bool GetIsNull(int) const { return false; }

    bool GetFilter(int AUVIndex) const;
    void SetFilter(int AUVIndex, bool Value);
    // The by-value forms rely on IndexOfValue to find the index, and the base class answers -1 for
    // every value.
    bool GetFilterByValue(const Variant &AUVVarValue) const;
    void SetFilterByValue(const Variant &AUVVarValue, bool Value);
    bool GetAvailable(int AUVIndex) const;
    void SetAllFilter();
    void SetNoneFilter();
    void InverseFilter();
    void SetRangeFilter(const TtvxRanges &ARanges);
    TtvxUVFilterType UVFilterType() const { return FUVFilterType; }
    void SetUVFilterType(TtvxUVFilterType Value);
    int UVSingleIndex() const { return FUVSingleIndex; }
    void SetUVSingleIndex(int Value);
    // ValuePasses reads this count before the bitmap. At zero every index passes, and FFilters,
    // which may then be empty, is never indexed, so the count and the bits have to change
    // together.
    int FilterCount() const { return FFilterCount; }
    // True when the record with this value index gets through.
    bool ValuePasses(int AUVIndex) const { return !(FFilterCount > 0) || GetFilter(AUVIndex); }

    void ReleaseArrays();
    void DropSnapshot();
    void TakeSnapshot();
    // Commits by dropping the snapshot. It never reports failure, so a caller that checks the
    // result always goes on.
    bool EndUpdate() { DropSnapshot(); return true; }
    void RollBack();
    // Uses the unbracketed variant, so the reset runs without a StartEdit/EndEdit pair around it.
    void ResetFilter() { SetAllFilterNoBracket(); }

    // --- availability, driven by the filter manager's record pass ---
    void SetOnlyAvailableSupport(bool Value);
    // Every value available (AAll) or none.
    void ResetAvailable(bool AAll);
    // True when the value was not marked before.
    bool MarkAvailable(int AUVIndex);

    void SaveToXML(TtvxXMLItem *AFieldItem) const;
    void LoadFromXML(TtvxXMLItem *AValuesItem, TtvxVarType AVarType, bool AStoreEnabledValues);

    // Raw exclusion bits. An empty vector means nothing is excluded, so check HasBitmap before
    // indexing into it.
    const std::vector<quint8> &Bitmap() const { return FFilters; }
    bool HasBitmap() const { return !FFilters.empty(); }

protected:
    void StartEdit() const;
    void EndEdit() const;
    void SetFilterCount(int Value);
    void SetAllFilterNoBracket();
    void SetFilterNoBracket(int AUVIndex, bool Value);
    // One byte per eight values, plus one. For example, 10 values give 10/8+1 = 2 bytes, 16 values
    // give 3 (one spare), and a field with no values still gets 1.
    int BitmapBytes() const { return GetUVCount() / 8 + 1; }

    TtvxCubeFieldFilter *FCubeFieldFilter; // owner
    std::vector<quint8> FFilters;          // exclusion bits; empty: nothing excluded
    // Availability tracking is off by default here, while the manager's own flag starts on;
    // SetOnlyAvailableSupport changes it.
    bool FOnlyAvailableSupport = false;
    std::vector<quint8> FAvailableFlags;   // availability bits; empty: every value available
    qint32 FFilterCount = 0;
    // New arrays start in set mode.
    TtvxUVFilterType FUVFilterType = uvft_Set;
    // FSaveFilters, FSaveFilterCount and FSaveSingleIndex hold the state that RollBack can return
    // to; FHasSnapshot tells whether one is held.
    std::vector<quint8> FSaveFilters;      // snapshot
    qint32 FSaveFilterCount = 0, FSaveSingleIndex = 0;
    bool FHasSnapshot = false;
    // Only meaningful under uvft_Single; its snapshot copy is FSaveSingleIndex.
    qint32 FUVSingleIndex = 0;
};

// Values of a dictionary field.
class TtvxNewUVFilterArray : public TtvxNewFilterArray {
public:
    using TtvxNewFilterArray::TtvxNewFilterArray;
    int GetUVCount() const override;
    int IndexOfValue(const Variant &AValue) const override;
    bool GetValue(int AUVIndex, Variant &Value) const override;
    bool GetIsNull(int AUVIndex) const override;
};

// Values of a date or time part field.
class TtvxNewStdSplitFilterArray : public TtvxNewFilterArray {
public:
    using TtvxNewFilterArray::TtvxNewFilterArray;
    int GetUVCount() const override;
    int IndexOfValue(const Variant &AValue) const override;
    bool GetValue(int AUVIndex, Variant &Value) const override;
    bool GetIsNull(int AUVIndex) const override;
};

// The list type used both for a field filter's sub-filters and for the value filter's top-level
// field filters. FindField matches on both field name and kind name, so two entries with the same
// name but different kinds are told apart.
class TtvxCubeFieldFilters : public TOwnedList<TtvxCubeFieldFilter> {
public:
    // The first filter whose field is AName of the kind AType ("uvfield",
    // "datepathfield", "timepathfield"); -1 when none.
    int FindField(const QString &AName, const QString &AType) const;
};

// The value filter of one cube field and, below it, those of its sub-fields.
class TtvxCubeFieldFilter : public TObject {
public:
    // AUVFilter is the value filter the tree belongs to and AMasterCubeFieldFilter is the filter
    // one level up. This object owns none of them, nor AField.
    TtvxCubeFieldFilter(TtvxUVFilter *AUVFilter, TtvxCubeFieldFilter *AMasterCubeFieldFilter, TtvxCommonField *AField);
    ~TtvxCubeFieldFilter() override;

    TtvxUVFilter *UVFilter() const { return FUVFilter; }
    TtvxFilterManager *FilterManager() const;
    TtvxCubeFieldFilter *MasterCubeFieldFilter() const { return FMasterCubeFieldFilter; }
    TtvxCommonField *Field() const { return FField; }
    TtvxCubeFieldFilters *CubeFieldFilters() const { return FCubeFieldFilters.get(); }
    TtvxNewFilterArray *NewFilterArray() const { return FNewFilterArray.get(); }

    // The forwards below dereference FNewFilterArray without a check, so the array must exist for
    // the filter's whole life.
    bool GetFilter(int AUVIndex) const { return FNewFilterArray->GetFilter(AUVIndex); }
    void SetFilter(int AUVIndex, bool Value) { FNewFilterArray->SetFilter(AUVIndex, Value); }
    bool GetFilterByValue(const Variant &V) const { return FNewFilterArray->GetFilterByValue(V); }
    void SetFilterByValue(const Variant &V, bool Value) { FNewFilterArray->SetFilterByValue(V, Value); }
    bool GetAvailable(int AUVIndex) const { return FNewFilterArray->GetAvailable(AUVIndex); }
    void SetAllFilter() { FNewFilterArray->SetAllFilter(); }
    void SetNoneFilter() { FNewFilterArray->SetNoneFilter(); }
    void InverseFilter() { FNewFilterArray->InverseFilter(); }
    void SetRangeFilter(const TtvxRanges &ARanges) { FNewFilterArray->SetRangeFilter(ARanges); }
    TtvxUVFilterType UVFilterType() const { return FNewFilterArray->UVFilterType(); }
    void SetUVFilterType(TtvxUVFilterType Value) { FNewFilterArray->SetUVFilterType(Value); }
    int UVSingleIndex() const { return FNewFilterArray->UVSingleIndex(); }
    void SetUVSingleIndex(int Value) { FNewFilterArray->SetUVSingleIndex(Value); }

    // Counts the whole subtree, not only this field's own array. A filter whose own array excludes
    // nothing, but which has one excluding sub-field, has a count of 1 and reports true.
    bool HasFilteredValues() const { return FCountFilteredFields > 0; }
    int CountFilteredFields() const { return FCountFilteredFields; }
    int UVCount() const { return FNewFilterArray->GetUVCount(); }
    // Read from FUVAvailableCount, a running total that AddAvailable changes by plain deltas with
    // no clamping.
    int UVAvailableCount() const;
    // The array's own count, so it covers this field alone, unlike CountFilteredFields, which
    // counts excluding arrays across the subtree.
    int FilteredValuesCount() const { return FNewFilterArray->FilterCount(); }

    // Whether the record gets through this field's subtree (the slow, general test).
    bool RecordPasses(int ARecIndex) const;
    void ResetFilter();
    void BeginUpdate();
    bool EndUpdate();
    void RollBack();
    void BeginUpdateField();
    bool EndUpdateField();
    void RollBackField();

    void SaveToXML(TtvxXMLItem *AParent) const;
    void LoadFromXML(TtvxXMLItem *AItem);
    // The kind name of the field in the filters XML.
    QString FieldTypeName() const;

    // --- structure ---
    // Adds AFieldDelta to this subtree's count of excluding arrays, passing it up.
    void ChangeCountFilteredFields(int ADelta);
    void RebuildSubFilters();
    void InsertSubFilter(int AIndex, TtvxCommonField *AField);
    void DeleteSubFilter(int AIndex);
    // Depth first, this filter included.
    TtvxCubeFieldFilter *FindFilterOfField(const TtvxCommonField *AField);
    void CollectArrays(std::vector<TtvxCubeFieldFilter *> &AList);
    void ResetAvailable(bool AAll);
    void AddAvailable(int ADelta) { FUVAvailableCount += ADelta; }
    void SetOnlyAvailableSupport(bool Value);

private:
    TtvxUVFilter *FUVFilter;                        // not owned
    TtvxCubeFieldFilter *FMasterCubeFieldFilter;    // not owned
    TtvxCommonField *FField;                        // not owned
    // The sub-filters, owned through the unique_ptr and freed with this filter.
    std::unique_ptr<TtvxCubeFieldFilters> FCubeFieldFilters;
    // Owned; its concrete class decides how values map to indexes.
    std::unique_ptr<TtvxNewFilterArray> FNewFilterArray;
    qint32 FCountFilteredFields = 0; // excluding arrays in this subtree
    // A running total changed by AddAvailable and reported by UVAvailableCount.
    qint32 FUVAvailableCount = 0;
};

// --- filters of a filter manager ---

class TtvxFilter : public TObject {
public:
    TtvxFilter(TtvxFilterManager *AFilterManager, const QString &AName, const QString &ACaption);
    virtual void Open() {}
    virtual void Close() {}
    // Called per record index; true lets the record through this filter.
    virtual bool RecordPasses(int ARecIndex) = 0;
    virtual void BeginUpdate() {}
    virtual bool EndUpdate() { return true; }
    virtual void RollBack() {}
    virtual QString Description() const { return QString(); }
    // Defaults to true, so a kind that does not override it counts as filtering something.
    // TtvxUVFilter overrides it with its count of excluding fields.
    virtual bool HasFilteredValues() const { return true; }
    virtual void ResetFilter() = 0;
    virtual void SaveToXML(TtvxXMLItem *AItem) = 0;
    virtual void LoadFromXML(TtvxXMLItem *AItem) = 0;

    TtvxFilterType FilterType() const { return FFilterType; }
    TtvxFilterManager *FilterManager() const { return FFilterManager; }
    bool Active() const { return FActive; }
    void SetActive(bool Value);
    const QString &Caption() const { return FCaption; }
    void SetCaption(const QString &Value) { FCaption = Value; }
    const QString &Name() const { return FName; }
    void SetName(const QString &Value);
    int FilterRecCount() const { return FFilterRecCount; }

protected:
    // Lets the manager write FFilterRecCount and the other protected fields directly.
    friend class TtvxFilterManager;
    qint32 FFilterRecCount = 0; // records rejected in the last pass
    // Overwritten by subclass constructors such as TtvxEventFilter's.
    TtvxFilterType FFilterType = ft_ByEvent;
    TtvxFilterManager *FFilterManager; // not owned
    // Filters start active.
    bool FActive = true;
    QString FCaption, FName;
};

// Kinds that carry no behaviour: every record passes.
class TtvxEventFilter : public TtvxFilter {
public:
    // AType lets this pass-everything class stand for other kinds too; it defaults to ft_ByEvent.
    TtvxEventFilter(TtvxFilterManager *AFilterManager, const QString &AName, const QString &ACaption,
                    TtvxFilterType AType = ft_ByEvent)
        : TtvxFilter(AFilterManager, AName, ACaption) { FFilterType = AType; }
    bool RecordPasses(int) override { return true; }
    void ResetFilter() override {}
    void SaveToXML(TtvxXMLItem *) override {}
    void LoadFromXML(TtvxXMLItem *) override {}
};

// The value filter, which owns the top-level field filters. HasFilteredValues reads only
// FCountFilteredFields, so that count has to be kept in step through ChangeCountFilteredFields.
class TtvxUVFilter : public TtvxFilter {
public:
    explicit TtvxUVFilter(TtvxFilterManager *AFilterManager);
    ~TtvxUVFilter() override;

    void Open() override;
    void Close() override;
    bool RecordPasses(int ARecIndex) override;
    void BeginUpdate() override;
    bool EndUpdate() override;
    void RollBack() override;
    // The same fixed text whatever is excluded.
    QString Description() const override { return QStringLiteral("No filter"); }
    bool HasFilteredValues() const override { return FCountFilteredFields > 0; }
    void ResetFilter() override;
    void SaveToXML(TtvxXMLItem *AItem) override;
    void LoadFromXML(TtvxXMLItem *AItem) override;

    TtvxCubeFieldFilters *CubeFieldFilters() const { return FCubeFieldFilters.get(); }
    TtvxCubeFieldFilter *GetCubeFieldFilter(const TtvxCommonField *AField) const;
    int CountFilteredFields() const { return FCountFilteredFields; }
    // A plain add, with no check against the count going negative.
    void ChangeCountFilteredFields(int ADelta) { FCountFilteredFields += ADelta; }
    // Structural changes of the cube's field list while open.
    void AddFieldFilters();
    void DeleteFieldFilter(int AIndex);

private:
    std::unique_ptr<TtvxCubeFieldFilters> FCubeFieldFilters;
    qint32 FCountFilteredFields = 0;
};

// An owned list of a manager's filters, with a back pointer to that manager.
class TtvxFilters : public TOwnedList<TtvxFilter> {
public:
    explicit TtvxFilters(TtvxFilterManager *AFilterManager) : FFilterManager(AFilterManager) {}
    TtvxFilterManager *FilterManager() const { return FFilterManager; }

private:
    TtvxFilterManager *FFilterManager; // not owned
};

// The record filter of one cube: which records pass every active filter,
// with the maps between record numbers and positions among passing records.
class TtvxFilterManager : public TtvxComponent {
public:
    explicit TtvxFilterManager(TComponent *AOwner = nullptr);
    ~TtvxFilterManager() override;

    bool ExecuteAction(TtvxAction *Action) override;

    TtvxCube *Cube() const { return FCube; }
    void SetCube(TtvxCube *Value);

    int GoodRecCount() const { return FGoodRecCount; }
    int FilterRecCount() const { return FFilterRecCount; }
    int RecCount() const { return FRecCount; }
    bool Opened() const { return FOpened; }
    bool Updating() const { return FUpdating; }
    void SetUpdating(bool Value) { FUpdating = Value; }
    TtvxChangesInFilters &Changes() { return FChanges; }
    // GetGoodIndex maps a record number to its position among passing records, and GetAbsIndex
    // maps back. The vectors behind them are empty when there are none.
    int GetGoodIndex(int ARecIndex) const;
    int GetAbsIndex(int AGoodIndex) const;
    bool GetRecFilter(int ARecIndex) const;
    const std::vector<quint8> &FilterArray() const { return FFilterArray; }

    int FilterCount() const { return FFilters->Count(); }
    TtvxFilter *GetFilter(int AIndex) const { return FFilters->Items(AIndex); }
    TtvxFilter *GetFilterByName(const QString &AName) const;
    int GetFilterIndexByName(const QString &AName) const;
    bool GetActiveFilter(int AIndex) const { return GetFilter(AIndex)->Active(); }
    void SetActiveFilter(int AIndex, bool Value) { GetFilter(AIndex)->SetActive(Value); }
    // A static cast of entry 0 with no check. The manager's list must keep a TtvxUVFilter at index
    // 0; an empty list, or another kind there, is not detected.
    TtvxUVFilter *UVFilter() const { return static_cast<TtvxUVFilter *>(GetFilter(0)); }

    int CreateEventFilter(const QString &AName, const QString &ACaption);
    int CreateScriptFilter(const QString &AName, const QString &ACaption, const QString &AScript);
    int CreateExpressionFilter(const QString &AName, const QString &ACaption, const QString &AExpression);
    void DeleteFilter(const QString &AName);
    void ResetAllFilters();

    void StartChange() override;
    void EndChange(TtvxChangesInFilters AChanges);
    void BeginUpdate();
    void EndUpdate();
    void RollBack();
    void CalcFilter();

    // Starts true here, while each filter array starts false; SetOnlyAvailableSupport changes it.
    bool OnlyAvailableSupport() const { return FOnlyAvailableSupport; }
    void SetOnlyAvailableSupport(bool Value);
    bool StoreEnabledValues() const { return FStoreEnabledValues; }
    void SetStoreEnabledValues(bool Value) { FStoreEnabledValues = Value; }
    TStrings *GetCommonScript() const override;
    quint32 GetCommonScriptChangedTick() const override;

    void SaveToXMLItem(TtvxXMLItem *AItem);
    bool LoadFromXMLItem(TtvxXMLItem *AItem);
    void SaveToXML(TtvxXMLDocument &AXMLDoc);
    bool LoadFromXML(TtvxXMLDocument &AXMLDoc);
    void SaveToStream(TStream &AStream);
    bool LoadFromStream(TStream &AStream);
    void SaveToFile(const QString &AFileName);
    bool LoadFromFile(const QString &AFileName);

    // The value-edit bracket of the value filters: its change kind.
    TtvxChangeInFilters ValueEditChange() const;

protected:
    void Notification(TComponent *AComponent, TOperation Operation) override;

private:
    void OpenFilters();
    void CloseFilters();
    // Ends a value filter's update left open on filters that go (see the .cpp).
    void DropFieldUpdate();
    void DropMaps();
    // Takes ownership of AFilter by value, so the caller's unique_ptr is empty after the call.
    int AddFilter(std::unique_ptr<TtvxFilter> AFilter);
    void HandleSplitsAlert(TtvxCubeSplitsChangeAlert *AAlert);
    void HandleFieldList(TtvxCubeChangeAlert *AAlert);
    // The steps of CalcFilter: see tvxFilterManager.cpp.
    struct FieldPlan;
    void FilterRecords();
    // Const: builds one FieldPlan from a field filter without changing the manager's state.
    FieldPlan PlanField(int AIndex, TtvxCubeFieldFilter *AFilter, quint32 AIds, bool AFiltered, int ARecCount) const;
    void PassRecords(std::vector<FieldPlan> &APlans, const std::vector<TtvxFilter *> &AOthers, bool AUseUV,
                     int ARecCount);
    void MarkAvailable(const std::vector<FieldPlan> &APlans);

    TtvxCube *FCube = nullptr; // not owned; cleared by free notification
    qint32 FRecCount = 0;
    qint32 FGoodRecCount = 0;
    std::vector<qint32> FGoodIndexes; // empty: none
    std::vector<qint32> FAbsIndexes;  // empty: none
    qint32 FFilterRecCount = 0;
    std::vector<quint8> FFilterArray; // rejected-record bits; empty: none
    std::unique_ptr<TtvxFilters> FFilters;
    qint32 FFieldCount = 0;
    // The collected changes, handed out by reference through Changes().
    TtvxChangesInFilters FChanges;
    bool FUpdating = false;
    bool FStoreEnabledValues = false;
    bool FOpened = false;
    bool FOnlyAvailableSupport = true;
    bool FDestroying = false;
};
