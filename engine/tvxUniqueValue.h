#pragma once

#include "engine/tvxDataTypes.h"

#include <QString>
#include <memory>
#include <vector>

class TtvxCommonField;
class TtvxCube;
class TtvxSplitManager;
class TtvxCommonGroupManager;
class TtvxCustomCaptionManager;
class TtvxReferenceDataField;
class TtvxXMLItem;
enum TtvxAttributeType : int;

// The distinct values of one cube field. Entries are appended while loading
// (found again through an open-addressing hash on their canonical value),
// sorted once afterwards (null first), and addressed by their position (value
// index) from then on. Records refer to entries by a stable id (the order of
// creation); an entry's Index is its current position.
class TtvxBaseUniqueValues : public TObject, public TtvxProcessorOwner {
public:
    TtvxBaseUniqueValues(TtvxCommonField *AtvField, bool AWithCustomCaption, TtvxDataType ADataType);
    ~TtvxBaseUniqueValues() override;
    TtvxBaseUniqueValues(const TtvxBaseUniqueValues &) = delete;
    TtvxBaseUniqueValues &operator=(const TtvxBaseUniqueValues &) = delete;

    // --- owner services for the processor ---
    bool OwnerIgnoreCase() const override { return IgnoreCase(); }
    PtvxCommonUV OwnerNullValue() const override { return FNullValue; }
    QString OwnerNullCaption() const override { return NullCaption(); }
    TtvxFormat *OwnerDefaultFormat(TtvxDataType AType) const override;

    // --- loading ---
    bool Loading() const { return FLoading; }
    virtual void SetLoading(bool Value);
    // Adds a value (nullptr or a null buffer: the null value). True when a new
    // entry was made; AUValue is the entry either way.
    bool AddNewValue(const TtvxValueBuffer *AValue, PtvxCommonUV &AUValue);
    bool AddNewVarValue(const Variant &AVarValue, PtvxCommonUV &AUValue);
    // The same, answering the entry's id (the hot path of the row loop).
    quint32 AddValueId(const TtvxValueBuffer *AValue);
    // Batched loading: LoadKey answers a value's hash key and prefetches its
    // slot, so that a batch of lookups waits for memory once, not per value;
    // AddValueIdByKey then adds the value (only while loading).
    quint64 LoadKey(const TtvxValueBuffer *AValue) const;
    // Between the two: fetches ahead what the lookup of a key whose slot is
    // at hand compares it with, so that those waits overlap too.
    void PrefetchMatch(quint64 AKey) const;
    quint32 AddValueIdByKey(const TtvxValueBuffer *AValue, quint64 AKey);
    // Rows this load is expected to add (-1: unknown), so that a dictionary
    // that proves to take a new value from nearly every row is sized once.
    void SetExpectedRows(int ARows) { FExpectedRows = ARows; }
    bool VarValueToPointer(const Variant &AVariant, TtvxValueBuffer &ABuffer) const;
    // Frees the load hash once every value is in (before sorting), so that
    // the hash and the sort's buffers are never held at once. A value added
    // later in the load rebuilds it.
    void FreeLoadHash();
    // AFirstStep: value order (only while loading); else the order source attribute's order.
    virtual bool Sort(bool AFirstStep);
    virtual void SetIndex();
    virtual void Recapacity();
    // An append finds existing values through the load hash; a new value gets
    // its entry (and its attribute values) at once, but its place in value
    // order only when the append ends: the new values are sorted and merged
    // into the list in one pass, the entries renumbered once, and the
    // companions follow one mapping, so that an append costs time linear in
    // the values, whatever their number. AInValueOrder: the values come in
    // value order, as a stored dictionary holds them, and are found by a
    // search onwards from the one before, so that the existing values need
    // no hash; only the new ones are hashed.
    void BeginAppend(bool AInValueOrder = false);
    void EndAppend();
    // What the dictionary holds before an append, and the entries made since
    // taken out again, so that a failed append leaves the values, their
    // order, ids, groups, captions, attribute links and part values as they
    // were. The entries go in one pass, their companions follow one mapping,
    // so that the undo costs time linear in the values like the append.
    struct TMark {
        quint32 IdCount = 0;
        bool AddedUValues = false;
        std::vector<TtvxDistinctPartValues> PartValues;
    };
    TMark Mark() const;
    void RollBackTo(const TMark &AMark);
    // Tells the custom caption and group managers that loading has ended.
    void ResetManagersAfterLoad();

