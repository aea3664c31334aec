#pragma once

#include "db/DbError.h"
#include "db/SqlParams.h"

#include <QString>
#include <functional>
#include <vector>

class MultiRowInsert;
class SqlQuery;

// One record of the table import with its outcome. The outcome is final once
// the record's group has been committed.
struct ImportRecord {
    SqlParams params;                 // the values bound for the insert
    std::vector<QString> lineValues;  // the file's values, for the error file
    int line = 0;                     // of the file, where the record begins
    bool inserted = false;
    bool databaseError = false;       // refused by the server (else by the driver layer)
    QString message;                  // the refusal's text
};

// The connection broke during the import: the server's error, with where the
// import stands. Every record before `line` is stored and counted; the records
// from `line` on are not, except that when the reply to a commit was lost,
// the `uncertain` records of that group (lines `line` to `lastUncertainLine`)
// may or may not be stored.
class ImportConnectionLost : public DbError
{
public:
    ImportConnectionLost(const DbError &cause, int line, int uncertain = 0, int lastUncertainLine = 0)
        : DbError(cause), m_line(line), m_uncertain(uncertain), m_lastUncertainLine(lastUncertainLine)
    {
    }
    int line() const { return m_line; }
    int uncertain() const { return m_uncertain; }
    int lastUncertainLine() const { return m_lastUncertainLine; }

private:
    int m_line;
    int m_uncertain;
    int m_lastUncertainLine;
};

// Runs the import's inserts in groups of records under one transaction
// instead of a commit per record, with the outcome a commit per record
// would give: a refused record is undone alone (each statement is atomic on
// the servers the program speaks to) and takes no other record with it; a
// group the server rolled back as a whole (a deadlock) is run again from
// its first record. Records are settled, in file order, only after their
// group is committed, so every record counted as imported is in the table.
//
// With a multi-row insert (setMultiRowInsert) the records of a group are
// sent several per statement. A multi-row insert the server refuses was
// undone whole; its records are then run one by one, so that each refused
// record is refused alone.
//
// When the connection is already in a transaction of its caller, or
// transactions cannot be started, every record is settled at once, as
// before, one per statement.
//
// A record that fails while the user's stop is pending is never refused: the
// stop may have cancelled it. It and the records after it are dropped, the
// group is committed without them, and stoppedLine() names the first.
//
// A lost connection ends the group at once with ImportConnectionLost: its
// unsettled records are not counted, and nothing more is sent.
class ImportCommitGroup
{
public:
    // Records per commit.
    static constexpr int DefaultSize = 1000;
    // How often a group the server rolled back is run again before its
    // records are inserted one by one, each committing by itself.
    static constexpr int Attempts = 3;

    using Settle = std::function<void(const ImportRecord &record)>;

    // `mySql`: the connection speaks MySQL, whose deadlock error rolls the
    // whole transaction back.
    ImportCommitGroup(SqlQuery &command, bool mySql, Settle settle, int size = DefaultSize);
    // Rolls back a group that was neither committed nor settled (the import
    // ended by an error that was not passed through commit()).
    ~ImportCommitGroup();
    ImportCommitGroup(const ImportCommitGroup &) = delete;
    ImportCommitGroup &operator=(const ImportCommitGroup &) = delete;

    // Sends the records several per statement, `insert` holding the
    // statement for as many records as fit (at least 2). Set before the
    // first record.
    void setMultiRowInsert(MultiRowInsert *insert) { m_multiRow = insert; }

    // Executes the insert with the command's current parameters (with a
    // multi-row insert: once enough records wait) and commits when the
    // group is full. False when an insert failed because the user stopped
    // it (`stopped` says so): the records it held are neither imported nor
    // refused and are dropped, and so are the records after them;
    // stoppedLine() names the first of them.
    // A lost connection throws ImportConnectionLost.
    bool execute(std::vector<QString> lineValues, int line, const std::function<bool()> &stopped);
    // Whether the user stopped the import: a commit cancelled by that stop
    // is run once more.
    void setStopCheck(std::function<bool()> stopped) { m_stopped = std::move(stopped); }
    // Commits the records executed so far and settles them. A commit the
    // server refuses runs the group again; errors that persist reach the
    // caller, with the group's records unsettled. A lost connection throws
    // ImportConnectionLost (with the group's records uncertain when the
    // reply to the commit itself was lost).
    void commit();
    // Whether records wait for their commit.
    bool pending() const { return !m_records.empty(); }
    // The line of the first record a stop dropped, or 0.
    int stoppedLine() const { return m_stoppedLine; }

    // Whether an error of the server means the whole transaction is gone.
    static bool RolledBackWholeTransaction(const class DbError &error, bool mySql);

private:
    bool executeRecord(std::vector<QString> lineValues, int line, const std::function<bool()> &stopped);
    void commitGroup();
    [[noreturn]] void lose(const DbError &error, bool commitReplyLost, int fallbackLine);
    void runRecord(ImportRecord &record);
    bool stopPending() const { return m_stopped && m_stopped(); }
    // Runs every record of the group again in the open transaction; false
    // when the whole group was lost again. A record a stop made fail cuts
    // the group there.
    bool runGroupOnce();
    bool batching() const { return m_multiRow && m_open; }
    // Executes the records that wait for their statement; false when the
    // user stopped it (the records from there on are dropped).
    bool flush(const std::function<bool()> &stopped);
    bool runBatchOneByOne(std::size_t first, const std::function<bool()> &stopped);
    void dropFrom(std::size_t index);
    void rollbackQuietly();
    bool startGroup();
    void runAgain();
    void runEachByItself();
    void settleAll();

    std::function<bool()> m_stopped;

    SqlQuery &m_command;
    bool m_mySql;
    Settle m_settle;
    int m_size;
    bool m_grouped;                 // own transactions are in use
    bool m_open = false;            // a transaction of this group is open
    bool m_rolledBack = false;      // the last runRecord lost the whole group
    std::vector<ImportRecord> m_records;
    std::size_t m_executed = 0;     // records of m_records sent to the server
    MultiRowInsert *m_multiRow = nullptr;
    int m_stoppedLine = 0;
};
