/*
 * Keeps a memory dataset's rows as typed vectors per column. MemStorageOf picks the vector a field
 * type uses, and Column::append and setRow convert a Variant into it, with texts held as ids into
 * a TTextDictionary so that each distinct text is stored once. AddField creates a Column and a
 * TMemField that share a pointer to it. AppendRecord writes one value to each column and, when a
 * conversion raises, cuts the columns back to FRows. TMemField reads the row at CurrentRow, which
 * InternalFirst and InternalNext move.
 */
#include "platform/data/MemDataSet.h"

#include "platform/data/MemColumn.h"

#include "platform/rtl/Cp1252.h"
#include "platform/rtl/LargeBuffer.h"

#include <algorithm>
#include <cstring>
#include <type_traits>
#include <typeinfo>

// --- column storage ---

TMemStorage MemStorageOf(TFieldType type)
{
    // Every integer kind, booleans included, shares the 64-bit Int vector, and every date and time
    // kind shares Float as a day count. Unlisted types give None, which AddField refuses.
    switch (type) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftBoolean:
    case ftAutoInc:
    case ftLargeint:
    case ftLongWord:
    case ftShortint:
    case ftByte: return TMemStorage::Int;
    case ftFloat:
    case ftCurrency:
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftSingle: return TMemStorage::Float;
    case ftBCD:
    case ftFMTBcd: return TMemStorage::Bcd;
    case ftTimeStamp: return TMemStorage::Stamp;
    case ftString:
    case ftFixedChar:
    case ftMemo:
    case ftFmtMemo: return TMemStorage::Ansi;
    case ftWideString:
    case ftWideMemo: return TMemStorage::Wide;
    default: return TMemStorage::None;
    }
}

// Adds one row at the end, keeping the column's old row count when the conversion raises.
void TMemDataSet::Column::append(const Variant &v, TField *field)
{
    const size_t row = rows();
    // Capacity doubles with a floor of 16: the first append reserves 16 rows, and the 17th
    // reserves 32.
    if (row == nulls.capacity())
        reserve(std::max<size_t>(16, row * 2)); // room grows geometrically, row by row
    resizeRows(row + 1);
    try {
        setRow(row, v, field);
    } catch (...) {
        // Drops the row added above, so a raising conversion leaves this column at its old row
        // count.
        resizeRows(row);
        throw;
    }
}

void TMemDataSet::Column::setRow(size_t row, const Variant &v, TField *field)
{
    // A null or empty Variant stores the type's zero or default value with a null flag of 1.
    const bool isNull = v.IsNullOrEmpty();
    // The value first, so that a failing conversion leaves the column untouched.
    switch (storage) {
    case TMemStorage::Int: {
        qint64 x = 0;
        if (!isNull)
            x = type == ftBoolean ? qint64(v.AsBoolean()) : v.AsInt64();
        ints[row] = x;
        break;
    }
    case TMemStorage::Float: {
        double x = 0;
        if (!isNull)
            x = (type == ftDate || type == ftTime || type == ftDateTime) ? v.AsDateTime() : v.AsDouble();
        // A date keeps only whole days, truncated toward zero: 45000.75 becomes 45000, and -2.5
        // becomes -2.
        if (!isNull && type == ftDate)
            x = double(qint64(x));
        floats[row] = x;
        break;
    }
    case TMemStorage::Bcd: bcds[row] = isNull ? TBcd{} : v.AsBcd(); break;
    case TMemStorage::Stamp: stamps[row] = isNull ? TSQLTimeStamp{} : v.AsSQLTimeStamp(); break;
    case TMemStorage::Ansi: {
        const QByteArray s = isNull ? QByteArray() : v.AsAnsiString();
        // An auto-sized field widens to the longest value seen: a field of size 3 given "hello"
        // becomes size 5.
        if (autoSize && s.size() > field->Size())
            field->SetSize(int(s.size()));
        // Equal texts get the same id, so the row keeps one quint32. A null row stores the empty
        // text's id, and only the null flag tells it apart from an empty string.
        textIds[row] = ansi.Intern(std::string_view(s.constData(), size_t(s.size())));
        break;
    }
    case TMemStorage::Wide: {
        const QString s = isNull ? QString() : v.AsString();
        if (autoSize && s.size() > field->Size())
            field->SetSize(int(s.size()));
        // Sizes and lengths here count UTF-16 code units.
        textIds[row] = wide.Intern(std::u16string_view(reinterpret_cast<const char16_t *>(s.utf16()), size_t(s.size())));
        break;
    }
    case TMemStorage::None: break;
    }
    // The flag is written last, so a conversion that raises above leaves the row's flag as it was.
    nulls[row] = isNull ? 1 : 0;
}