    // --- lookups ---
    bool FindUValue(const void *AValue, PtvxCommonUV &AUValue, int &AUVIndex) const;
    int GetUVIndex(const Variant &AUVVarValue) const;
    PtvxCommonUV GetUValue(int AIndex) const { return FList[size_t(AIndex)]; }
    PtvxCommonUV EntryById(quint32 AId) const { return FById[AId]; }
    quint32 IdCount() const { return quint32(FById.size()); }
    bool GetIsNull(int AIndex) const { return FNullValue && FList[size_t(AIndex)] == FNullValue; }
    Variant GetValueAsVariant(const TtvxCommonUV *AUValue) const { return FTypeProcessor->AsVariant(AUValue); }
    Variant GetValueAsVariantByIndex(int AIndex) const { return GetValueAsVariant(GetUValue(AIndex)); }
    // The value as files keep it (a decimal with all its digits).
    Variant GetStoredValueByIndex(int AIndex) const { return FTypeProcessor->AsStoredVariant(GetUValue(AIndex)); }
    bool GetUVInGroup(int AUVIndex) const;
    int GetGroupIndexOfUV(int AUVIndex) const;
    QString GetCaption(int AUVIndex) const;
    QString ProcessorCaption(int AUVIndex) const { return FTypeProcessor->GetCaption(GetUValue(AUVIndex)); }

    // --- captions and attributes ---
    void SetCaption(int AUVIndex, const QString &Value);
    const QString &CaptionSourceAttribute() const { return FCaptionSourceAttribute; }
    void SetCaptionSourceAttribute(const QString &Value);
    const QString &OrderSourceAttribute() const { return FOrderSourceAttribute; }
    void SetOrderSourceAttribute(const QString &Value);
    int OrderSourceAttributeIndex() const { return FOrderSourceAttributeIndex; }

    // --- switches ---
    bool WithCustomCaption() const { return FWithCustomCaption; }
    virtual void SetWithCustomCaption(bool Value);
    TtvxCustomCaptionManager *CustomCaptionManager() const { return FCustomCaptionManager.get(); }
    bool WithGroup() const { return FWithGroup; }
    void SetWithGroup(bool Value);
    TtvxCommonGroupManager *GroupManager() const; // error 2 without groups
    virtual void ClearGroups();

    // --- size and entries outside loading ---
    int Count() const { return int(FList.size()); }
    int Capacity() const { return FCapacity; }
    virtual void SetCapacity(int Value);
    virtual PtvxCommonUV InsertUValue(const TtvxValueBuffer *AValue, int APosition);
    virtual void Delete(int AUVIndex);
    void BuildIndexList();
    void FreeIndexList();
    bool HasIndexList() const { return !FIndexList.empty(); }
    bool AddedUValues() const { return FAddedUValues; }
    void SetAddedUValues(bool Value) { FAddedUValues = Value; }
    virtual void RemoveLinksToDataSource() {}
    // Tells companions that their arrays must follow a new entry at APosition.
    void NotifyInserted(PtvxCommonUV AUValue, int APosition);

    // --- splits ---
    virtual void FillSplitValues(const std::vector<TtvxBaseUniqueValues *> &AAttributes, quint64 ATimePaths,
                                 quint64 ADatePaths);
    virtual void RefillSplitValues();

    // --- groups XML ---
    virtual void SaveGroupsToXML(TtvxXMLItem *AItem, bool AOnlyForNotSavedFields);
    virtual void LoadGroupsFromXML(TtvxXMLItem *AItem, bool AAppending);

