/*
 * Holds a statement's named parameters in order of first appearance, with lookup that ignores
 * letter case. ParseParameters turns ":name" markers into "?" markers. It walks the text character
 * by character, jumping over quoted text and comments, and copies the text between markers in
 * runs. For each marker it records the index of its parameter. For example, "select :A, :b, :a"
 * gives the parameters [A, b], the marker indexes [0, 1, 0] and the text "select ?, ?, ?".
 */
#include "db/SqlParams.h"

#include "db/DbError.h"

#include <QCoreApplication>
#include <QHash>

TParam *SqlParams::find(const QString &name)
{
    // This is a linear search, and the first match wins. add() keeps names unique, so there is at
    // most one match.
    for (TParam &param : m_params) {
        if (param.name.compare(name, Qt::CaseInsensitive) == 0)
            return &param;
    }
    return nullptr;
}

const TParam *SqlParams::find(const QString &name) const
{
    // The const overload reuses the non-const search and only hands the result back as const.
    return const_cast<SqlParams *>(this)->find(name);
}

TParam &SqlParams::byName(const QString &name)
{
    if (TParam *param = find(name))
        return *param;
    throw DbError(QCoreApplication::translate("SqlParams", "Der Parameter „%1“ ist nicht vorhanden.").arg(name));
}

// A name that differs only in letter case gets the existing index, and the first spelling is kept.
int SqlParams::add(const QString &name)
{
    for (std::size_t i = 0; i < m_params.size(); ++i) {
        if (m_params[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    TParam param;
    param.name = name;
    m_params.push_back(std::move(param));
    return int(m_params.size() - 1);
}

void SqlParams::clearValues()
{
    // Only the values are reset; names and types stay.
    for (TParam &param : m_params)
        param.clear();
}

namespace {

bool isNameChar(QChar c)
{
    return c.isLetter() || c.isDigit() || c == u'_' || c == u'$';
}

// The end of a quoted text starting at `begin` (its opening quote); a doubled
// quote stands for the quote itself. An unclosed quote runs to the end.
qsizetype quotedEnd(const QString &text, qsizetype begin)
{
    const QChar quote = text.at(begin);
    qsizetype i = begin + 1;
    while (i < text.size()) {
        if (text.at(i) == quote) {
            // A doubled quote, as in 'it''s', stays inside the text.
            if (i + 1 < text.size() && text.at(i + 1) == quote) {
                i += 2;
                continue;
            }
            // The returned index is the character after the closing quote.
            return i + 1;
        }
        ++i;
    }
    return text.size();
}

qsizetype lineCommentEnd(const QString &text, qsizetype begin)
{
    // The scan ends at the newline itself, which the main loop then steps over as an ordinary
    // character.
    const qsizetype lineEnd = text.indexOf(u'\n', begin);
    return lineEnd < 0 ? text.size() : lineEnd;
}

qsizetype blockCommentEnd(const QString &text, qsizetype begin)
{
    const qsizetype close = text.indexOf(QStringLiteral("*/"), begin + 2);
    return close < 0 ? text.size() : close + 2;
}

} // namespace

ParsedStatement ParseParameters(const QString &statement, SqlParams &params)
{
    // The parameters are cleared so that the indexes from add() start at 0 for this text.
    params.clear();
    ParsedStatement parsed;
    parsed.text.reserve(statement.size());
    // Parameter index by case-folded name, so that long scripts with many
    // markers do not compare every name with every parameter.
    QHash<QString, int> indexByName;
    const QStringView text(statement);
    const qsizetype n = text.size();
    qsizetype copiedUpTo = 0;
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text[i];
        const QChar next = i + 1 < n ? text[i + 1] : QChar();
        // A marker inside quotes is neither replaced nor counted.
        if (c == u'\'' || c == u'"' || c == u'`') {
            i = quotedEnd(statement, i);
        } else if (c == u'-' && next == u'-') {
            i = lineCommentEnd(statement, i);
        } else if (c == u'/' && next == u'*') {
            i = blockCommentEnd(statement, i);
        } else if (c == u':' && next == u':') {
            // "::" (a type cast in some dialects) is never a marker and stays.
            i += 2;
        } else if (c == u':' && isNameChar(next)) {
            qsizetype end = i + 1;
            while (end < n && isNameChar(text[end]))
                ++end;
            const QString name = text.mid(i + 1, end - i - 1).toString();
            const QString key = name.toCaseFolded();
            auto found = indexByName.constFind(key);
            // indexByName holds the case-folded key for each parameter added during this parse.
            if (found == indexByName.constEnd())
                found = indexByName.insert(key, params.add(name));
            parsed.markerParams.push_back(found.value());
            // The text since the last marker is copied, then the marker itself is replaced by "?".
            parsed.text.append(text.mid(copiedUpTo, i - copiedUpTo));
            parsed.text.append(u'?');
            i = end;
            copiedUpTo = end;
        } else {
            ++i;
        }
    }
    // This copies the tail after the last marker; with no markers it is the whole statement.
    parsed.text.append(text.mid(copiedUpTo));
    return parsed;
}
