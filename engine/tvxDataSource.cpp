/*
 * Connects a cube's source fields to the columns of platform datasets, and opens and closes those
 * datasets for a load. TtvxDBDataSet wraps one TDataSet. When multi-load is on, it can move on to
 * further datasets at end of rows, and each time its current dataset changes it raises a
 * generation counter. Reference data fields bind to a column by name and look the column up again
 * when that counter has moved. Each source field holds a properties object chosen by its type.
 * TtvxDataSource tests the whole tree, opens only the datasets that were not already active, and
 * on close shuts only those again.
 */
#include "engine/tvxDataSource.h"

#include "platform/rtl/WatchedLink.h"

#include "platform/rtl/Clock.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/StringList.h"

#include <QLocale>
#include <algorithm>
#include <typeinfo>

namespace {
const QString kCrLf = QStringLiteral("\r\n");

// Two names count as the same when tvxCompareTextLocale answers 0; the duplicate checks and
// lookups by name below use this rule.
bool sameNameLocale(const QString &A, const QString &B)
{
    return tvxCompareTextLocale(A, B) == 0;
}
} // namespace

QString tvxAttributeTypeIdent(TtvxAttributeType AType)
{
    // The idents follow the enum's order, so the type's integer value indexes them; a value
    // outside 0..3 gives an empty string.
    static const char *const names[] = {"tvxsft_Reference", "tvxsft_Custom", "tvxsft_Date", "tvxsft_Time"};
    return int(AType) >= 0 && int(AType) < 4 ? QString::fromLatin1(names[AType]) : QString();
}

bool tvxAttributeTypeFromIdent(const QString &AName, TtvxAttributeType &AType)
{
    // Letter case is ignored, so "TVXSFT_DATE" gives tvxsft_Date; when nothing matches, AType is
    // left as it was and the answer is false.
    for (int i = 0; i < 4; ++i)
        if (AName.compare(tvxAttributeTypeIdent(TtvxAttributeType(i)), Qt::CaseInsensitive) == 0) {
            AType = TtvxAttributeType(i);
            return true;
        }
    return false;
}

// --- row source over a platform dataset ---

TtvxDBDataSet::TtvxDBDataSet(TComponent *AOwner) : TtvxDataSet(AOwner) {}

TtvxDBDataSet::~TtvxDBDataSet()
{
    BeforeDestruction();
}

void TtvxDBDataSet::SetDataSet(TDataSet *Value)
{
    // The generation goes up only when SwapWatchedLink answers true, so reference fields bound to
    // columns of the old dataset look them up again.
    if (SwapWatchedLink(this, FDataSet, Value))
        ++FGeneration;
}

void TtvxDBDataSet::Notification(TComponent *AComponent, TOperation Operation)
{
    // When the current dataset is removed, the generation goes up. When the chain's first dataset
    // is removed, only FFirstDataSet is cleared, and Close then has no dataset to return to.
    if (Operation == opRemove) {
        if (AComponent == FDataSet) {
            FDataSet = nullptr;
            ++FGeneration;
        }
        if (AComponent == FFirstDataSet)
            FFirstDataSet = nullptr;
    }
    TtvxDataSet::Notification(AComponent, Operation);
}

void TtvxDBDataSet::GetFieldNames(TStrings *List) const
{
    if (FDataSet && List)
        for (const QString &n : FDataSet->FieldNames())
            List->Add(n);
}

bool TtvxDBDataSet::FieldExists(const QString &ADataFieldName) const
{
    return FDataSet && FDataSet->FindField(ADataFieldName) != nullptr;
}

void TtvxDBDataSet::Open()
{
    // The dataset that rows start on is remembered as the chain's first one, so that Close can
    // come back to it after Eof has moved through later datasets.
    FFirstDataSet = FDataSet;
    if (FDataSet)
        FDataSet->Open();
}

void TtvxDBDataSet::First()
{
    if (FDataSet)
        FDataSet->First();
}

void TtvxDBDataSet::Next()
{
    if (FDataSet)
        FDataSet->Next();
}

// Answers -1 when there is no dataset or it is not active. The cube sizes its records with this
// value only when it is greater than 0.
int TtvxDBDataSet::RecordCountHint() const
{
    // Chained datasets add rows beyond this one: it is a hint, not a count.
    return FDataSet && FDataSet->Active() ? FDataSet->RecordCount() : -1;
}

int TtvxDBDataSet::RowsAtHand() const
{
    // With multi-load and a next-dataset handler, the row count of one dataset would miss the rows
    // of the datasets after it, so -1 is answered and column-at-a-time reading is not used.
    if (!FDataSet || !FDataSet->Active() || (FUseMultiLoad && OnGetNextDataset))
        return -1;
    return FDataSet->RecordCount();
}

