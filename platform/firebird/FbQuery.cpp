#include "platform/firebird/FbQuery.h"

#include "platform/firebird/FbDatabase.h"
#include "platform/firebird/FbSqlParams.h"
#include "platform/firebird/FbTransaction.h"
#include "platform/rtl/Bcd.h"
#include "platform/rtl/Cp1252.h"
#include "platform/rtl/SqlTimeStamp.h"
#include "platform/rtl/Variant.h"
#include "platform/sql/SqlParams.h"

#include <QRegularExpression>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstddef>
#include <cstring>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>

// --- values ---

namespace {

constexpr int kCharsetNone = 0;
constexpr int kCharsetOctets = 1;
constexpr int kCharsetUnicodeFss = 3;
constexpr int kCharsetUtf8 = 4;
constexpr int kCharsetIso8859_1 = 21;
const QDate kIscEpoch(1858, 11, 17); // day 0 of ISC_DATE
const QDate kDayZero(1899, 12, 30);  // day 0 of the platform's date count

ISC_DATE toIscDate(const QDate &d) { return static_cast<ISC_DATE>(kIscEpoch.daysTo(d)); }
ISC_TIME toIscTime(const QTime &t) { return static_cast<ISC_TIME>(t.msecsSinceStartOfDay()) * 10; }
QDate fromIscDate(ISC_DATE d) { return kIscEpoch.addDays(d); }
QTime fromIscTime(ISC_TIME t) { return QTime::fromMSecsSinceStartOfDay(static_cast<int>(t / 10)); }

// Windows clients that connect with character set NONE leave Windows-1252
// bytes in the ERP's ISO8859_1 columns; the server hands their quotes, dashes
// and euro signs on as the C1 controls of the same values. Such text is read as
// Windows-1252, which holds Latin-1.
QString windows1252Controls(QString s)
{
    for (QChar &c : s)
        if (c.unicode() >= 0x80 && c.unicode() <= 0x9F)
            c = Cp1252ToChar(uchar(c.unicode()));
    return s;
}

// Whether the text holds a character that Windows-1252 keeps at 0x80-0x9F,
// where Latin-1 has its C1 controls (the euro sign, the typographic quotes
// and dashes...).
bool hasWindows1252Own(const QString &s)
{
    return std::any_of(s.begin(), s.end(), [](QChar c) {
        bool ok = false;
        return c.unicode() > 0xFF && CharToCp1252(c.unicode(), &ok) >= 0x80 && ok;
    });
}

// The inverse of windows1252Controls: those characters as the C1 controls of
// their Windows-1252 bytes, which is how an ISO8859_1 column holds them.
QString latin1Controls(QString s)
{
    for (QChar &c : s) {
        bool ok = false;
        const uchar byte = c.unicode() > 0xFF ? CharToCp1252(c.unicode(), &ok) : 0;
        if (ok && byte >= 0x80 && byte <= 0x9F)
            c = QChar(byte);
    }
    return s;
}

QString decodeText(const char *p, int len, int charset)
{
    QByteArray bytes(p, len);
    if (charset == kCharsetNone) {
        QString s = QString::fromUtf8(bytes);
        if (s.contains(QChar::ReplacementCharacter))
            return Cp1252ToUnicode(bytes);
        return windows1252Controls(s);
    }
    return windows1252Controls(QString::fromUtf8(bytes));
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
    return const_cast<TFbParam *>(std::as_const(*this).FindParam(name));
}

const TFbParam *TFbParams::FindParam(const QString &name) const
{
    const QString key = name.toUpper();
    for (const TFbParam &p : FItems)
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
    std::vector<std::vector<char>> data;   // one buffer per variable (parameters)
    std::vector<short> ind;                // null indicators (parameters)
    explicit Sqlda(int n) { Resize(n); }
    XSQLDA *Da() { return reinterpret_cast<XSQLDA *>(mem.data()); }
    void Resize(int n)
    {
        n = std::max(n, 1);
        mem.assign(XSQLDA_LENGTH(n), 0);
        Da()->version = SQLDA_VERSION1;
        Da()->sqln = static_cast<ISC_SHORT>(n);
    }
    // Describes the fields of AMeta, as a describe call fills the area: a
    // text's character set stands in its sub-type. With AMessage, each
    // variable points at its place in that message (its null flag too).
    void Describe(Firebird::IMessageMetadata *AMeta, char *AMessage = nullptr)
    {
        TFbStatus st;
        const int n = int(AMeta->getCount(&st));
        st.Check();
        Resize(n);
        Da()->sqld = static_cast<ISC_SHORT>(n);
        for (int i = 0; i < n; ++i) {
            XSQLVAR &v = Da()->sqlvar[i];
            const unsigned type = AMeta->getType(&st, unsigned(i));
            const bool text = type == SQL_TEXT || type == SQL_VARYING;
            v.sqltype = static_cast<ISC_SHORT>(type | (AMeta->isNullable(&st, unsigned(i)) ? 1 : 0));
            v.sqlsubtype = static_cast<ISC_SHORT>(text ? int(AMeta->getCharSet(&st, unsigned(i)))
                                                       : AMeta->getSubType(&st, unsigned(i)));
            v.sqllen = static_cast<ISC_SHORT>(AMeta->getLength(&st, unsigned(i)));
            v.sqlscale = static_cast<ISC_SHORT>(AMeta->getScale(&st, unsigned(i)));
            if (AMessage) {
                v.sqldata = AMessage + AMeta->getOffset(&st, unsigned(i));
                v.sqlind = reinterpret_cast<short *>(AMessage + AMeta->getNullOffset(&st, unsigned(i)));
            }
            st.Check();
        }
    }
};

// A message of the object interface, aligned for every field it holds.
void TFbQuery::TMessage::Resize(unsigned ABytes)
{
    Bytes = ABytes;
    Words.resize(WordsFor(ABytes));
}

// --- reading ahead ---

// The rows of a select fetched ahead on a thread of its own into a ring of
// blocks, while the reader converts the rows of the blocks before (a fetch
// from the embedded server costs as much as the reader's work on the row).
// The ring is deep, so that the fetching thread, which sets the pace, goes
// on while the reader is held up now and then (a record column growing, a
// block handed to the dictionaries). The thread fetches each row straight
// into its block, laid out as the statement's message; the reader copies a
// row into the statement's message, where every accessor finds it as if
// fetched there. A failed fetch is raised to the reader after the rows
// before it.
class TFbQuery::TReadAhead {
public:
    TReadAhead(Firebird::IResultSet *ACursor, unsigned AMessageBytes)
        : FCursor(ACursor), FMessageBytes(AMessageBytes), FRowWords(TMessage::WordsFor(AMessageBytes)),
          FBlockRows(int(std::clamp<size_t>(kRingBytes / kBlocks / (FRowWords * sizeof(quint64)), 1, kMaxBlockRows)))
    {
        for (TBlock &b : FBlocks)
            b.Words.resize(FRowWords * size_t(FBlockRows));
        FThread = std::thread([this] { Run(); });
    }
    ~TReadAhead()
    {
        {
            std::lock_guard<std::mutex> lock(FMutex);
            FStop = true; // the thread ends at its next row
        }
        FFreed.notify_one();
        FThread.join();
    }
    TReadAhead(const TReadAhead &) = delete;
    TReadAhead &operator=(const TReadAhead &) = delete;

