#include "profiles/ConnectionProfile.h"

#include "common/ConnectionTextFields.h"
#include "common/Error.h"
#include "db/ConnectionSetup.h"
#include "db/KindSuffix.h"

#include <QCoreApplication>

namespace {

KindSuffix kindOrThrow(const QString &suffix)
{
    const std::optional<KindSuffix> kind = KindSuffix::fromSuffix(suffix);
    if (!kind) {
        // Preparing nothing and opening the connection anyway would open
        // whatever it held before.
        throw QuendraError(QCoreApplication::translate("PrepareConnection", "Unbekannte Datenbankart \"%1\".")
                               .arg(suffix));
    }
    return *kind;
}

} // namespace

std::optional<PreparedConnection> PrepareConnection(SqlConnection &connection, const QString &suffix,
                                                    const QString &connectionText)
{
    if (connectionText.isEmpty())
        return std::nullopt;
    kindOrThrow(suffix);
    // The defaults file is read only where a default password can apply.
    return PrepareConnection(connection, suffix, connectionText, InstalledConnectionDefaults());
}

std::optional<PreparedConnection> PrepareConnection(SqlConnection &connection, const QString &suffix,
                                                    const QString &connectionText,
                                                    const ConnectionDefaults &defaults)
{
    if (connectionText.isEmpty())
        return std::nullopt;
    const KindSuffix kind = kindOrThrow(suffix);
    const QStringList fields = ConnectionTextFields::cutValues(connectionText, kind.fieldCount());

    PreparedConnection prepared;
    prepared.kind = kind.kind();
    switch (kind.kind()) {
    case dkInterbase:
        SetupConnection(connection, dkInterbase, fields[0], fields[1], fields[2], QString(), defaults);
        prepared.description = fields[0];
        break;
    case dkOracle: {
        const QString userName = fields[1].isEmpty() ? fields[0] : fields[1];
        const QString password = fields[2].isEmpty() ? defaults.oraclePassword : fields[2];
        SetupConnection(connection, dkOracle, fields[0], userName, password, QString(), defaults);
        prepared.description = fields[0] + u';' + userName;
        break;
    }
    case dkMSSQL:
        SetupConnection(connection, dkMSSQL, fields[1], fields[2], fields[3], fields[0], defaults);
        // The user name as written: the server's default user is not shown.
        prepared.description = fields[0] + u';' + fields[2];
        break;
    case dkMySQL: {
        const QString userName = fields[2].isEmpty() ? QStringLiteral("root") : fields[2];
        const QString password = fields[3].isEmpty() ? defaults.mySqlPassword : fields[3];
        SetupConnection(connection, dkMySQL, fields[1], userName, password, fields[0], defaults);
        // Host and user as written, as for MS SQL: the caption names this
        // database, not the one opened before it.
        prepared.description = fields[0] + u';' + fields[2];
        break;
    }
    case dkCurrent:
        break;
    }
    SetCurrentDatabaseKind(prepared.kind);
    return prepared;
}
