#pragma once

#include "platform/data/FieldType.h"
#include "platform/firebird/FbClient.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVariant>

#include <memory>
#include <vector>

class Variant;
class TFbDatabase;
class TFbTransaction;

// A value as the server sent it, kept to be sent back whole: a time or a
// time stamp to the 1/10,000 of a second the server keeps (QTime holds
// milliseconds), a text in its own bytes and character set (a database of
// character set NONE holds whatever bytes its clients wrote, which no
// decoding gives back).
struct TFbServerValue {
    short SqlType = 0; // SQL_* without the nullable bit; a VARCHAR's is SQL_TEXT
    short SubType = 0; // for a text, its character set
    short Scale = 0;
    QByteArray Bytes; // the value's own bytes; a text's characters (a CHAR's without their padding)
    // The ten-thousandths of a second (0 to 9999) of a time or a time stamp.
    int TimeFraction() const;
    // A text of character set NONE: bytes that no character set reads.
    bool InCharsetNone() const;
};
Q_DECLARE_METATYPE(TFbServerValue)

// One named parameter of a statement. Value is a QVariant: an invalid one is
// NULL; QDate, QTime and QDateTime are sent as dates, times and time stamps;
// texts, integers and doubles as themselves (the server converts to the
// column's type), except that a "dd/MM/yyyy" text for a date goes as that
// date, never as text the server would read month first; a TFbServerValue
// as the server sent it.
class TFbParam {
public:
    QString Name; // upper-cased
    QVariant Value;
    // The type the server takes the parameter as, written as a CAST writes
    // it ("DATE", "NUMERIC(18,2)"); empty: the type it infers from what the
    // marker meets. A typed parameter may stand where nothing gives it one
    // (SELECT :X, :X * 2); see SqlRewriteParams. A new text starts untyped;
    // a change of type prepares the text again when it next runs.
    QString ServerType;

    bool IsNull() const { return !Value.isValid() || Value.isNull(); }
    void Clear() { Value = QVariant(); }
    void SetAsString(const QString &v) { Value = v; }
    void SetAsInteger(int v) { Value = v; }
    void SetAsInt64(qint64 v) { Value = v; }
    void SetAsFloat(double v) { Value = v; }
    void SetAsDate(const QDate &v) { Value = v; }
    void SetAsTime(const QTime &v) { Value = v; }
    void SetAsDateTime(const QDateTime &v) { Value = v; }
    // From the platform's day count (days since 1899-12-30, fraction = time of day).
    void SetAsDateFromDays(double days);
    void SetAsDateTimeFromDays(double days);
    // From the platform's variant: dates go as time stamps (the server keeps
    // the date part for a DATE), BCD as exact text, Null and Empty as NULL.
    void SetValue(const Variant &v);
};

// The parameters of a statement, found by name without regard to case.
class TFbParams {
public:
    int Count() const { return static_cast<int>(FItems.size()); }
    TFbParam &Param(int i) { return FItems[static_cast<size_t>(i)]; }
    const TFbParam &Param(int i) const { return FItems[static_cast<size_t>(i)]; }
    TFbParam *FindParam(const QString &name);
    const TFbParam *FindParam(const QString &name) const;
    TFbParam &ByName(const QString &name); // raises EFbError when missing
    void Clear() { FItems.clear(); }
    void Add(const QString &name);
private:
    std::vector<TFbParam> FItems;
};

// How one result column is typed.
struct TFbColumn {
    QString Name;          // the alias as the server reports it
    QString RelationName;
    QString FieldName;     // the underlying column, when there is one
    short SqlType = 0;     // SQL_* without the nullable bit
    short Scale = 0;       // negative for NUMERIC/DECIMAL
    short SubType = 0;     // blob sub-type, or character set for texts
    int Length = 0;        // bytes on the wire
    TFieldType FieldType = ftUnknown;
    int Size = 0;          // characters for texts, decimals for BCD, else 0
    int Precision = 0;     // digits for BCD
};

// A statement with ":NAME" parameters on one transaction. A select is read
// row by row with Next(); other statements run at ExecQuery().
class TFbQuery {
public:
    TFbQuery();
    TFbQuery(TFbDatabase *db, TFbTransaction *tr);
    ~TFbQuery();
    TFbQuery(const TFbQuery &) = delete;
    TFbQuery &operator=(const TFbQuery &) = delete;

    TFbDatabase *Database = nullptr;       // not owned
    TFbTransaction *Transaction = nullptr; // not owned
    // When false the text is sent as it stands (procedure bodies use ":var").
    bool ParamCheck = true;

    // Sets the text; the parameters are found at once, and values already set
    // for names that remain are kept (their types are not: see ServerType).
    void SetSQL(const QString &sql);
    const QString &SQL() const { return FSql; }
    TFbParams Params;

    void Prepare();
    bool Prepared() const { return FPrepared; }
    void ExecQuery();          // runs; a select is then positioned before its first row
    bool Next();               // the next row of a select; false at the end
    void Close();              // releases the cursor (the statement stays prepared)
    bool Open() const { return FCursorOpen; }
    bool IsSelect() const;
    bool HasRow() const { return FHasRow; }

