/*
 * Carries out the table tab's actions on the marked tables: counting records, emptying, exporting
 * to and importing from CSV files, and marking rows. Each action opens a TableActionScope, which
 * remembers the current row, stores a pending grid edit, freezes the display and counts the marks,
 * and which undoes all of this however the action ends. The per-table loop runs inside `work.run`
 * on the connection, so a stop can reach a statement the server is running. Results are gathered
 * in local lists and written into the model on the calling thread after the run. Export and import
 * give the shared transfer object a stop check only while they run.
 */
#include "tables/TableOverview.h"

#include "common/Error.h"
#include "common/TickCount.h"
#include "console/BlockingWork.h"
#include "console/IdentifierQuoting.h"
#include "db/DbError.h"
#include "db/BackendNames.h"
#include "db/SqlConnection.h"
#include "db/SqlQuery.h"
#include "db/TransactionDesc.h"
#include "exchange/CustomDataAccess.h"
#include "exchange/ImportLogLine.h"
#include "exchange/TransferFile.h"
#include "tables/SystemTables.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <exception>
#include <utility>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("TableOverview", text);
}

// Ends a table action however it ends, so that an error never leaves the
// display frozen or the list away from the row the user was on.
class TableActionScope
{
public:
    // The mark count is taken inside BeginTableAction after the pending edit is stored, so a mark
    // just clicked is included.
    explicit TableActionScope(TableOverview &overview) : m_overview(overview), m_marked(overview.BeginTableAction()) {}
    ~TableActionScope() { m_overview.EndTableAction(); }
    TableActionScope(const TableActionScope &) = delete;
    TableActionScope &operator=(const TableActionScope &) = delete;

    int marked() const { return m_marked; }

private:
    TableOverview &m_overview;
    int m_marked;
};

// The transfer object asks this between the records of an export or an
// import, and forgets it afterwards (the console shares the object). When
// the progress counts records, each question is one record further.
class StopCheckScope
{
public:
    StopCheckScope(TCustomDataAccess &access, BlockingWork &work, bool countRecords) : m_access(access)
    {
        if (countRecords)
            m_access.setStopCheck([&work] {
                // In record mode the progress moves one step per record asked about, matching a
                // range set to the sum of the tables' counts.
                work.advanceProgress(1);
                return work.cancelled();
            });
        else
            m_access.setStopCheck([&work] { return work.cancelled(); });
    }
    // An empty function removes the check, so the shared object no longer refers to this run's
    // `work`.
    ~StopCheckScope() { m_access.setStopCheck({}); }
    StopCheckScope(const StopCheckScope &) = delete;
    StopCheckScope &operator=(const StopCheckScope &) = delete;

private:
    TCustomDataAccess &m_access;
};

void rollbackOpenTransaction(SqlConnection &connection)
{
    // Does nothing on a closed connection or when no transaction is open.
    if (connection.isOpen() && connection.inTransaction())
        connection.rollback();
}

// Rolls back until the transaction is gone. After a stop the server may
// refuse the first call that follows (Firebird reports a stop that came in
// between statements at the next one, and quendra-batch repeats its stop
// while the command runs), so a failed rollback is tried again.
void rollbackUntilGone(SqlConnection &connection)
{
    // Failures before the twentieth attempt are swallowed; the twentieth failure is thrown. The
    // loop also ends when the connection closes.
    constexpr int Attempts = 20;
    for (int attempt = 1; connection.isOpen() && connection.inTransaction(); ++attempt) {
        try {
            connection.rollback();
        } catch (const QuendraError &) {
            if (attempt >= Attempts)
                throw;
        }
    }
}

