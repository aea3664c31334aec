/*
 * Implements the console's SQL editor: its font, highlighter and clean-up action, a context menu
 * built afresh at each opening, text insertion and selection, whole-text replacement, and drops.
 * The menu's enabled states are read from the editor at the moment the menu is built. Every
 * whole-text change (clean-up, replacing everywhere) goes through replaceAllText, which wraps it
 * in one edit block so that it is a single undo step. Drops are accepted only from the console's
 * own sources, and the inserted text comes from the function the caller set.
 */
#include "console/gui/SqlEditor.h"

#include "console/CaseInsensitiveReplace.h"
#include "console/DelphiCodes.h"
#include "console/ScriptReader.h"
#include "console/gui/SqlHighlighter.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QMenu>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>

#include <algorithm>

namespace {

QAction *addEditAction(QMenu *menu, const QString &caption, const QKeySequence &shortcut, const QString &hint)
{
    QAction *action = menu->addAction(caption);
    action->setShortcut(shortcut);
    // Short hint and long hint, separated by "|".
    const qsizetype bar = hint.indexOf(u'|');
    // With no "|" in the hint, indexOf gives -1, so left(-1) and mid(0) both yield the whole hint
    // for both tips. With "Kopieren|Markiertes Objekt…", the tooltip is "Kopieren" and the status
    // tip is the rest.
    action->setToolTip(hint.left(bar));
    action->setStatusTip(hint.mid(bar + 1));
    return action;
}

} // namespace

SqlEditor::SqlEditor(QWidget *parent) : QPlainTextEdit(parent), m_highlighter(new SqlHighlighter(document()))
{
    setObjectName(QStringLiteral("meSQL"));
    QFont editorFont(QStringLiteral("Courier New"));
    editorFont.setStyleHint(QFont::TypeWriter);
    editorFont.setPixelSize(13);
    setFont(editorFont);
    setAcceptDrops(true);
    // Shift+F1 on the editor tells how "&Starten" reads the text.
    setWhatsThis(tr("So liest \u201EStarten\u201C den Text: ") + ScriptReadingRules());
    // The editor owns this one action, and each new context menu adds it again. Deleting a menu
    // leaves the action alive.
    acRemoveDelphiCodes = new QAction(tr("Delphi Codes entfernen"), this);
    acRemoveDelphiCodes->setObjectName(QStringLiteral("acRemoveDelphiCodes"));
    connect(acRemoveDelphiCodes, &QAction::triggered, this, &SqlEditor::acRemoveDelphiCodesExecute);
}

QMenu *SqlEditor::createContextMenu()
{
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("pmSQL"));
    // Enabled states are a snapshot taken when the menu is built. They are not updated while it is
    // open.
    const bool hasSelection = textCursor().hasSelection();
    QAction *copyAction = addEditAction(menu, tr("&Kopieren"), QKeySequence(Qt::CTRL | Qt::Key_C),
                                        tr("Kopieren|Markiertes Objekt in die Zwischenablage kopieren"));
    copyAction->setEnabled(hasSelection);
    connect(copyAction, &QAction::triggered, this, &QPlainTextEdit::copy);
    QAction *cutAction = addEditAction(menu, tr("&Ausschneiden"), QKeySequence(Qt::CTRL | Qt::Key_X),
                                       tr("Ausschneiden|Markiertes Objekt in die Zwischenablage verschieben"));
    cutAction->setEnabled(hasSelection && !isReadOnly());
    connect(cutAction, &QAction::triggered, this, &QPlainTextEdit::cut);
    QAction *pasteAction = addEditAction(menu, tr("&Einfügen"), QKeySequence(Qt::CTRL | Qt::Key_V),
                                         tr("Einfügen|Inhalt der Zwischenablage einfügen"));
    pasteAction->setEnabled(canPaste());
    connect(pasteAction, &QAction::triggered, this, &QPlainTextEdit::paste);
    // The hint has always been spelt this way.
    QAction *undoAction = addEditAction(menu, tr("&Rückgängig"), QKeySequence(Qt::CTRL | Qt::Key_Z),
                                        tr("Rückgängig|Letzte Aktuion rückgängig machen"));
    undoAction->setEnabled(document()->isUndoAvailable());
    connect(undoAction, &QAction::triggered, this, &QPlainTextEdit::undo);
    menu->addSeparator();
    QAction *selectAllAction = addEditAction(menu, tr("Alles &markieren"), QKeySequence(Qt::CTRL | Qt::Key_A),
                                             tr("Alles markieren|Markiert das gesamte Dokument"));
    selectAllAction->setEnabled(!document()->isEmpty());
    connect(selectAllAction, &QAction::triggered, this, &QPlainTextEdit::selectAll);
    menu->addSeparator();
    menu->addAction(acRemoveDelphiCodes);
    return menu;
}

