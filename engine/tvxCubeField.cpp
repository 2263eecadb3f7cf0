/*
 * Builds the cube's tree of fields and the record store that keeps one dictionary id per record
 * and base field. Base fields are stored, calculated, or linked to a data source, and each owns a
 * dictionary of unique values filled by the data loader chosen for it. Attribute fields and date
 * or time part fields sit below a base field and reach it through a master chain that every field
 * records. Field lists add, renumber, delete and read or write fields as XML, checking the whole
 * schema before any field is built. The source holder grows id columns in steps of 10,000 records
 * and answers per-record value indexes for any field by walking that chain; its bulk forms build
 * an id-to-index table once, in parallel.
 */
#include "engine/tvxCubeField.h"

#include "engine/tvxAttributes.h"
#include "engine/tvxCube.h"
#include "engine/tvxCubeFile.h"
#include "engine/tvxError.h"
#include "engine/tvxFieldSchema.h"
#include "engine/tvxGroups.h"
#include "engine/tvxRes.h"
#include "engine/tvxSplitPaths.h"
#include "engine/tvxTree.h"
#include "engine/tvxXml.h"

#include "platform/rtl/Clock.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Parallel.h"
#include "platform/rtl/UnfilledAllocator.h"

#include <algorithm>
#include <atomic>
#include <limits>

// --- enumeration names ---

namespace {
// Searches the name table case-insensitively and in order. On a match it writes the position into
// AValue and returns true; otherwise AValue is left alone. For example, "TVVTFLOAT" in kVarTypes
// gives 2.
template <size_t N>
bool fromIdent(const char *const (&names)[N], const QString &AName, int &AValue)
{
    for (size_t i = 0; i < N; ++i)
        if (AName.compare(QLatin1String(names[i]), Qt::CaseInsensitive) == 0) {
            AValue = int(i);
            return true;
        }
    return false;
}
// Each table's order must match its enum. A position is cast straight to the enum value, and the
// Ident functions index the table by enum value.
const char *const kCFieldTypes[] = {"tvft_Simple", "tvft_Event", "tvft_Script", "tvft_Expression"};
const char *const kVarTypes[] = {"tvvtString", "tvvtOrdinal", "tvvtFloat", "tvvtDate"};
const char *const kDateTypes[] = {"odt_None", "odt_Year", "odt_Month", "odt_Day", "odt_DayOfWeek",
                                  "odt_Quarter", "odt_WeekNumber", "odt_DayOfYear"};
const char *const kTimeTypes[] = {"ott_None", "ott_Hour", "ott_Minute", "ott_Second", "ott_Millisecond"};

// Field names are compared through tvxCompareTextLocale, so lookups by name follow its rules
// rather than exact equality.
bool sameName(const QString &A, const QString &B)
{
    return tvxCompareTextLocale(A, B) == 0;
}
} // namespace

// Indexes the table by enum value with no range check, so only valid enum values may be passed.
QString tvxCFieldTypeIdent(TtvxCFieldType AType) { return QLatin1String(kCFieldTypes[AType]); }
bool tvxCFieldTypeFromIdent(const QString &AName, TtvxCFieldType &AType)
{
    int v;
    // AType is written only on success; for an unknown name it keeps whatever it held before.
    return fromIdent(kCFieldTypes, AName, v) ? (AType = TtvxCFieldType(v), true) : false;
}
QString tvxVarTypeIdent(TtvxVarType AType) { return QLatin1String(kVarTypes[AType]); }
bool tvxVarTypeFromIdent(const QString &AName, TtvxVarType &AType)
{
    int v;
    return fromIdent(kVarTypes, AName, v) ? (AType = TtvxVarType(v), true) : false;
}
QString tvxDateTypeIdent(TtvxDateType AType) { return QLatin1String(kDateTypes[AType]); }
bool tvxDateTypeFromIdent(const QString &AName, TtvxDateType &AType)
{
    int v;
    // Index 0 is refused as well as unknown names. "odt_Year" gives 1 and succeeds; "odt_None"
    // gives 0 and returns false, leaving AType unchanged.
    return fromIdent(kDateTypes, AName, v) && v > 0 ? (AType = TtvxDateType(v), true) : false;
}
QString tvxTimeTypeIdent(TtvxTimeType AType) { return QLatin1String(kTimeTypes[AType]); }
bool tvxTimeTypeFromIdent(const QString &AName, TtvxTimeType &AType)
{
    int v;
    // As with dates, "ott_None" is rejected, so a name that parses always maps to a nonzero time
    // type.
    return fromIdent(kTimeTypes, AName, v) && v > 0 ? (AType = TtvxTimeType(v), true) : false;
}

// --- loaders ---

void TtvxCommonDataLoader::Prepare()
{
    // Drops the old dictionary and rebuilds the attribute sub-field list before anything else. A
    // field whose type is tvdt_Error therefore ends with no dictionary at all; every other field
    // gets a fresh one from the virtual CreateUniqueValues.
    FField->FUniqueValues.reset();
    FField->ResetFields();
    if (FField->DataType() == tvdt_Error)
        return;
    FField->FUniqueValues = CreateUniqueValues();
}

std::unique_ptr<TtvxBaseUniqueValues> TtvxCommonDataLoader::CreateUniqueValues()
{
    // The default dictionary has no custom captions and takes the field's own data type.
    return std::make_unique<TtvxBaseUniqueValues>(FField, false, FField->DataType());
}

std::unique_ptr<TtvxBaseUniqueValues> TtvxStreamDataLoader::CreateUniqueValues()
{
    // For an attribute field the dictionary is built over the master's dictionary, so the master
    // must already have one.
    if (auto *a = dynamic_cast<TtvxAttributeField *>(FField))
        return std::make_unique<TtvxAttributeUniqueValues>(FField, a->MasterField()->UniqueValues(), false,
                                                           a->AttributeType());
    return TtvxCommonDataLoader::CreateUniqueValues();
}

std::unique_ptr<TtvxBaseUniqueValues> TtvxDSDataLoader::CreateUniqueValues()
{
    TtvxSourceFieldProperties *props = FSourceField->SourceFieldProperties();
    // Whether captions are custom comes from the source field's properties, for attribute and
    // plain dictionaries alike.
    const bool captions = props->WithCustomCaption();
    if (auto *a = dynamic_cast<TtvxAttributeField *>(FField)) {
        TtvxBaseUniqueValues *master = a->MasterField()->UniqueValues();
        // Non-reference attributes need only the master dictionary. Reference attributes also take
        // the data and id fields from their properties; the static_cast below relies on the
        // attribute type being tvxsft_Reference.
        if (a->AttributeType() != tvxsft_Reference)
            return std::make_unique<TtvxAttributeUniqueValues>(FField, master, captions, a->AttributeType());
        auto *rp = static_cast<TtvxReferenceAttributeSFProperties *>(props);
        return std::make_unique<TtvxAttributeUniqueValues>(FField, rp->DataField(), rp->IdField(), master, captions,
                                                           rp->DataField()->LoadAllValues());
    }
    return std::make_unique<TtvxBaseUniqueValues>(FField, captions, FField->DataType());
}