// Only shrinks: vectors already at or below count stay as they are. This lets a failed
// AppendRecord cut back every column it has reached to the same count.
void TMemDataSet::Column::truncate(size_t count)
{
    auto cut = [count](auto &v) {
        if (v.size() > count)
            v.resize(count);
    };
    cut(nulls);
    cut(ints);
    cut(floats);
    cut(bcds);
    cut(stamps);
    cut(textIds);
}

namespace {

// Applies AAction to the null flags and to the one value vector the column's storage uses.
template <class Action>
void forStoredVectors(TMemDataSet::Column &AColumn, Action AAction)
{
    AAction(AColumn.nulls);
    switch (AColumn.storage) {
    case TMemStorage::Int: AAction(AColumn.ints); break;
    case TMemStorage::Float: AAction(AColumn.floats); break;
    case TMemStorage::Bcd: AAction(AColumn.bcds); break;
    case TMemStorage::Stamp: AAction(AColumn.stamps); break;
    case TMemStorage::Ansi:
    case TMemStorage::Wide: AAction(AColumn.textIds); break;
    case TMemStorage::None: break;
    }
}

} // namespace

// A vector with enough capacity is skipped, so repeated calls for the same count reserve nothing
// more.
void TMemDataSet::Column::reserve(size_t count)
{
    forStoredVectors(*this, [count](auto &v) {
        if (v.capacity() >= count)
            return;
        v.reserve(count);
        // Huge pages, mapped as the rows are written: millions of rows fault once per 2 MB, not per 4 KB.
        PrepareLargeBuffer(v.data() + v.size(), (v.capacity() - v.size()) * sizeof(v[0]), false);
    });
}

// Adds another dictionary's texts to this column's dictionary. It returns ids where ids[i] is the
// local id of the other's text i, for remapTextIds to apply to rows copied in.
template <class Char>
std::vector<quint32> TMemDataSet::Column::joinTexts(const TTextDictionary<Char> &other)
{
    // Chooses ansi or wide at compile time from Char.
    TTextDictionary<Char> &to = [this]() -> TTextDictionary<Char> & {
        if constexpr (std::is_same_v<Char, char>)
            return ansi;
        else
            return wide;
    }();
    std::vector<quint32> ids(other.Count());
    for (quint32 i = 0; i < other.Count(); ++i)
        ids[i] = to.Intern(other.Text(i));
    return ids;
}

// Both dictionary kinds are instantiated here because the template is defined in this file.
template std::vector<quint32> TMemDataSet::Column::joinTexts(const TTextDictionary<char> &);
template std::vector<quint32> TMemDataSet::Column::joinTexts(const TTextDictionary<char16_t> &);

// The reserve call comes first, so new room passes through PrepareLargeBuffer before the vectors
// grow to count.
void TMemDataSet::Column::resizeRows(size_t count)
{
    reserve(count);
    forStoredVectors(*this, [count](auto &v) { v.resize(count); });
}

// Rewrites the ids of rows from to from + count through ids. Every stored id there must be an
// index into ids. Example: with ids = {4, 0}, a row holding 1 becomes 0.
void TMemDataSet::Column::remapTextIds(size_t from, size_t count, const std::vector<quint32> &ids)
{
    Q_ASSERT(from + count <= textIds.size() || count == 0);
    for (size_t r = from; r < from + count; ++r)
        textIds[r] = ids[textIds[r]];
}

