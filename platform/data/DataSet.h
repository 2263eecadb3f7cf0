#pragma once

#include "platform/data/FieldType.h"
#include "platform/rtl/Bcd.h"
#include "platform/rtl/Component.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/SqlTimeStamp.h"
#include "platform/rtl/Variant.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class TDataSet;

QUELVA_DECLARE_EXCEPTION(EDatabaseError, Exception) // a dataset operation that cannot be done

// The raw forms of GetData: a date is a 32-bit day number (1 = 0001-01-01), a
// time 32-bit milliseconds of the day, a date-time a double of milliseconds
// since 0001-01-01. These convert a TDateTime to and from them.
qint32 DateTimeToRawDate(TDateTime value);
qint32 DateTimeToRawTime(TDateTime value);
double DateTimeToRawDateTime(TDateTime value);
TDateTime RawDateTimeToDateTime(double msecs);

// The platform's default column class of a field type ("TStringField"...);
// empty when the type has none.
QString DefaultFieldClassName(TFieldType type);
// Bytes GetData writes for a column of this type and size (0: not readable raw).
int FieldDataSize(TFieldType type, int size);

// One column of a dataset, read at the dataset's current row.
class TField : public TObject {
public:
    TField(TDataSet *dataSet, const QString &fieldName, TFieldType dataType, int size);

    TDataSet *DataSet() const { return FDataSet; }
    QString FieldName() const { return FFieldName; }
    // The label shown for the column; the name until one is set.
    QString DisplayLabel() const { return FDisplayLabel.isEmpty() ? FFieldName : FDisplayLabel; }
    void SetDisplayLabel(const QString &value) { FDisplayLabel = value == FFieldName ? QString() : value; }
    TFieldType DataType() const { return FDataType; }
    // Characters for text columns, digits for BCD, 0 otherwise.
    int Size() const { return FSize; }
    void SetSize(int value) { FSize = value; }
    bool Visible() const { return FVisible; }
    void SetVisible(bool value) { FVisible = value; }
    // Position among the dataset's fields.
    int Index() const;
    int DataSize() const { return FieldDataSize(FDataType, FSize); }

    virtual bool IsNull() const = 0;
    // Null for a null value; otherwise the value in the variant kind of the type.
    virtual Variant Value() const = 0;
    // Writes the raw value (see DataSize) into buffer; false, and nothing
    // written, for a null value. Texts come NUL-terminated (single-byte
    // Windows-1252 or UTF-16); nativeFormat is accepted for compatibility:
    // the raw forms above are the only ones.
    virtual bool GetData(void *buffer, bool nativeFormat = true) const = 0;

    // Datasets that hold every row in memory let a reader take a column's
    // rows without the cursor, from several threads at once (one reader a
    // column). RowsAtHand tells whether this column can; GetDataAt is GetData
    // of row ARow (0 = the first), wherever the cursor stands.
    virtual bool RowsAtHand() const { return false; }
    virtual bool GetDataAt(int ARow, void *buffer) const;
    // A column that stores each distinct value once numbers them: rows with
    // the same number give the same data. Answers how many numbers there are
    // (0: the column does not number its values); StoredValueAt is a row's
    // number, 0 for a null row.
    virtual quint32 StoredValueCount() const { return 0; }
    virtual quint32 StoredValueAt(int ARow) const;

    // Conversions of Value(); a null value gives "", 0, false.
    QString AsString() const;
    qint32 AsInteger() const;
    qint64 AsLargeInt() const;
    double AsFloat() const;
    TDateTime AsDateTime() const;
    bool AsBoolean() const;
    TBcd AsBCD() const;
    TSQLTimeStamp AsSQLTimeStamp() const;

    // The column's class, as the engine classifies columns by it.
    QString ClassName() const override { return DefaultFieldClassName(FDataType); }
    // Blob and memo columns are never read by the engine.
    virtual bool IsBlob() const;
    // Whether the class derives from the type's default class (a subclass of a database pack).
    virtual bool InheritsDefaultClass() const { return true; }

private:
    friend class TDataSet; // names the fields of a result uniquely when it opens
    TDataSet *FDataSet; // owner
    QString FFieldName;
    QString FDisplayLabel; // empty: the name
    TFieldType FDataType;
    int FSize;
    bool FVisible = true;
};

// A table of rows walked forward by a cursor. Descendants supply the rows
// through the Internal* hooks; fields belong to the dataset.
class TDataSet : public TComponent {
public:
    explicit TDataSet(TComponent *owner = nullptr);
    ~TDataSet() override;

    void Open();
    void Close();
    bool Active() const { return FActive; }
    void SetActive(bool value);

    using TDataSetNotifyEvent = std::function<void(TDataSet *DataSet)>;
    // Runs each time the dataset has closed, also when its driver failed to
    // close it cleanly and when a descendant's destructor closes it.
    TDataSetNotifyEvent AfterClose;

    void First();
    void Next();
    // Moves |distance| rows forward; backward moves are not supported by every dataset.
    void MoveBy(int distance);
    bool Eof() const { return FEof; }
    bool Bof() const { return FBof; }
    bool IsEmpty() const;
    // 1-based number of the current row; 0 when there is none.
    int RecNo() const { return FRecNo; }
    // Rows in the dataset; -1 when the dataset cannot know before reading them.
    int RecordCount() const;

    int FieldCount() const { return int(FFields.size()); }
    // Raises EListError outside 0..FieldCount-1.
    TField *Fields(int index) const;
    // Every field of an open dataset has a name of its own, also where the
    // database gives two columns one name or a column none (UniqueFieldNames).
    // Case-insensitive; raises EDatabaseError "Field 'X' not found" when missing.
    TField *FieldByName(const QString &fieldName) const;
    // Case-insensitive; nullptr when missing.
    TField *FindField(const QString &fieldName) const;
    void GetFieldNames(QStringList &list) const;
    QStringList FieldNames() const;
    int IndexOfField(const TField *field) const;

protected:
    // Called by Open before the cursor is placed on the first row: prepare rows and fields.
    virtual void InternalOpen() = 0;
    virtual void InternalClose() = 0;
    // Place the cursor on the first row; false when there is none.
    virtual bool InternalFirst() = 0;
    // Advance one row; false when there is no further row.
    virtual bool InternalNext() = 0;
    virtual int InternalRecordCount() const { return -1; }

    TField *AddFieldObject(std::unique_ptr<TField> field);
    void ClearFields();
    void CheckActive() const;

private:
    // Gives every field a unique, non-empty name (see UniqueFieldNames).
    void NameFieldsUniquely();

    std::vector<std::unique_ptr<TField>> FFields;
    bool FActive = false;
    bool FEof = true;
    bool FBof = true;
    int FRecNo = 0;
};
