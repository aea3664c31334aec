#pragma once

#include <QString>
#include <QStringList>

class SqlConnection;

// The steps of opening and closing a database that need no window; the
// main window runs them and shows what they report.
namespace DatabaseOpener {

// The caption while a database is open and after it was closed.
QString ProgramTitle();
QString CaptionFor(const QString &description);

// What the caption shows after a per-kind open: the connection text as
// typed, its password field masked.
QString EntryDescription(const QString &suffix, const QString &connectionText);

// The text of the error box when opening fails: the fixed text, CR LF and
// the error's own text.
QString OpenErrorText(const QString &errorText);

// Closes the connection, prepares it for the connection text and opens it.
// False when the text is empty (nothing prepared, the connection stays
// closed). Errors of preparing and of opening reach the caller.
bool PrepareAndOpen(SqlConnection &connection, const QString &suffix, const QString &connectionText);

// The table names of the open connection as the lists show them: each with
// its first character in upper case and the rest in lower case, sorted
// without regard to letter case.
QStringList LoadTableNames(SqlConnection &connection, bool systemTables);

// Interbase (MySQL included) and Oracle have generators; the tab shows then.
bool HasGenerators(const SqlConnection &connection);

} // namespace DatabaseOpener
