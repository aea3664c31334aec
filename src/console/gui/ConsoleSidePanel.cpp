/*
 * Builds the console's side panel from three read-only lists over PanelListModels, stacked in a
 * vertical splitter, with the "Mit TabName" check box below. Each row keeps what it inserts in a
 * hidden column: column 1 for history and tables, column 2 for fields. The table list also keeps
 * the catalogue spelling in CatalogueNameRole. Moving the table focus clears the field list and
 * restarts a single-shot timer; when it fires, the field list shows a "*" row and is then probed
 * through the connection and BlockingWork given to bind. Without bind, only "*" appears.
 * Double-click and drop texts are read from the hidden columns of the focused or selected rows and
 * shaped by PanelInsertText.
 */
#include "console/gui/ConsoleSidePanel.h"

#include "common/Error.h"
#include "console/BlockingWork.h"
#include "console/ExecutionCancelled.h"
#include "console/PanelInsertText.h"
#include "console/gui/PanelListModel.h"
#include "db/SqlConnection.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QSplitter>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// The hidden column holds what a row inserts; the table list's also keeps
// the catalogue's spelling, which the field probe uses.
constexpr int CatalogueNameRole = Qt::UserRole + 1;

// Shared setup for the three lists: flat rows, no editing, whole-row focus, and rows can be
// dragged out as copies but nothing can be dropped onto them.
QTreeView *makeList(QWidget *parent, const char *objectName, QStandardItemModel *model)
{
    auto *view = new QTreeView(parent);
    view->setObjectName(QLatin1String(objectName));
    view->setModel(model);
    view->setRootIsDecorated(false);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setDragEnabled(true);
    view->setDragDropMode(QAbstractItemView::DragOnly);
    view->setDefaultDropAction(Qt::CopyAction);
    view->setAllColumnsShowFocus(true);
    return view;
}

} // namespace

ConsoleSidePanel::ConsoleSidePanel(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("paSelTabs"));

    // Column 0 shows the statement, possibly shortened; the hidden column 1 holds the full text
    // that focusedHistoryText returns.
    historyModel = new PanelListModel(ConsoleDragSource::History, 2, this);
    historyModel->setHorizontalHeaderLabels({tr("SQL History"), QString()});
    cxSqlHistoryTV = makeList(this, "cxSqlHistoryTV", historyModel);
    cxSqlHistoryTV->setColumnHidden(1, true);
    // Rows grow to show the multi-line statements.
    cxSqlHistoryTV->setWordWrap(true);
    cxSqlHistoryTV->setUniformRowHeights(false);

    tablesModel = new PanelListModel(ConsoleDragSource::Tables, 2, this);
    tablesModel->setHorizontalHeaderLabels({tr("Tabellen"), QString()});
    cxTablesTV = makeList(this, "cxTablesTV", tablesModel);
    cxTablesTV->setColumnHidden(1, true);
    cxTablesTV->setUniformRowHeights(true);

    // The columns are the shown text, the field number and the hidden value that inserts use.
    fieldsModel = new PanelListModel(ConsoleDragSource::Fields, 3, this);
    fieldsModel->setHorizontalHeaderLabels({tr("Felder"), QString(), QString()});
    cxFieldsTV = makeList(this, "cxFieldsTV", fieldsModel);
    cxFieldsTV->setColumnHidden(2, true);
    cxFieldsTV->setColumnWidth(0, 160);
    // The number column stays 25 pixels wide; the minimum section size is lowered to match, so the
    // header does not widen it.
    cxFieldsTV->setColumnWidth(1, 25);
    cxFieldsTV->header()->setMinimumSectionSize(25);
    cxFieldsTV->setUniformRowHeights(true);
    cxFieldsTV->setSelectionMode(QAbstractItemView::ExtendedSelection);

    auto *lists = new QSplitter(Qt::Vertical, this);
    lists->setObjectName(QStringLiteral("paSelTabsSplitter"));
    // The splitters between the lists do not snap closed.
    lists->setChildrenCollapsible(false);
    lists->addWidget(cxSqlHistoryTV);
    lists->addWidget(cxTablesTV);
    lists->addWidget(cxFieldsTV);
    // Only the table list takes extra height when the panel grows; 125/300/190 are the starting
    // heights.
    lists->setStretchFactor(0, 0);
    lists->setStretchFactor(1, 1);
    lists->setStretchFactor(2, 0);
    lists->setSizes({125, 300, 190});

    cbUseTabNames = new QCheckBox(tr("Mit TabName"), this);
    cbUseTabNames->setObjectName(QStringLiteral("cbUseTabNames"));
    // Checked at start, so field inserts carry the focused table's value as their prefix until the
    // user unchecks it.
    cbUseTabNames->setChecked(true);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(lists, 1);
    layout->addWidget(cbUseTabNames);
    setMinimumWidth(120);

    tiUpdateFields = new QTimer(this);
    tiUpdateFields->setObjectName(QStringLiteral("tiUpdateFields"));
    tiUpdateFields->setSingleShot(true);
    tiUpdateFields->setInterval(FieldDelayMs);
    connect(tiUpdateFields, &QTimer::timeout, this, &ConsoleSidePanel::tiUpdateFieldsTimer);
    // Fires on every move of the table focus, also by keyboard, and starts the delayed field load.
    connect(cxTablesTV->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &ConsoleSidePanel::cxTablesTVFocusedRecordChanged);

    for (QTreeView *view : {cxSqlHistoryTV, cxTablesTV, cxFieldsTV}) {
        // The signal carries only which list was clicked; the receiver asks doubleClickText, which
        // reads that list's focused row.
        connect(view, &QAbstractItemView::doubleClicked, this,
                [this, view] { emit listDoubleClicked(sourceOf(view)); });
    }
}

