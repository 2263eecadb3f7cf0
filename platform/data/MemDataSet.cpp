#include "platform/data/MemDataSet.h"

#include "platform/rtl/Cp1252.h"

#include <cstring>

// --- column storage ---

namespace {

enum class Storage { Int, Float, Bcd, Stamp, Ansi, Wide, None };

Storage storageOf(TFieldType type)
{
    switch (type) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftBoolean:
    case ftAutoInc:
    case ftLargeint:
    case ftLongWord:
    case ftShortint:
    case ftByte: return Storage::Int;
    case ftFloat:
    case ftCurrency:
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftSingle: return Storage::Float;
    case ftBCD:
    case ftFMTBcd: return Storage::Bcd;
    case ftTimeStamp: return Storage::Stamp;
    case ftString:
    case ftFixedChar:
    case ftMemo:
    case ftFmtMemo: return Storage::Ansi;
    case ftWideString:
    case ftWideMemo: return Storage::Wide;
    default: return Storage::None;
    }
}

} // namespace

struct TMemDataSet::Column {
    TFieldType type;
    Storage storage;
    bool autoSize; // Size follows the longest text
    std::vector<quint8> nulls;
    std::vector<qint64> ints;
    std::vector<double> floats;
    std::vector<TBcd> bcds;
    std::vector<TSQLTimeStamp> stamps;
    std::vector<QByteArray> ansi;
    std::vector<QString> wide;

    void popBack()
    {
        nulls.pop_back();
        switch (storage) {
        case Storage::Int: ints.pop_back(); break;
        case Storage::Float: floats.pop_back(); break;
        case Storage::Bcd: bcds.pop_back(); break;
        case Storage::Stamp: stamps.pop_back(); break;
        case Storage::Ansi: ansi.pop_back(); break;
        case Storage::Wide: wide.pop_back(); break;
        case Storage::None: break;
        }
    }
};

// A column of a memory dataset, read at the dataset's cursor.
class TMemField : public TField {
public:
    TMemField(TMemDataSet *dataSet, const QString &name, TFieldType type, int size, TMemDataSet::Column *column)
        : TField(dataSet, name, type, size), mem(dataSet), col(column) {}

    bool IsNull() const override
    {
        const int row = mem->CurrentRow();
        return row < 0 || col->nulls[size_t(row)] != 0;
    }

