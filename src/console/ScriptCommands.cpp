/*
 * Recognises the statements of a script that are meant for a command-line client rather than for
 * the server, and either carries them out or explains why they are passed over.
 * RecogniseClientCommand() reads the first three lower-cased words. It checks COMMIT and ROLLBACK
 * for every dialect, then the Firebird client's commands, then the MySQL client's, depending on
 * the ScriptDialect that ScriptDialectFor() derives from the connection. The result is a
 * ClientCommand of type, display name and argument. ClientCommandRunner::run() dispatches on the
 * type, leaves its explanation in m_message and answers Done, Skipped or Failed.
 */
#include "console/ScriptCommands.h"

#include "common/Error.h"
#include "console/StatementExecution.h"
#include "db/BackendNames.h"
#include "db/ConnectionSetup.h"
#include "db/SqlConnection.h"

#include <QCoreApplication>

#include <memory>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("ScriptCommands", text);
}

// The first words of a statement, lower-cased: runs of characters above
// code 32. `rest` is the text after the words taken.
struct LeadingWords {
    QStringList words;
    QStringView rest;
};

// A word is any run of characters above code 32, so tabs and line breaks separate words as spaces
// do. Example: "SET  SQL DIALECT 3" with count 3 gives set, sql, dialect and rest "3". Text that
// ends early gives fewer words and an empty rest.
LeadingWords leadingWords(QStringView code, int count)
{
    LeadingWords result;
    qsizetype pos = 0;
    while (result.words.size() < count) {
        while (pos < code.size() && code.at(pos).unicode() <= 32)
            ++pos;
        if (pos >= code.size())
            break;
        const qsizetype start = pos;
        while (pos < code.size() && code.at(pos).unicode() > 32)
            ++pos;
        result.words.append(code.sliced(start, pos - start).toString().toLower());
    }
    result.rest = code.sliced(pos).trimmed();
    return result;
}

// "/*!40101 SET NAMES utf8 */" holds "SET NAMES utf8".
QStringView unwrapVersionComment(QStringView code)
{
    if (!code.startsWith(u"/*!") || !code.endsWith(u"*/"))
        return code;
    qsizetype pos = 3;
    while (pos < code.size() && code.at(pos).isDigit())
        ++pos;
    return code.sliced(pos, code.size() - 2 - pos).trimmed();
}

// isql's settings that change only what it shows.
bool isDisplaySetting(const QString &word)
{
    // The list is built once, on the first call.
    static const QStringList settings{
        u"echo"_qs,   u"list"_qs,       u"stats"_qs,         u"count"_qs,        u"heading"_qs,
        u"plan"_qs,   u"planonly"_qs,   u"warnings"_qs,      u"wng"_qs,          u"bail"_qs,
        u"blob"_qs,   u"blobdisplay"_qs, u"time"_qs,         u"width"_qs,        u"sqlda_display"_qs,
        u"rowcount"_qs, u"exec_path_display"_qs, u"per_table_stats"_qs, u"maxwidth"_qs,
        u"keep_tran_params"_qs, u"explain"_qs, u"autoterm"_qs};
    return settings.contains(word);
}

ClientCommand command(ClientCommand::Type type, const QString &name, const QString &argument = QString())
{
    return ClientCommand{type, name, argument};
}

QString inOpenDatabase()
{
    return tr("das Skript läuft in der geöffneten Datenbank");
}

QString characterSetNote()
{
    return tr("die Verbindung überträgt den Text schon als Unicode");
}

ClientCommand firebirdCommand(const LeadingWords &lead)
{
    const QStringList &w = lead.words;
    // QStringList::value() returns an empty string past the end, so short statements can be
    // compared without size checks.
    const QString first = w.value(0);
    const QString second = w.value(1);
    if (first == u"set") {
        // The argument is the raw rest after the three words, for example "3" in "SET SQL DIALECT
        // 3".
        if (second == u"sql" && w.value(2) == u"dialect")
            return command(ClientCommand::Type::SqlDialect, u"SET SQL DIALECT"_qs, lead.rest.toString());
        if (second == u"names")
            return command(ClientCommand::Type::Skip, u"SET NAMES"_qs, characterSetNote());
        if (second == u"autoddl")
            return command(ClientCommand::Type::Skip, u"SET AUTODDL"_qs,
                           tr("Definitionen werden ohnehin sofort festgeschrieben"));
        if (isDisplaySetting(second))
            return command(ClientCommand::Type::Skip, u"SET "_qs + second.toUpper(),
                           tr("betrifft nur die Anzeige des Kommandozeilenprogramms"));
        // Only a bare SET TERM is refused. With a new terminator (three words) it falls through to
        // the final return and is not treated as a client command here.
        if ((second == u"term" || second == u"terminator") && w.size() == 2)
            return command(ClientCommand::Type::Refused, u"SET TERM"_qs, tr("es fehlt das neue Abschlusszeichen"));
        // Any other SET is left to the server.
        return {};
    }
    if (first == u"connect")
        return command(ClientCommand::Type::Skip, u"CONNECT"_qs, inOpenDatabase());
    // Both spellings are reported under the one name CREATE DATABASE.
    if (first == u"create" && (second == u"database" || second == u"schema"))
        return command(ClientCommand::Type::Skip, u"CREATE DATABASE"_qs, inOpenDatabase());
    if (first == u"show")
        return command(ClientCommand::Type::Skip, u"SHOW"_qs, tr("gibt nur im Kommandozeilenprogramm etwas aus"));
    for (const char *name : {"input", "output", "shell", "edit", "blobdump", "blobview"}) {
        if (first == QLatin1String(name))
            return command(ClientCommand::Type::Refused, first.toUpper(),
                           tr("ein Befehl des Kommandozeilenprogramms, den Quendra nicht ausführt"));
    }
    return {};
}

