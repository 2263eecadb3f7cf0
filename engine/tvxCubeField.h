/*
 * Declares the cube's field model and its record store. UV fields own a dictionary of unique
 * values. Their sub-fields are attributes, which are UV fields themselves, and date or time path
 * parts, which answer from a part processor. During a load, a field's loader gets a row's value,
 * adds it to the field's dictionary and writes the entry id into the slot that
 * TtvxSourceHolder::Slot gives for that row and base field. Field lists own their fields, and each
 * sub-field reaches its base through MasterFieldsMap. TtvxCubeDataColumns lays the fields out as
 * raw-data columns, base fields first and their sub-fields after them.
 */
#pragma once

#include "engine/tvxDataSource.h"
#include "engine/tvxDataTypes.h"
#include "engine/tvxIdColumn.h"
#include "engine/tvxTree.h"
#include "engine/tvxUniqueValue.h"
#include "platform/rtl/OwnedList.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

class TtvxCube;
class TtvxCommonField;
class TtvxCommonUVField;
class TtvxAttributeFields;
class TtvxSourceRecord;
class TtvxStandardPathUniqueValues;
class TtvxCommonGroupManager;
class TtvxXMLDocument;
class TtvxXMLItem;
class TStream;

// The kind a calculated field has; TtvxCFieldProperties starts it at tvft_Simple.
enum TtvxCFieldType { tvft_Simple, tvft_Event, tvft_Script, tvft_Expression };
// The loader kind a field keeps in FDataLoaderType; a field starts at dlt_None.
enum TtvxDataLoaderType { dlt_None, dlt_DataSource, dlt_Stream, dlt_Calculation };
enum TtvxVarType { tvvtString, tvvtOrdinal, tvvtFloat, tvvtDate };

// Each enum has a pair of conversions to and from a text identifier; the FromIdent forms give the
// value through their reference argument and return a bool.
QString tvxCFieldTypeIdent(TtvxCFieldType AType);
bool tvxCFieldTypeFromIdent(const QString &AName, TtvxCFieldType &AType);
QString tvxVarTypeIdent(TtvxVarType AType);
bool tvxVarTypeFromIdent(const QString &AName, TtvxVarType &AType);
QString tvxDateTypeIdent(TtvxDateType AType);
bool tvxDateTypeFromIdent(const QString &AName, TtvxDateType &AType);
QString tvxTimeTypeIdent(TtvxTimeType AType);
bool tvxTimeTypeFromIdent(const QString &AName, TtvxTimeType &AType);

// The properties used to build a TtvxCalcField, or a field through AddCField or AddStreamField:
// the plain field properties, the calculated kind and the text it is calculated from.
struct TtvxCFieldProperties {
    TtvxFieldProperties FieldProperties;
    TtvxCFieldType CFieldType = tvft_Simple;
    QString CalcString;
};

// --- loaders ---

class TtvxCommonDataLoader : public TObject {
public:
    // The loader keeps AField without owning it, so the field must outlive the loader.
    explicit TtvxCommonDataLoader(TtvxCommonUVField *AField) : FField(AField) {}
    virtual void Prepare();
    // Ownership of the new dictionary passes to the caller through the unique_ptr; the data-source
    // and stream loaders override this.
    virtual std::unique_ptr<TtvxBaseUniqueValues> CreateUniqueValues();
    // Adds this record's value to the dictionary and stores the entry id in ASlot.
    virtual void LoadValue(quint32 &ASlot, TtvxSourceRecord *ASourceRecord) = 0;
    // The base does nothing; only the data-source loader overrides it.
    virtual void Relink() {}

protected:
    TtvxCommonUVField *FField; // not owned
    TtvxValueBuffer FBuffer;   // reused from row to row
};