void TtvxDSDataLoader::Prepare()
{
    // The base Prepare runs first. If it left no dictionary, as for an error type, the split setup
    // is skipped.
    TtvxCommonDataLoader::Prepare();
    TtvxBaseUniqueValues *dict = FField->UniqueValues();
    if (!dict)
        return;
    TtvxSplitProperty *split = FSourceField->SplitProperty();
    TtvxSplitManager *sm = dict->SplitManager();
    const TtvxDataType t = FField->DataType();
    // Date splitting applies to types with a date part, and time splitting (below) to types with a
    // time part. DateTime and TimeStamp get both.
    if (t == tvdt_DateTime || t == tvdt_Date || t == tvdt_TimeStamp) {
        // An EtvError raised while switching the split on is swallowed. The paths are applied only
        // if the manager then reports the split as on.
        try {
            sm->SetUseDateSplit(!split->DateSplitPaths().IsEmpty());
        } catch (const EtvError &) {
        }
        if (sm->UseDateSplit())
            sm->DatePathsManager()->ApplyDatePaths(split->DateSplitPaths());
    }
    if (t == tvdt_DateTime || t == tvdt_Time || t == tvdt_TimeStamp) {
        try {
            sm->SetUseTimeSplit(!split->TimeSplitPaths().IsEmpty());
        } catch (const EtvError &) {
        }
        if (sm->UseTimeSplit())
            sm->TimePathsManager()->ApplyTimePaths(split->TimeSplitPaths());
    }
    // Every split attribute of the source field is registered with the attributes manager before
    // the caption and order source attributes are set on the dictionary.
    for (int i = 0; i < split->Attributes()->Count(); ++i)
        sm->AttributesManager()->AddSourceAttribute(split->Attributes()->GetField(i));
    dict->SetCaptionSourceAttribute(FSourceField->SourceFieldProperties()->CaptionSourceAttribute);
    dict->SetOrderSourceAttribute(FSourceField->SourceFieldProperties()->OrderSourceAttribute);
}

void TtvxDSDataLoader::ReadValue(TtvxValueBuffer &ABuffer)
{
    // A failed read becomes a null value. For a reference source whose data field converts, the
    // raw value becomes a Variant through the reference type's processor. It is then written back
    // through the field's own type processor, and the elapsed ticks are added to the cube's
    // ConvertTime.
    TtvxDataField *df = FSourceField->DataField();
    if (!df->GetData(ABuffer))
        ABuffer.SetNull();
    if (!ABuffer.IsNull() && FSourceField->SourceFieldType() == tvxsft_Reference && df->Convert()) {
        auto *rf = static_cast<TtvxReferenceDataField *>(df);
        const quint32 t0 = GetTickCount();
        const Variant v = ProcessorClass(rf->DataFieldType())->PointerAsVariant(ABuffer.Data());
        ProcessorClass(FField->DataType())->ToPointer(v, ABuffer);
        if (TtvxCube *cube = FField->Cube())
            cube->TimeStat()->ConvertTime += GetTickCount() - t0;
    }
}

TField *TtvxDSDataLoader::ColumnAtHand() const
{
    // A column is returned only for a reference source whose data field really is a
    // TtvxReferenceDataField; in every other case the result is nullptr.
    if (FSourceField->SourceFieldType() != tvxsft_Reference)
        return nullptr;
    auto *rf = dynamic_cast<TtvxReferenceDataField *>(FSourceField->DataField());
    return rf ? rf->ColumnAtHand() : nullptr;
}

void TtvxDSDataLoader::ReadValueAt(const TField *AColumn, int ARow, TtvxValueBuffer &ABuffer) const
{
    // The static_cast assumes the source's data field is a reference data field, as it is whenever
    // ColumnAtHand returned a column.
    static_cast<const TtvxReferenceDataField *>(FSourceField->DataField())->ReadRawAt(AColumn, ARow, ABuffer);
}

void TtvxDSDataLoader::LoadValue(quint32 &ASlot, TtvxSourceRecord *)
{
    // Reads into the loader's own buffer, then stores in the record's slot the dictionary id that
    // AddValueId returns for that value.
    ReadValue(FBuffer);
    ASlot = FField->UniqueValues()->AddValueId(&FBuffer);
}

void TtvxDSDataLoader::Relink()
{
    // Nothing is relinked for an error-typed field or one without a dictionary.
    if (FField->DataType() == tvdt_Error || !FField->UniqueValues())
        return;
    TtvxSourceFields *attrs = FSourceField->SplitProperty()->Attributes();
    TtvxAttributesManager *am = FField->UniqueValues()->SplitManager()->AttributesManager();
    // For each split attribute of the source field, finds the matching attribute already in the
    // dictionary by its cube field name. Attributes not found, or whose field has a different data
    // type, are skipped and keep their old link.
    for (int i = 0; i < attrs->Count(); ++i) {
        TtvxSourceField *sf = attrs->GetField(i);
        const int k = am->FindAttribute(sf->DataField()->CubeFieldName());
        if (k < 0)
            continue;
        TtvxAttributeUniqueValues *a = am->GetAttribute(k);
        auto *field = dynamic_cast<TtvxCommonUVField *>(a->tvField());
        if (!field || field->DataType() != sf->DataField()->CubeFieldType())
            continue;
        // A matching attribute field is relinked to the new source field. Then its reference
        // fields are re-applied, its order index is rebuilt if it has an order attribute, and its
        // own loader recurses into its attributes.
        field->LinkToSourceField(sf);
        if (auto *rp = dynamic_cast<TtvxReferenceAttributeSFProperties *>(sf->SourceFieldProperties()))
            a->SetReferenceDataFields(rp->DataField(), rp->IdField());
        if (!a->OrderSourceAttribute().isEmpty())
            a->BuildIndexList();
        field->DataLoader()->Relink();
    }
}

void TtvxStreamDataLoader::LoadValue(quint32 &ASlot, TtvxSourceRecord *)
{
    // A stream loader passes no buffer: the value is not read from the record.
    ASlot = FField->UniqueValues()->AddValueId(nullptr);
}

void TtvxCalcDataLoader::LoadValue(quint32 &ASlot, TtvxSourceRecord *ASourceRecord)
{
    auto *f = static_cast<TtvxCalcField *>(FField);
    // A calc field with no GetData, or whose GetData returns false, adds a null value.
    if (!f->GetData || !f->GetData(FBuffer, ASourceRecord))
        FBuffer.SetNull();
    ASlot = FField->UniqueValues()->AddValueId(&FBuffer);
}

// --- common field ---

TtvxCommonField::TtvxCommonField(TtvxCube *ACube, TtvxCommonUVField *AMasterField)
    : FCube(ACube), FMasterField(AMasterField)
{
    // A sub-field copies its master's chain and appends the master, so front() is the level-0 base
    // field and the chain length equals Level. For example, an attribute of attribute A1 of base B
    // has chain [B, A1] and Level 2.
    if (AMasterField) {
        FMasterFieldsMap = AMasterField->MasterFieldsMap();
        FMasterFieldsMap.push_back(AMasterField);
        FLevel = AMasterField->Level() + 1;
    }
    // The localized default null text is set here; SetNames and LinkToSourceField may replace it.
    FNullStr = GetResources()->Get(QStringLiteral("sNull"));
}

TtvxCommonField::~TtvxCommonField() = default;

void TtvxCommonField::SetNames(const TtvxFieldProperties &AProps)
{
    FDataType = AProps.DataType;
    FCubeFieldName = AProps.CubeFieldName;
    FCubeFieldDisplayLabel = AProps.CubeFieldDisplayLabel;
    FCaseSensitive = AProps.CaseSensitive;
    if (!AProps.NullStr.isEmpty()) // an empty null text keeps the localized default
        FNullStr = AProps.NullStr;
}