ClientCommand mySqlCommand(QStringView code)
{
    // The words come from the unwrapped text, so a setting inside a versioned comment of a dump is
    // recognised as if it were written plainly.
    const LeadingWords lead = leadingWords(unwrapVersionComment(code), 3);
    const QStringList &w = lead.words;
    const QString first = w.value(0);
    const QString second = w.value(1);
    // CHARSET as a single word counts too. The name reported is the form that was actually
    // written.
    if ((first == u"set" && (second == u"names" || (second == u"character" && w.value(2) == u"set")))
        || first == u"charset")
        return command(ClientCommand::Type::Skip, first == u"charset" ? u"CHARSET"_qs
                                                  : second == u"names" ? u"SET NAMES"_qs
                                                                       : u"SET CHARACTER SET"_qs,
                       characterSetNote());
    if (first == u"use" && w.size() >= 2) {
        // The name as written (letter case kept), in backticks or not.
        QStringView written = code.sliced(3).trimmed();
        qsizetype end = 0;
        while (end < written.size() && written.at(end).unicode() > 32)
            ++end;
        QString name = written.first(end).toString();
        if (name.size() >= 2 && name.front() == u'`' && name.back() == u'`')
            name = name.mid(1, name.size() - 2).replace(u"``"_qs, u"`"_qs);
        return command(ClientCommand::Type::UseDatabase, u"USE"_qs, name);
    }
    if (first == u"connect")
        return command(ClientCommand::Type::Skip, u"CONNECT"_qs, inOpenDatabase());
    if (first == u"delimiter")
        return command(ClientCommand::Type::Refused, u"DELIMITER"_qs, tr("es fehlt das neue Trennzeichen"));
    // "\." is the short form of SOURCE.
    if (first == u"source" || first == u"\\.")
        return command(ClientCommand::Type::Refused, u"SOURCE"_qs,
                       tr("ein Befehl des Kommandozeilenprogramms, den Quendra nicht ausführt"));
    return {};
}

} // namespace

ScriptDialect ScriptDialectFor(const SqlConnection &connection)
{
    // The MariaDB library is checked first. Every database kind other than Oracle or SQL Server
    // gets the Firebird rules.
    if (connection.settings().libraryName.compare(BackendNames::MariaDbLibrary, Qt::CaseInsensitive) == 0)
        return ScriptDialect::MySql;
    switch (DetectDatabaseKind(connection)) {
    case dkOracle:
        return ScriptDialect::Oracle;
    case dkMSSQL:
        return ScriptDialect::SqlServer;
    default:
        return ScriptDialect::Firebird;
    }
}

ClientCommand RecogniseClientCommand(QStringView code, ScriptDialect dialect)
{
    const LeadingWords lead = leadingWords(code, 3);
    const QStringList &w = lead.words;
    // COMMIT and ROLLBACK (also with WORK) end the transaction as the
    // clients do; ROLLBACK TO SAVEPOINT is SQL.
    const bool alone = w.size() == 1 || (w.size() == 2 && w.at(1) == u"work");
    if (alone && w.at(0) == u"commit")
        return command(ClientCommand::Type::Commit, u"COMMIT"_qs);
    if (alone && w.at(0) == u"rollback")
        return command(ClientCommand::Type::Rollback, u"ROLLBACK"_qs);

    // Any tries the Firebird commands first and then the MySQL ones.
    if (dialect == ScriptDialect::Firebird || dialect == ScriptDialect::Any) {
        if (const ClientCommand found = firebirdCommand(lead); found.type != ClientCommand::Type::None)
            return found;
    }
    // Oracle and SQL Server scripts only have their COMMIT and ROLLBACK recognised.
    if (dialect == ScriptDialect::MySql || dialect == ScriptDialect::Any)
        return mySqlCommand(code);
    return {};
}