    // --- properties ---
    TtvxSplitManager *SplitManager() const { return FSplitManager.get(); }
    TtvxCommonField *tvField() const { return FtvField; }
    TtvxCube *Cube() const;
    TtvxDataType DataType() const { return FDataType; }
    VarType VarTypeOfData() const { return FVarType; }
    bool HasNull() const { return FHasNull; }
    PtvxCommonUV NullValue() const { return FNullValue; }
    bool IgnoreCase() const;
    QString NullCaption() const;
    void SetNullCaption(const QString &Value);
    int FieldIndex() const;
    TtvxDataTypeProcessor *DataTypeProcessor() const { return FTypeProcessor.get(); }
    const std::vector<PtvxCommonUV> &List() const { return FList; }
    bool ListInValueOrder() const { return FListInValueOrder; }
    // Bytes held by entries, texts, ids and the list (for statistics).
    size_t MemoryBytes() const;

protected:
    // Reorders the list: AOrder[new position] = old position; parallel maps follow.
    void ApplyOrder(const std::vector<int> &AOrder, bool AOnlyMasterFilled);
    void ValueOrder(std::vector<int> &AOrder) const { ValueOrderOf(FList, AOrder); }
    // AOrder := the positions of AList in value order, the null entry first.
    void ValueOrderOf(const std::vector<PtvxCommonUV> &AList, std::vector<int> &AOrder) const;
    // The entry of a value new to an append (nullptr: the null value, which
    // becomes the dictionary's null at once), placed when the append ends.
    PtvxCommonUV NewAppendedEntry(const TtvxValueBuffer *AValue, quint64 AKey);
    // Places the entries the append made (see BeginAppend).
    void PlaceAppended();
    // Where each of AEntries (in value order) goes among the entries of AList:
    // the position FindUValue gives it.
    std::vector<int> PositionsAmong(const std::vector<PtvxCommonUV> &AList,
                                    const std::vector<PtvxCommonUV> &AEntries) const;
    // The first position of AList from AFrom on whose entry is not below
    // AValue, when every entry before AFrom (and after the null) is: searched
    // in steps that double and then by halving, so that it costs the
    // logarithm of the distance from AFrom, not of the list.
    qint64 PositionFrom(const std::vector<PtvxCommonUV> &AList, qint64 AFrom, const void *AValue) const;
    // The entry of a value an append in value order brings, when the list holds it.
    PtvxCommonUV FindInOrder(const void *AValue);
    // The key a value is hashed under (its canonical 64 bits, or a full hash).
    quint64 HashKey(const void *AValue) const
    {
        return FKeyOnly ? FTypeProcessor->CanonicalKey(AValue) : FTypeProcessor->CanonicalHash(AValue);
    }
    void BuildLoadHash();
    void HashInsert(quint32 AId, quint64 AKey);
    qint64 HashFind(const void *AValue, quint64 AKey) const;
    void HashGrow();
    PtvxCommonUV NewEntry(const TtvxValueBuffer *AValue, quint32 &AId);

