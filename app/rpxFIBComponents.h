#pragma once
// The report engine's Firebird add-in: report templates read data of the database
// the current TrpxFIBComponents names through TrpxFIBQuery objects. A query runs one
// select, on an attachment and in a read-only transaction of its own, under the
// login the add-in gives; its text must pass the program's check of a select
// (installed once at start), and with no check installed no query runs.

#include "platform/firebird/FbDataSet.h"
#include "platform/firebird/FbDatabase.h"
#include "platform/firebird/FbTransaction.h"
#include "platform/report/DataSource.h"
#include "platform/report/ReportComponent.h"

#include <functional>
#include <memory>

// The database a report's queries read and the login they read it with.
struct TrpxFIBLogin {
    QString DatabaseName; // empty: no database is open to read
    QString User;         // empty: nobody may read
    QString Password;
};

class TrpxFIBComponents {
public:
    TrpxFIBComponents();
    ~TrpxFIBComponents();
    TrpxFIBComponents(const TrpxFIBComponents &) = delete;
    TrpxFIBComponents &operator=(const TrpxFIBComponents &) = delete;

    // Where and as whom the queries read: each query attaches with it while
    // it is open. Unset, no query runs.
    std::function<TrpxFIBLogin()> Login;
    // Says why the session may not read that database through a report, or
    // nothing when it may; unset, the select check alone judges a query.
    std::function<QString()> QueryRight;

    // The newest one alive, or none.
    static TrpxFIBComponents *Current();

    // Says why a query text may not run, or nothing when it is one select.
    using TSelectCheck = std::function<QString(const QString &ASql)>;
    static void SetSelectCheck(TSelectCheck ACheck);
    // Raises ERpxError when the text may not run.
    static void CheckSelect(const QString &ASql);

private:
    TrpxFIBComponents *FOldComponents; // the current one before this
};

class TrpxFIBQuery : public TrpxDialogComponent, public TrpxDataSource {
public:
    explicit TrpxFIBQuery(TComponent *AOwner = nullptr);
    ~TrpxFIBQuery() override;

    QString ClassName() const override { return QStringLiteral("TrpxFIBQuery"); }
    QString GetDescription() const override { return QStringLiteral("Consulta Firebird"); }
    void DefineProperties(TrpxPropFiler &AFiler) override;

    QString SQL() const { return FSQL; }
    // Closes the query; the text is checked when it runs.
    void SetSQL(const QString &Value);
    void Close();

    // --- rows, as the report reads them ---
    void First() override;
    void Next() override;
    bool Eof() const override;
    bool FieldValue(const QString &AField, Variant &AValue) override;

private:
    void Open();
    void Attach(const TrpxFIBLogin &ALogin);

    QString FSQL;
    std::unique_ptr<TFbDatabase> FDatabase;       // the query's own attachment, while open
    std::unique_ptr<TFbTransaction> FTransaction; // read-only, while open
    std::unique_ptr<TFbDataSet> FDataSet;         // while open
};

// Registers TrpxFIBQuery with the report engine (once per process).
void rpxRegisterFIBComponents();
