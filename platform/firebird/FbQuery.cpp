#include "platform/firebird/FbQuery.h"

#include "platform/firebird/FbDatabase.h"
#include "platform/firebird/FbSqlParams.h"
#include "platform/firebird/FbTransaction.h"
#include "platform/rtl/Bcd.h"
#include "platform/rtl/Parallel.h"
#include "platform/rtl/SqlTimeStamp.h"
#include "platform/rtl/Variant.h"

#include <QRegularExpression>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <exception>
#include <utility>

// --- values ---

namespace {

constexpr int kCharsetNone = 0;
constexpr int kCharsetOctets = 1;
constexpr int kCharsetUnicodeFss = 3;
constexpr int kCharsetUtf8 = 4;
const QDate kIscEpoch(1858, 11, 17); // day 0 of ISC_DATE
const QDate kDayZero(1899, 12, 30);  // day 0 of the platform's date count

ISC_DATE toIscDate(const QDate &d) { return static_cast<ISC_DATE>(kIscEpoch.daysTo(d)); }
ISC_TIME toIscTime(const QTime &t) { return static_cast<ISC_TIME>(t.msecsSinceStartOfDay()) * 10; }
QDate fromIscDate(ISC_DATE d) { return kIscEpoch.addDays(d); }
QTime fromIscTime(ISC_TIME t) { return QTime::fromMSecsSinceStartOfDay(static_cast<int>(t / 10)); }

QString decodeText(const char *p, int len, int charset)
{
    QByteArray bytes(p, len);
    if (charset == kCharsetNone) {
        QString s = QString::fromUtf8(bytes);
        return s.contains(QChar::ReplacementCharacter) ? QString::fromLatin1(bytes) : s;
    }
    return QString::fromUtf8(bytes);
}

int bytesPerChar(int charset)
{
    switch (charset) {
    case kCharsetUtf8: return 4;
    case kCharsetUnicodeFss: return 3;
    default: return 1;
    }
}

qint64 pow10(int n)
{
    qint64 r = 1;
    while (n-- > 0)
        r *= 10;
    return r;
}

} // namespace

QString FbScaledToString(qint64 unscaled, int scale)
{
    if (scale >= 0)
        return QString::number(unscaled * pow10(scale));
    const int decimals = -scale;
    const bool negative = unscaled < 0;
    // Work on the magnitude as unsigned so that the lowest value stays exact.
    quint64 mag = negative ? quint64(0) - quint64(unscaled) : quint64(unscaled);
    QString digits = QString::number(mag).rightJustified(decimals + 1, QLatin1Char('0'));
    digits.insert(digits.size() - decimals, QLatin1Char('.'));
    return negative ? QLatin1Char('-') + digits : digits;
}

double FbScaledToDouble(qint64 unscaled, int scale)
{
    return scale >= 0 ? double(unscaled) * double(pow10(scale)) : double(unscaled) / double(pow10(-scale));
}

TBcd FbScaledToBcd(qint64 unscaled, int scale)
{
    // The digits of the magnitude, least significant first, with the decimals
    // they stand for; trailing decimal zeros go, as the text reader drops them.
    quint64 mag = unscaled < 0 ? quint64(0) - quint64(unscaled) : quint64(unscaled);
    int places = -scale;
    while (places > 0 && mag != 0 && mag % 10 == 0) {
        mag /= 10;
        --places;
    }
    TBcd bcd;
    if (mag == 0) {
        bcd.Precision = 1;
        return bcd;
    }
    quint8 digits[24];
    int count = 0;
    for (; mag != 0; mag /= 10)
        digits[count++] = quint8(mag % 10);
    // A zero before the point when the digits are all decimals (more
    // decimals than digits leave the rest as implied leading zeros).
    if (count <= places)
        digits[count++] = 0;
    bcd.Precision = quint8(count);
    bcd.SignSpecialPlaces = quint8(places) | (unscaled < 0 ? 0x80 : 0);
    for (int i = 0; i < count; ++i) {
        const quint8 digit = digits[count - 1 - i];
        bcd.Fraction[i / 2] |= i % 2 == 0 ? quint8(digit << 4) : digit;
    }
    return bcd;
}