// Whether a rollback undoes a delete on `table`: on MySQL only tables of a
// transactional engine (InnoDB) take back what a stopped delete removed;
// MyISAM and its kind keep every record deleted before the stop. Unknown
// (the question itself failed) counts as yes.
bool rollbackUndoesDelete(SqlConnection &connection, const ListedTable &table)
{
    // Only a connection through the MariaDB/MySQL client library is asked; every other server
    // counts as transactional.
    if (connection.settings().libraryName.compare(BackendNames::MariaDbLibrary, Qt::CaseInsensitive) != 0)
        return true;
    try {
        SqlQuery query(connection);
        query.setSql(QStringLiteral("select ENGINE from information_schema.TABLES "
                                    "where TABLE_SCHEMA = database() and TABLE_NAME = :Name"));
        TParam &name = query.params().byName(QStringLiteral("Name"));
        name.type = ftString;
        // Bound as a parameter, in the catalogue spelling, so a quote in the name cannot break the
        // statement.
        name.value = table.catalogueName.isEmpty() ? table.name : table.catalogueName;
        query.open();
        // No row (e.g. a name the information schema does not hold) gives an empty engine, which
        // counts as transactional.
        const QString engine = query.eof() ? QString() : query.value(0).toString();
        query.close();
        return engine.isEmpty() || engine.compare(QLatin1String("InnoDB"), Qt::CaseInsensitive) == 0;
    } catch (const QuendraError &) {
        return true;
    }
}

// The German first line naming what failed, then the server's own text.
QuendraError tableError(const QString &firstLine, const QuendraError &cause)
{
    return QuendraError(firstLine + u'\n' + cause.message());
}

} // namespace

TableOverview::TableOverview(SqlConnection &connection, TCustomDataAccess &access, TableOverviewFrontend &frontend)
    : m_connection(connection), m_access(access), m_frontend(&frontend)
{
}

void TableOverview::setTables(const QList<ListedTable> &tables)
{
    m_model.setTables(tables);
}

void TableOverview::clear()
{
    m_model.clear();
}

QList<ListedTable> TableOverview::tables() const
{
    // In the model's row order.
    QList<ListedTable> all;
    all.reserve(m_model.rows().size());
    for (const TableOverviewRow &row : m_model.rows())
        all.append(row.table);
    return all;
}

// Row numbers of the model in ascending order.
QList<int> TableOverview::markedRows() const
{
    QList<int> rows;
    for (int r = 0; r < m_model.rows().size(); ++r) {
        if (m_model.row(r).isMarked())
            rows.append(r);
    }
    return rows;
}

QList<ListedTable> TableOverview::markedTables() const
{
    QList<ListedTable> marked;
    for (int r : markedRows())
        marked.append(m_model.row(r).table);
    return marked;
}

bool TableOverview::markByName(const QString &name)
{
    // A catalogue spelling that matches exactly wins: a case-sensitive
    // server may hold "artikel" and "ARTIKEL" side by side.
    QList<int> exact;
    QList<int> folded;
    // Example: with rows "artikel" and "ARTIKEL", the name "artikel" marks only the first, while
    // "Artikel" matches neither exactly and so marks both.
    for (int r = 0; r < m_model.rows().size(); ++r) {
        const ListedTable &table = m_model.row(r).table;
        if (table.catalogueName == name)
            exact.append(r);
        else if (table.name.compare(name, Qt::CaseInsensitive) == 0
                 || table.catalogueName.compare(name, Qt::CaseInsensitive) == 0)
            folded.append(r);
    }
    const QList<int> &rows = exact.isEmpty() ? folded : exact;
    // Only sets marks; marks already present stay.
    for (int r : rows)
        m_model.setChecked(r, 1);
    return !rows.isEmpty();
}

int TableOverview::BeginTableAction()
{
    // Remembered before the display freezes, so EndTableAction can return to it.
    m_rememberedRow = m_frontend->currentRow();
    // A mark just clicked in the grid counts.
    m_frontend->storePendingEdit();
    m_frontend->freezeDisplay(true);
    return int(markedRows().size());
}

void TableOverview::EndTableAction()
{
    // Restored only while the row is still inside the model; -1 means no row was current.
    if (m_rememberedRow >= 0 && m_rememberedRow < m_model.rowCount())
        m_frontend->setCurrentRow(m_rememberedRow);
    // Reset so that a later end without a begin restores nothing.
    m_rememberedRow = -1;
    m_frontend->freezeDisplay(false);
    m_frontend->actionEnded();
}

QString TableOverview::FileTableName(const ListedTable &table)
{
    // Only a to z: umlauts and other letters stay as they are.
    QString upper = table.name;
    // Example: "Straße" gives "STRAßE", because the ß is left as it is.
    for (QChar &c : upper) {
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - u'a' + u'A');
    }
    return upper;
}