class TtvxDSDataLoader : public TtvxCommonDataLoader {
public:
    // Neither the field nor ASourceField is owned by the loader.
    TtvxDSDataLoader(TtvxCommonUVField *AField, TtvxSourceField *ASourceField)
        : TtvxCommonDataLoader(AField), FSourceField(ASourceField) {}
    void Prepare() override;
    std::unique_ptr<TtvxBaseUniqueValues> CreateUniqueValues() override;
    void LoadValue(quint32 &ASlot, TtvxSourceRecord *ASourceRecord) override;
    // Reads this record's value (converted to the field's type) without adding it.
    void ReadValue(TtvxValueBuffer &ABuffer);
    // The source column when its rows can be read without the cursor, each
    // as ReadValue reads it (see TtvxReferenceDataField::ColumnAtHand);
    // nullptr otherwise. ReadValueAt then reads row ARow of it.
    TField *ColumnAtHand() const;
    void ReadValueAt(const TField *AColumn, int ARow, TtvxValueBuffer &ABuffer) const;
    void Relink() override;
    TtvxSourceField *SourceField() const { return FSourceField; }
    // Points the loader at another source field; the loader still does not own it.
    void SetSourceField(TtvxSourceField *Value) { FSourceField = Value; }

private:
    TtvxSourceField *FSourceField; // not owned
    // A second buffer kept beside the inherited FBuffer.
    TtvxValueBuffer FConverted;
};

// Takes the base constructor as it is, and overrides only dictionary creation and LoadValue.
class TtvxStreamDataLoader : public TtvxCommonDataLoader {
public:
    using TtvxCommonDataLoader::TtvxCommonDataLoader;
    std::unique_ptr<TtvxBaseUniqueValues> CreateUniqueValues() override;
    // A field that is not stored has no value to give: null.
    void LoadValue(quint32 &ASlot, TtvxSourceRecord *ASourceRecord) override;
};

// Overrides only LoadValue, so Prepare and CreateUniqueValues are the base versions.
class TtvxCalcDataLoader : public TtvxCommonDataLoader {
public:
    using TtvxCommonDataLoader::TtvxCommonDataLoader;
    void LoadValue(quint32 &ASlot, TtvxSourceRecord *ASourceRecord) override;
};

// --- fields ---

class TtvxCommonField : public TObject {
public:
    // For a sub-field, AMasterField is the field that owns its list; fields read into a list get
    // ListMaster, which is nullptr for base fields.
    TtvxCommonField(TtvxCube *ACube, TtvxCommonUVField *AMasterField);
    ~TtvxCommonField() override;

    // DisplayFormat and SetDisplayFormat go through this processor by default, so every concrete
    // field must supply one.
    virtual TtvxCommonDataTypeProcessor *DataTypeProcessor() const = 0;
    // Base answers for a field without values: an empty caption and a null Variant; UVCount is 0,
    // so no index is in range.
    virtual QString GetCaptionValueAtIndex(int) const { return QString(); }
    virtual Variant GetValueAsVariantAtIndex(int) const { return Variant(); }
    // The value as files keep it: a decimal with all its digits, else as above.
    virtual Variant GetStoredValueAtIndex(int AIndex) const { return GetValueAsVariantAtIndex(AIndex); }
    virtual int UVCount() const { return 0; }
    // False here, and SetCanGroup ignores its argument, so every group call on a plain field gets
    // the ungroupable answers.
    virtual bool CanGroup() const { return false; }
    virtual void SetCanGroup(bool) {}
    virtual TtvxCommonGroupManager *GroupManager() const { return nullptr; }
    virtual void SaveToXML(TtvxXMLItem *AItem) const;
    virtual void LinkToMaster() {}
    virtual void LoadFromXML(TtvxXMLItem *) {}
    virtual TtvxFormat *DisplayFormat() const { return DataTypeProcessor()->DisplayFormat(); }
    virtual void SetDisplayFormat(const TtvxFormat *Value) { DataTypeProcessor()->SetDisplayFormat(Value); }
    // The base ignores the argument and always marks the field saved; only TtvxAttributeField
    // honours the value.
    virtual void SetSaved(bool) { FSaved = true; }

    // Groups (an ungroupable field answers 0, "" and -1).
    int GroupCount() const;
    bool HasGroups() const { return GroupCount() > 0; }
    int NonGroupUVCount() const;
    QString GetGroupCaption(int AGroupIndex) const;
    void SetGroupCaption(int AGroupIndex, const QString &Value);
    // Groups are numbered in order, so order 2 gives group index 2 when the field can group, and
    // -1 when it cannot.
    int GetGroupIndexByOrder(int AOrder) const { return CanGroup() ? AOrder : -1; }
    int GetGroupUVCount(int AGroupIndex) const;
    QString GetUVCaptionInGroup(int AGroupIndex, int AOrder) const;
    int GetGroupUVIndexByOrder(int AGroupIndex, int AOrder) const;
    QString GetUVCaptionInNonGroups(int AOrder) const;
    int GetNonGroupUVIndexByOrder(int AOrder) const;

