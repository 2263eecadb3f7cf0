/*
 * Declares the engine's row sources, data fields, source fields and the data source component that
 * ties them together. TtvxDataSet is the abstract cursor (open, first, next, eof, close, column
 * description); TtvxDBDataSet implements it over a platform TDataSet and can move to further
 * datasets through OnGetNextDataset. A data field produces one value of the current row through
 * its GetData callback; reference data fields reach their row source lazily through a
 * TtvxGetDataSet callback instead of holding it. Ownership runs downward: the data source owns its
 * top-level TtvxSourceFields, each source field owns one properties object, and that object owns
 * its data field and split property, whose attribute collection nests further source fields. Row
 * sources and the data source itself are held by non-owning pointers everywhere.
 */
#pragma once

#include "engine/tvxDataTypes.h"
#include "engine/tvxAlerts.h"

#include "platform/data/DataSet.h"
#include "platform/rtl/Component.h"
#include "platform/rtl/OwnedList.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class TtvxDataSource;
class TtvxDataSet;
class TtvxDBDataSet;
class TtvxSourceField;
class TtvxSourceFields;
class TtvxSplitProperty;
class TStrings;

using TtvxDateTypes = TtvxEnumSet<TtvxDateType, tvxDateTypeCount>;
using TtvxTimeTypes = TtvxEnumSet<TtvxTimeType, tvxTimeTypeCount>;

// The explicit int base fixes the storage of these values as a plain int; new source fields start
// as tvxsft_Custom, not as the zero value tvxsft_Reference.
enum TtvxAttributeType : int { tvxsft_Reference, tvxsft_Custom, tvxsft_Date, tvxsft_Time };
// cs_Default is what every data field starts with, see FCaseSensitive.
enum TtvxCaseSensitive { cs_Default, cs_Sensitive, cs_InSensitive };

// Together with tvxAttributeTypeFromIdent this maps attribute types to and from names; the reverse
// lookup reports success in its bool result and writes the type through AType.
QString tvxAttributeTypeIdent(TtvxAttributeType AType);
bool tvxAttributeTypeFromIdent(const QString &AName, TtvxAttributeType &AType);

// One column of a row source.
struct TtvxDataFieldPropery {
    QString FieldName;
    QString DisplayLabel;
    // -1 marks a property that carries no column position, which is what a default-constructed
    // value holds.
    qint32 Index = -1;
    qint32 Size = 0;
    // A default-constructed property is hidden and of unknown type until a row source fills it.
    bool Visible = false;
    TFieldType FieldType = ftUnknown;
};

using TtvxGetCustomValue = std::function<bool(TObject *Sender, const QString &ACubeFieldName, Variant &AValue)>;
using TtvxGetCustomAttributeValue =
    std::function<bool(TObject *Sender, const QString &AMasterFieldName, const QString &ASplitPathName,
                       const Variant &AMasterValue, Variant &ASplitPathValue)>;
using TtvxGetNextDatasetEvent = std::function<bool(TtvxDBDataSet *Sender, TDataSet *&ADataSet)>;
using TtvxGetDataSet = std::function<TtvxDataSet *()>;
// The reader of a data field: one value of the current row (a null buffer: null).
using TtvxGetData = std::function<bool(TtvxValueBuffer &Buffer)>;

// --- row sources ---

// Opens, walks and closes rows and describes its columns.
class TtvxDataSet : public TComponent {
public:
    using TComponent::TComponent;
    // The setter below discards its argument, so the reported string is fixed.
    QString Version() const { return QStringLiteral("2.1.1"); }
    void SetVersion(const QString &) {}

