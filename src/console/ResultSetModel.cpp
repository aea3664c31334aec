/*
 * A table model over a query's result. open() runs the statement, reads a first packet into a
 * ResultRowStore and shows it in one model reset; fetchMore() and fetchAll() stage further rows
 * and announce them through beginInsertRows. Edits collect in one pending row, which cell() shows
 * in place of the stored values. submit() writes that row back through RowWriteBack as an insert
 * or update, and dropPending() discards it. A failed write makes the model read-only until
 * close(). m_busy, held through BusyScope around reading, resets and row changes, keeps
 * canFetchMore() false and sort() from starting meanwhile.
 */
#include "console/ResultSetModel.h"

#include "console/ConsoleDragSource.h"
#include "console/ExecutionCancelled.h"
#include "console/FieldValueParser.h"
#include "console/ResultRowOrder.h"
#include "console/RowWriteBack.h"
#include "db/DbValue.h"
#include "db/SqlConnection.h"
#include "db/SqlQuery.h"

#include <algorithm>

namespace {

// These are the field types that the grid right-aligns and shows with thousands separators.
bool isNumeric(TFieldType type)
{
    switch (type) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftAutoInc:
    case ftLargeint:
    case ftFMTBcd:
        return true;
    default:
        return false;
    }
}

// A number's text with the locale's thousands separators in its whole part
// ("1234567,5" -> "1.234.567,5"); texts in another form stay as they are.
QString withGroupSeparators(const QString &text, const QLocale &locale)
{
    // A leading sign is kept apart, then the whole digits run from start to end. For "-1234567.5":
    // start 1, end 8, rest ".5".
    qsizetype start = 0;
    if (start < text.size() && (text[start] == u'-' || text[start] == u'+'))
        ++start;
    qsizetype end = start;
    while (end < text.size() && text[end].isDigit())
        ++end;
    const QString rest = text.mid(end);
    // A text with three or fewer whole digits, an exponent, or a group separator already in it
    // passes through unchanged.
    if (end - start <= 3 || rest.contains(u'e', Qt::CaseInsensitive) || rest.contains(locale.groupSeparator()))
        return text;
    QString grouped = text.left(start);
    const QString digits = text.mid(start, end - start);
    const QString separator = locale.groupSeparator();
    for (qsizetype i = 0; i < digits.size(); ++i) {
        // For digits "1234567" (7 characters), a separator goes before i = 1 and i = 4, since 6
        // and 3 are multiples of 3. With "." as separator this gives "1.234.567".
        if (i > 0 && (digits.size() - i) % 3 == 0)
            grouped += separator;
        grouped += digits[i];
    }
    return grouped + rest;
}

} // namespace

bool ResultSetModel::isNumericField(TFieldType type)
{
    return isNumeric(type);
}

class ResultSetModel::BusyScope
{
public:
    // The previous value is restored on destruction, so scopes can nest and an outer one still
    // holds m_busy after an inner one ends.
    explicit BusyScope(bool &busy) : m_busy(busy), m_was(busy) { m_busy = true; }
    ~BusyScope() { m_busy = m_was; }
    BusyScope(const BusyScope &) = delete;
    BusyScope &operator=(const BusyScope &) = delete;

private:
    bool &m_busy;
    bool m_was;
};

ResultSetModel::ResultSetModel(QObject *parent) : QAbstractTableModel(parent), m_locale(DbValue::textLocale())
{
}

ResultSetModel::~ResultSetModel() = default;

QString ResultSetModel::writeFailedMessage()
{
    return tr("Diese Datenmenge kann nicht bearbeitet werden");
}

void ResultSetModel::open(SqlConnection &connection, const QString &statement, BlockingWork &work)
{
    // close() empties the model in its own reset and drops any pending edit, so a failure while
    // opening leaves an empty model.
    close();
    openResetting(connection, statement, work);
    // A read error in the first packet does not throw: the rows read before it are shown, and the
    // message follows through fetchFailed.
    if (!m_fetchError.isEmpty())
        emit fetchFailed(m_fetchError);
}

