#pragma once

#include "platform/data/DataSet.h"
#include "platform/sqlserver/MsDriver.h"

#include <QDate>
#include <QDateTime>
#include <QStringList>

class TMSConnection;

// One named parameter of a SQL Server statement. An invalid Value is NULL.
class TMsParam {
public:
    QString Name; // upper-cased
    QVariant Value;

    bool IsNull() const { return !Value.isValid() || Value.isNull(); }
    void Clear() { Value = QVariant(); }
    void SetAsString(const QString &v) { Value = v; }
    void SetAsInteger(int v) { Value = qint64(v); }
    void SetAsFloat(double v) { Value = v; }
    void SetAsDate(const QDate &v) { Value = v; }
    void SetAsDateTime(const QDateTime &v) { Value = v; }
};

// The parameters of a statement, found by name without regard to case.
class TMsParams {
public:
    int Count() const { return int(FItems.size()); }
    TMsParam &Param(int i) { return FItems[size_t(i)]; }
    TMsParam *FindParam(const QString &name);
    TMsParam &ByName(const QString &name); // raises EMsError when missing
    // Keeps the values of the names that stay.
    void SetNames(const QStringList &names);

private:
    std::vector<TMsParam> FItems;
};

// A select with ":NAME" parameters on a SQL Server connection, as a dataset.
// Its rows are read when it opens and held until it closes.
class TMSQuery : public TDataSet {
public:
    explicit TMSQuery(TComponent *owner = nullptr);
    ~TMSQuery() override;

    TMSConnection *Connection = nullptr; // not owned
    // Reads inside a transaction that is always rolled back once the rows are
    // in (SET XACT_ABORT ON, BEGIN TRANSACTION ... ROLLBACK): whatever the
    // statement changes is undone, also when it fails half-way.
    bool ReadOnly = false;

    // Setting the text closes the query.
    void SetSQL(const QString &sql);
    const QString &SQL() const { return FSql; }
    TMsParams Params;
    TMsParam &ParamByName(const QString &name) { return Params.ByName(name); }

    // The row under the cursor, for the query's fields.
    const std::vector<QVariant> *CurrentRow() const;

protected:
    void InternalOpen() override;
    void InternalClose() override;
    bool InternalFirst() override;
    bool InternalNext() override;
    int InternalRecordCount() const override { return int(FResult.Rows.size()); }

private:
    QString FSql;
    QString FServerText; // the text with "@NAME" markers
    TMsResult FResult;
    int FCursor = -1;
};