void TtvxCommonField::SetDataLoaderType(TtvxDataLoaderType Value)
{
    // Only dictionary fields can have a loader; for any other field the type is forced to
    // dlt_None.
    auto *uv = dynamic_cast<TtvxCommonUVField *>(this);
    if (!uv)
        Value = dlt_None;
    // Returns early only when the type is unchanged and a loader exists exactly when the type is
    // not dlt_None. A call with the same type can therefore recreate a missing loader.
    if (Value == FDataLoaderType && (Value == dlt_None) == !FDataLoader)
        return;
    // The old loader is held until the function returns, so it is destroyed after the new one is
    // in place.
    std::unique_ptr<TtvxCommonDataLoader> old = std::move(FDataLoader);
    switch (Value) {
    // The data-source loader starts with no source field; LinkToSourceField supplies it.
    case dlt_DataSource: FDataLoader = std::make_unique<TtvxDSDataLoader>(uv, nullptr); break;
    case dlt_Stream: FDataLoader = std::make_unique<TtvxStreamDataLoader>(uv); break;
    case dlt_Calculation: FDataLoader = std::make_unique<TtvxCalcDataLoader>(uv); break;
    default: break;
    }
    FDataLoaderType = Value;
}

void TtvxCommonField::SetCubeFieldDisplayLabel(const QString &Value)
{
    if (Value == FCubeFieldDisplayLabel)
        return;
    if (!FCube) {
        FCubeFieldDisplayLabel = Value;
        return;
    }
    // The change is bracketed by StartChange and EndChange. Each slice updates its display label
    // for this field before the field's own label changes.
    FCube->StartChange();
    for (int i = 0; i < FCube->SlicesManager()->Count(); ++i)
        FCube->SlicesManager()->Slice(i)->UpdateDisplayLabel(this, Value);
    FCubeFieldDisplayLabel = Value;
    FCube->EndChange({}, -1, nullptr, -1);
}

TtvxVarType TtvxCommonField::tvxVarType() const
{
    // Maps the data type's Variant type to one of four categories. For example, varWord gives
    // ordinal, varCurrency gives float, and any unlisted type, strings included, gives string.
    switch (tvxDataTypeVarType(FDataType)) {
    case varSmallint: case varInteger: case varBoolean: case varShortInt: case varByte: case varWord:
    case varLongWord: case varInt64: return tvvtOrdinal;
    case varSingle: case varDouble: case varCurrency: return tvvtFloat;
    case varDate: return tvvtDate;
    default: return tvvtString;
    }
}

TtvxCommonField *TtvxCommonField::GetAttribute(const QString &AName) const
{
    return FFields ? FFields->ItemsAtName(AName) : nullptr;
}

// All group accessors return neutral values (0, an empty string or -1) when grouping is off, and
// never call GroupManager in that case.
int TtvxCommonField::GroupCount() const { return CanGroup() ? GroupManager()->GroupCount() : 0; }
int TtvxCommonField::NonGroupUVCount() const { return CanGroup() ? GroupManager()->CountInNonGroups() : 0; }
QString TtvxCommonField::GetGroupCaption(int AGroupIndex) const
{
    return CanGroup() ? GroupManager()->GetCaption(AGroupIndex) : QString();
}
void TtvxCommonField::SetGroupCaption(int AGroupIndex, const QString &Value)
{
    if (CanGroup())
        GroupManager()->SetCaption(AGroupIndex, Value);
}
int TtvxCommonField::GetGroupUVCount(int AGroupIndex) const
{
    return CanGroup() ? GroupManager()->GetCountInGroup(AGroupIndex) : 0;
}
QString TtvxCommonField::GetUVCaptionInGroup(int AGroupIndex, int AOrder) const
{
    return CanGroup() ? GroupManager()->GetCaptionInGroup(AGroupIndex, AOrder) : QString();
}
int TtvxCommonField::GetGroupUVIndexByOrder(int AGroupIndex, int AOrder) const
{
    return CanGroup() ? GroupManager()->GetUVIndexInGroup(AGroupIndex, AOrder) : -1;
}
QString TtvxCommonField::GetUVCaptionInNonGroups(int AOrder) const
{
    return CanGroup() ? GroupManager()->GetCaptionInNonGroups(AOrder) : QString();
}
int TtvxCommonField::GetNonGroupUVIndexByOrder(int AOrder) const
{
    return CanGroup() ? GroupManager()->GetUVIndexInNonGroups(AOrder) : -1;
}

void TtvxCommonField::SaveToXML(TtvxXMLItem *AItem) const
{
    AItem->SetProp(QStringLiteral("CubeFieldName"), FCubeFieldName);
    AItem->SetProp(QStringLiteral("CubeFieldDisplayLabel"), FCubeFieldDisplayLabel);
    AItem->SetProp(QStringLiteral("NullStr"), FNullStr);
    AItem->SetBoolProp(QStringLiteral("CaseSensitive"), FCaseSensitive);
    AItem->SetProp(QStringLiteral("DataType"), tvxDataTypeIdent(FDataType));
    // The Saved flag written is computed by tvxSavedInFile, not read from FSaved.
    AItem->SetBoolProp(QStringLiteral("Saved"), tvxSavedInFile(this));
}

// --- dictionary fields ---

TtvxCommonUVField::~TtvxCommonUVField()
{
    // Sub-fields first: their dictionaries refer to ours.
    FFields.reset();
    FUniqueValues.reset();
}

TtvxCommonDataTypeProcessor *TtvxCommonUVField::DataTypeProcessor() const
{
    // With no dictionary, falls back to the processor for the declared data type.
    return FUniqueValues ? FUniqueValues->DataTypeProcessor() : ProcessorClass(FDataType);
}

TtvxCommonGroupManager *TtvxCommonUVField::GroupManager() const
{
    // CanGroup being true is taken to mean a dictionary exists, since FUniqueValues is used
    // without a check.
    return CanGroup() ? FUniqueValues->GroupManager() : nullptr;
}

void TtvxCommonUVField::SetUniqueValues(std::unique_ptr<TtvxBaseUniqueValues> Value)
{
    FUniqueValues = std::move(Value);
}

void TtvxCommonUVField::ResetFields()
{
    // Replaces the sub-field list with an empty one, destroying the previous sub-fields.
    FFields = std::make_unique<TtvxAttributeFields>(FCube, this);
}

void TtvxCommonUVField::LinkToSourceField(TtvxSourceField *ASourceField)
{
    // The loader must be switched to a data-source loader first, because the static_cast below
    // assumes one.
    SetDataLoaderType(dlt_DataSource);
    static_cast<TtvxDSDataLoader *>(FDataLoader.get())->SetSourceField(ASourceField);
    TtvxDataField *df = ASourceField->DataField();
    FDataType = df->CubeFieldType();
    FCubeFieldName = df->CubeFieldName();
    FCubeFieldDisplayLabel = df->CubeFieldDisplayLabel();
    auto *custom = dynamic_cast<TtvxCustomSourceFieldProperties *>(ASourceField->SourceFieldProperties());
    FCalculateAfterAll = custom && custom->CalculateAfterAll;
    // cs_Default counts as case sensitive, so only an explicit insensitive setting turns it off.
    FCaseSensitive = df->CaseSensitive() == cs_Default || df->CaseSensitive() == cs_Sensitive;
    // An empty null text from the data field falls back to the localized default.
    FNullStr = df->NullStr().isEmpty() ? GetResources()->Get(QStringLiteral("sNull")) : df->NullStr();
}

void TtvxCommonUVField::SaveToXML(TtvxXMLItem *AItem) const
{
    TtvxCommonField::SaveToXML(AItem);
    // The caption and order source attributes are stored from the dictionary; without a
    // dictionary, empty strings are written.
    AItem->SetProp(QStringLiteral("CaptionSourceAttribute"), FUniqueValues ? FUniqueValues->CaptionSourceAttribute() : QString());
    AItem->SetProp(QStringLiteral("OrderSourceAttribute"), FUniqueValues ? FUniqueValues->OrderSourceAttribute() : QString());
    AItem->SetBoolProp(QStringLiteral("CalculateAfterAll"), FCalculateAfterAll);
}