void ResultSetModel::openResetting(SqlConnection &connection, const QString &statement, BlockingWork &work)
{
    // The waiting part (the server runs the query and sends the first packet)
    // may run on another thread: meanwhile the model stays empty and its
    // views see no change; the rows read are staged, not shown.
    auto query = std::make_unique<SqlQuery>(connection);
    std::vector<TFieldDesc> fields;
    {
        BusyScope busy(m_busy);
        try {
            work.run(connection, [&] {
                // The text reaches the server as typed: a colon in it is the server's business.
                query->setParamCheck(false);
                query->setSql(statement);
                query->open();
                fields = query->fields();
                m_rows.reset(int(fields.size()));
                // m_query is set and the store sized before fetchRows(), which reads from m_query
                // and takes the column count from the store.
                m_query = std::move(query);
                fetchRows(PacketRows);
            });
        } catch (...) {
            // No model reset has begun here, so only the query and the staged rows are dropped,
            // and the exception goes on to the caller.
            m_query.reset();
            m_rows.reset(0);
            m_fetchError.clear();
            throw;
        }
    }
    BusyScope busy(m_busy);
    // The reset starts only after the waiting is done, so views never see a half-reset model while
    // the work runs.
    beginResetModel();
    try {
        m_connection = &connection;
        m_statement = statement;
        m_fields = std::move(fields);
        m_locale = DbValue::textLocale();
        // If creating the writer throws, forgetResult() empties the model within the same reset.
        m_writer = std::make_unique<RowWriteBack>(connection, statement, m_fields);
        // The first packet becomes visible in the same reset as the fields, so views see columns
        // and rows together.
        m_rows.commitStaged();
    } catch (...) {
        forgetResult();
        endResetModel();
        throw;
    }
    endResetModel();
}

void ResultSetModel::close()
{
    // The old state is taken before it is cleared, so readOnlyChanged(false) is emitted only on a
    // real change, after the reset has ended.
    const bool wasReadOnly = m_readOnly;
    {
        BusyScope busy(m_busy);
        beginResetModel();
        closeCursor();
        forgetResult();
        m_pending.reset();
        m_fetchError.clear();
        m_lastWriteError.clear();
        m_readOnly = false;
        endResetModel();
    }
    if (wasReadOnly)
        emit readOnlyChanged(false);
}

// Drops the query, its rows and what writing back needs; inside a model reset.
void ResultSetModel::forgetResult()
{
    m_query.reset();
    m_writer.reset();
    m_connection = nullptr;
    m_statement.clear();
    m_fields.clear();
    m_rows.reset(0);
}

void ResultSetModel::closeCursor()
{
    if (m_query)
        m_query->close();
}

// ---------------------------------------------------------------- fetching

bool ResultSetModel::canFetchMore(const QModelIndex &parent) const
{
    // Returning false while m_busy keeps a view from starting a fetch inside another fetch, a
    // reset or a sort.
    return !m_busy && !parent.isValid() && m_query && m_query->isOpen() && !m_query->eof();
}

void ResultSetModel::fetchRows(qsizetype limit)
{
    if (!m_query || !m_query->isOpen())
        return;
    const int columns = m_rows.columnCount();
    qsizetype read = 0;
    bool rowStaged = false;
    try {
        // A negative limit reads to the end. A limit of 0 reads nothing, but still lets the end
        // check below close a cursor that is already at its end.
        while ((limit < 0 || read < limit) && !m_query->eof()) {
            m_rows.stageRow();
            rowStaged = true;
            for (int column = 0; column < columns; ++column)
                m_rows.setStagedValue(column, m_query->value(column));
            rowStaged = false;
            ++read;
            m_query->next();
        }
    } catch (const DbError &error) {
        // Only the row being filled is dropped. Rows staged before the error stay staged and are
        // committed by the caller, so the rows read up to the failure are shown.
        if (rowStaged)
            m_rows.dropLastStaged();
        m_fetchError = error.message();
        // Closing the cursor makes canFetchMore() false, so no further packet is tried after an
        // error.
        closeCursor();
        return;
    }
    // Read to the end: the server's result is no longer needed.
    if (m_query->eof())
        closeCursor();
}

void ResultSetModel::fetchMore(const QModelIndex &parent)
{
    if (!canFetchMore(parent))
        return;
    appendFetched(PacketRows);
    // fetchFailed is emitted once the error has ended the reading.
    if (!m_fetchError.isEmpty() && !canFetchMore())
        emit fetchFailed(m_fetchError);
}

