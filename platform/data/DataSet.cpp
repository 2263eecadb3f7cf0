/*
 * Implements the base field and a forward-only dataset cursor, plus helpers for raw dates and
 * per-type column sizes. TDataSet keeps the cursor state (FActive, FBof, FEof, FRecNo) itself and
 * asks a descendant's Internal* hooks only for rows, so every descendant shares the same open,
 * close and move rules. TField reads through its pure Value and GetData, and the As* helpers
 * convert Value. The dataset owns its fields in FFields and renames them on open so every name is
 * unique.
 */
#include "platform/data/DataSet.h"

#include "platform/data/FieldNames.h"

#include <cmath>

// --- raw date forms ---

qint32 DateTimeToRawDate(TDateTime value)
{
    return DateTimeToTimeStamp(value).Date;
}

qint32 DateTimeToRawTime(TDateTime value)
{
    return DateTimeToTimeStamp(value).Time;
}

double DateTimeToRawDateTime(TDateTime value)
{
    return double(DateTimeToMSecs(value));
}

TDateTime RawDateTimeToDateTime(double msecs)
{
    // llround rounds to the nearest whole millisecond, with halves going away from zero, so 1.5 ms
    // becomes 2 before the conversion.
    return MSecsToDateTime(std::llround(msecs));
}

// --- column classes ---

QString DefaultFieldClassName(TFieldType type)
{
    // Some types share a class: ftFmtMemo maps to TBlobField and ftFixedChar to TStringField. A
    // type without a case gets an empty name.
    switch (type) {
    case ftString: return QStringLiteral("TStringField");
    case ftSmallint: return QStringLiteral("TSmallintField");
    case ftInteger: return QStringLiteral("TIntegerField");
    case ftWord: return QStringLiteral("TWordField");
    case ftBoolean: return QStringLiteral("TBooleanField");
    case ftFloat: return QStringLiteral("TFloatField");
    case ftCurrency: return QStringLiteral("TCurrencyField");
    case ftBCD: return QStringLiteral("TBCDField");
    case ftDate: return QStringLiteral("TDateField");
    case ftTime: return QStringLiteral("TTimeField");
    case ftDateTime: return QStringLiteral("TDateTimeField");
    case ftBytes: return QStringLiteral("TBytesField");
    case ftVarBytes: return QStringLiteral("TVarBytesField");
    case ftAutoInc: return QStringLiteral("TAutoIncField");
    case ftBlob: return QStringLiteral("TBlobField");
    case ftMemo: return QStringLiteral("TMemoField");
    case ftGraphic: return QStringLiteral("TGraphicField");
    case ftFmtMemo: return QStringLiteral("TBlobField");
    case ftFixedChar: return QStringLiteral("TStringField");
    case ftWideString: return QStringLiteral("TWideStringField");
    case ftLargeint: return QStringLiteral("TLargeintField");
    case ftGuid: return QStringLiteral("TGuidField");
    case ftTimeStamp: return QStringLiteral("TSQLTimeStampField");
    case ftFMTBcd: return QStringLiteral("TFMTBCDField");
    case ftWideMemo: return QStringLiteral("TWideMemoField");
    case ftLongWord: return QStringLiteral("TLongWordField");
    case ftShortint: return QStringLiteral("TShortintField");
    case ftByte: return QStringLiteral("TByteField");
    case ftSingle: return QStringLiteral("TSingleField");
    default: return QString();
    }
}

int FieldDataSize(TFieldType type, int size)
{
    switch (type) {
    case ftString:
    // Text sizes count a NUL terminator. An ftString of size 10 takes 11 bytes, and an
    // ftWideString of size 10 takes (10 + 1) * 2 = 22 bytes of UTF-16.
    case ftFixedChar: return size + 1;
    case ftWideString: return (size + 1) * 2;
    case ftSmallint:
    case ftWord:
    case ftBoolean: return 2;
    case ftInteger:
    case ftAutoInc:
    case ftDate:
    case ftTime:
    case ftLongWord:
    case ftSingle: return 4;
    case ftFloat:
    case ftCurrency:
    case ftDateTime:
    case ftLargeint: return 8;
    case ftBCD:
    case ftFMTBcd: return int(sizeof(TBcd));
    case ftTimeStamp: return int(sizeof(TSQLTimeStamp));
    case ftShortint:
    case ftByte: return 1;
    // Blob, memo and any other unlisted type give 0, which marks them as not readable raw.
    default: return 0;
    }
}

// --- field ---

TField::TField(TDataSet *dataSet, const QString &fieldName, TFieldType dataType, int size)
    : FDataSet(dataSet), FFieldName(fieldName), FDataType(dataType), FSize(size)
{
}

int TField::Index() const
{
    // Answers -1 for a field with no dataset, the same as for a field its dataset does not hold.
    return FDataSet ? FDataSet->IndexOfField(this) : -1;
}

bool TField::GetDataAt(int, void *) const
{
    // Reached only by fields that do not override it; RowsAtHand answers false in this base class.
    throw EDatabaseError(QStringLiteral("Field '%1' cannot be read without the cursor").arg(FFieldName));
}

quint32 TField::StoredValueAt(int) const
{
    throw EDatabaseError(QStringLiteral("Field '%1' does not number its values").arg(FFieldName));
}

bool TField::IsBlob() const
{
    switch (FDataType) {
    case ftBlob:
    case ftMemo:
    case ftGraphic:
    case ftFmtMemo:
    case ftParadoxOle:
    case ftDBaseOle:
    case ftTypedBinary:
    case ftOraBlob:
    case ftOraClob:
    case ftWideMemo: return true;
    default: return false;
    }
}