QString TableOverview::StatementName(const ListedTable &table) const
{
    // The catalogue spelling, quoted by the rule of the connection's kind; the shown name is used
    // only when no catalogue spelling is stored.
    const QString &name = table.catalogueName.isEmpty() ? table.name : table.catalogueName;
    return IdentifierQuoting::forConnection(m_connection).quote(name);
}

QString TableOverview::itemProgress(const QString &action, int number, int total, const ListedTable &table) const
{
    // Example: ("Leeren", 3, 10, table Kunden) gives "Leeren", a line break, then "Tabelle 3 von
    // 10: KUNDEN".
    return action + u'\n' + tr("Tabelle %1 von %2: %3").arg(number).arg(total).arg(FileTableName(table));
}

TableOverview::Outcome TableOverview::CountRecords(BlockingWork &work)
{
    TableActionScope action(*this);
    const int marked = action.marked();
    const int rowCount = m_model.rowCount();
    Outcome outcome;
    // Counts all rows, not the marks: with no mark every table is counted, otherwise an unmarked
    // row gets no count.
    outcome.total = rowCount;
    // Counted on the worker's thread; the rows change on this one afterwards.
    QList<std::optional<qint64>> counts;
    counts.reserve(rowCount);
    work.setProgressRange(rowCount);
    // On the connection: a stop also ends a count the server is busy with.
    work.run(m_connection, [&] {
        for (int r = 0; r < rowCount; ++r) {
            const TableOverviewRow &row = m_model.row(r);
            work.showProgress(itemProgress(countProgressText(), r + 1, rowCount, row.table));
            if (work.cancelled()) {
                outcome.stopped = true;
                return;
            }
            std::optional<qint64> count;
            // With no row marked, every table is counted.
            if (marked == 0 || row.isMarked()) {
                try {
                    count = m_access.CountRecords(StatementName(row.table));
                } catch (const std::exception &) {
                    // Stopped while the server counted: the row keeps its count.
                    if (work.cancelled()) {
                        outcome.stopped = true;
                        return;
                    }
                    // The table cannot be counted (no rights, a view): it shows no count.
                }
            }
            // One entry per handled row, in row order. After a stop at the fourth of ten rows,
            // counts holds three entries, so rows 0 to 2 get new counts and rows 3 to 9 keep
            // theirs.
            counts.append(count);
            ++outcome.done;
            work.advanceProgress(1);
        }
    });
    // Written into the model only here, after the run, on the calling thread.
    for (int r = 0; r < counts.size(); ++r)
        m_model.setRecordCount(r, counts[r]);
    if (outcome.stopped)
        m_frontend->message(stoppedText(outcome.done, outcome.total), TableOverviewFrontend::MessageKind::Information);
    return outcome;
}

// Chooses whether the progress bar counts records or tables.
TableOverview::ProgressUnit TableOverview::progressUnit(const QList<int> &rows) const
{
    // Records where every table's count is known (counted before), else tables.
    qint64 records = 0;
    // Example: counts 100 and 50 give {true, 150}. One row without a count gives {false, 2}. A sum
    // of 0 also falls back to counting tables.
    for (int r : rows) {
        const std::optional<qint64> &count = m_model.row(r).recordCount;
        if (!count)
            return {false, rows.size()};
        records += *count;
    }
    if (records <= 0)
        return {false, rows.size()};
    return {true, records};
}

void TableOverview::InvertMarks()
{
    // Unlike the table actions, no TableActionScope is used, so the frontend's actionEnded is not
    // called.
    const int remembered = m_frontend->currentRow();
    m_frontend->storePendingEdit();
    m_frontend->freezeDisplay(true);
    for (int r = 0; r < m_model.rowCount(); ++r)
        m_model.setChecked(r, 1 - m_model.row(r).checked.value_or(0));
    if (remembered >= 0 && remembered < m_model.rowCount())
        m_frontend->setCurrentRow(remembered);
    m_frontend->freezeDisplay(false);
}

void TableOverview::ToggleMark(int row)
{
    // A row outside the model is ignored.
    if (row < 0 || row >= m_model.rowCount())
        return;
    m_model.setChecked(row, 1 - m_model.row(row).checked.value_or(0));
}

