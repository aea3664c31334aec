#pragma once

#include <QString>

// What the console session asks of whoever shows it: the tab answers with
// message boxes, a file dialog and the status bar; tests answer directly.
class ConsoleFrontend
{
public:
    enum class MessageKind { Information, Error };
    enum class ExportFormat { Csv, Xml };

    virtual ~ConsoleFrontend() = default;

    // A question with the answers Yes and No; true for Yes.
    virtual bool confirm(const QString &question) = 0;
    // A question whose Yes destroys data (overwrite a file): a window makes
    // No its default answer, so that Enter keeps the data.
    virtual bool confirmDestructive(const QString &question) { return confirm(question); }
    virtual void showMessage(const QString &text, MessageKind kind) = 0;
    // Shown at once, also while a script is still running.
    virtual void setStatusText(const QString &text) = 0;
    // The editor's text went into the history.
    virtual void clearEditor() = 0;
    // Selects the characters of the editor's text that a failing statement
    // was read from (positions in the text the run was given).
    virtual void selectStatement(qsizetype start, qsizetype length) = 0;
    // The file an export writes, with the format's extension added when the
    // user typed none; empty when the user cancelled.
    virtual QString chooseExportFile(ExportFormat format) = 0;
};
