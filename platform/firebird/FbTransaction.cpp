/*
 * Starts and ends one client transaction on a connected database. It keeps the database's list of
 * live transactions and its own list of queries with open cursors. Commit and Rollback first end
 * the cursors open in the transaction, then end the transaction, and then unlist it through
 * Forget. CommitRetaining keeps both the transaction and its cursors.
 */
#include "platform/firebird/FbTransaction.h"

#include "platform/firebird/FbDatabase.h"
#include "platform/firebird/FbQuery.h"

namespace {

// The same rollback is handed to FbHandleOf when starting and to FbEnd when rolling back.
const auto rollback = [](Firebird::ITransaction *ATransaction, Firebird::CheckStatusWrapper *AStatus) {
    ATransaction->rollback(AStatus);
};

} // namespace

TFbTransaction::~TFbTransaction()
{
    try {
        // Anything left uncommitted is rolled back. An exception is caught here because it may not
        // leave a destructor.
        Rollback();
    } catch (const Exception &) {
        // The attachment is gone; nothing more can be undone.
    }
}

void TFbTransaction::SetActive(bool value)
{
    // Deactivating commits; it does not roll back.
    if (value && !Active())
        StartTransaction();
    else if (!value && Active())
        Commit();
}

void TFbTransaction::StartTransaction()
{
    if (!Database || !Database->Connected())
        throw EFbError(QStringLiteral("Database not connected"));
    if (Active())
        throw EFbError(QStringLiteral("Transaction is active"));
    const FbClient &fb = FbClient::Get();
    // The parameter block asks for read or write access according to ReadOnly, read committed with
    // record versions, and waiting on locks.
    const unsigned char tpb[] = {isc_tpb_version3, static_cast<unsigned char>(ReadOnly ? isc_tpb_read : isc_tpb_write),
                                 isc_tpb_read_committed, isc_tpb_rec_version, isc_tpb_wait};
    TFbStatus st;
    Firebird::ITransaction *transaction = Database->Attachment()->startTransaction(&st, sizeof tpb, tpb);
    st.Check();
    FHandle = FbHandleOf<isc_tr_handle>(transaction, fb.get_transaction_handle, rollback);
    FTransaction = transaction;
    // Listed with the database until Forget removes it.
    Database->FTransactions.push_back(this);
}

void TFbTransaction::Forget()
{
    FHandle = 0;
    FTransaction = nullptr;
    // std::erase removes every entry for this transaction.
    if (Database)
        std::erase(Database->FTransactions, this);
}

void TFbTransaction::EndCursors()
{
    // Copy: ending a cursor unlists its query.
    const std::vector<TFbQuery *> open = FCursors;
    for (TFbQuery *q : open)
        q->EndCursor();
}

// Commit, rollback and the like let the interface go when they succeed.
void TFbTransaction::Commit()
{
    if (!Active())
        return;
    EndCursors();
    TFbStatus st;
    FTransaction->commit(&st);
    // On failure this throws before Forget, so the transaction stays active, though its cursors
    // are already ended.
    st.Check();
    Forget();
}

void TFbTransaction::CommitRetaining()
{
    if (!Active())
        return;
    TFbStatus st;
    // Cursors are left open, since the transaction goes on.
    FTransaction->commitRetaining(&st);
    st.Check();
}

void TFbTransaction::Rollback()
{
    if (!Active())
        return;
    EndCursors();
    TFbStatus st;
    // Unlike Commit, the result is checked only after Forget.
    FbEnd(FTransaction, rollback, st);
    Forget(); // a failed rollback (lost attachment) leaves nothing to roll back
    st.Check();
}