    TtvxVarType tvxVarType() const;
    TtvxCommonField *GetAttribute(const QString &AName) const;

    TtvxCube *Cube() const { return FCube; }
    TtvxCommonUVField *MasterField() const { return FMasterField; }
    const std::vector<TtvxCommonUVField *> &MasterFieldsMap() const { return FMasterFieldsMap; }
    TtvxAttributeFields *Fields() const { return FFields.get(); }
    bool CaseSensitive() const { return FCaseSensitive; }
    void SetCaseSensitive(bool Value) { FCaseSensitive = Value; }
    const QString &NullStr() const { return FNullStr; }
    void SetNullStr(const QString &Value) { FNullStr = Value; }
    QString CubeFieldDisplayLabel() const { return FCubeFieldDisplayLabel; }
    // Not inline, unlike SetCubeFieldName, so setting the label does more than store the string.
    void SetCubeFieldDisplayLabel(const QString &Value);
    // Renames the field itself (no alert): only for fields read from older files.
    void SetCubeFieldName(const QString &Value) { FCubeFieldName = Value; }
    const QString &CubeFieldName() const { return FCubeFieldName; }
    TtvxDataType DataType() const { return FDataType; }
    int Index() const { return FIndex; }
    void SetIndex(int Value) { FIndex = Value; }
    int Level() const { return FLevel; }
    int AttributeIndex() const { return FAttributeIndex; }
    void SetAttributeIndex(int Value) { FAttributeIndex = Value; }
    bool Saved() const { return FSaved; }
    TtvxDataLoaderType DataLoaderType() const { return FDataLoaderType; }
    // The loader object itself lives in FDataLoader and is read through DataLoader.
    void SetDataLoaderType(TtvxDataLoaderType Value);
    TtvxCommonDataLoader *DataLoader() const { return FDataLoader.get(); }

protected:
    // Loaders reach protected members such as SetNames and the dictionary directly.
    friend class TtvxDSDataLoader;
    friend class TtvxCommonDataLoader;
    void SetNames(const TtvxFieldProperties &AProps);

    TtvxCube *FCube;                                // not owned
    TtvxCommonUVField *FMasterField;                // not owned
    std::vector<TtvxCommonUVField *> FMasterFieldsMap; // base field first, direct master last
    std::unique_ptr<TtvxAttributeFields> FFields;   // sub-fields (dictionary fields only)
    // Fields compare case-sensitively until this is set to false.
    bool FCaseSensitive = true;
    // The caption for a null value; path fields hand it to their part processor through
    // OwnerNullCaption.
    QString FNullStr;
    QString FCubeFieldDisplayLabel, FCubeFieldName;
    // Stays tvdt_Error until the constructors or SetNames set a real type.
    TtvxDataType FDataType = tvdt_Error;
    qint32 FIndex = 0;
    qint32 FAttributeIndex = 0;
    qint32 FLevel = 0;
    // Only SetSaved writes this flag.
    bool FSaved = false;
    TtvxDataLoaderType FDataLoaderType = dlt_None;
    // The field owns its loader, and the loader points back at the field without owning it.
    std::unique_ptr<TtvxCommonDataLoader> FDataLoader;
};

// A field with a dictionary of its own in FUniqueValues, which may be null.
class TtvxCommonUVField : public TtvxCommonField {
public:
    using TtvxCommonField::TtvxCommonField;
    ~TtvxCommonUVField() override;

    TtvxCommonDataTypeProcessor *DataTypeProcessor() const override;
    // These three read FUniqueValues without a null check, so the dictionary must exist first;
    // UVCount and CanGroup below do check.
    QString GetCaptionValueAtIndex(int AIndex) const override { return FUniqueValues->GetCaption(AIndex); }
    Variant GetValueAsVariantAtIndex(int AIndex) const override { return FUniqueValues->GetValueAsVariantByIndex(AIndex); }
    Variant GetStoredValueAtIndex(int AIndex) const override { return FUniqueValues->GetStoredValueByIndex(AIndex); }
    // With no dictionary, for instance after ReleaseUniqueValues, this gives 0 and CanGroup gives
    // false.
    int UVCount() const override { return FUniqueValues ? FUniqueValues->Count() : 0; }
    bool CanGroup() const override { return FUniqueValues && FUniqueValues->WithGroup(); }
    // Has no effect while the field has no dictionary.
    void SetCanGroup(bool Value) override { if (FUniqueValues) FUniqueValues->SetWithGroup(Value); }
    TtvxCommonGroupManager *GroupManager() const override;
    void SaveToXML(TtvxXMLItem *AItem) const override;
    void LinkToMaster() override;
    void LoadFromXML(TtvxXMLItem *AItem) override;