void TtvxCommonUVField::LinkToMaster()
{
    // Registers this field with the master's attributes manager. It does nothing when there is no
    // master or the master has no dictionary.
    if (FMasterField && FMasterField->UniqueValues())
        FMasterField->UniqueValues()->SplitManager()->AttributesManager()->LinkAttributeField(this);
}

void TtvxCommonUVField::LoadFromXML(TtvxXMLItem *AItem)
{
    // Without a dictionary, the stored caption and order attributes are ignored.
    if (!FUniqueValues)
        return;
    FUniqueValues->SetCaptionSourceAttribute(AItem->GetProp(QStringLiteral("CaptionSourceAttribute")));
    FUniqueValues->SetOrderSourceAttribute(AItem->GetProp(QStringLiteral("OrderSourceAttribute")));
}

TtvxUVField::TtvxUVField(TtvxCube *ACube, TtvxSourceField *ASourceField, TtvxCommonUVField *AMaster)
    : TtvxCommonUVField(ACube, AMaster)
{
    FSaved = true;
    if (ASourceField) { // attribute fields finish their own construction first
        LinkToSourceField(ASourceField);
        // Prepare runs after linking, because the dictionary's type and caption setting come from
        // the source field.
        FDataLoader->Prepare();
    }
}

TtvxUVField::TtvxUVField(TtvxCube *ACube, const TtvxFieldProperties &AFieldProperties, TtvxCommonUVField *AMaster)
    : TtvxCommonUVField(ACube, AMaster)
{
    SetDataLoaderType(dlt_Stream);
    SetNames(AFieldProperties);
    FSaved = AFieldProperties.Saved;
    FCalculateAfterAll = AFieldProperties.CalculateAfterAll;
    // A field with a master is prepared by the attribute constructor instead. While this base
    // constructor runs, the object is not yet a TtvxAttributeField, so CreateUniqueValues would
    // build a plain dictionary.
    if (!AMaster)
        FDataLoader->Prepare();
}

TtvxAttributeField::TtvxAttributeField(TtvxCommonUVField *AMasterField, TtvxSourceField *ASourceField,
                                       int AAttributeIndex, TtvxAttributeType AAttributeType)
    : TtvxUVField(AMasterField->Cube(), nullptr, AMasterField), FAttributeType(AAttributeType)
{
    FAttributeIndex = AAttributeIndex;
    // FFromMasterSource is true only when the master is linked to a reference source whose dataset
    // is this attribute's reference dataset.
    if (AAttributeType == tvxsft_Reference) {
        auto *rp = static_cast<TtvxReferenceAttributeSFProperties *>(ASourceField->SourceFieldProperties());
        FLoadAllValues = rp->DataField()->LoadAllValues();
        auto *masterLoader = dynamic_cast<TtvxDSDataLoader *>(AMasterField->DataLoader());
        TtvxSourceField *masterSource = masterLoader ? masterLoader->SourceField() : nullptr;
        FFromMasterSource = masterSource && masterSource->SourceFieldType() == tvxsft_Reference &&
                            masterSource->SourceFieldProperties()->DataSet() == rp->DataSet();
    }
    LinkToSourceField(ASourceField);
    FDataLoader->Prepare();
    // Saved follows the source properties, overriding the true set by the base constructor.
    SetSaved(ASourceField->SourceFieldProperties()->Saved());
}

TtvxAttributeField::TtvxAttributeField(TtvxCommonUVField *AMasterField, const TtvxFieldProperties &AFieldProperties,
                                       TtvxAttributeType AAttributeType)
    : TtvxUVField(AMasterField->Cube(), AFieldProperties, AMasterField), FAttributeType(AAttributeType)
{
    // Attributes read from a stream take attribute index 0.
    FAttributeIndex = 0;
    FDataLoader->Prepare();
}

void TtvxAttributeField::SaveToXML(TtvxXMLItem *AItem) const
{
    TtvxCommonUVField::SaveToXML(AItem);
    AItem->SetProp(QStringLiteral("AttributeType"), tvxAttributeTypeIdent(FAttributeType));
}

void TtvxAttributeField::LinkToMaster()
{
    TtvxCommonUVField::LinkToMaster();
}

TtvxCalcField::TtvxCalcField(TtvxCube *ACube, const TtvxCFieldProperties &ACFieldProperties)
    : TtvxCommonUVField(ACube, nullptr), FCFieldType(ACFieldProperties.CFieldType),
      FSystemText(ACFieldProperties.CalcString)
{
    SetDataLoaderType(dlt_Calculation);
    SetNames(ACFieldProperties.FieldProperties);
    FSaved = ACFieldProperties.FieldProperties.Saved;
    // Only event fields produce a value. They ask the cube's OnGetCalcValue handler and convert
    // its Variant through the processor of the field's type; a false result becomes a null value
    // in the dictionary.
    switch (FCFieldType) {
    case tvft_Event:
        // The reader captures this, so it is valid only while the field exists.
        GetData = [this](TtvxValueBuffer &B, TtvxSourceRecord *R) {
            Variant v;
            if (FCube && FCube->OnGetCalcValue && FCube->OnGetCalcValue(FCube, FCubeFieldName, R, v)) {
                ProcessorClass(FDataType)->ToPointer(v, B);
                return true;
            }
            return false;
        };
        break;
    default:
        // Scripts, expressions and simple fields give no value here: a null reader, never none.
        GetData = [](TtvxValueBuffer &, TtvxSourceRecord *) { return false; };
        break;
    }
    // Prepare runs last, after the type and names are set, because the dictionary takes the
    // field's data type.
    FDataLoader->Prepare();
}

// --- part fields ---

TtvxCommonStdPathField::TtvxCommonStdPathField(TtvxCommonUVField *AMasterField, const TtvxFieldProperties &AProps)
    : TtvxCommonField(AMasterField->Cube(), AMasterField)
{
    // Part fields have no dictionary of their own. Their part dictionary is created by the date
    // and time subclasses, which the accessors below rely on.
    SetNames(AProps);
    FSaved = AProps.Saved;
}

TtvxCommonStdPathField::~TtvxCommonStdPathField() = default;

TtvxCommonDataTypeProcessor *TtvxCommonStdPathField::DataTypeProcessor() const
{
    // FStdPathUniqueValues is used without a check; both subclass constructors create it.
    return FStdPathUniqueValues->DataTypeProcessor();
}

TtvxCommonStdPathDTP *TtvxCommonStdPathField::PathProcessor() const
{
    return FStdPathUniqueValues->DataTypeProcessor();
}

bool TtvxCommonStdPathField::CanGroup() const
{
    return FStdPathUniqueValues->WithGroup();
}

void TtvxCommonStdPathField::SetCanGroup(bool Value)
{
    FStdPathUniqueValues->SetWithGroup(Value);
}

TtvxCommonGroupManager *TtvxCommonStdPathField::GroupManager() const
{
    return CanGroup() ? FStdPathUniqueValues->GroupManager() : nullptr;
}

int TtvxCommonStdPathField::BaseCount() const
{
    // The count of the master's dictionary, or 0 when there is no master or no dictionary;
    // BaseCapacity below works the same way.
    return FMasterField && FMasterField->UniqueValues() ? FMasterField->UniqueValues()->Count() : 0;
}

int TtvxCommonStdPathField::BaseCapacity() const
{
    return FMasterField && FMasterField->UniqueValues() ? FMasterField->UniqueValues()->Capacity() : 0;
}

void TtvxCommonStdPathField::PathValuesChanged()
{
    // Groups keep their members by value: they follow the part's new positions.
    if (FStdPathUniqueValues && FStdPathUniqueValues->WithGroup())
        static_cast<TtvxPathGroupManager *>(FStdPathUniqueValues->GroupManager())->SyncValues();
}

bool TtvxCommonStdPathField::DayOfWeekISO8601() const
{
    // Without a cube, ISO 8601 day-of-week numbering is assumed.
    return FCube ? FCube->DayOfWeekISO8601() : true;
}

