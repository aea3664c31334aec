#pragma once

#include "db/ConnectionDefaults.h"
#include "db/DatabaseKind.h"
#include "profiles/ConnectionProfile.h"
#include "profiles/ProfileChoiceList.h"

#include <QString>
#include <QStringList>
#include <optional>

class SqlConnection;

// What an open found: the kind, the description and the window caption.
struct OpenedDatabase {
    DatabaseKind kind = dkInterbase;
    QString description;
    QString caption;
};

// The one way from a connection text or a profile to an open connection,
// for the main window and quendra-batch alike. It shows nothing and asks
// nothing, so it can run on any thread that owns the connection; its
// callers report what it throws.
class DatabaseOpener
{
public:
    // The default passwords come from the installed defaults file.
    explicit DatabaseOpener(SqlConnection &connection);
    DatabaseOpener(SqlConnection &connection, const ConnectionDefaults &defaults);

    // Prepares the connection for a connection text of the kind the suffix
    // names, without opening it. Nothing when the text is empty.
    std::optional<PreparedConnection> prepare(const QString &suffix, const QString &connectionText);
    // The same for a row of a profile list: its connection text as the list
    // holds it (scrambled password decoded, first of equal keys). An error
    // of preparing comes back as a QuendraError with ProfileErrorText.
    std::optional<PreparedConnection> prepareProfile(const ProfileChoiceList &profiles,
                                                     const ProfileChoiceList::Row &row);

    // Opens the prepared connection; the caption names `description`.
    // Errors of the driver reach the caller as they are.
    OpenedDatabase open(const PreparedConnection &prepared, const QString &description);
    // Opens a connection prepared for a profile; the caption names the profile's description.
    OpenedDatabase openProfile(const PreparedConnection &prepared) { return open(prepared, prepared.description); }

    // The per-kind open: closes the connection, prepares it and opens it.
    // Nothing when the text is empty (the connection stays closed). The
    // caption names the connection text as typed, its password masked.
    std::optional<OpenedDatabase> openEntry(const QString &suffix, const QString &connectionText);

    // The caption while no database is open and while one is.
    static QString ProgramTitle();
    static QString CaptionFor(const QString &description);
    // What the caption shows after a per-kind open: the connection text as
    // typed, its password field masked.
    static QString EntryDescription(const QString &suffix, const QString &connectionText);
    // The error text when opening fails: the fixed text, CR LF and the
    // error's own text.
    static QString OpenErrorText(const QString &errorText);
    // The error text when preparing a profile fails: for an error of the
    // database layer with or without the connection text (its password
    // masked), otherwise the error with the support hint.
    static QString ProfileErrorText(const QString &suffix, const QString &connectionText, const QString &errorText,
                                    bool databaseError);

    // Interbase (MySQL included) and Oracle have generators.
    static bool HasGenerators(const SqlConnection &connection);

private:
    SqlConnection &m_connection;
    std::optional<ConnectionDefaults> m_defaults;
};
