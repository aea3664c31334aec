/*
 * Loads a MariaDB client library by name once per process and fills a MariaDbClient with pointers
 * to its functions. load looks the name up in a process-wide registry under a mutex. On a miss it
 * opens the library, resolves each symbol, calls server_init and keeps the client for good.
 * connectionOpened and connectionClosed keep a count per client that the exit handler reads, so
 * server_end runs only for libraries with no connection left open. The static_asserts tie each
 * member pointer to the exact prototype in <mysql.h>, so a changed header breaks the build.
 */
#include "db/mariadb/MariaDbClient.h"

#include "db/BackendNames.h"
#include "db/ClientLibrary.h"
#include "db/DbError.h"

#include <QCoreApplication>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <mysql.h>
#include <type_traits>

namespace {

// Each pointer must have exactly the type of the function in <mysql.h>.
#define QUENDRA_CHECK_SIGNATURE(member, function) \
    static_assert(std::is_same_v<decltype(MariaDbClient::member), decltype(&::function)>, #function)

// Each line compares the member's type with the type of the header function's address; the
// assertion message is the function name.
QUENDRA_CHECK_SIGNATURE(server_init, mysql_server_init);
QUENDRA_CHECK_SIGNATURE(server_end, mysql_server_end);
QUENDRA_CHECK_SIGNATURE(init, mysql_init);
QUENDRA_CHECK_SIGNATURE(real_connect, mysql_real_connect);
QUENDRA_CHECK_SIGNATURE(close, mysql_close);
QUENDRA_CHECK_SIGNATURE(cancel, mariadb_cancel);
QUENDRA_CHECK_SIGNATURE(errno_, mysql_errno);
QUENDRA_CHECK_SIGNATURE(error, mysql_error);
QUENDRA_CHECK_SIGNATURE(sqlstate, mysql_sqlstate);
QUENDRA_CHECK_SIGNATURE(autocommit, mysql_autocommit);
QUENDRA_CHECK_SIGNATURE(get_character_set_info, mysql_get_character_set_info);
QUENDRA_CHECK_SIGNATURE(get_charset_by_nr, mariadb_get_charset_by_nr);
QUENDRA_CHECK_SIGNATURE(real_query, mysql_real_query);
QUENDRA_CHECK_SIGNATURE(use_result, mysql_use_result);
QUENDRA_CHECK_SIGNATURE(free_result, mysql_free_result);
QUENDRA_CHECK_SIGNATURE(fetch_row, mysql_fetch_row);
QUENDRA_CHECK_SIGNATURE(fetch_lengths, mysql_fetch_lengths);
QUENDRA_CHECK_SIGNATURE(num_fields, mysql_num_fields);
QUENDRA_CHECK_SIGNATURE(fetch_fields, mysql_fetch_fields);
QUENDRA_CHECK_SIGNATURE(field_count, mysql_field_count);
QUENDRA_CHECK_SIGNATURE(affected_rows, mysql_affected_rows);
QUENDRA_CHECK_SIGNATURE(more_results, mysql_more_results);
QUENDRA_CHECK_SIGNATURE(next_result, mysql_next_result);
QUENDRA_CHECK_SIGNATURE(stmt_init, mysql_stmt_init);
QUENDRA_CHECK_SIGNATURE(stmt_prepare, mysql_stmt_prepare);
QUENDRA_CHECK_SIGNATURE(stmt_param_count, mysql_stmt_param_count);
QUENDRA_CHECK_SIGNATURE(stmt_field_count, mysql_stmt_field_count);
QUENDRA_CHECK_SIGNATURE(stmt_result_metadata, mysql_stmt_result_metadata);
QUENDRA_CHECK_SIGNATURE(stmt_bind_param, mysql_stmt_bind_param);
QUENDRA_CHECK_SIGNATURE(stmt_execute, mysql_stmt_execute);
QUENDRA_CHECK_SIGNATURE(stmt_bind_result, mysql_stmt_bind_result);
QUENDRA_CHECK_SIGNATURE(stmt_fetch, mysql_stmt_fetch);
QUENDRA_CHECK_SIGNATURE(stmt_fetch_column, mysql_stmt_fetch_column);
QUENDRA_CHECK_SIGNATURE(stmt_free_result, mysql_stmt_free_result);
QUENDRA_CHECK_SIGNATURE(stmt_close, mysql_stmt_close);
QUENDRA_CHECK_SIGNATURE(stmt_errno, mysql_stmt_errno);
QUENDRA_CHECK_SIGNATURE(stmt_error, mysql_stmt_error);
QUENDRA_CHECK_SIGNATURE(stmt_sqlstate, mysql_stmt_sqlstate);
QUENDRA_CHECK_SIGNATURE(stmt_affected_rows, mysql_stmt_affected_rows);
QUENDRA_CHECK_SIGNATURE(stmt_more_results, mysql_stmt_more_results);
QUENDRA_CHECK_SIGNATURE(stmt_next_result, mysql_stmt_next_result);

#undef QUENDRA_CHECK_SIGNATURE

using OptionsFunction = decltype(&::mysql_options);

// The loaded libraries live for the whole process: they are never unloaded,
// since connections may still be closed by objects destroyed late at exit.
struct ClientRegistry {
    // Guards both maps; every function here takes it before touching them.
    std::mutex mutex;
    // Keyed by the trimmed library name, so names differing only in surrounding blanks share one
    // client.
    std::map<QString, MariaDbClient *> clients;
    // Connections opened through each client; operator[] creates an entry at zero on first use.
    std::map<const MariaDbClient *, int> openConnections;
};

ClientRegistry &registry()
{
    // Allocated with new and never deleted, so the registry stays usable from the atexit handler
    // and from late destructors.
    static auto *instance = new ClientRegistry;
    return *instance;
}

// At exit the client libraries are shut down, but only those without an open
// connection: a connection that an object destroyed later still closes needs
// its library intact.
void shutDownIdleClients()
{
    ClientRegistry &reg = registry();
    std::lock_guard lock(reg.mutex);
    for (auto &[name, client] : reg.clients) {
        // A client that never counted a connection gets a zero entry here and is treated as idle.
        if (reg.openConnections[client] == 0)
            client->server_end();
    }
}

} // namespace

MariaDbClient::MariaDbClient(const QString &libraryName) : m_libraryName(libraryName) {}

const MariaDbClient &MariaDbClient::load(const QString &libraryName)
{
    // A blank name selects the default client library name.
    const QString name = libraryName.trimmed().isEmpty() ? BackendNames::MariaDbClient : libraryName.trimmed();
    ClientRegistry &reg = registry();
    std::lock_guard lock(reg.mutex);
    // A repeated load of the same name returns the same object without opening the library again.
    if (auto found = reg.clients.find(name); found != reg.clients.end())
        return *found->second;

    // If opening, resolving or server_init throws, the unique_ptr deletes the half-built client
    // and nothing enters the registry.
    std::unique_ptr<MariaDbClient> client(new MariaDbClient(name));
    ClientLibrary::openAndResolve(name, [&client, &name](const ClientLibrary &library) {
        client->resolveAll(library);
        if (client->server_init(0, nullptr, nullptr) != 0)
            throw ClientLibrary::loadError(
                name, QCoreApplication::translate("MariaDbClient", "Die Initialisierung ist fehlgeschlagen."));
    });
    // The clients map never shrinks, so the handler is registered with the first successful load
    // and only once.
    if (reg.clients.empty())
        std::atexit(shutDownIdleClients);
    // Ownership passes to the registry only after every step succeeded; the client then lives for
    // the rest of the process.
    MariaDbClient *loaded = client.release();
    reg.clients.emplace(name, loaded);
    return *loaded;
}

void MariaDbClient::resolveAll(const ClientLibrary &library)
{
    // These symbol names must match the functions named in the static_asserts above, or the
    // checked prototype and the loaded function differ.
    library.resolve(server_init, "mysql_server_init");
    library.resolve(server_end, "mysql_server_end");
    library.resolve(init, "mysql_init");
    library.resolve(real_connect, "mysql_real_connect");
    library.resolve(close, "mysql_close");
    library.resolve(cancel, "mariadb_cancel");
    library.resolve(errno_, "mysql_errno");
    library.resolve(error, "mysql_error");
    library.resolve(sqlstate, "mysql_sqlstate");
    library.resolve(autocommit, "mysql_autocommit");
    library.resolve(get_character_set_info, "mysql_get_character_set_info");
    library.resolve(get_charset_by_nr, "mariadb_get_charset_by_nr");
    library.resolve(real_query, "mysql_real_query");
    library.resolve(use_result, "mysql_use_result");
    library.resolve(free_result, "mysql_free_result");
    library.resolve(fetch_row, "mysql_fetch_row");
    library.resolve(fetch_lengths, "mysql_fetch_lengths");
    library.resolve(num_fields, "mysql_num_fields");
    library.resolve(fetch_fields, "mysql_fetch_fields");
    library.resolve(field_count, "mysql_field_count");
    library.resolve(affected_rows, "mysql_affected_rows");
    library.resolve(more_results, "mysql_more_results");
    library.resolve(next_result, "mysql_next_result");
    library.resolve(stmt_init, "mysql_stmt_init");
    library.resolve(stmt_prepare, "mysql_stmt_prepare");
    library.resolve(stmt_param_count, "mysql_stmt_param_count");
    library.resolve(stmt_field_count, "mysql_stmt_field_count");
    library.resolve(stmt_result_metadata, "mysql_stmt_result_metadata");
    library.resolve(stmt_bind_param, "mysql_stmt_bind_param");
    library.resolve(stmt_execute, "mysql_stmt_execute");
    library.resolve(stmt_bind_result, "mysql_stmt_bind_result");
    library.resolve(stmt_fetch, "mysql_stmt_fetch");
    library.resolve(stmt_fetch_column, "mysql_stmt_fetch_column");
    library.resolve(stmt_free_result, "mysql_stmt_free_result");
    library.resolve(stmt_close, "mysql_stmt_close");
    library.resolve(stmt_errno, "mysql_stmt_errno");
    library.resolve(stmt_error, "mysql_stmt_error");
    library.resolve(stmt_sqlstate, "mysql_stmt_sqlstate");
    library.resolve(stmt_affected_rows, "mysql_stmt_affected_rows");
    library.resolve(stmt_more_results, "mysql_stmt_more_results");
    library.resolve(stmt_next_result, "mysql_stmt_next_result");
    // mysql_options is held in m_options and reached only through setOption, which casts it back
    // to the header's prototype.
    library.resolve(m_options, "mysql_options");
}

int MariaDbClient::setOption(st_mysql *mysql, int option, const void *value) const
{
    // The option arrives as int, so callers need no header enum; value points to the option's data
    // as the client library expects.
    return reinterpret_cast<OptionsFunction>(m_options)(mysql, static_cast<enum mysql_option>(option), value);
}

void MariaDbClient::connectionOpened() const
{
    ClientRegistry &reg = registry();
    std::lock_guard lock(reg.mutex);
    // Each connectionOpened must be paired with one connectionClosed, otherwise the exit handler
    // skips server_end for this library.
    ++reg.openConnections[this];
}

void MariaDbClient::connectionClosed() const
{
    ClientRegistry &reg = registry();
    std::lock_guard lock(reg.mutex);
    // The decrement takes the same mutex under which the exit handler reads the counts.
    --reg.openConnections[this];
}
