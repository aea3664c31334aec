#include "console/ScriptTransaction.h"

#include "db/SqlConnection.h"
#include "db/TransactionDesc.h"

#include <algorithm>
#include <iterator>

namespace {

// The next word of `code` from `pos` on (characters up to the blank), or
// an empty view at the end; moves `pos` behind it. Called for every
// statement of a script, so it allocates nothing.
QStringView nextWord(QStringView code, qsizetype &pos)
{
    while (pos < code.size() && code.at(pos).unicode() <= 32)
        ++pos;
    const qsizetype start = pos;
    while (pos < code.size() && code.at(pos).unicode() > 32)
        ++pos;
    return code.sliced(start, pos - start);
}

bool isWord(QStringView word, QStringView expected)
{
    return word.compare(expected, Qt::CaseInsensitive) == 0;
}

} // namespace

ScriptTransaction::ScriptTransaction(SqlConnection &connection, ScriptDialect dialect)
    : m_connection(connection), m_dialect(dialect)
{
}

void ScriptTransaction::beforeStatement(QStringView code)
{
    qsizetype pos = 0;
    const QStringView first = nextWord(code, pos);
    const QStringView second = nextWord(code, pos);
    static constexpr QStringView definitions[]{u"create", u"alter",  u"drop",   u"recreate",
                                               u"declare", u"grant", u"revoke", u"comment"};
    const bool definition
        = std::any_of(std::begin(definitions), std::end(definitions), [&](QStringView d) { return isWord(first, d); });
    // The statement opens a transaction of its own (with its own options).
    const bool startsTransaction = ((isWord(first, u"set") || isWord(first, u"start")) && isWord(second, u"transaction"))
        || (m_dialect == ScriptDialect::MySql && isWord(first, u"begin"));
    if (definition || startsTransaction) {
        if (m_connection.inTransaction())
            m_connection.commit();
        return;
    }
    if (!m_connection.inTransaction()) {
        TTransactionDesc desc;
        InitTransactionDesc(desc);
        m_connection.startTransaction(desc);
    }
}

void ScriptTransaction::finish()
{
    if (m_connection.inTransaction())
        m_connection.commit();
}
