#pragma once

#include "slice/tvxSliceTypes.h"

#include "engine/tvxFilters.h"
#include "engine/tvxOwnedOrderList.h"
#include "engine/tvxTree.h"
#include "platform/rtl/Object.h"
#include "platform/rtl/Variant.h"

#include <QString>
#include <functional>

class TtvxSlice;
class TtvxBaseUniqueValues;
class TtvxCommonGroupManager;
class TtvxFormat;
class TtvxRanges;
class TtvxSplitManager;
class TtvxXMLItem;

// The slice's view of one cube field: its distinct values, groups and value
// filter, whatever kind of cube field stands behind it, plus the per-field
// presentation state of the slice (caption, header sizes, collapsed state).
class TtvxSliceField : public TPersistent {
public:
    explicit TtvxSliceField(TtvxSlice *ASlice);
    ~TtvxSliceField() override;

    // --- what the cube-backed classes override ---
    virtual QString FieldName() const;
    virtual int UVCount() const { return 0; }
    virtual QString GetUVCaption(int AUVIndex) const { Q_UNUSED(AUVIndex); return {}; }
    virtual Variant GetUVValue(int AUVIndex) const { Q_UNUSED(AUVIndex); return {}; }
    virtual int GetUVIndexByOrder(int AOrder) const { return AOrder; }
    virtual int GetUVOrderByIndex(int AIndex) const { return AIndex; }
    virtual bool CanGroup() const { return false; }
    virtual bool HasGroups() const { return false; }
    virtual int GroupCount() const { return 0; }
    virtual QString GetGroupCaption(int AGroupIndex) const { Q_UNUSED(AGroupIndex); return {}; }
    virtual int GetGroupUVCount(int AGroupIndex) const { Q_UNUSED(AGroupIndex); return 0; }
    virtual int GetGroupUVIndexByOrder(int AGroupIndex, int AOrder) const;
    virtual int NonGroupUVCount() const { return 0; }
    virtual int GetNonGroupUVIndexByOrder(int AOrder) const { Q_UNUSED(AOrder); return -1; }
    // The group of a value, -1 for an ungrouped one (what the axis source tree keys by).
    virtual int GetGroupIndexOfUV(int AUVIndex) const { Q_UNUSED(AUVIndex); return -1; }
    virtual bool GetUVFilterOf(int AUVIndex) const { Q_UNUSED(AUVIndex); return false; }
    virtual void SetUVFilterOf(int AUVIndex, bool Value) { Q_UNUSED(AUVIndex); Q_UNUSED(Value); }
    virtual bool GetUVAvailable(int AUVIndex) const { Q_UNUSED(AUVIndex); return true; }
    virtual int GetUVIndexFromRec(int ARecIndex) const;
    virtual Variant GetUVValueFromRec(int ARecIndex) const;
    virtual QString GetUVCaptionFromRec(int ARecIndex) const;
    virtual int GetUVIndexAndVariantFromRec(int ARecIndex, Variant &AVariantValue) const;
    // The number of values the field's value filter excludes (0 without a filter).
    int UVFilteredValuesCount() const;
    virtual void SetCanGroup(bool Value) { Q_UNUSED(Value); }
    virtual void SetGroupCaption(int AGroupIndex, const QString &Value) { Q_UNUSED(AGroupIndex); Q_UNUSED(Value); }
    virtual int GetGroupIndexByOrder(int AOrder) const { return AOrder; }
    virtual QString GetUVCaptionInGroup(int AGroupIndex, int AOrder) const;
    virtual QString GetUVCaptionInNonGroups(int AOrder) const { Q_UNUSED(AOrder); return {}; }
    // Values carry no captions of their own in the slice: nothing is stored.
    void SetUVCaption(int AUVIndex, const QString &Value) { Q_UNUSED(AUVIndex); Q_UNUSED(Value); }
    virtual TtvxCommonGroupManager *GroupManager() const { return nullptr; }
    virtual TtvxBaseUniqueValues *UniqueValues() const { return nullptr; }
    virtual TtvxSplitManager *SplitManager() const { return nullptr; }
    virtual TtvxFormat *DisplayFormat() const { return nullptr; }
    virtual void SetDisplayFormat(const TtvxFormat *Value) { Q_UNUSED(Value); }
    virtual TtvxDataType DataType() const { return tvdt_NotImplemented; }