    virtual void GetFieldNames(TStrings *List) const = 0;
    virtual bool FieldExists(const QString &ADataFieldName) const = 0;
    virtual bool AssignedDataSet() const = 0;
    virtual void Open() = 0;
    virtual void Close() = 0;
    virtual void First() = 0;
    virtual void Next() = 0;
    virtual bool Eof() = 0;
    virtual bool Active() const = 0;
    // A row source that does not override this reports no columns.
    virtual int FieldCount() const { return 0; }
    // Rows the open source is expected to give (for sizing); -1 when unknown.
    virtual int RecordCountHint() const { return -1; }
    // Rows the open source holds at hand: every one of them, readable without
    // the cursor where its columns can (see TField::RowsAtHand); -1 when it
    // cannot say (rows still to be fetched, or more datasets to come).
    virtual int RowsAtHand() const { return -1; }
    virtual TtvxDataFieldPropery DataFieldAt(int AIndex) const = 0;
    virtual TtvxDataFieldPropery DataFieldByName(const QString &AFieldName) const = 0;
    virtual TtvxFieldClassCategory DataFieldClassCategoryAt(int AFieldIndex) const = 0;
    virtual TtvxFieldClassCategory DataFieldClassCategoryByName(const QString &AFieldName) const = 0;
};

// A row source over a platform dataset, optionally chaining further datasets.
class TtvxDBDataSet : public TtvxDataSet {
public:
    explicit TtvxDBDataSet(TComponent *AOwner = nullptr);
    ~TtvxDBDataSet() override;

    void GetFieldNames(TStrings *List) const override;
    bool FieldExists(const QString &ADataFieldName) const override;
    // Tests only the current dataset pointer, not whether it is open.
    bool AssignedDataSet() const override { return FDataSet != nullptr; }
    void Open() override;
    void Close() override;
    void First() override;
    void Next() override;
    bool Eof() override;
    // Needs both a current dataset and that dataset open; with no dataset it returns false instead
    // of dereferencing null.
    bool Active() const override { return FDataSet && FDataSet->Active(); }
    int FieldCount() const override { return FDataSet ? FDataSet->FieldCount() : 0; }
    int RecordCountHint() const override;
    int RowsAtHand() const override;
    TtvxDataFieldPropery DataFieldAt(int AIndex) const override;
    TtvxDataFieldPropery DataFieldByName(const QString &AFieldName) const override;
    TtvxFieldClassCategory DataFieldClassCategoryAt(int AFieldIndex) const override;
    TtvxFieldClassCategory DataFieldClassCategoryByName(const QString &AFieldName) const override;

    // The current dataset, which can differ from FFirstDataSet once Next has moved on to a chained
    // dataset.
    TDataSet *DataSet() const { return FDataSet; }
    void SetDataSet(TDataSet *Value);
    bool UseGetDataInInheritedClasses() const { return FUseGetDataInInheritedClasses; }
    void SetUseGetDataInInheritedClasses(bool Value) { FUseGetDataInInheritedClasses = Value; }
    bool UseMultiLoad() const { return FUseMultiLoad; }
    void SetUseMultiLoad(bool Value) { FUseMultiLoad = Value; }
    // Bumped whenever the current dataset changes, so readers rebind their columns.
    quint32 DataSetGeneration() const { return FGeneration; }

    // The handler writes the next dataset through the pointer reference; its bool result tells the
    // caller whether one was given.
    TtvxGetNextDatasetEvent OnGetNextDataset;

protected:
    // Neither dataset pointer is owned, so this component-operation hook is where their removal
    // reaches this row source.
    void Notification(TComponent *AComponent, TOperation Operation) override;

private:
    TDataSet *FFirstDataSet = nullptr; // current when Open ran; not owned
    TDataSet *FDataSet = nullptr;      // current dataset; not owned
    bool FUseGetDataInInheritedClasses = false;
    bool FUseMultiLoad = false;
    bool FOldDataSetActive = false;
    // Starts at 0, so a reader bound before any dataset change sees the initial generation.
    quint32 FGeneration = 0;
};

// --- data fields ---

class TtvxDataField : public TPersistent {
public:
    // With the default empty callback nothing reaches a row source:
    // TtvxReferenceDataField::DataSet then returns nullptr.
    explicit TtvxDataField(TtvxGetDataSet AGetDataSet = {});
    void Assign(const TPersistent *Source) override;

