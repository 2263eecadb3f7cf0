/*
 * Attaches to, creates and detaches a Firebird database from the "name=value" lines in Params,
 * building the connection's parameter buffer by hand. Open attaches in the program's connection
 * character set and keeps both the attachment interface and the handle taken from it. Close rolls
 * back every transaction and drops every prepared statement still listed on it before it detaches.
 * A second attachment in character set NONE is opened on first need, only to describe the
 * character sets of statement parameters, and is opened again once when found gone.
 * ExecuteImmediate and DefaultCharacterSet each use a short transaction of their own, and the
 * character set is cached until Close.
 */
#include "platform/firebird/FbDatabase.h"

#include "platform/firebird/FbQuery.h"
#include "platform/firebird/FbTransaction.h"

#include <algorithm>

namespace {

// Appends one entry as tag, one length byte and the bytes, so a 5-byte user name adds 7 bytes; a
// value over 255 bytes cannot be given a length byte and raises before anything is appended.
void addDpbString(QByteArray &dpb, char tag, const QByteArray &value)
{
    if (value.size() > 255)
        throw EFbError(QStringLiteral("Connection parameter too long"));
    dpb.append(tag);
    dpb.append(static_cast<char>(value.size()));
    dpb.append(value);
}

const auto detach = [](Firebird::IAttachment *AAttachment, Firebird::CheckStatusWrapper *AStatus) {
    AAttachment->detach(AStatus);
};

} // namespace

TFbDatabase::~TFbDatabase()
{
    try {
        Close();
    } catch (const Exception &) {
        // A lost server cannot be detached cleanly; the handle is dropped either way.
    }
}

QStringList TFbDatabase::LoginParams(const QString &user, const QString &password)
{
    QStringList p{QStringLiteral("user_name=") + user, QStringLiteral("password=") + password};
    // toUpper makes the match case-insensitive, so "sysdba" also gets no role.
    if (user.toUpper() != QLatin1String("SYSDBA"))
        p << QStringLiteral("sql_role_name=USUARIO_MICROSIP");
    return p;
}

void TFbDatabase::SetLoginParams(const QString &user, const QString &password)
{
    Params = LoginParams(user, password);
}

