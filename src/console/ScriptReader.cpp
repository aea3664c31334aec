#include "console/ScriptReader.h"

#include "common/TextUtils.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace {

constexpr char16_t kSemicolon = u';';

// Quote state as bits: inside single quotes, double quotes, backticks.
constexpr unsigned kInSingle = 1;
constexpr unsigned kInDouble = 2;
constexpr unsigned kInBacktick = 4;

bool isLineBreak(char16_t c)
{
    return c == u'\r' || c == u'\n';
}

bool isBlankOrTab(char16_t c)
{
    return c == u' ' || c == u'\t';
}

bool isWordChar(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' || c == u'$';
}

// What the kind's own client reads beyond the console's plain rules.
struct DialectRules {
    bool mySqlComments = false;   // "--" needs a blank after it, "#" comments, "/*! ... */" is code
    bool backslashEscapes = false;
    bool backticks = false;
    bool setTerm = false;
    bool delimiterLines = false;
    bool useLines = false;
    bool goLines = false;
    bool slashLines = false;
};

DialectRules rulesFor(ScriptDialect dialect)
{
    DialectRules rules;
    switch (dialect) {
    case ScriptDialect::Any:
        rules.setTerm = rules.delimiterLines = rules.goLines = rules.slashLines = true;
        break;
    case ScriptDialect::Firebird:
        rules.setTerm = true;
        break;
    case ScriptDialect::Oracle:
        rules.slashLines = true;
        break;
    case ScriptDialect::SqlServer:
        rules.goLines = true;
        break;
    case ScriptDialect::MySql:
        rules.mySqlComments = rules.backslashEscapes = rules.backticks = true;
        rules.delimiterLines = rules.useLines = true;
        break;
    }
    return rules;
}

// The length of the comment that starts at `pos`, 0 when none does. A line
// comment stops in front of its line break; a block comment left open runs
// to the end of the text.
qsizetype commentLength(QStringView text, qsizetype pos, const DialectRules &rules)
{
    const qsizetype n = text.size();
    const char16_t c = text.at(pos).unicode();
    const char16_t next = pos + 1 < n ? text.at(pos + 1).unicode() : u'\0';
    bool lineComment = false;
    if (c == u'-' && next == u'-') {
        // MySQL reads "--1" as minus minus one.
        if (rules.mySqlComments && pos + 2 < n && text.at(pos + 2).unicode() > 32)
            return 0;
        lineComment = true;
    } else if (c == u'#' && rules.mySqlComments) {
        lineComment = true;
    } else if (c == u'/' && next == u'*') {
        if (rules.mySqlComments && pos + 2 < n) {
            // "/*!50003 ... */" and "/*M!... */" hold code the server runs.
            const char16_t third = text.at(pos + 2).unicode();
            if (third == u'!' || (third == u'M' && pos + 3 < n && text.at(pos + 3) == u'!'))
                return 0;
        }
        for (qsizetype i = pos + 2; i + 1 < n; ++i) {
            if (text.at(i) == u'*' && text.at(i + 1) == u'/')
                return i + 2 - pos;
        }
        return n - pos;
    }
    if (!lineComment)
        return 0;
    qsizetype end = pos;
    while (end < n && !isLineBreak(text.at(end).unicode()))
        ++end;
    return end - pos;
}

// Skips what `isBlank` takes and comments.
template<typename IsBlank>
qsizetype skipBlanksAndComments(QStringView text, qsizetype pos, const DialectRules &rules, IsBlank isBlank)
{
    while (pos < text.size()) {
        if (isBlank(text.at(pos).unicode())) {
            ++pos;
            continue;
        }
        const qsizetype comment = commentLength(text, pos, rules);
        if (comment == 0)
            break;
        pos += comment;
    }
    return pos;
}

// Skips blanks, line breaks and comments: what may stand in front of a
// "/begin/" marker or a directive. Tabs stop it, as they hide the marker.
qsizetype skipBlankLinesAndComments(QStringView text, qsizetype pos, const DialectRules &rules)
{
    return skipBlanksAndComments(text, pos, rules, [](char16_t c) { return c == u' ' || isLineBreak(c); });
}

qsizetype skipAllBlanksAndComments(QStringView text, qsizetype pos, const DialectRules &rules)
{
    return skipBlanksAndComments(text, pos, rules, [](char16_t c) { return c <= 32; });
}

// Reads the words of a statement's start: a word of letters, digits, "_" and
// "$", then blanks (any code up to 32).
class WordReader
{
public:
    WordReader(QStringView text, qsizetype pos) : m_text(text), m_pos(pos) {}

