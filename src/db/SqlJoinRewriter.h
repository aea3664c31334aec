#pragma once

#include <QString>
#include <QStringView>

// Turns the standard joins (INNER JOIN, LEFT OUTER JOIN, RIGHT OUTER JOIN with
// ON) that follow one "from" of a query into the comma form: the tables are
// listed with commas, the join conditions move into the WHERE clause and the
// optional side of an outer join gets the outer-join mark "(+)".
// Positions count characters from 1; 0 means "none".
class SqlJoinRewriter
{
public:
    // Rewrites, in place, the joins of the first "from" at or after
    // `startPosition`. Returns the position from which the caller goes on
    // looking for the next "from", or 0 when there is nothing more to do
    // (no further "from", or a server version without the rewrite).
    // Throws SqlTransformError when a join cannot be read.
    static qsizetype RewriteJoins(QString &text, qsizetype startPosition);

private:
    enum class JoinType { Undetermined, Inner, Left, Right };

    explicit SqlJoinRewriter(QString &text) : m_text(text) {}

    qsizetype rewrite(qsizetype startPosition);
    void scanItems();
    void startItem();
    // Rewrites the join whose type word is the current token. Returns true
    // when its condition ended on a closing parenthesis of an enclosing
    // subquery.
    bool rewriteJoin();
    JoinType readJoinType();
    void readJoinedTable();
    bool readCondition(const QString &prefix1, const QString &prefix2, QString &condition,
                       qsizetype &clauseEnd);
    void addCondition(QString condition);
    void replaceItem(qsizetype clauseEnd);
    void insertConditions(qsizetype startPosition);

    // Reads the token at the scan position and moves the scan position
    // right behind its raw run (0 when there was no token).
    void NextToken(QStringView extra);

    QString &m_text;
    qsizetype m_scan = 0;
    QString m_token;
    qsizetype m_tokenPosition = 0;
    QString m_table1;
    QString m_alias1;
    QString m_table2;
    QString m_alias2;
    qsizetype m_itemStart = 0;
    bool m_joined = false;
    QString m_conditions;
    qsizetype m_end = 0;
};
