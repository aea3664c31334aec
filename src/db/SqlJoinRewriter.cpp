#include "db/SqlJoinRewriter.h"

#include "db/DatabaseKind.h"
#include "db/SqlTokenizer.h"
#include "db/SqlTransformer.h"

#include <initializer_list>

namespace {

// Inside the FROM clause a comma separates the items, also when it is
// written directly after a name ("A a, B b").
constexpr QStringView kItemSeparators = u",";
// In a join condition every operator character and parenthesis is a token
// of its own, and so is a comma.
constexpr QStringView kConditionSeparators = u"=<>!(),";

bool sameText(QStringView a, QStringView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool isOneOf(QStringView token, std::initializer_list<QStringView> words)
{
    for (QStringView word : words) {
        if (sameText(token, word))
            return true;
    }
    return false;
}

bool isKeyword(QStringView token)
{
    return isOneOf(token, {u",", u"join", u"inner", u"left", u"right", u"outer", u"select", u"where",
                           u"from", u"order", u"group", u"by", u"having", u"union", u"leftouter",
                           u"rightouter"});
}

bool isJoinWord(QStringView token)
{
    return isOneOf(token, {u"join", u"inner", u"left", u"right", u"leftouter", u"rightouter"});
}

// Words that end the FROM clause being scanned: the clauses that follow it,
// and the start of another query whose joins are handled when the caller
// reaches that query's own "from".
bool endsFromClause(QStringView token)
{
    return isOneOf(token, {u"where", u"group", u"having", u"union", u"order", u"select", u"from"});
}

// True when the parenthesis that opens `condition` is the one that closes
// it, so "(a = b or c = d)" counts and "(a = b) or (c = d)" does not.
bool isEnclosed(QStringView condition)
{
    if (!condition.startsWith(u'(') || !condition.endsWith(u')'))
        return false;
    int depth = 0;
    QChar openQuote;
    for (qsizetype i = 0; i < condition.size(); ++i) {
        const QChar c = condition[i];
        if (!openQuote.isNull()) {
            if (c == openQuote)
                openQuote = QChar();
        } else if (SqlTokenizer::isQuote(c)) {
            openQuote = c;
        } else if (c == u'(') {
            ++depth;
        } else if (c == u')') {
            --depth;
            if (depth == 0)
                return i == condition.size() - 1;
        }
    }
    return false;
}

[[noreturn]] void fail(const char *message)
{
    throw SqlTransformError(QString::fromUtf8(message));
}

} // namespace

qsizetype SqlJoinRewriter::RewriteJoins(QString &text, qsizetype startPosition)
{
    SqlJoinRewriter rewriter(text);
    return rewriter.rewrite(startPosition);
}

void SqlJoinRewriter::NextToken(QStringView extra)
{
    const SqlToken next = SqlTokenizer::GetToken(m_text, m_scan, extra);
    m_token = next.token;
    m_tokenPosition = next.position;
    m_scan = next.position == 0 ? 0 : next.position + next.rawLength;
}

qsizetype SqlJoinRewriter::rewrite(qsizetype startPosition)
{
    const qsizetype from = SqlTokenizer::FindWord(m_text, u"from", startPosition);
    if (from == 0)
        return 0;
    // Only Oracle 8 lacks the standard join syntax.
    if (!OracleServerVersion().startsWith(QLatin1String("8.")))
        return 0;

    const qsizetype start = from + 4;
    m_scan = start;
    // No join before the next "select": either there is none, or the first
    // one belongs to a later query and is handled when the caller reaches
    // that query's "from". The search for it stops at that "select".
    const qsizetype select = SqlTokenizer::FindWord(m_text, u"select", start);
    const qsizetype join = SqlTokenizer::FindWord(m_text, u"join", start, {}, select);
    if (join == 0)
        return start;

    scanItems();
    if (!m_conditions.isEmpty())
        insertConditions(start);
    return start;
}

// Walks the items of the FROM clause. The scan stops at the clause that
// follows the FROM clause, so joins of a later query or of a subquery in the
// WHERE clause are never taken for joins of this item.
void SqlJoinRewriter::scanItems()
{
    m_token = QStringLiteral(",");
    while (!m_token.isEmpty()) {
        if (m_token == QLatin1String(",")) {
            m_table1.clear();
            m_alias1.clear();
            m_table2.clear();
            m_alias2.clear();
            m_joined = false;
        } else if (endsFromClause(m_token)) {
            return;
        } else if (m_table1.isEmpty()) {
            startItem();
        } else if (isJoinWord(m_token)) {
            if (rewriteJoin()) {
                m_end = m_scan;
                return;
            }
        }
        NextToken(kItemSeparators);
    }
}

// The current token is the first table of an item; an alias may follow.
void SqlJoinRewriter::startItem()
{
    m_table1 = m_token;
    m_itemStart = m_tokenPosition;
    const SqlToken next = SqlTokenizer::GetToken(m_text, m_scan, kItemSeparators);
    if (next.token.isEmpty() || isKeyword(next.token)) {
        m_alias1 = m_table1;
        m_scan = next.position; // that token is read next
    } else {
        m_alias1 = next.token;
        m_scan = next.position + next.rawLength;
    }
}

bool SqlJoinRewriter::rewriteJoin()
{
    const JoinType type = readJoinType();
    readJoinedTable();

    QString prefix1;
    QString prefix2;
    if (type == JoinType::Left) {
        prefix1 = m_table2 + u'.';
        if (!sameText(m_alias2, m_table2))
            prefix2 = m_alias2 + u'.';
    } else if (type == JoinType::Right) {
        // A right join marks the first table of the item, also in a chain of joins.
        prefix1 = m_table1 + u'.';
        if (!sameText(m_alias1, m_table1))
            prefix2 = m_alias1 + u'.';
    }

    QString condition;
    qsizetype clauseEnd = 0;
    const bool closedByParenthesis = readCondition(prefix1, prefix2, condition, clauseEnd);
    addCondition(condition);
    replaceItem(clauseEnd);
    return closedByParenthesis;
}

SqlJoinRewriter::JoinType SqlJoinRewriter::readJoinType()
{
    JoinType type = JoinType::Undetermined;
    if (sameText(m_token, u"inner")) {
        type = JoinType::Inner;
    } else if (sameText(m_token, u"leftouter")) {
        type = JoinType::Left;
    } else if (sameText(m_token, u"rightouter")) {
        type = JoinType::Right;
    } else if (sameText(m_token, u"left") || sameText(m_token, u"right")) {
        type = sameText(m_token, u"left") ? JoinType::Left : JoinType::Right;
        NextToken(kItemSeparators);
        if (!sameText(m_token, u"outer"))
            fail("Zu left oder right wurde kein folgendes outer gefunden!");
    }
    // A bare "join" leaves the type open; the table name after it is then
    // taken for the missing "join".
    NextToken(kItemSeparators);
    if (!sameText(m_token, u"join"))
        fail("Zu inner, left oder right wurde kein folgendes Join gefunden!");
    if (type == JoinType::Undetermined)
        fail("Der Join konnte nicht identifiziert werden");
    return type;
}

void SqlJoinRewriter::readJoinedTable()
{
    NextToken(kItemSeparators);
    m_table2 = m_token;
    NextToken(kItemSeparators);
    if (sameText(m_token, u"on")) {
        m_alias2 = m_table2;
    } else {
        m_alias2 = m_token;
        NextToken(kItemSeparators);
    }
    if (!sameText(m_token, u"on"))
        fail("Zum Join wurde kein ON gefunden");
}

// Collects the tokens of the join condition, each after a blank, with "(+)"
// behind every column of the optional side. The condition ends at a keyword
// outside parentheses, at the end of the text, or at a closing parenthesis
// that belongs to an enclosing subquery. Inside parentheses a keyword or a
// comma belongs to the condition (a subquery, a function's arguments, a list).
bool SqlJoinRewriter::readCondition(const QString &prefix1, const QString &prefix2,
                                    QString &condition, qsizetype &clauseEnd)
{
    condition.clear();
    m_token.clear();
    clauseEnd = m_scan;
    int depth = 0;
    while (!(depth == 0 && isKeyword(m_token)) && m_scan != 0 && depth >= 0) {
        condition += u' ';
        condition += m_token;
        if (!prefix1.isEmpty() && m_token.startsWith(prefix1, Qt::CaseInsensitive))
            condition += QLatin1String(" (+)");
        if (!prefix2.isEmpty() && m_token.startsWith(prefix2, Qt::CaseInsensitive))
            condition += QLatin1String(" (+)");
        clauseEnd = m_scan;
        NextToken(kConditionSeparators);
        if (m_token == QLatin1String("("))
            ++depth;
        else if (m_token == QLatin1String(")"))
            --depth;
    }
    return depth < 0;
}

void SqlJoinRewriter::addCondition(QString condition)
{
    condition = SqlTokenizer::trimControls(condition);
    if (!condition.isEmpty() && !isEnclosed(condition))
        condition = u'(' + condition + u')';
    condition = u' ' + condition + u' ';
    if (!m_conditions.isEmpty())
        m_conditions += QLatin1String(" and ");
    m_conditions += condition;
}

// Replaces the item from its start up to the end of the join condition by
// the comma list of its tables.
void SqlJoinRewriter::replaceItem(qsizetype clauseEnd)
{
    QString replacement(u' ');
    if (!m_joined) {
        replacement += m_table1;
        if (!sameText(m_alias1, m_table1))
            replacement += u' ' + m_alias1;
    }
    replacement += QLatin1String(", ") + m_table2;
    if (!sameText(m_alias2, m_table2))
        replacement += u' ' + m_alias2;
    m_joined = true;

    m_text.replace(m_itemStart - 1, clauseEnd - m_itemStart, replacement);
    m_itemStart += replacement.size();
    m_scan = m_itemStart;
}

// Puts the collected join conditions into the WHERE clause of the query:
// in front of an existing condition, or as a new WHERE clause in front of
// GROUP BY, HAVING, UNION or ORDER BY, in front of the closing parenthesis
// of a subquery, or at the end.
void SqlJoinRewriter::insertConditions(qsizetype startPosition)
{
    qsizetype end = m_end;
    if (end == 0)
        end = SqlTokenizer::FindWord(m_text, u"select", startPosition);
    // Only a clause before the end counts, so the searches stop there.
    const qsizetype where = SqlTokenizer::FindWord(m_text, u"where", startPosition, {}, end);
    if (where > 0) {
        m_text.insert(where + 5 - 1, m_conditions + QLatin1String("and "));
        return;
    }
    const QString newWhere = QLatin1String(" where") + m_conditions;
    for (QStringView word : {u"group", u"having", u"union", u"order"}) {
        const qsizetype position = SqlTokenizer::FindWord(m_text, word, startPosition, {}, end);
        if (position > 0) {
            m_text.insert(position - 1, newWhere);
            return;
        }
    }
    if (end > 0)
        m_text.insert(end - 1, newWhere);
    else
        m_text += newWhere;
}
