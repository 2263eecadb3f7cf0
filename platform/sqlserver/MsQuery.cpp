/*
 * Runs a parameterised select on a SQL Server session and exposes its rows as a dataset. SetSQL
 * parses the text once into a server text with "@NAME" markers and a parameter list that keeps
 * earlier values. InternalOpen sends the values, stores the whole result in FResult and builds one
 * TMsField per result column. Each field reads from the row under FCursor through CurrentRow, so
 * moving the cursor with InternalFirst and InternalNext changes what every field returns. With
 * ReadOnly set, the statement runs inside a transaction that is rolled back after its rows arrive.
 */
#include "platform/sqlserver/MsQuery.h"

#include "platform/sqlserver/MsConnection.h"
#include "platform/sqlserver/MsSqlParams.h"

#include "platform/data/DriverDates.h"
#include "platform/rtl/Bcd.h"
#include "platform/rtl/Cp1252.h"

#include <cstring>

// --- parameters ---

TMsParam *TMsParams::FindParam(const QString &name)
{
    // Lookups ignore case only because the key is upper-cased here, so stored names must already
    // be upper case, as the names from MsParseParams are.
    const QString key = name.toUpper();
    for (TMsParam &p : FItems)
        if (p.Name == key)
            return &p;
    return nullptr;
}

TMsParam &TMsParams::ByName(const QString &name)
{
    if (TMsParam *p = FindParam(name))
        return *p;
    throw EMsError(QStringLiteral("Parameter '%1' not found").arg(name));
}

void TMsParams::SetNames(const QStringList &names)
{
    std::vector<TMsParam> next;
    for (const QString &name : names) {
        TMsParam p;
        p.Name = name;
        // FindParam still searches the old list here, since FItems is replaced only at the end. A
        // name kept from the previous text keeps its value, a new name starts NULL, and dropped
        // names vanish.
        if (const TMsParam *old = FindParam(name))
            p.Value = old->Value;
        next.push_back(p);
    }
    FItems = std::move(next);
}

// --- fields ---

// A column of a SQL Server query, read from the row under the cursor.
class TMsField : public TField {
public:
    // Only string and BCD columns pass their size to TField; every other type gets size 0.
    TMsField(TMSQuery *query, int column, const TMsColumn &c)
        : TField(query, c.Name, c.FieldType, c.FieldType == ftString || c.FieldType == ftBCD ? c.Size : 0),
          FQuery(query), FColumn(column) {}

    QVariant Raw() const
    {
        // CurrentRow is null while the cursor is before the first row or the result is empty, and
        // the field then reads as NULL.
        const std::vector<QVariant> *row = FQuery->CurrentRow();
        return row ? (*row)[size_t(FColumn)] : QVariant();
    }
    bool IsNull() const override { return !Raw().isValid(); }

    Variant Value() const override
    {
        const QVariant v = Raw();
        if (!v.isValid())
            return Variant::Null();
        // The stored QVariant is converted by the field's declared type; strings and any unlisted
        // type become Windows-1252 bytes.
        switch (DataType()) {
        case ftBoolean: return Variant(v.toBool());
        case ftSmallint: return Variant::FromSmallint(qint16(v.toInt()));
        case ftInteger: return Variant(qint32(v.toInt()));
        case ftLargeint: return Variant::FromInt64(v.toLongLong());
        case ftFloat:
        case ftCurrency: return Variant(v.toDouble());
        case ftBCD: return Variant(StrToBcd(v.toString()));
        case ftDate:
        case ftTime:
        case ftDateTime: return Variant::FromDateTime(DriverDateTime(v, DataType()));
        case ftBlob: return Variant(v.toByteArray());
        default: return Variant(UnicodeToCp1252(v.toString()));
        }
    }

