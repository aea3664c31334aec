#include "tables/TableOverview.h"

#include "common/Error.h"
#include "common/TickCount.h"
#include "console/BlockingWork.h"
#include "console/IdentifierQuoting.h"
#include "db/SqlConnection.h"
#include "db/TransactionDesc.h"
#include "exchange/CustomDataAccess.h"
#include "exchange/ImportLogLine.h"
#include "exchange/TransferFile.h"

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
    explicit TableActionScope(TableOverview &overview) : m_overview(overview), m_marked(overview.BeginTableAction()) {}
    ~TableActionScope() { m_overview.EndTableAction(); }
    TableActionScope(const TableActionScope &) = delete;
    TableActionScope &operator=(const TableActionScope &) = delete;

    int marked() const { return m_marked; }

private:
    TableOverview &m_overview;
    int m_marked;
};

// The transfer object asks this between the records of an import, and
// forgets it afterwards (the console shares the object).
class StopCheckScope
{
public:
    StopCheckScope(TCustomDataAccess &access, const BlockingWork &work) : m_access(access)
    {
        m_access.setStopCheck([&work] { return work.cancelled(); });
    }
    ~StopCheckScope() { m_access.setStopCheck({}); }
    StopCheckScope(const StopCheckScope &) = delete;
    StopCheckScope &operator=(const StopCheckScope &) = delete;

private:
    TCustomDataAccess &m_access;
};

void rollbackOpenTransaction(SqlConnection &connection)
{
    if (connection.isOpen() && connection.inTransaction())
        connection.rollback();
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
    QList<ListedTable> all;
    all.reserve(m_model.rows().size());
    for (const TableOverviewRow &row : m_model.rows())
        all.append(row.table);
    return all;
}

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
    for (int r = 0; r < m_model.rows().size(); ++r) {
        const ListedTable &table = m_model.row(r).table;
        if (table.catalogueName == name)
            exact.append(r);
        else if (table.name.compare(name, Qt::CaseInsensitive) == 0
                 || table.catalogueName.compare(name, Qt::CaseInsensitive) == 0)
            folded.append(r);
    }
    const QList<int> &rows = exact.isEmpty() ? folded : exact;
    for (int r : rows)
        m_model.setChecked(r, 1);
    return !rows.isEmpty();
}

int TableOverview::BeginTableAction()
{
    m_rememberedRow = m_frontend->currentRow();
    // A mark just clicked in the grid counts.
    m_frontend->storePendingEdit();
    m_frontend->freezeDisplay(true);
    return int(markedRows().size());
}

void TableOverview::EndTableAction()
{
    if (m_rememberedRow >= 0 && m_rememberedRow < m_model.rowCount())
        m_frontend->setCurrentRow(m_rememberedRow);
    m_rememberedRow = -1;
    m_frontend->freezeDisplay(false);
    m_frontend->actionEnded();
}

QString TableOverview::FileTableName(const ListedTable &table)
{
    // Only a to z: umlauts and other letters stay as they are.
    QString upper = table.name;
    for (QChar &c : upper) {
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - u'a' + u'A');
    }
    return upper;
}

QString TableOverview::StatementName(const ListedTable &table) const
{
    const QString &name = table.catalogueName.isEmpty() ? table.name : table.catalogueName;
    return IdentifierQuoting::forConnection(m_connection).quote(name);
}

QString TableOverview::itemProgress(const QString &action, int number, int total, const ListedTable &table) const
{
    return action + u'\n' + tr("Tabelle %1 von %2: %3").arg(number).arg(total).arg(FileTableName(table));
}

TableOverview::Outcome TableOverview::CountRecords(BlockingWork &work)
{
    TableActionScope action(*this);
    const int marked = action.marked();
    const int rowCount = m_model.rowCount();
    Outcome outcome;
    outcome.total = rowCount;
    // Counted on the worker's thread; the rows change on this one afterwards.
    QList<std::optional<qint64>> counts;
    counts.reserve(rowCount);
    work.runWithoutConnection([&] {
        for (int r = 0; r < rowCount; ++r) {
            const TableOverviewRow &row = m_model.row(r);
            work.showProgress(itemProgress(countProgressText(), r + 1, rowCount, row.table));
            if (work.cancelled()) {
                outcome.stopped = true;
                return;
            }
            std::optional<qint64> count;
            if (marked == 0 || row.isMarked()) {
                try {
                    count = m_access.CountRecords(StatementName(row.table));
                } catch (const std::exception &) {
                    // The table cannot be counted (no rights, a view): it shows no count.
                }
            }
            counts.append(count);
            ++outcome.done;
        }
    });
    for (int r = 0; r < counts.size(); ++r)
        m_model.setRecordCount(r, counts[r]);
    if (outcome.stopped)
        m_frontend->message(stoppedText(outcome.done, outcome.total), TableOverviewFrontend::MessageKind::Information);
    return outcome;
}

void TableOverview::InvertMarks()
{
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
    if (row < 0 || row >= m_model.rowCount())
        return;
    m_model.setChecked(row, 1 - m_model.row(row).checked.value_or(0));
}

