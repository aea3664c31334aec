#pragma once

#include <QString>
#include <map>
#include <memory>

class SqlConnection;
class SqlQuery;
struct ImportRecord;

// The import's insert of several records in one statement:
//   insert into T (A, B) values (:R1C1, :R1C2), (:R2C1, :R2C2), ...
// saving the server a round trip per record. It is prepared once for each
// number of records it runs with (the full batch, and the shorter one that
// ends a group or the file). Only for tables whose engine undoes a failing
// statement whole: a refused multi-row insert then leaves no row behind.
class MultiRowInsert
{
public:
    // Records per statement when the server leaves room for them.
    static constexpr int DefaultRows = 100;

    // `head` is the statement up to its values: "insert into T (A, B) values ".
    // `columns` is the number of values of a record.
    MultiRowInsert(SqlConnection &connection, QString head, int columns, int rows = DefaultRows);
    ~MultiRowInsert();
    MultiRowInsert(const MultiRowInsert &) = delete;
    MultiRowInsert &operator=(const MultiRowInsert &) = delete;

    int rows() const { return m_rows; }
    int columns() const { return m_columns; }

    // Inserts `count` records (2 up to rows()) in one statement, bound from
    // each record's parameters. Errors reach the caller.
    void execute(const ImportRecord *records, int count);

    static QString statementText(const QString &head, int columns, int rows);
    // How many records of `columns` values one statement may carry: at most
    // `wanted`, within the server's 65,535 parameter markers, and small
    // enough that the statement's values (a record without large objects
    // holds at most 64 KiB) fit half of the server's packet limit
    // `maxPacket` (0: unknown, the server's default of 16 MiB). Below 2 the
    // records go one per statement.
    static int rowsFor(int columns, qint64 maxPacket, int wanted = DefaultRows);

private:
    SqlQuery &statementFor(int rows);

    SqlConnection &m_connection;
    QString m_head;
    int m_columns;
    int m_rows;
    std::map<int, std::unique_ptr<SqlQuery>> m_statements;
};
