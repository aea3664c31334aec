// DataGrid: keyboard, the cursor, check boxes, editing in place and incremental search.
#include "ui/DataGrid.h"

#include "models/ColumnFilterProxyModel.h"
#include "ui/GridHeaderView.h"
#include "ui/GridItemDelegate.h"
#include "models/GroupingProxyModel.h"

#include <QApplication>
#include <QHeaderView>

#include <algorithm>

bool DataGrid::columnFocusable(int column) const
{
    // A column with no options counts as focusable; one with options must be both focusable and
    // visible, so a hidden column never takes the cursor.
    const GridColumn *options = columnOptions(column);
    return !options || (options->focusable && options->visible);
}

QModelIndex DataGrid::currentModelIndex() const { return toModel(activeView()->currentIndex()); }

int DataGrid::currentModelRow() const
{
    const QModelIndex index = currentModelIndex();
    return index.isValid() ? index.row() : -1;
}

void DataGrid::setCurrentModelRow(int row, int column)
{
    // Rows outside the model are ignored. A row the filter hides maps to no view index and is
    // ignored below as well.
    if (!m_model || row < 0 || row >= m_model->rowCount())
        return;
    // Without a column the cursor keeps the current cell's column.
    if (column < 0) {
        const QModelIndex current = currentModelIndex();
        column = current.isValid() ? current.column() : -1;
    }
    // Otherwise the first focusable column in shown order is used. For example, shown order [2, 0,
    // 3] with column 2 not focusable gives column 0. Column 0 is the fallback when no shown column
    // is focusable.
    if (column < 0 || !columnFocusable(column)) {
        const QList<int> visible = visibleColumns();
        column = 0;
        for (int c : visible) {
            if (columnFocusable(c)) {
                column = c;
                break;
            }
        }
    }
    const QModelIndex target = fromModel(m_model->index(row, column));
    if (!target.isValid())
        return;
    QAbstractItemView *view = activeView();
    // In the tree, every enclosing group is expanded first, so the target row can be shown and
    // scrolled to.
    if (view == m_tree)
        for (QModelIndex parent = target.parent(); parent.isValid(); parent = parent.parent())
            m_tree->expand(parent);
    view->setCurrentIndex(target);
    view->scrollTo(target);
}

void DataGrid::viewCurrentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    // A cursor move made by searchFor sets m_searching and keeps the typed search text; any other
    // move starts a new search.
    if (!m_searching)
        m_searchText.clear();
    QAbstractItemView *view = activeView();
    // The index is checked against the active view's model, because an index from the hidden view
    // must not be adjusted here.
    if (current.isValid() && current.model() == view->model() && !columnFocusable(current.column())) {
        // A click into a column that cannot take the focus leaves the cursor on the row's nearest focusable cell.
        const QModelIndex adjusted = gridFocusableCell(view, current, -1, false);
        if (adjusted.isValid() && adjusted != current) {
            // The cursor is moved with NoUpdate, so the selection stays as it is. The method
            // returns before posting or emitting for the refused cell.
            view->selectionModel()->setCurrentIndex(adjusted, QItemSelectionModel::NoUpdate);
            return;
        }
    }
    // Leaving a row posts it. While the rows themselves change (a delete, a
    // reset) the model is not asked to post in the middle of that change, and
    // the row just inserted is not posted while it becomes the current one:
    // still empty, the model would drop the very row the view is moving to.
    const bool rowChanged = previous.isValid() && current.isValid()
                            && (previous.row() != current.row() || previous.parent() != current.parent());
    // Rows are compared as model rows because m_newRow is a persistent model index. The view index
    // may belong to the filter or to the grouping proxy.
    const bool ontoNewRow = m_newRow.isValid() && toModel(current).row() == m_newRow.row();
    if (m_modelBusy == 0 && m_model && rowChanged && !ontoNewRow) {
        // Leaving the new row ends its protection, so from then on it is posted like any other
        // row.
        if (m_newRow.isValid() && toModel(previous).row() == m_newRow.row())
            m_newRow = QPersistentModelIndex();
        m_model->submit();
    }
    emit currentRowChanged(currentModelRow());
}