    bool Convert() const { return FConvert; }
    qint32 CubeFieldSize() const { return FCubeFieldSize; }
    // Ignored while Convert is off: with FConvert false, SetCubeFieldSize(10) leaves the size at
    // its previous value, e.g. 0.
    void SetCubeFieldSize(qint32 Value) { if (FConvert) FCubeFieldSize = Value; }
    const QString &CubeFieldName() const { return FCubeFieldName; }
    void SetCubeFieldName(const QString &Value) { FCubeFieldName = Value; }
    // Example: with name "Amount" and no label this returns "Amount"; after
    // SetCubeFieldDisplayLabel("Sum") it returns "Sum".
    QString CubeFieldDisplayLabel() const { return FCubeFieldDisplayLabel.isEmpty() ? FCubeFieldName : FCubeFieldDisplayLabel; }
    // A label equal to the name is stored empty, so with name "Amount" setting "Amount" keeps no
    // label and a later rename to "Total" shows "Total".
    void SetCubeFieldDisplayLabel(const QString &Value) { FCubeFieldDisplayLabel = Value == FCubeFieldName ? QString() : Value; }
    TtvxDataType CubeFieldType() const { return FCubeFieldType; }
    // Like the size, the type only changes while Convert is on.
    void SetCubeFieldType(TtvxDataType Value) { if (FConvert) FCubeFieldType = Value; }
    const QString &NullStr() const { return FNullStr; }
    void SetNullStr(const QString &Value) { FNullStr = Value; }
    TtvxCaseSensitive CaseSensitive() const { return FCaseSensitive; }
    void SetCaseSensitive(TtvxCaseSensitive Value) { FCaseSensitive = Value; }
    bool Initialized() const { return FInitialized; }
    // The base field is ready as soon as it exists, since FInitialized starts true; subclasses
    // override to do real binding.
    virtual bool Init() { return FInitialized; }

    // Callers must check it is set before calling; an empty std::function throws
    // std::bad_function_call when invoked.
    TtvxGetData GetData;

protected:
    // True by default, so cube size and type can be set until a subclass turns conversion off
    // through SetConvert.
    bool FConvert = true;
    TtvxGetDataSet FGetDataSet;
    qint32 FCubeFieldSize = 0;
    QString FCubeFieldName;
    QString FCubeFieldDisplayLabel;
    TtvxDataType FCubeFieldType = tvdt_NotImplemented;
    QString FNullStr;
    TtvxCaseSensitive FCaseSensitive = cs_Default;
    bool FInitialized = true;
};

// A data field bound to a column of a row source.
class TtvxReferenceDataField : public TtvxDataField {
public:
    explicit TtvxReferenceDataField(TtvxGetDataSet AGetDataSet);
    void Assign(const TPersistent *Source) override;

    bool Init() override;
    bool Test(QString &AErrorMessage, bool ASkipFieldsWithError);
    // Calls the callback on each use, so it always returns whatever row source the callback
    // currently yields, or nullptr without a callback.
    TtvxDataSet *DataSet() const { return FGetDataSet ? FGetDataSet() : nullptr; }
    qint32 DataFieldIndex() const { return FDataFieldIndex; }
    TtvxDataType DataFieldType() const { return FDataFieldType; }
    qint32 DataFieldSize() const { return FDataFieldSize; }
    QString DataFieldDisplayLabel() const { return FDataFieldDisplayLabel; }
    bool UseNativeFormat() const { return FUseNativeFormat; }
    bool TestOk() const { return FTestOk; }
    void SetTestOk(bool Value) { FTestOk = Value; }
    // Lets the owner override FInitialized, which the base Init simply returns.
    void SetInitialized(bool Value) { FInitialized = Value; }
    void SetConvert(bool Value);
    const QString &DataFieldName() const { return FDataFieldName; }
    void SetDataFieldName(const QString &Value);
    // The bound column when its rows can be read raw without the cursor (see
    // TtvxDataSet::RowsAtHand); nullptr otherwise.
    TField *ColumnAtHand();
    // GetData's value of row ARow of that column. Readers of different
    // columns may run at once, each with its own buffer.
    bool ReadRawAt(const TField *AColumn, int ARow, TtvxValueBuffer &ABuffer) const;

private:
    bool ReadValue(TtvxValueBuffer &ABuffer);
    bool ReadRaw(TtvxValueBuffer &ABuffer);
    // Finds the column again when the row source moved to another chained dataset.
    TField *CurrentColumn();

