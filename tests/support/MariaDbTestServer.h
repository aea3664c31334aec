#pragma once

// The private MariaDB server the test command starts on 127.0.0.1: its
// QUENDRA_TEST_MYSQL_* variables, connection settings for it, and scratch
// databases that a test creates for itself and drops again.

#include "db/ConnectionParams.h"

#include <QString>

namespace MariaDbTestServer {

// The variable QUENDRA_TEST_MYSQL_<name> (HOST, PORT, USER, PASSWORD, DATABASE).
QString variable(const char *name);

// Whether the test command started a server (host and port are set).
bool configured();

// Whether the test command said it started the server
// (QUENDRA_TEST_SERVER_STARTED=1).
bool startedByTestCommand();

// Why a test skips without a server, and how to start one.
const char *notConfiguredMessage();

// The connection text of the server as the MySQL open dialog takes it:
// host:port;database;user;password (the server's own database when empty).
QString connectionText(const QString &database = QString());

// Driver settings of the MariaDB backend for `database` on the server.
TConnectionSettings settings(const QString &database);

// A database of its own on the server for one test: created (afresh, utf8mb4)
// by the constructor, dropped by the destructor. The name is
// quendra_<prefix>_<process id>[_<number>], so parallel programs do not meet.
class ScratchDatabase
{
public:
    explicit ScratchDatabase(const QString &prefix, int number = -1);
    ~ScratchDatabase();
    ScratchDatabase(const ScratchDatabase &) = delete;
    ScratchDatabase &operator=(const ScratchDatabase &) = delete;

    const QString &name() const { return m_name; }

private:
    QString m_name;
};

} // namespace MariaDbTestServer

// Skips the calling test function (or the whole program, from initTestCase)
// when no server was started. When the test command says it started one
// (QUENDRA_TEST_SERVER_STARTED) but its variables are missing, the test fails
// instead: the MariaDB half of a test that also runs on Firebird would
// otherwise be skipped unnoticed.
#define QUENDRA_SKIP_WITHOUT_MARIADB()                                  \
    do {                                                               \
        if (!MariaDbTestServer::configured()) {                        \
            if (MariaDbTestServer::startedByTestCommand())             \
                QFAIL(MariaDbTestServer::notConfiguredMessage());      \
            QSKIP(MariaDbTestServer::notConfiguredMessage());          \
        }                                                              \
    } while (false)
