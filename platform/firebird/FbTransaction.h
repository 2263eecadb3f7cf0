#pragma once

#include "platform/firebird/FbClient.h"

#include <vector>

class TFbDatabase;
class TFbQuery;

// A transaction on one database; a database may have several at once.
// Read committed with record versions, waiting on locks, like the ERP's own.
class TFbTransaction {
public:
    TFbTransaction() = default;
    explicit TFbTransaction(TFbDatabase *db) : Database(db) {}
    ~TFbTransaction();
    TFbTransaction(const TFbTransaction &) = delete;
    TFbTransaction &operator=(const TFbTransaction &) = delete;

    TFbDatabase *Database = nullptr; // not owned
    // A read-only transaction refuses every change, also one made by a
    // procedure that a select calls; taken at the next start.
    bool ReadOnly = false;

    void StartTransaction();
    void Commit();
    void CommitRetaining();
    void Rollback(); // does nothing when not active
    bool Active() const { return FTransaction != nullptr; }
    void SetActive(bool value);

    isc_tr_handle *Handle() { return &FHandle; }
    Firebird::ITransaction *Interface() const { return FTransaction; }

private:
    friend class TFbQuery;
    void Forget();
    // Ends the cursors still open in this transaction, before it ends.
    void EndCursors();
    isc_tr_handle FHandle = 0; // the transaction's handle, for the calls that take one
    Firebird::ITransaction *FTransaction = nullptr;
    std::vector<TFbQuery *> FCursors; // queries with a cursor open in it, not owned
};
