#include "db/firebird/FirebirdApi.h"

#include "db/BackendNames.h"
#include "db/DbError.h"

#include <QCoreApplication>
#include <QFile>

#include <dlfcn.h>
#include <map>
#include <memory>
#include <mutex>

namespace {

DbError loadError(const QString &library, const QString &reason)
{
    return DbError(QCoreApplication::translate("FirebirdApi",
                                               "Die Client-Bibliothek „%1“ konnte nicht geladen werden: %2")
                       .arg(library, reason));
}

QString lastDlError()
{
    const char *text = dlerror();
    return text ? QString::fromLocal8Bit(text) : QString();
}

template <typename Function>
void resolve(void *library, const char *symbol, Function &target, const QString &libraryName)
{
    dlerror();
    void *address = dlsym(library, symbol);
    if (!address) {
        const QString reason = lastDlError();
        throw loadError(libraryName, reason.isEmpty() ? QString::fromLatin1(symbol) : reason);
    }
    target = reinterpret_cast<Function>(address);
}

std::unique_ptr<FirebirdApi> loadLibrary(const QString &libraryName)
{
    // The handle is never closed: the client library keeps process-wide
    // state (the embedded engine, its threads) that must outlive every
    // connection.
    void *library = dlopen(QFile::encodeName(libraryName).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!library)
        throw loadError(libraryName, lastDlError());

    auto api = std::make_unique<FirebirdApi>();
    resolve(library, "isc_attach_database", api->attachDatabase, libraryName);
    resolve(library, "isc_detach_database", api->detachDatabase, libraryName);
    resolve(library, "isc_database_info", api->databaseInfo, libraryName);
    resolve(library, "isc_start_multiple", api->startMultiple, libraryName);
    resolve(library, "isc_commit_transaction", api->commitTransaction, libraryName);
    resolve(library, "isc_rollback_transaction", api->rollbackTransaction, libraryName);
    resolve(library, "isc_dsql_allocate_statement", api->allocateStatement, libraryName);
    resolve(library, "isc_dsql_prepare", api->prepare, libraryName);
    resolve(library, "isc_dsql_describe", api->describe, libraryName);
    resolve(library, "isc_dsql_describe_bind", api->describeBind, libraryName);
    resolve(library, "isc_dsql_execute2", api->execute2, libraryName);
    resolve(library, "isc_dsql_execute_immediate", api->executeImmediate, libraryName);
    resolve(library, "isc_dsql_fetch", api->fetch, libraryName);
    resolve(library, "isc_dsql_free_statement", api->freeStatement, libraryName);
    resolve(library, "isc_dsql_sql_info", api->sqlInfo, libraryName);
    resolve(library, "isc_open_blob2", api->openBlob, libraryName);
    resolve(library, "isc_create_blob2", api->createBlob, libraryName);
    resolve(library, "isc_get_segment", api->getSegment, libraryName);
    resolve(library, "isc_put_segment", api->putSegment, libraryName);
    resolve(library, "isc_close_blob", api->closeBlob, libraryName);
    resolve(library, "isc_cancel_blob", api->cancelBlob, libraryName);
    resolve(library, "isc_blob_info", api->blobInfo, libraryName);
    resolve(library, "fb_interpret", api->interpret, libraryName);
    resolve(library, "isc_sqlcode", api->sqlCode, libraryName);
    resolve(library, "fb_sqlstate", api->sqlState, libraryName);
    return api;
}

} // namespace

const FirebirdApi &FirebirdApi::load(const QString &libraryName)
{
    const QString name = libraryName.trimmed().isEmpty() ? BackendNames::FirebirdClient : libraryName.trimmed();

    // One entry per library name for the whole process; a failed load is
    // not remembered, so a library installed later is found on the next try.
    static std::mutex mutex;
    static std::map<QString, std::unique_ptr<FirebirdApi>> loaded;
    const std::lock_guard lock(mutex);
    auto it = loaded.find(name);
    if (it == loaded.end())
        it = loaded.emplace(name, loadLibrary(name)).first;
    return *it->second;
}