    // -1 until the field is bound to a column.
    qint32 FDataFieldIndex = -1;
    qint32 FDataFieldSize = 0;
    QString FDataFieldName;
    QString FDataFieldDisplayLabel;
    TtvxDataType FDataFieldType = tvdt_NotImplemented;
    bool FUseNativeFormat = true;
    // Borrowed from the current dataset of FDBDataSet and stays valid only while that dataset
    // does.
    TField *FDBField = nullptr;        // bound column; not owned
    TtvxDBDataSet *FDBDataSet = nullptr; // its row source; not owned
    // The column's type as read raw, made on binding: readers on other threads never create it.
    const TtvxDataTypeProcessor *FRawProcessor = nullptr;
    quint32 FBoundGeneration = 0;
    bool FTestOk = false;
};

// Adds only the LoadAllValues switch, off by default, to a reference field.
class TtvxMainReferenceDataField : public TtvxReferenceDataField {
public:
    using TtvxReferenceDataField::TtvxReferenceDataField;
    bool LoadAllValues() const { return FLoadAllValues; }
    void SetLoadAllValues(bool Value) { FLoadAllValues = Value; }

private:
    bool FLoadAllValues = false;
};

// Adds nothing to a reference field; it is the type IdField of attribute properties returns.
class TtvxAddonReferenceDataField : public TtvxReferenceDataField {
public:
    using TtvxReferenceDataField::TtvxReferenceDataField;
};

class TtvxMainCustomDataField : public TtvxDataField {
public:
    // Keeps the data source pointer so Init can reach it; the data source must outlive the field.
    explicit TtvxMainCustomDataField(TtvxDataSource *ADataSource) : FDataSource(ADataSource) {}
    bool Init() override;

private:
    TtvxDataSource *FDataSource; // not owned
};

class TtvxMainDateDataField : public TtvxDataField {
public:
    // Fixes the cube type at construction; since Convert starts on, SetCubeFieldType can still
    // change it afterwards.
    TtvxMainDateDataField() { FCubeFieldType = tvdt_Date; }
};
class TtvxMainTimeDataField : public TtvxDataField {
public:
    // Same as the date field, with tvdt_Time.
    TtvxMainTimeDataField() { FCubeFieldType = tvdt_Time; }
};

// --- source fields ---

// Date and time parts and attributes configured for a source field.
class TtvxSplitProperty : public TPersistent {
public:
    // AField is stored as a back pointer and must outlive this object.
    TtvxSplitProperty(TtvxSourceField *AField, TtvxDataSource *ADataSource);
    ~TtvxSplitProperty() override;
    void Assign(const TPersistent *Source) override;
    // Accepts every configuration and leaves the message untouched.
    bool Test(QString &) { return true; }

    TtvxDateTypes DateSplitPaths() const { return FDateSplitPaths; }
    // odt_None is always dropped: a set holding odt_None and one date part is stored as just that
    // part.
    void SetDateSplitPaths(TtvxDateTypes Value) { Value.Exclude(odt_None); FDateSplitPaths = Value; }
    TtvxTimeTypes TimeSplitPaths() const { return FTimeSplitPaths; }
    void SetTimeSplitPaths(TtvxTimeTypes Value) { Value.Exclude(ott_None); FTimeSplitPaths = Value; }
    // The pointer stays owned by FAttributes and is valid only as long as this split property
    // lives.
    TtvxSourceFields *Attributes() const { return FAttributes.get(); }

private:
    TtvxSourceField *FField; // owner; not owned
    TtvxDateTypes FDateSplitPaths;
    TtvxTimeTypes FTimeSplitPaths;
    // The nested collection for attributes; because it knows this split property, its IsTopLevel
    // returns false.
    std::unique_ptr<TtvxSourceFields> FAttributes;
};