// Copies count rows from row from to row to in every stored vector. Rows left after the copy keep
// their old values.
void TMemDataSet::Column::moveRows(size_t from, size_t count, size_t to)
{
    forStoredVectors(*this, [=](auto &v) {
        Q_ASSERT(from + count <= v.size() && to + count <= v.size());
        std::copy_n(v.begin() + qsizetype(from), count, v.begin() + qsizetype(to)); // to < from: a forward copy
    });
}

// Returns 0 for a non-text column or one with no rows.
int TMemDataSet::Column::longestText() const
{
    if (storage != TMemStorage::Ansi && storage != TMemStorage::Wide)
        return 0;
    const quint32 count = storage == TMemStorage::Ansi ? ansi.Count() : wide.Count();
    std::vector<int> lengths(count);
    // Each distinct text's length is measured once, then looked up per row.
    for (quint32 id = 0; id < count; ++id)
        lengths[id] = int(storage == TMemStorage::Ansi ? ansi.Text(id).size() : wide.Text(id).size());
    // Over the rows, not the texts: a text whose rows were cut away does not count.
    int longest = 0;
    for (const quint32 id : textIds)
        longest = std::max(longest, lengths[id]);
    return longest;
}

// A column of a memory dataset, read at the dataset's cursor.
class TMemField : public TField {
public:
    // The column belongs to the dataset's FColumns and lives as long as the field.
    TMemField(TMemDataSet *dataSet, const QString &name, TFieldType type, int size, TMemDataSet::Column *column)
        : TField(dataSet, name, type, size), mem(dataSet), col(column) {}

    bool IsNull() const override
    {
        const int row = mem->CurrentRow();
        // Having no row under the cursor reads as null.
        return row < 0 || col->nulls[size_t(row)] != 0;
    }

    Variant Value() const override
    {
        const int row = mem->CurrentRow();
        if (row < 0 || col->nulls[size_t(row)])
            return Variant::Null();
        const size_t r = size_t(row);
        // Values come back in the field's declared width. For example, a smallint stored as qint64
        // returns as qint16.
        switch (DataType()) {
        case ftSmallint: return Variant::FromSmallint(qint16(col->ints[r]));
        case ftInteger:
        case ftAutoInc: return Variant(qint32(col->ints[r]));
        case ftWord: return Variant::FromWord(quint16(col->ints[r]));
        case ftBoolean: return Variant(col->ints[r] != 0);
        case ftLargeint: return Variant::FromInt64(col->ints[r]);
        case ftLongWord: return Variant::FromLongWord(quint32(col->ints[r]));
        case ftShortint: return Variant::FromShortInt(qint8(col->ints[r]));
        case ftByte: return Variant::FromByte(quint8(col->ints[r]));
        case ftFloat:
        case ftCurrency: return Variant(col->floats[r]);
        case ftSingle: return Variant::FromSingle(float(col->floats[r]));
        case ftDate:
        case ftTime:
        case ftDateTime: return Variant::FromDateTime(col->floats[r]);
        case ftBCD:
        case ftFMTBcd: return Variant(col->bcds[r]);
        case ftTimeStamp: return Variant(col->stamps[r]);
        case ftString:
        case ftFixedChar:
        case ftMemo:
        case ftFmtMemo: {
            const std::string_view t = col->ansi.Text(col->textIds[r]);
            return Variant(QByteArray(t.data(), qsizetype(t.size())));
        }
        case ftWideString:
        case ftWideMemo: {
            const std::u16string_view t = col->wide.Text(col->textIds[r]);
            return Variant(QString(reinterpret_cast<const QChar *>(t.data()), qsizetype(t.size())));
        }
        default: return Variant::Null();
        }
    }

    bool GetData(void *buffer, bool) const override
    {
        const int row = mem->CurrentRow();
        // With no current row, nothing is written and the result is false.
        return row >= 0 && GetDataAt(row, buffer);
    }

