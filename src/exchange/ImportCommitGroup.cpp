#include "exchange/ImportCommitGroup.h"

#include "common/Error.h"
#include "db/DbError.h"
#include "db/DbErrors.h"
#include "db/SqlQuery.h"
#include "db/TransactionDesc.h"
#include "exchange/MultiRowInsert.h"

namespace {

constexpr int MySqlDeadlock = 1213;   // ER_LOCK_DEADLOCK: the transaction was rolled back

} // namespace

ImportCommitGroup::ImportCommitGroup(SqlQuery &command, bool mySql, Settle settle, int size)
    : m_command(command),
      m_mySql(mySql),
      m_settle(std::move(settle)),
      m_size(size > 0 ? size : 1),
      m_grouped(!command.connection().inTransaction())
{
    m_records.reserve(std::size_t(m_size));
}

ImportCommitGroup::~ImportCommitGroup()
{
    // Records that were never settled were never counted either.
    if (m_open)
        rollbackQuietly();
}

bool ImportCommitGroup::RolledBackWholeTransaction(const DbError &error, bool mySql)
{
    // SQLSTATE 40001 is the serialization failure (SQL Server's deadlock
    // victim, MySQL's deadlock too).
    return error.sqlState() == QLatin1String("40001") || (mySql && error.nativeCode() == MySqlDeadlock);
}

bool ImportCommitGroup::startGroup()
{
    if (!m_grouped || m_open)
        return m_open;
    try {
        TTransactionDesc desc;
        InitTransactionDesc(desc);
        m_command.connection().startTransaction(desc);
        m_open = true;
    } catch (const QuendraError &) {
        // A server that refuses the transaction gets a commit per record.
        m_grouped = false;
    }
    return m_open;
}

void ImportCommitGroup::runRecord(ImportRecord &record)
{
    m_rolledBack = false;
    record.inserted = false;
    record.databaseError = false;
    record.message.clear();
    try {
        m_command.execSql();
        record.inserted = true;
    } catch (const DbError &error) {
        if (IsConnectionLostError(error))
            throw;   // ends the group: see lose()
        record.databaseError = true;
        record.message = error.message();
        m_rolledBack = m_open && RolledBackWholeTransaction(error, m_mySql);
    } catch (const QuendraError &error) {
        record.message = error.message();
    }
}

bool ImportCommitGroup::execute(std::vector<QString> lineValues, int line, const std::function<bool()> &stopped)
{
    try {
        // A record or group a stop cut off ends the import as well.
        return executeRecord(std::move(lineValues), line, stopped) && m_stoppedLine == 0;
    } catch (const ImportConnectionLost &) {
        throw;
    } catch (const DbError &error) {
        if (!IsConnectionLostError(error))
            throw;
        lose(error, false, line);
    }
}

void ImportCommitGroup::lose(const DbError &error, bool commitReplyLost, int fallbackLine)
{
    const int line = m_records.empty() ? fallbackLine : m_records.front().line;
    const int uncertain = commitReplyLost ? int(m_records.size()) : 0;
    const int lastUncertainLine = commitReplyLost && !m_records.empty() ? m_records.back().line : 0;
    // The transaction went with the connection: nothing more is sent, and
    // the records that waited for their commit are not counted.
    m_records.clear();
    m_executed = 0;
    m_open = false;
    throw ImportConnectionLost(error, line, uncertain, lastUncertainLine);
}

bool ImportCommitGroup::executeRecord(std::vector<QString> lineValues, int line, const std::function<bool()> &stopped)
{
    startGroup();
    ImportRecord record;
    record.lineValues = std::move(lineValues);
    record.line = line;
    if (m_open)
        record.params = m_command.params();
    m_records.push_back(std::move(record));
    if (batching()) {
        // The record waits until its statement is full.
        if (int(m_records.size() - m_executed) >= m_multiRow->rows() && !flush(stopped))
            return false;
        if (m_open && int(m_records.size()) >= m_size)
            commit();
        return true;
    }
    m_executed = m_records.size();
    runRecord(m_records.back());
    if (!m_records.back().inserted && stopped && stopped()) {
        dropFrom(m_records.size() - 1);
        return false;
    }
    if (m_rolledBack)
        runAgain();
    if (!m_open)
        settleAll();   // no transaction of ours: the record stands by itself already
    else if (int(m_records.size()) >= m_size)
        commit();
    return true;
}

bool ImportCommitGroup::flush(const std::function<bool()> &stopped)
{
    const std::size_t first = m_executed;
    const int count = int(m_records.size() - first);
    if (count == 0)
        return true;
    m_executed = m_records.size();
    if (count == 1 || !batching())
        return runBatchOneByOne(first, stopped);
    m_rolledBack = false;
    try {
        m_multiRow->execute(&m_records[first], count);
        for (std::size_t i = first; i < m_records.size(); ++i)
            m_records[i].inserted = true;
        return true;
    } catch (const QuendraError &error) {
        const auto *dbError = dynamic_cast<const DbError *>(&error);
        if (dbError && IsConnectionLostError(*dbError))
            throw;
        if (stopped && stopped()) {
            // The stop cancelled the statement: its records are dropped.
            dropFrom(first);
            return false;
        }
        if (dbError && RolledBackWholeTransaction(*dbError, m_mySql)) {
            runAgain();
            return true;
        }
    }
    // The server undid the statement whole: one record at a time finds the
    // records it refuses, each by itself.
    return runBatchOneByOne(first, stopped);
}