    int FieldCount() const { return static_cast<int>(FColumns.size()); }
    const TFbColumn &Column(int i) const { return FColumns[static_cast<size_t>(i)]; }
    int FieldIndex(const QString &name) const; // -1 when missing
    // The current row's value: invalid QVariant for NULL; int/qint64 for
    // integers, the unscaled qint64 for NUMERIC (see Column().Scale), double,
    // QString (CHAR without its padding), QDate, QTime, QDateTime (UTC time,
    // meaning "as stored"), bool, QByteArray for binary blobs.
    QVariant Value(int i) const
    {
        if (!FRowRead)
            ReadRow();
        return FRow[static_cast<size_t>(i)];
    }
    // The current row's value as the server sent it, for readers that convert
    // it themselves: whether it is null, and its bytes in the column's SqlType
    // (SQL_VARYING: a 2-byte length, then the characters).
    bool RawIsNull(int i) const;
    const char *RawData(int i) const;
    // The current row's value as the server sent it, to be sent back whole
    // (TFbServerValue); an invalid QVariant for NULL.
    QVariant ServerValue(int i) const;
    // After ExecQuery() of an EXECUTE PROCEDURE with outputs, the current row
    // holds them (HasRow() is true) without any Next().
    QVariant FieldByName(const QString &name) const;

private:
    struct Sqlda;
    class TReadAhead;
    // A message of the object interface: a row's fields (or a call's
    // parameters) at the offsets its metadata gives, aligned for each.
    struct TMessage {
        std::vector<quint64> Words;
        unsigned Bytes = 0;
        void Resize(unsigned ABytes);
        // The aligned words that hold a message of ABytes.
        static size_t WordsFor(unsigned ABytes) { return ABytes / sizeof(quint64) + 1; }
        char *Data() { return reinterpret_cast<char *>(Words.data()); }
    };
    // The client library frees the cursors opened in a transaction when the
    // transaction ends, and the statements prepared on an attachment when it
    // detaches: touching either afterwards is touching freed memory (a
    // closed cursor's mutex, reused, hangs the close). So the transaction
    // ends its open cursors first (EndCursor) and the database its prepared
    // statements (DropStatement); each is listed with them meanwhile.
    friend class TFbTransaction;
    friend class TFbDatabase;
    void FreeStatement();
    // Lets the client's statement (and cursor) go; the columns and the last
    // row stay readable, and the text is prepared again when it runs next.
    void DropStatement();
    void CloseCursor();
    // Lets the client's cursor go; a select still open then refuses Next().
    void EndCursor();
    Firebird::IMessageMetadata *InputMessage(TMessage &AMessage);
    // Ends the fetching ahead of a cursor (see TReadAhead), waiting for its thread.
    void StopReadAhead();
    void BindInput();
    // The text that the parameter AIndex sends for AText: as its target holds it.
    QString ParamText(int AIndex, const QString &AText);
    // The parameters' types, in the order of Params.
    QStringList ParamTypes() const;
    // The text as the server receives it with the parameters' types.
    QString TypedServerText() const;
    // Converts the fetched row into FRow. A select without blobs converts
    // only when a value is asked for, so that readers of raw data pay nothing.
    void ReadRow() const;
    ISC_QUAD CreateTextBlob(const QByteArray &utf8);

    QString FSql;
    QStringList FMarkerNames; // one per "?" in order
    QString FServerText;      // the text with bare markers
    QString FPreparedText;    // the text the statement was prepared from
    QStringList FPreparedTypes; // the parameters' types it was prepared with

    Firebird::IStatement *FStatement = nullptr;
    TFbDatabase *FStatementDatabase = nullptr; // the statement was prepared on it
    Firebird::IResultSet *FCursor = nullptr;
    TFbTransaction *FCursorTransaction = nullptr; // the cursor was opened in it
    Firebird::IMessageMetadata *FInMeta = nullptr;  // the parameters as described
    Firebird::IMessageMetadata *FOutMeta = nullptr;
    int FStmtType = 0;
    std::unique_ptr<Sqlda> FIn;  // the parameters, bound
    std::unique_ptr<Sqlda> FOut; // the fields, over FOutMessage
    TMessage FOutMessage;        // the current row
    TMessage FFetched;           // a row fetched, before it becomes current
    std::unique_ptr<TFbStatus> FFetchStatus;
    std::vector<TFbColumn> FColumns;
    // The character set each parameter is declared in, asked of the database
    // on the first text that needs it; dropped with the statement.
    std::vector<int> FDeclaredCharsets;
    bool FDeclaredCharsetsAsked = false;
    mutable std::vector<QVariant> FRow;
    mutable bool FRowRead = true; // FRow holds the fetched row
    bool FLazyRows = false;       // no blob columns: rows are converted when asked for
    std::unique_ptr<TReadAhead> FReadAhead; // rows of a long select fetched on a thread of their own
    int FRowsFetched = 0;         // by this cursor, up to the point where it reads ahead
    bool FPrepared = false;
    bool FCursorOpen = false;
    bool FHasRow = false;
};

// NUMERIC text of an unscaled value: (12345, -2) -> "123.45".
QString FbScaledToString(qint64 unscaled, int scale);
double FbScaledToDouble(qint64 unscaled, int scale);
// The packed decimal of a NUMERIC value (scale below 0), as StrToBcd reads its text.
struct TBcd;
TBcd FbScaledToBcd(qint64 unscaled, int scale);