void ResultSetModel::appendFetched(qsizetype limit)
{
    BusyScope busy(m_busy);
    fetchRows(limit);
    // first is the size before committing, the index of the first new row: with 500 rows shown and
    // 500 staged, rows 500 to 999 are announced.
    const qsizetype first = m_rows.size();
    const qsizetype staged = m_rows.stagedCount();
    if (staged > 0) {
        beginInsertRows(QModelIndex(), int(first), int(first + staged - 1));
        m_rows.commitStaged();
        endInsertRows();
    }
}

void ResultSetModel::fetchAll()
{
    fetchAll(BlockingWork::direct());
}

void ResultSetModel::fetchAll(BlockingWork &work)
{
    if (!canFetchMore())
        return;
    // All rows are read first and announced once: a sorting proxy would
    // otherwise rework its mapping for every packet. The reading may run on
    // another thread; the rows it stages are not seen until they are announced.
    {
        BusyScope busy(m_busy);
        work.run(*m_connection, [this] { fetchRows(-1); });
        // When the work was cancelled and the reading ended in an error, the error is reported as
        // a cancellation.
        if (work.cancelled() && !m_fetchError.isEmpty())
            m_fetchError = ExecutionCancelled::messageText();
    }
    // With limit 0 nothing more is read; this announces in one insertion the rows that
    // fetchRows(-1) staged.
    appendFetched(0);
    if (!m_fetchError.isEmpty())
        emit fetchFailed(m_fetchError);
}

int ResultSetModel::totalRowCount()
{
    return totalRowCount(BlockingWork::direct());
}

int ResultSetModel::totalRowCount(BlockingWork &work)
{
    fetchAll(work);
    return rowCount();
}

// ---------------------------------------------------------------- reading

int ResultSetModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int ResultSetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_fields.size());
}

int ResultSetModel::fieldIndex(const QString &name) const
{
    for (std::size_t i = 0; i < m_fields.size(); ++i) {
        if (m_fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

QVariant ResultSetModel::cell(int row, int column) const
{
    // The row being edited shows its pending values, changed or not, instead of the stored ones.
    if (m_pending && m_pending->row == row)
        return m_pending->values[std::size_t(column)];
    return m_rows.value(row, column);
}

QString ResultSetModel::displayText(const QVariant &value, int column) const
{
    return DbValue::toText(value, m_fields[std::size_t(column)].type, m_locale);
}

QVariant ResultSetModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return QVariant();
    const QVariant value = cell(index.row(), index.column());
    switch (role) {
    case Qt::DisplayRole:
        // Numbers are shown with thousands separators; the editor gets them without.
        if (isNumeric(fieldType(index.column())) && value.isValid())
            return withGroupSeparators(displayText(value, index.column()), m_locale);
        [[fallthrough]];
    case Qt::EditRole:
        // Text values are shown as they are; exact decimals, which travel
        // as text too, in the user's form.
        if (value.typeId() == QMetaType::QString && !FieldValueParser::holdsDecimal(fieldType(index.column())))
            return value;
        return displayText(value, index.column());
    case ValueRole:
        return value;
    case SortRole:
        // Decimal fields hold text, which is read here in the C form as a double, so "10.5" sorts
        // after "9.75" instead of before it as text would.
        if (FieldValueParser::holdsDecimal(fieldType(index.column())) && value.isValid())
            return QLocale::c().toDouble(value.toString());
        return value;
    case Qt::TextAlignmentRole:
        if (isNumeric(fieldType(index.column())))
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return QVariant();
    default:
        return QVariant();
    }
}

QVariant ResultSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && section >= 0 && section < columnCount()
        && (role == Qt::DisplayRole || role == Qt::EditRole))
        return m_fields[std::size_t(section)].name;
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags ResultSetModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren | Qt::ItemIsDragEnabled;
    // Cells are editable only until a write fails; writeFailedWith() keeps the model read-only
    // until close().
    if (!m_readOnly)
        flags |= Qt::ItemIsEditable;
    return flags;
}

QStringList ResultSetModel::mimeTypes() const
{
    return {ConsoleDrag::mimeType()};
}