TtvxFormat *TtvxCommonStdPathField::OwnerDefaultFormat(TtvxDataType AType) const
{
    return FCube && FCube->Formats() ? FCube->Formats()->DefaultFormatByType(AType) : nullptr;
}

TtvxCommonDatePathField::TtvxCommonDatePathField(TtvxCommonUVField *AMasterField, const TtvxFieldProperties &AProps,
                                                 TtvxDateType ADateType)
    : TtvxCommonStdPathField(AMasterField, AProps), FDateType(ADateType)
{
    FStdPathUniqueValues = std::make_unique<TtvxStandardPathUniqueValues>(this);
}

void TtvxCommonDatePathField::SaveToXML(TtvxXMLItem *AItem) const
{
    // Calls TtvxCommonField::SaveToXML directly, so no caption, order or CalculateAfterAll
    // properties are written for a part; only the date type is added.
    TtvxCommonField::SaveToXML(AItem);
    AItem->SetProp(QStringLiteral("DateType"), tvxDateTypeIdent(FDateType));
}

void TtvxCommonDatePathField::LinkToMaster()
{
    // Turns date splitting on if it is off, then attaches this field as the path for its date
    // type. The master must already have a dictionary.
    TtvxSplitManager *sm = FMasterField->UniqueValues()->SplitManager();
    if (!sm->UseDateSplit())
        sm->SetUseDateSplit(true);
    Q_ASSERT(!sm->DatePathsManager()->GetUseDatePath(FDateType)); // the schema check refuses a part twice
    sm->DatePathsManager()->AttachPathField(this, FDateType);
}

TtvxCommonTimePathField::TtvxCommonTimePathField(TtvxCommonUVField *AMasterField, const TtvxFieldProperties &AProps,
                                                 TtvxTimeType ATimeType)
    : TtvxCommonStdPathField(AMasterField, AProps), FTimeType(ATimeType)
{
    FStdPathUniqueValues = std::make_unique<TtvxStandardPathUniqueValues>(this);
}

void TtvxCommonTimePathField::SaveToXML(TtvxXMLItem *AItem) const
{
    TtvxCommonField::SaveToXML(AItem);
    AItem->SetProp(QStringLiteral("TimeType"), tvxTimeTypeIdent(FTimeType));
}

void TtvxCommonTimePathField::LinkToMaster()
{
    // The same as date parts, but with the time split and the time type.
    TtvxSplitManager *sm = FMasterField->UniqueValues()->SplitManager();
    if (!sm->UseTimeSplit())
        sm->SetUseTimeSplit(true);
    Q_ASSERT(!sm->TimePathsManager()->GetUseTimePath(FTimeType)); // the schema check refuses a part twice
    sm->TimePathsManager()->AttachPathField(this, FTimeType);
}

// --- field lists ---

TtvxFields::TtvxFields(TtvxCube *ACube) : FCube(ACube)
{
}

TtvxFields::~TtvxFields()
{
    // Clearing on destruction releases every field the list holds.
    Clear();
}

TtvxCommonField *TtvxFields::ItemsAtName(const QString &AName) const
{
    const int i = FieldIndex(AName);
    return i < 0 ? nullptr : Items(i);
}

int TtvxFields::FieldIndex(const QString &AFieldName) const
{
    // Linear search in list order: the first field whose name compares equal wins, and -1 means
    // none.
    for (int i = 0; i < Count(); ++i)
        if (sameName(Items(i)->CubeFieldName(), AFieldName))
            return i;
    return -1;
}

int TtvxFields::AppendField(std::unique_ptr<TtvxCommonField> AField)
{
    // The pointer is kept before ownership moves into the list, so the field can be told its
    // position.
    TtvxCommonField *f = AField.get();
    const int i = Add(std::move(AField));
    f->SetIndex(i);
    return i;
}

int TtvxFields::AddCField(const TtvxCFieldProperties &ACFieldProperties)
{
    return AppendField(std::make_unique<TtvxCalcField>(FCube, ACFieldProperties));
}

int TtvxFields::AddStreamField(const TtvxCFieldProperties &ACFieldProperties)
{
    return AppendField(std::make_unique<TtvxUVField>(FCube, ACFieldProperties.FieldProperties));
}

void TtvxFields::DeleteFieldAt(int AIndex)
{
    // Deleting shifts the later fields down; ReNum then sets each field's index back to its
    // position.
    Delete(AIndex);
    ReNum();
}

void TtvxFields::ReNum()
{
    for (int i = 0; i < Count(); ++i)
        Items(i)->SetIndex(i);
}

bool TtvxFields::ExistsNotSaved(bool ANotCheckChildren) const
{
    // Returns true at the first unsaved field. Children are checked recursively unless
    // ANotCheckChildren is set, and the recursive calls always check their own children.
    for (int i = 0; i < Count(); ++i) {
        if (!Items(i)->Saved())
            return true;
        if (!ANotCheckChildren && Items(i)->Fields() && Items(i)->Fields()->ExistsNotSaved(false))
            return true;
    }
    return false;
}

void TtvxFields::DeleteLoaders()
{
    for (int i = 0; i < Count(); ++i) {
        TtvxCommonField *f = Items(i);
        // Detaches every field, recursively, from loaders and data sources. The loader is removed,
        // the dictionary drops its links and frees its index list, and the added flag is cleared;
        // the dictionary values themselves remain.
        f->SetDataLoaderType(dlt_None);
        if (auto *uv = dynamic_cast<TtvxCommonUVField *>(f); uv && uv->UniqueValues()) {
            uv->UniqueValues()->RemoveLinksToDataSource();
            uv->UniqueValues()->FreeIndexList();
            uv->UniqueValues()->SetAddedUValues(false);
        }
        if (f->Fields())
            f->Fields()->DeleteLoaders();
    }
}

void TtvxFields::WriteFieldsToXML(TtvxXMLItem *AItem) const
{
    for (int i = 0; i < Count(); ++i) {
        TtvxCommonField *f = Items(i);
        // Each field becomes a "Field" element. Sub-fields nest under a "Fields" child only when
        // there is at least one, and ReadFieldsFromXML reads that child as the field's first item.
        TtvxXMLItem *item = AItem->Add(QStringLiteral("Field"));
        f->SaveToXML(item);
        if (f->Fields() && f->Fields()->Count() > 0)
            f->Fields()->WriteFieldsToXML(item->Add(QStringLiteral("Fields")));
    }
}

TtvxCommonField *TtvxFields::ReadFieldFromXML(TtvxXMLItem *AItem)
{
    // Only a sub-field list has a master; the top-level list has none. The schema reader is told
    // which kind of list it is filling.
    TtvxCommonUVField *master = ListMaster();
    const TtvxSchemaField s = tvxReadSchemaField(AItem, !master);
    // The schema was checked whole: base fields are stored or calculated, the
    // fields below one its parts and attributes.
    Q_ASSERT((s.Kind == sfk_Stored || s.Kind == sfk_Calculated) == !master);
    Q_ASSERT(!master || master->UniqueValues());
    const TtvxFieldProperties &p = s.Properties.FieldProperties;
    // The static_cast relies on a list with a master being an attribute field list.
    auto *list = master ? static_cast<TtvxAttributeFields *>(this) : nullptr;
    TtvxCommonField *f = nullptr;
    switch (s.Kind) {
    case sfk_Calculated:
        f = Items(AddCField(s.Properties));
        break;
    case sfk_Stored:
        f = Items(AddStreamField(s.Properties));
        break;
    case sfk_DatePart:
        f = Items(list->AddDatePathField(p, s.DateType));
        break;
    case sfk_TimePart:
        f = Items(list->AddTimePathField(p, s.TimeType));
        break;
    case sfk_Attribute:
        f = Items(list->AddAttributeStreamField(p, s.AttributeType));
        break;
    }
    // After a field is added, a part attaches to its master's split manager and an attribute
    // registers with its master's attributes manager; a top-level field has no master to link.
    f->LinkToMaster();
    return f;
}

