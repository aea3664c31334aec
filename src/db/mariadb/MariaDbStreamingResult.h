#pragma once

// A result whose rows are still on their way from the server. The protocol
// allows one such result per connection: until it is read to its end or
// released, the connection takes no other command.
class MariaDbStreamingResult
{
public:
    virtual ~MariaDbStreamingResult() = default;

    // Another command needs the connection: read the remaining rows into
    // memory and release the server's result, so that the reader still gets
    // every row. A failure while reading is kept for the reader; this never throws.
    virtual void detachFromConnection() noexcept = 0;

    // The connection closes (and has already been cut): release the result
    // without reading further.
    virtual void abandon() noexcept = 0;
};
