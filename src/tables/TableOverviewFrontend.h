#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// What the table overview asks of the one who drives it: the tab (questions
// as message boxes, the folder dialog, the grid's current row and display),
// `quendra-batch` (questions on the terminal) or a test. The questions of
// export and import may come from the thread the work runs on; a window
// answers them on its own thread.
class TableOverviewFrontend
{
public:
    enum class MessageKind { Information, Warning, Error };
    enum class Transfer { Export, Import };

    virtual ~TableOverviewFrontend() = default;

    // A question with the buttons Yes and No; true for Yes.
    virtual bool confirm(const QString &question) = 0;
    // A question whose Yes destroys data (emptying tables, overwriting a
    // file): a window makes No its default button.
    virtual bool confirmDestructive(const QString &question) { return confirm(question); }
    // The folder the user confirmed in the file dialog of `transfer`, ending
    // with a path separator; nothing when the user cancelled.
    virtual std::optional<QString> chooseFolder(Transfer transfer) = 0;
    virtual void message(const QString &text, MessageKind kind) = 0;
    // The import log, printed after an import.
    virtual void showImportLog(const QStringList &lines) { (void)lines; }

    // The list's view while an action walks the rows: its current row (-1
    // for none), an edit of the current row not stored yet, and whether it
    // repaints. A frontend without a view keeps these empty.
    virtual int currentRow() const { return -1; }
    virtual void setCurrentRow(int row) { (void)row; }
    virtual void storePendingEdit() {}
    virtual void freezeDisplay(bool frozen) { (void)frozen; }
    // The buttons follow the state after an action.
    virtual void actionEnded() {}
};