QModelIndex DataGrid::gridFocusableCell(QAbstractItemView *view, const QModelIndex &target, int step, bool wrap)
{
    if (!target.isValid() || columnFocusable(target.column()))
        return target;
    // Visual positions come from the header of the view asked, so columns the user has moved are
    // walked in the order they are shown.
    const QHeaderView *header = view == m_tree ? static_cast<QHeaderView *>(m_treeHeader) : m_tableHeader;
    const int visual = header->visualIndex(target.column());
    // In wrap mode the walk starts at the target's own visual position. That position is skipped,
    // since the target is not focusable. The walk continues to the row's end, then to the start
    // (or the end, for step -1) of the next row in the same parent. When the rows run out, the
    // cursor stays where it is.
    if (wrap) {
        // Tab goes on to the next focusable cell, into the next row when the row ends.
        const QAbstractItemModel *model = target.model();
        const QModelIndex parent = target.parent();
        int v = visual;
        for (int row = target.row(); row >= 0 && row < model->rowCount(parent); row += step) {
            for (; v >= 0 && v < header->count(); v += step) {
                const int logical = header->logicalIndex(v);
                if (!header->isSectionHidden(logical) && columnFocusable(logical))
                    return model->index(row, logical, parent);
            }
            v = step > 0 ? 0 : header->count() - 1;
        }
        return view->currentIndex();
    }
    // Without wrap, the walk stays in the target's row. It looks in the step's direction first,
    // then the other way. The target comes back unchanged when no cell in that row qualifies.
    for (int direction : {step, -step}) {
        for (int v = visual + direction; v >= 0 && v < header->count(); v += direction) {
            const int logical = header->logicalIndex(v);
            if (!header->isSectionHidden(logical) && columnFocusable(logical))
                return target.siblingAtColumn(logical);
        }
    }
    return target;
}

GridEditMode DataGrid::gridEditMode(QAbstractItemView *, const QModelIndex &index,
                                   QAbstractItemView::EditTrigger trigger)
{
    if (!index.isValid() || !m_model)
        return GridEditMode::Deny;
    // Group header and summary rows of the grouping proxy hold no model data and are never edited.
    if (index.model() == m_grouping && m_grouping->rowKind(index) != GroupingProxyModel::RowKind::Data)
        return GridEditMode::Deny;
    const GridColumn *options = columnOptions(index.column());
    // Check boxes toggle on a click or the space key; they never open an editor.
    if (options && options->checkBox)
        return GridEditMode::DelegateOnly;
    if ((options && options->readOnly) || !m_editingEnabled || m_searchEnabled)
        return GridEditMode::Deny;
    const QModelIndex modelIndex = toModel(index);
    if (!(m_model->flags(modelIndex) & Qt::ItemIsEditable)) {
        // The "not editable" message appears only for typing, the edit key or a double click. A
        // plain click on a locked cell therefore stays silent.
        const bool userAsked = trigger == QAbstractItemView::AnyKeyPressed || trigger == QAbstractItemView::EditKeyPressed
                               || trigger == QAbstractItemView::DoubleClicked;
        if (userAsked)
            showError(notEditableText());
        return GridEditMode::Deny;
    }
    return GridEditMode::Allow;
}

bool DataGrid::gridInputRefused(QAbstractItemView *, const QModelIndex &index)
{
    // Only a value the delegate refused counts. Any other failed commit returns false and is left
    // to the view.
    if (!m_delegate->takeRefusal())
        return false;
    // The owner's function gets the model index, not the view index. An empty reason falls back to
    // the generic text.
    const QString reason = m_inputError ? m_inputError(toModel(index)) : QString();
    showError(reason.isEmpty() ? tr("Ungültiger Wert") : reason);
    return true;
}

bool DataGrid::toggleCheckBox(const QModelIndex &viewIndex)
{
    const QModelIndex modelIndex = toModel(viewIndex);
    if (!modelIndex.isValid())
        return false;
    const GridColumn *options = columnOptions(modelIndex.column());
    if (!options || !options->checkBox || options->readOnly || !m_editingEnabled)
        return false;
    if (!(m_model->flags(modelIndex) & Qt::ItemIsEditable)) {
        showError(notEditableText());
        return false;
    }
    // The cell's edit value decides the current state, and the opposite configured value is
    // written. No post happens here; gridKeyPress posts afterwards.
    const bool checked = GridItemDelegate::isChecked(*options, modelIndex.data(Qt::EditRole));
    return m_model->setData(modelIndex, checked ? options->uncheckedValue : options->checkedValue, Qt::EditRole);
}