void TFbParam::SetAsDateFromDays(double days)
{
    Value = kDayZero.addDays(static_cast<qint64>(std::floor(days)));
}

void TFbParam::SetAsDateTimeFromDays(double days)
{
    const double whole = std::trunc(days);
    const double frac = std::fabs(days - whole);
    const QDate d = kDayZero.addDays(static_cast<qint64>(whole));
    const int ms = static_cast<int>(std::llround(frac * 86400000.0));
    Value = QDateTime(d, QTime(0, 0), Qt::UTC).addMSecs(ms);
}

void TFbParam::SetValue(const Variant &v)
{
    switch (v.VarType()) {
    case varEmpty:
    case varNull: Value = QVariant(); break;
    case varSmallint:
    case varInteger:
    case varShortInt:
    case varByte:
    case varWord:
    case varLongWord:
    case varInt64: Value = QVariant(qint64(v.AsInt64())); break;
    case varSingle:
    case varDouble: Value = v.AsDouble(); break;
    case varCurrency: Value = FbScaledToString(v.AsCurrency(), -4); break;
    case varBoolean: Value = v.AsBoolean(); break;
    case varDate: SetAsDateTimeFromDays(v.AsDateTime()); break;
    case varSQLTimeStamp: SetAsDateTimeFromDays(v.AsDateTime()); break;
    case varFMTBcd: Value = BcdToStrDot(v.AsBcd()); break;
    default: Value = v.AsString(); break;
    }
}

// --- parameters ---

TFbParam *TFbParams::FindParam(const QString &name)
{
    const QString key = name.toUpper();
    for (TFbParam &p : FItems)
        if (p.Name == key)
            return &p;
    return nullptr;
}

TFbParam &TFbParams::ByName(const QString &name)
{
    if (TFbParam *p = FindParam(name))
        return *p;
    throw EFbError(QStringLiteral("Parameter %1 not found").arg(name));
}

void TFbParams::Add(const QString &name)
{
    if (!FindParam(name))
        FItems.push_back(TFbParam{name.toUpper(), QVariant()});
}

// --- descriptor areas ---

struct TFbQuery::Sqlda {
    std::vector<char> mem;                 // the XSQLDA itself
    std::vector<std::vector<char>> data;   // one buffer per variable
    std::vector<short> ind;                // null indicators
    explicit Sqlda(int n) { Resize(n); }
    XSQLDA *Da() { return reinterpret_cast<XSQLDA *>(mem.data()); }
    void Resize(int n)
    {
        n = std::max(n, 1);
        mem.assign(XSQLDA_LENGTH(n), 0);
        Da()->version = SQLDA_VERSION1;
        Da()->sqln = static_cast<ISC_SHORT>(n);
    }
    // Points every variable at a buffer big enough for its described type.
    void Allocate()
    {
        const int n = Da()->sqld;
        data.assign(static_cast<size_t>(n), {});
        ind.assign(static_cast<size_t>(n), 0);
        for (int i = 0; i < n; ++i) {
            XSQLVAR &v = Da()->sqlvar[i];
            size_t size = static_cast<size_t>(v.sqllen) + ((v.sqltype & ~1) == SQL_VARYING ? 2 : 0);
            data[size_t(i)].assign(std::max<size_t>(size, 8), 0);
            v.sqldata = data[size_t(i)].data();
            v.sqlind = &ind[size_t(i)];
        }
    }
};

// --- reading ahead ---