TableOverview::EmptyOutcome TableOverview::EmptyTables(BlockingWork &work)
{
    TableActionScope action(*this);
    EmptyOutcome outcome;
    // The total is the number of marks. If the user declines the question, the outcome comes back
    // with `confirmed` false and nothing is touched.
    outcome.total = action.marked();
    if (!m_frontend->confirmDestructive(emptyQuestion(action.marked())))
        return outcome;
    outcome.confirmed = true;
    const QList<int> rows = markedRows();
    const ProgressUnit unit = progressUnit(rows);
    work.setProgressRange(unit.total);
    // Pairs of row and new count, gathered in the worker and applied after the run.
    QList<std::pair<int, std::optional<qint64>>> counts;
    // An error is held back, so that the counts gathered before it still reach the model before it
    // is rethrown.
    std::exception_ptr failure;
    try {
        // On the connection: "Abbrechen" stops the running delete on the server.
        work.run(m_connection, [&] {
            // Read inside the run because on MySQL it queries the connection.
            const SystemTables system = SystemTables::forConnection(m_connection);
            for (int r : rows) {
                const TableOverviewRow &row = m_model.row(r);
                const ListedTable &table = row.table;
                // In record mode a table advances the bar by its known count, e.g. 100 for a table
                // of 100 records; otherwise by 1.
                const qint64 step = unit.records ? row.recordCount.value_or(0) : 1;
                work.showProgress(itemProgress(tr("Leeren"), outcome.done + 1, outcome.total, table));
                if (work.cancelled()) {
                    outcome.stopped = true;
                    return;
                }
                // A system table is never deleted from; it is noted and counted as done.
                if (system.isSystem(table)) {
                    outcome.notes.append(SystemTables::notEmptiedText(FileTableName(table)));
                    ++outcome.done;
                    work.advanceProgress(step);
                    continue;
                }
                // emptyOneTable returns false only after a stop. A table that kept part of its
                // records is recounted so that its row shows what remains.
                if (!emptyOneTable(work, table, outcome)) {
                    // A table that kept only part of its records shows how many.
                    if (outcome.partlyEmptied) {
                        try {
                            counts.append({r, m_access.CountRecords(StatementName(table))});
                        } catch (const QuendraError &) {
                            counts.append({r, std::nullopt});
                        }
                    }
                    return;
                }
                const QString name = StatementName(table);
                // A new count of more than 0 means the delete was refused or left records behind.
                qint64 count = 0;
                try {
                    count = m_access.CountRecords(name);
                } catch (const QuendraError &error) {
                    // If the count fails because of a stop, the table still counts as done, since
                    // its delete has already run.
                    if (work.cancelled()) {
                        // Emptied, but stopped before its new count was known.
                        ++outcome.done;
                        outcome.stopped = true;
                        return;
                    }
                    throw tableError(countFailedText(FileTableName(table)), error);
                }
                counts.append({r, count});
                if (count > 0)
                    outcome.remaining.append(FileTableName(table) + QStringLiteral(" -> ") + QString::number(count));
                ++outcome.done;
                work.advanceProgress(step);
            }
        });
    } catch (...) {
        failure = std::current_exception();
    }
    // Applied on every ending, including an error held in `failure`.
    for (const auto &[row, count] : std::as_const(counts))
        m_model.setRecordCount(row, count);
    if (failure)
        std::rethrow_exception(failure);
    // System-table notes and stop notes come first, then the stopped line. Nothing is shown when
    // there are no notes, no stop and no remaining records.
    QStringList report = outcome.notes;
    if (outcome.stopped)
        report.append(stoppedText(outcome.done, outcome.total));
    if (!outcome.remaining.isEmpty()) {
        QString text = emptyWarning(outcome.remaining);
        if (!report.isEmpty())
            text += QStringLiteral("\r\n") + report.join(QStringLiteral("\r\n"));
        m_frontend->message(text, TableOverviewFrontend::MessageKind::Warning);
    } else if (!report.isEmpty()) {
        m_frontend->message(report.join(QStringLiteral("\r\n")), TableOverviewFrontend::MessageKind::Information);
    }
    return outcome;
}

