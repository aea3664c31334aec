#pragma once

#include "db/firebird/FirebirdApi.h"

using FirebirdCancelOperation = decltype(&::fb_cancel_operation);

// fb_cancel_operation of the client library `api` was loaded from, or
// nullptr when that library has none (a client older than Firebird 2.5).
// Looked up when a statement is to be stopped, so that opening a database
// does not depend on it.
FirebirdCancelOperation FirebirdCancelFunction(const FirebirdApi &api);
