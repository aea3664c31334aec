#include "console/ScriptSplitter.h"

#include "common/TextUtils.h"
#include "console/ScriptReader.h"

#include <QStringView>

#include <utility>

namespace {

bool isProbeBlank(char16_t c)
{
    return c == u' ' || c == u'\r' || c == u'\n';
}

// True when `word` stands in `statement` with a blank (or line break, or the
// start of the statement) in front and a blank or line break after it.
bool containsBlankDelimitedWord(QStringView statement, QStringView lowerWord)
{
    const qsizetype last = statement.size() - lowerWord.size() - 1;
    for (qsizetype i = 0; i <= last; ++i) {
        const bool blankInFront = i == 0 || isProbeBlank(statement.at(i - 1).unicode());
        if (blankInFront && MatchesAsciiNoCase(statement, i, lowerWord)
            && isProbeBlank(statement.at(i + lowerWord.size()).unicode()))
            return true;
    }
    return false;
}

} // namespace

QStringList SplitScript(const QString &text)
{
    QStringList statements;
    for (ScriptStatement &statement : ReadScript(text, ScriptDialect::Any))
        statements.append(std::move(statement.text));
    return statements;
}

bool IsSelectStatement(const QString &statement)
{
    return MatchesAsciiNoCase(TrimControlCharsView(statement), 0, u"select");
}

bool IsDdlStatement(const QString &statement)
{
    // The statement is read as if a blank stood in front of it and its line
    // breaks were blanks; tabs stay tabs and do not delimit a word.
    for (const QStringView word : {QStringView(u"alter"), QStringView(u"create"), QStringView(u"drop")}) {
        if (containsBlankDelimitedWord(statement, word))
            return true;
    }
    return false;
}