    TtvxBaseUniqueValues *UniqueValues() const { return FUniqueValues.get(); }
    // The field takes ownership of Value.
    void SetUniqueValues(std::unique_ptr<TtvxBaseUniqueValues> Value);
    // Gives the dictionary away (attribute removal frees it apart from the field).
    std::unique_ptr<TtvxBaseUniqueValues> ReleaseUniqueValues() { return std::move(FUniqueValues); }
    bool CalculateAfterAll() const { return FCalculateAfterAll; }
    void SetCalculateAfterAll(bool Value) { FCalculateAfterAll = Value; }
    // Recreates the sub-field list (loader preparation).
    void ResetFields();
    void LinkToSourceField(TtvxSourceField *ASourceField);

protected:
    friend class TtvxCommonDataLoader;
    std::unique_ptr<TtvxBaseUniqueValues> FUniqueValues;
    bool FCalculateAfterAll = false;
};

class TtvxUVField : public TtvxCommonUVField {
public:
    // With no AMaster the field is a base field; with one it is a sub-field of it.
    TtvxUVField(TtvxCube *ACube, TtvxSourceField *ASourceField, TtvxCommonUVField *AMaster = nullptr);
    TtvxUVField(TtvxCube *ACube, const TtvxFieldProperties &AFieldProperties, TtvxCommonUVField *AMaster = nullptr);
};

class TtvxAttributeField : public TtvxUVField {
public:
    TtvxAttributeField(TtvxCommonUVField *AMasterField, TtvxSourceField *ASourceField, int AAttributeIndex,
                       TtvxAttributeType AAttributeType);
    TtvxAttributeField(TtvxCommonUVField *AMasterField, const TtvxFieldProperties &AFieldProperties,
                       TtvxAttributeType AAttributeType);
    void SaveToXML(TtvxXMLItem *AItem) const override;
    void LinkToMaster() override;
    // A reference attribute stays saved whatever is passed, so SetSaved(false) leaves FSaved true;
    // any other attribute stores Value.
    void SetSaved(bool Value) override { FSaved = FAttributeType == tvxsft_Reference ? true : Value; }

    TtvxAttributeType AttributeType() const { return FAttributeType; }
    bool FromMasterSource() const { return FFromMasterSource; }
    bool LoadAllValues() const { return FLoadAllValues; }

private:
    // Returns AMaster unchanged.
    static TtvxCommonUVField *Prepared(TtvxCommonUVField *AMaster) { return AMaster; }
    TtvxAttributeType FAttributeType;
    // Both flags start false and have only getters here.
    bool FFromMasterSource = false;
    bool FLoadAllValues = false;
};

using TtvxGetDataForRecord = std::function<bool(TtvxValueBuffer &Buffer, TtvxSourceRecord *ASourceRecord)>;

// A dictionary field whose values come from a calculation rather than a source column.
class TtvxCalcField : public TtvxCommonUVField {
public:
    TtvxCalcField(TtvxCube *ACube, const TtvxCFieldProperties &ACFieldProperties);
    TtvxCFieldType CFieldType() const { return FCFieldType; }
    const QString &SystemText() const { return FSystemText; }
    // Fills Buffer with this field's value for ASourceRecord; calling it while empty throws
    // std::bad_function_call.
    TtvxGetDataForRecord GetData;

private:
    TtvxCFieldType FCFieldType;
    // Only a getter is shown; the value comes in through the constructor.
    QString FSystemText;
};

// A date or time part of a master field; its values live in a part processor.
class TtvxCommonStdPathField : public TtvxCommonField, public TtvxPathOwner {
public:
    // A path field always hangs on a master field, whose values it splits into parts.
    TtvxCommonStdPathField(TtvxCommonUVField *AMasterField, const TtvxFieldProperties &AFieldProperties);
    ~TtvxCommonStdPathField() override;