// Every line is scanned and the last match wins, so a name listed twice takes its later value.
// Names are trimmed and compared case-insensitively; values are not trimmed. A line without '=',
// or starting with it, is skipped. A missing name gives an empty text, which Attach treats as
// absent.
QString TFbDatabase::ParamValue(const QString &name) const
{
    QString found;
    for (const QString &line : Params) {
        int eq = line.indexOf(QLatin1Char('='));
        if (eq > 0 && line.left(eq).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            found = line.mid(eq + 1);
    }
    return found;
}

Firebird::IAttachment *TFbDatabase::Attach(const char *charset) const
{
    const FbClient &fb = FbClient::Get();
    QByteArray dpb;
    dpb.append(static_cast<char>(isc_dpb_version1));
    const QString user = ParamValue(QStringLiteral("user_name"));
    const QString password = ParamValue(QStringLiteral("password"));
    const QString role = ParamValue(QStringLiteral("sql_role_name"));
    if (!user.isEmpty())
        addDpbString(dpb, isc_dpb_user_name, user.toUtf8());
    if (!password.isEmpty())
        addDpbString(dpb, isc_dpb_password, password.toUtf8());
    if (!role.isEmpty())
        addDpbString(dpb, isc_dpb_sql_role_name, role.toUtf8());
    // The character set is always sent, even when user, password and role are left out.
    addDpbString(dpb, isc_dpb_lc_ctype, QByteArray(charset));
    dpb.append(static_cast<char>(isc_dpb_sql_dialect));
    dpb.append(char(4));
    // The dialect goes as a 4-byte value, least significant byte first: dialect 3 adds the bytes
    // 3, 0, 0, 0 after the length 4.
    const quint32 dialect = static_cast<quint32>(SQLDialect);
    for (int i = 0; i < 4; ++i)
        dpb.append(static_cast<char>((dialect >> (8 * i)) & 0xFF));

    const QByteArray path = DatabaseName.toUtf8();
    TFbStatus st;
    Firebird::IProvider *provider = fb.master->getDispatcher();
    Firebird::IAttachment *attachment =
        provider->attachDatabase(&st, path.constData(), unsigned(dpb.size()), reinterpret_cast<const unsigned char *>(dpb.constData()));
    // The provider is released before the status is checked, so a failed attach raises without
    // keeping it.
    provider->release();
    st.Check();
    return attachment;
}

void TFbDatabase::Open()
{
    if (Connected())
        return;
    Firebird::IAttachment *attachment = Attach(FbConnectionCharset);
    // The handle is taken before either member is set, so if this raises nothing is recorded and
    // Connected stays false.
    const isc_db_handle h = FbHandleOf<isc_db_handle>(attachment, FbClient::Get().get_database_handle, detach);
    FAttachment = attachment;
    FHandle = h;
}

void TFbDatabase::CreateDatabase(const QString &charset, int pageSize)
{
    if (Connected())
        throw EFbError(QStringLiteral("Database already connected"));
    const FbClient &fb = FbClient::Get();
    // Doubles each single quote inside the text, so O'Hara becomes 'O''Hara'. The character set is
    // inserted unquoted.
    auto quoted = [](QString s) { return QLatin1Char('\'') + s.replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\''); };
    QString sql = QStringLiteral("CREATE DATABASE %1").arg(quoted(DatabaseName));
    const QString user = ParamValue(QStringLiteral("user_name"));
    const QString password = ParamValue(QStringLiteral("password"));
    if (!user.isEmpty())
        sql += QStringLiteral(" USER %1").arg(quoted(user));
    if (!password.isEmpty())
        sql += QStringLiteral(" PASSWORD %1").arg(quoted(password));
    sql += QStringLiteral(" PAGE_SIZE %1 DEFAULT CHARACTER SET %2").arg(pageSize).arg(charset);
    const QByteArray text = sql.toUtf8();
    ISC_STATUS_ARRAY status{};
    isc_db_handle h = 0;
    isc_tr_handle tr = 0;
    // With both handles zero, the statement creates the file and leaves h attached to it.
    fb.dsql_execute_immediate(status, &h, &tr, 0, text.constData(), static_cast<unsigned short>(SQLDialect), nullptr);
    fb.Check(status);
    // Reattach with the program's connection character set.
    fb.detach_database(status, &h);
    fb.Check(status);
    Open();
}

// Close works in a fixed order: transactions are rolled back first, then statements are dropped,
// then the describing attachment goes, then the main one is detached.
void TFbDatabase::Close()
{
    if (!Connected())
        return;
    // Copy: a rollback unregisters the transaction from this list.
    std::vector<TFbTransaction *> active = FTransactions;
    for (TFbTransaction *t : active)
        t->Rollback();
    // Copy: dropping a statement unlists its query.
    const std::vector<TFbQuery *> prepared = FStatements;
    for (TFbQuery *q : prepared)
        q->DropStatement();
    DetachDescriber();
    FDefaultCharset.clear();
    TFbStatus st;
    FbEnd(FAttachment, detach, st);
    // The members are cleared before the status is checked, so a failed detach still leaves the
    // object disconnected, and the error is raised afterwards.
    FAttachment = nullptr;
    FHandle = 0;
    st.Check();
}

void TFbDatabase::ExecuteImmediate(const QString &sql)
{
    TFbTransaction tr;
    tr.Database = this;
    tr.StartTransaction();
    // A failure in the statement or in the commit rolls the local transaction back and is raised
    // again.
    try {
        const FbClient &fb = FbClient::Get();
        const QByteArray text = sql.toUtf8();
        ISC_STATUS_ARRAY status{};
        fb.dsql_execute_immediate(status, &FHandle, tr.Handle(), 0, text.constData(),
                                  static_cast<unsigned short>(SQLDialect), nullptr);
        fb.Check(status);
        tr.Commit();
    } catch (...) {
        tr.Rollback();
        throw;
    }
}

