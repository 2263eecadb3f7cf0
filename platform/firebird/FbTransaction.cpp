#include "platform/firebird/FbTransaction.h"

#include "platform/firebird/FbDatabase.h"

#include <algorithm>

TFbTransaction::~TFbTransaction()
{
    try {
        Rollback();
    } catch (const Exception &) {
        // The attachment is gone; nothing more can be undone.
    }
}

void TFbTransaction::SetActive(bool value)
{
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
    const char tpb[] = {isc_tpb_version3, ReadOnly ? char(isc_tpb_read) : char(isc_tpb_write),
                        isc_tpb_read_committed, isc_tpb_rec_version, isc_tpb_wait};
    ISC_STATUS_ARRAY status{};
    // One transaction-existence block per database, as the client expects it.
    struct Teb {
        isc_db_handle *db;
        int tpbLength;
        const char *tpb;
    } teb{Database->Handle(), static_cast<int>(sizeof tpb), tpb};
    fb.start_multiple(status, &FHandle, 1, &teb);
    fb.Check(status);
    Database->FTransactions.push_back(this);
}

void TFbTransaction::Forget()
{
    FHandle = 0;
    if (Database) {
        auto &list = Database->FTransactions;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
}

void TFbTransaction::Commit()
{
    if (!Active())
        return;
    const FbClient &fb = FbClient::Get();
    ISC_STATUS_ARRAY status{};
    fb.commit_transaction(status, &FHandle);
    fb.Check(status);
    Forget();
}

void TFbTransaction::CommitRetaining()
{
    if (!Active())
        return;
    const FbClient &fb = FbClient::Get();
    ISC_STATUS_ARRAY status{};
    fb.commit_retaining(status, &FHandle);
    fb.Check(status);
}

void TFbTransaction::Rollback()
{
    if (!Active())
        return;
    const FbClient &fb = FbClient::Get();
    ISC_STATUS_ARRAY status{};
    fb.rollback_transaction(status, &FHandle);
    Forget(); // a failed rollback (lost attachment) leaves nothing to roll back
    fb.Check(status);
}
