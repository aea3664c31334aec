#pragma once

#include <ibase.h>

#include <QString>

class ClientLibrary;

// The entry points of the Firebird client library, resolved at run time.
// The program never links against the library: a missing one must become a
// German message at open, not a failed program start.
struct FirebirdApi {
    decltype(&::isc_attach_database) attachDatabase = nullptr;
    decltype(&::isc_detach_database) detachDatabase = nullptr;
    decltype(&::isc_database_info) databaseInfo = nullptr;
    decltype(&::isc_start_multiple) startMultiple = nullptr;
    decltype(&::isc_commit_transaction) commitTransaction = nullptr;
    decltype(&::isc_rollback_transaction) rollbackTransaction = nullptr;
    decltype(&::isc_dsql_allocate_statement) allocateStatement = nullptr;
    decltype(&::isc_dsql_prepare) prepare = nullptr;
    decltype(&::isc_dsql_describe) describe = nullptr;
    decltype(&::isc_dsql_describe_bind) describeBind = nullptr;
    decltype(&::isc_dsql_execute2) execute2 = nullptr;
    decltype(&::isc_dsql_execute_immediate) executeImmediate = nullptr;
    decltype(&::isc_dsql_fetch) fetch = nullptr;
    decltype(&::isc_dsql_free_statement) freeStatement = nullptr;
    decltype(&::isc_dsql_sql_info) sqlInfo = nullptr;
    decltype(&::isc_open_blob2) openBlob = nullptr;
    decltype(&::isc_create_blob2) createBlob = nullptr;
    decltype(&::isc_get_segment) getSegment = nullptr;
    decltype(&::isc_put_segment) putSegment = nullptr;
    decltype(&::isc_close_blob) closeBlob = nullptr;
    decltype(&::isc_cancel_blob) cancelBlob = nullptr;
    decltype(&::isc_blob_info) blobInfo = nullptr;
    decltype(&::fb_interpret) interpret = nullptr;
    decltype(&::isc_sqlcode) sqlCode = nullptr;
    decltype(&::fb_sqlstate) sqlState = nullptr;

    // The library of that file name (empty: the default client library),
    // loaded once per process and kept. Throws DbError naming the library
    // when it or one of its entry points is missing.
    static const FirebirdApi &load(const QString &libraryName);

private:
    void resolveAll(const ClientLibrary &library);
};