    TtvxCommonDataTypeProcessor *DataTypeProcessor() const override;
    TtvxCommonStdPathDTP *PathProcessor() const;
    QString GetCaptionValueAtIndex(int AIndex) const override { return PathProcessor()->GetCaptionAtIndex(AIndex); }
    // The part processor's value, cast to int, wrapped in a Variant.
    Variant GetValueAsVariantAtIndex(int AIndex) const override { return Variant(int(PathProcessor()->GetValueAtIndex(AIndex))); }
    int UVCount() const override { return PathProcessor()->CountUV(); }
    bool CanGroup() const override;
    void SetCanGroup(bool Value) override;
    TtvxCommonGroupManager *GroupManager() const override;
    // The field owns this object, and it is freed with the field.
    TtvxStandardPathUniqueValues *StdPathUniqueValues() const { return FStdPathUniqueValues.get(); }

    // Part-processor services.
    int BaseCount() const override;
    int BaseCapacity() const override;
    bool DayOfWeekISO8601() const override;
    void PathValuesChanged() override;
    // Gives the processor the field's own null caption, so null values in parts show as the
    // field's nulls do.
    QString OwnerNullCaption() const override { return FNullStr; }
    TtvxFormat *OwnerDefaultFormat(TtvxDataType AType) const override;

protected:
    std::unique_ptr<TtvxStandardPathUniqueValues> FStdPathUniqueValues;
};

class TtvxCommonDatePathField : public TtvxCommonStdPathField {
public:
    TtvxCommonDatePathField(TtvxCommonUVField *AMasterField, const TtvxFieldProperties &AFieldProperties,
                            TtvxDateType ADateType);
    void SaveToXML(TtvxXMLItem *AItem) const override;
    void LinkToMaster() override;
    TtvxDateType DateType() const { return FDateType; }
    // Assumes this field's path processor is a date path processor; the static_cast does no check.
    TtvxCommonDatePathDTP *DatePathProcessor() const { return static_cast<TtvxCommonDatePathDTP *>(PathProcessor()); }
    // These return fixed text naming the handler that is not assigned, whatever their arguments.
    QString CustomMonthNames(int) const { return QStringLiteral("OnGetMonthName not assigned"); }
    QString CustomQuarterNames(int) const { return QStringLiteral("OnGetQuarterName not assigned"); }
    QString CustomWeekDayNames(int) const { return QStringLiteral("OnGetWeekDayName not assigned"); }
    QString CustomWeekNumberNames(int, int) const { return QStringLiteral("OnGetWeekNumberName not assigned"); }

private:
    TtvxDateType FDateType;
};

class TtvxCommonTimePathField : public TtvxCommonStdPathField {
public:
    TtvxCommonTimePathField(TtvxCommonUVField *AMasterField, const TtvxFieldProperties &AFieldProperties,
                            TtvxTimeType ATimeType);
    void SaveToXML(TtvxXMLItem *AItem) const override;
    void LinkToMaster() override;
    TtvxTimeType TimeType() const { return FTimeType; }
    // Assumes this field's path processor is a time path processor; the static_cast does no check.
    TtvxCommonTimePathDTP *TimePathProcessor() const { return static_cast<TtvxCommonTimePathDTP *>(PathProcessor()); }

private:
    TtvxTimeType FTimeType;
};

// --- field lists ---

class TtvxFields : public TOwnedList<TtvxCommonField> {
public:
    // The list owns its fields through TOwnedList but not the cube.
    explicit TtvxFields(TtvxCube *ACube);
    virtual ~TtvxFields();

    TtvxCommonField *ItemsAtName(const QString &AName) const;
    int FieldIndex(const QString &AFieldName) const;
    TtvxCube *Cube() const { return FCube; }
    // Returns the new field's index in the list.
    int AddCField(const TtvxCFieldProperties &ACFieldProperties);
    int AddStreamField(const TtvxCFieldProperties &ACFieldProperties);
    void DeleteFieldAt(int AIndex);
    void ReNum();
    bool ExistsNotSaved(bool ANotCheckChildren) const;
    void DeleteLoaders();
    void WriteFieldsToXML(TtvxXMLItem *AItem) const;
    void ReadFieldsFromXML(TtvxXMLItem *AItem);
    // The list takes ownership of AField and returns its index.
    int AppendField(std::unique_ptr<TtvxCommonField> AField);

protected:
    // The master of the fields read into this list (nullptr for base fields).
    virtual TtvxCommonUVField *ListMaster() const { return nullptr; }
    // A sub-field read here gets ListMaster as its master.
    TtvxCommonField *ReadFieldFromXML(TtvxXMLItem *AItem);