    // True and past it when the next word is `lowerWord`.
    bool take(QStringView lowerWord)
    {
        const qsizetype end = m_pos + lowerWord.size();
        if (!MatchesAsciiNoCase(m_text, m_pos, lowerWord) || (end < m_text.size() && isWordChar(m_text.at(end).unicode())))
            return false;
        m_pos = end;
        skipBlanks();
        return true;
    }
    bool takeAny(std::initializer_list<QStringView> words)
    {
        return std::any_of(words.begin(), words.end(), [this](QStringView word) { return take(word); });
    }
    // The characters up to the next blank.
    QStringView takeNonBlank()
    {
        const qsizetype start = m_pos;
        while (m_pos < m_text.size() && m_text.at(m_pos).unicode() > 32)
            ++m_pos;
        const QStringView word = m_text.sliced(start, m_pos - start);
        skipBlanks();
        return word;
    }
    bool atEnd() const { return m_pos >= m_text.size(); }

private:
    void skipBlanks()
    {
        while (m_pos < m_text.size() && m_text.at(m_pos).unicode() <= 32)
            ++m_pos;
    }

    QStringView m_text;
    qsizetype m_pos;
};

// Walks one script from front to back. The remainder still to read is the
// stretch from `m_pos` to the end of `m_script`; it is never copied.
//
// A scan that reaches the end without a statement-ending terminator is made
// again from the same place with the quote state the first scan ended in, so
// an open quote ends its statement at the first terminator after it. Done
// literally, a script that keeps landing in that case (blocks holding a lone
// quote, each followed by text) would be scanned to its end once per
// statement. A scan's course from a quote character on depends only on that
// position and the quote state there, so every (position, state) pair of a
// scan that found nothing is remembered with the state the scan ended in; a
// later scan that reaches such a pair ends there with the same result. Each
// pair is remembered once, which keeps the whole walk linear.
class ScriptWalker
{
public:
    ScriptWalker(const QString &original, QStringView script, qsizetype offset, bool supplied, ScriptDialect dialect)
        : m_original(original), m_script(script), m_offset(offset), m_supplied(supplied), m_dialect(dialect),
          m_rules(rulesFor(dialect))
    {
    }

    QList<ScriptStatement> read()
    {
        m_batchMode = m_rules.goLines && hasTerminatorLine(u"go");
        m_slashMode = m_rules.slashLines && hasTerminatorLine(u"/");
        const qsizetype n = m_script.size();
        while (m_pos < n) {
            skipBlanksAndLineBreaks();
            if (m_pos >= n)
                break;
            const qsizetype start = m_pos;
            const qsizetype code = skipBlankLinesAndComments(m_script, start, m_rules);
            if (code >= n)
                break; // only comments are left
            if (MatchesAsciiNoCase(m_script, code, u"/begin/")) {
                takeBlock(start, code);
                continue;
            }
            if (m_rules.delimiterLines && WordReader(m_script, code).take(u"delimiter")) {
                takeDelimiterLine(code);
                continue;
            }
            if (m_rules.useLines && WordReader(m_script, code).take(u"use")) {
                takeUseLine(start, code);
                continue;
            }
            const bool plsqlBlock = m_slashMode && startsPlsqlBlock(code);
            Scan scan = scanFrom(start, 0, plsqlBlock);
            if (!scan.found && scan.state != 0)
                scan = scanFrom(start, scan.state, plsqlBlock);
            if (!scan.found) {
                QStringView rest = m_script.sliced(start);
                if (m_supplied)
                    rest.chop(1);
                giveOut(start, rest);
                break;
            }
            giveOut(start, m_script.sliced(start, scan.end - start));
            m_pos = scan.next;
        }
        return std::move(m_statements);
    }

private:
    struct Scan {
        bool found = false;
        qsizetype end = 0;  // where the statement ends (the terminator's position)
        qsizetype next = 0; // where the rest begins
        unsigned state = 0; // the quote state a scan that found nothing ended in
    };

    // Blanks and line breaks in front of a statement are dropped; tabs and the
    // other control characters are not, so a tab hides a "/begin/" marker.
    void skipBlanksAndLineBreaks()
    {
        while (m_pos < m_script.size()) {
            const char16_t c = m_script.at(m_pos).unicode();
            if (c != u' ' && !isLineBreak(c))
                break;
            ++m_pos;
        }
    }