bool DataGrid::gridKeyPress(QAbstractItemView *view, QKeyEvent *event)
{
    const QModelIndex current = view->currentIndex();
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const GridColumn *options = current.isValid() ? columnOptions(current.column()) : nullptr;

    // Space is checked before incremental search, so check-box columns still toggle while search
    // is on. The key is consumed even when the toggle is refused.
    if (event->key() == Qt::Key_Space && modifiers == Qt::NoModifier && options && options->checkBox) {
        // The space key toggles the focused check box and saves the row.
        if (toggleCheckBox(current))
            postRow();
        return true;
    }
    // Keys the search takes never reach the editing keys below. For example, Escape with typed
    // search text only clears that text and does not revert the row.
    if (m_searchEnabled && searchKey(view, event))
        return true;

    switch (event->key()) {
    case Qt::Key_Insert:
        if (modifiers != Qt::NoModifier)
            return false;
        insertRow();
        return true;
    case Qt::Key_Delete:
        if (modifiers != Qt::ControlModifier)
            return false;
        deleteSelectedRows();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        postRow();
        return true;
    case Qt::Key_Escape:
        cancelRow();
        return true;
    case Qt::Key_End:
        // Ctrl+End goes to the real last row: the rows not read yet are read
        // first (the owner does that behind its wait window); the view then moves.
        if (modifiers == Qt::ControlModifier && m_model && m_model->canFetchMore({}) && !fetchAllRows())
            return true;
        return false;
    case Qt::Key_Down: {
        // Down on the last row appends a new row, when the grid may add rows.
        if (modifiers != Qt::NoModifier || view != m_table || !current.isValid() || !m_editingEnabled
            || m_searchEnabled || !m_insertDeleteEnabled || !m_model || m_model->canFetchMore({}))
            return false;
        // current.row() is a row of the filter proxy, because the table view shows that proxy's
        // rows.
        if (current.row() + 1 < m_filter->rowCount() || !modelAllowsEditing())
            return false;
        appendRow();
        return true;
    }
    default:
        return false;
    }
}

bool DataGrid::searchKey(QAbstractItemView *view, QKeyEvent *event)
{
    // Shift is ignored, so capital letters and shifted characters extend the search text. Other
    // modifiers leave the key to the view.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    if (event->key() == Qt::Key_Backspace) {
        // Backspace is always consumed, even with no search text. The shorter text is searched
        // again from the current row unless it is empty. The text is shortened even when that
        // search finds nothing.
        if (!m_searchText.isEmpty()) {
            const QString shorter = m_searchText.chopped(1);
            if (!shorter.isEmpty())
                searchFor(shorter);
            m_searchText = shorter;
        }
        return true;
    }
    if (event->key() == Qt::Key_Escape && !m_searchText.isEmpty()) {
        m_searchText.clear();
        return true;
    }
    const QString text = event->text();
    // Only printable input extends the search. Control keys fall through to gridKeyPress.
    if (modifiers != Qt::NoModifier || text.isEmpty() || !text.at(0).isPrint())
        return false;
    const QString candidate = m_searchText + text;
    // A character that matches no row is refused, the text stays as it was.
    if (searchFor(candidate))
        m_searchText = candidate;
    else
        QApplication::beep();
    Q_UNUSED(view);
    return true;
}

std::vector<int> DataGrid::shownToModelRows(bool *same) const
{
    std::vector<int> rows;
    *same = !m_filter->hasFilters() && m_filter->sortColumn() < 0;
    if (*same)
        return rows;
    const int shown = m_filter->rowCount();
    rows.reserve(std::size_t(shown));
    for (int r = 0; r < shown; ++r)
        rows.push_back(m_filter->mapToSource(m_filter->index(r, 0)).row());
    return rows;
}

