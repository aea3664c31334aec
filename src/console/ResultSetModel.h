#pragma once

#include "console/BlockingWork.h"
#include "console/ResultRowStore.h"
#include "db/Driver.h"
#include "models/RowReordering.h"

#include <QAbstractTableModel>
#include <QLocale>
#include <memory>
#include <optional>
#include <vector>

class RowWriteBack;
class SqlConnection;
class SqlQuery;

// The console's result set: a table model over a forward-only cursor that
// fetches its rows in packets of 100 as the view asks for them (all of them
// only on fetchAll()), and that writes every posted or deleted row back to
// the query's table at once.
//
// Editing works like a data set with one current row: setData() buffers the
// changes of one row; submit() posts it (one UPDATE or INSERT), revert()
// drops it; changing another row, inserting or removing posts the pending
// row first. removeRows() deletes each row at once (one DELETE per row).
// When a write fails (the query has no single table, the row was changed by
// someone else, a constraint, any error of the server) the pending changes
// are dropped, the rows show what they showed before the edit, and the set
// stays read-only until the next open(); writeFailed() tells why.
class ResultSetModel : public QAbstractTableModel, public RowReordering
{
    Q_OBJECT

public:
    static constexpr int PacketRows = 100;

    enum Roles {
        // The exact value in the driver layer's form (see DbValue.h); NULL
        // is an invalid QVariant.
        ValueRole = Qt::UserRole + 1,
        // A value that orders the column correctly: the exact value, but
        // decimals as double and NULL as an invalid QVariant.
        SortRole,
    };

    explicit ResultSetModel(QObject *parent = nullptr);
    ~ResultSetModel() override;

    // Runs the query exactly as typed (no parameter markers, no rewrite)
    // and fetches the first packet; the waiting is done through `work`.
    // Throws DbError (ExecutionCancelled when the user stopped it); the model
    // is then empty. The connection must stay open while the set is open.
    void open(SqlConnection &connection, const QString &statement, BlockingWork &work = BlockingWork::direct());
    // Closes the cursor and removes all rows and columns.
    void close();
    bool isOpen() const { return m_connection != nullptr; }
    const QString &statement() const { return m_statement; }

    // Fetching: more rows as the view scrolls, or all of them at once
    // (sorting, filtering, searching, the footer, counting).
    bool canFetchMore(const QModelIndex &parent = QModelIndex()) const override;
    void fetchMore(const QModelIndex &parent = QModelIndex()) override;
    void fetchAll();
    // The reading of the rest waits through `work`; an error of the server
    // (also a stop by the user) ends fetching as fetchFailed().
    void fetchAll(BlockingWork &work);
    // Fetches every row and returns their number.
    int totalRowCount();
    int totalRowCount(BlockingWork &work);
    // The error that ended fetching early, empty when none did.
    const QString &fetchError() const { return m_fetchError; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // A cell dragged onto the console's editor becomes a condition there;
    // the drag only names the grid, the editor reads the focused cell.
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;

    // The result's columns: name, type, size, precision, scale, nullability.
    const std::vector<TFieldDesc> &fields() const { return m_fields; }
    const TFieldDesc &field(int column) const { return m_fields.at(std::size_t(column)); }
    TFieldType fieldType(int column) const { return field(column).type; }
    int fieldSize(int column) const { return field(column).size; }
    bool fieldNullable(int column) const { return field(column).nullable; }
    int fieldIndex(const QString &name) const;
    // Whether the field holds numbers (shown right-aligned, with thousands separators).
    static bool isNumericField(TFieldType type);

    // Editing. setData() refuses a value that does not fit the field (not a
    // number, no date, too long) and everything while read-only.
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    // One row at a time; it is written on submit() once a value was set
    // (a new row left without any value is dropped).
    bool insertRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;
    bool removeRows(int row, int count, const QModelIndex &parent = QModelIndex()) override;
    bool submit() override;
    void revert() override;

    // Sorts the rows themselves by a column (all rows are fetched first;
    // a pending row is posted first) in the grid's order: NULL and empty
    // texts first in ascending order, then numbers and decimals by value,
    // dates and times, texts without regard to case; equal values keep their
    // order. A view sorts a million rows this way many times faster than
    // through a sorting proxy, which asks data() twice for every comparison.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    // The same with the ordering done through `work` (on another thread
    // behind a wait window); false when the user stopped it (the rows keep
    // their order) or nothing could be sorted.
    bool sort(int column, Qt::SortOrder order, BlockingWork &work);
    const std::vector<qsizetype> *announcedOrder() const override { return m_announcedOrder; }

    // Why the last setData() refused its value ("Ungültiges Datum").
    const QString &inputError() const { return m_inputError; }

    bool hasPendingRow() const { return m_pending.has_value(); }
    // The row with unposted changes, or -1.
    int pendingRow() const { return m_pending ? m_pending->row : -1; }
    bool isReadOnly() const { return m_readOnly; }
    // The reason of the last failed write (the server's message or ours).
    const QString &lastWriteError() const { return m_lastWriteError; }
    // The table the rows are written to, empty when the query has none.
    QString tableName() const;

    // The message of a failed write.
    static QString writeFailedMessage();

signals:
    // A write failed: `message` is "Diese Datenmenge kann nicht bearbeitet
    // werden", `detail` the reason (the server's message or ours).
    void writeFailed(const QString &message, const QString &detail);
    void readOnlyChanged(bool readOnly);
    // Fetching stopped at an error of the server; the rows read stay.
    void fetchFailed(const QString &message);

private:
    struct PendingRow {
        int row = -1;
        bool inserted = false;
        std::vector<QVariant> values;
        std::vector<bool> changed;
    };

    void openResetting(SqlConnection &connection, const QString &statement, BlockingWork &work);
    // Reads up to `limit` further rows (all when negative) into the staging area.
    void fetchRows(qsizetype limit);
    // Reads them and announces them as one insertion.
    void appendFetched(qsizetype limit);
    void closeCursor();
    void forgetResult();
    QVariant cell(int row, int column) const;
    QString displayText(const QVariant &value, int column) const;
    // Posts the pending row unless it is `row`; false when that write
    // failed. `row` moves up when a new row above it was dropped.
    bool postPendingBefore(int &row);
    bool writeFailedWith(const QString &detail);
    void dropPending();

    // Set while the model reads rows or announces a change of its rows: a
    // fetch asked for from inside such a notification would announce new
    // rows before every listener has heard of the change in progress.
    bool m_busy = false;
    class BusyScope;

    SqlConnection *m_connection = nullptr;
    std::unique_ptr<SqlQuery> m_query;
    std::unique_ptr<RowWriteBack> m_writer;
    QString m_statement;
    std::vector<TFieldDesc> m_fields;
    ResultRowStore m_rows;
    std::optional<PendingRow> m_pending;
    bool m_readOnly = false;
    QString m_lastWriteError;
    QString m_inputError;
    const std::vector<qsizetype> *m_announcedOrder = nullptr; // set while a sort announces its layout
    QString m_fetchError;
    QLocale m_locale;
};