    // --- the value filter (kept by the slice's filter manager) ---
    virtual bool UVFilterActive() const { return false; }
    virtual TtvxUVFilterType UVFilterType() const { return uvft_Set; }
    virtual void SetUVFilterType(TtvxUVFilterType Value) { Q_UNUSED(Value); }
    virtual int UVSingleIndex() const { return -1; }
    virtual void SetUVSingleIndex(int Value) { Q_UNUSED(Value); }
    // Exactly the members of a group pass (in set mode).
    virtual void SetUVGroupSingleIndex(int AGroupIndex) { Q_UNUSED(AGroupIndex); }
    virtual bool GetUVFilterOfValue(const Variant &AVarValue) const { Q_UNUSED(AVarValue); return false; }
    virtual void SetUVFilterOfValue(const Variant &AVarValue, bool Value) { Q_UNUSED(AVarValue); Q_UNUSED(Value); }
    // Unchecked when no member passes (also for an empty group), checked when all do.
    virtual TCheckBoxState GetUVFilterStateOfGroup(int AGroupIndex) const { Q_UNUSED(AGroupIndex); return cbGrayed; }
    // Every member in one filter change; cbGrayed changes nothing.
    virtual void SetUVFilterStateOfGroup(int AGroupIndex, TCheckBoxState Value)
    {
        Q_UNUSED(AGroupIndex);
        Q_UNUSED(Value);
    }
    virtual int UVAvailableCount() const { return UVCount(); }
    virtual void SetAllFilter() {}
    virtual void InverseFilter() {}
    virtual void SetNoneFilter() {}
    // The values within the ranges pass.
    virtual void SetRangeFilter(const TtvxRanges &ARanges) { Q_UNUSED(ARanges); }
    // An edit of the value filter held open (a filter popup without AutoUVFilter): committed or dropped.
    virtual void BeginUpdateFieldFilter() {}
    virtual bool EndUpdateFieldFilter() { return true; }
    virtual void RollBackFieldFilter() {}

    // The value (caption) of the record a per-record script is evaluating; unassigned without one.
    Variant CurrentValue() const;
    QString CurrentCaption() const;
    // The value index of records 0 .. ACount-1 into AOut, for whole-column passes.
    virtual void FillUVIndexes(int ACount, qint32 *AOut) const;
    // When every one of the field's ACount values is a plain double (GetUVValue gives a double)
    // but at most the null value, writes them in value order into AOut (0 for the null value),
    // sets ANullIndex to the null value's index (-1 for none) and answers true; else answers false.
    virtual bool FillUVDoubles(int ACount, double *AOut, int &ANullIndex) const
    {
        Q_UNUSED(ACount);
        Q_UNUSED(AOut);
        ANullIndex = -1;
        return false;
    }
    // Unique to this field object in the process (never reused, unlike its address): what a cache
    // of the field's values keys by.
    quint64 Serial() const { return FSerial; }
    // The cube field behind the slice field and its master (for derived fields); nullptr when none.
    virtual TObject *CubeField() const { return nullptr; }
    virtual TObject *MasterCubeField() const { return nullptr; }

    // --- presentation state ---
    TtvxSlice *Slice() const { return FSlice; }
    QString Caption() const { return FCaption.isEmpty() ? FieldName() : FCaption; }
    QString StoredCaption() const { return FCaption; }
    void SetCaption(const QString &Value);
    bool UVFilterSupport() const { return FUVFilterSupport; }