// The rows of a select fetched ahead on a thread of its own, a block at a
// time, while the reader converts the rows of the block before (a fetch
// from the embedded server costs as much as the reader's work on the row).
// The thread fetches into buffers of its own, laid out as the statement's,
// and copies each row into the block; the reader copies a row back into the
// statement's buffers, where every accessor finds it as if fetched there.
// A failed fetch is raised to the reader after the rows before it.
class TFbQuery::TReadAhead {
public:
    TReadAhead(isc_stmt_handle *AStmt, const Sqlda &AShape) : FStmt(AStmt), FOwn(AShape)
    {
        FOwn.Allocate();
        for (const std::vector<char> &data : FOwn.data) {
            FOffsets.push_back(FRowBytes);
            FRowBytes += data.size() + sizeof(short);
        }
        for (TBlock &b : FBlocks)
            b.Bytes.resize(FRowBytes * kBlockRows);
        FWorker.Post([this] { Fill(FBlocks[0]); });
    }
    ~TReadAhead() { FStop = true; } // the worker, destroyed first, then ends at its next row
    TReadAhead(const TReadAhead &) = delete;
    TReadAhead &operator=(const TReadAhead &) = delete;

    // Copies the next row into ATarget's buffers; false at the end of the rows.
    bool Next(XSQLDA *ATarget)
    {
        for (;;) {
            if (FReading && FRow < FReading->Rows) {
                const char *row = FReading->Bytes.data() + size_t(FRow++) * FRowBytes;
                for (int i = 0; i < ATarget->sqld; ++i) {
                    const XSQLVAR &v = ATarget->sqlvar[i];
                    const size_t size = FOwn.data[size_t(i)].size();
                    std::memcpy(v.sqldata, row + FOffsets[size_t(i)], size);
                    std::memcpy(v.sqlind, row + FOffsets[size_t(i)] + size, sizeof(short));
                }
                return true;
            }
            if (FReading && FReading->Last) {
                if (std::exception_ptr failure = std::exchange(FReading->Failure, nullptr))
                    std::rethrow_exception(failure);
                return false;
            }
            FWorker.Wait(); // Fill raises nothing: a failure stays with its block
            TBlock &filled = FBlocks[FFilling];
            if (!filled.Last) {
                FFilling = 1 - FFilling;
                FWorker.Post([this, &next = FBlocks[FFilling]] { Fill(next); });
            }
            FReading = &filled;
            FRow = 0;
        }
    }

private:
    static constexpr int kBlockRows = 2048;
    struct TBlock {
        std::vector<char> Bytes;
        int Rows = 0;
        bool Last = false; // the rows end after this block
        std::exception_ptr Failure;
    };

    void Fill(TBlock &ABlock)
    {
        const FbClient &fb = FbClient::Get();
        ABlock.Rows = 0;
        while (ABlock.Rows < kBlockRows && !FStop) {
            ISC_STATUS_ARRAY status{};
            if (fb.dsql_fetch(status, FStmt, SQLDA_VERSION1, FOwn.Da()) == 100) {
                ABlock.Last = true;
                return;
            }
            try {
                fb.Check(status);
            } catch (...) {
                ABlock.Failure = std::current_exception();
                ABlock.Last = true;
                return;
            }
            char *row = ABlock.Bytes.data() + size_t(ABlock.Rows++) * FRowBytes;
            for (size_t i = 0; i < FOffsets.size(); ++i) {
                const std::vector<char> &data = FOwn.data[i];
                std::memcpy(row + FOffsets[i], data.data(), data.size());
                std::memcpy(row + FOffsets[i] + data.size(), &FOwn.ind[i], sizeof(short));
            }
        }
    }

    isc_stmt_handle *FStmt;
    Sqlda FOwn;                   // the thread's fetch buffers
    std::vector<size_t> FOffsets; // of each column in a row: its bytes, then its null flag
    size_t FRowBytes = 0;
    TBlock FBlocks[2];
    int FFilling = 0;             // the block with the thread
    TBlock *FReading = nullptr;   // the reader's block
    int FRow = 0;                 // the reader's next row in it
    std::atomic<bool> FStop{false};
    TWorkerThread FWorker;        // last: destroyed first, while the blocks are there
};

// --- statement ---