bool TtvxDBDataSet::Eof()
{
    if (!FDataSet)
        return true;
    // An empty dataset in the chain is passed over: the next one is asked for.
    while (FDataSet->Eof()) {
        // Without multi-load or a handler, the end of the current dataset is the end of all rows.
        if (!FUseMultiLoad || !OnGetNextDataset)
            return true;
        TDataSet *next = nullptr;
        // A handler that declines, or that gives no dataset, ends the chain.
        if (!OnGetNextDataset(this, next) || !next)
            return true;
        // The dataset being left goes back to the active state it had before it was opened. The
        // first dataset is left as it is, because Close deals with it.
        if (FDataSet != FFirstDataSet)
            FDataSet->SetActive(FOldDataSetActive);
        // The state is taken before Open, so that a dataset that was closed is closed again when
        // the chain moves past it.
        const bool wasActive = next->Active();
        // A next dataset that fails to open ends the rows instead of raising; the rows read before
        // it stay read.
        try {
            next->Open();
        } catch (const Exception &) {
            return true;
        }
        // The columns of the next dataset are other objects: readers rebind by name.
        FDataSet = next;
        // A new generation makes every bound reference field look up its column by name in this
        // dataset.
        ++FGeneration;
        FDataSet->First();
        FOldDataSetActive = wasActive;
    }
    return false;
}

void TtvxDBDataSet::Close()
{
    // Close first returns from a chained dataset to the first one, restoring the chained dataset's
    // earlier state, and raises the generation so that columns bind back to the first dataset.
    if (FDataSet && FFirstDataSet && FDataSet != FFirstDataSet) {
        FDataSet->SetActive(FOldDataSetActive);
        FDataSet = FFirstDataSet;
        ++FGeneration;
    }
    if (FDataSet)
        FDataSet->Close();
}

static TtvxDataFieldPropery describe(const TField *f)
{
    TtvxDataFieldPropery p;
    // A missing column gives the default-constructed description.
    if (!f)
        return p;
    p.FieldName = f->FieldName();
    p.DisplayLabel = f->DisplayLabel();
    p.FieldType = f->DataType();
    p.Index = f->Index();
    p.Size = f->Size();
    p.Visible = f->Visible();
    return p;
}

TtvxDataFieldPropery TtvxDBDataSet::DataFieldAt(int AIndex) const
{
    return describe(FDataSet ? FDataSet->Fields(AIndex) : nullptr);
}

TtvxDataFieldPropery TtvxDBDataSet::DataFieldByName(const QString &AFieldName) const
{
    return describe(FDataSet ? FDataSet->FindField(AFieldName) : nullptr);
}

TtvxFieldClassCategory TtvxDBDataSet::DataFieldClassCategoryAt(int AFieldIndex) const
{
    // Without a dataset the answer is tvfcc_Error, the same value that marks a column that cannot
    // be read.
    return FDataSet ? DataFieldClassCategory(FDataSet->Fields(AFieldIndex), FUseGetDataInInheritedClasses) : tvfcc_Error;
}

TtvxFieldClassCategory TtvxDBDataSet::DataFieldClassCategoryByName(const QString &AFieldName) const
{
    const TField *f = FDataSet ? FDataSet->FindField(AFieldName) : nullptr;
    return f ? DataFieldClassCategory(f, FUseGetDataInInheritedClasses) : tvfcc_Error;
}

// --- data fields ---

TtvxDataField::TtvxDataField(TtvxGetDataSet AGetDataSet) : FGetDataSet(std::move(AGetDataSet))
{
    // An unbound data field reads every row as null and still reports success.
    GetData = [](TtvxValueBuffer &B) { B.SetNull(); return true; };
}

void TtvxDataField::Assign(const TPersistent *Source)
{
    // Size and type go through their setters, while names and flags are copied straight; a source
    // of another class goes to TPersistent::Assign.
    const auto *s = dynamic_cast<const TtvxDataField *>(Source);
    if (!s) {
        TPersistent::Assign(Source);
        return;
    }
    FCubeFieldName = s->FCubeFieldName;
    FCubeFieldDisplayLabel = s->FCubeFieldDisplayLabel;
    SetCubeFieldSize(s->FCubeFieldSize);
    SetCubeFieldType(s->FCubeFieldType);
    FNullStr = s->FNullStr;
    FCaseSensitive = s->FCaseSensitive;
}

TtvxReferenceDataField::TtvxReferenceDataField(TtvxGetDataSet AGetDataSet) : TtvxDataField(std::move(AGetDataSet))
{
    FInitialized = false;
    FTestOk = false;
    FConvert = false;
    FUseNativeFormat = true;
    // Binding happens at once, so a field without a column name starts as the null reader.
    Init();
}

void TtvxReferenceDataField::Assign(const TPersistent *Source)
{
    if (const auto *s = dynamic_cast<const TtvxReferenceDataField *>(Source)) {
        // The conversion flag is copied before the name, so that the Init which the name triggers
        // already knows whether the cube's type and size must stay apart from the column's.
        SetConvert(s->FConvert);
        SetDataFieldName(s->FDataFieldName);
    }
    TtvxDataField::Assign(Source);
}