    // Copies the next row into the message ATarget; false at the end of the rows.
    bool Next(char *ATarget)
    {
        for (;;) {
            if (FReading && FRow < FReading->Rows) {
                std::memcpy(ATarget, FReading->Words.data() + size_t(FRow++) * FRowWords, FMessageBytes);
                return true;
            }
            if (FReading && FReading->Last) {
                if (std::exception_ptr failure = std::exchange(FReading->Failure, nullptr))
                    std::rethrow_exception(failure);
                return false;
            }
            std::unique_lock<std::mutex> lock(FMutex);
            if (FReading) {
                FReading = nullptr;
                ++FDone;
                FFreed.notify_one();
            }
            FFilledOne.wait(lock, [this] { return FFilled > FDone; });
            FReading = &FBlocks[FDone % kBlocks];
            FRow = 0;
        }
    }

private:
    static constexpr size_t kBlocks = 16;
    static constexpr size_t kMaxBlockRows = 2048;
    static constexpr size_t kRingBytes = size_t(8) << 20; // wide rows get shorter blocks
    struct TBlock {
        std::vector<quint64> Words; // the rows' messages, each aligned as the statement's
        int Rows = 0;
        bool Last = false; // the rows end after this block
        std::exception_ptr Failure;
    };

    // Fills the ring's blocks in turn, each once the reader is done with it.
    void Run()
    {
        for (size_t n = 0;; ++n) {
            {
                std::unique_lock<std::mutex> lock(FMutex);
                FFreed.wait(lock, [this, n] { return FStop || n - FDone < kBlocks; });
                if (FStop)
                    return;
            }
            TBlock &block = FBlocks[n % kBlocks];
            Fill(block);
            {
                std::lock_guard<std::mutex> lock(FMutex);
                FFilled = n + 1;
            }
            FFilledOne.notify_one();
            if (block.Last)
                return;
        }
    }