bool ImportCommitGroup::runBatchOneByOne(std::size_t first, const std::function<bool()> &stopped)
{
    for (std::size_t i = first; i < m_records.size(); ++i) {
        ImportRecord &record = m_records[i];
        m_command.params() = record.params;
        runRecord(record);
        if (!record.inserted && stopped && stopped()) {
            dropFrom(i);
            return false;
        }
        if (m_rolledBack) {
            runAgain();
            return true;
        }
    }
    return true;
}

void ImportCommitGroup::dropFrom(std::size_t index)
{
    // A statement the server stopped may have left its row behind
    // (Firebird raises the cancel after the insert at times): the group is
    // rolled back and run again without the dropped records.
    m_stoppedLine = m_records[index].line;
    m_records.erase(m_records.begin() + std::ptrdiff_t(index), m_records.end());
    m_executed = m_records.size();
    if (m_open)
        runAgain();
    else
        settleAll();
}

void ImportCommitGroup::runAgain()
{
    // The server rolled the whole group back: nothing of it stands. Run it
    // again from its first record, in a new transaction.
    int attempt = 1;
    while (attempt < Attempts) {
        rollbackQuietly();
        if (!startGroup())
            break;
        const std::size_t before = m_records.size();
        if (runGroupOnce())
            return;
        // A stop cut the group: what is left runs once more, as the cut
        // record may have left its row behind.
        if (m_records.size() == before)
            ++attempt;
    }
    // Still lost: each record by itself, committing alone.
    runEachByItself();
}

bool ImportCommitGroup::runGroupOnce()
{
    for (std::size_t i = 0; i < m_records.size(); ++i) {
        ImportRecord &record = m_records[i];
        m_command.params() = record.params;
        runRecord(record);
        if (!record.inserted && stopPending()) {
            m_stoppedLine = record.line;
            m_records.erase(m_records.begin() + std::ptrdiff_t(i), m_records.end());
            m_executed = m_records.size();
            return false;
        }
        if (m_rolledBack)
            return false;
    }
    return true;
}

void ImportCommitGroup::rollbackQuietly()
{
    // The connection may still count the transaction the server ended.
    if (m_open || m_command.connection().inTransaction()) {
        try {
            m_command.connection().rollback();
        } catch (const QuendraError &) {
            // The server ended the transaction itself.
        }
    }
    m_open = false;
}

void ImportCommitGroup::runEachByItself()
{
    rollbackQuietly();
    for (std::size_t i = 0; i < m_records.size(); ++i) {
        ImportRecord &record = m_records[i];
        m_command.params() = record.params;
        runRecord(record);
        if (!record.inserted && stopPending()) {
            // Stopped, not refused: the records before it stand each by itself.
            m_stoppedLine = record.line;
            m_records.erase(m_records.begin() + std::ptrdiff_t(i), m_records.end());
            break;
        }
    }
    settleAll();
}

void ImportCommitGroup::commit()
{
    const int line = m_records.empty() ? 0 : m_records.front().line;
    try {
        commitGroup();
    } catch (const ImportConnectionLost &) {
        throw;
    } catch (const DbError &error) {
        if (!IsConnectionLostError(error))
            throw;
        lose(error, false, line);
    }
}

void ImportCommitGroup::commitGroup()
{
    // A stop that cancels the last statement drops its records; the
    // records before them are committed all the same.
    if (batching())
        flush(m_stopped);
    if (!m_open) {
        settleAll();
        return;
    }
    bool retriedAfterStop = false;
    for (int attempt = 1;; ++attempt) {
        try {
            m_command.connection().commit();
            m_open = false;
            settleAll();
            return;
        } catch (const DbError &error) {
            // Whether the server still committed the group before the
            // connection broke cannot be known.
            if (IsConnectionLostError(error))
                lose(error, true, 0);
            // A stop that reached the commit cancelled the commit itself; the
            // transaction is still open, so the group is committed after all
            // and the import stops with its records counted.
            if (!retriedAfterStop && m_stopped && m_stopped()) {
                retriedAfterStop = true;
                --attempt;
                continue;
            }
            if (!RolledBackWholeTransaction(error, m_mySql) || attempt >= Attempts) {
                // The records are not settled: none of them counts as imported.
                rollbackQuietly();
                m_records.clear();
                m_executed = 0;
                throw;
            }
        }
        runAgain();
        if (!m_open)
            return;   // settled one by one
    }
}

void ImportCommitGroup::settleAll()
{
    for (const ImportRecord &record : m_records)
        m_settle(record);
    m_records.clear();
    m_executed = 0;
}
