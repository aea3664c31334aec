#pragma once

#include <QString>

// SQL copied out of Delphi source stands as a string literal with embedded
// line-break codes: Query.SQL.Text:='select *'#$D#$A'from kunden'#$D#$A'...'.
// RemoveDelphiCodes turns it back into plain multi-line SQL:
// - nothing changes unless the text holds "#$D#$A" exactly in this letter case;
// - then "'#$D#$A'", "'#$D#$A", "#$D#$A'" and "#$D#$A", in this order and
//   without regard to letter case, become `lineBreak` (CR LF in the console);
// - when "sql.text:" (any letter case) occurs, everything up to it, the nine
//   marker characters and the two characters after it (normally the "=" and
//   the opening quote of `:='`) are dropped.
// Plus signs, blanks between literals, the closing quote and semicolon and
// doubled quotes inside literals stay as they are.
QString RemoveDelphiCodes(const QString &text, const QString &lineBreak = QStringLiteral("\r\n"));