    bool GetData(void *buffer, bool) const override
    {
        if (IsNull())
            return false;
        const Variant v = Value();
        auto put = [buffer](auto x) { std::memcpy(buffer, &x, sizeof x); };
        switch (DataType()) {
        // Booleans are written as a 16-bit 0 or 1, not as one byte.
        case ftBoolean: put(quint16(v.AsBoolean() ? 1 : 0)); break;
        case ftSmallint: put(qint16(v.AsInteger())); break;
        case ftInteger: put(qint32(v.AsInteger())); break;
        case ftLargeint: put(qint64(v.AsInt64())); break;
        case ftFloat:
        case ftCurrency: put(v.AsDouble()); break;
        case ftBCD: put(v.AsBcd()); break;
        case ftDate: put(DateTimeToRawDate(v.AsDateTime())); break;
        case ftTime: put(DateTimeToRawTime(v.AsDateTime())); break;
        case ftDateTime: put(DateTimeToRawDateTime(v.AsDateTime())); break;
        case ftString: {
            // The text is cut to Size() bytes and a zero byte follows it, so the buffer needs
            // Size()+1 bytes. For example, Size 10 and a 12-character value write 10 bytes and put
            // the terminator at offset 10.
            const QByteArray s = UnicodeToCp1252(Raw().toString()).left(Size());
            std::memcpy(buffer, s.constData(), size_t(s.size()));
            static_cast<char *>(buffer)[s.size()] = 0;
            break;
        }
        // Blobs and other types are not copied; false tells the caller that nothing was written.
        default: return false;
        }
        return true;
    }

private:
    TMSQuery *FQuery; // owner
    int FColumn;
};

// --- query ---

namespace {

const QString kRollbackIfOpen = QStringLiteral("IF @@TRANCOUNT > 0 ROLLBACK TRANSACTION");

// Runs the statement inside a transaction that is rolled back once its rows
// are in. Batches of their own: a text that breaks off its batch cannot skip
// the rollback, and XACT_ABORT undoes everything at the first error.
TMsResult executeRolledBack(TMsSession &session, const QString &text, const std::vector<TMsParamValue> &values)
{
    session.Execute(QStringLiteral("SET XACT_ABORT ON; BEGIN TRANSACTION"), {});
    TMsResult result;
    try {
        result = session.Execute(text, values);
    } catch (const Exception &) {
        // The rollback attempt is guarded so that a failure there cannot replace the statement's
        // exception.
        try {
            session.Execute(kRollbackIfOpen, {});
        } catch (const Exception &) {
            // The statement's own error says more; the server ends the transaction with the session.
        }
        // Rethrows the statement's original exception, not any raised by the rollback.
        throw;
    }
    // On success the rollback runs after the rows are already in result, so they are returned even
    // though every change is undone.
    session.Execute(kRollbackIfOpen, {});
    return result;
}

} // namespace

TMSQuery::TMSQuery(TComponent *owner) : TDataSet(owner) {}

TMSQuery::~TMSQuery()
{
    Close();
}

void TMSQuery::SetSQL(const QString &sql)
{
    Close();
    FSql = sql;
    const MsParsedSql parsed = MsParseParams(sql);
    FServerText = parsed.Text;
    Params.SetNames(parsed.Names);
}

const std::vector<QVariant> *TMSQuery::CurrentRow() const
{
    return FCursor >= 0 && size_t(FCursor) < FResult.Rows.size() ? &FResult.Rows[size_t(FCursor)] : nullptr;
}

void TMSQuery::InternalOpen()
{
    if (!Connection)
        throw EMsError(QStringLiteral("The query has no connection"));
    // Values go in the order of Params, which follows first use in the text.
    std::vector<TMsParamValue> values;
    for (int i = 0; i < Params.Count(); ++i)
        values.push_back({Params.Param(i).Name, Params.Param(i).Value});
    TMsSession &session = Connection->Session();
    // The whole result, every row, is read here and held until the query closes.
    FResult = ReadOnly ? executeRolledBack(session, FServerText, values) : session.Execute(FServerText, values);
    // Old fields are dropped before new ones are made, since the columns may differ from the last
    // open.
    ClearFields();
    for (size_t i = 0; i < FResult.Columns.size(); ++i)
        AddFieldObject(std::make_unique<TMsField>(this, int(i), FResult.Columns[i]));
    // The cursor starts before the first row; fields read NULL until InternalFirst or InternalNext
    // moves it.
    FCursor = -1;
}

void TMSQuery::InternalClose()
{
    // Releases the held rows.
    FResult = TMsResult();
    FCursor = -1;
    ClearFields();
}

bool TMSQuery::InternalFirst()
{
    // An empty result leaves the cursor at -1 and returns false.
    FCursor = FResult.Rows.empty() ? -1 : 0;
    return FCursor == 0;
}

bool TMSQuery::InternalNext()
{
    // With 3 rows and the cursor at 2, 3 >= 3, so the cursor stays at 2 and the method returns
    // false. From -1 with rows present, it moves to 0.
    if (FCursor + 1 >= int(FResult.Rows.size()))
        return false;
    ++FCursor;
    return true;
}
