#pragma once

// A result that is being read from the connection. ODBC drivers such as
// FreeTDS serve one result at a time per connection, and a commit may close
// open results; so before another command the session asks the streaming
// result to move its remaining rows into memory.
class OdbcStreamingResult
{
public:
    // Reads the remaining rows into memory and releases the connection; a
    // failure is kept and raised when the rows have been delivered.
    virtual void detachFromConnection() noexcept = 0;
    // The connection is being closed: the result ends without reading further.
    virtual void abandon() noexcept = 0;

protected:
    ~OdbcStreamingResult() = default;
};
