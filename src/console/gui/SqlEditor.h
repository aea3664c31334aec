#pragma once

#include "console/ConsoleDragSource.h"

#include <QPlainTextEdit>
#include <functional>

class QAction;
class QMenu;
class SqlHighlighter;

// The console's editor `meSQL`: plain text in a fixed-pitch font with SQL
// highlighting, a drop target for the console's own lists and result grid,
// and the context menu with the standard edit commands and
// "Delphi Codes entfernen". Whole-text changes (the clean-up, replacing)
// are one undo step each.
class SqlEditor : public QPlainTextEdit
{
    Q_OBJECT

public:
    explicit SqlEditor(QWidget *parent = nullptr);

    // Builds the text a drop from `source` inserts (empty: nothing).
    using DropTextFunction = std::function<QString(ConsoleDragSource source)>;
    void setDropTextFunction(DropTextFunction function) { m_dropText = std::move(function); }

    // `text` and one blank replace the selection, or go in at the caret;
    // then the editor has the keyboard focus.
    void insertStatementText(const QString &text);
    // Replaces the whole text as one step the user can undo.
    void replaceAllText(const QString &text);
    // Selects `length` characters from `start` (positions in toPlainText())
    // and scrolls them into view: the statement a script run failed on.
    void selectRange(qsizetype start, qsizetype length);

    // "Delphi Codes entfernen": the literal clean-up on the whole text.
    void acRemoveDelphiCodesExecute();
    // Replaces every occurrence of `before` by `after`, without regard to case.
    void replaceEverywhere(const QString &before, const QString &after);

    // The context menu as it opens (the caller owns it).
    QMenu *createContextMenu();

    SqlHighlighter *highlighter() const { return m_highlighter; }
    QAction *acRemoveDelphiCodes = nullptr;

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    // The text as the clean-up reads it: lines joined with CR LF.
    QString textWithCrLf() const;

    SqlHighlighter *m_highlighter;
    DropTextFunction m_dropText;
};
