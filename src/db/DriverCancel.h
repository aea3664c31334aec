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
};

// Asks the server to stop the statement `connection` runs on another thread
// (Firebird fb_cancel_operation, MariaDB KILL QUERY, ODBC SQLCancel). Does nothing while the
// connection is closed or when its backend cannot stop a statement. The
// connection must not be opened or closed meanwhile.
void CancelRunningStatement(SqlConnection &connection) noexcept;
