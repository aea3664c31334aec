#pragma once

#include "db/ConnectionParams.h"
#include "db/DbError.h"
#include "db/FieldType.h"
#include "db/SqlParams.h"
#include "db/TransactionDesc.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

// The interface every backend implements (Firebird native API, MariaDB
// Connector/C, ODBC, and the recording driver of the tests). All calls run
// on the caller's thread and report failures by throwing DbError.

// The description of one result column.
struct TFieldDesc {
    QString name;
    TFieldType type = ftUnknown;
    int size = 0;        // text: declared length in characters; bytes: length; float: 4 when the
                         // backend reports single precision (MariaDB's FLOAT); else 0
    int precision = 0;   // decimals: total digits; else 0
    int scale = 0;       // decimals: digits after the separator; else 0
    bool nullable = true;
};

// A forward-only result. Rows are fetched from the server as next() asks,
// never all at once.
class DriverCursor
{
public:
    virtual ~DriverCursor() = default;
    virtual const std::vector<TFieldDesc> &fields() const = 0;
    // Moves to the next row; false at the end. The first call moves to the first row.
    virtual bool next() = 0;
    // The value of a column of the current row (see DbValue.h for the forms).
    virtual QVariant value(int column) const = 0;
    // Releases the server-side result; further next() calls return false.
    virtual void close() = 0;
};

// A statement prepared once and executed with the current parameter values.
class DriverStatement
{
public:
    virtual ~DriverStatement() = default;
    // Executes with `params` (bound in marker order); returns the affected rows.
    virtual qint64 execute(const SqlParams &params) = 0;
    // Executes a query with `params` and returns its cursor.
    virtual std::unique_ptr<DriverCursor> executeQuery(const SqlParams &params) = 0;
    // Whether the prepared statement returns rows.
    virtual bool returnsRows() const = 0;
};

class DriverConnection
{
public:
    virtual ~DriverConnection() = default;

    // A numeric driver option; backends apply what they know and ignore the rest.
    virtual void setOption(int code, int value) = 0;

    // Executes a statement as it is, without looking for parameter markers.
    virtual qint64 executeDirect(const QString &statement) = 0;
    // Opens a query as it is, without looking for parameter markers.
    virtual std::unique_ptr<DriverCursor> openDirect(const QString &statement) = 0;

    // Prepares a statement whose markers ParseParameters turned into "?".
    virtual std::unique_ptr<DriverStatement> prepare(const ParsedStatement &statement) = 0;

    // Explicit transactions; outside one every statement commits by itself.
    virtual void startTransaction(const TTransactionDesc &desc) = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;
    virtual bool inTransaction() const = 0;

    // The table names of the database, without or with the system tables.
    virtual QStringList tableNames(bool systemTables) = 0;
};

// Creates a backend connection from the settings and opens it.
class DriverBackend
{
public:
    virtual ~DriverBackend() = default;
    virtual std::unique_ptr<DriverConnection> connect(const TConnectionSettings &settings) = 0;
};
