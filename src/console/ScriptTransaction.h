#pragma once

#include "console/ScriptReader.h"

#include <QStringView>

class SqlConnection;

// Groups the statements of a script run as the servers' own clients do:
// data changes and queries run in one transaction, which is committed by
// the script's COMMIT, before a definition statement and at the end; a
// definition (CREATE, ALTER, DROP, ...) commits by itself, so that the
// statements after it see what it made. One commit per statement made a
// script of many inserts far slower than the clients.
class ScriptTransaction
{
public:
    ScriptTransaction(SqlConnection &connection, ScriptDialect dialect);

    // Call before each SQL statement (not before a client command) with its
    // code: opens the transaction or commits it first. Throws QuendraError.
    void beforeStatement(QStringView code);
    // Commits what is still open. Throws QuendraError.
    void finish();

private:
    SqlConnection &m_connection;
    ScriptDialect m_dialect;
};
