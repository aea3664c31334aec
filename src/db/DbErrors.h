#pragma once

#include "db/DatabaseKind.h"

#include <QString>

// Classify a database error by its message text, per server kind (dkCurrent
// accepted). The table import counts refused records by these classes.
bool IsDuplicateKeyError(const QString &errorMessage, DatabaseKind kind);
bool IsForeignKeyError(const QString &errorMessage, DatabaseKind kind);
