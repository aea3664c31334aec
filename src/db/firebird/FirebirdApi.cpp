#include "db/firebird/FirebirdApi.h"
#include "db/firebird/FirebirdLockFolder.h"

#include "db/BackendNames.h"
#include "db/ClientLibrary.h"

#include <map>
#include <memory>
#include <mutex>

void FirebirdApi::resolveAll(const ClientLibrary &library)
{
    library.resolve(attachDatabase, "isc_attach_database");
    library.resolve(detachDatabase, "isc_detach_database");
    library.resolve(databaseInfo, "isc_database_info");
    library.resolve(startMultiple, "isc_start_multiple");
    library.resolve(commitTransaction, "isc_commit_transaction");
    library.resolve(rollbackTransaction, "isc_rollback_transaction");
    library.resolve(allocateStatement, "isc_dsql_allocate_statement");
    library.resolve(prepare, "isc_dsql_prepare");
    library.resolve(describe, "isc_dsql_describe");
    library.resolve(describeBind, "isc_dsql_describe_bind");
    library.resolve(execute2, "isc_dsql_execute2");
    library.resolve(executeImmediate, "isc_dsql_execute_immediate");
    library.resolve(fetch, "isc_dsql_fetch");
    library.resolve(freeStatement, "isc_dsql_free_statement");
    library.resolve(sqlInfo, "isc_dsql_sql_info");
    library.resolve(openBlob, "isc_open_blob2");
    library.resolve(createBlob, "isc_create_blob2");
    library.resolve(getSegment, "isc_get_segment");
    library.resolve(putSegment, "isc_put_segment");
    library.resolve(closeBlob, "isc_close_blob");
    library.resolve(cancelBlob, "isc_cancel_blob");
    library.resolve(blobInfo, "isc_blob_info");
    library.resolve(interpret, "fb_interpret");
    library.resolve(sqlCode, "isc_sqlcode");
    library.resolve(sqlState, "fb_sqlstate");
}

const FirebirdApi &FirebirdApi::load(const QString &libraryName)
{
    const QString name = libraryName.trimmed().isEmpty() ? BackendNames::FirebirdClient : libraryName.trimmed();

    // One entry per library name for the whole process; a failed load is
    // not remembered, so a library installed later is found on the next try.
    static std::mutex mutex;
    static std::map<QString, std::unique_ptr<FirebirdApi>> loaded;
    const std::lock_guard lock(mutex);
    auto it = loaded.find(name);
    if (it == loaded.end()) {
        // The handle is never closed once loaded: the client library keeps
        // process-wide state (the embedded engine, its threads) that must
        // outlive every connection.
        auto api = std::make_unique<FirebirdApi>();
        UseUsableFirebirdLockFolder();
        ClientLibrary::openAndResolve(name, [&api](const ClientLibrary &library) { api->resolveAll(library); });
        it = loaded.emplace(name, std::move(api)).first;
    }
    return *it->second;
}