void TtvxReferenceDataField::SetConvert(bool Value)
{
    FConvert = Value;
    // Turning conversion off binds again, so the cube's type and size follow the column again;
    // turning it on keeps the cube's current type and size.
    if (!Value)
        Init();
}

void TtvxReferenceDataField::SetDataFieldName(const QString &Value)
{
    // Setting the same name does nothing: there is no new binding and the label does not change.
    if (Value == FDataFieldName)
        return;
    FDataFieldName = Value;
    // The cube field name follows the column name. The label takes the column's display label when
    // binding worked, and otherwise the name itself.
    FCubeFieldName = Value;
    const bool ok = Init();
    SetCubeFieldDisplayLabel(ok ? FDataFieldDisplayLabel : Value);
}

bool TtvxReferenceDataField::Init()
{
    // The old binding is dropped before the lookup, so a failed lookup never leaves a stale column
    // in place.
    FDBField = nullptr;
    FDBDataSet = nullptr;
    TtvxFieldClassCategory category = tvfcc_Error;
    // Binding needs a non-empty name, a TtvxDBDataSet that holds a platform dataset, and a column
    // of that name; otherwise the category stays tvfcc_Error.
    if (!FDataFieldName.isEmpty())
        if (auto *ds = dynamic_cast<TtvxDBDataSet *>(DataSet()); ds && ds->DataSet())
            if (TField *f = ds->DataSet()->FindField(FDataFieldName)) {
                FDBField = f;
                FDBDataSet = ds;
                // The generation is recorded here so that CurrentColumn can tell when the dataset
                // has been switched.
                FBoundGeneration = ds->DataSetGeneration();
                FDataFieldDisplayLabel = f->DisplayLabel();
                FDataFieldSize = f->Size();
                FDataFieldIndex = f->Index();
                FDataFieldType = tvxFieldTypeToDataType(f->DataType());
                // Only wide-string columns are read with the native format off.
                FUseNativeFormat = f->DataType() != ftWideString;
                // With conversion on, the cube keeps the type and size set for it, not the
                // column's.
                if (!FConvert) {
                    FCubeFieldType = FDataFieldType;
                    FCubeFieldSize = FDataFieldSize;
                }
                category = DataFieldClassCategory(f, ds->UseGetDataInInheritedClasses());
            }
    FInitialized = category != tvfcc_Error;
    FRawProcessor = nullptr;
    // The category picks the reader. tvfcc_Value takes the column's variant value; tvfcc_GetData
    // copies raw bytes through the type's processor; any other category resets the field to the
    // unbound null reader.
    if (category == tvfcc_Value)
        GetData = [this](TtvxValueBuffer &B) { return ReadValue(B); };
    else if (category == tvfcc_GetData) {
        FRawProcessor = ProcessorClass(FDataFieldType);
        GetData = [this](TtvxValueBuffer &B) { return ReadRaw(B); };
    } else {
        FDBField = nullptr;
        FDBDataSet = nullptr;
        FDataFieldDisplayLabel.clear();
        FDataFieldSize = 0;
        FDataFieldIndex = -1;
        FDataFieldType = tvdt_NotImplemented;
        FUseNativeFormat = true;
        GetData = [](TtvxValueBuffer &B) { B.SetNull(); return true; };
    }
    return FInitialized;
}

TField *TtvxReferenceDataField::CurrentColumn()
{
    // Example: a field bound at generation 3 sees generation 4 after Eof moves to the next
    // dataset, and looks up its name there. If the name is missing in the new dataset, reads give
    // null.
    if (FDBDataSet && FDBDataSet->DataSetGeneration() != FBoundGeneration) {
        FBoundGeneration = FDBDataSet->DataSetGeneration();
        FDBField = FDBDataSet->DataSet() ? FDBDataSet->DataSet()->FindField(FDataFieldName) : nullptr;
    }
    return FDBField;
}

bool TtvxReferenceDataField::ReadValue(TtvxValueBuffer &ABuffer)
{
    TField *f = CurrentColumn();
    // A lost column or a null value gives a null buffer and false; the unbound reader gives the
    // same null but answers true.
    if (!f || f->IsNull()) {
        ABuffer.SetNull();
        return false;
    }
    ProcessorClass(FDataFieldType)->ToPointer(f->Value(), ABuffer);
    return true;
}

bool TtvxReferenceDataField::ReadRaw(TtvxValueBuffer &ABuffer)
{
    TField *f = CurrentColumn();
    if (!f) {
        ABuffer.SetNull();
        return false;
    }
    // At least one byte is allocated, so a column whose data size is 0 still has a buffer to write
    // into.
    const int size = std::max(f->DataSize(), 1);
    if (!f->GetData(ABuffer.Alloc(size_t(size)), FUseNativeFormat)) {
        ABuffer.SetNull();
        return false;
    }
    FRawProcessor->CorrectBuffer(ABuffer);
    return true;
}

