/*
 * Provides the window-free steps of opening a database: captions built from the fixed program
 * title, a masked description, the error text, and a connection set up by the shared helpers.
 * PrepareAndOpen comes first, and LoadTableNames then reads the connection it opened.
 */
#include "app/DatabaseOpener.h"

#include "common/TextUtils.h"
#include "db/Catalogue.h"
#include "db/ConnectionSetup.h"
#include "db/SqlConnection.h"
#include "profiles/ConnectionProfile.h"
#include "profiles/ConnectionTextFields.h"

#include <algorithm>

namespace DatabaseOpener {

QString ProgramTitle()
{
    return QStringLiteral("Velmar Quendra");
}

QString CaptionFor(const QString &description)
{
    return ProgramTitle() + QStringLiteral(" - ") + description;
}

QString EntryDescription(const QString &suffix, const QString &connectionText)
{
    return ConnectionTextFields::masked(suffix, connectionText);
}

QString OpenErrorText(const QString &errorText)
{
    return QStringLiteral("Die Datenbank konnte nicht geöffnet werden: \r\n") + errorText;
}

bool PrepareAndOpen(SqlConnection &connection, const QString &suffix, const QString &connectionText)
{
    // Closing first ends any earlier session, so a false return leaves the connection closed.
    connection.close();
    if (!PrepareConnection(connection, suffix, connectionText))
        return false;
    connection.open();
    return true;
}

QStringList LoadTableNames(SqlConnection &connection, bool systemTables)
{
    QStringList names;
    ListTableNames(&connection, names, systemTables);
    for (QString &name : names)
        name = CapitalizeName(name);
    // A stable sort keeps names that compare equal without regard to case in the order the
    // catalogue listed them.
    std::stable_sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    return names;
}

bool HasGenerators(const SqlConnection &connection)
{
    const DatabaseKind kind = DetectDatabaseKind(connection);
    return kind == dkInterbase || kind == dkOracle;
}

} // namespace DatabaseOpener