bool IsCompiledBody(QStringView code)
{
    // Only the first two words are examined. True for CREATE, ALTER, RECREATE and DROP, and for
    // EXECUTE BLOCK.
    const QStringList words = leadingWords(code, 2).words;
    const QString first = words.value(0);
    return first == u"create" || first == u"alter" || first == u"recreate" || first == u"drop"
        || (first == u"execute" && words.value(1) == u"block");
}

// ---------------------------------------------------------------- running

ClientCommandRunner::ClientCommandRunner(SqlConnection &connection) : m_connection(connection) {}

ClientCommandRunner::Outcome ClientCommandRunner::run(const ClientCommand &command)
{
    // Cleared first, so a None command finishes Done with an empty message.
    m_message.clear();
    try {
        switch (command.type) {
        case ClientCommand::Type::None:
            return Outcome::Done;
        case ClientCommand::Type::Skip:
            return skipped(command.name, command.argument);
        case ClientCommand::Type::SqlDialect:
            return sqlDialect(command);
        case ClientCommand::Type::UseDatabase:
            return useDatabase(command);
        case ClientCommand::Type::Commit:
            return endTransaction(command, true);
        case ClientCommand::Type::Rollback:
            return endTransaction(command, false);
        case ClientCommand::Type::Refused:
            m_message = tr("%1 kann Quendra nicht ausführen: %2").arg(command.name, command.argument);
            return Outcome::Failed;
        }
    } catch (const QuendraError &error) {
        // Only QuendraError is caught here. It becomes a failure message that carries the
        // execution prefix.
        m_message = StatementExecution::failurePrefix() + error.message();
    }
    return Outcome::Failed;
}

ClientCommandRunner::Outcome ClientCommandRunner::skipped(const QString &name, const QString &why)
{
    m_message = tr("%1 übergangen: %2").arg(name, why);
    return Outcome::Skipped;
}

ClientCommandRunner::Outcome ClientCommandRunner::sqlDialect(const ClientCommand &command)
{
    // The dialect is read from the monitoring table and compared as text with the argument.
    // Example: "SET SQL DIALECT 3" on a dialect-3 database is skipped.
    const std::unique_ptr<DriverCursor> cursor
        = m_connection.openDirect(QStringLiteral("select mon$sql_dialect from mon$database"));
    const QString dialect = cursor->next() ? cursor->value(0).toString() : QString();
    cursor->close();
    const QString name = command.name + u' ' + command.argument;
    if (command.argument == dialect)
        return skipped(name, tr("die Datenbank hat Dialekt %1").arg(dialect));
    m_message = tr("%1: die Datenbank hat Dialekt %2; ein Skript für einen anderen Dialekt lässt sich darauf "
                   "nicht ausführen.")
                    .arg(name, dialect);
    return Outcome::Failed;
}

ClientCommandRunner::Outcome ClientCommandRunner::useDatabase(const ClientCommand &command)
{
    // The argument must equal the connection's Database parameter exactly, letter case included.
    const QString open = m_connection.settings().params.value(QStringLiteral("Database"));
    const QString name = command.name + u' ' + command.argument;
    if (command.argument != open) {
        m_message = tr("%1: geöffnet ist die Datenbank %2; Quendra führt das Skript nur in ihr aus.")
                        .arg(name, open);
        return Outcome::Failed;
    }
    const std::unique_ptr<DriverCursor> cursor = m_connection.openDirect(QStringLiteral("select database()"));
    const QString current = cursor->next() ? cursor->value(0).toString() : QString();
    cursor->close();
    // When the session already has that database selected, nothing is run.
    if (current == open)
        return skipped(name, tr("die Datenbank %1 ist schon gewählt").arg(open));
    // The script dropped and created it again: the session has to choose it anew.
    m_connection.executeDirect(u"USE `"_qs + QString(open).replace(u'`', u"``"_qs) + u'`');
    m_message = tr("%1: die geöffnete Datenbank ist wieder gewählt").arg(name);
    return Outcome::Done;
}

ClientCommandRunner::Outcome ClientCommandRunner::endTransaction(const ClientCommand &command, bool commit)
{
    // Without an open transaction there is nothing to end, so the command is skipped with a note
    // on what has already been committed.
    if (!m_connection.inTransaction()) {
        return skipped(command.name, commit ? tr("es ist keine Transaktion offen; jede Anweisung ist schon "
                                                 "festgeschrieben")
                                            : tr("es ist keine Transaktion offen; die Anweisungen davor sind "
                                                 "schon festgeschrieben"));
    }
    if (commit)
        m_connection.commit();
    else
        m_connection.rollback();
    // The message names the command as recognised, COMMIT or ROLLBACK.
    m_message = tr("%1 ausgeführt").arg(command.name);
    return Outcome::Done;
}