TField *TtvxReferenceDataField::ColumnAtHand()
{
    TField *f = CurrentColumn();
    // A column can be read by row number only when it is read raw, not converted, and both the
    // dataset and the column have their rows at hand. Otherwise the answer is null, and the cube
    // then reads row by row.
    return f && FRawProcessor && !FConvert && FDBDataSet->RowsAtHand() >= 0 && f->RowsAtHand() ? f : nullptr;
}

bool TtvxReferenceDataField::ReadRawAt(const TField *AColumn, int ARow, TtvxValueBuffer &ABuffer) const
{
    // This reads like ReadRaw but takes a row number and never binds again; the caller passes the
    // column that ColumnAtHand gave.
    if (!AColumn->GetDataAt(ARow, ABuffer.Alloc(size_t(std::max(AColumn->DataSize(), 1))))) {
        ABuffer.SetNull();
        return false;
    }
    FRawProcessor->CorrectBuffer(ABuffer);
    return true;
}

bool TtvxReferenceDataField::Test(QString &AErrorMessage, bool ASkipFieldsWithError)
{
    // The field counts as not initialized until Init binds it again.
    FInitialized = false;
    bool result = true;
    if (FDataFieldName.isEmpty()) {
        // Every problem is collected, each on its own line ended by CRLF. For example, a missing
        // column Qty in a dataset named Orders adds "Field Qty not exists in DataSet Orders;".
        AErrorMessage += QStringLiteral("DataFieldName is empty;") + kCrLf;
        result = false;
    }
    if (FCubeFieldName.isEmpty()) {
        AErrorMessage += QStringLiteral("CubeFieldName is empty;") + kCrLf;
        result = false;
    }
    TtvxDataSet *ds = DataSet();
    if (!ds || !ds->FieldExists(FDataFieldName)) {
        AErrorMessage += QStringLiteral("Field ") + FDataFieldName + QStringLiteral(" not exists in ") +
                         QStringLiteral("DataSet ") + (ds ? ds->Name() : QString()) + QStringLiteral(";") + kCrLf;
        result = false;
    }
    // FTestOk keeps the real result even when fields with errors are skipped; in that case the
    // message is emptied and the answer is true.
    FTestOk = result;
    if (ASkipFieldsWithError) {
        AErrorMessage.clear();
        return true;
    }
    return result;
}

bool TtvxMainCustomDataField::Init()
{
    // Each row asks the data source's custom-value handler for the cube field name and converts
    // the value with the processor for the cube field type. Without a source, or when the handler
    // declines, the row is null and the answer is false.
    GetData = [this](TtvxValueBuffer &B) {
        Variant v;
        if (FDataSource && FDataSource->GetCustomValue(FCubeFieldName, v)) {
            ProcessorClass(FCubeFieldType)->ToPointer(v, B);
            return true;
        }
        B.SetNull();
        return false;
    };
    return true;
}

// --- split property and source field properties ---

TtvxSplitProperty::TtvxSplitProperty(TtvxSourceField *AField, TtvxDataSource *ADataSource) : FField(AField)
{
    // A new split property starts with the data source's default date and time split paths; its
    // attributes form a nested collection created with this property, while the data source's own
    // collection gets none.
    if (ADataSource) {
        FDateSplitPaths = ADataSource->DefaultDateSplitPaths();
        FTimeSplitPaths = ADataSource->DefaultTimeSplitPaths();
    }
    FAttributes = std::make_unique<TtvxSourceFields>(ADataSource, this);
}

TtvxSplitProperty::~TtvxSplitProperty() = default;

void TtvxSplitProperty::Assign(const TPersistent *Source)
{
    const auto *s = dynamic_cast<const TtvxSplitProperty *>(Source);
    if (!s) {
        TPersistent::Assign(Source);
        return;
    }
    SetDateSplitPaths(s->FDateSplitPaths);
    SetTimeSplitPaths(s->FTimeSplitPaths);
    FAttributes->Assign(s->FAttributes.get());
}

TtvxSourceFieldProperties::TtvxSourceFieldProperties(TtvxSourceField *ASourceField) : FSourceField(ASourceField)
{
    FSplitProperty = std::make_unique<TtvxSplitProperty>(ASourceField, ASourceField ? ASourceField->DataSource() : nullptr);
}

TtvxSourceFieldProperties::~TtvxSourceFieldProperties() = default;

void TtvxSourceFieldProperties::Assign(const TPersistent *Source)
{
    const auto *s = dynamic_cast<const TtvxSourceFieldProperties *>(Source);
    // Properties are copied only between objects of exactly the same class; the subclasses call
    // this first and then copy their own data fields.
    if (!s || typeid(*s) != typeid(*this)) {
        TPersistent::Assign(Source);
        return;
    }
    FSplitProperty->Assign(s->FSplitProperty.get());
    FWithCustomCaption = s->FWithCustomCaption;
}

