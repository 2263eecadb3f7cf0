#include "platform/firebird/FbDataSet.h"

#include "platform/rtl/Bcd.h"
#include "platform/rtl/Cp1252.h"

#include <cstring>

namespace {

const QDate kDayZero(1899, 12, 30);

TDateTime toDateTime(const QDate &d, const QTime &t)
{
    const double days = double(kDayZero.daysTo(d));
    const double frac = t.isValid() ? double(t.msecsSinceStartOfDay()) / 86400000.0 : 0.0;
    return days < 0 ? days - frac : days + frac;
}

} // namespace

// A column of a Firebird dataset, read from the statement's current row.
class TFbField : public TField {
public:
    TFbField(TFbDataSet *dataSet, int column, const TFbColumn &c)
        : TField(dataSet, c.Name, c.FieldType, c.FieldType == ftString ? c.Size : c.FieldType == ftBCD ? c.Size : 0),
          fb(dataSet), index(column), scale(c.Scale) {}

    QVariant Raw() const { return fb->FQuery.HasRow() ? fb->FQuery.Value(index) : QVariant(); }
    bool IsNull() const override { return !Raw().isValid(); }

    Variant Value() const override
    {
        const QVariant v = Raw();
        if (!v.isValid())
            return Variant::Null();
        switch (DataType()) {
        case ftSmallint: return Variant::FromSmallint(qint16(v.toInt()));
        case ftInteger: return Variant(qint32(v.toInt()));
        case ftLargeint: return Variant::FromInt64(v.toLongLong());
        case ftBCD: return Variant(StrToBcd(FbScaledToString(v.toLongLong(), scale)));
        case ftFloat: return Variant(v.toDouble());
        case ftBoolean: return Variant(v.toBool());
        case ftDate: return Variant::FromDateTime(toDateTime(v.toDate(), QTime()));
        case ftTime: return Variant::FromDateTime(toDateTime(kDayZero, v.toTime()));
        case ftDateTime: {
            const QDateTime dt = v.toDateTime();
            return Variant::FromDateTime(toDateTime(dt.date(), dt.time()));
        }
        case ftString:
        case ftMemo: return Variant(UnicodeToCp1252(v.toString()));
        case ftBytes:
        case ftBlob: return Variant(v.toByteArray());
        default: return Variant::Null();
        }
    }

    bool GetData(void *buffer, bool) const override
    {
        const QVariant v = Raw();
        if (!v.isValid())
            return false;
        auto put = [buffer](auto x) { std::memcpy(buffer, &x, sizeof x); };
        switch (DataType()) {
        case ftSmallint: put(qint16(v.toInt())); break;
        case ftInteger: put(qint32(v.toInt())); break;
        case ftLargeint: put(qint64(v.toLongLong())); break;
        case ftFloat: put(v.toDouble()); break;
        case ftBoolean: put(quint16(v.toBool() ? 1 : 0)); break;
        case ftBCD: put(StrToBcd(FbScaledToString(v.toLongLong(), scale))); break;
        case ftDate: put(DateTimeToRawDate(toDateTime(v.toDate(), QTime()))); break;
        case ftTime: put(DateTimeToRawTime(toDateTime(kDayZero, v.toTime()))); break;
        case ftDateTime: {
            const QDateTime dt = v.toDateTime();
            put(DateTimeToRawDateTime(toDateTime(dt.date(), dt.time())));
            break;
        }
        case ftString: {
            // Clipped to the column size, as a fixed-width buffer holds it.
            const QByteArray s = UnicodeToCp1252(v.toString());
            const size_t n = size_t(qMin<qsizetype>(s.size(), Size()));
            std::memcpy(buffer, s.constData(), n);
            static_cast<char *>(buffer)[n] = 0;
            break;
        }
        default: return false;
        }
        return true;
    }

private:
    TFbDataSet *fb; // owner
    int index;      // column of the statement
    int scale;      // of NUMERIC columns
};

TFbDataSet::TFbDataSet(TComponent *owner) : TDataSet(owner) {}

TFbDataSet::~TFbDataSet()
{
    try {
        Close();
    } catch (const Exception &) {
        // The attachment is gone; the server dropped the cursor with it.
    }
}

void TFbDataSet::SetSelectSQL(const QString &sql)
{
    Close();
    FQuery.SetSQL(sql);
}

void TFbDataSet::InternalOpen()
{
    FQuery.ExecQuery();
    FFresh = true;
    ClearFields();
    for (int i = 0; i < FQuery.FieldCount(); ++i)
        AddFieldObject(std::make_unique<TFbField>(this, i, FQuery.Column(i)));
}

void TFbDataSet::InternalClose()
{
    FFresh = false;
    FQuery.Close();
    ClearFields();
}

bool TFbDataSet::InternalFirst()
{
    if (!FFresh)
        FQuery.ExecQuery();
    FFresh = false;
    return FQuery.Next();
}

bool TFbDataSet::InternalNext()
{
    return FQuery.Next();
}