    bool FLoadingFromStream = false;
    std::vector<PtvxCommonUV> FList;   // entries by position
    std::vector<PtvxCommonUV> FById;   // entries by id (creation order); never reordered
    TtvxCommonField *FtvField;         // owning cube field; not owned
    qint32 FCapacity = 0;
    bool FHasNull = false;
    PtvxCommonUV FNullValue = nullptr;
    quint32 FNullId = 0;
    std::unique_ptr<TtvxCustomCaptionManager> FCustomCaptionManager;
    bool FWithCustomCaption = false;
    std::unique_ptr<TtvxSplitManager> FSplitManager;
    bool FLoading = false;
    TtvxDataType FDataType;
    VarType FVarType;
    std::unique_ptr<TtvxDataTypeProcessor> FTypeProcessor;
    std::unique_ptr<TtvxCommonGroupManager> FGroupManager;
    bool FWithGroup = false;
    QString FOrderSourceAttribute;
    qint32 FOrderSourceAttributeIndex = -1;
    QString FCaptionSourceAttribute;
    qint32 FCaptionSourceAttributeIndex = -1;
    std::vector<PtvxCommonUV> FIndexList; // value order while FList is in another order
    bool FListInValueOrder = true;
    bool FAddedUValues = false;
    // Load-time hash, open addressing: 32 bits of the key's spread hash (which
    // place the slot and screen out most other values) and id + 1 (0: empty
    // slot). Eight bytes a slot keep large tables small and cheap to grow.
    struct THashSlot {
        quint32 Tag;
        quint32 Id1;
    };
    std::vector<THashSlot> FHashSlots;
    // Keys of key-only types by entry id, so that a lookup confirms a match
    // without reaching for the entry itself.
    std::vector<quint64> FHashKeys;
    // Whether ASlots slots hold AUsed keys: up to three quarters full, which
    // keeps probes short (eight slots a cache line) and large tables small.
    static bool HashRoomFor(size_t ASlots, size_t AUsed) { return AUsed * 4 <= ASlots * 3; }
    quint32 FHashUsed = 0;
    qint64 FExpectedRows = -1;   // rows the load is expected to add; -1 unknown
    qint64 FLookups = 0;         // values looked up while loading
    qint64 FLookupsAtGrow = 0;   // FLookups when the hash last grew
    quint32 FUsedAtGrow = 0;     // FHashUsed when the hash last grew
    bool FKeyOnly = false;       // keys alone decide equality
    bool FAppendHash = false;    // the hash serves an append outside loading
    bool FAppendInOrder = false; // that append searches the list; the hash holds its new values alone
    qint64 FSearchFrom = 0;      // where the search of that append found the value before
    // The entries an append made, in the order they came, not yet in the
    // list; and the attribute entries of each in turn, one per attribute,
    // taken when it came (a reference attribute reads the row at hand).
    std::vector<PtvxCommonUV> FAppended;
    std::vector<PtvxCommonUV> FAppendedAttributes;
};

// The dictionary of an attribute: its values, and per master value a link into them.
class TtvxAttributeUniqueValues : public TtvxBaseUniqueValues {
public:
    TtvxAttributeUniqueValues(TtvxCommonField *AtvField, TtvxBaseUniqueValues *ABaseUniqueValues,
                              bool AWithCustomCaption, TtvxAttributeType AAttributeType);
    TtvxAttributeUniqueValues(TtvxCommonField *AtvField, TtvxReferenceDataField *ADataField,
                              TtvxReferenceDataField *AIDDataField, TtvxBaseUniqueValues *ABaseUniqueValues,
                              bool AWithCustomCaption, bool ALoadAllValues);

    void RemoveLinksToDataSource() override;
    void SetReferenceDataFields(TtvxReferenceDataField *ADataField, TtvxReferenceDataField *AIDDataField);

    TtvxBaseUniqueValues *BaseUniqueValues() const { return FBaseUniqueValues; }
    bool FromMasterSource() const { return FFromMasterSource; }
    bool LoadAllValues() const { return FLoadAllValues; }
    TtvxAttributeType AttributeType() const { return FAttributeType; }
    TtvxReferenceDataField *DataField() const { return FDataField; }
    TtvxReferenceDataField *IDDataField() const { return FIDDataField; }
    bool CalculateAfterAll() const { return FCalculateAfterAll; }
    QString AttributeName() const;
    QString AttributeDisplayLabel() const;

private:
    TtvxBaseUniqueValues *FBaseUniqueValues; // master dictionary; not owned
    bool FFromMasterSource = false;
    bool FLoadAllValues = false;
    TtvxAttributeType FAttributeType;
    TtvxReferenceDataField *FDataField = nullptr;   // not owned
    TtvxReferenceDataField *FIDDataField = nullptr; // not owned
    bool FCalculateAfterAll = false;
};