QMimeData *ResultSetModel::mimeData(const QModelIndexList &indexes) const
{
    if (indexes.isEmpty())
        return nullptr;
    // The drag data names only the result grid as its source, not the dragged cells.
    return ConsoleDrag::mimeData(ConsoleDragSource::ResultGrid);
}

QString ResultSetModel::tableName() const
{
    return m_writer ? m_writer->table() : QString();
}

// ---------------------------------------------------------------- editing

bool ResultSetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // EditRole and ValueRole are both accepted, and either value is parsed for the field.
    if (m_readOnly || !isOpen() || (role != Qt::EditRole && role != ValueRole) || !index.isValid()
        || index.model() != this || index.row() >= rowCount() || index.column() >= columnCount())
        return false;
    const std::optional<QVariant> parsed = FieldValueParser(m_locale).parse(value, field(index.column()));
    if (!parsed) {
        // A refused value leaves the cell as it was; m_inputError holds the field's refusal text.
        m_inputError = FieldValueParser::refusalText(field(index.column()));
        return false;
    }
    m_inputError.clear();
    int row = index.row();
    // A pending edit of another row is written first; if that fails, this edit is refused too, and
    // row may move up by one.
    if (!postPendingBefore(row))
        return false;
    const std::size_t column = std::size_t(index.column());
    // Opening and closing a cell editor without a change writes nothing.
    const QVariant current = cell(row, int(column));
    // A value counts as unchanged when both are NULL, or both are valid and equal; then no pending
    // row is started.
    if (current.isValid() == parsed->isValid() && (!current.isValid() || current == *parsed))
        return true;
    if (!m_pending)
        m_pending = PendingRow{row, false, m_rows.rowValues(row), std::vector<bool>(m_fields.size(), false)};
    m_pending->values[column] = *parsed;
    m_pending->changed[column] = true;
    const QModelIndex changed = this->index(row, int(column));
    emit dataChanged(changed, changed, {Qt::DisplayRole, Qt::EditRole, ValueRole, SortRole});
    return true;
}

bool ResultSetModel::postPendingBefore(int &row)
{
    if (!m_pending || m_pending->row == row)
        return true;
    const int pendingRow = m_pending->row;
    const bool inserted = m_pending->inserted;
    const qsizetype rowsBefore = m_rows.size();
    const bool ok = submit();
    // A new row that was dropped (left empty, or its write failed) moves the rows below it up.
    if (inserted && m_rows.size() < rowsBefore && pendingRow < row)
        --row;
    return ok;
}

bool ResultSetModel::insertRows(int row, int count, const QModelIndex &parent)
{
    // Only one row at a time, at any position from 0 to rowCount().
    if (m_readOnly || !isOpen() || parent.isValid() || count != 1 || row < 0 || row > rowCount())
        return false;
    if (!postPendingBefore(row))
        return false;
    const std::vector<QVariant> empty(m_fields.size());
    BusyScope busy(m_busy);
    beginInsertRows(QModelIndex(), row, row);
    // With no column marked changed, submit() discards this row unless a value is set in it.
    m_rows.insertRow(row, empty);
    m_pending = PendingRow{row, true, empty, std::vector<bool>(m_fields.size(), false)};
    endInsertRows();
    return true;
}

bool ResultSetModel::removeRows(int row, int count, const QModelIndex &parent)
{
    if (m_readOnly || !isOpen() || parent.isValid() || count < 1 || row < 0 || row + count > rowCount())
        return false;
    if (m_pending) {
        if (m_pending->row >= row && m_pending->row < row + count) {
            // The changes of a row that goes away are moot; a new row that
            // was never written just disappears.
            if (m_pending->inserted)
                --count;
            dropPending();
        } else if (!postPendingBefore(row)) {
            return false;
        }
    }
    for (int i = 0; i < count; ++i) {
        try {
            // Each row is deleted on the server before it leaves the store. On failure the rows
            // already deleted stay gone, and the model turns read-only.
            m_writer->deleteRow(m_rows.rowValues(row));
        } catch (const QuendraError &error) {
            return writeFailedWith(error.message());
        }
        // The index stays row, since every removal moves the following rows up.
        BusyScope busy(m_busy);
        beginRemoveRows(QModelIndex(), row, row);
        m_rows.removeRow(row);
        endRemoveRows();
    }
    return true;
}