    // A "/begin/ ... /end/" block is one statement exactly as written, behind
    // the comments in front of it. The character after "/end/" (normally its
    // ";") goes with the marker. Without "/end/" the block runs to the end of
    // the script.
    void takeBlock(qsizetype start, qsizetype marker)
    {
        const qsizetype contentStart = marker + 7;
        const qsizetype endMarker = findEndMarker(contentStart);
        const qsizetype contentEnd = endMarker < 0 ? m_script.size() : endMarker;
        const QStringView content = m_script.sliced(contentStart, contentEnd - contentStart);
        m_pos = endMarker < 0 ? m_script.size() : std::min(endMarker + 6, m_script.size());
        if (content.isEmpty())
            return;
        QString text = m_script.sliced(start, marker - start).toString();
        text += content;
        append(start, contentEnd - start, std::move(text));
    }

    qsizetype findEndMarker(qsizetype from) const
    {
        for (qsizetype i = from; i + 5 <= m_script.size(); ++i) {
            if (m_script.at(i).unicode() == u'/' && MatchesAsciiNoCase(m_script, i, u"/end/"))
                return i;
        }
        return -1;
    }

    qsizetype lineEndFrom(qsizetype pos) const
    {
        while (pos < m_script.size() && !isLineBreak(m_script.at(pos).unicode()))
            ++pos;
        return pos;
    }

    // The line's text from `pos`, without the ";" supplied at the script's end.
    QStringView lineFrom(qsizetype pos, qsizetype lineEnd) const
    {
        QStringView line = m_script.sliced(pos, lineEnd - pos);
        if (m_supplied && lineEnd == m_script.size())
            line.chop(1);
        return line;
    }

    // "DELIMITER x": x ends the statements from here on. Without x the line
    // is given out, so that running it names the fault.
    void takeDelimiterLine(qsizetype code)
    {
        const qsizetype lineEnd = lineEndFrom(code);
        m_pos = lineEnd;
        WordReader words(lineFrom(code, lineEnd), 0);
        words.take(u"delimiter");
        const QStringView delimiter = words.takeNonBlank();
        if (delimiter.isEmpty()) {
            giveOut(code, lineFrom(code, lineEnd));
            return;
        }
        m_terminator = delimiter.toString();
    }

    // MySQL's client ends "USE name" at the end of its line or at the terminator.
    void takeUseLine(qsizetype start, qsizetype code)
    {
        const qsizetype lineEnd = lineEndFrom(code);
        QStringView line = lineFrom(code, lineEnd);
        const qsizetype terminator = line.indexOf(m_terminator);
        if (terminator >= 0)
            line.truncate(terminator);
        giveOut(start, m_script.sliced(start, code - start + line.size()));
        m_pos = terminator >= 0 ? code + terminator + m_terminator.size() : lineEnd;
    }

    // A PL/SQL block, whose ";" belong to it: only a "/" line ends it.
    bool startsPlsqlBlock(qsizetype code) const
    {
        WordReader words(m_script, code);
        if (words.takeAny({u"declare", u"begin"}))
            return true;
        if (!words.take(u"create"))
            return false;
        if (words.take(u"or"))
            words.take(u"replace");
        words.takeAny({u"editionable", u"noneditionable"});
        return words.takeAny({u"procedure", u"function", u"package", u"trigger", u"type", u"library", u"java"});
    }

    // Whether `pos` has only blanks and tabs in front of it on its line.
    bool lineStartsBefore(qsizetype pos) const
    {
        while (pos > 0 && isBlankOrTab(m_script.at(pos - 1).unicode()))
            --pos;
        return pos == 0 || isLineBreak(m_script.at(pos - 1).unicode());
    }

    // A line holding only `lowerWord` ("go" or "/") between blanks and tabs,
    // from `pos` on; `next` is where the following line starts.
    bool isTerminatorLineAt(qsizetype pos, QStringView lowerWord, qsizetype &next) const
    {
        const qsizetype n = m_script.size();
        while (pos < n && isBlankOrTab(m_script.at(pos).unicode()))
            ++pos;
        if (!MatchesAsciiNoCase(m_script, pos, lowerWord))
            return false;
        pos += lowerWord.size();
        while (pos < n && isBlankOrTab(m_script.at(pos).unicode()))
            ++pos;
        if (pos == n || (m_supplied && pos == n - 1)) {
            next = n;
            return true;
        }
        if (!isLineBreak(m_script.at(pos).unicode()))
            return false;
        next = pos + ((m_script.at(pos) == u'\r' && pos + 1 < n && m_script.at(pos + 1) == u'\n') ? 2 : 1);
        return true;
    }

    bool isTerminatorLine(qsizetype pos, qsizetype &next) const
    {
        return (m_rules.goLines && isTerminatorLineAt(pos, u"go", next))
            || (m_rules.slashLines && isTerminatorLineAt(pos, u"/", next));
    }

