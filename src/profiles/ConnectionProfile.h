#pragma once

#include "db/ConnectionDefaults.h"
#include "db/DatabaseKind.h"

#include <QString>
#include <optional>

class SqlConnection;

// What PrepareConnection set the connection up for.
struct PreparedConnection {
    DatabaseKind kind = dkInterbase;
    // The database as the caption shows it after a profile was opened.
    QString description;
};

// Fills the settings of `connection` for the kind the suffix names ("" or
// ".ib", ".ora", ".ms", ".my", letter case ignored) from a connection text
// (fields separated by ";", quoted fields may hold ";"), without opening it,
// and records the kind as CurrentDatabaseKind. Nothing when the text is
// empty (nothing changed then). Throws QuendraError for a suffix of no kind,
// also without changing anything. The default passwords come from the
// installed defaults file.
std::optional<PreparedConnection> PrepareConnection(SqlConnection &connection, const QString &suffix,
                                                    const QString &connectionText);
// The same with the default passwords given.
std::optional<PreparedConnection> PrepareConnection(SqlConnection &connection, const QString &suffix,
                                                    const QString &connectionText,
                                                    const ConnectionDefaults &defaults);