    Variant Value() const override
    {
        const int row = mem->CurrentRow();
        if (row < 0 || col->nulls[size_t(row)])
            return Variant::Null();
        const size_t r = size_t(row);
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
        case ftFmtMemo: return Variant(col->ansi[r]);
        case ftWideString:
        case ftWideMemo: return Variant(col->wide[r]);
        default: return Variant::Null();
        }
    }

    bool GetData(void *buffer, bool) const override
    {
        const int row = mem->CurrentRow();
        if (row < 0 || col->nulls[size_t(row)])
            return false;
        const size_t r = size_t(row);
        auto put = [buffer](auto v) { std::memcpy(buffer, &v, sizeof v); };
        switch (DataType()) {
        case ftSmallint: put(qint16(col->ints[r])); break;
        case ftWord: put(quint16(col->ints[r])); break;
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
        case ftDate: put(DateTimeToRawDate(col->floats[r])); break;
        case ftTime: put(DateTimeToRawTime(col->floats[r])); break;
        case ftDateTime: put(DateTimeToRawDateTime(col->floats[r])); break;
        case ftBCD:
        case ftFMTBcd: put(col->bcds[r]); break;
        case ftTimeStamp: put(col->stamps[r]); break;
        case ftString:
        case ftFixedChar: {
            // Clipped to the column size, as a fixed-width buffer holds it.
            const QByteArray &s = col->ansi[r];
            const size_t n = size_t(qMin<qsizetype>(s.size(), Size()));
            std::memcpy(buffer, s.constData(), n);
            static_cast<char *>(buffer)[n] = 0;
            break;
        }
        case ftWideString: {
            const QString &s = col->wide[r];
            const size_t n = size_t(qMin<qsizetype>(s.size(), Size()));
            std::memcpy(buffer, s.utf16(), n * 2);
            static_cast<char16_t *>(buffer)[n] = 0;
            break;
        }
        default: return false;
        }
        return true;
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

TField *TMemDataSet::AddField(const QString &name, TFieldType type, int size)
{
    if (FRows > 0)
        throw EDatabaseError(QStringLiteral("Cannot add field '%1' to a dataset that holds rows").arg(name));
    if (FindField(name))
        throw EDatabaseError(QStringLiteral("Duplicate field name '%1'").arg(name));
    if (size > MaxFieldSize)
        throw EDatabaseError(QStringLiteral("Field '%1' declares the size %2, above %3").arg(name).arg(size).arg(MaxFieldSize));
    const Storage storage = storageOf(type);
    if (storage == Storage::None)
        throw EDatabaseError(QStringLiteral("Field type %1 is not supported by a memory dataset").arg(FieldTypeName(type)));
    auto column = std::make_unique<Column>();
    column->type = type;
    column->storage = storage;
    column->autoSize = size <= 0 && (storage == Storage::Ansi || storage == Storage::Wide);
    Column *raw = column.get();
    FColumns.push_back(std::move(column));
    int fieldSize = size;
    if ((type == ftBCD || type == ftFMTBcd) && size <= 0)
        fieldSize = 32;
    return AddFieldObject(std::make_unique<TMemField>(this, name, type, fieldSize, raw));
}

void TMemDataSet::Reserve(int rows)
{
    for (auto &c : FColumns) {
        c->nulls.reserve(size_t(rows));
        switch (c->storage) {
        case Storage::Int: c->ints.reserve(size_t(rows)); break;
        case Storage::Float: c->floats.reserve(size_t(rows)); break;
        case Storage::Bcd: c->bcds.reserve(size_t(rows)); break;
        case Storage::Stamp: c->stamps.reserve(size_t(rows)); break;
        case Storage::Ansi: c->ansi.reserve(size_t(rows)); break;
        case Storage::Wide: c->wide.reserve(size_t(rows)); break;
        case Storage::None: break;
        }
    }
}

void TMemDataSet::AppendRecord(const std::vector<Variant> &values)
{
    if (values.size() > FColumns.size())
        throw EDatabaseError(QStringLiteral("Too many values: %1 for %2 fields").arg(values.size()).arg(FColumns.size()));
    size_t done = 0;
    try {
        for (; done < FColumns.size(); ++done) {
            Column &c = *FColumns[done];
            const Variant empty;
            const Variant &v = done < values.size() ? values[done] : empty;
            const bool isNull = v.IsNullOrEmpty();
            // The value first, so that a failing conversion leaves this column untouched.
            switch (c.storage) {
            case Storage::Int: {
                qint64 x = 0;
                if (!isNull)
                    x = c.type == ftBoolean ? qint64(v.AsBoolean()) : v.AsInt64();
                c.ints.push_back(x);
                break;
            }
            case Storage::Float: {
                double x = 0;
                if (!isNull)
                    x = (c.type == ftDate || c.type == ftTime || c.type == ftDateTime) ? v.AsDateTime() : v.AsDouble();
                if (!isNull && c.type == ftDate)
                    x = double(qint64(x));
                c.floats.push_back(x);
                break;
            }
            case Storage::Bcd: c.bcds.push_back(isNull ? TBcd{} : v.AsBcd()); break;
            case Storage::Stamp: c.stamps.push_back(isNull ? TSQLTimeStamp{} : v.AsSQLTimeStamp()); break;
            case Storage::Ansi: {
                QByteArray s = isNull ? QByteArray() : v.AsAnsiString();
                if (c.autoSize) {
                    TField *f = Fields(int(done));
                    if (s.size() > f->Size())
                        f->SetSize(int(s.size()));
                }
                c.ansi.push_back(std::move(s));
                break;
            }
            case Storage::Wide: {
                QString s = isNull ? QString() : v.AsString();
                if (c.autoSize) {
                    TField *f = Fields(int(done));
                    if (s.size() > f->Size())
                        f->SetSize(int(s.size()));
                }
                c.wide.push_back(std::move(s));
                break;
            }
            case Storage::None: break;
            }
            c.nulls.push_back(isNull ? 1 : 0);
        }
    } catch (...) {
        for (size_t i = 0; i < done; ++i)
            FColumns[i]->popBack();
        throw;
    }
    ++FRows;
}

void TMemDataSet::ClearRecords()
{
    for (auto &c : FColumns) {
        const TFieldType type = c->type;
        const Storage storage = c->storage;
        const bool autoSize = c->autoSize;
        *c = Column{type, storage, autoSize, {}, {}, {}, {}, {}, {}, {}};
    }
    FRows = 0;
    if (Active())
        First();
}

void TMemDataSet::InternalOpen()
{
    FCursor = -1;
}

void TMemDataSet::InternalClose()
{
    FCursor = -1;
}

bool TMemDataSet::InternalFirst()
{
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