bool TtvxSourceFieldProperties::InitDataFields()
{
    // Only reference attributes are initialized, and each one goes on to its own attributes; this
    // level answers true whatever they answer.
    TtvxSourceFields *attrs = FSplitProperty->Attributes();
    for (int i = 0; i < attrs->Count(); ++i)
        if (attrs->GetField(i)->SourceFieldType() == tvxsft_Reference)
            attrs->GetField(i)->SourceFieldProperties()->InitDataFields();
    return true;
}

bool TtvxSourceFieldProperties::Test(QString &AErrorMessage, bool)
{
    return FSplitProperty->Test(AErrorMessage);
}

TtvxReferenceSourceFieldProperties::TtvxReferenceSourceFieldProperties(TtvxSourceField *ASourceField)
    : TtvxSourceFieldProperties(ASourceField)
{
    // The data field gets its dataset through a callback, so it binds to whatever dataset the
    // owning data source holds at the time Init runs.
    FDataField = std::make_unique<TtvxMainReferenceDataField>([this] { return DataSet(); });
}

void TtvxReferenceSourceFieldProperties::Assign(const TPersistent *Source)
{
    TtvxSourceFieldProperties::Assign(Source);
    if (const auto *s = dynamic_cast<const TtvxReferenceSourceFieldProperties *>(Source))
        FDataField->Assign(s->FDataField.get());
}

TtvxDataSet *TtvxReferenceSourceFieldProperties::DataSet() const
{
    TtvxDataSource *ds = FSourceField ? FSourceField->DataSource() : nullptr;
    return ds ? ds->DataSet() : nullptr;
}

bool TtvxReferenceSourceFieldProperties::InitDataFields()
{
    // The attributes are initialized only when the main field has bound, because && stops at the
    // first false.
    return FDataField->Init() && TtvxSourceFieldProperties::InitDataFields();
}

bool TtvxReferenceSourceFieldProperties::Test(QString &AErrorMessage, bool ASkipFieldsWithError)
{
    // Both tests run before their results are combined, so the message gathers the problems of
    // both.
    const bool a = FDataField->Test(AErrorMessage, ASkipFieldsWithError);
    const bool b = TtvxSourceFieldProperties::Test(AErrorMessage, ASkipFieldsWithError);
    return a && b;
}

TtvxReferenceAttributeSFProperties::TtvxReferenceAttributeSFProperties(TtvxSourceField *ASourceField)
    : TtvxReferenceSourceFieldProperties(ASourceField)
{
    FIdField = std::make_unique<TtvxAddonReferenceDataField>([this] { return DataSet(); });
}

void TtvxReferenceAttributeSFProperties::Assign(const TPersistent *Source)
{
    if (const auto *s = dynamic_cast<const TtvxReferenceAttributeSFProperties *>(Source)) {
        // The dataset is taken over before any field is copied, and the copies bind as they are
        // set.
        SetDataSet(s->FDataSet);
        FIdField->Assign(s->FIdField.get());
    }
    TtvxReferenceSourceFieldProperties::Assign(Source);
}

void TtvxReferenceAttributeSFProperties::SetDataSet(TtvxDataSet *Value)
{
    // The data source hears of the dataset's removal for us; its rows or another
    // attribute may point at the same dataset, so each pointer keeps its own link.
    TtvxDataSource *ds = FSourceField ? FSourceField->DataSource() : nullptr;
    // The old dataset stops notifying the data source, and the new one is watched, so that the
    // data source's Notification can clear this pointer if the dataset is removed.
    if (ds && FDataSet)
        FDataSet->RemoveFreeNotification(ds);
    FDataSet = Value;
    if (ds)
        ds->WatchDataSet(Value);
}

bool TtvxReferenceAttributeSFProperties::InitDataFields()
{
    // The id field binds first; if it fails, the data field and the attributes are not
    // initialized.
    return FIdField->Init() && TtvxReferenceSourceFieldProperties::InitDataFields();
}

TtvxCustomSourceFieldProperties::TtvxCustomSourceFieldProperties(TtvxSourceField *ASourceField)
    : TtvxSourceFieldProperties(ASourceField)
{
    FSaved = false;
    FDataField = std::make_unique<TtvxMainCustomDataField>(ASourceField ? ASourceField->DataSource() : nullptr);
    // Init only installs the reader and always answers true, so its result is not checked here or
    // in InitDataFields.
    FDataField->Init();
}

void TtvxCustomSourceFieldProperties::Assign(const TPersistent *Source)
{
    TtvxSourceFieldProperties::Assign(Source);
    if (const auto *s = dynamic_cast<const TtvxCustomSourceFieldProperties *>(Source)) {
        FDataField->Assign(s->FDataField.get());
        FSaved = s->FSaved;
    }
}

bool TtvxCustomSourceFieldProperties::InitDataFields()
{
    FDataField->Init();
    return TtvxSourceFieldProperties::InitDataFields();
}

TtvxDateSourceFieldProperties::TtvxDateSourceFieldProperties(TtvxSourceField *ASourceField)
    : TtvxSourceFieldProperties(ASourceField), FDataField(std::make_unique<TtvxMainDateDataField>())
{
    FSaved = false;
}