class TtvxSourceFieldProperties : public TPersistent {
public:
    explicit TtvxSourceFieldProperties(TtvxSourceField *ASourceField);
    ~TtvxSourceFieldProperties() override;
    void Assign(const TPersistent *Source) override;

    virtual QString SourceFieldName() const = 0;
    virtual bool InitDataFields();
    virtual bool Test(QString &AErrorMessage, bool ASkipFieldsWithError);
    virtual TtvxDataField *DataField() const = 0;
    // Custom, date and time properties keep this default and have no row source.
    virtual TtvxDataSet *DataSet() const { return nullptr; }
    bool Saved() const { return FSaved; }
    // Virtual so subclasses can refuse the value; the reference properties keep FSaved true
    // whatever is passed.
    virtual void SetSaved(bool Value) { FSaved = Value; }
    bool WithCustomCaption() const { return FWithCustomCaption; }
    void SetWithCustomCaption(bool Value) { FWithCustomCaption = Value; }
    TtvxSplitProperty *SplitProperty() const { return FSplitProperty.get(); }
    // Public strings with no setter logic; empty unless a caller assigns them.
    QString CaptionSourceAttribute;
    QString OrderSourceAttribute;
    TtvxSourceField *SourceField() const { return FSourceField; }

protected:
    bool FSaved = true;
    TtvxSourceField *FSourceField; // back reference
    bool FWithCustomCaption = false;
    // Every properties object owns exactly one split property through this pointer.
    std::unique_ptr<TtvxSplitProperty> FSplitProperty;
};

class TtvxReferenceSourceFieldProperties : public TtvxSourceFieldProperties {
public:
    explicit TtvxReferenceSourceFieldProperties(TtvxSourceField *ASourceField);
    void Assign(const TPersistent *Source) override;
    // Names the bound column, unlike custom, date and time properties, which report the cube field
    // name.
    QString SourceFieldName() const override { return FDataField->DataFieldName(); }
    bool InitDataFields() override;
    bool Test(QString &AErrorMessage, bool ASkipFieldsWithError) override;
    // Narrows the return type so callers get the main reference field without a cast.
    TtvxMainReferenceDataField *DataField() const override { return FDataField.get(); }
    TtvxDataSet *DataSet() const override;
    // The argument is ignored, so reference source fields always report Saved.
    void SetSaved(bool) override { FSaved = true; }

protected:
    std::unique_ptr<TtvxMainReferenceDataField> FDataField;
};

class TtvxReferenceAttributeSFProperties : public TtvxReferenceSourceFieldProperties {
public:
    explicit TtvxReferenceAttributeSFProperties(TtvxSourceField *ASourceField);
    void Assign(const TPersistent *Source) override;
    bool InitDataFields() override;
    // Always succeeds and leaves the message untouched, so an attribute never fails the reference
    // test of its base.
    bool Test(QString &, bool) override { return true; }
    // Returns this object's own row source, set through SetDataSet, not one derived from the
    // parent data source.
    TtvxDataSet *DataSet() const override { return FDataSet; }
    void SetDataSet(TtvxDataSet *Value);
    // The owned id field; FIdField keeps it alive for the lifetime of these properties.
    TtvxAddonReferenceDataField *IdField() const { return FIdField.get(); }

private:
    TtvxDataSet *FDataSet = nullptr; // not owned
    std::unique_ptr<TtvxAddonReferenceDataField> FIdField;
};

