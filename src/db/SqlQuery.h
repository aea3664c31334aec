#pragma once

#include "db/Driver.h"
#include "db/SqlConnection.h"

#include <memory>

// A query or statement object on a connection: a text with ":name"
// parameters, opened as a forward-only cursor or executed.
class SqlQuery
{
public:
    explicit SqlQuery(SqlConnection &connection);
    ~SqlQuery();

    SqlConnection &connection() { return m_connection; }

    // Sets the text (closing and unpreparing). With parameter checking on
    // (the default) the ":name" markers become the parameters.
    void setSql(const QString &statement);
    const QString &sql() const { return m_sql; }
    // Off: the text reaches the server as it is (definition statements,
    // procedure bodies); no parameters.
    void setParamCheck(bool on);

    SqlParams &params() { return m_params; }

    void prepare();
    void unprepare();
    bool isPrepared() const { return m_statement != nullptr; }

    // Runs the query and moves to its first row (eof() when it has none).
    void open();
    void close();
    bool isOpen() const { return m_cursor != nullptr; }
    bool isEmpty() const;   // not open, or no rows
    bool eof() const { return m_eof; }
    // Moves to the next row; at the end eof() becomes true.
    void next();

    const std::vector<TFieldDesc> &fields() const;
    int fieldCount() const { return int(fields().size()); }
    // Index of a field by name (letter case ignored), or -1.
    int fieldIndex(const QString &name) const;
    QVariant value(int column) const;
    bool isNull(int column) const { return !value(column).isValid(); }

    // Executes a statement that returns no rows; the affected rows.
    qint64 execSql();

private:
    friend class SqlConnection;
    // The connection is being destroyed before this query: the query closes
    // and from then on refuses to run.
    void connectionGone();
    DriverConnection &driver();
    // Throws when there is no statement text to run.
    void requireStatement() const;

    SqlConnection &m_connection;
    bool m_connectionGone = false;
    QString m_sql;
    bool m_paramCheck = true;
    SqlParams m_params;
    ParsedStatement m_parsed;
    std::unique_ptr<DriverStatement> m_statement;
    std::unique_ptr<DriverCursor> m_cursor;
    bool m_eof = true;
    bool m_hasRows = false;
};
