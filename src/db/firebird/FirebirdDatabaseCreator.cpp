/*
 * Builds a CREATE DATABASE statement from checked inputs and runs it through executeImmediate on
 * empty database and transaction handles. It then detaches the database that the statement leaves
 * attached. An error from the create takes precedence over one from the detach.
 */
#include "db/firebird/FirebirdApi.h"
#include "db/firebird/FirebirdBackend.h"
#include "db/firebird/FirebirdStatus.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("CreateFirebirdDatabase", text);
}

QString quoted(QString text)
{
    // Doubles any embedded quote to make an SQL string literal: it's becomes 'it''s'.
    return QLatin1Char('\'') + text.replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\'');
}

} // namespace

void CreateFirebirdDatabase(const QString &path, const QString &charset, const QString &user, int dialect,
                            const QString &clientLibrary)
{
    if (path.trimmed().isEmpty())
        throw DbError(tr("Es ist keine Datenbank angegeben."));
    // The character set is a name in the statement, not a quoted value.
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z][A-Za-z0-9_]*$"));
    const QString charsetName = charset.trimmed();
    if (!charsetName.isEmpty() && !identifier.match(charsetName).hasMatch())
        throw DbError(tr("Ungültiger Zeichensatz „%1“.").arg(charsetName));
    // Only dialects 1 and 3 are accepted; any other number throws before the library is loaded.
    if (dialect != 1 && dialect != 3)
        throw DbError(tr("Ungültiger SQL-Dialekt %1 (erlaubt: 1, 3).").arg(dialect));

    QString statement = QStringLiteral("CREATE DATABASE ") + quoted(path.trimmed());
    // An empty user adds no USER clause.
    if (!user.isEmpty())
        statement += QStringLiteral(" USER ") + quoted(user);
    if (!charsetName.isEmpty())
        statement += QStringLiteral(" DEFAULT CHARACTER SET ") + charsetName.toUpper();
    // File names are bytes in the system's encoding; so is the statement.
    const QByteArray text = QFile::encodeName(statement);

    const FirebirdApi &api = FirebirdApi::load(clientLibrary);
    isc_db_handle database = 0;
    isc_tr_handle transaction = 0;
    FirebirdStatus status(api);
    api.executeImmediate(status.vector(), &database, &transaction, 0, text.constData(),
                         static_cast<unsigned short>(dialect), nullptr);
    const bool failed = status.failed();
    // The create error is captured before the detach, so the detach's own status cannot replace
    // it. A detach failure is thrown only when the create succeeded.
    const DbError error = failed ? status.error() : DbError(QString());
    // The new database is left attached: detach it.
    if (database) {
        FirebirdStatus detachStatus(api);
        api.detachDatabase(detachStatus.vector(), &database);
        if (!failed)
            detachStatus.throwIfFailed();
    }
    if (failed)
        throw error;
}
