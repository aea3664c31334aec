#include "console/StatementExecution.h"

#include "common/Error.h"
#include "console/ScriptCommands.h"
#include "db/ConnectionSetup.h"
#include "db/SqlParams.h"
#include "db/SqlQuery.h"
#include "db/SqlTransformer.h"

#include <QCoreApplication>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("StatementExecution", text);
}

} // namespace

namespace StatementExecution {

QString failurePrefix()
{
    return tr("Das SQL konnte nicht ausgeführt werden:");
}

QString formatElapsed(quint32 elapsedMilliseconds)
{
    const quint32 seconds = elapsedMilliseconds / 1000;
    if (seconds == 0)
        return tr("%1 Ticks").arg(elapsedMilliseconds);
    if (seconds < 60)
        return tr("%1 Sekunden").arg(seconds);
    // "Minunten" is the program's established wording.
    return tr("%1 Minunten und %2 Sekunden").arg(seconds / 60).arg(seconds % 60);
}

QString commandMessage(qint64 rows, quint32 elapsedMilliseconds, const QLocale &locale)
{
    return tr("SQL erfolgreich: ") + locale.toString(rows) + tr(" Records in ") + formatElapsed(elapsedMilliseconds);
}

QString definitionMessage()
{
    return tr("DDL-SQL erfolgreich");
}

void requireNoParameterMarkers(const QString &statement)
{
    SqlParams params;
    ParseParameters(statement, params);
    if (params.count() > 0)
        throw QuendraError(tr("Für den Parameter „%1“ wurde kein Wert angegeben.").arg(params[0].name));
}

qint64 executeCommand(SqlConnection &connection, const QString &statement, bool definition)
{
    return executeCommand(connection, statement, definition, DetectDatabaseKind(connection),
                          ScriptDialectFor(connection));
}

qint64 executeCommand(SqlConnection &connection, const QString &statement, bool definition, DatabaseKind kind,
                      ScriptDialect dialect)
{
    const QString text = TransformSQL(statement, kind);
    // Colons in a definition (defaults) and in a body the server compiles
    // (procedures, triggers, EXECUTE BLOCK with its :variables) are no
    // parameter markers.
    const bool takesParameters = !definition && !IsCompiledBody(SkipLeadingComments(text, dialect));
    if (takesParameters)
        requireNoParameterMarkers(text);
    // With no marker in it (checked above) the text reaches the server as it
    // is either way; it need not be searched for markers a second time.
    SqlQuery command(connection);
    command.setParamCheck(false);
    command.setSql(text);
    return command.execSql();
}

} // namespace StatementExecution
