#pragma once

#include "platform/rtl/Exception.h"

#include <QString>

#include <ibase.h>
#include <firebird/Interface.h>

// A failure reported by the Firebird client or server; Message is the
// driver's whole text, which the connection dialogs match against.
class EFbError : public Exception {
public:
    explicit EFbError(QString message, long sqlCode = 0, long gdsCode = 0)
        : Exception(std::move(message)), SqlCode(sqlCode), GdsCode(gdsCode) {}
    long SqlCode; // the SQLCODE of the status vector, 0 when not from the server
    long GdsCode; // the first error code of the status vector

    // The server refused the user name and password of an attachment.
    bool LoginRefused() const { return GdsCode == isc_login; }
};

// The entry points of libfbclient.so.2, loaded on first use. The library is
// opened at run time so that a machine without it still starts and gets a
// clear message ("load library fbclient") at the first connection.
struct FbClient {
    decltype(&isc_detach_database) detach_database;
    decltype(&isc_dsql_execute_immediate) dsql_execute_immediate;
    decltype(&isc_open_blob2) open_blob2;
    decltype(&isc_create_blob2) create_blob2;
    decltype(&isc_get_segment) get_segment;
    decltype(&isc_put_segment) put_segment;
    decltype(&isc_close_blob) close_blob;
    decltype(&fb_interpret) interpret;
    decltype(&isc_sqlcode) sqlcode;
    decltype(&fb_shutdown) shutdown;
    // The object interface: attachments, transactions and statements are made
    // through it (a fetch costs less there), and handed to the calls above as
    // handles where those still serve.
    Firebird::IMaster *master;
    decltype(&fb_get_database_handle) get_database_handle;
    decltype(&fb_get_transaction_handle) get_transaction_handle;

    // The loaded library; raises EFbError "... load library fbclient ..." when
    // it cannot be found or lacks an entry point.
    static const FbClient &Get();

    // Overrides the library file name (tests use a missing one); resets the
    // cached result so the next Get() tries again.
    static void SetLibraryName(const QString &fileName);

    // Stops the client and its embedded engine, waiting for their threads,
    // when the library was loaded: the last call of a process that used it,
    // so that no Firebird thread is still ending while the process exits.
    static void Shutdown();

    // Raises EFbError with the whole text of a failed status vector.
    void Check(const ISC_STATUS *status) const;
    QString StatusText(const ISC_STATUS *status) const;
};

// The status of calls through the object interface: Check() raises EFbError
// as FbClient::Check does for a status vector (same text and codes).
class TFbStatus {
public:
    TFbStatus() : FStatus(FbClient::Get().master->getStatus()), FWrapper(FStatus) {}
    ~TFbStatus() { FStatus->dispose(); }
    TFbStatus(const TFbStatus &) = delete;
    TFbStatus &operator=(const TFbStatus &) = delete;

    Firebird::CheckStatusWrapper *operator&() { return &FWrapper; }
    bool Failed() const { return (FWrapper.getState() & Firebird::IStatus::STATE_ERRORS) != 0; }
    const ISC_STATUS *Errors() const { return FWrapper.getErrors(); }
    void Check() const
    {
        if (Failed())
            FbClient::Get().Check(Errors());
    }
    void Clear() { FWrapper.init(); } // before the next call with the same status

private:
    Firebird::IStatus *FStatus;
    Firebird::CheckStatusWrapper FWrapper;
};

// Ends AObject through AEnd (free, close, detach, rollback: calls that let
// the object go when they succeed); when the call fails, the object is only
// let go. AStatus tells how the call went.
template <class T, class TEnd>
void FbEnd(T *AObject, TEnd AEnd, TFbStatus &AStatus)
{
    AEnd(AObject, &AStatus);
    if (AStatus.Failed())
        AObject->release();
}

// The handle of a new object, for the calls that take one (AGet: one of
// FbClient's get_..._handle); without one the object is ended through AEnd
// and the failure raised.
template <class THandle, class T, class TGet, class TEnd>
THandle FbHandleOf(T *AObject, TGet AGet, TEnd AEnd)
{
    ISC_STATUS_ARRAY status{};
    THandle handle = 0;
    AGet(status, &handle, AObject);
    if (status[0] == 1 && status[1] != 0) {
        TFbStatus ignored;
        FbEnd(AObject, AEnd, ignored);
        FbClient::Get().Check(status);
    }
    return handle;
}

// The client library speaks UTF-8 to us; databases keep their own character set.
inline constexpr const char *FbConnectionCharset = "UTF8";
