/*
 * Splits a script into statements and runs them in order on the script's transaction.
 * SplitStatements reads the text one character at a time: it copies quoted literals whole, drops
 * comments, and cuts at the current terminator. ExecuteScript turns COMMIT and ROLLBACK into calls
 * on the transaction. It runs every other statement through a fresh TFbQuery and commits after
 * each DDL statement.
 */
#include "platform/firebird/FbScript.h"

#include "platform/firebird/FbDatabase.h"
#include "platform/firebird/FbQuery.h"
#include "platform/firebird/FbTransaction.h"

#include <QRegularExpression>


QStringList TFbScript::SplitStatements(const QString &script)
{
    QStringList out;
    QString term = QStringLiteral(";");
    QString current;
    const qsizetype n = script.size();
    qsizetype i = 0;
    // Trims the gathered text and emits it. A SET TERM line is not emitted; it changes the
    // terminator for the rest of the scan, so after "SET TERM ^" a "^" ends each statement. The
    // other SET lines matched here are dropped.
    auto flush = [&] {
        const QString stmt = current.trimmed();
        current.clear();
        if (stmt.isEmpty())
            return;
        static const QRegularExpression setTerm(QStringLiteral("^SET\\s+TERM\\s+(\\S+)\\s*$"),
                                                QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression setOther(QStringLiteral("^SET\\s+(SQL\\s+DIALECT|NAMES|AUTODDL|ECHO)\\b"),
                                                 QRegularExpression::CaseInsensitiveOption);
        const auto m = setTerm.match(stmt);
        if (m.hasMatch()) {
            term = m.captured(1);
            return;
        }
        if (setOther.match(stmt).hasMatch())
            return;
        out << stmt;
    };
    while (i < n) {
        const QChar c = script[i];
        // A literal or quoted name runs to its matching quote. A doubled quote, as in 'it''s',
        // stands for one quote and does not end it. An unclosed quote runs to the end of the text,
        // so a terminator inside quotes never splits a statement.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            qsizetype j = i + 1;
            while (j < n) {
                if (script[j] == c) {
                    if (j + 1 < n && script[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            const qsizetype end = j < n ? j + 1 : n;
            current += script.mid(i, end - i);
            i = end;
        } else if (c == QLatin1Char('-') && i + 1 < n && script[i + 1] == QLatin1Char('-')) {
            qsizetype j = script.indexOf(QLatin1Char('\n'), i);
            i = j < 0 ? n : j;
        } else if (c == QLatin1Char('/') && i + 1 < n && script[i + 1] == QLatin1Char('*')) {
            qsizetype j = script.indexOf(QLatin1String("*/"), i + 2);
            i = j < 0 ? n : j + 2;
        } else if (script.mid(i, term.size()) == term) {
            i += term.size();
            flush();
        } else {
            current += c;
            ++i;
        }
    }
    // The last statement needs no terminator.
    flush();
    return out;
}

void TFbScript::ExecuteScript()
{
    static const QRegularExpression ddl(
        QStringLiteral("^(CREATE|ALTER|DROP|RECREATE|GRANT|REVOKE|DECLARE|COMMENT)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression commit(QStringLiteral("^COMMIT(\\s+WORK)?$"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression rollback(QStringLiteral("^ROLLBACK(\\s+WORK)?$"), QRegularExpression::CaseInsensitiveOption);
    for (const QString &stmt : SplitStatements(Script)) {
        // Only the whole statement matches, in any case, so "COMMIT RETAINING" goes to the server
        // as a statement.
        if (commit.match(stmt).hasMatch()) {
            Transaction->Commit();
            continue;
        }
        if (rollback.match(stmt).hasMatch()) {
            Transaction->Rollback();
            continue;
        }
        TFbQuery q(Database, Transaction);
        // Any ":name" in the statement is sent as it stands instead of being taken for a
        // parameter.
        q.ParamCheck = false;
        q.SetSQL(stmt);
        q.ExecQuery();
        q.Close();
        // This commit also commits everything the script ran before it in the same transaction.
        if (ddl.match(stmt).hasMatch())
            Transaction->Commit();
    }
}
