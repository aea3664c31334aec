#pragma once

// A result whose rows are still on their way from the server. MariaDB's
// protocol allows one such result per connection, and ODBC drivers such as
// FreeTDS serve one result at a time (a commit may close open results):
// until it is read to its end or released, the connection takes no other
// command. The backend's session holds the one streaming result and calls
// it before the next command and when the connection closes.
class StreamingResult
{
public:
    // Another command needs the connection: read the remaining rows into
    // memory and release the server's result, so that the reader still gets
    // every row. A failure while reading is kept for the reader; this never throws.
    virtual void detachFromConnection() noexcept = 0;

    // The connection closes: the result ends without reading further.
    virtual void abandon() noexcept = 0;

protected:
    ~StreamingResult() = default;
};
