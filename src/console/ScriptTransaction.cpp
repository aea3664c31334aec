#include "console/ScriptTransaction.h"

#include "db/SqlConnection.h"
#include "db/TransactionDesc.h"

namespace {

QString firstWords(QStringView code, int count)
{
    QStringList words;
    qsizetype pos = 0;
    while (words.size() < count && pos < code.size()) {
        while (pos < code.size() && code.at(pos).unicode() <= 32)
            ++pos;
        const qsizetype start = pos;
        while (pos < code.size() && code.at(pos).unicode() > 32)
            ++pos;
        if (pos > start)
            words.append(code.sliced(start, pos - start).toString().toLower());
    }
    return words.join(u' ');
}

} // namespace

ScriptTransaction::ScriptTransaction(SqlConnection &connection, ScriptDialect dialect)
    : m_connection(connection), m_dialect(dialect)
{
}

void ScriptTransaction::beforeStatement(QStringView code)
{
    const QString words = firstWords(code, 2);
    const QString first = words.section(u' ', 0, 0);
    static const QStringList definitions{u"create"_qs, u"alter"_qs,  u"drop"_qs,   u"recreate"_qs,
                                         u"declare"_qs, u"grant"_qs, u"revoke"_qs, u"comment"_qs};
    // The statement opens a transaction of its own (with its own options).
    const bool startsTransaction = words == u"set transaction" || words == u"start transaction"
        || (m_dialect == ScriptDialect::MySql && (first == u"begin" || words == u"begin work"));
    if (definitions.contains(first) || startsTransaction) {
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