bool ResultSetModel::submit()
{
    if (!m_pending)
        return true;
    const bool anyChange = std::any_of(m_pending->changed.begin(), m_pending->changed.end(), [](bool c) { return c; });
    // A pending row with no changed column is discarded; a new row goes away with it.
    if (!anyChange) {
        dropPending();
        return true;
    }
    const int row = m_pending->row;
    // written starts as the values sent; an insert replaces it with what the server stored.
    std::vector<QVariant> written = m_pending->values;
    try {
        if (m_pending->inserted)
            written = m_writer->insertRow(m_pending->values, m_pending->changed);
        else
            m_writer->updateRow(m_rows.rowValues(row), m_pending->values, m_pending->changed);
    } catch (const QuendraError &error) {
        return writeFailedWith(error.message());
    }
    // The written values are now the row's original values; a new row shows
    // what the server filled in (a generated key, a default), so that it can
    // be found again for the next change.
    const bool serverFilledIn = written != m_pending->values;
    // The store now holds the written values, and with the pending row gone, cell() reads from the
    // store again.
    m_rows.setRowValues(row, written);
    m_pending.reset();
    if (serverFilledIn && columnCount() > 0)
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    return true;
}

void ResultSetModel::sort(int column, Qt::SortOrder order)
{
    sort(column, order, BlockingWork::direct());
}

bool ResultSetModel::sort(int column, Qt::SortOrder order, BlockingWork &work)
{
    // A sort is refused while another reading, reset or sort holds m_busy.
    if (column < 0 || column >= columnCount() || m_busy)
        return false;
    // A pending edit is written first; a failed write drops it and the sort goes on.
    submit();
    fetchAll(work);
    // All rows must be in the store, since the order covers the whole result.
    if (canFetchMore())
        return false; // the reading was stopped

    // The rows only get read meanwhile; nothing fetches or edits until the order is set.
    std::vector<qsizetype> newOrder;
    {
        BusyScope busy(m_busy);
        work.runWithoutConnection([&] {
            work.showProgress(tr("Die Zeilen werden sortiert ..."));
            newOrder = ResultRowOrder::sorted(m_rows, column, order);
        });
    }
    // A cancelled sort, or an order that does not cover every row, leaves the rows as they were.
    if (work.cancelled() || qsizetype(newOrder.size()) != m_rows.size())
        return false;

    BusyScope busy(m_busy);
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    m_rows.reorder(newOrder);
    const QModelIndexList from = persistentIndexList();
    // newRowOf inverts the order and stays empty when there are no persistent indexes. For order
    // {2, 0, 1}, old row 2 becomes row 0, row 0 becomes row 1, and row 1 becomes row 2.
    std::vector<int> newRowOf(from.isEmpty() ? 0 : newOrder.size());
    for (std::size_t i = 0; i < newRowOf.size(); ++i)
        newRowOf[std::size_t(newOrder[i])] = int(i);
    QModelIndexList to;
    to.reserve(from.size());
    for (const QModelIndex &index : from)
        to.append(this->index(newRowOf[std::size_t(index.row())], index.column()));
    changePersistentIndexList(from, to);
    // m_announcedOrder points at the local order only while layoutChanged is being emitted, and is
    // null again afterwards.
    m_announcedOrder = &newOrder;
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    m_announcedOrder = nullptr;
    return true;
}

void ResultSetModel::revert()
{
    dropPending();
}

void ResultSetModel::dropPending()
{
    if (!m_pending)
        return;
    const int row = m_pending->row;
    // A new row that was never written leaves the model entirely.
    if (m_pending->inserted) {
        BusyScope busy(m_busy);
        beginRemoveRows(QModelIndex(), row, row);
        m_rows.removeRow(row);
        m_pending.reset();
        endRemoveRows();
        return;
    }
    m_pending.reset();
    // A changed existing row shows its stored values again.
    if (columnCount() > 0)
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

bool ResultSetModel::writeFailedWith(const QString &detail)
{
    m_lastWriteError = detail;
    dropPending();
    // readOnlyChanged is emitted only on the first failure; writeFailed is emitted on every one.
    const bool becameReadOnly = !m_readOnly;
    m_readOnly = true;
    if (becameReadOnly)
        emit readOnlyChanged(true);
    emit writeFailed(writeFailedMessage(), detail);
    // Always false, so callers can return its result directly.
    return false;
}