// Returns true when the loop may go on, false after a stop (with the notes and flags of `outcome`
// set).
bool TableOverview::emptyOneTable(BlockingWork &work, const ListedTable &table, EmptyOutcome &outcome)
{
    // In a transaction of its own, so that a stop leaves the table as it
    // was; inside a transaction the user has open, the delete joins it.
    const bool ownTransaction = !m_connection.inTransaction();
    if (ownTransaction) {
        TTransactionDesc descriptor;
        InitTransactionDesc(descriptor);
        m_connection.startTransaction(descriptor);
    }
    // Inside a transaction the user has open, nothing is rolled back here; the delete stays in
    // that transaction.
    const auto stopped = [&] {
        if (ownTransaction)
            rollbackUntilGone(m_connection);
        // A table without transactions keeps what the delete removed before
        // the stop; the message must not claim otherwise.
        outcome.partlyEmptied = !rollbackUndoesDelete(m_connection, table);
        outcome.notes.append(outcome.partlyEmptied ? stoppedPartlyText(FileTableName(table))
                                                   : stoppedInTableText(FileTableName(table)));
        outcome.stopped = true;
        return false;
    };
    bool refused = false;
    // The error is dropped on purpose: the new count shows the table was not emptied, and the
    // other tables go on.
    try {
        m_connection.executeDirect(QStringLiteral("Delete from ") + StatementName(table));
    } catch (const QuendraError &) {
        // A refused delete (a foreign key) shows in the count that follows.
        refused = true;
    }
    // Checked before commit or rollback, so a stop takes precedence even when the delete
    // succeeded.
    if (work.cancelled())
        return stopped();
    if (!ownTransaction)
        return true;
    // The refused delete's own transaction is rolled back and the loop goes on.
    if (refused) {
        rollbackUntilGone(m_connection);
        return true;
    }
    try {
        m_connection.commit();
    } catch (const QuendraError &error) {
        // A failed commit is rolled back before it is treated as a stop or thrown with the German
        // line first.
        rollbackUntilGone(m_connection);
        if (work.cancelled())
            return stopped();
        throw tableError(emptyFailedText(FileTableName(table)), error);
    }
    return true;
}

TableOverview::Outcome TableOverview::ExportTables(BlockingWork &work)
{
    TableActionScope action(*this);
    Outcome outcome;
    outcome.total = action.marked();
    // With no mark, or with no folder chosen, nothing is done and no message is shown.
    if (outcome.total == 0)
        return outcome;
    const std::optional<QString> folder = m_frontend->chooseFolder(TableOverviewFrontend::Transfer::Export);
    if (!folder)
        return outcome;
    // Asked once for all tables of this export.
    const bool withHeader = m_frontend->confirm(exportHeaderQuestion());
    const QList<int> rows = markedRows();
    const ProgressUnit unit = progressUnit(rows);
    work.setProgressRange(unit.total);
    QString stoppedTable;
    try {
        work.run(m_connection, [&] {
            // Asked between the records: a stop ends the export inside a table.
            StopCheckScope stopCheck(m_access, work, unit.records);
            // Left open by an export that an error ended.
            rollbackOpenTransaction(m_connection);
            for (int r : rows) {
                const ListedTable &table = m_model.row(r).table;
                work.showProgress(itemProgress(exportProgressText(), outcome.done + 1, outcome.total, table));
                if (work.cancelled()) {
                    outcome.stopped = true;
                    return;
                }
                const QString fileTable = FileTableName(table);
                const QString fileName = fileTable + QStringLiteral(".csv");
                TTransactionDesc descriptor;
                InitTransactionDesc(descriptor);
                // Started before the overwrite question. A declined overwrite still commits and
                // counts the table as done.
                m_connection.startTransaction(descriptor);
                // The older file stays until the new one is complete: a
                // failing or stopped export never costs the user the file he had.
                const bool exists = QFileInfo::exists(TransferFilePath(*folder, fileTable, QStringLiteral(".csv")));
                if (!exists || m_frontend->confirmDestructive(overwriteQuestion(fileName))) {
                    try {
                        // A false result shows an error for that file, and the export goes on with
                        // the next table.
                        if (!m_access.ExportTableToCSV(*folder, fileTable, StatementName(table), QString(), withHeader))
                            m_frontend->message(exportFailedText(fileName), TableOverviewFrontend::MessageKind::Error);
                    } catch (const QuendraError &error) {
                        if (work.cancelled()) {
                            rollbackUntilGone(m_connection);
                            // Remembered so the final message can name the table the stop
                            // interrupted.
                            stoppedTable = fileTable;
                            outcome.stopped = true;
                            return;
                        }
                        // Database errors get the German line naming the table; other
                        // QuendraErrors pass on unchanged.
                        if (dynamic_cast<const DbError *>(&error))
                            throw tableError(exportTableFailedText(fileTable), error);
                        throw;
                    }
                }
                try {
                    m_connection.commit();
                } catch (const QuendraError &) {
                    // The transaction only read; its file is written.
                    rollbackUntilGone(m_connection);
                    // Stopped during the commit: the table counts as done, and the next pass of
                    // the loop sees the stop and ends.
                    if (!work.cancelled())
                        throw;
                }
                ++outcome.done;
                // In record mode the stop check has already advanced the bar per record.
                if (!unit.records)
                    work.advanceProgress(1);
            }
        });
    } catch (...) {
        // No transaction of the export outlives it: the console would run
        // its statements in it.
        rollbackUntilGone(m_connection);
        throw;
    }
    // Ends the last table's transaction if one is still open after a normal end or a stop.
    rollbackOpenTransaction(m_connection);
    if (outcome.stopped) {
        QString text = stoppedText(outcome.done, outcome.total);
        if (!stoppedTable.isEmpty())
            text = TCustomDataAccess::exportStoppedText(stoppedTable) + QStringLiteral("\r\n") + text;
        m_frontend->message(text, TableOverviewFrontend::MessageKind::Information);
    } else {
        m_frontend->message(exportDoneText(), TableOverviewFrontend::MessageKind::Information);
    }
    return outcome;
}

