#pragma once

#include "platform/data/DataSet.h"
#include "platform/firebird/FbQuery.h"

class TFbDatabase;
class TFbTransaction;

// A select on a Firebird database as a dataset: typed fields from the
// statement's columns (SMALLINT ftSmallint, INTEGER ftInteger, BIGINT
// ftLargeint, NUMERIC/DECIMAL ftBCD, FLOAT/DOUBLE ftFloat, CHAR/VARCHAR
// ftString, text BLOB ftMemo, DATE ftDate, TIME ftTime, TIMESTAMP
// ftDateTime), read forward; First() runs the statement again, unless the
// dataset is still on the first row.
class TFbDataSet : public TDataSet {
public:
    explicit TFbDataSet(TComponent *owner = nullptr);
    ~TFbDataSet() override;

    TFbDatabase *Database() const { return FQuery.Database; }
    void SetDatabase(TFbDatabase *db) { FQuery.Database = db; }
    TFbTransaction *Transaction() const { return FQuery.Transaction; }
    void SetTransaction(TFbTransaction *tr) { FQuery.Transaction = tr; }

    // The select text with ":NAME" parameters; setting it closes the dataset.
    void SetSelectSQL(const QString &sql);
    QString SelectSQL() const { return FQuery.SQL(); }
    TFbParams &Params() { return FQuery.Params; }
    TFbParam &ParamByName(const QString &name) { return FQuery.Params.ByName(name); }

    const TFbQuery &Query() const { return FQuery; }
    // Prepares the select without running it; a text the server refuses raises.
    void Prepare() { FQuery.Prepare(); }
    bool Prepared() const { return FQuery.Prepared(); }

protected:
    void InternalOpen() override;
    void InternalClose() override;
    bool InternalFirst() override;
    bool InternalNext() override;

private:
    friend class TFbField;
    TFbQuery FQuery;
    bool FFresh = false; // executed and not yet read: First() need not run it again
    // On the first row First() read, not moved since: First() is there
    // already, and running the select again would only repeat it (a cube
    // reading the query its command just opened). FFirstHas: a row was read.
    bool FOnFirst = false;
    bool FFirstHas = false;
};