TFbQuery::TFbQuery() = default;
TFbQuery::TFbQuery(TFbDatabase *db, TFbTransaction *tr) : Database(db), Transaction(tr) {}

TFbQuery::~TFbQuery()
{
    try {
        FreeStatement();
    } catch (const Exception &) {
        // The attachment is gone; the server freed the statement with it.
    }
}

void TFbQuery::SetSQL(const QString &sql)
{
    FreeStatement();
    FSql = sql;
    TFbParams old = std::move(Params);
    Params.Clear();
    FMarkerNames.clear();
    if (ParamCheck) {
        FbParsedSql parsed = FbParseParams(sql);
        FServerText = parsed.Text;
        FMarkerNames = parsed.Names;
        for (const QString &name : FMarkerNames) {
            Params.Add(name);
            if (TFbParam *was = old.FindParam(name))
                Params.ByName(name).Value = was->Value;
        }
    } else {
        FServerText = sql;
    }
}

void TFbQuery::FreeStatement()
{
    StopReadAhead();
    FCursorOpen = false;
    FHasRow = false;
    FPrepared = false;
    FColumns.clear();
    FRow.clear();
    FRowRead = true;
    if (FStmt != 0) {
        ISC_STATUS_ARRAY status{};
        FbClient::Get().dsql_free_statement(status, &FStmt, DSQL_drop);
        FStmt = 0;
    }
}

bool TFbQuery::IsSelect() const
{
    return FStmtType == isc_info_sql_stmt_select || FStmtType == isc_info_sql_stmt_select_for_upd;
}

void TFbQuery::Prepare()
{
    if (FPrepared)
        return;
    if (!Database || !Database->Connected())
        throw EFbError(QStringLiteral("Database not connected"));
    if (!Transaction)
        throw EFbError(QStringLiteral("Transaction not assigned"));
    if (!Transaction->Active())
        Transaction->StartTransaction();
    const FbClient &fb = FbClient::Get();
    ISC_STATUS_ARRAY status{};
    fb.dsql_allocate_statement(status, Database->Handle(), &FStmt);
    fb.Check(status);

    FOut = std::make_unique<Sqlda>(8);
    const QByteArray text = FServerText.toUtf8();
    fb.dsql_prepare(status, Transaction->Handle(), &FStmt, 0, text.constData(),
                    static_cast<unsigned short>(Database->SQLDialect), FOut->Da());
    if (status[0] == 1 && status[1] != 0) {
        const QString message = fb.StatusText(status);
        const long code = fb.sqlcode(status);
        const long gds = static_cast<long>(status[1]);
        FreeStatement();
        throw EFbError(message, code, gds);
    }
    if (FOut->Da()->sqld > FOut->Da()->sqln) {
        FOut->Resize(FOut->Da()->sqld);
        fb.dsql_describe(status, &FStmt, SQLDA_VERSION1, FOut->Da());
        fb.Check(status);
    }
    FOut->Allocate();

    // Statement type, so that selects open a cursor and procedures return a row.
    static const char items[] = {isc_info_sql_stmt_type};
    char info[16] = {};
    fb.dsql_sql_info(status, &FStmt, sizeof items, items, sizeof info, info);
    fb.Check(status);
    FStmtType = 0;
    if (info[0] == isc_info_sql_stmt_type) {
        const short len = static_cast<short>(fb.vax_integer(info + 1, 2));
        FStmtType = static_cast<int>(fb.vax_integer(info + 3, len));
    }

    FIn = std::make_unique<Sqlda>(static_cast<int>(FMarkerNames.size()));
    fb.dsql_describe_bind(status, &FStmt, SQLDA_VERSION1, FIn->Da());
    fb.Check(status);
    if (FIn->Da()->sqld > FIn->Da()->sqln) {
        FIn->Resize(FIn->Da()->sqld);
        fb.dsql_describe_bind(status, &FStmt, SQLDA_VERSION1, FIn->Da());
        fb.Check(status);
    }

    FColumns.clear();
    for (int i = 0; i < FOut->Da()->sqld; ++i) {
        const XSQLVAR &v = FOut->Da()->sqlvar[i];
        TFbColumn c;
        c.Name = QString::fromUtf8(v.aliasname, v.aliasname_length);
        c.FieldName = QString::fromUtf8(v.sqlname, v.sqlname_length);
        c.RelationName = QString::fromUtf8(v.relname, v.relname_length);
        c.SqlType = static_cast<short>(v.sqltype & ~1);
        c.Scale = v.sqlscale;
        c.SubType = v.sqlsubtype;
        c.Length = v.sqllen;
        switch (c.SqlType) {
        case SQL_SHORT:
        case SQL_LONG:
        case SQL_INT64:
            if (c.Scale < 0) {
                c.FieldType = ftBCD;
                c.Size = -c.Scale;
                c.Precision = c.SqlType == SQL_SHORT ? 4 : c.SqlType == SQL_LONG ? 9 : 18;
            } else {
                c.FieldType = c.SqlType == SQL_SHORT ? ftSmallint : c.SqlType == SQL_LONG ? ftInteger : ftLargeint;
            }
            break;
        case SQL_FLOAT:
        case SQL_DOUBLE:
        case SQL_D_FLOAT:
            c.FieldType = ftFloat;
            break;
        case SQL_TEXT:
        case SQL_VARYING:
            c.FieldType = (c.SubType & 0xFF) == kCharsetOctets ? ftBytes : ftString;
            c.Size = v.sqllen / bytesPerChar(c.SubType & 0xFF);
            break;
        case SQL_BLOB:
            c.FieldType = c.SubType == 1 ? ftMemo : ftBlob;
            break;
        case SQL_TYPE_DATE: c.FieldType = ftDate; break;
        case SQL_TYPE_TIME: c.FieldType = ftTime; break;
        case SQL_TIMESTAMP: c.FieldType = ftDateTime; break;
        case SQL_BOOLEAN: c.FieldType = ftBoolean; break;
        default: c.FieldType = ftUnknown; break;
        }
        FColumns.push_back(c);
    }
    FRow.assign(FColumns.size(), QVariant());
    FRowRead = true;
    FLazyRows = std::none_of(FColumns.begin(), FColumns.end(), [](const TFbColumn &c) { return c.SqlType == SQL_BLOB; });
    FPrepared = true;
}