void TtvxDateSourceFieldProperties::Assign(const TPersistent *Source)
{
    TtvxSourceFieldProperties::Assign(Source);
    if (const auto *s = dynamic_cast<const TtvxDateSourceFieldProperties *>(Source))
        FDataField->Assign(s->FDataField.get());
}

TtvxTimeSourceFieldProperties::TtvxTimeSourceFieldProperties(TtvxSourceField *ASourceField)
    : TtvxSourceFieldProperties(ASourceField), FDataField(std::make_unique<TtvxMainTimeDataField>())
{
    FSaved = false;
}

void TtvxTimeSourceFieldProperties::Assign(const TPersistent *Source)
{
    TtvxSourceFieldProperties::Assign(Source);
    if (const auto *s = dynamic_cast<const TtvxTimeSourceFieldProperties *>(Source))
        FDataField->Assign(s->FDataField.get());
}

// --- source fields ---

TtvxSourceField::TtvxSourceField(TtvxSourceFields *ACollection) : FCollection(ACollection)
{
    // Every new source field starts with custom properties.
    FSourceFieldProperties = std::make_unique<TtvxCustomSourceFieldProperties>(this);
}

TtvxSourceField::~TtvxSourceField() = default;

TtvxDataSource *TtvxSourceField::DataSource() const
{
    return FCollection ? FCollection->DataSource() : nullptr;
}

void TtvxSourceField::SetSourceFieldType(TtvxAttributeType Value)
{
    // Setting the same type keeps the current properties and their settings.
    if (Value == FSourceFieldType)
        return;
    const bool topLevel = FCollection && FCollection->IsTopLevel();
    // A top-level field cannot become a date or time field: such a request is ignored, and the
    // type and properties stay as they were.
    if (topLevel && (Value == tvxsft_Date || Value == tvxsft_Time))
        return;
    // Changing the type throws away the old properties and everything set in them. A reference
    // field gets the top-level or the attribute variant, depending on its collection.
    FSourceFieldProperties.reset();
    switch (Value) {
    case tvxsft_Reference:
        if (topLevel)
            FSourceFieldProperties = std::make_unique<TtvxReferenceSourceFieldProperties>(this);
        else
            FSourceFieldProperties = std::make_unique<TtvxReferenceAttributeSFProperties>(this);
        break;
    case tvxsft_Custom: FSourceFieldProperties = std::make_unique<TtvxCustomSourceFieldProperties>(this); break;
    case tvxsft_Date: FSourceFieldProperties = std::make_unique<TtvxDateSourceFieldProperties>(this); break;
    case tvxsft_Time: FSourceFieldProperties = std::make_unique<TtvxTimeSourceFieldProperties>(this); break;
    }
    FSourceFieldType = Value;
}

void TtvxSourceField::Assign(const TPersistent *Source)
{
    const auto *s = dynamic_cast<const TtvxSourceField *>(Source);
    if (!s) {
        TPersistent::Assign(Source);
        return;
    }
    // The type is set first so that the properties object is of the source's class before the
    // copy.
    SetSourceFieldType(s->FSourceFieldType);
    FSourceFieldProperties->Assign(s->FSourceFieldProperties.get());
}

QString TtvxSourceField::DisplayName() const
{
    static const char *const kinds[] = {" (Reference)", " (Custom)", " (Date)", " (Time)"};
    // The type indexes the suffixes in the enum's order, the same order as the idents above.
    return SourceFieldName() + QLatin1String(kinds[FSourceFieldType]);
}

TtvxSourceFields::TtvxSourceFields(TtvxDataSource *ADataSource, TtvxSplitProperty *ASplitProperty)
    : FDataSource(ADataSource), FSplitProperty(ASplitProperty)
{
}

TtvxSourceFields::~TtvxSourceFields() = default;

TtvxSourceField *TtvxSourceFields::Add()
{
    // The collection owns the new field; Add answers its index, which picks it out again.
    return FItems[FItems.Add(std::make_unique<TtvxSourceField>(this))];
}

void TtvxSourceFields::Assign(const TPersistent *Source)
{
    const auto *s = dynamic_cast<const TtvxSourceFields *>(Source);
    if (!s) {
        TPersistent::Assign(Source);
        return;
    }
    // Assigning the collection to itself stops here, because Clear would otherwise empty the
    // source before its items were copied.
    if (s == this)
        return;
    Clear();
    for (const auto &f : s->FItems)
        Add()->Assign(f.get());
}

TtvxSourceField *TtvxSourceFields::GetFieldByName(const QString &AFieldName) const
{
    // The first field whose name matches is answered, or null when none does.
    for (const auto &f : FItems)
        if (sameNameLocale(f->SourceFieldName(), AFieldName))
            return f.get();
    return nullptr;
}

// --- data source ---