    // A dataset derived from this one may move its cursor its own way (skip
    // or refuse rows): only the plain memory dataset's rows are its columns.
    bool RowsAtHand() const override { return typeid(*mem) == typeid(TMemDataSet); }

    bool GetDataAt(int row, void *buffer) const override
    {
        // Requires a valid row index. A null cell writes nothing and returns false.
        Q_ASSERT(row >= 0 && row < mem->RowCount());
        if (col->nulls[size_t(row)])
            return false;
        const size_t r = size_t(row);
        auto put = [buffer](auto v) { std::memcpy(buffer, &v, sizeof v); };
        switch (DataType()) {
        case ftSmallint: put(qint16(col->ints[r])); break;
        case ftWord: put(quint16(col->ints[r])); break;
        // Booleans go out as a 16-bit 0 or 1.
        case ftBoolean: put(quint16(col->ints[r] != 0 ? 1 : 0)); break;
        case ftInteger:
        case ftAutoInc: put(qint32(col->ints[r])); break;
        case ftLongWord: put(quint32(col->ints[r])); break;
        case ftLargeint: put(qint64(col->ints[r])); break;
        case ftShortint: put(qint8(col->ints[r])); break;
        case ftByte: put(quint8(col->ints[r])); break;
        case ftFloat:
        case ftCurrency: put(col->floats[r]); break;
        case ftSingle: put(float(col->floats[r])); break;
        // Date and time kinds convert the stored day count to the raw buffer layouts through
        // DateTimeToRaw functions.
        case ftDate: put(DateTimeToRawDate(col->floats[r])); break;
        case ftTime: put(DateTimeToRawTime(col->floats[r])); break;
        case ftDateTime: put(DateTimeToRawDateTime(col->floats[r])); break;
        case ftBCD:
        case ftFMTBcd: put(col->bcds[r]); break;
        case ftTimeStamp: put(col->stamps[r]); break;
        case ftString:
        case ftFixedChar: {
            // Clipped to the column size, as a fixed-width buffer holds it.
            const std::string_view s = col->ansi.Text(col->textIds[r]);
            // The buffer must hold Size() + 1 bytes. With Size 5, "abcdefg" is written as "abcde"
            // followed by a NUL. A negative size writes only the NUL.
            const size_t n = std::min(s.size(), size_t(std::max(Size(), 0)));
            std::memcpy(buffer, s.data(), n);
            static_cast<char *>(buffer)[n] = 0;
            break;
        }
        case ftWideString: {
            const std::u16string_view s = col->wide.Text(col->textIds[r]);
            const size_t n = std::min(s.size(), size_t(std::max(Size(), 0)));
            // Two bytes go out per code unit, so the buffer must hold 2 * (Size() + 1) bytes.
            std::memcpy(buffer, s.data(), n * 2);
            static_cast<char16_t *>(buffer)[n] = 0;
            break;
        }
        default: return false;
        }
        return true;
    }

    // Texts are stored once each: a row's number is its text's id + 1.
    quint32 StoredValueCount() const override
    {
        switch (col->storage) {
        case TMemStorage::Ansi: return col->ansi.Count() + 1;
        case TMemStorage::Wide: return col->wide.Count() + 1;
        default: return 0;
        }
    }

    quint32 StoredValueAt(int row) const override
    {
        Q_ASSERT(StoredValueCount() > 0 && row >= 0 && row < mem->RowCount());
        // A null row gives 0, and a row with text id 2 gives 3.
        return col->nulls[size_t(row)] ? 0 : col->textIds[size_t(row)] + 1;
    }

private:
    TMemDataSet *mem;
    TMemDataSet::Column *col; // storage owned by the dataset
};

// --- dataset ---

TMemDataSet::TMemDataSet(TComponent *owner) : TDataSet(owner) {}

TMemDataSet::~TMemDataSet()
{
    Close();
}

