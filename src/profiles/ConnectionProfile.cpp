#include "profiles/ConnectionProfile.h"

#include "db/ConnectionSetup.h"
#include "db/DatabaseKind.h"
#include "exchange/CsvField.h"

#include <array>
#include <optional>

namespace {

// The description of the last prepared profile, for the window caption.
QString &databaseDescription()
{
    static QString description;
    return description;
}

std::optional<DatabaseKind> kindOfSuffix(const QString &suffix)
{
    struct SuffixKind {
        QString suffix;
        DatabaseKind kind;
    };
    static const std::array<SuffixKind, 4> known = {{
        {QStringLiteral(".ib"), dkInterbase},
        {QStringLiteral(".ora"), dkOracle},
        {QStringLiteral(".ms"), dkMSSQL},
        {QStringLiteral(".my"), dkMySQL},
    }};
    const QString effective = suffix.isEmpty() ? QStringLiteral(".ib") : suffix;
    for (const SuffixKind &entry : known) {
        if (effective.compare(entry.suffix, Qt::CaseInsensitive) == 0)
            return entry.kind;
    }
    return std::nullopt;
}

// The first `count` fields of the connection text; missing ones are empty.
std::array<QString, 4> cutFields(QString text, int count)
{
    std::array<QString, 4> fields;
    for (int i = 0; i < count; ++i)
        fields[std::size_t(i)] = UnquoteCsvField(ExtractCsvField(text, u';'));
    return fields;
}

} // namespace

bool PrepareConnection(SqlConnection &connection, const QString &suffix, const QString &connectionText)
{
    // The defaults file is read only where a default password can apply.
    ConnectionDefaults defaults;
    if (!connectionText.isEmpty() && kindOfSuffix(suffix).has_value())
        defaults = InstalledConnectionDefaults();
    return PrepareConnection(connection, suffix, connectionText, defaults);
}

bool PrepareConnection(SqlConnection &connection, const QString &suffix, const QString &connectionText,
                       const ConnectionDefaults &defaults)
{
    if (connectionText.isEmpty())
        return false;
    const std::optional<DatabaseKind> kind = kindOfSuffix(suffix);
    if (!kind)
        return true;

    switch (*kind) {
    case dkInterbase: {
        const auto fields = cutFields(connectionText, 3);
        SetupConnection(connection, dkInterbase, fields[0], fields[1], fields[2], QString(), defaults);
        SetCurrentDatabaseKind(dkInterbase);
        databaseDescription() = fields[0];
        break;
    }
    case dkOracle: {
        const auto fields = cutFields(connectionText, 3);
        const QString userName = fields[1].isEmpty() ? fields[0] : fields[1];
        const QString password = fields[2].isEmpty() ? defaults.oraclePassword : fields[2];
        SetupConnection(connection, dkOracle, fields[0], userName, password, QString(), defaults);
        SetCurrentDatabaseKind(dkOracle);
        databaseDescription() = fields[0] + u';' + userName;
        break;
    }
    case dkMSSQL: {
        const auto fields = cutFields(connectionText, 4);
        SetupConnection(connection, dkMSSQL, fields[1], fields[2], fields[3], fields[0], defaults);
        SetCurrentDatabaseKind(dkMSSQL);
        // The user name as written: the server's default user is not shown.
        databaseDescription() = fields[0] + u';' + fields[2];
        break;
    }
    case dkMySQL: {
        const auto fields = cutFields(connectionText, 4);
        const QString userName = fields[2].isEmpty() ? QStringLiteral("root") : fields[2];
        const QString password = fields[3].isEmpty() ? defaults.mySqlPassword : fields[3];
        SetCurrentDatabaseKind(dkMySQL);
        SetupConnection(connection, dkMySQL, fields[1], userName, password, fields[0], defaults);
        // A MySQL profile leaves the description of the previous one.
        break;
    }
    case dkCurrent:
        break;
    }
    return true;
}

QString LastDatabaseDescription()
{
    return databaseDescription();
}