void SqlEditor::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu *menu = createContextMenu();
    // popup() does not block, so the menu frees itself when it closes instead of being deleted
    // here.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void SqlEditor::insertStatementText(const QString &text)
{
    // Replaces the selection, or goes in at the caret.
    textCursor().insertText(text + u' ');
    setFocus(Qt::OtherFocusReason);
}

void SqlEditor::selectRange(qsizetype start, qsizetype length)
{
    // The document counts one more position than its text (the end of the last block).
    const int last = document()->characterCount() - 1;
    // Both ends are clamped into the document. With text "abc", characterCount is 4 and last is 3.
    // selectRange(2, 10) gives from 2 and to 3, which selects "c". A negative start begins at 0.
    const int from = int(std::clamp<qsizetype>(start, 0, last));
    const int to = int(std::clamp<qsizetype>(start + length, from, last));
    QTextCursor cursor(document());
    cursor.setPosition(from);
    // The anchor stays at `from` and the caret moves to `to`, so the selection reads forward.
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    setTextCursor(cursor);
    ensureCursorVisible();
}

void SqlEditor::replaceAllText(const QString &text)
{
    QTextCursor cursor(document());
    // Select-all plus insert inside one edit block makes the replacement a single undo step
    // instead of a delete and an insert.
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    cursor.insertText(text);
    cursor.endEditBlock();
    // The caret ends after the inserted text.
    setTextCursor(cursor);
}

QString SqlEditor::textWithCrLf() const
{
    QString text = toPlainText();
    // Each block separator '\n' becomes CR LF: "a\nb" turns into "a\r\nb".
    text.replace(u'\n', QLatin1String("\r\n"));
    return text;
}

void SqlEditor::acRemoveDelphiCodesExecute()
{
    const QString before = textWithCrLf();
    QString after = RemoveDelphiCodes(before);
    // Unchanged text leaves the document and the undo stack untouched.
    if (after == before)
        return;
    // The editor keeps its lines apart with one character; a lone CR left by
    // the cut ends a line too.
    after.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    after.replace(u'\r', u'\n');
    replaceAllText(after);
}

void SqlEditor::replaceEverywhere(const QString &before, const QString &after)
{
    const QString text = toPlainText();
    const QString replaced = ReplaceIgnoringCase(text, before, after);
    // Only a real change goes through replaceAllText, so a search without matches adds no undo
    // step.
    if (replaced != text)
        replaceAllText(replaced);
}

void SqlEditor::dragEnterEvent(QDragEnterEvent *event)
{
    // Drags that carry no console source are refused here and on every move, so the cursor never
    // shows a drop as allowed for foreign data such as files or outside text.
    if (ConsoleDrag::sourceOf(event->mimeData()) == ConsoleDragSource::None) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
}

void SqlEditor::dragMoveEvent(QDragMoveEvent *event)
{
    if (ConsoleDrag::sourceOf(event->mimeData()) == ConsoleDragSource::None) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
}

void SqlEditor::dropEvent(QDropEvent *event)
{
    const ConsoleDragSource source = ConsoleDrag::sourceOf(event->mimeData());
    // With no drop function set, even a console drag is refused.
    if (source == ConsoleDragSource::None || !m_dropText) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    // The text goes in at the caret, not where the mouse was released.
    const QString text = m_dropText(source);
    // An empty result inserts nothing, not even the trailing blank.
    if (!text.isEmpty())
        insertStatementText(text);
}
