#pragma once

#include <QString>
#include <QStringList>

class TFbDatabase;
class TFbTransaction;

// Runs a script of statements as isql reads it: statements end with the
// terminator (";" until "SET TERM" changes it), comments are skipped,
// COMMIT and ROLLBACK act on the script's transaction, and each DDL statement
// is committed at once so that the next statements see its objects.
class TFbScript {
public:
    TFbDatabase *Database = nullptr;       // not owned
    TFbTransaction *Transaction = nullptr; // not owned
    QString Script;

    void ExecuteScript();

    // The statements of a script text, without terminators, SET TERM and
    // SET SQL DIALECT lines (exposed for tests).
    static QStringList SplitStatements(const QString &script);
};