    // Whether any line of the script is such a line (quotes not looked at).
    bool hasTerminatorLine(QStringView lowerWord) const
    {
        qsizetype next = 0;
        for (qsizetype pos = 0; pos < m_script.size();) {
            if (isTerminatorLineAt(pos, lowerWord, next))
                return true;
            pos = lineEndFrom(pos);
            while (pos < m_script.size() && isLineBreak(m_script.at(pos).unicode()))
                ++pos;
        }
        return false;
    }

    // Scans from `from` in quote state `state` for the end of the statement:
    // the terminator outside quotes and comments, or a GO or "/" line.
    Scan scanFrom(qsizetype from, unsigned state, bool plsqlBlock)
    {
        const bool textTerminator = !plsqlBlock && !(m_batchMode && m_terminator == u";");
        const QString memoKey = m_terminator + (textTerminator ? u'+' : u'-');
        const bool memoValid = !m_memo.empty() && memoKey == m_memoKey;
        const bool lineTerminators = m_rules.goLines || m_rules.slashLines;
        const QStringView terminator = m_terminator;
        const qsizetype n = m_script.size();
        m_visited.clear();

        bool lineStart = lineTerminators && lineStartsBefore(from);
        for (qsizetype i = from; i < n; ++i) {
            const char16_t c = m_script.at(i).unicode();
            if (state == 0) {
                qsizetype next = 0;
                if (lineStart && isTerminatorLine(i, next))
                    return found(i, next);
                if (const qsizetype comment = commentLength(m_script, i, m_rules)) {
                    i += comment - 1;
                    lineStart = false;
                    continue;
                }
                if (textTerminator && c == terminator.front().unicode()
                    && m_script.sliced(i).startsWith(terminator, Qt::CaseInsensitive))
                    return found(i, i + terminator.size());
            }
            lineStart = lineTerminators && isLineBreak(c);
            unsigned flip = 0;
            if (c == u'\'')
                flip = kInSingle;
            else if (c == u'"')
                flip = kInDouble;
            else if (c == u'`' && m_rules.backticks)
                flip = kInBacktick;
            else if (c == u'\\' && m_rules.backslashEscapes && (state & (kInSingle | kInDouble)) != 0)
                ++i; // the escaped character is text
            if (flip == 0)
                continue;
            if (memoValid && (m_memo[std::size_t(i)] & (1u << state)) != 0)
                return notFound(memoKey, (m_memo[std::size_t(i)] >> (8 + 3 * state)) & 7u);
            m_visited.emplace_back(i, state);
            state ^= flip;
        }
        return notFound(memoKey, state);
    }

    Scan found(qsizetype end, qsizetype next)
    {
        m_visited.clear();
        return Scan{true, end, next, 0};
    }

    Scan notFound(const QString &memoKey, unsigned endState)
    {
        if (m_memo.empty() || memoKey != m_memoKey) {
            m_memo.assign(std::size_t(m_script.size()), 0);
            m_memoKey = memoKey;
        }
        for (const auto &[pos, state] : m_visited)
            m_memo[std::size_t(pos)] |= (1u << state) | (endState << (8 + 3 * state));
        m_visited.clear();
        return Scan{false, 0, 0, endState};
    }

    // Gives out the statement `raw` (which starts at `start`) trimmed, unless
    // it is empty, only comments, or a SET TERM directive.
    void giveOut(qsizetype start, QStringView raw)
    {
        const QStringView trimmed = TrimControlCharsView(raw);
        if (trimmed.isEmpty())
            return;
        const QStringView code = SkipLeadingComments(trimmed, m_dialect);
        if (code.isEmpty())
            return;
        if (m_rules.setTerm && takeSetTerm(code))
            return;
        append(start + (trimmed.data() - raw.data()), trimmed.size(), trimmed.toString());
    }

    // "SET TERM x" (or SET TERMINATOR): x ends the statements from here on.
    bool takeSetTerm(QStringView code)
    {
        WordReader words(code, 0);
        if (!words.take(u"set") || !words.takeAny({u"term", u"terminator"}))
            return false;
        const QStringView terminator = words.takeNonBlank();
        if (terminator.isEmpty() || !words.atEnd())
            return false;
        m_terminator = terminator.toString();
        return true;
    }