    qint16 Width() const { return FWidth; }
    qint16 Height() const { return FHeight; }
    qint16 WidthSubGroup() const { return FWidthSubGroup; }
    qint16 HeightSubGroup() const { return FHeightSubGroup; }
    void SetWidth(qint16 Value);
    void SetHeight(qint16 Value);
    void SetWidthSubGroup(qint16 Value);
    void SetHeightSubGroup(qint16 Value);
    qint16 PopupWidth() const { return FPopUpWidth; }
    void SetPopupWidth(qint16 Value) { FPopUpWidth = Value; }
    bool PopupShowAvailable() const { return FPopupShowAvailable; }
    void SetPopupShowAvailable(bool Value) { FPopupShowAvailable = Value; }

    bool Collapsed() const { return FCollapsed; }
    void SetCollapsed(bool Value);
    bool CollapsedSubGroup() const { return FCollapsedSubGroup; }
    void SetCollapsedSubGroup(bool Value);
    // The stored flags only, without expanding or collapsing anything (the axis keeps them in line).
    void StoreCollapsed(bool Value) { FCollapsed = Value; }
    void StoreCollapsedSubGroup(bool Value) { FCollapsedSubGroup = Value; }
    bool ShowAllValues() const { return FShowAllValues; }
    void SetShowAllValues(bool Value);

    // The value tree of the filter popup; the caller owns it.
    std::unique_ptr<TtvxTree> BuildUVTree(bool ShowAvailable) const;

    // The field's "field" element of a layout (tvxSliceLayoutXml.cpp).
    void SaveToXML(TtvxXMLItem *AItem) const;
    void LoadFromXML(TtvxXMLItem *AItem);

protected:
    TtvxSlice *FSlice; // the owning slice; not owned
    QString FCaption;  // empty: the field name
    bool FUVFilterSupport = true;
    qint16 FWidth = 0, FHeight = 0;                   // 0: the slice's default size
    qint16 FPopUpWidth = 120;
    qint16 FHeightSubGroup = 0, FWidthSubGroup = 0;   // of the members level below a group level
    bool FCollapsed = false, FCollapsedSubGroup = false, FShowAllValues = false, FPopupShowAvailable = false;

private:
    void SetSize(qint16 &AStored, qint16 Value, int ADefault, TtvxChangeInSlice AKind);
    quint64 FSerial;
};

// One slice field per cube field, kept in the order the slice chooses; owns its fields.
// The field list zone of the views shows the list itself as its one item, hence TPersistent.
class TtvxSliceFields : public TPersistent, public TtvxOwnedOrderList<TtvxSliceField> {
public:
    explicit TtvxSliceFields(TtvxSlice *ASlice);

    // Adds a field; returns its base index.
    int AddField(std::unique_ptr<TtvxSliceField> AField);
    TtvxSliceField *GetItem(int Index) const { return Items(Index); }
    TtvxSliceField *GetItemsByOrder(int Order) const { return ItemsByOrder(Order); }
    int IndexOfField(const QString &s) const;
    bool Find(const QString &S, int &AIndex) const { AIndex = IndexOfField(S); return AIndex != -1; }
    int IndexOfCubeField(const TObject *ACubeField) const;
    // Frees the field standing on ACubeField; without one the list raises its index error.
    void DeleteCubeField(const TObject *ACubeField);
    TtvxSliceField *GetItemByName(const QString &AName) const;
    TtvxSliceField *GetItemByCaption(const QString &ACaption) const;
    TtvxSliceField *GetItemByCubeField(const TObject *ACubeField) const;
    // The "fields" element of a layout: every field's presentation state, in list order.
    void SaveToXML(TtvxXMLItem *AItem) const;
    void LoadFromXML(TtvxXMLItem *AItem);
    // The field list tree: derived fields under their stored field; the caller owns it.
    std::unique_ptr<TtvxTree> BuildTree() const;
    // Installs the compare of an order (the custom one asks ACustom, when given).
    void SetFieldsOrder(TtvxFieldsOrder AOrder,
                        std::function<int(const QString &, const QString &)> ACustom = {});

    TtvxSlice *Slice() const { return FSlice; }
    qint32 Row() const { return FRow; }
    void SetRow(qint32 Value) { FRow = Value; }

private:
    TtvxSlice *FSlice; // not owned
    qint32 FRow = 0;   // the record a per-record script is evaluating
};