    TtvxCube *FCube; // not owned
};

class TtvxMasterFields : public TtvxFields {
public:
    using TtvxFields::TtvxFields;
    // Casts without a check, so the list must hold only UV fields.
    TtvxCommonUVField *Field(int AIndex) const { return static_cast<TtvxCommonUVField *>(Items(AIndex)); }
    int AddField(TtvxSourceField *ASourceField);
    // One top node per base field, sub-fields below; the caller frees the tree.
    std::unique_ptr<TtvxTree> BuildTree() const;
    void WriteSchemaXML(TtvxXMLDocument &ADoc) const;
    void LoadSchemaXML(TtvxXMLDocument &ADoc);
    // Returns an int for the source field it links.
    int LinkSourceField(TtvxSourceField *ASourceField);
};

class TtvxAttributeFields : public TtvxFields {
public:
    // FMasterField owns this list through its FFields, and the list points back without owning it.
    TtvxAttributeFields(TtvxCube *ACube, TtvxCommonUVField *AMasterField) : TtvxFields(ACube), FMasterField(AMasterField) {}
    TtvxCommonUVField *MasterField() const { return FMasterField; }
    int AddAttributeField(TtvxSourceField *ASourceField, int AAttributeIndex, TtvxAttributeType AAttributeType);
    int AddAttributeStreamField(const TtvxFieldProperties &AFieldProperties, TtvxAttributeType AAttributeType);
    int AddDatePathField(const TtvxFieldProperties &AFieldProperties, TtvxDateType ADateType);
    int AddTimePathField(const TtvxFieldProperties &AFieldProperties, TtvxTimeType ATimeType);
    // Removes a sub-field by pointer rather than by index.
    void DeleteField(TtvxCommonField *AField);

protected:
    // Fields read into this list are linked to the list's master.
    TtvxCommonUVField *ListMaster() const override { return FMasterField; }

private:
    TtvxCommonUVField *FMasterField; // not owned
};

// --- record store ---

// Records as per-field columns of entry ids. A field's value in a record is
// the entry with that id in the field's dictionary; its position is the entry's Index.
class TtvxSourceHolder : public TObject {
public:
    explicit TtvxSourceHolder(TtvxCube *ACube);

    // Returns an int for the record it adds.
    int AddRecord();
    void AddRecords(int ACount);
    // Raises when AMore records more would pass the largest count a cube holds.
    void CheckRoomFor(int AMore) const;
    // Makes room for ACount records in all, so that a load of known size never regrows the columns.
    void ReserveRecords(int ACount);
    // Drops the records from ACount on (a failed append).
    void TruncateRecords(int ACount);
    // Each base field has one column, so the index is a base-field index.
    void AddField(int AIndex);
    void AddFields(int ACount);
    void DeleteField(int AIndex);
    // Fits the columns to the records once a load ends, each packed into the
    // narrowest width its ids need.
    void Recapacity();

    int RecordsCount() const { return FRecordsCount; }
    int BaseFieldsCount() const { return int(FColumns.size()); }
    // The number of records the columns have room for.
    int Capacity() const { return FCapacity; }
    // The slot to write into (its column widened first).
    quint32 &Slot(int ARow, int AField) { return Column(AField)[size_t(ARow)]; }
    // Reads through the column in its packed form without widening it; ARow and AField are not
    // range-checked, and a negative value becomes a huge size_t.
    quint32 SlotValue(int ARow, int AField) const { return FColumns[size_t(AField)].At(size_t(ARow)); }
    // The column to write into, in 4 bytes an id (widened first).
    std::vector<quint32> &Column(int AField) { return FColumns[size_t(AField)].Wide(); }
    // The column to read, as it is kept.
    const TtvxIdColumn &Ids(int AField) const { return FColumns[size_t(AField)]; }

