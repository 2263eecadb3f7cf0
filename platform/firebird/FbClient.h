#pragma once

#include "platform/rtl/Exception.h"

#include <QString>

#include <ibase.h>

// A failure reported by the Firebird client or server; Message is the
// driver's whole text, which the connection dialogs match against.
class EFbError : public Exception {
public:
    explicit EFbError(QString message, long sqlCode = 0, long gdsCode = 0)
        : Exception(std::move(message)), SqlCode(sqlCode), GdsCode(gdsCode) {}
    long SqlCode; // the SQLCODE of the status vector, 0 when not from the server
    long GdsCode; // the first error code of the status vector
};

// The entry points of libfbclient.so.2, loaded on first use. The library is
// opened at run time so that a machine without it still starts and gets a
// clear message ("load library fbclient") at the first connection.
struct FbClient {
    decltype(&isc_attach_database) attach_database;
    decltype(&isc_detach_database) detach_database;
    decltype(&isc_start_multiple) start_multiple;
    decltype(&isc_commit_transaction) commit_transaction;
    decltype(&isc_commit_retaining) commit_retaining;
    decltype(&isc_rollback_transaction) rollback_transaction;
    decltype(&isc_dsql_allocate_statement) dsql_allocate_statement;
    decltype(&isc_dsql_prepare) dsql_prepare;
    decltype(&isc_dsql_describe) dsql_describe;
    decltype(&isc_dsql_describe_bind) dsql_describe_bind;
    decltype(&isc_dsql_execute) dsql_execute;
    decltype(&isc_dsql_execute2) dsql_execute2;
    decltype(&isc_dsql_execute_immediate) dsql_execute_immediate;
    decltype(&isc_dsql_fetch) dsql_fetch;
    decltype(&isc_dsql_free_statement) dsql_free_statement;
    decltype(&isc_dsql_sql_info) dsql_sql_info;
    decltype(&isc_open_blob2) open_blob2;
    decltype(&isc_create_blob2) create_blob2;
    decltype(&isc_get_segment) get_segment;
    decltype(&isc_put_segment) put_segment;
    decltype(&isc_close_blob) close_blob;
    decltype(&fb_interpret) interpret;
    decltype(&isc_sqlcode) sqlcode;
    decltype(&isc_vax_integer) vax_integer;
    decltype(&fb_shutdown) shutdown;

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

// The client library speaks UTF-8 to us; databases keep their own character set.
inline constexpr const char *FbConnectionCharset = "UTF8";