// The proxy mapping is done on this thread before the work starts. The work itself reads only the
// model, the way runOverRows expects.
bool DataGrid::buildSearchIndex(int column)
{
    bool same = false;
    const std::vector<int> modelRows = shownToModelRows(&same);
    const int shown = m_filter->rowCount();
    const QAbstractItemModel &model = *m_model;
    std::vector<int> index;
    const bool done = runOverRows([&](const StopQuery &stopped) {
        std::vector<std::pair<QString, int>> texts;
        texts.reserve(std::size_t(shown));
        for (int r = 0; r < shown; ++r) {
            // The stop query is asked once every 4096 rows (r & 0xFFF), so a very long list still
            // answers "Abbrechen".
            if ((r & 0xFFF) == 0 && stopped())
                return;
            const int modelRow = same ? r : modelRows[std::size_t(r)];
            texts.emplace_back(model.index(modelRow, column).data(Qt::DisplayRole).toString().toCaseFolded(), r);
        }
        // The stable sort keeps rows with equal texts in shown order. The search below therefore
        // meets them in that order.
        std::stable_sort(texts.begin(), texts.end(),
                         [](const auto &a, const auto &b) { return a.first < b.first; });
        index.reserve(texts.size());
        for (const auto &entry : texts)
            index.push_back(entry.second);
    });
    // A stopped build leaves a partial index, which is rejected, so the caller gets -1. The next
    // keystroke tries to build the index again.
    if (!done || int(index.size()) != shown)
        return false;
    m_searchIndex = std::move(index);
    m_searchIndexColumn = column;
    return true;
}

int DataGrid::searchIndexed(const QString &text, int column, int start)
{
    // The index is rebuilt for a different column, or when the number of shown rows no longer
    // matches its size.
    if (m_searchIndexColumn != column || int(m_searchIndex.size()) != m_filter->rowCount()) {
        m_searchIndex.clear();
        m_searchIndexColumn = -1;
        if (!buildSearchIndex(column))
            return -1;
    }
    // Both the index and the prefix are case-folded and compared with the same operator<. Texts
    // that begin with the prefix therefore form one run after all smaller texts, and two binary
    // searches find it.
    const QString prefix = text.toCaseFolded();
    const auto folded = [&](int row) { return m_filter->index(row, column).data(Qt::DisplayRole).toString().toCaseFolded(); };
    // The texts that begin with the prefix stand together in the index.
    const auto first = std::partition_point(m_searchIndex.begin(), m_searchIndex.end(),
                                            [&](int row) { return folded(row) < prefix; });
    const auto last = std::partition_point(first, m_searchIndex.end(),
                                           [&](int row) { return folded(row).startsWith(prefix); });
    // Among the matches, the lowest shown row at or after start wins. Otherwise the lowest row
    // overall wins, which wraps to the top. For example, with matches at rows 5, 120 and 9000,
    // start 100 gives 120 and start 9500 gives 5.
    int best = -1;
    int wrapped = -1;
    for (auto it = first; it != last; ++it) {
        if (*it >= start && (best < 0 || *it < best))
            best = *it;
        if (wrapped < 0 || *it < wrapped)
            wrapped = *it;
    }
    return best >= 0 ? best : wrapped;
}

bool DataGrid::searchFor(const QString &text)
{
    if (!m_model || text.isEmpty())
        return false;
    QAbstractItemView *view = activeView();
    const QModelIndex current = toFilter(view->currentIndex());
    int column = m_searchColumn;
    // Fixed search column first, then the cursor's column, then the first shown column, then 0.
    if (column < 0)
        column = current.isValid() ? current.column() : (visibleColumns().isEmpty() ? 0 : visibleColumns().first());
    const int rows = m_filter->rowCount();
    const int start = current.isValid() ? current.row() : 0;
    // From the current row on, then from the top: the first row whose text
    // begins with the search text. The next rows are looked at directly;
    // beyond them a long list is searched through its sorted index.
    constexpr int kDirectRows = 2000;
    // Up to 4000 rows are all scanned directly. Above that, 2000 rows from the cursor on are
    // scanned, then the index is used. For example, 3000 rows are scanned in full with no index;
    // with 10000 rows, 2000 rows are read and then the index.
    const int direct = rows > kDirectRows * 2 ? kDirectRows : rows;
    int found = -1;
    // The scan starts with the current row itself, so an extra character that still matches it
    // keeps the cursor in place. With no rows the loop never runs, so the modulo never divides by
    // zero.
    for (int i = 0; i < direct && found < 0; ++i) {
        const int row = (start + i) % rows;
        if (m_filter->index(row, column).data(Qt::DisplayRole).toString().startsWith(text, Qt::CaseInsensitive))
            found = row;
    }
    if (found < 0 && direct < rows)
        found = searchIndexed(text, column, start);
    if (found < 0)
        return false;
    // The cursor stays in its own column even when another column was searched.
    const int cursorColumn = current.isValid() ? current.column() : column;
    const QModelIndex target = fromFilter(m_filter->index(found, cursorColumn));
    m_searching = true;
    if (view == m_tree)
        for (QModelIndex parent = target.parent(); parent.isValid(); parent = parent.parent())
            m_tree->expand(parent);
    view->setCurrentIndex(target);
    view->scrollTo(target);
    m_searching = false;
    return true;
}

