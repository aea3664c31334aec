#pragma once

#include "db/DatabaseKind.h"

#include <QString>

// Classify a database error by its message text, per server kind (dkCurrent
// accepted). The table import counts refused records by these classes.
bool IsDuplicateKeyError(const QString &errorMessage, DatabaseKind kind);
bool IsForeignKeyError(const QString &errorMessage, DatabaseKind kind);

class DbError;

// Whether the error says that the connection to the server is gone (the
// server closed or lost it, or a read or write on it ran out of time):
// nothing more can be done on that connection, and what the server did with
// the last statement sent is unknown.
bool IsConnectionLostError(const DbError &error);
