#include "batch/StatementRunner.h"

#include "common/Error.h"
#include "common/TextUtils.h"
#include "console/ScriptSplitter.h"
#include "db/ConnectionSetup.h"
#include "db/DbValue.h"
#include "db/SqlQuery.h"
#include "db/SqlTransformer.h"
#include "exchange/CsvField.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocale>

namespace {

QString failurePrefix()
{
    return QCoreApplication::translate("StatementRunner", "Das SQL konnte nicht ausgeführt werden:");
}

} // namespace

StatementRunner::StatementRunner(SqlConnection &connection, QTextStream &rows) : m_connection(connection), m_rows(rows)
{
}

QString StatementRunner::formatElapsed(quint32 elapsedMilliseconds)
{
    const quint32 seconds = elapsedMilliseconds / 1000;
    if (seconds == 0)
        return QCoreApplication::translate("StatementRunner", "%1 Ticks").arg(elapsedMilliseconds);
    if (seconds < 60)
        return QCoreApplication::translate("StatementRunner", "%1 Sekunden").arg(seconds);
    return QCoreApplication::translate("StatementRunner", "%1 Minunten und %2 Sekunden")
        .arg(seconds / 60)
        .arg(seconds % 60);
}

bool StatementRunner::execute(const QString &statement)
{
    m_message.clear();
    QElapsedTimer timer;
    timer.start();
    const QString text = TrimControlChars(statement);
    if (text.isEmpty())
        return false;
    try {
        if (IsSelectStatement(text)) {
            runQuery(text);
            return true;
        }
        const bool definition = IsDdlStatement(text);
        const qint64 rows = runCommand(text, definition);
        if (definition) {
            m_message = QStringLiteral("DDL-SQL erfolgreich");
        } else {
            // The steady clock read as the console's unsigned 32-bit tick counter.
            const auto elapsed = static_cast<quint32>(timer.elapsed());
            m_message = QStringLiteral("SQL erfolgreich: ") + QLocale(QLocale::German, QLocale::Germany).toString(rows)
                + QCoreApplication::translate("StatementRunner", " Records in ") + formatElapsed(elapsed);
        }
        return true;
    } catch (const QuendraError &error) {
        m_message = failurePrefix() + error.message();
        return false;
    }
}

void StatementRunner::runQuery(const QString &statement)
{
    // A query runs exactly as typed, without the dialect rewrite.
    SqlQuery query(m_connection);
    query.setSql(statement);
    query.open();
    const std::vector<TFieldDesc> &fields = query.fields();
    QString line;
    while (!query.eof()) {
        line.clear();
        for (std::size_t column = 0; column < fields.size(); ++column) {
            if (column > 0)
                line += QLatin1Char(';');
            line += QuoteCsvField(DbValue::toText(query.value(int(column)), fields[column].type));
        }
        m_rows << line << '\n';
        query.next();
    }
    query.close();
}

qint64 StatementRunner::runCommand(const QString &statement, bool definition)
{
    SqlQuery command(m_connection);
    // Colons in a definition (procedure bodies, defaults) are no parameter markers.
    command.setParamCheck(!definition);
    command.setSql(TransformSQL(statement, DetectDatabaseKind(m_connection)));
    return command.execSql();
}