TableOverview::Outcome TableOverview::ImportTables(BlockingWork &work)
{
    TableActionScope action(*this);
    // Emptied first, so an action that returns early or fails leaves no log from an earlier
    // import.
    m_importLog.clear();
    Outcome outcome;
    outcome.total = action.marked();
    if (outcome.total == 0)
        return outcome;
    const std::optional<QString> folder = m_frontend->chooseFolder(TableOverviewFrontend::Transfer::Import);
    if (!folder)
        return outcome;
    const bool withHeader = m_frontend->confirm(importHeaderQuestion());
    const QList<int> rows = markedRows();
    QStringList log;
    // The records of a file are not known before it is read: the bar counts tables.
    work.setProgressRange(rows.size());
    work.run(m_connection, [&] {
        // Without record counting, since the bar counts tables here.
        StopCheckScope stopCheck(m_access, work, false);
        const SystemTables system = SystemTables::forConnection(m_connection);
        for (int r : rows) {
            const ListedTable &table = m_model.row(r).table;
            work.showProgress(itemProgress(importProgressText(), outcome.done + 1, outcome.total, table));
            if (work.cancelled()) {
                outcome.stopped = true;
                return;
            }
            const QString fileTable = FileTableName(table);
            // A system table is never imported into; the log says so and it counts as done.
            if (system.isSystem(table)) {
                log.append(SystemTables::notImportedText(fileTable));
                ++outcome.done;
                work.advanceProgress(1);
                continue;
            }
            const quint32 started = TickCount();
            // A missing file is logged and counted as done; the next table follows.
            if (!QFileInfo::exists(TransferFilePath(*folder, fileTable, QStringLiteral(".csv")))) {
                log.append(ImportLogLineFileMissing(fileTable));
                ++outcome.done;
                work.advanceProgress(1);
                continue;
            }
            TImportResult result;
            try {
                m_access.ImportTableFromCSV(*folder, fileTable, StatementName(table), withHeader, result);
            } catch (const QuendraError &error) {
                // An error without a stop ends the import. A database error gets the German line
                // naming the table.
                if (!work.cancelled()) {
                    if (dynamic_cast<const DbError *>(&error))
                        throw tableError(importTableFailedText(fileTable), error);
                    throw;
                }
                // Stopped between two records: the log says where.
                log.append(fileTable + QStringLiteral(": ") + error.message());
                outcome.stopped = true;
                return;
            }
            if (result.FileUnreadable) {
                log.append(ImportLogLineFileUnreadable(fileTable));
            } else {
                // The tick difference is taken in quint32, so a wrap of the counter still gives
                // the right span. For example, started 4294967000 and now 704 give 1000, which
                // divided by 1000 is 1.
                QString line = ImportLogLine(fileTable, result, qint64(quint32(TickCount() - started) / 1000));
                // The transfer's notes follow on the same line, each after a blank.
                for (const QString &note : std::as_const(result.Notes))
                    line += u' ' + note;
                log.append(line);
            }
            ++outcome.done;
            work.advanceProgress(1);
        }
    });
    if (outcome.stopped)
        log.append(stoppedText(outcome.done, outcome.total));
    // Kept in the member as well, so the log of the last import stays available after it is shown.
    m_importLog = log;
    m_frontend->showImportLog(m_importLog);
    return outcome;
}

