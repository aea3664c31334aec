/*
 * Runs single script statements for the batch tool. The constructor finds the database kind and
 * script dialect once, and every later call reuses them. execute() trims the statement and looks
 * past leading comments to classify it. A query goes to runQuery, which writes its rows to the
 * rows stream as CSV lines. Any other statement goes through StatementExecution. A QuendraError
 * thrown on either path becomes the failure message, so execute() reports failure by returning
 * false rather than by throwing.
 */
#include "batch/StatementRunner.h"

#include "common/Error.h"
#include "common/TextUtils.h"
#include "console/ScriptCommands.h"
#include "console/ScriptSplitter.h"
#include "console/StatementExecution.h"
#include "db/ConnectionSetup.h"
#include "db/DbValue.h"
#include "db/SqlQuery.h"
#include "exchange/CsvField.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocale>

StatementRunner::StatementRunner(SqlConnection &connection, QTextStream &rows)
    : m_connection(connection),
      m_rows(rows),
      m_kind(DetectDatabaseKind(connection)),
      m_dialect(ScriptDialectFor(connection))
{
}

QString StatementRunner::formatElapsed(quint32 elapsedMilliseconds)
{
    return StatementExecution::formatElapsed(elapsedMilliseconds);
}

bool StatementRunner::execute(const QString &statement)
{
    // A blank statement returns false with this cleared message still empty, so the caller must
    // supply its own text for that case.
    m_message.clear();
    // The timer starts before trimming and classification, so the reported time covers the whole
    // call.
    QElapsedTimer timer;
    timer.start();
    const QString text = TrimControlChars(statement);
    if (text.isEmpty())
        return false;
    // Comments in front of the statement do not decide what it is.
    const QString code = SkipLeadingComments(text, m_dialect).toString();
    try {
        if (IsSelectStatement(code)) {
            runQuery(code);
            return true;
        }
        const bool definition = IsDdlStatement(code);
        // The command runs as `text`, comments included; the comment-free `code` only decides what
        // kind of statement it is.
        const qint64 rows = StatementExecution::executeCommand(m_connection, text, definition, m_kind, m_dialect);
        m_message = definition ? StatementExecution::definitionMessage()
                               : StatementExecution::commandMessage(rows, static_cast<quint32>(timer.elapsed()),
                                                                    m_numberLocale);
        return true;
    } catch (const QuendraError &error) {
        m_message = StatementExecution::failurePrefix() + error.message();
        return false;
    }
}

void StatementRunner::runQuery(const QString &statement)
{
    // A query runs exactly as typed, without the dialect rewrite.
    // Nobody can give a marker a value here; it must not run with NULL.
    StatementExecution::requireNoParameterMarkers(statement);
    SqlQuery query(m_connection);
    query.setParamCheck(false);
    query.setSql(statement);
    query.open();
    const std::vector<TFieldDesc> &fields = query.fields();
    QString line;
    while (!query.eof()) {
        line.clear();
        // Each row becomes one line: values are converted to text by field type, quoted as CSV,
        // and joined by ";", so two columns give "a;b".
        for (std::size_t column = 0; column < fields.size(); ++column) {
            if (column > 0)
                line += QLatin1Char(';');
            line += QuoteCsvField(DbValue::toText(query.value(int(column)), fields[column].type));
        }
        m_rows << line << '\n';
        // The loop ends at eof, so a query without rows writes no line and its message stays
        // empty.
        query.next();
    }
    query.close();
}
