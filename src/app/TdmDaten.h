#pragma once

#include "db/ConnectionDefaults.h"
#include "db/SqlConnection.h"

// The data module: owns the program's one database connection for the whole
// run and registers it as the default connection while it lives. The
// connection starts closed with the Interbase settings; opening a profile
// replaces all of them.
class TdmDaten
{
public:
    // The password entry comes from the installed defaults file.
    TdmDaten();
    explicit TdmDaten(const ConnectionDefaults &defaults);
    ~TdmDaten();
    TdmDaten(const TdmDaten &) = delete;
    TdmDaten &operator=(const TdmDaten &) = delete;

    SqlConnection &SQLConnection() { return m_connection; }

private:
    SqlConnection m_connection;
};