void ConsoleSidePanel::bind(SqlConnection *connection, BlockingWork *work,
                            std::function<void(const QString &)> showError)
{
    // Nothing here is owned; the pointers must outlive the panel or be rebound. showError may be
    // empty, and then probe errors are dropped.
    m_connection = connection;
    m_work = work;
    m_showError = std::move(showError);
}

ConsoleDragSource ConsoleSidePanel::sourceOf(const QObject *view) const
{
    if (view == cxSqlHistoryTV)
        return ConsoleDragSource::History;
    if (view == cxTablesTV)
        return ConsoleDragSource::Tables;
    if (view == cxFieldsTV)
        return ConsoleDragSource::Fields;
    // Any other object, for example the panel itself, maps to None, and the insert functions give
    // "" for it.
    return ConsoleDragSource::None;
}

// ------------------------------------------------------------------ rows

void ConsoleSidePanel::setHistory(const ConsoleHistory &history)
{
    // entries() is taken with the newest first, since row 0 is the one focused below.
    historyModel->removeRows(0, historyModel->rowCount());
    for (const ConsoleHistory::Entry &entry : history.entries()) {
        auto *display = new QStandardItem(entry.display);
        // The row may show a shortened text; its tooltip shows the whole statement.
        display->setToolTip(entry.full);
        historyModel->appendRow({display, new QStandardItem(entry.full)});
    }
    // The newest statement is focused after every run.
    if (historyModel->rowCount() > 0)
        cxSqlHistoryTV->setCurrentIndex(historyModel->index(0, 0));
}

void ConsoleSidePanel::setTables(const QList<ListedTable> &tables)
{
    tablesModel->removeRows(0, tablesModel->rowCount());
    // Filled in one go: a QStandardItemModel told its size first does not
    // announce every row on its own.
    tablesModel->setRowCount(int(tables.size()));
    for (int row = 0; row < tables.size(); ++row) {
        const ListedTable &table = tables.at(row);
        auto *value = new QStandardItem(table.name);
        value->setData(table.catalogueName, CatalogueNameRole);
        // Both columns show the same name; the value item also carries the catalogue spelling,
        // which the field probe prefers.
        tablesModel->setItem(row, 0, new QStandardItem(table.name));
        tablesModel->setItem(row, 1, value);
    }
}

QStringList ConsoleSidePanel::tableNames() const
{
    QStringList names;
    names.reserve(tablesModel->rowCount());
    for (int row = 0; row < tablesModel->rowCount(); ++row)
        names.append(tablesModel->item(row, 0)->text());
    return names;
}

void ConsoleSidePanel::clearDatabaseLists()
{
    // Stops a pending field load first, so the timer cannot probe a table of a database that is
    // gone.
    tiUpdateFields->stop();
    fieldsModel->removeRows(0, fieldsModel->rowCount());
    tablesModel->removeRows(0, tablesModel->rowCount());
}

bool ConsoleSidePanel::hasHistoryRows() const
{
    return historyModel->rowCount() > 0;
}

QString ConsoleSidePanel::focusedHistoryText() const
{
    const QModelIndex current = cxSqlHistoryTV->currentIndex();
    // The hidden column of the focused row is read whichever column holds the focus; "" when
    // nothing is focused.
    return current.isValid() ? historyModel->index(current.row(), 1).data().toString() : QString();
}

QString ConsoleSidePanel::focusedTableValue() const
{
    const QModelIndex current = cxTablesTV->currentIndex();
    return current.isValid() ? tablesModel->index(current.row(), 1).data().toString() : QString();
}

QString ConsoleSidePanel::fieldPrefixTable() const
{
    return cbUseTabNames->isChecked() ? focusedTableValue() : QString();
}

QString ConsoleSidePanel::focusedFieldValue() const
{
    const QModelIndex current = cxFieldsTV->currentIndex();
    return current.isValid() ? fieldsModel->index(current.row(), 2).data().toString() : QString();
}

