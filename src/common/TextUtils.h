#pragma once

#include <QString>
#include <QStringView>

// Removes leading and trailing characters with codes 0 to 32 (blanks, tabs,
// line breaks and the other control characters), the trim rule the script
// splitter, the dialect transformer and the CSV writer share.
QString TrimControlChars(QStringView text);
QStringView TrimControlCharsView(QStringView text);

// The text with its first character in upper case and every other character
// in lower case; turns field and table names into captions ("ARTIKEL" -> "Artikel").
QString CapitalizeName(const QString &text);

// True when `text` holds `lowerWord` at `pos`, letters compared without regard
// to ASCII case (keywords of scripts: "select", "/begin/"). `lowerWord` is
// plain lower-case ASCII; a position outside the text gives false.
bool MatchesAsciiNoCase(QStringView text, qsizetype pos, QStringView lowerWord);
