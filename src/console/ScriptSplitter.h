#pragma once

#include <QString>
#include <QStringList>

// Splits the console's editor text into its statements, in order: statements
// end at ";" outside single and double quotes; "/begin/ ... /end/" blocks
// are taken verbatim; empty statements are dropped. Linear in the text size.
QStringList SplitScript(const QString &text);

// A query: the trimmed statement starts with "SELECT" (any letter case).
bool IsSelectStatement(const QString &statement);

// A definition statement: " alter ", " create " or " drop " appears in the
// lower-cased statement with a blank in front and line breaks read as blanks.
bool IsDdlStatement(const QString &statement);