int TFbQuery::FieldIndex(const QString &name) const
{
    for (size_t i = 0; i < FColumns.size(); ++i)
        if (FColumns[i].Name.compare(name, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    return -1;
}

QVariant TFbQuery::FieldByName(const QString &name) const
{
    const int i = FieldIndex(name);
    if (i < 0)
        throw EFbError(QStringLiteral("Field %1 not found").arg(name));
    return Value(i);
}

void TFbQuery::BindInput()
{
    XSQLDA *da = FIn->Da();
    FIn->data.assign(size_t(da->sqld), {});
    FIn->ind.assign(size_t(da->sqld), 0);
    for (int i = 0; i < da->sqld; ++i) {
        XSQLVAR &v = da->sqlvar[i];
        std::vector<char> &buf = FIn->data[size_t(i)];
        short &ind = FIn->ind[size_t(i)];
        v.sqlind = &ind;
        const TFbParam *p = i < FMarkerNames.size() ? Params.FindParam(FMarkerNames[i]) : nullptr;
        if (!p || p->IsNull()) {
            buf.assign(std::max<size_t>(size_t(v.sqllen) + 2, 8), 0);
            v.sqldata = buf.data();
            v.sqltype |= 1;
            ind = -1;
            continue;
        }
        const QVariant &val = p->Value;
        auto put = [&](short type, const void *src, size_t len, short scale = 0) {
            buf.assign(std::max<size_t>(len, 1), 0);
            if (len)
                std::memcpy(buf.data(), src, len);
            v.sqltype = static_cast<ISC_SHORT>(type | 1);
            v.sqllen = static_cast<ISC_SHORT>(len);
            v.sqlscale = scale;
            v.sqldata = buf.data();
            ind = 0;
        };
        switch (val.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::ULongLong: {
            const ISC_INT64 x = val.toLongLong();
            put(SQL_INT64, &x, sizeof x);
            v.sqlsubtype = 0;
            break;
        }
        case QMetaType::Double:
        case QMetaType::Float: {
            const double x = val.toDouble();
            put(SQL_DOUBLE, &x, sizeof x);
            v.sqlsubtype = 0;
            break;
        }
        case QMetaType::Bool: {
            const char x = val.toBool() ? 1 : 0;
            put(SQL_BOOLEAN, &x, 1);
            v.sqlsubtype = 0;
            break;
        }
        case QMetaType::QDate: {
            const ISC_DATE x = toIscDate(val.toDate());
            put(SQL_TYPE_DATE, &x, sizeof x);
            v.sqlsubtype = 0;
            break;
        }
        case QMetaType::QTime: {
            const ISC_TIME x = toIscTime(val.toTime());
            put(SQL_TYPE_TIME, &x, sizeof x);
            v.sqlsubtype = 0;
            break;
        }
        case QMetaType::QDateTime: {
            const QDateTime dt = val.toDateTime();
            ISC_TIMESTAMP x{toIscDate(dt.date()), toIscTime(dt.time())};
            put(SQL_TIMESTAMP, &x, sizeof x);
            v.sqlsubtype = 0;
            break;
        }
        case QMetaType::QByteArray: {
            const QByteArray b = val.toByteArray();
            if (b.size() > 32767)
                throw EFbError(QStringLiteral("Parameter %1 is too long").arg(p->Name));
            put(SQL_TEXT, b.constData(), size_t(b.size()));
            v.sqlsubtype = kCharsetOctets;
            break;
        }
        default: {
            // The program writes dates day first ("13/01/2024"), which the
            // server would read month first: such a text for a date goes as
            // the date it means.
            const short target = static_cast<short>(v.sqltype & ~1);
            if (target == SQL_TYPE_DATE || target == SQL_TIMESTAMP) {
                static const QRegularExpression dayFirst(QStringLiteral("^\\s*(\\d{1,2})/(\\d{1,2})/(\\d{4})\\s*$"));
                const auto m = dayFirst.match(val.toString());
                const QDate d = m.hasMatch() ? QDate(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt()) : QDate();
                if (d.isValid()) {
                    const ISC_DATE x = toIscDate(d);
                    put(SQL_TYPE_DATE, &x, sizeof x);
                    v.sqlsubtype = 0;
                    break;
                }
            }
            // Texts go as texts of the connection's character set; the server
            // converts them to the target's type and character set. A text too
            // long for that goes into a text blob of its own.
            const QByteArray b = val.toString().toUtf8();
            if (b.size() > 32767) {
                if ((v.sqltype & ~1) != SQL_BLOB)
                    throw EFbError(QStringLiteral("Parameter %1 is too long").arg(p->Name));
                const ISC_QUAD id = CreateTextBlob(b);
                put(SQL_BLOB, &id, sizeof id);
                v.sqlsubtype = 1;
                break;
            }
            put(SQL_TEXT, b.constData(), size_t(b.size()));
            v.sqlsubtype = kCharsetUtf8;
            break;
        }
        }
    }
}

ISC_QUAD TFbQuery::CreateTextBlob(const QByteArray &utf8)
{
    const FbClient &fb = FbClient::Get();
    // A text blob in the connection's character set; the server converts it
    // to the column's character set when it is stored.
    static const char bpb[] = {isc_bpb_version1,
                               isc_bpb_source_type, 1, 1, isc_bpb_source_interp, 1, kCharsetUtf8,
                               isc_bpb_target_type, 1, 1, isc_bpb_target_interp, 1, kCharsetUtf8};
    ISC_STATUS_ARRAY status{};
    isc_blob_handle blob = 0;
    ISC_QUAD id{};
    fb.create_blob2(status, Database->Handle(), Transaction->Handle(), &blob, &id, sizeof bpb, bpb);
    fb.Check(status);
    for (qsizetype at = 0; at < utf8.size(); at += 32768) {
        const qsizetype n = std::min<qsizetype>(32768, utf8.size() - at);
        fb.put_segment(status, &blob, static_cast<unsigned short>(n), utf8.constData() + at);
        if (status[0] == 1 && status[1] != 0) {
            const QString message = fb.StatusText(status);
            ISC_STATUS_ARRAY ignored{};
            fb.close_blob(ignored, &blob);
            throw EFbError(message);
        }
    }
    fb.close_blob(status, &blob);
    fb.Check(status);
    return id;
}

void TFbQuery::ExecQuery()
{
    Prepare();
    Close();
    if (!Transaction->Active())
        Transaction->StartTransaction();
    BindInput();
    const FbClient &fb = FbClient::Get();
    ISC_STATUS_ARRAY status{};
    if (FStmtType == isc_info_sql_stmt_exec_procedure && FOut->Da()->sqld > 0) {
        fb.dsql_execute2(status, Transaction->Handle(), &FStmt, SQLDA_VERSION1, FIn->Da(), FOut->Da());
        fb.Check(status);
        ReadRow();
        FHasRow = true;
        return;
    }
    fb.dsql_execute(status, Transaction->Handle(), &FStmt, SQLDA_VERSION1, FIn->Da());
    fb.Check(status);
    FCursorOpen = IsSelect();
}

void TFbQuery::StopReadAhead()
{
    FReadAhead.reset();
    FRowsFetched = 0;
}

bool TFbQuery::Next()
{
    if (!FCursorOpen) {
        FHasRow = false;
        return false;
    }
    // A select of many rows without blobs (whose reading would share the
    // connection with the fetches) goes on reading ahead.
    constexpr int kReadAheadAfter = 4096;
    if (!FReadAhead && FLazyRows && IsSelect() && ++FRowsFetched > kReadAheadAfter)
        FReadAhead = std::make_unique<TReadAhead>(&FStmt, *FOut);
    if (FReadAhead) {
        bool more = false;
        try {
            more = FReadAhead->Next(FOut->Da());
        } catch (...) {
            StopReadAhead();
            throw;
        }
        if (more) {
            FRowRead = false;
            FHasRow = true;
            return true;
        }
        StopReadAhead(); // at the end, as a fetch of its own would be
        if (!FRowRead)
            ReadRow();
        FHasRow = false;
        return false;
    }
    const FbClient &fb = FbClient::Get();
    ISC_STATUS_ARRAY status{};
    const ISC_STATUS rc = fb.dsql_fetch(status, &FStmt, SQLDA_VERSION1, FOut->Da());
    if (rc == 100) {
        // The buffers still hold the last row: its values stay readable.
        if (!FRowRead)
            ReadRow();
        FHasRow = false;
        return false;
    }
    fb.Check(status);
    if (FLazyRows)
        FRowRead = false;
    else
        ReadRow();
    FHasRow = true;
    return true;
}

void TFbQuery::Close()
{
    StopReadAhead();
    FHasRow = false;
    if (FCursorOpen) {
        FCursorOpen = false;
        // The end of the transaction may have closed the cursor already; what
        // the server says about closing it again does not matter.
        ISC_STATUS_ARRAY status{};
        FbClient::Get().dsql_free_statement(status, &FStmt, DSQL_close);
    }
}

bool TFbQuery::RawIsNull(int i) const
{
    const XSQLVAR &v = FOut->Da()->sqlvar[i];
    return (v.sqltype & 1) && *v.sqlind == -1;
}

const char *TFbQuery::RawData(int i) const
{
    return FOut->Da()->sqlvar[i].sqldata;
}

void TFbQuery::ReadRow() const
{
    FRowRead = true;
    const FbClient &fb = FbClient::Get();
    XSQLDA *da = FOut->Da();
    for (int i = 0; i < da->sqld; ++i) {
        const XSQLVAR &v = da->sqlvar[i];
        QVariant &out = FRow[size_t(i)];
        if ((v.sqltype & 1) && *v.sqlind == -1) {
            out = QVariant();
            continue;
        }
        const char *p = v.sqldata;
        const TFbColumn &c = FColumns[size_t(i)];
        switch (c.SqlType) {
        case SQL_SHORT: {
            ISC_SHORT x;
            std::memcpy(&x, p, sizeof x);
            out = c.Scale < 0 ? QVariant(qint64(x)) : QVariant(int(x));
            break;
        }
        case SQL_LONG: {
            ISC_LONG x;
            std::memcpy(&x, p, sizeof x);
            out = c.Scale < 0 ? QVariant(qint64(x)) : QVariant(int(x));
            break;
        }
        case SQL_INT64: {
            ISC_INT64 x;
            std::memcpy(&x, p, sizeof x);
            out = QVariant(qint64(x));
            break;
        }
        case SQL_FLOAT: {
            float x;
            std::memcpy(&x, p, sizeof x);
            out = double(x);
            break;
        }
        case SQL_DOUBLE:
        case SQL_D_FLOAT: {
            double x;
            std::memcpy(&x, p, sizeof x);
            out = x;
            break;
        }
        case SQL_TEXT:
            if ((c.SubType & 0xFF) == kCharsetOctets) {
                out = QByteArray(p, v.sqllen);
            } else {
                // CHAR columns come padded with blanks; the value is the text without them.
                int len = v.sqllen;
                while (len > 0 && p[len - 1] == ' ')
                    --len;
                out = decodeText(p, len, c.SubType & 0xFF);
            }
            break;
        case SQL_VARYING: {
            unsigned short len;
            std::memcpy(&len, p, sizeof len);
            if ((c.SubType & 0xFF) == kCharsetOctets)
                out = QByteArray(p + 2, len);
            else
                out = decodeText(p + 2, len, c.SubType & 0xFF);
            break;
        }
        case SQL_TYPE_DATE: {
            ISC_DATE x;
            std::memcpy(&x, p, sizeof x);
            out = fromIscDate(x);
            break;
        }
        case SQL_TYPE_TIME: {
            ISC_TIME x;
            std::memcpy(&x, p, sizeof x);
            out = fromIscTime(x);
            break;
        }
        case SQL_TIMESTAMP: {
            ISC_TIMESTAMP x;
            std::memcpy(&x, p, sizeof x);
            out = QDateTime(fromIscDate(x.timestamp_date), fromIscTime(x.timestamp_time), Qt::UTC);
            break;
        }
        case SQL_BOOLEAN:
            out = *p != 0;
            break;
        case SQL_BLOB: {
            ISC_QUAD id;
            std::memcpy(&id, p, sizeof id);
            ISC_STATUS_ARRAY status{};
            isc_blob_handle blob = 0;
            fb.open_blob2(status, Database->Handle(), Transaction->Handle(), &blob, &id, 0, nullptr);
            fb.Check(status);
            QByteArray bytes;
            char seg[16384];
            for (;;) {
                unsigned short got = 0;
                const ISC_STATUS rc = fb.get_segment(status, &blob, &got, sizeof seg, seg);
                if (rc == isc_segstr_eof)
                    break;
                if (rc != 0 && rc != isc_segment) {
                    ISC_STATUS_ARRAY ignored{};
                    const QString message = fb.StatusText(status);
                    fb.close_blob(ignored, &blob);
                    throw EFbError(message);
                }
                bytes.append(seg, got);
            }
            fb.close_blob(status, &blob);
            fb.Check(status);
            if (c.SubType == 1)
                out = QString::fromUtf8(bytes);
            else
                out = bytes;
            break;
        }
        default:
            out = QVariant();
            break;
        }
    }
}
