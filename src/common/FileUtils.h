#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <QStringList>

// Which directory entries FindFiles lists.
enum FindFilesMode { ffAll = 0, ffFilesOnly = 1, ffFoldersOnly = 2 };

// Fills `list` with the names (without path) of the entries matching
// `pattern`, a folder followed by a wildcard mask such as "/data/*.csv"
// ("\\" and "/" both end the folder part; a pattern ending in a separator
// means "*.*"). Folders get a trailing "\\" as the established lists expect.
// `sizes` and `dates`, when given, receive each entry's size and last-write
// time line for line. A missing folder yields nothing.
void FindFiles(QStringList &list, const QString &pattern, int mode, bool clearFirst,
               QStringList *sizes = nullptr, QStringList *dates = nullptr);

// Each byte as exactly three decimal digits ("AB" -> "065066").
QByteArray BytesToDecimalText(const QByteArray &bytes);

// The inverse: groups of three digits become bytes (lowest 8 bits); a last
// group of one or two characters is ignored. Throws QuendraError when a
// group is not a decimal number. Only three ASCII digits make a number:
// a sign, a blank or any other notation in a group is an error.
QByteArray DecimalTextToBytes(const QByteArray &digits);

// The same for digits held in a QString (a settings value); a character
// outside ASCII in a group is an error like any other non-digit.
QByteArray DecimalTextToBytes(QStringView digits);

// Reversible scrambling with the program's fixed key; applying it twice gives
// the input back. Works on bytes: passwords are scrambled in Windows-1252.
QByteArray ScrambleText(const QByteArray &text);
