/*
 * Runs one statement on an SqlConnection. The query registers itself with the connection at
 * construction. setSql parses the text, prepare() keeps the backend statement until the text
 * changes, open() leaves a cursor on the first row, and execSql runs a statement without a result.
 * Its state is the prepared statement, the open cursor, and the m_eof and m_hasRows flags that
 * next() and value() rely on.
 */
#include "db/SqlQuery.h"

#include <QCoreApplication>

SqlQuery::SqlQuery(SqlConnection &connection) : m_connection(connection)
{
    // Registration lets the connection's close() release this query's cursor and statement first.
    m_connection.attachQuery(this);
}

SqlQuery::~SqlQuery()
{
    close();
    unprepare();
    // After connectionGone the connection is being destroyed, so detaching from it is skipped.
    if (!m_connectionGone)
        m_connection.detachQuery(this);
}

void SqlQuery::connectionGone()
{
    close();
    unprepare();
    // The flag is set after releasing, so from now on driver() throws instead of reaching the gone
    // connection.
    m_connectionGone = true;
}

DriverConnection &SqlQuery::driver()
{
    if (m_connectionGone)
        throw DbError(QCoreApplication::translate("SqlQuery", "Die Datenbank ist nicht geöffnet."));
    return m_connection.driver();
}

void SqlQuery::requireStatement() const
{
    // Text made only of whitespace counts as no statement.
    if (m_parsed.text.trimmed().isEmpty())
        throw DbError(QCoreApplication::translate("SqlQuery", "Es ist keine SQL-Anweisung vorhanden."));
}

void SqlQuery::setSql(const QString &statement)
{
    // New text invalidates the old result, the prepared statement and the parameters.
    close();
    unprepare();
    m_sql = statement;
    if (m_paramCheck) {
        m_parsed = ParseParameters(statement, m_params);
    } else {
        m_params.clear();
        m_parsed = ParsedStatement{statement, {}};
    }
}

void SqlQuery::setParamCheck(bool on)
{
    if (on == m_paramCheck)
        return;
    m_paramCheck = on;
    // The current text is parsed again so that the parameters follow the new setting.
    setSql(m_sql);
}

void SqlQuery::prepare()
{
    // A prepared statement is reused until setSql or unprepare drops it.
    if (m_statement)
        return;
    requireStatement();
    m_statement = driver().prepare(m_parsed);
}

void SqlQuery::unprepare()
{
    // The result is closed before the statement it may come from is dropped.
    close();
    m_statement.reset();
}

void SqlQuery::open()
{
    close();
    requireStatement();
    // Without parameters the text goes to the server as it is, unless the
    // caller prepared it to run it several times.
    if (m_params.count() > 0)
        prepare();
    std::unique_ptr<DriverCursor> cursor;
    // A statement prepared by the caller is used even without parameters; otherwise the text runs
    // directly.
    if (m_statement) {
        if (!m_statement->returnsRows())
            throw DbError(QCoreApplication::translate("SqlQuery", "Die Anweisung liefert keine Ergebnismenge."));
        cursor = m_statement->executeQuery(m_params);
    } else {
        cursor = driver().openDirect(m_parsed.text);
    }
    if (!cursor)
        throw DbError(QCoreApplication::translate("SqlQuery", "Die Anweisung liefert keine Ergebnismenge."));
    // Move to the first row before the query counts as open, so that an
    // error while fetching leaves it closed.
    const bool hasRow = cursor->next();
    // m_cursor is only set after the first fetch succeeds.
    m_cursor = std::move(cursor);
    m_hasRows = hasRow;
    m_eof = !hasRow;
}

void SqlQuery::close()
{
    if (!m_cursor)
        return;
    // m_cursor is cleared before the release, so the query counts as closed even when
    // cursor->close() throws.
    std::unique_ptr<DriverCursor> cursor = std::move(m_cursor);
    m_eof = true;
    m_hasRows = false;
    try {
        cursor->close();
    } catch (const DbError &) {
        // The result is given up either way; a failure to release it
        // (a broken connection) must not stop the caller from going on.
    }
}

bool SqlQuery::isEmpty() const
{
    // A closed query and an open one without rows both count as empty.
    return !m_cursor || !m_hasRows;
}

void SqlQuery::next()
{
    // Past the last row, next() does nothing and m_eof stays true.
    if (!m_cursor || m_eof)
        return;
    m_eof = !m_cursor->next();
}

const std::vector<TFieldDesc> &SqlQuery::fields() const
{
    // The static empty list keeps the returned reference valid while the query is closed.
    static const std::vector<TFieldDesc> none;
    return m_cursor ? m_cursor->fields() : none;
}

int SqlQuery::fieldIndex(const QString &name) const
{
    const std::vector<TFieldDesc> &all = fields();
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (all[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    // -1 when no field has that name, and always while closed.
    return -1;
}

QVariant SqlQuery::value(int column) const
{
    if (!m_cursor)
        throw DbError(QCoreApplication::translate("SqlQuery", "Die Abfrage ist nicht geöffnet."));
    // The checks run in order: open first, then the column range, then whether the cursor stands
    // on a row.
    if (column < 0 || column >= fieldCount())
        throw DbError(QCoreApplication::translate("SqlQuery", "Das Feld Nr. %1 gibt es in der Ergebnismenge nicht.").arg(column));
    if (m_eof)
        throw DbError(QCoreApplication::translate("SqlQuery", "Die Abfrage steht auf keinem Datensatz."));
    return m_cursor->value(column);
}

qint64 SqlQuery::execSql()
{
    close();
    requireStatement();
    // Same choice as open(): parameters force preparation, and without them the text runs
    // directly.
    if (m_params.count() > 0)
        prepare();
    if (m_statement)
        return m_statement->execute(m_params);
    return driver().executeDirect(m_parsed.text);
}