TableOverview::EmptyOutcome TableOverview::EmptyTables(BlockingWork &work)
{
    TableActionScope action(*this);
    EmptyOutcome outcome;
    outcome.total = action.marked();
    if (!m_frontend->confirm(emptyQuestion(action.marked())))
        return outcome;
    outcome.confirmed = true;
    const QList<int> rows = markedRows();
    QList<std::pair<int, qint64>> counts;
    std::exception_ptr failure;
    try {
        work.runWithoutConnection([&] {
            for (int r : rows) {
                const ListedTable &table = m_model.row(r).table;
                work.showProgress(itemProgress(tr("Leeren"), outcome.done + 1, outcome.total, table));
                if (work.cancelled()) {
                    outcome.stopped = true;
                    return;
                }
                const QString name = StatementName(table);
                // A refused delete shows in the count that follows.
                m_access.ExecSQL(QStringLiteral("Delete from ") + name);
                const qint64 count = m_access.CountRecords(name);
                counts.append({r, count});
                if (count > 0)
                    outcome.remaining.append(FileTableName(table) + QStringLiteral(" -> ") + QString::number(count));
                ++outcome.done;
            }
        });
    } catch (...) {
        failure = std::current_exception();
    }
    for (const auto &[row, count] : std::as_const(counts))
        m_model.setRecordCount(row, count);
    if (failure)
        std::rethrow_exception(failure);
    if (!outcome.remaining.isEmpty())
        m_frontend->message(emptyWarning(outcome.remaining), TableOverviewFrontend::MessageKind::Warning);
    if (outcome.stopped)
        m_frontend->message(stoppedText(outcome.done, outcome.total), TableOverviewFrontend::MessageKind::Information);
    return outcome;
}

TableOverview::Outcome TableOverview::ExportTables(BlockingWork &work)
{
    TableActionScope action(*this);
    Outcome outcome;
    outcome.total = action.marked();
    if (outcome.total == 0)
        return outcome;
    const std::optional<QString> folder = m_frontend->chooseFolder(TableOverviewFrontend::Transfer::Export);
    if (!folder)
        return outcome;
    const bool withHeader = m_frontend->confirm(exportHeaderQuestion());
    const QList<int> rows = markedRows();
    try {
        work.runWithoutConnection([&] {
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
                m_connection.startTransaction(descriptor);
                // The older file stays until the new one is complete: a
                // failing export never costs the user the file he had.
                const bool exists = QFileInfo::exists(TransferFilePath(*folder, fileTable, QStringLiteral(".csv")));
                if (!exists || m_frontend->confirm(overwriteQuestion(fileName))) {
                    if (!m_access.ExportTableToCSV(*folder, fileTable, StatementName(table), QString(), withHeader))
                        m_frontend->message(exportFailedText(fileName), TableOverviewFrontend::MessageKind::Error);
                }
                m_connection.commit();
                ++outcome.done;
            }
        });
    } catch (...) {
        // No transaction of the export outlives it: the console would run
        // its statements in it.
        rollbackOpenTransaction(m_connection);
        throw;
    }
    rollbackOpenTransaction(m_connection);
    if (outcome.stopped)
        m_frontend->message(stoppedText(outcome.done, outcome.total), TableOverviewFrontend::MessageKind::Information);
    else
        m_frontend->message(exportDoneText(), TableOverviewFrontend::MessageKind::Information);
    return outcome;
}

TableOverview::Outcome TableOverview::ImportTables(BlockingWork &work)
{
    TableActionScope action(*this);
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
    work.runWithoutConnection([&] {
        StopCheckScope stopCheck(m_access, work);
        for (int r : rows) {
            const ListedTable &table = m_model.row(r).table;
            work.showProgress(itemProgress(importProgressText(), outcome.done + 1, outcome.total, table));
            if (work.cancelled()) {
                outcome.stopped = true;
                return;
            }
            const QString fileTable = FileTableName(table);
            const quint32 started = TickCount();
            if (!QFileInfo::exists(TransferFilePath(*folder, fileTable, QStringLiteral(".csv")))) {
                log.append(ImportLogLineFileMissing(fileTable));
                ++outcome.done;
                continue;
            }
            TImportResult result;
            try {
                m_access.ImportTableFromCSV(*folder, fileTable, StatementName(table), withHeader, result);
            } catch (const QuendraError &error) {
                if (!work.cancelled())
                    throw;
                // Stopped between two records: the log says where.
                log.append(fileTable + QStringLiteral(": ") + error.message());
                outcome.stopped = true;
                return;
            }
            if (result.FileUnreadable) {
                log.append(ImportLogLineFileUnreadable(fileTable));
            } else {
                QString line = ImportLogLine(fileTable, result, qint64(quint32(TickCount() - started) / 1000));
                for (const QString &note : std::as_const(result.Notes))
                    line += u' ' + note;
                log.append(line);
            }
            ++outcome.done;
        }
    });
    if (outcome.stopped)
        log.append(stoppedText(outcome.done, outcome.total));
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
    return tr("Sollen die %1 Tabellen wirklich geleert werden?").arg(count);
}

QString TableOverview::emptyWarning(const QStringList &remaining)
{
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

QString TableOverview::stoppedText(int done, int total)
{
    return tr("Abgebrochen nach %1 von %2 Tabellen.").arg(done).arg(total);
}