// Refusals come in order: rows already present, a duplicate name, an oversize field, an
// unsupported type.
TField *TMemDataSet::AddField(const QString &name, TFieldType type, int size)
{
    if (FRows > 0)
        throw EDatabaseError(QStringLiteral("Cannot add field '%1' to a dataset that holds rows").arg(name));
    if (FindField(name))
        throw EDatabaseError(QStringLiteral("Duplicate field name '%1'").arg(name));
    if (size > MaxFieldSize)
        throw EDatabaseError(QStringLiteral("Field '%1' declares the size %2, above %3").arg(name).arg(size).arg(MaxFieldSize));
    const TMemStorage storage = MemStorageOf(type);
    if (storage == TMemStorage::None)
        throw EDatabaseError(QStringLiteral("Field type %1 is not supported by a memory dataset").arg(FieldTypeName(type)));
    auto column = std::make_unique<Column>();
    column->type = type;
    column->storage = storage;
    // Only text columns declared with size 0 or less grow to fit their values.
    column->autoSize = size <= 0 && (storage == TMemStorage::Ansi || storage == TMemStorage::Wide);
    Column *raw = column.get();
    // Columns are pushed in field order, so column i is field i.
    FColumns.push_back(std::move(column));
    int fieldSize = size;
    // BCD with no size gets 32 digits.
    if ((type == ftBCD || type == ftFMTBcd) && size <= 0)
        fieldSize = 32;
    return AddFieldObject(std::make_unique<TMemField>(this, name, type, fieldSize, raw));
}

void TMemDataSet::Reserve(int rows)
{
    // A negative row count reserves nothing.
    for (auto &c : FColumns)
        c->reserve(size_t(std::max(rows, 0)));
}

void TMemDataSet::AppendRecord(const std::vector<Variant> &values)
{
    if (values.size() > FColumns.size())
        throw EDatabaseError(QStringLiteral("Too many values: %1 for %2 fields").arg(values.size()).arg(FColumns.size()));
    size_t done = 0;
    try {
        const Variant empty;
        // Missing trailing values are appended as an empty Variant, which stores a null cell.
        for (; done < FColumns.size(); ++done)
            FColumns[done]->append(done < values.size() ? values[done] : empty, Fields(int(done)));
    } catch (...) {
        // Columns before done hold the new row. The failing column already removed its own row in
        // append.
        for (size_t i = 0; i < done; ++i)
            FColumns[i]->truncate(size_t(FRows));
        throw;
    }
    // The row count rises only after every column holds the row.
    ++FRows;
}

void TMemDataSet::CommitBulkRows()
{
    // The first column's row count is taken as the count for all columns, and the assert below
    // requires them to agree.
    const size_t rows = FColumns.empty() ? 0 : FColumns.front()->rows();
    for (size_t i = 0; i < FColumns.size(); ++i) {
        Column &c = *FColumns[i];
        Q_ASSERT(c.rows() == rows);
        if (c.autoSize) {
            TField *f = Fields(int(i));
            // A size only grows, so a size set by setRow or declared larger stays.
            f->SetSize(std::max(f->Size(), c.longestText()));
        }
    }
    FRows = int(rows);
}

void TMemDataSet::ClearRecords()
{
    for (auto &c : FColumns) {
        const TFieldType type = c->type;
        const TMemStorage storage = c->storage;
        const bool autoSize = c->autoSize;
        *c = Column{type, storage, autoSize, {}, {}, {}, {}, {}, {}, {}, {}};
    }
    FRows = 0;
    // On an open dataset, First moves the cursor to -1, since no rows remain.
    if (Active())
        First();
}

void TMemDataSet::InternalOpen()
{
    // No row is current until InternalFirst runs.
    FCursor = -1;
}

void TMemDataSet::InternalClose()
{
    FCursor = -1;
}

bool TMemDataSet::InternalFirst()
{
    // An empty dataset leaves the cursor at -1 and reports no row.
    FCursor = FRows > 0 ? 0 : -1;
    return FRows > 0;
}

bool TMemDataSet::InternalNext()
{
    if (FCursor + 1 >= FRows)
        return false; // the last row stays current, as on a database cursor
    ++FCursor;
    return true;
}
