#pragma once

class SqlConnection;

// What a backend connection offers when its server can stop a statement on
// request: the one call that may come from another thread while the
// connection is blocked in a call of its own. The stopped call then fails
// with the server's error; the connection stays usable.
class DriverCancel
{
public:
    virtual ~DriverCancel() = default;
    // Does nothing when the connection is idle.
    virtual void cancel() noexcept = 0;
    // Whether the server still takes a login within the connect timeout: a
    // server that died, or froze, does not. A backend that cannot tell says
    // true.
    virtual bool serverAnswers() noexcept { return true; }
    // The same within `timeoutSeconds` instead of the connect timeout.
    virtual bool serverAnswersWithin(int timeoutSeconds) noexcept
    {
        (void)timeoutSeconds;
        return serverAnswers();
    }
    // Cuts the connection on the client's side: the call that waits for the
    // server, and every later one, fails with a lost-connection error. For a
    // server that no longer answers, where cancel() cannot get through. False
    // when the backend cannot cut its connection.
    virtual bool abortConnection() noexcept { return false; }
};

// Asks the server to stop the statement `connection` runs on another thread
// (Firebird fb_cancel_operation, MariaDB KILL QUERY, ODBC SQLCancel). Does nothing while the
// connection is closed or when its backend cannot stop a statement. The
// connection must not be opened or closed meanwhile.
void CancelRunningStatement(SqlConnection &connection) noexcept;

// DriverCancel::serverAnswers of the connection's backend; true for a
// closed connection and for backends that cannot tell. The same rules as
// for CancelRunningStatement.
bool ServerAnswers(SqlConnection &connection) noexcept;
// The same within `timeoutSeconds`.
bool ServerAnswersWithin(SqlConnection &connection, int timeoutSeconds) noexcept;

// DriverCancel::abortConnection of the connection's backend: false when the
// connection is closed or its backend cannot cut it. The same rules as for
// CancelRunningStatement.
bool AbortConnection(SqlConnection &connection) noexcept;
