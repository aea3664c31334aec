#pragma once

#include <QString>

// The client library's types, declared here without its header so that only
// the backend's .cpp files need the Connector/C include directory. The
// loader checks at compile time that the pointers below match the header.
struct st_mysql;
struct st_mysql_res;
struct st_mysql_stmt;
struct st_mysql_field;
struct st_mysql_bind;
struct character_set;
struct ma_charset_info_st;

class ClientLibrary;

// The functions of MariaDB Connector/C the backend calls, resolved with
// dlsym from a library loaded once per process and kept loaded.
class MariaDbClient
{
public:
    // The client of that library file (BackendNames::MariaDbClient when
    // empty), loaded and initialised at the first call. Throws DbError with
    // a German message when the library or one of its functions is missing.
    static const MariaDbClient &load(const QString &libraryName);

    MariaDbClient(const MariaDbClient &) = delete;
    MariaDbClient &operator=(const MariaDbClient &) = delete;

    const QString &libraryName() const { return m_libraryName; }

    // mysql_options takes an enum of the header; the wrapper keeps that enum out of here.
    int setOption(st_mysql *mysql, int option, const void *value) const;

    // The connections that are open, so that the library is only shut down
    // at exit when none is left to be closed later.
    void connectionOpened() const;
    void connectionClosed() const;

    int (*server_init)(int, char **, char **) = nullptr;
    void (*server_end)() = nullptr;
    st_mysql *(*init)(st_mysql *) = nullptr;
    st_mysql *(*real_connect)(st_mysql *, const char *, const char *, const char *, const char *, unsigned int,
                              const char *, unsigned long) = nullptr;
    void (*close)(st_mysql *) = nullptr;
    int (*cancel)(st_mysql *) = nullptr;
    unsigned int (*errno_)(st_mysql *) = nullptr;
    const char *(*error)(st_mysql *) = nullptr;
    const char *(*sqlstate)(st_mysql *) = nullptr;
    char (*autocommit)(st_mysql *, char) = nullptr;
    void (*get_character_set_info)(st_mysql *, character_set *) = nullptr;
    ma_charset_info_st *(*get_charset_by_nr)(unsigned int) = nullptr;

    int (*real_query)(st_mysql *, const char *, unsigned long) = nullptr;
    st_mysql_res *(*use_result)(st_mysql *) = nullptr;
    void (*free_result)(st_mysql_res *) = nullptr;
    char **(*fetch_row)(st_mysql_res *) = nullptr;
    unsigned long *(*fetch_lengths)(st_mysql_res *) = nullptr;
    unsigned int (*num_fields)(st_mysql_res *) = nullptr;
    st_mysql_field *(*fetch_fields)(st_mysql_res *) = nullptr;
    unsigned int (*field_count)(st_mysql *) = nullptr;
    unsigned long long (*affected_rows)(st_mysql *) = nullptr;
    char (*more_results)(st_mysql *) = nullptr;
    int (*next_result)(st_mysql *) = nullptr;

    st_mysql_stmt *(*stmt_init)(st_mysql *) = nullptr;
    int (*stmt_prepare)(st_mysql_stmt *, const char *, unsigned long) = nullptr;
    unsigned long (*stmt_param_count)(st_mysql_stmt *) = nullptr;
    unsigned int (*stmt_field_count)(st_mysql_stmt *) = nullptr;
    st_mysql_res *(*stmt_result_metadata)(st_mysql_stmt *) = nullptr;
    char (*stmt_bind_param)(st_mysql_stmt *, st_mysql_bind *) = nullptr;
    int (*stmt_execute)(st_mysql_stmt *) = nullptr;
    char (*stmt_bind_result)(st_mysql_stmt *, st_mysql_bind *) = nullptr;
    int (*stmt_fetch)(st_mysql_stmt *) = nullptr;
    int (*stmt_fetch_column)(st_mysql_stmt *, st_mysql_bind *, unsigned int, unsigned long) = nullptr;
    char (*stmt_free_result)(st_mysql_stmt *) = nullptr;
    char (*stmt_close)(st_mysql_stmt *) = nullptr;
    unsigned int (*stmt_errno)(st_mysql_stmt *) = nullptr;
    const char *(*stmt_error)(st_mysql_stmt *) = nullptr;
    const char *(*stmt_sqlstate)(st_mysql_stmt *) = nullptr;
    unsigned long long (*stmt_affected_rows)(st_mysql_stmt *) = nullptr;
    char (*stmt_more_results)(st_mysql_stmt *) = nullptr;
    int (*stmt_next_result)(st_mysql_stmt *) = nullptr;

private:
    explicit MariaDbClient(const QString &libraryName);
    void resolveAll(const ClientLibrary &library);

    QString m_libraryName;
    void *m_options = nullptr;
};