    // Fetches rows straight into the block; raises nothing (a failure stays with the block).
    void Fill(TBlock &ABlock)
    {
        ABlock.Rows = 0;
        try {
            TFbStatus st;
            while (ABlock.Rows < FBlockRows && !FStop) {
                st.Clear();
                const int rc = FCursor->fetchNext(&st, ABlock.Words.data() + size_t(ABlock.Rows) * FRowWords);
                st.Check();
                if (rc == Firebird::IStatus::RESULT_NO_DATA) {
                    ABlock.Last = true;
                    return;
                }
                ++ABlock.Rows;
            }
        } catch (...) {
            ABlock.Failure = std::current_exception();
            ABlock.Last = true;
        }
    }

    Firebird::IResultSet *FCursor; // not owned
    unsigned FMessageBytes;
    size_t FRowWords; // a row's room in a block
    int FBlockRows;
    TBlock FBlocks[kBlocks];
    std::mutex FMutex;
    std::condition_variable FFreed;     // the reader is done with a block
    std::condition_variable FFilledOne; // the thread filled a block
    size_t FFilled = 0;                 // blocks filled, under FMutex
    size_t FDone = 0;                   // blocks read through, under FMutex
    std::atomic<bool> FStop{false};
    TBlock *FReading = nullptr; // the reader's block
    int FRow = 0;               // the reader's next row in it
    std::thread FThread;        // last: started once the rest is there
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
    DropStatement();
    FHasRow = false;
    FColumns.clear();
    FRow.clear();
    FRowRead = true;
}

void TFbQuery::DropStatement()
{
    CloseCursor();
    FPrepared = false;
    FDeclaredCharsets.clear();
    FDeclaredCharsetsAsked = false;
    for (Firebird::IMessageMetadata **meta : {&FOutMeta, &FInMeta})
        if (*meta) {
            (*meta)->release();
            *meta = nullptr;
        }
    if (FStatement) {
        TFbStatus st;
        FbEnd(FStatement, [](auto *AStatement, auto *AStatus) { AStatement->free(AStatus); }, st);
        FStatement = nullptr;
        std::erase(FStatementDatabase->FStatements, this);
        FStatementDatabase = nullptr;
    }
}

void TFbQuery::CloseCursor()
{
    FCursorOpen = false;
    EndCursor();
}

void TFbQuery::EndCursor()
{
    StopReadAhead();
    if (!FCursor)
        return;
    // What the server says about closing the cursor does not matter.
    TFbStatus st;
    FbEnd(FCursor, [](auto *ACursor, auto *AStatus) { ACursor->close(AStatus); }, st);
    FCursor = nullptr;
    std::erase(FCursorTransaction->FCursors, this);
    FCursorTransaction = nullptr;
}

bool TFbQuery::IsSelect() const
{
    return FStmtType == isc_info_sql_stmt_select || FStmtType == isc_info_sql_stmt_select_for_upd;
}

QStringList TFbQuery::ParamTypes() const
{
    QStringList types;
    for (int i = 0; i < Params.Count(); ++i)
        types << Params.Param(i).ServerType;
    return types;
}

QString TFbQuery::TypedServerText() const
{
    const QStringList types = ParamTypes();
    if (std::all_of(types.begin(), types.end(), [](const QString &t) { return t.isEmpty(); }))
        return FServerText;
    return SqlRewriteParams(FSql, TSqlDialect::Firebird,
                            [&](const QString &name) {
                                const TFbParam *p = Params.FindParam(name);
                                return p ? p->ServerType : QString();
                            })
        .Text;
}

void TFbQuery::Prepare()
{
    if (FPrepared) {
        if (FPreparedTypes == ParamTypes())
            return;
        DropStatement(); // typed otherwise since: the server reads another text
    }
    if (!Database || !Database->Connected())
        throw EFbError(QStringLiteral("Database not connected"));
    if (!Transaction)
        throw EFbError(QStringLiteral("Transaction not assigned"));
    if (!Transaction->Active())
        Transaction->StartTransaction();
    const FbClient &fb = FbClient::Get();
    TFbStatus st;
    FPreparedTypes = ParamTypes();
    FPreparedText = TypedServerText();
    const QByteArray text = FPreparedText.toUtf8();
    FStatement = Database->Attachment()->prepare(&st, Transaction->Interface(), 0, text.constData(),
                                                 unsigned(Database->SQLDialect),
                                                 Firebird::IStatement::PREPARE_PREFETCH_METADATA);
    if (FStatement) {
        FStatementDatabase = Database;
        Database->FStatements.push_back(this);
    }
    if (st.Failed()) {
        const QString message = fb.StatusText(st.Errors());
        const long code = fb.sqlcode(st.Errors());
        const long gds = static_cast<long>(st.Errors()[1]);
        FreeStatement();
        throw EFbError(message, code, gds);
    }
    FStmtType = int(FStatement->getType(&st));
    FOutMeta = FStatement->getOutputMetadata(&st);
    st.Check();
    FInMeta = FStatement->getInputMetadata(&st);
    st.Check();
    FOutMessage.Resize(FOutMeta->getMessageLength(&st));
    st.Check();
    FOut = std::make_unique<Sqlda>(0);
    FOut->Describe(FOutMeta, FOutMessage.Data());
    FIn = std::make_unique<Sqlda>(0);
    FIn->Describe(FInMeta);

    FColumns.clear();
    for (int i = 0; i < FOut->Da()->sqld; ++i) {
        const XSQLVAR &v = FOut->Da()->sqlvar[i];
        TFbColumn c;
        c.Name = QString::fromUtf8(FOutMeta->getAlias(&st, unsigned(i)));
        c.FieldName = QString::fromUtf8(FOutMeta->getField(&st, unsigned(i)));
        c.RelationName = QString::fromUtf8(FOutMeta->getRelation(&st, unsigned(i)));
        st.Check();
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
        if (val.metaType() == QMetaType::fromType<TFbServerValue>()) {
            const TFbServerValue x = val.value<TFbServerValue>();
            if (x.Bytes.size() > 32767)
                throw EFbError(QStringLiteral("Parameter %1 is too long").arg(p->Name));
            put(x.SqlType, x.Bytes.constData(), size_t(x.Bytes.size()), x.Scale);
            v.sqlsubtype = x.SubType;
            continue;
        }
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
            // converts them to the target's type and character set (see
            // ParamText). A text too long for that goes into a text blob of
            // its own.
            const QByteArray b = ParamText(i, val.toString()).toUtf8();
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

// A text read from an ISO8859_1 column holds that column's Windows-1252 bytes
// (see windows1252Controls); sent back as it reads, its quotes, dashes and
// euro signs could not be put into the column's character set, and the text
// would not find the row it came from. For a parameter declared in ISO8859_1
// they go as the C1 controls of the same bytes, which the server stores and
// compares as those bytes. Every other text, and every other target, as it is.
QString TFbQuery::ParamText(int AIndex, const QString &AText)
{
    if (!hasWindows1252Own(AText))
        return AText;
    if (!FDeclaredCharsetsAsked) {
        FDeclaredCharsetsAsked = true;
        FDeclaredCharsets = FStatementDatabase->DeclaredParamCharsets(FPreparedText.toUtf8());
    }
    const bool latin1 =
        AIndex < int(FDeclaredCharsets.size()) && FDeclaredCharsets[size_t(AIndex)] == kCharsetIso8859_1;
    return latin1 ? latin1Controls(AText) : AText;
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

// The bound parameters (see BindInput) as a message of their own types.
Firebird::IMessageMetadata *TFbQuery::InputMessage(TMessage &AMessage)
{
    XSQLDA *da = FIn->Da();
    if (da->sqld == 0)
        return nullptr;
    const FbClient &fb = FbClient::Get();
    TFbStatus st;
    Firebird::IMetadataBuilder *builder = fb.master->getMetadataBuilder(&st, unsigned(da->sqld));
    st.Check();
    for (int i = 0; i < da->sqld; ++i) {
        const XSQLVAR &v = da->sqlvar[i];
        const unsigned type = unsigned(v.sqltype & ~1);
        builder->setType(&st, unsigned(i), type | 1);
        if (type == SQL_TEXT || type == SQL_VARYING)
            builder->setCharSet(&st, unsigned(i), unsigned(v.sqlsubtype & 0xFF));
        else
            builder->setSubType(&st, unsigned(i), v.sqlsubtype);
        builder->setLength(&st, unsigned(i), unsigned(v.sqllen));
        builder->setScale(&st, unsigned(i), v.sqlscale);
    }
    Firebird::IMessageMetadata *meta = st.Failed() ? nullptr : builder->getMetadata(&st);
    builder->release();
    st.Check();
    AMessage.Resize(meta->getMessageLength(&st));
    for (int i = 0; i < da->sqld && !st.Failed(); ++i) {
        const XSQLVAR &v = da->sqlvar[i];
        char *data = AMessage.Data() + meta->getOffset(&st, unsigned(i));
        const short flag = (v.sqltype & 1) && *v.sqlind == -1 ? short(-1) : short(0);
        std::memcpy(AMessage.Data() + meta->getNullOffset(&st, unsigned(i)), &flag, sizeof flag);
        if (flag != 0)
            continue;
        size_t size = size_t(v.sqllen);
        if ((v.sqltype & ~1) == SQL_VARYING) {
            unsigned short n;
            std::memcpy(&n, v.sqldata, sizeof n);
            size = sizeof n + n;
        }
        std::memcpy(data, v.sqldata, size);
    }
    if (st.Failed()) {
        meta->release();
        st.Check();
    }
    return meta;
}

void TFbQuery::ExecQuery()
{
    Prepare();
    Close();
    if (!Transaction->Active())
        Transaction->StartTransaction();
    BindInput();
    TMessage input;
    Firebird::IMessageMetadata *inMeta = InputMessage(input);
    struct TRelease {
        Firebird::IMessageMetadata *Meta;
        ~TRelease()
        {
            if (Meta)
                Meta->release();
        }
    } release{inMeta};
    TFbStatus st;
    Firebird::ITransaction *tr = Transaction->Interface();
    if (FStmtType == isc_info_sql_stmt_exec_procedure && FOut->Da()->sqld > 0) {
        FStatement->execute(&st, tr, inMeta, input.Data(), FOutMeta, FOutMessage.Data());
        st.Check();
        ReadRow();
        FHasRow = true;
        return;
    }
    if (IsSelect()) {
        FCursor = FStatement->openCursor(&st, tr, inMeta, input.Data(), FOutMeta, 0);
        st.Check();
        FCursorTransaction = Transaction;
        Transaction->FCursors.push_back(this);
        FCursorOpen = true;
        return;
    }
    FStatement->execute(&st, tr, inMeta, input.Data(), nullptr, nullptr);
    st.Check();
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
    if (!FCursor)
        throw EFbError(QStringLiteral("The cursor was closed with its transaction"));
    // A select of many rows without blobs (whose reading would share the
    // connection with the fetches) goes on reading ahead.
    constexpr int kReadAheadAfter = 4096;
    if (!FReadAhead && FLazyRows && IsSelect() && ++FRowsFetched > kReadAheadAfter)
        FReadAhead = std::make_unique<TReadAhead>(FCursor, FOutMessage.Bytes);
    if (FReadAhead) {
        bool more = false;
        try {
            more = FReadAhead->Next(FOutMessage.Data());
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
    // Fetched aside: at the end the statement's message still holds the last
    // row, whose values stay readable.
    if (!FFetchStatus)
        FFetchStatus = std::make_unique<TFbStatus>();
    FFetchStatus->Clear();
    if (FFetched.Bytes != FOutMessage.Bytes)
        FFetched.Resize(FOutMessage.Bytes);
    const int rc = FCursor->fetchNext(&*FFetchStatus, FFetched.Data());
    FFetchStatus->Check();
    if (rc == Firebird::IStatus::RESULT_NO_DATA) {
        if (!FRowRead)
            ReadRow();
        FHasRow = false;
        return false;
    }
    std::memcpy(FOutMessage.Data(), FFetched.Data(), FOutMessage.Bytes);
    if (FLazyRows)
        FRowRead = false;
    else
        ReadRow();
    FHasRow = true;
    return true;
}

void TFbQuery::Close()
{
    FHasRow = false;
    CloseCursor();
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

QVariant TFbQuery::ServerValue(int i) const
{
    if (RawIsNull(i))
        return {};
    const XSQLVAR &v = FOut->Da()->sqlvar[i];
    const TFbColumn &c = FColumns[size_t(i)];
    TFbServerValue value{c.SqlType, c.SubType, c.Scale, {}};
    const char *p = v.sqldata;
    if (c.SqlType == SQL_VARYING) {
        unsigned short len;
        std::memcpy(&len, p, sizeof len);
        value.SqlType = SQL_TEXT;
        value.Bytes = QByteArray(p + sizeof len, len);
    } else if (c.SqlType == SQL_TEXT) {
        int len = v.sqllen;
        if ((c.SubType & 0xFF) != kCharsetOctets)
            while (len > 0 && p[len - 1] == ' ') // a CHAR's padding
                --len;
        value.Bytes = QByteArray(p, len);
    } else if (c.SqlType == SQL_BLOB) {
        return Value(i); // an id that means nothing once the transaction ends
    } else {
        value.Bytes = QByteArray(p, v.sqllen);
    }
    return QVariant::fromValue(value);
}

bool TFbServerValue::InCharsetNone() const
{
    return (SqlType == SQL_TEXT || SqlType == SQL_VARYING) && (SubType & 0xFF) == kCharsetNone;
}

int TFbServerValue::TimeFraction() const
{
    ISC_TIME time = 0;
    if (SqlType == SQL_TYPE_TIME && Bytes.size() == sizeof(ISC_TIME))
        std::memcpy(&time, Bytes.constData(), sizeof time);
    else if (SqlType == SQL_TIMESTAMP && Bytes.size() == sizeof(ISC_TIMESTAMP))
        std::memcpy(&time, Bytes.constData() + offsetof(ISC_TIMESTAMP, timestamp_time), sizeof time);
    return int(time % 10000);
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
                out = windows1252Controls(QString::fromUtf8(bytes));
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