TtvxDataSource::TtvxDataSource(TComponent *AOwner) : TComponent(AOwner)
{
    // The data source's own collection is the top level: it has no split property.
    FFields = std::make_unique<TtvxSourceFields>(this, nullptr);
}

TtvxDataSource::~TtvxDataSource()
{
    BeforeDestruction();
}

void TtvxDataSource::SetDataSet(TtvxDataSet *Value)
{
    SwapWatchedLink(this, FDataSet, Value);
}

void TtvxDataSource::WatchDataSet(TtvxDataSet *ADataSet)
{
    if (ADataSet)
        ADataSet->FreeNotification(this);
}

void TtvxDataSource::Notification(TComponent *AComponent, TOperation Operation)
{
    // On a dataset's removal, the main pointer is cleared, along with every attribute directly
    // under a top-level field that points at that dataset.
    if (Operation == opRemove)
        if (auto *ds = dynamic_cast<TtvxDataSet *>(AComponent)) {
            if (ds == FDataSet)
                FDataSet = nullptr;
            for (int i = 0; i < FFields->Count(); ++i) {
                TtvxSourceFields *attrs = FFields->GetField(i)->SplitProperty()->Attributes();
                for (int k = 0; k < attrs->Count(); ++k)
                    if (auto *p = dynamic_cast<TtvxReferenceAttributeSFProperties *>(
                            attrs->GetField(k)->SourceFieldProperties());
                        p && p->DataSet() == ds)
                        p->SetDataSet(nullptr);
            }
        }
    TComponent::Notification(AComponent, Operation);
}

bool TtvxDataSource::TestAttributes(TtvxSourceField *AField, QString &AErrorMessage, std::vector<TtvxDataSet *> &AList)
{
    bool ok = true;
    TtvxSourceFields *attrs = AField->SplitProperty()->Attributes();
    // The attributes are walked depth first, and the dataset of each reference attribute goes into
    // AList. After a failure, later attributes are still checked but no longer searched below.
    for (int i = 0; i < attrs->Count(); ++i) {
        TtvxSourceField *a = attrs->GetField(i);
        bool failed = false;
        if (a->SourceFieldType() == tvxsft_Reference) {
            TtvxDataSet *ds = a->SourceFieldProperties()->DataSet();
            if (!ds || !ds->AssignedDataSet()) {
                AErrorMessage += QStringLiteral("Reference DataSet for field ") + AField->SourceFieldName() +
                                 QStringLiteral(" is not assigned;") + kCrLf;
                failed = true;
                ok = false;
            } else
                AList.push_back(ds);
        }
        if (!failed && ok)
            ok = TestAttributes(a, AErrorMessage, AList) && ok;
    }
    return ok;
}

// AList is cleared first and filled only on success. A dataset referenced twice appears twice;
// Open then finds it already active on its second entry, so Close closes it only once.
bool TtvxDataSource::TestDataSet(QString &AErrorMessage, std::vector<TtvxDataSet *> *AList)
{
    if (AList)
        AList->clear();
    std::vector<TtvxDataSet *> collected;
    bool result;
    if (FDataSet && FDataSet->AssignedDataSet()) {
        collected.push_back(FDataSet);
        result = true;
    } else {
        AErrorMessage += QStringLiteral("Main DataSet is not assigned;") + kCrLf;
        result = false;
    }
    // Fields are tested only while every check so far has passed, and testing stops at the first
    // failure.
    for (int i = 0; i < FFields->Count() && result; ++i)
        result = TestAttributes(FFields->GetField(i), AErrorMessage, collected);
    if (result && AList)
        *AList = collected;
    return result;
}

bool TtvxDataSource::Test(QString &AErrorMessage, bool ASkipFieldsWithError)
{
    AErrorMessage.clear();
    bool result = TestDataSet(AErrorMessage, nullptr);
    if (result) {
        // Empty names are skipped, and every repeat after the first is reported: three fields
        // named Qty give two messages.
        auto checkDuplicates = [&](auto nameOf, const QString &prefix) {
            QStringList seen;
            for (int i = 0; i < FFields->Count(); ++i) {
                const QString n = nameOf(FFields->GetField(i)->DataField());
                if (n.isEmpty())
                    continue;
                const bool dup = std::any_of(seen.begin(), seen.end(), [&](const QString &s) { return sameNameLocale(s, n); });
                if (dup) {
                    AErrorMessage += prefix + n + QStringLiteral(";") + kCrLf;
                    result = false;
                } else
                    seen.append(n);
            }
        };
        checkDuplicates([](TtvxDataField *d) { return d->CubeFieldName(); }, QStringLiteral("Duplicate Field Name: "));
        checkDuplicates([](TtvxDataField *d) { return d->CubeFieldDisplayLabel(); },
                        QStringLiteral("Duplicate Field Label: "));
    }
    // When fields with errors are skipped, a reference data field's own test answers true, so only
    // its split property can stop the loop here.
    if (result)
        for (int i = 0; i < FFields->Count(); ++i)
            if (!FFields->GetField(i)->SourceFieldProperties()->Test(AErrorMessage, ASkipFieldsWithError)) {
                result = false;
                break;
            }
    // After any failure, every reference field is marked untested and unbound, so
    // InitFields(false) does not bind it.
    if (!result)
        for (int i = 0; i < FFields->Count(); ++i)
            if (auto *r = dynamic_cast<TtvxReferenceDataField *>(FFields->GetField(i)->DataField())) {
                r->SetTestOk(false);
                r->SetInitialized(false);
            }
    return result;
}

