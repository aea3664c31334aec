#pragma once

#include "db/firebird/FirebirdApi.h"

#include <QByteArray>
#include <QByteArrayView>

// Reading and writing the contents of a blob through a blob handle. The
// handle is closed (or, after a failed write, cancelled) on every path.
namespace FirebirdBlob {

QByteArray read(const FirebirdApi &api, isc_db_handle *database, isc_tr_handle *transaction, ISC_QUAD id);

// Creates a blob in the transaction and returns its id for a parameter.
ISC_QUAD write(const FirebirdApi &api, isc_db_handle *database, isc_tr_handle *transaction, QByteArrayView bytes);

} // namespace FirebirdBlob