class TtvxCustomSourceFieldProperties : public TtvxSourceFieldProperties {
public:
    explicit TtvxCustomSourceFieldProperties(TtvxSourceField *ASourceField);
    void Assign(const TPersistent *Source) override;
    QString SourceFieldName() const override { return FDataField->CubeFieldName(); }
    bool InitDataFields() override;
    TtvxMainCustomDataField *DataField() const override { return FDataField.get(); }
    // A public flag, off by default, read by whoever evaluates custom fields.
    bool CalculateAfterAll = false;

private:
    std::unique_ptr<TtvxMainCustomDataField> FDataField;
};

class TtvxDateSourceFieldProperties : public TtvxSourceFieldProperties {
public:
    explicit TtvxDateSourceFieldProperties(TtvxSourceField *ASourceField);
    void Assign(const TPersistent *Source) override;
    QString SourceFieldName() const override { return FDataField->CubeFieldName(); }
    TtvxMainDateDataField *DataField() const override { return FDataField.get(); }

private:
    std::unique_ptr<TtvxMainDateDataField> FDataField;
};

class TtvxTimeSourceFieldProperties : public TtvxSourceFieldProperties {
public:
    explicit TtvxTimeSourceFieldProperties(TtvxSourceField *ASourceField);
    void Assign(const TPersistent *Source) override;
    QString SourceFieldName() const override { return FDataField->CubeFieldName(); }
    TtvxMainTimeDataField *DataField() const override { return FDataField.get(); }

private:
    std::unique_ptr<TtvxMainTimeDataField> FDataField;
};

class TtvxSourceField : public TPersistent {
public:
    // ACollection is stored as the owner; the field does not outlive it.
    explicit TtvxSourceField(TtvxSourceFields *ACollection);
    ~TtvxSourceField() override;
    void Assign(const TPersistent *Source) override;

    TtvxAttributeType SourceFieldType() const { return FSourceFieldType; }
    void SetSourceFieldType(TtvxAttributeType Value);
    TtvxSourceFieldProperties *SourceFieldProperties() const { return FSourceFieldProperties.get(); }
    // These three calls dereference FSourceFieldProperties unchecked, so a properties object must
    // exist before any of them is used.
    TtvxDataField *DataField() const { return FSourceFieldProperties->DataField(); }
    TtvxSplitProperty *SplitProperty() const { return FSourceFieldProperties->SplitProperty(); }
    QString SourceFieldName() const { return FSourceFieldProperties->SourceFieldName(); }
    QString DisplayName() const;
    TtvxSourceFields *Collection() const { return FCollection; }
    TtvxDataSource *DataSource() const;

private:
    TtvxSourceFields *FCollection; // owner
    std::unique_ptr<TtvxSourceFieldProperties> FSourceFieldProperties;
    // New source fields start as custom fields.
    TtvxAttributeType FSourceFieldType = tvxsft_Custom;
};

// The source fields of a data source (top level) or of a split property (attributes).
class TtvxSourceFields : public TPersistent {
public:
    // Passing nullptr for ASplitProperty makes this the top-level collection of ADataSource; a
    // non-null one makes it an attribute list.
    TtvxSourceFields(TtvxDataSource *ADataSource, TtvxSplitProperty *ASplitProperty);
    ~TtvxSourceFields() override;
    void Assign(const TPersistent *Source) override;

    TtvxSourceField *Add();
    void Clear() { FItems.Clear(); }
    void Delete(int AIndex) { FItems.Delete(AIndex); }
    int Count() const { return FItems.Count(); }
    // Indexes FItems directly; AIndex must lie in 0..Count()-1.
    TtvxSourceField *GetField(int AIndex) const { return FItems.Items(AIndex); }
    TtvxSourceField *GetFieldByName(const QString &AFieldName) const;
    TtvxDataSource *DataSource() const { return FDataSource; }
    TtvxSplitProperty *SplitProperty() const { return FSplitProperty; }
    // True exactly when no split property was given at construction.
    bool IsTopLevel() const { return FSplitProperty == nullptr; }

private:
    TtvxDataSource *FDataSource;       // not owned
    TtvxSplitProperty *FSplitProperty; // not owned
    TOwnedList<TtvxSourceField> FItems;
};