void TtvxDataSource::AddFields()
{
    // The fields are rebuilt from scratch: one reference field for each column whose category is
    // not tvfcc_Error, named after that column, which binds it.
    FFields->Clear();
    if (!FDataSet || !FDataSet->AssignedDataSet())
        return;
    for (int i = 0; i < FDataSet->FieldCount(); ++i) {
        if (FDataSet->DataFieldClassCategoryAt(i) == tvfcc_Error)
            continue;
        TtvxSourceField *f = FFields->Add();
        f->SetSourceFieldType(tvxsft_Reference);
        static_cast<TtvxReferenceDataField *>(f->DataField())->SetDataFieldName(FDataSet->DataFieldAt(i).FieldName);
    }
}

void TtvxDataSource::InitFields(bool ALoaded)
{
    if (!FDataSet || !FDataSet->AssignedDataSet())
        return;
    for (int i = 0; i < FFields->Count(); ++i) {
        TtvxSourceField *f = FFields->GetField(i);
        // Custom fields are always initialized; reference fields only after a load, or when their
        // last test passed.
        if (f->SourceFieldType() == tvxsft_Custom)
            f->SourceFieldProperties()->InitDataFields();
        else if (f->SourceFieldType() == tvxsft_Reference) {
            auto *d = static_cast<TtvxReferenceDataField *>(f->DataField());
            if (ALoaded || d->TestOk())
                f->SourceFieldProperties()->InitDataFields();
        }
    }
}

void TtvxDataSource::Loaded()
{
    // Called with false, so only the reference fields whose last test passed bind.
    InitFields(false);
}

bool TtvxDataSource::Open()
{
    // FOpenTime gathers the time spent outside dataset opens, and FDBOpenTime the time spent
    // inside them. An Open that follows an earlier one closes that first.
    FOpenTime = 0;
    quint32 t = GetTickCount();
    bool result = false;
    try {
        FDBOpenTime = 0;
        if (FDataSetList)
            Close();
        FDataSetList = std::make_unique<std::vector<TtvxDataSet *>>();
        QString message;
        result = TestDataSet(message, FDataSetList.get());
        if (result) {
            // Each dataset's earlier active state is recorded, so Close shuts only the datasets
            // this call opened.
            FDataSetActived.assign(FDataSetList->size(), false);
            for (size_t i = 0; i < FDataSetList->size(); ++i) {
                TtvxDataSet *ds = (*FDataSetList)[i];
                FDataSetActived[i] = ds->Active();
                FOpenTime += GetTickCount() - t;
                if (!FDataSetActived[i]) {
                    const quint32 t0 = GetTickCount();
                    ds->Open();
                    FDBOpenTime += GetTickCount() - t0;
                }
                // The clock is read again after each dataset, so an open's time is not counted in
                // FOpenTime as well.
                t = GetTickCount();
            }
        }
    } catch (...) {
        // Any exception makes the answer false instead of raising, while the time spent so far is
        // still counted.
        result = false;
    }
    FOpenTime += GetTickCount() - t;
    return result;
}

void TtvxDataSource::Close()
{
    // Only the datasets that were not active before Open are closed. A failed close still drops
    // the list before raising, so the next Open starts fresh.
    FDBCloseTime = 0;
    auto reset = [this] {
        FDataSetActived.clear();
        FDataSetList.reset();
    };
    try {
        if (FDataSetList)
            for (size_t i = 0; i < FDataSetList->size(); ++i)
                if (i < FDataSetActived.size() && !FDataSetActived[i]) {
                    const quint32 t0 = GetTickCount();
                    (*FDataSetList)[i]->Close();
                    FDBCloseTime += GetTickCount() - t0;
                }
    } catch (...) {
        reset();
        throw;
    }
    reset();
}

bool TtvxDataSource::GetCustomValue(const QString &ACubeFieldName, Variant &AValue)
{
    // Without a handler there is no custom value, and the answer is false.
    return OnGetCustomValue ? OnGetCustomValue(this, ACubeFieldName, AValue) : false;
}

bool TtvxDataSource::GetCustomAttributeValue(const QString &AMasterFieldName, const QString &ASplitPathName,
                                             const Variant &AMasterValue, Variant &ASplitPathValue)
{
    // Without a handler there is no attribute value, and the answer is false.
    return OnGetCustomAttributeValue
               ? OnGetCustomAttributeValue(this, AMasterFieldName, ASplitPathName, AMasterValue, ASplitPathValue)
               : false;
}