void TtvxFields::ReadFieldsFromXML(TtvxXMLItem *AItem)
{
    // Children are read in order. Only a field's first child element is read as its sub-field
    // list, and LoadFromXML runs after the sub-fields are read.
    for (int i = 0; i < AItem->Count(); ++i) {
        TtvxXMLItem *child = AItem->Items(i);
        TtvxCommonField *f = ReadFieldFromXML(child);
        if (child->Count() > 0 && f->Fields())
            f->Fields()->ReadFieldsFromXML(child->Items(0));
        f->LoadFromXML(child);
    }
}

int TtvxMasterFields::AddField(TtvxSourceField *ASourceField)
{
    // Appends a field built from the source field, then renumbers the whole list.
    const int i = AppendField(std::make_unique<TtvxUVField>(FCube, ASourceField));
    ReNum();
    return i;
}

std::unique_ptr<TtvxTree> TtvxMasterFields::BuildTree() const
{
    auto tree = std::make_unique<TtvxTree>();
    // Depth-first: each field gets a node under its parent, and its sub-fields become that node's
    // children in list order.
    std::function<void(const TtvxFields *, PtvxTreeNode)> add = [&](const TtvxFields *list, PtvxTreeNode parent) {
        for (int i = 0; i < list->Count(); ++i) {
            PtvxTreeNode n = tree->AddChild(parent);
            n->Data = list->Items(i);
            if (list->Items(i)->Fields())
                add(list->Items(i)->Fields(), n);
        }
    };
    add(this, nullptr);
    return tree;
}

void TtvxMasterFields::WriteSchemaXML(TtvxXMLDocument &ADoc) const
{
    TtvxXMLItem *root = ADoc.Root();
    root->Clear();
    root->SetName(QStringLiteral("CubeFields"));
    // The header records format version 2 and the time of writing.
    root->SetIntProp(QStringLiteral("version"), 2);
    root->SetProp(QStringLiteral("timestamp"), DateTimeToStr(Now()));
    WriteFieldsToXML(root->Add(QStringLiteral("Fields")));
}

void TtvxMasterFields::LoadSchemaXML(TtvxXMLDocument &ADoc)
{
    // An empty document raises a list-index error before anything is read.
    if (ADoc.Root()->Count() == 0)
        throw EListError(QStringLiteral("List index out of bounds (0)"));
    // Refused whole before any field, dictionary or attribute map is made from it.
    tvxCheckFieldsSchema(ADoc.Root()->Items(0));
    ReadFieldsFromXML(ADoc.Root()->Items(0));
}

int TtvxMasterFields::LinkSourceField(TtvxSourceField *ASourceField)
{
    // Matches by cube field name; -1 means no such field, a calculated field, or a different data
    // type.
    const int i = FieldIndex(ASourceField->DataField()->CubeFieldName());
    if (i < 0)
        return -1;
    auto *f = dynamic_cast<TtvxCommonUVField *>(Items(i));
    if (!f || dynamic_cast<TtvxCalcField *>(f))
        return dynamic_cast<TtvxCalcField *>(f) ? -1 : i;
    if (f->DataType() != ASourceField->DataField()->CubeFieldType())
        return -1;
    // A matching stored field is marked saved and relinked. Its order index is rebuilt if an order
    // source attribute is set, and its attributes are relinked through its loader.
    f->SetSaved(true);
    f->LinkToSourceField(ASourceField);
    if (!f->UniqueValues()->OrderSourceAttribute().isEmpty())
        f->UniqueValues()->BuildIndexList();
    f->DataLoader()->Relink();
    return i;
}

int TtvxAttributeFields::AddAttributeField(TtvxSourceField *ASourceField, int AAttributeIndex,
                                           TtvxAttributeType AAttributeType)
{
    return AppendField(std::make_unique<TtvxAttributeField>(FMasterField, ASourceField, AAttributeIndex, AAttributeType));
}

int TtvxAttributeFields::AddAttributeStreamField(const TtvxFieldProperties &AFieldProperties,
                                                 TtvxAttributeType AAttributeType)
{
    return AppendField(std::make_unique<TtvxAttributeField>(FMasterField, AFieldProperties, AAttributeType));
}

int TtvxAttributeFields::AddDatePathField(const TtvxFieldProperties &AFieldProperties, TtvxDateType ADateType)
{
    return AppendField(std::make_unique<TtvxCommonDatePathField>(FMasterField, AFieldProperties, ADateType));
}

int TtvxAttributeFields::AddTimePathField(const TtvxFieldProperties &AFieldProperties, TtvxTimeType ATimeType)
{
    return AppendField(std::make_unique<TtvxCommonTimePathField>(FMasterField, AFieldProperties, ATimeType));
}

void TtvxAttributeFields::DeleteField(TtvxCommonField *AField)
{
    // A field not in this list is ignored.
    const int i = IndexOf(AField);
    if (i >= 0)
        DeleteFieldAt(i);
}

// --- record store ---

TtvxSourceHolder::TtvxSourceHolder(TtvxCube *ACube) : FCube(ACube)
{
    // One column per top-level field at construction; with no cube there are none.
    FColumns.resize(size_t(ACube ? ACube->Fields()->Count() : 0));
}

void TtvxSourceHolder::Reserve(int ACapacity)
{
    // The capacity counts in steps of 10,000 records; the columns themselves
    // grow geometrically, so that a million records are not copied a hundred times.
    FCapacity = ACapacity;
    // For example, a column with capacity 10,000 asked for 20,000 reserves max(20,000, 20,000) =
    // 20,000, while one with capacity 40,000 asked for 50,000 reserves 80,000.
    for (auto &column : FColumns)
        if (std::vector<quint32> &c = column.Wide(); c.capacity() < size_t(ACapacity))
            tvxReserveLarge(c, std::max(size_t(ACapacity), c.capacity() * 2), false);
}

void TtvxSourceHolder::ReserveRecords(int ACount)
{
    // Reserves exactly ACount in every column; a negative count counts as 0.
    for (auto &c : FColumns)
        tvxReserveLarge(c.Wide(), size_t(std::max(ACount, 0)));
}

void TtvxSourceHolder::TruncateRecords(int ACount)
{
    // Only shrinks: a negative count or one not below the current count does nothing.
    if (ACount < 0 || ACount >= FRecordsCount)
        return;
    for (auto &c : FColumns)
        c.Resize(size_t(ACount));
    FRecordsCount = ACount;
}

void TtvxSourceHolder::CheckRoomFor(int AMore) const
{
    // The test uses subtraction, so the check itself cannot overflow int even when FRecordsCount +
    // AMore would.
    if (AMore > std::numeric_limits<int>::max() - FRecordsCount)
        throw EtvError(0, QStringLiteral("El cubo no puede contener más de %1 registros.")
                              .arg(std::numeric_limits<int>::max()));
}

namespace {

// A capacity AStep records larger, up to that largest count.
int grownCapacity(int ACapacity, int AStep)
{
    // Computed in 64 bits and clamped. For example, INT_MAX - 5 plus 10,000 gives INT_MAX.
    return int(std::min<qint64>(qint64(ACapacity) + AStep, std::numeric_limits<int>::max()));
}

} // namespace

int TtvxSourceHolder::AddRecord()
{
    CheckRoomFor(1);
    // When full, capacity grows by 10,000. Each column then gets an empty slot for the new record,
    // and the new record's index is returned.
    if (FRecordsCount == FCapacity)
        Reserve(grownCapacity(FCapacity, 10000));
    for (auto &c : FColumns)
        c.Wide().push_back(tvxEmptySlot);
    return FRecordsCount++;
}