    void append(qsizetype start, qsizetype length, QString text)
    {
        ScriptStatement statement;
        statement.codeStart = SkipLeadingComments(text, m_dialect).data() - text.constData();
        statement.text = std::move(text);
        statement.start = m_offset + start;
        // A block without "/end/" also holds the ";" supplied behind the script.
        statement.length = std::min(length, m_original.size() - statement.start);
        statement.line = lineOf(statement.start);
        m_statements.append(std::move(statement));
    }

    // The line of a position in the original text; positions only grow.
    int lineOf(qsizetype pos)
    {
        for (; m_lineCountedTo < pos && m_lineCountedTo < m_original.size(); ++m_lineCountedTo) {
            const char16_t c = m_original.at(m_lineCountedTo).unicode();
            if (c == u'\n'
                || (c == u'\r' && (m_lineCountedTo + 1 >= m_original.size() || m_original.at(m_lineCountedTo + 1) != u'\n')))
                ++m_line;
        }
        return m_line;
    }

    const QString &m_original;
    QStringView m_script;
    qsizetype m_offset;
    bool m_supplied;
    ScriptDialect m_dialect;
    DialectRules m_rules;
    QString m_terminator = QStringLiteral(";");
    bool m_batchMode = false; // a GO line ends statements, ";" does not
    bool m_slashMode = false; // a "/" line ends PL/SQL blocks
    qsizetype m_pos = 0;

    // (position, state) -> the scan from there finds nothing; bits 0-7 say
    // which states are known, 3 bits per state from bit 8 the end state.
    std::vector<std::uint32_t> m_memo;
    QString m_memoKey;
    std::vector<std::pair<qsizetype, unsigned>> m_visited;

    QList<ScriptStatement> m_statements;
    qsizetype m_lineCountedTo = 0;
    int m_line = 1;
};

} // namespace

QList<ScriptStatement> ReadScript(const QString &script, ScriptDialect dialect)
{
    // Every statement ends with ";": one is supplied when the script lacks it.
    // Only then is the script copied.
    const QStringView trimmed = TrimControlCharsView(script);
    const qsizetype offset = trimmed.isEmpty() ? 0 : trimmed.data() - script.constData();
    QStringView text = trimmed;
    QString withSemicolon;
    const bool supplied = text.isEmpty() || text.back() != QChar(kSemicolon);
    if (supplied) {
        withSemicolon.reserve(text.size() + 1);
        withSemicolon.append(text);
        withSemicolon.append(QChar(kSemicolon));
        text = withSemicolon;
    }
    return ScriptWalker(script, text, offset, supplied, dialect).read();
}

QStringView SkipLeadingComments(QStringView statement, ScriptDialect dialect)
{
    return statement.sliced(skipAllBlanksAndComments(statement, 0, rulesFor(dialect)));
}

QString ScriptReadingRules()
{
    return QCoreApplication::translate(
        "ScriptReader",
        "Anweisungen enden mit \u201E;\u201C au\u00DFerhalb von Anf\u00FChrungszeichen. \u201E--\u201C bis zum "
        "Zeilenende und \u201E/* \u2026 */\u201C sind Kommentare: Anf\u00FChrungszeichen und \u201E;\u201C darin "
        "z\u00E4hlen nicht, der Kommentar bleibt bei der folgenden Anweisung, und eine Anweisung nur aus "
        "Kommentaren wird nicht gesendet. \u201E/begin/ \u2026 /end/\u201C umschlie\u00DFt einen Block, der "
        "unver\u00E4ndert als eine Anweisung gesendet wird, auch nach Kommentarzeilen. Firebird: \u201ESET TERM x "
        ";\u201C macht x bis zum n\u00E4chsten SET TERM zum Abschlusszeichen (f\u00FCr Prozeduren, Trigger und "
        "EXECUTE BLOCK). MySQL: eine Zeile \u201EDELIMITER x\u201C ebenso; \u201E#\u201C und \u201E-- \u201C "
        "(mit Leerzeichen) sind Kommentare, \u201E/*! \u2026 */\u201C ist SQL, \u201EUSE name\u201C endet am "
        "Zeilenende. SQL Server: eine Zeile nur mit GO beendet eine Anweisung. Oracle: eine Zeile nur mit "
        "\u201E/\u201C beendet eine Anweisung und einen PL/SQL-Block. Befehle der Kommandozeilenprogramme, die die "
        "ge\u00F6ffnete Verbindung schon erf\u00FCllt (SET SQL DIALECT, SET NAMES, CONNECT, CREATE DATABASE, SET "
        "AUTODDL, USE der ge\u00F6ffneten Datenbank), werden mit einem Hinweis \u00FCbergangen; COMMIT und "
        "ROLLBACK beenden die offene Transaktion.");
}
