/*
 * Prepares and opens a database connection from a kind suffix and a connection text, and builds
 * the caption and error texts for it. prepare rejects an unclosed quote and then fills in the
 * settings; prepareProfile adds the profile's context to any error; openEntry closes the
 * connection, prepares it and opens it. Captions and error texts show the connection text with its
 * password masked.
 */
#include "profiles/DatabaseOpener.h"

#include "common/ConnectionTextFields.h"
#include "common/Error.h"
#include "common/TextUtils.h"
#include "db/ConnectionSetup.h"
#include "db/DbError.h"
#include "db/KindSuffix.h"
#include "db/SqlConnection.h"

#include <QCoreApplication>

// Without defaults, prepare uses the overload that reads the installed defaults file.
DatabaseOpener::DatabaseOpener(SqlConnection &connection) : m_connection(connection) {}

DatabaseOpener::DatabaseOpener(SqlConnection &connection, const ConnectionDefaults &defaults)
    : m_connection(connection), m_defaults(defaults)
{
}

std::optional<PreparedConnection> DatabaseOpener::prepare(const QString &suffix, const QString &connectionText)
{
    // The open field would take the password into the database or host
    // name, and from there into the server's error message.
    if (ConnectionTextFields::unclosedQuote(connectionText) >= 0)
        throw QuendraError(QCoreApplication::translate("DatabaseOpener",
                                                       "Im Verbindungstext wird ein Anführungszeichen nicht "
                                                       "geschlossen."));
    if (m_defaults)
        return PrepareConnection(m_connection, suffix, connectionText, *m_defaults);
    return PrepareConnection(m_connection, suffix, connectionText);
}

std::optional<PreparedConnection> DatabaseOpener::prepareProfile(const ProfileChoiceList &profiles,
                                                                 const ProfileChoiceList::Row &row)
{
    // The profile's connection text is looked up under the row's key.
    const QString connectionText = profiles.value(ProfileChoiceList::keyOf(row));
    try {
        return prepare(row.suffix, connectionText);
    } catch (const DbError &error) {
        throw QuendraError(ProfileErrorText(row.suffix, connectionText, error.message(), true));
    } catch (const QuendraError &error) {
        throw QuendraError(ProfileErrorText(row.suffix, connectionText, error.message(), false));
    } catch (const std::exception &error) {
        throw QuendraError(
            ProfileErrorText(row.suffix, connectionText, QString::fromLocal8Bit(error.what()), false));
    }
}

OpenedDatabase DatabaseOpener::open(const PreparedConnection &prepared, const QString &description)
{
    // If open throws, no OpenedDatabase is made and the error goes to the caller.
    m_connection.open();
    return OpenedDatabase{prepared.kind, description, CaptionFor(description)};
}

std::optional<OpenedDatabase> DatabaseOpener::openEntry(const QString &suffix, const QString &connectionText)
{
    // Closed first, so the new settings are filled in on a closed connection; an empty text leaves
    // it closed and returns nothing.
    m_connection.close();
    const std::optional<PreparedConnection> prepared = prepare(suffix, connectionText);
    if (!prepared)
        return std::nullopt;
    return open(*prepared, EntryDescription(suffix, connectionText));
}

QString DatabaseOpener::ProgramTitle()
{
    return QStringLiteral("Velmar Quendra");
}

QString DatabaseOpener::CaptionFor(const QString &description)
{
    // For the description "srv;sa" this gives the program title, " - " and "srv;sa".
    return ProgramTitle() + QStringLiteral(" - ") + description;
}

QString DatabaseOpener::EntryDescription(const QString &suffix, const QString &connectionText)
{
    return ConnectionTextFields::masked(connectionText, KindSuffix::fromSuffixOrInterbase(suffix).passwordField());
}

QString DatabaseOpener::OpenErrorText(const QString &errorText)
{
    return QCoreApplication::translate("DatabaseOpener", "Die Datenbank konnte nicht geöffnet werden: ")
        + QStringLiteral("\r\n") + errorText;
}

QString DatabaseOpener::ProfileErrorText(const QString &suffix, const QString &connectionText,
                                         const QString &errorText, bool databaseError)
{
    // The comparison is case-sensitive, so only the exact suffix ".ib" names the database, with
    // its password masked.
    if (databaseError && suffix == QLatin1String(".ib")) {
        // The password is not shown, not even in the error box.
        return QCoreApplication::translate("DatabaseOpener",
                                           "Beim Öffnen der Datenbank \"%1\" trat folgender Fehler auf:")
                   .arg(EntryDescription(suffix, connectionText))
            + QStringLiteral("\r\n\r\n") + errorText;
    }
    if (databaseError) {
        return QCoreApplication::translate("DatabaseOpener", "Beim Öffnen der Datenbank trat folgender Fehler auf: ")
            + QStringLiteral("\r\n\r\n") + errorText;
    }
    // An error that did not come from the database gets the request to contact support added below
    // it.
    return errorText + QStringLiteral("\r\n")
        + QCoreApplication::translate("DatabaseOpener", "Wenden Sie sich an den Support von Velmar");
}

bool DatabaseOpener::HasGenerators(const SqlConnection &connection)
{
    // The kind is detected from the given connection, and only Interbase and Oracle count as
    // having generators.
    const DatabaseKind kind = DetectDatabaseKind(connection);
    return kind == dkInterbase || kind == dkOracle;
}