void TtvxSourceHolder::AddRecords(int ACount)
{
    if (ACount < 1)
        return;
    CheckRoomFor(ACount);
    if (FRecordsCount + ACount > FCapacity)
        Reserve(grownCapacity(FCapacity, std::max(ACount > 9999 ? ACount : 10000, FRecordsCount + ACount - FCapacity)));
    for (auto &c : FColumns)
        c.Wide().resize(size_t(FRecordsCount + ACount), tvxEmptySlot);
    FRecordsCount += ACount;
}

void TtvxSourceHolder::AddField(int AIndex)
{
    // The position is clamped to 0..BaseFieldsCount, and the new column is sized to the current
    // record count.
    const size_t at = size_t(std::min(std::max(AIndex, 0), BaseFieldsCount()));
    FColumns.insert(FColumns.begin() + qsizetype(at), TtvxIdColumn())->Resize(size_t(FRecordsCount));
}

void TtvxSourceHolder::AddFields(int ACount)
{
    for (int i = 0; i < ACount; ++i)
        FColumns.emplace_back().Resize(size_t(FRecordsCount));
}

void TtvxSourceHolder::DeleteField(int AIndex)
{
    // An index outside the stored columns is ignored.
    if (AIndex >= 0 && AIndex < BaseFieldsCount())
        FColumns.erase(FColumns.begin() + AIndex);
}

void TtvxSourceHolder::Recapacity()
{
    // Capacity is set to the record count, then each column is packed.
    FCapacity = FRecordsCount;
    // Columns long enough to be worth it are packed on several threads at once.
    const int threads = FRecordsCount >= 65536 ? std::min(WorkerThreads(), BaseFieldsCount()) : 1;
    std::atomic<int> next{0};
    RunInParallel(threads, [this, &next](int) {
        for (int f = next++; f < BaseFieldsCount(); f = next++)
            FColumns[size_t(f)].Pack();
    });
}

size_t TtvxSourceHolder::MemoryBytes() const
{
    size_t n = 0;
    for (const auto &c : FColumns)
        n += c.MemoryBytes();
    return n;
}

int TtvxSourceHolder::GetUniqueValueIndex(int ARow, const TtvxCommonField *AField) const
{
    // A derived field reads the slot of its level-0 base field. The result is -1 when that base is
    // outside the stored columns, has no dictionary, or the slot is empty.
    const TtvxCommonUVField *base = AField->Level() == 0 ? static_cast<const TtvxCommonUVField *>(AField)
                                                         : AField->MasterFieldsMap().front();
    if (base->Index() >= BaseFieldsCount() || !base->UniqueValues())
        return -1;
    const quint32 slot = SlotValue(ARow, base->Index());
    if (slot == tvxEmptySlot)
        return -1;
    // The slot holds a dictionary id, so its entry's position is translated into AField's index.
    return IndexOfBaseEntry(AField, base->UniqueValues()->EntryById(slot)->Index);
}

// The value index in AField of position APos of its base field's dictionary, through the chain
// of attributes and date or time parts that derives AField.
int TtvxSourceHolder::IndexOfBaseEntry(const TtvxCommonField *AField, int APos)
{
    // At level 0 the position is the answer. For B, A1, and an attribute A2 of A1, the loop maps
    // B's position into A1's dictionary; the last step maps it into A2 through A1's attributes
    // manager.
    int pos = APos;
    if (AField->Level() == 0)
        return pos;
    const auto &map = AField->MasterFieldsMap();
    for (size_t i = 1; i < map.size() && pos >= 0; ++i)
        pos = map[i]->MasterField()->UniqueValues()->SplitManager()->AttributesManager()->GetAttributeUVIndex(
            map[i]->AttributeIndex(), pos);
    // Any step that yields -1 makes the whole result -1.
    if (pos < 0)
        return -1;
    // A part maps the position through its processor, an attribute field through its master's
    // attributes manager.
    if (auto *pf = dynamic_cast<const TtvxCommonStdPathField *>(AField))
        return pf->PathProcessor()->GetIndexAtBaseUVIndex(pos);
    if (dynamic_cast<const TtvxCommonUVField *>(AField))
        return AField->MasterField()->UniqueValues()->SplitManager()->AttributesManager()->GetAttributeUVIndex(
            AField->AttributeIndex(), pos);
    return pos;
}

namespace {
// The part processor of a date or time part of a base field itself (no attribute between them).
const TtvxCommonStdPathDTP *PartOfBaseField(const TtvxCommonField *AField)
{
    // Only a part directly under a base field qualifies, where the chain holds just the base.
    if (AField->MasterFieldsMap().size() != 1)
        return nullptr;
    const auto *part = dynamic_cast<const TtvxCommonStdPathField *>(AField);
    return part ? part->PathProcessor() : nullptr;
}

// GetIndexAtBaseUVIndex for the entries of ABase with the ids AFirst .. ATo - 1 (-1 for an id
// without an entry), through a table of the part's index by part value made once: a part has
// few distinct values, and its values lie within 16 bits.
class TPartIndexes {
public:
    // Scans the part's values for their range, then fills a table from value to part index. A part
    // with no values gets an empty table; values 1 to 12 give a 12-entry table.
    explicit TPartIndexes(const TtvxCommonStdPathDTP &APart) : FPart(APart)
    {
        for (int k = 0; k < APart.CountUV(); ++k) {
            FLowest = std::min(FLowest, int(APart.GetValueAtIndex(k)));
            FHighest = std::max(FHighest, int(APart.GetValueAtIndex(k)));
        }
        FIndexOfValue.assign(FHighest >= FLowest ? size_t(FHighest - FLowest + 1) : 0, -1);
        for (int k = 0; k < APart.CountUV(); ++k)
            FIndexOfValue[size_t(APart.GetValueAtIndex(k) - FLowest)] = k;
    }

    void Fill(const TtvxBaseUniqueValues &ABase, qint64 AFirst, qint64 ATo, qint32 *AOut) const
    {
        constexpr qint64 Ahead = 16; // entries asked for before they are read: they lie scattered
        for (qint64 id = AFirst; id < ATo; ++id) {
            if (id + Ahead < ATo)
                if (const TtvxCommonUV *next = ABase.EntryById(quint32(id + Ahead)))
                    __builtin_prefetch(next);
            // An id without an entry yields -1.
            const TtvxCommonUV *entry = ABase.EntryById(quint32(id));
            AOut[id - AFirst] = entry ? IndexAt(entry->Index) : -1;
        }
    }

private:
    qint32 IndexAt(int ABaseUVIndex) const
    {
        // A value outside the table's range, or one missing from it, falls back to the processor's
        // own GetIndexAtBaseUVIndex.
        const int v = FPart.GetValueAtBaseUVIndex(ABaseUVIndex);
        const qint32 k = v >= FLowest && v <= FHighest ? FIndexOfValue[size_t(v - FLowest)] : -1;
        return k >= 0 ? k : FPart.GetIndexAtBaseUVIndex(ABaseUVIndex);
    }