QString TableOverview::countProgressText()
{
    return tr("Ermittle Anzahl Records");
}

QString TableOverview::exportProgressText()
{
    return tr("Export");
}

QString TableOverview::importProgressText()
{
    return tr("Import");
}

QString TableOverview::emptyQuestion(int count)
{
    // `count` is the number of marked tables.
    return tr("Sollen die %1 Tabellen wirklich geleert werden?").arg(count);
}

QString TableOverview::emptyWarning(const QStringList &remaining)
{
    // Each line ends with CR LF, including the last. When EmptyTables appends its report after
    // another CR LF, an empty line separates the two parts.
    QString text = tr("Folgende Tabellen enthielten nach dem Löschen noch Records:") + QStringLiteral("\r\n");
    for (const QString &line : remaining)
        text += line + QStringLiteral("\r\n");
    return text;
}

QString TableOverview::exportFolderTitle()
{
    return tr("Bitte wechseln Sie ins Exportverzeichnis...");
}

QString TableOverview::importFolderTitle()
{
    return tr("Bitte wechseln Sie ins Importverzeichnis...");
}

QString TableOverview::folderFileNameText()
{
    return tr("Kein Dateiname nötig");
}

QString TableOverview::exportHeaderQuestion()
{
    return tr("Soll die Exportdateien als erste Zeile die Feldnamen enthalten?");
}

QString TableOverview::importHeaderQuestion()
{
    return tr("Enthalten die Importdatei als erste Zeile die Feldnamen?");
}

QString TableOverview::overwriteQuestion(const QString &fileName)
{
    return tr("Die Datei %1 existiert bereits. Soll sie überschrieben werden?").arg(fileName);
}

QString TableOverview::exportFailedText(const QString &fileName)
{
    return tr("Die Datei %1 konnte nicht exportiert werden.").arg(fileName);
}

QString TableOverview::exportDoneText()
{
    return tr("Das Exportieren ist abgeschlossen.");
}

QString TableOverview::stoppedInTableText(const QString &fileTableName)
{
    return tr("Abgebrochen: %1 wurde nicht geleert.").arg(fileTableName);
}

QString TableOverview::stoppedPartlyText(const QString &fileTableName)
{
    return tr("Abgebrochen: %1 wurde nur zum Teil geleert; die Tabelle kennt keine Transaktionen.")
        .arg(fileTableName);
}

QString TableOverview::countFailedText(const QString &fileTableName)
{
    return tr("Die Tabelle %1 konnte nicht gezählt werden:").arg(fileTableName);
}

QString TableOverview::emptyFailedText(const QString &fileTableName)
{
    return tr("Die Tabelle %1 konnte nicht geleert werden:").arg(fileTableName);
}

QString TableOverview::exportTableFailedText(const QString &fileTableName)
{
    return tr("Die Tabelle %1 konnte nicht exportiert werden:").arg(fileTableName);
}

QString TableOverview::importTableFailedText(const QString &fileTableName)
{
    return tr("Die Tabelle %1 konnte nicht importiert werden:").arg(fileTableName);
}

QString TableOverview::stoppedText(int done, int total)
{
    // Example: "Abgebrochen nach 3 von 10 Tabellen."
    return tr("Abgebrochen nach %1 von %2 Tabellen.").arg(done).arg(total);
}
