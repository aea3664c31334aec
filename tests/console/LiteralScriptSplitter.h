#pragma once

#include <QString>
#include <QStringList>

// The splitting rules followed step by step, the plain way: the remainder is
// copied after every statement and a scan that finds no ";" is simply repeated
// on the next pass. Quadratic on purpose and small enough to check by eye; the
// tests and the fuzz target compare SplitScript against it.
namespace LiteralScriptSplitter {

inline QString trimCodesUpTo32(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin).unicode() <= 32)
        ++begin;
    while (end > begin && text.at(end - 1).unicode() <= 32)
        --end;
    return text.mid(begin, end - begin);
}

// True when `s` holds `lowerAscii` at `pos`, ASCII letters in any case.
inline bool hasMarkerAt(const QString &s, qsizetype pos, const char *lowerAscii)
{
    const QString marker = QString::fromLatin1(lowerAscii);
    if (pos + marker.size() > s.size())
        return false;
    for (qsizetype i = 0; i < marker.size(); ++i) {
        char16_t c = s.at(pos + i).unicode();
        if (c >= u'A' && c <= u'Z')
            c = char16_t(c + 32);
        if (c != marker.at(i).unicode())
            return false;
    }
    return true;
}

inline QStringList split(const QString &text)
{
    QString s = trimCodesUpTo32(text);
    if (s.isEmpty() || !s.endsWith(QLatin1Char(';')))
        s += QLatin1Char(';');

    bool inSingle = false;
    bool inDouble = false;
    QStringList statements;
    while (!s.isEmpty()) {
        QString statement;
        while (!s.isEmpty() && (s.at(0) == QLatin1Char(' ') || s.at(0) == QLatin1Char('\r') || s.at(0) == QLatin1Char('\n')))
            s.remove(0, 1);

        if (hasMarkerAt(s, 0, "/begin/")) {
            s.remove(0, 7);
            qsizetype p = -1; // 1-based position of "/end/"
            for (qsizetype i = 0; i + 5 <= s.size() && p < 0; ++i) {
                if (hasMarkerAt(s, i, "/end/"))
                    p = i + 1;
            }
            if (p > 0) {
                statement = s.left(p - 1);
                s.remove(0, p + 5);
            } else {
                statement = s;
                s.clear();
            }
        } else {
            for (qsizetype i = 0; i < s.size(); ++i) {
                const QChar c = s.at(i);
                if (c == QLatin1Char('\''))
                    inSingle = !inSingle;
                if (c == QLatin1Char('"'))
                    inDouble = !inDouble;
                if (c == QLatin1Char(';') && !inSingle && !inDouble) {
                    statement = trimCodesUpTo32(s.left(i));
                    s = s.mid(i + 1);
                    break;
                }
            }
        }
        if (!statement.isEmpty())
            statements.append(statement);
    }
    return statements;
}

} // namespace LiteralScriptSplitter