QString TField::AsString() const
{
    return VarToStr(Value());
}

qint32 TField::AsInteger() const
{
    // A null or empty value gives 0 instead of raising, as the other As* readers give their own
    // zero values.
    const Variant v = Value();
    return v.IsNullOrEmpty() ? 0 : v.AsInteger();
}

qint64 TField::AsLargeInt() const
{
    const Variant v = Value();
    return v.IsNullOrEmpty() ? 0 : v.AsInt64();
}

double TField::AsFloat() const
{
    const Variant v = Value();
    return v.IsNullOrEmpty() ? 0.0 : v.AsDouble();
}

TDateTime TField::AsDateTime() const
{
    const Variant v = Value();
    return v.IsNullOrEmpty() ? 0.0 : v.AsDateTime();
}

bool TField::AsBoolean() const
{
    const Variant v = Value();
    return v.IsNullOrEmpty() ? false : v.AsBoolean();
}

TBcd TField::AsBCD() const
{
    const Variant v = Value();
    return v.IsNullOrEmpty() ? TBcd{} : v.AsBcd();
}

TSQLTimeStamp TField::AsSQLTimeStamp() const
{
    const Variant v = Value();
    return v.IsNullOrEmpty() ? TSQLTimeStamp{} : v.AsSQLTimeStamp();
}

// --- dataset ---

TDataSet::TDataSet(TComponent *owner) : TComponent(owner) {}

TDataSet::~TDataSet() = default; // descendants close in their own destructor

void TDataSet::Open()
{
    if (FActive)
        return;
    // InternalOpen runs first so the descendant can create the fields that NameFieldsUniquely then
    // renames. If it raises, FActive stays false and nothing is closed.
    InternalOpen();
    NameFieldsUniquely();
    // FActive is set before First because First calls CheckActive. A failure while placing the
    // cursor closes the driver again, so the dataset is not left half open.
    FActive = true;
    try {
        First();
    } catch (...) {
        FActive = false;
        InternalClose();
        throw;
    }
}

void TDataSet::Close()
{
    if (!FActive)
        return;
    // The state is reset before InternalClose so the dataset counts as closed even when the driver
    // raises. AfterClose runs on both paths; on the failing path it runs before the exception goes
    // on.
    FActive = false;
    FEof = FBof = true;
    FRecNo = 0;
    try {
        InternalClose();
    } catch (...) {
        // Closed all the same: the rows are gone.
        if (AfterClose)
            AfterClose(this);
        throw;
    }
    if (AfterClose)
        AfterClose(this);
}

void TDataSet::SetActive(bool value)
{
    if (value)
        Open();
    else
        Close();
}

void TDataSet::CheckActive() const
{
    if (!FActive)
        throw EDatabaseError(QStringLiteral("Cannot perform this operation on a closed dataset"));
}

void TDataSet::First()
{
    CheckActive();
    const bool has = InternalFirst();
    // With no rows, FEof is also true and RecNo is 0.
    FBof = true;
    FEof = !has;
    FRecNo = has ? 1 : 0;
}

void TDataSet::Next()
{
    CheckActive();
    // Past the end, Next does nothing. The InternalNext call that fails sets FEof and leaves RecNo
    // on the last row.
    if (FEof)
        return;
    if (InternalNext()) {
        ++FRecNo;
        FBof = false;
    } else {
        FEof = true;
    }
}

void TDataSet::MoveBy(int distance)
{
    // A distance of zero or less moves nothing, and the loop stops early at the end.
    for (int i = 0; i < distance && !FEof; ++i)
        Next();
}

bool TDataSet::IsEmpty() const
{
    return !FActive || (FBof && FEof);
}

int TDataSet::RecordCount() const
{
    // A closed dataset answers 0; an open one answers the descendant's count, which is -1 by
    // default.
    return FActive ? InternalRecordCount() : 0;
}

TField *TDataSet::Fields(int index) const
{
    if (index < 0 || index >= FieldCount())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return FFields[size_t(index)].get();
}

TField *TDataSet::FindField(const QString &fieldName) const
{
    // Linear and case-insensitive, returning the first match. After an open it is the only match,
    // since the names are then unique.
    for (const auto &f : FFields)
        if (f->FieldName().compare(fieldName, Qt::CaseInsensitive) == 0)
            return f.get();
    return nullptr;
}

TField *TDataSet::FieldByName(const QString &fieldName) const
{
    TField *f = FindField(fieldName);
    if (!f)
        throw EDatabaseError(QStringLiteral("Field '%1' not found").arg(fieldName));
    return f;
}

void TDataSet::GetFieldNames(QStringList &list) const
{
    list.clear();
    for (const auto &f : FFields)
        list << f->FieldName();
}

QStringList TDataSet::FieldNames() const
{
    QStringList list;
    GetFieldNames(list);
    return list;
}

int TDataSet::IndexOfField(const TField *field) const
{
    for (size_t i = 0; i < FFields.size(); ++i)
        if (FFields[i].get() == field)
            return int(i);
    return -1;
}

TField *TDataSet::AddFieldObject(std::unique_ptr<TField> field)
{
    // The dataset takes ownership. The returned pointer survives vector growth because unique_ptr
    // keeps the field object in place.
    FFields.push_back(std::move(field));
    return FFields.back().get();
}

void TDataSet::NameFieldsUniquely()
{
    // Names ID, ID and an empty name become ID, ID_1 and COLUMN3.
    const QStringList names = UniqueFieldNames(FieldNames());
    for (size_t i = 0; i < FFields.size(); ++i)
        FFields[i]->FFieldName = names[qsizetype(i)];
}

void TDataSet::ClearFields()
{
    FFields.clear();
}
