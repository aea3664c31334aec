#pragma once

#include "db/Driver.h"

#include <memory>

// The backend of the MySQL kind: MariaDB Connector/C, loaded at the first
// connect from the settings' client library (libmariadb.so.3 when empty).
std::shared_ptr<DriverBackend> CreateMariaDbBackend();
