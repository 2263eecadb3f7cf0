#pragma once

#include "platform/firebird/FbQuery.h"

// Runs an executable stored procedure by name: its inputs become parameters
// of the same names, and its outputs are read by name after ExecProc().
class TFbStoredProc {
public:
    TFbStoredProc() = default;
    TFbStoredProc(TFbDatabase *db, TFbTransaction *tr) : Database(db), Transaction(tr) {}

    TFbDatabase *Database = nullptr;       // not owned
    TFbTransaction *Transaction = nullptr; // not owned
    QString StoredProcName;

    // Reads the procedure's input names from the database and sets up Params().
    void Prepare();
    TFbParams &Params();
    void ExecProc();
    QVariant FieldByName(const QString &name) const { return FQuery.FieldByName(name); }
    const TFbQuery &Query() const { return FQuery; }

private:
    TFbQuery FQuery;
    QString FPreparedFor; // the procedure the statement was built for
};