bool DataGrid::modelAllowsEditing() const
{
    if (!m_model)
        return false;
    // An empty model has no cell to ask, so insertRows alone decides.
    if (m_model->rowCount() == 0)
        return true; // nothing to ask; insertRows decides
    // Only row 0 is probed. One editable column there is taken to mean the rows can be edited.
    for (int c = 0; c < m_model->columnCount(); ++c)
        if (m_model->flags(m_model->index(0, c)) & Qt::ItemIsEditable)
            return true;
    return false;
}

bool DataGrid::insertRow()
{
    if (!m_model || !m_editingEnabled || m_searchEnabled || !m_insertDeleteEnabled)
        return false;
    // Any pending change is posted first, so the new row does not sit beside an unsaved one. The
    // new row goes in at the current model row, which pushes the current row down, or at 0.
    postRow();
    const QModelIndex current = currentModelIndex();
    return insertModelRowAt(current.isValid() ? current.row() : 0);
}

bool DataGrid::appendRow()
{
    if (!m_model || !m_editingEnabled || m_searchEnabled || !m_insertDeleteEnabled)
        return false;
    postRow();
    // A new row below the last one: the last one must be there first.
    if (!fetchAllForOperation())
        return false;
    return insertModelRowAt(m_model->rowCount());
}

// Inserts an empty model row at `row` and puts the cursor on it.
bool DataGrid::insertModelRowAt(int row)
{
    if (!modelAllowsEditing() || !m_model->insertRows(row, 1)) {
        showError(notEditableText());
        return false;
    }
    // m_newRow is set before the cursor moves, so viewCurrentChanged sees the new row and does not
    // submit it while still empty.
    m_newRow = m_model->index(row, 0);
    setCurrentModelRow(row);
    activeView()->setFocus();
    return true;
}

bool DataGrid::deleteSelectedRows()
{
    if (!m_model || !m_editingEnabled || m_searchEnabled || !m_insertDeleteEnabled)
        return false;
    QAbstractItemView *view = activeView();
    QList<int> rows;
    // Each selected cell gives its model row once, so a row selected across several columns is
    // deleted once. Cells that map to no model row are skipped.
    for (const QModelIndex &index : view->selectionModel()->selectedIndexes()) {
        const QModelIndex modelIndex = toModel(index);
        if (modelIndex.isValid() && !rows.contains(modelIndex.row()))
            rows << modelIndex.row();
    }
    const QModelIndex current = currentModelIndex();
    if (rows.isEmpty() && current.isValid())
        rows << current.row();
    if (rows.isEmpty())
        return false;
    // A set that cannot be edited says so at once instead of asking first.
    if (!modelAllowsEditing()) {
        showError(notEditableText());
        return false;
    }
    const QString question = rows.size() == 1 ? tr("Datensatz löschen?") : tr("Alle ausgewählten Datensätze löschen?");
    if (!confirm(question))
        return false;
    // The open editor is dropped before rows go, so it cannot write into a removed or shifted row.
    if (view == m_table)
        m_table->discardOpenEditor();
    else
        m_tree->discardOpenEditor();
    // From the bottom up, so the rows still to go keep their numbers.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    for (int row : std::as_const(rows)) {
        if (!m_model->removeRows(row, 1)) {
            showError(notEditableText());
            return false;
        }
    }
    return true;
}

bool DataGrid::postRow()
{
    if (!m_model)
        return false;
    // The open editor's value is written into the model before submit(), so the value being typed
    // belongs to the posted row.
    if (activeView() == m_table)
        m_table->commitOpenEditor();
    else
        m_tree->commitOpenEditor();
    // The result is submit()'s own; false means the model did not accept the row.
    return m_model->submit();
}

void DataGrid::cancelRow()
{
    if (!m_model)
        return;
    // The editor is discarded before revert(), so no pending value is written back after the row's
    // changes are dropped.
    if (activeView() == m_table)
        m_table->discardOpenEditor();
    else
        m_tree->discardOpenEditor();
    m_model->revert();
}