    // A record's slot holds an entry id, and this gives the position (the entry's Index) in the
    // field's dictionary.
    int GetUniqueValueIndex(int ARow, const TtvxCommonField *AField) const;
    // GetUniqueValueIndex of the first ACount records into AOut.
    void FillUniqueValueIndexes(const TtvxCommonField *AField, int ACount, qint32 *AOut) const;
    QString GetUniqueValueCaption(int ARow, const TtvxCommonField *AField) const;
    Variant GetUniqueValueAsVariant(int ARow, const TtvxCommonField *AField) const;
    // Returns the same index as GetUniqueValueIndex and also writes the value to AVariantValue.
    int GetUniqueValueIndexAndAsVariant(int ARow, const TtvxCommonField *AField, Variant &AVariantValue) const;
    size_t MemoryBytes() const;

private:
    static int IndexOfBaseEntry(const TtvxCommonField *AField, int APos);
    void FillOwnUniqueValueIndexes(const TtvxCommonUVField *AField, int ACount, qint32 *AOut, qint64 AMinBlock) const;
    // Fills values for a field whose ids are not in a column of its own, reading through base
    // field ABase from record AFirst on.
    void FillDerivedUniqueValueIndexes(const TtvxCommonField *AField, const TtvxCommonUVField *ABase, int AFirst,
                                       int ACount, qint32 *AOut) const;
    void Reserve(int ACapacity);
    TtvxCube *FCube; // not owned
    int FRecordsCount = 0;
    int FCapacity = 0;
    // Each column's width may differ after Recapacity packs it.
    std::vector<TtvxIdColumn> FColumns; // one column per base field
};

// One record as calculation events see it.
class TtvxSourceRecord : public TObject {
public:
    // Neither the cube nor anything else is owned by the record.
    TtvxSourceRecord(TtvxCube *ACube, int AFieldCount) : FCube(ACube), FFieldCount(AFieldCount) {}
    int RecNo() const { return FRecNo; }
    void SetRecNo(int Value) { FRecNo = Value; }
    int FieldCount() const { return FFieldCount; }
    int IndexOf(const QString &AFieldName) const;
    Variant Value(const QString &AFieldName) const { return ValueAt(IndexOf(AFieldName)); }
    // Null for an unknown field or a slot that holds no value yet.
    Variant ValueAt(int AFieldIndex) const;

private:
    TtvxCube *FCube;
    int FRecNo = 0;
    int FFieldCount;
};

// One raw-data column: the field it shows, its width and whether it is shown. Columns start
// visible with zero width and no field.
struct TtvxCubeDataColumn {
    qint32 Width = 0;
    TtvxCommonField *Field = nullptr;
    bool Visible = true;
};
using PtvxCubeDataColumn = TtvxCubeDataColumn *;

// The raw-data columns: base fields, each followed by its sub-fields.
class TtvxCubeDataColumns : public TObject {
public:
    void Clear() { FCols.clear(); }
    // Copies the entries; both sets then point to the same fields, which neither owns.
    void Assign(const TtvxCubeDataColumns *ASource) { FCols = ASource->FCols; }
    // A negative count is treated as 0; for example, SetCount(-3) leaves no columns, and new
    // entries take the defaults.
    void SetCount(int ACount) { FCols.resize(size_t(std::max(ACount, 0))); }
    void Update(TtvxCube *Cube);
    int Count() const { return int(FCols.size()); }
    int VisibleCount() const;
    // Counts hidden columns too. The pointer goes into the vector, so it does not survive Clear,
    // SetCount, Assign or Update.
    PtvxCubeDataColumn GetAbsItem(int AIndex) { return &FCols[size_t(AIndex)]; }
    // AIndex counts only visible columns, unlike GetAbsItem.
    PtvxCubeDataColumn GetVisItem(int AIndex);
    PtvxCubeDataColumn GetFieldItem(const TtvxCommonField *AField);

private:
    std::vector<TtvxCubeDataColumn> FCols;
};

class TtvxCubeTimeStat : public TObject {
public:
    // Assigning a new object resets every counter to 0.
    void Clear() { *this = TtvxCubeTimeStat(); }
    quint32 FullTime = 0, DBOpenTime = 0, OpenTime = 0, DBCloseTime = 0, DBMoveTime = 0, DBGetDataTime = 0,
            ConvertTime = 0, SortTime = 0;
};
