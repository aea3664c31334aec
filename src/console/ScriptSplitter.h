#pragma once

#include <QString>
#include <QStringList>

// Splits the console's editor text into its statements, in order, as
// ReadScript does for a script of any kind (ScriptReader.h): statements end
// at ";" outside single and double quotes; "/begin/ ... /end/" blocks are
// taken verbatim; empty statements are dropped; comments stay with the
// statement they precede. Linear in the text size.
QStringList SplitScript(const QString &text);

// A query: the trimmed statement starts with "SELECT" (any letter case).
bool IsSelectStatement(const QString &statement);

// A definition statement: " alter ", " create " or " drop " appears in the
// lower-cased statement with a blank in front and line breaks read as blanks.
bool IsDdlStatement(const QString &statement);