QString TFbDatabase::DefaultCharacterSet()
{
    if (!FDefaultCharset.isEmpty())
        return FDefaultCharset;
    // The transaction is read-only and only reads, so it is rolled back rather than committed.
    TFbTransaction tr(this);
    tr.ReadOnly = true;
    TFbQuery query(this, &tr);
    query.SetSQL(QStringLiteral("SELECT RDB$CHARACTER_SET_NAME FROM RDB$DATABASE"));
    query.ExecQuery();
    const QString name = query.Next() ? query.Value(0).toString().trimmed() : QString();
    query.Close();
    tr.Rollback();
    // An empty or missing name is stored as "NONE", so the cache is never empty once asked, and
    // the query runs once until Close clears it.
    FDefaultCharset = name.isEmpty() ? QStringLiteral("NONE") : name;
    return FDefaultCharset;
}

std::vector<int> TFbDatabase::DeclaredParamCharsets(const QByteArray &sqlText)
{
    if (!Connected())
        return {};
    // The second attachment can be ended under the program (an administrator
    // clearing idle attachments, a server restart) while the first lives on:
    // one found gone is let go and opened again, once per statement.
    for (int attempt = 0; attempt < 2; ++attempt) {
        bool lost = false;
        std::vector<int> charsets = DescribeParams(sqlText, lost);
        if (!lost)
            return charsets;
        DetachDescriber();
    }
    return {};
}

// Each step runs only if the ones before it left the status clean; failures are noted in the
// status rather than raised. After a failure, a ping tells a text the server refused (the
// attachment still answers, lost stays false) from an attachment that is gone.
std::vector<int> TFbDatabase::DescribeParams(const QByteArray &sqlText, bool &lost)
{
    lost = false;
    std::vector<int> charsets;
    Firebird::ITransaction *tr = nullptr;
    Firebird::IStatement *statement = nullptr;
    TFbStatus st;
    try {
        if (!FDescriber)
            FDescriber = Attach("NONE");
        // A read-only, read-committed, no-wait transaction: it is only used to prepare the
        // statement and never waits on a lock.
        const unsigned char tpb[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed, isc_tpb_rec_version,
                                     isc_tpb_nowait};
        tr = FDescriber->startTransaction(&st, sizeof tpb, tpb);
        if (!st.Failed())
            statement = FDescriber->prepare(&st, tr, 0, sqlText.constData(), unsigned(SQLDialect),
                                            Firebird::IStatement::PREPARE_PREFETCH_INPUT_PARAMETERS);
        Firebird::IMessageMetadata *meta = st.Failed() ? nullptr : statement->getInputMetadata(&st);
        if (meta) {
            const unsigned n = meta->getCount(&st);
            for (unsigned i = 0; i < n && !st.Failed(); ++i)
                charsets.push_back(int(meta->getCharSet(&st, i)));
            meta->release();
        }
        if (st.Failed()) {
            charsets.clear();
            // A text the server cannot describe, or an attachment that is gone.
            TFbStatus alive;
            FDescriber->ping(&alive);
            lost = alive.Failed();
        }
    } catch (const EFbError &) {
        // No second attachment: the parameters go as they always went.
    }
    // Whatever befell the statement or the transaction, both are let go.
    TFbStatus ignored;
    if (statement)
        FbEnd(statement, [](auto *AStatement, auto *AStatus) { AStatement->free(AStatus); }, ignored);
    // The status is cleared between the two calls, so a failed free does not carry over into the
    // rollback.
    ignored.Clear();
    if (tr)
        FbEnd(tr, [](auto *ATransaction, auto *AStatus) { ATransaction->rollback(AStatus); }, ignored);
    return charsets;
}

void TFbDatabase::DetachDescriber()
{
    if (!FDescriber)
        return;
    TFbStatus ignored;
    FbEnd(FDescriber, detach, ignored);
    // Nulling the pointer makes the next DescribeParams attach again.
    FDescriber = nullptr;
}
