#include "platform/firebird/FbDataSet.h"

#include "platform/data/DriverDates.h"
#include "platform/rtl/Bcd.h"
#include "platform/rtl/Cp1252.h"

#include <algorithm>
#include <cstring>

namespace {

// ISC_DATE's day 0 (1858-11-17) as a day of the platform's count.
constexpr qint64 kIscDayZero = 15018;

// The fraction of the day of an ISC_TIME (ten-thousandths of a second), as
// the time of day it names; none past the end of the day.
double dayFraction(ISC_TIME t)
{
    const qint64 ms = qint64(t / 10);
    return ms < 86400000 ? double(ms) / 86400000.0 : 0.0;
}

// A text of the database as the program's single-byte text. Those texts end
// at their first NUL, so one inside would cut the text and merge texts that
// differ after it: it shows as a blank instead.
QByteArray singleByteText(const QVariant &v)
{
    QByteArray text = UnicodeToCp1252(v.toString());
    text.replace('\0', ' ');
    return text;
}

} // namespace

// A column of a Firebird dataset, read from the statement's current row.
class TFbField : public TField {
public:
    TFbField(TFbDataSet *dataSet, int column, const TFbColumn &c)
        : TField(dataSet, c.Name, c.FieldType, c.FieldType == ftString ? c.Size : c.FieldType == ftBCD ? c.Size : 0),
          fb(dataSet), index(column), scale(c.Scale) {}

    QVariant Raw() const { return fb->FQuery.HasRow() ? fb->FQuery.Value(index) : QVariant(); }
    bool IsNull() const override { return !fb->FQuery.HasRow() || fb->FQuery.RawIsNull(index); }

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
        case ftDate:
        case ftTime:
        case ftDateTime: return Variant::FromDateTime(DriverDateTime(v, DataType()));
        case ftString:
        case ftMemo: return Variant(singleByteText(v));
        case ftBytes:
        case ftBlob: return Variant(v.toByteArray());
        default: return Variant::Null();
        }
    }

    bool GetData(void *buffer, bool native) const override
    {
        if (IsNull())
            return false;
        if (GetDataFromBuffer(buffer))
            return true;
        return GetDataFromValue(buffer, native);
    }

private:
    // The raw value straight from the fetched bytes, for the common column
    // kinds; false (nothing written) for the others.
    bool GetDataFromBuffer(void *buffer) const
    {
        const TFbColumn &c = fb->FQuery.Column(index);
        const char *p = fb->FQuery.RawData(index);
        auto put = [buffer](auto x) { std::memcpy(buffer, &x, sizeof x); };
        auto read = [p](auto x) {
            std::memcpy(&x, p, sizeof x);
            return x;
        };
        switch (c.SqlType) {
        case SQL_SHORT:
        case SQL_LONG:
        case SQL_INT64: {
            const qint64 x = c.SqlType == SQL_SHORT ? qint64(read(ISC_SHORT()))
                             : c.SqlType == SQL_LONG ? qint64(read(ISC_LONG()))
                                                     : qint64(read(ISC_INT64()));
            switch (DataType()) {
            case ftSmallint: put(qint16(x)); return true;
            case ftInteger: put(qint32(x)); return true;
            case ftLargeint: put(x); return true;
            case ftBCD: put(FbScaledToBcd(x, scale)); return true;
            default: return false;
            }
        }
        case SQL_DOUBLE:
        case SQL_D_FLOAT:
            if (DataType() != ftFloat)
                return false;
            put(read(double()));
            return true;
        case SQL_FLOAT:
            if (DataType() != ftFloat)
                return false;
            put(double(read(float())));
            return true;
        case SQL_TYPE_DATE:
            if (DataType() != ftDate)
                return false;
            put(DateTimeToRawDate(double(qint64(read(ISC_DATE())) - kIscDayZero)));
            return true;
        case SQL_TYPE_TIME:
            if (DataType() != ftTime)
                return false;
            put(DateTimeToRawTime(dayFraction(read(ISC_TIME()))));
            return true;
        case SQL_TIMESTAMP: {
            if (DataType() != ftDateTime)
                return false;
            const ISC_TIMESTAMP x = read(ISC_TIMESTAMP());
            const double days = double(qint64(x.timestamp_date) - kIscDayZero);
            const double frac = dayFraction(x.timestamp_time);
            put(DateTimeToRawDateTime(days < 0 ? days - frac : days + frac));
            return true;
        }
        case SQL_TEXT:
        case SQL_VARYING: {
            if (DataType() != ftString)
                return false;
            int len = c.Length;
            const char *text = p;
            if (c.SqlType == SQL_VARYING) {
                unsigned short n;
                std::memcpy(&n, p, sizeof n);
                len = n;
                text = p + 2;
            } else {
                while (len > 0 && text[len - 1] == ' ')
                    --len; // CHAR comes padded with blanks
            }
            // ASCII reads the same in every character set and code page; a
            // NUL takes the slow way, which shows it as a blank.
            for (int i = 0; i < len; ++i)
                if (static_cast<unsigned char>(text[i]) >= 0x80 || text[i] == 0)
                    return false;
            const size_t n = size_t(std::min(len, Size()));
            std::memcpy(buffer, text, n);
            static_cast<char *>(buffer)[n] = 0;
            return true;
        }
        default: return false;
        }
    }

    bool GetDataFromValue(void *buffer, bool) const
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
        case ftDate: put(DateTimeToRawDate(DriverDateTime(v, ftDate))); break;
        case ftTime: put(DateTimeToRawTime(DriverDateTime(v, ftTime))); break;
        case ftDateTime: put(DateTimeToRawDateTime(DriverDateTime(v, ftDateTime))); break;
        case ftString: {
            // Clipped to the column size, as a fixed-width buffer holds it.
            const QByteArray s = singleByteText(v);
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
    FOnFirst = false;
    ClearFields();
    for (int i = 0; i < FQuery.FieldCount(); ++i)
        AddFieldObject(std::make_unique<TFbField>(this, i, FQuery.Column(i)));
}

void TFbDataSet::InternalClose()
{
    FFresh = false;
    FOnFirst = false;
    FQuery.Close();
    ClearFields();
}

bool TFbDataSet::InternalFirst()
{
    if (FOnFirst)
        return FFirstHas;
    if (!FFresh)
        FQuery.ExecQuery();
    FFresh = false;
    FFirstHas = FQuery.Next();
    FOnFirst = true;
    return FFirstHas;
}

bool TFbDataSet::InternalNext()
{
    FOnFirst = false;
    return FQuery.Next();
}