// --- data source ---

class TtvxDataSource : public TComponent {
public:
    explicit TtvxDataSource(TComponent *AOwner = nullptr);
    ~TtvxDataSource() override;

    QString Version() const { return QStringLiteral("2.1.1"); }
    void SetVersion(const QString &) {}

    // Reports success in its bool result.
    bool Open();
    void Close();
    bool Test(QString &AErrorMessage, bool ASkipFieldsWithError);
    // AList is a pointer, so callers may pass nullptr when they do not want the row sources
    // collected.
    bool TestDataSet(QString &AErrorMessage, std::vector<TtvxDataSet *> *AList);
    void AddFields();
    // Clears only the top-level collection; nested attribute lists go with the fields that own
    // them.
    void DeleteFields() { FFields->Clear(); }
    void InitFields(bool ALoaded);
    bool GetCustomValue(const QString &ACubeFieldName, Variant &AValue);
    bool GetCustomAttributeValue(const QString &AMasterFieldName, const QString &ASplitPathName,
                                 const Variant &AMasterValue, Variant &ASplitPathValue);
    virtual void Loaded();

    TtvxDataSet *DataSet() const { return FDataSet; }
    void SetDataSet(TtvxDataSet *Value);
    TtvxSourceFields *Fields() const { return FFields.get(); }
    // Copies Value through Assign rather than keeping it, so the caller keeps ownership of the
    // collection passed in.
    void SetFields(const TtvxSourceFields *Value) { FFields->Assign(Value); }
    TtvxDateTypes DefaultDateSplitPaths() const { return FDefaultDateSplitPaths; }
    // odt_None is removed before storing, as in TtvxSplitProperty.
    void SetDefaultDateSplitPaths(TtvxDateTypes Value) { Value.Exclude(odt_None); FDefaultDateSplitPaths = Value; }
    TtvxTimeTypes DefaultTimeSplitPaths() const { return FDefaultTimeSplitPaths; }
    // ott_None is removed before storing, the same rule as for the date defaults.
    void SetDefaultTimeSplitPaths(TtvxTimeTypes Value) { Value.Exclude(ott_None); FDefaultTimeSplitPaths = Value; }
    quint32 DBOpenTime() const { return FDBOpenTime; }
    quint32 OpenTime() const { return FOpenTime; }
    quint32 DBCloseTime() const { return FDBCloseTime; }
    // Registers for the removal of a reference row source.
    void WatchDataSet(TtvxDataSet *ADataSet);

    TtvxGetCustomAttributeValue OnGetCustomAttributeValue;
    // Both handlers write their result through the reference argument and return whether they gave
    // one.
    TtvxGetCustomValue OnGetCustomValue;

protected:
    void Notification(TComponent *AComponent, TOperation Operation) override;

private:
    // Gathers into AList by reference, unlike TestDataSet, whose list argument may be absent.
    bool TestAttributes(TtvxSourceField *AField, QString &AErrorMessage, std::vector<TtvxDataSet *> &AList);

    quint32 FDBOpenTime = 0, FOpenTime = 0, FDBCloseTime = 0;
    // The data source does not own this row source; removal of it is seen through Notification.
    TtvxDataSet *FDataSet = nullptr; // main row source; not owned
    std::unique_ptr<TtvxSourceFields> FFields;
    // Holds pointers to the row sources of the current open without owning them.
    std::unique_ptr<std::vector<TtvxDataSet *>> FDataSetList; // row sources of the current open; not owning
    // std::vector<bool> is the packed specialization, so its elements cannot be bound as bool
    // references.
    std::vector<bool> FDataSetActived;
    TtvxDateTypes FDefaultDateSplitPaths;
    TtvxTimeTypes FDefaultTimeSplitPaths;
};
