#pragma once

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QModelIndex>
#include <QMetaProperty>
#include <QPainter>
#include <QPointer>
#include <QTableView>
#include <QTreeView>

// How a cell may react to an edit request: not at all, only through the
// delegate's own event handling (check boxes), or by opening its editor.
enum class GridEditMode { Deny, DelegateOnly, Allow };

// What the grid's two views ask of the grid that owns them.
class GridViewHooks
{
public:
    // Keys the grid handles itself (check boxes, insert, delete, post,
    // revert, incremental search); true when the key was used.
    virtual bool gridKeyPress(QAbstractItemView *view, QKeyEvent *event) = 0;
    // Whether a cell may open its editor for this trigger.
    virtual GridEditMode gridEditMode(QAbstractItemView *view, const QModelIndex &index,
                                      QAbstractItemView::EditTrigger trigger) = 0;
    // The cell the cursor lands on instead of `target` when that cell's
    // column cannot take the focus; `step` is +1 when moving right, -1 left;
    // `wrap` continues in the next (previous) row, as Tab does.
    virtual QModelIndex gridFocusableCell(QAbstractItemView *view, const QModelIndex &target, int step,
                                          bool wrap) = 0;
    // The text shown in an empty grid.
    virtual QString gridEmptyText() const = 0;
    // Whether a click on a cell opens its editor at once (not only a second click).
    virtual bool gridEditsOnFirstClick() const = 0;
    // Whether the model refused the value the view's editor just stored;
    // then the grid has told the user why and the editor stays open.
    virtual bool gridInputRefused(QAbstractItemView *view, const QModelIndex &index) = 0;

protected:
    ~GridViewHooks() = default;
};

// A Qt view with the grid's hooks: QTableView for the flat list, QTreeView
// for the grouped one.
template <class View>
class GridView : public View
{
public:
    explicit GridView(GridViewHooks *hooks, QWidget *parent = nullptr)
        : View(parent)
        , m_hooks(hooks)
    {
    }

    using View::edit;

    // Stores the open editor's text in the model and closes it (posting a row).
    void commitOpenEditor()
    {
        if (QWidget *editor = this->indexWidget(this->currentIndex())) {
            this->commitData(editor);
            this->closeEditor(editor, QAbstractItemDelegate::NoHint);
        }
    }

    // Closes the open editor without storing its text.
    void discardOpenEditor()
    {
        if (QWidget *editor = this->indexWidget(this->currentIndex()))
            this->closeEditor(editor, QAbstractItemDelegate::NoHint);
    }

    bool isEditing() const { return this->state() == QAbstractItemView::EditingState; }

protected:
    // A value the cell cannot take keeps its editor open, with the text as
    // typed, until the user corrects it or drops it with Esc.
    void commitData(QWidget *editor) override
    {
        if (m_telling)
            return; // the message about the value is showing; its focus change stores nothing
        const QByteArray property = editor ? QByteArray(editor->metaObject()->userProperty().name()) : QByteArray();
        const QVariant value = property.isEmpty() ? QVariant() : editor->property(property.constData());
        if (editor && editor == m_refusedEditor && value == m_refusedValue) {
            // Told already (a click first takes the focus, then presses): the value is still refused.
            editor->setFocus();
            return;
        }
        const QModelIndex index = this->currentIndex();
        View::commitData(editor);
        if (this->indexWidget(index) != editor) {
            m_refusedEditor = nullptr;
            return;
        }
        // The message runs its own event loop; the editor may be gone after it.
        const QPointer<QWidget> stillOpen(editor);
        m_telling = true;
        const bool refused = m_hooks->gridInputRefused(this, index);
        m_telling = false;
        m_refusedEditor = refused ? stillOpen : nullptr;
        m_refusedValue = refused ? value : QVariant();
        if (refused && stillOpen) {
            this->activateWindow();
            stillOpen->setFocus();
        }
    }

    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override
    {
        if (m_telling)
            return;
        if (editor && editor == m_refusedEditor && hint != QAbstractItemDelegate::RevertModelCache) {
            editor->setFocus();
            return;
        }
        m_refusedEditor = nullptr;
        View::closeEditor(editor, hint);
    }

    // Stores the open editor before the cursor leaves its cell; false when
    // its value was refused (the cursor stays).
    bool storeEditorBeforeLeaving()
    {
        if (this->state() != QAbstractItemView::EditingState)
            return true;
        QWidget *editor = this->indexWidget(this->currentIndex());
        if (!editor)
            return true;
        commitData(editor);
        return m_refusedEditor != editor;
    }

    void keyPressEvent(QKeyEvent *event) override
    {
        if (m_hooks->gridKeyPress(this, event))
            return;
        View::keyPressEvent(event);
    }

    bool edit(const QModelIndex &index, QAbstractItemView::EditTrigger trigger, QEvent *event) override
    {
        switch (m_hooks->gridEditMode(this, index, trigger)) {
        case GridEditMode::Deny:
            return false;
        case GridEditMode::DelegateOnly: {
            // The delegate sees the click (a check box toggles), no editor opens.
            if (!event || !index.isValid())
                return false;
            QStyleOptionViewItem option;
            this->initViewItemOption(&option);
            option.rect = this->visualRect(index);
            return this->itemDelegateForIndex(index)->editorEvent(event, this->model(), option, index);
        }
        case GridEditMode::Allow:
            break;
        }
        return View::edit(index, trigger, event);
    }

    void mousePressEvent(QMouseEvent *event) override
    {
        if (this->indexAt(event->position().toPoint()) != this->currentIndex() && !storeEditorBeforeLeaving())
            return;
        View::mousePressEvent(event);
        if (event->button() != Qt::LeftButton || event->modifiers() != Qt::NoModifier
            || !m_hooks->gridEditsOnFirstClick() || this->state() == QAbstractItemView::EditingState)
            return;
        // The click made the cell current; its editor opens now, not after a second click.
        const QModelIndex index = this->indexAt(event->position().toPoint());
        if (index.isValid() && index == this->currentIndex())
            edit(index, QAbstractItemView::AllEditTriggers, nullptr);
    }

    QModelIndex moveCursor(QAbstractItemView::CursorAction action, Qt::KeyboardModifiers modifiers) override
    {
        if (!storeEditorBeforeLeaving())
            return this->currentIndex();
        const QModelIndex target = View::moveCursor(action, modifiers);
        const bool backwards = action == QAbstractItemView::MoveLeft || action == QAbstractItemView::MovePrevious
                               || action == QAbstractItemView::MoveHome;
        const bool wrap = action == QAbstractItemView::MoveNext || action == QAbstractItemView::MovePrevious;
        return m_hooks->gridFocusableCell(this, target, backwards ? -1 : 1, wrap);
    }

    void paintEvent(QPaintEvent *event) override
    {
        View::paintEvent(event);
        if (this->model() && this->model()->rowCount() > 0)
            return;
        QPainter painter(this->viewport());
        painter.setPen(this->palette().color(QPalette::Disabled, QPalette::Text));
        const QRect area = this->viewport()->rect().adjusted(4, 8, -4, -4);
        painter.drawText(area, Qt::AlignHCenter | Qt::AlignTop, m_hooks->gridEmptyText());
    }

private:
    GridViewHooks *m_hooks;
    QPointer<QWidget> m_refusedEditor;
    QVariant m_refusedValue;
    bool m_telling = false;
};

using GridTableView = GridView<QTableView>;
using GridTreeView = GridView<QTreeView>;
