#pragma once

#include "common/Error.h"
#include "db/DatabaseKind.h"

#include <QString>
#include <QStringList>

// Raised when a standard join cannot be read; the statement is then not sent.
class SqlTransformError : public QuendraError
{
public:
    using QuendraError::QuendraError;
};

// Rewrites a statement for the server kind before it is sent:
// - for Oracle 8 (OracleServerVersion() starting with "8."), the standard
//   INNER/LEFT OUTER/RIGHT OUTER joins of a query into the comma form with
//   the conditions in WHERE and the outer-join marks "(+)";
// - for Oracle, the large-object parameters of an insert or update (entries
//   "NAME=ORACLOB" or "NAME=ORABLOB" of `lobParams`) into EMPTY_CLOB()/EMPTY_BLOB()
//   with a "returning ... into ..." clause.
// Every other kind gets the statement back unchanged.
QString TransformSQL(const QString &statement, DatabaseKind kind, const QStringList &lobParams = {});