    const TtvxCommonStdPathDTP &FPart;
    // Both start outside the 16-bit range, so the first value sets the lowest and highest.
    int FLowest = 1 << 16, FHighest = -(1 << 16);
    std::vector<qint32> FIndexOfValue; // from FLowest on; -1 for a value the part lacks
};

// Each record's entry in AIndexOfId (a table by the ids of its field's dictionary) into AOut, in
// parallel blocks; -1 for an empty slot.
void MapSlots(const TtvxIdColumn &AColumn, const qint32 *AIndexOfId, int ACount, qint32 *AOut, qint64 AMinBlock)
{
    // Visit hands over the column's raw array in whatever width it is stored; IdOf extracts the id
    // from each element.
    AColumn.Visit([&](const auto *AIds) {
        RunInBlocks(ACount, AMinBlock, [&](qint64 AFrom, qint64 ATo) {
            for (qint64 r = AFrom; r < ATo; ++r) {
                const quint32 id = TtvxIdColumn::IdOf(AIds[r]);
                AOut[r] = id == tvxEmptySlot ? -1 : AIndexOfId[id];
            }
        });
    });
}
} // namespace

// Each record's answer is GetUniqueValueIndex's, read in parallel blocks through one table of the
// answers by the ids of the base field's dictionary, made first in parallel too: a derived field
// (a date part of a time stamp, an attribute) is worked out once per distinct value, and a record
// then costs a read of its slot and of the table.
void TtvxSourceHolder::FillUniqueValueIndexes(const TtvxCommonField *AField, int ACount, qint32 *AOut) const
{
    // Chooses the base like GetUniqueValueIndex, but with a dynamic_cast, so a level-0 field
    // without a dictionary type fills every output with -1.
    const TtvxCommonUVField *base = AField->Level() == 0 ? dynamic_cast<const TtvxCommonUVField *>(AField)
                                                         : AField->MasterFieldsMap().front();
    if (!base || base->Index() >= BaseFieldsCount() || !base->UniqueValues()) {
        std::fill_n(AOut, ACount, -1);
        return;
    }
    // Record blocks hold at least 32,768 records; derivation blocks below use 4,096 ids.
    constexpr qint64 MinBlock = 1 << 15;
    if (AField->Level() == 0) {
        FillOwnUniqueValueIndexes(base, ACount, AOut, MinBlock);
        return;
    }
    // A derivation costs more than a read: smaller blocks of ids.
    TUnfilledVector<qint32> indexOfId(size_t(base->UniqueValues()->IdCount()));
    // Parts directly under the base use the value table. Everything else goes through
    // IndexOfBaseEntry, one id at a time.
    if (const TtvxCommonStdPathDTP *part = PartOfBaseField(AField)) {
        const TPartIndexes indexes(*part);
        RunInBlocks(qint64(indexOfId.size()), MinBlock / 8, [&](qint64 AFrom, qint64 ATo) {
            indexes.Fill(*base->UniqueValues(), AFrom, ATo, indexOfId.data() + AFrom);
        });
    } else {
        RunInBlocks(qint64(indexOfId.size()), MinBlock / 8, [&](qint64 AFrom, qint64 ATo) {
            FillDerivedUniqueValueIndexes(AField, base, int(AFrom), int(ATo - AFrom), indexOfId.data() + AFrom);
        });
    }
    MapSlots(FColumns[size_t(base->Index())], indexOfId.data(), ACount, AOut, MinBlock);
}

void TtvxSourceHolder::FillOwnUniqueValueIndexes(const TtvxCommonUVField *AField, int ACount, qint32 *AOut,
                                                 qint64 AMinBlock) const
{
    const TtvxBaseUniqueValues *values = AField->UniqueValues();
    // For a base field the table maps each id straight to its entry's position.
    TUnfilledVector<qint32> indexOfId(size_t(values->IdCount()));
    RunInBlocks(qint64(indexOfId.size()), AMinBlock, [&](qint64 AFrom, qint64 ATo) {
        for (qint64 id = AFrom; id < ATo; ++id) {
            const TtvxCommonUV *entry = values->EntryById(quint32(id));
            indexOfId[size_t(id)] = entry ? entry->Index : -1;
        }
    });
    MapSlots(FColumns[size_t(AField->Index())], indexOfId.data(), ACount, AOut, AMinBlock);
}

// AField's answer for the entries of ABase's dictionary with the ids AFirst .. AFirst + ACount - 1
// into AOut (-1 for an id without an entry).
void TtvxSourceHolder::FillDerivedUniqueValueIndexes(const TtvxCommonField *AField, const TtvxCommonUVField *ABase,
                                                     int AFirst, int ACount, qint32 *AOut) const
{
    const TtvxBaseUniqueValues *values = ABase->UniqueValues();
    for (int i = 0; i < ACount; ++i) {
        const TtvxCommonUV *entry = values->EntryById(quint32(AFirst + i));
        AOut[i] = entry ? IndexOfBaseEntry(AField, entry->Index) : -1;
    }
}

QString TtvxSourceHolder::GetUniqueValueCaption(int ARow, const TtvxCommonField *AField) const
{
    // A record with no value gives an empty caption; the Variant forms below give Null.
    const int i = GetUniqueValueIndex(ARow, AField);
    return i < 0 ? QString() : AField->GetCaptionValueAtIndex(i);
}

Variant TtvxSourceHolder::GetUniqueValueAsVariant(int ARow, const TtvxCommonField *AField) const
{
    const int i = GetUniqueValueIndex(ARow, AField);
    return i < 0 ? Variant::Null() : AField->GetValueAsVariantAtIndex(i);
}

int TtvxSourceHolder::GetUniqueValueIndexAndAsVariant(int ARow, const TtvxCommonField *AField, Variant &AVariantValue) const
{
    const int i = GetUniqueValueIndex(ARow, AField);
    AVariantValue = i < 0 ? Variant::Null() : AField->GetValueAsVariantAtIndex(i);
    return i;
}

// --- one record ---

int TtvxSourceRecord::IndexOf(const QString &AFieldName) const
{
    return FCube->Fields()->FieldIndex(AFieldName);
}

Variant TtvxSourceRecord::ValueAt(int AFieldIndex) const
{
    // An index outside the record's field count or the stored columns gives Null.
    if (AFieldIndex < 0 || AFieldIndex >= FFieldCount || AFieldIndex >= FCube->SourceHolder()->BaseFieldsCount())
        return Variant::Null();
    const quint32 slot = FCube->SourceHolder()->SlotValue(FRecNo, AFieldIndex);
    TtvxCommonUVField *f = FCube->Fields()->Field(AFieldIndex);
    if (slot == tvxEmptySlot || !f->UniqueValues())
        return Variant::Null();
    // An empty slot or a field without a dictionary also gives Null; otherwise the slot's id is
    // looked up.
    return f->UniqueValues()->GetValueAsVariant(f->UniqueValues()->EntryById(slot));
}

// --- raw-data columns ---

void TtvxCubeDataColumns::Update(TtvxCube *Cube)
{
    // Rebuilds the columns from scratch, depth-first over the field tree, with every column
    // visible.
    SetCount(0);
    if (!Cube)
        return;
    std::function<void(const TtvxFields *)> add = [&](const TtvxFields *list) {
        for (int i = 0; i < list->Count(); ++i) {
            FCols.push_back({0, list->Items(i), true});
            if (list->Items(i)->Fields())
                add(list->Items(i)->Fields());
        }
    };
    add(Cube->Fields());
}

int TtvxCubeDataColumns::VisibleCount() const
{
    return int(std::count_if(FCols.begin(), FCols.end(), [](const TtvxCubeDataColumn &c) { return c.Visible; }));
}

PtvxCubeDataColumn TtvxCubeDataColumns::GetVisItem(int AIndex)
{
    // AIndex counts down only over visible columns. The result points into the column vector, so
    // it must not be kept across Update.
    for (auto &c : FCols)
        if (c.Visible && AIndex-- == 0)
            return &c;
    return nullptr;
}

PtvxCubeDataColumn TtvxCubeDataColumns::GetFieldItem(const TtvxCommonField *AField)
{
    // Returns the first column for AField, or nullptr if it has none.
    for (auto &c : FCols)
        if (c.Field == AField)
            return &c;
    return nullptr;
}
