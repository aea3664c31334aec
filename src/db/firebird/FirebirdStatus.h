#pragma once

#include "db/DbError.h"
#include "db/firebird/FirebirdApi.h"

// A status vector of the client library. Every call takes one; a failed call
// leaves the server's error in it, which becomes a DbError carrying the full
// text of the vector, the SQLCODE as native code and the SQLSTATE.
class FirebirdStatus
{
public:
    explicit FirebirdStatus(const FirebirdApi &api) : m_api(api) {}

    ISC_STATUS *vector() { return m_vector; }
    bool failed() const { return m_vector[0] == 1 && m_vector[1] != 0; }
    // The GDS code of the first error (0 when the call succeeded).
    ISC_STATUS errorCode() const { return failed() ? m_vector[1] : 0; }

    DbError error() const;
    void throwIfFailed() const
    {
        if (failed())
            throw error();
    }

private:
    const FirebirdApi &m_api;
    ISC_STATUS_ARRAY m_vector = {};
};