QStringList ConsoleSidePanel::selectedFieldValues() const
{
    // The selection model lists the rows in the order they were selected.
    QStringList values;
    for (const QModelIndex &index : cxFieldsTV->selectionModel()->selectedIndexes()) {
        // selectedIndexes gives one index per selected cell, so without this filter each field
        // would appear once per column.
        if (index.column() != 0)
            continue;
        values.append(fieldsModel->index(index.row(), 2).data().toString());
    }
    return values;
}

void ConsoleSidePanel::focusNextHistoryRow()
{
    const int rows = historyModel->rowCount();
    if (rows == 0)
        return;
    const QModelIndex current = cxSqlHistoryTV->currentIndex();
    // Wraps at the end: with 3 rows, focus on row 2 goes to row 0; with no focus it starts at row
    // 0.
    const int next = current.isValid() ? (current.row() + 1) % rows : 0;
    cxSqlHistoryTV->setCurrentIndex(historyModel->index(next, 0));
}

// ---------------------------------------------------------- inserted text

QString ConsoleSidePanel::doubleClickText(ConsoleDragSource list, const QString &editorText) const
{
    switch (list) {
    case ConsoleDragSource::History:
        return focusedHistoryText();
    case ConsoleDragSource::Tables:
        // A double click writes "select" in lower case; a drop writes "Select".
        return PanelInsertText::table(focusedTableValue(), editorText, QStringLiteral("select * from "));
    case ConsoleDragSource::Fields: {
        const QString field = focusedFieldValue();
        // An empty focused field value gives "" rather than an insert of an empty name.
        return field.isEmpty() ? QString() : PanelInsertText::fields({field}, fieldPrefixTable(), editorText);
    }
    default:
        return QString();
    }
}

QString ConsoleSidePanel::dropText(ConsoleDragSource list, const QString &editorText) const
{
    switch (list) {
    case ConsoleDragSource::History:
        return focusedHistoryText();
    case ConsoleDragSource::Tables:
        return PanelInsertText::table(focusedTableValue(), editorText, QStringLiteral("Select * from "));
    case ConsoleDragSource::Fields:
        // Unlike a double click, a drop takes every selected field; with none selected the list
        // passed on is empty.
        return PanelInsertText::fields(selectedFieldValues(), fieldPrefixTable(), editorText);
    default:
        return QString();
    }
}

// ------------------------------------------------------------- field list

void ConsoleSidePanel::cxTablesTVFocusedRecordChanged()
{
    // Scrolling through the tables opens no query per row: the fields follow
    // once the focus has rested.
    fieldsModel->removeRows(0, fieldsModel->rowCount());
    // Each focus move within FieldDelayMs pushes the load back, so only the table where the focus
    // rests is probed.
    tiUpdateFields->stop();
    tiUpdateFields->start();
}

void ConsoleSidePanel::tiUpdateFieldsTimer()
{
    // Also called directly, so a timer still pending would otherwise load the same table a second
    // time.
    tiUpdateFields->stop();
    const QModelIndex current = cxTablesTV->currentIndex();
    if (!current.isValid())
        return;
    const QString shown = tablesModel->index(current.row(), 1).data().toString();
    QString catalogueName = tablesModel->index(current.row(), 1).data(CatalogueNameRole).toString();
    // Falls back to the shown value when the row has no catalogue spelling.
    if (catalogueName.isEmpty())
        catalogueName = shown;
    // The "*" row, numbered 0, appears at once and stays when there is no open connection, the
    // probe is cancelled or it fails.
    QList<ListedField> fields{{0, QStringLiteral("*"), QStringLiteral("*")}};
    setFields(fields);
    if (!m_connection || !m_connection->isOpen())
        return;
    // Without bound work the load runs through BlockingWork::direct().
    BlockingWork &work = m_work ? *m_work : BlockingWork::direct();
    try {
        // Load's result replaces `fields` only when it returns; a throw leaves the "*" row in
        // place.
        work.run(*m_connection, [&] { fields = FieldList::Load(*m_connection, catalogueName); });
    } catch (const ExecutionCancelled &) {
        // Stopped by the user: the list keeps its "*" row.
        return;
    } catch (const QuendraError &error) {
        if (m_showError)
            m_showError(tr("Die Felder der Tabelle %1 konnten nicht ermittelt werden:").arg(shown) + u'\n'
                        + error.message());
        return;
    }
    // The focus may have moved on while the probe ran.
    if (cxTablesTV->currentIndex().row() == current.row())
        setFields(fields);
}

void ConsoleSidePanel::setFields(const QList<ListedField> &fields)
{
    fieldsModel->removeRows(0, fieldsModel->rowCount());
    for (const ListedField &field : fields) {
        auto *number = new QStandardItem;
        // Stored as a number in the display role, not as text.
        number->setData(field.number, Qt::DisplayRole);
        fieldsModel->appendRow({new QStandardItem(field.text), number, new QStandardItem(field.value)});
    }
}
