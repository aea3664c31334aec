#pragma once

#include "db/ConnectionDefaults.h"

#include <QString>

class SqlConnection;

// Fills the settings of `connection` for the kind the suffix names ("" or
// ".ib", ".ora", ".ms", ".my", letter case ignored) from a connection text
// (fields separated by ";", quoted fields may hold ";"), without opening it.
// False when the text is empty (nothing changed), true otherwise.
// The default passwords come from the installed defaults file.
bool PrepareConnection(SqlConnection &connection, const QString &suffix, const QString &connectionText);
// The same with the default passwords given.
bool PrepareConnection(SqlConnection &connection, const QString &suffix, const QString &connectionText,
                       const ConnectionDefaults &defaults);

// The description the last PrepareConnection set (empty at start; a MySQL
// profile leaves it alone).
QString LastDatabaseDescription();
