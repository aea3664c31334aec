#pragma once

// The embedded Firebird database the generator tests share: four user
// generators, one of them past 32 bits and one whose name needs quotes.

#include "db/ConnectionSetup.h"
#include "db/SqlConnection.h"
#include "db/firebird/FirebirdBackend.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

namespace GeneratorTestSupport {

// The generators in the order they were created, with their values.
inline QStringList generatorStatements()
{
    return {
        QStringLiteral("create generator GEN_KUNDE"),
        QStringLiteral("set generator GEN_KUNDE to 1234567"),
        QStringLiteral("create generator GEN_GROSS"),
        QStringLiteral("set generator GEN_GROSS to 5000000000"),
        QStringLiteral("create generator \"gen klein\""),
        QStringLiteral("set generator \"gen klein\" to 7"),
        QStringLiteral("create generator GEN_NEG"),
        QStringLiteral("set generator GEN_NEG to -5"),
    };
}

// Sets up the connection as the Interbase kind on `path` (no open).
inline void prepareFirebird(SqlConnection &connection, const QString &path)
{
    SetupConnection(connection, dkInterbase, path, QStringLiteral("SYSDBA"), QStringLiteral("masterkey"), QString(),
                    ConnectionDefaults());
}

// Creates the database at `path` with the generators and leaves it closed.
inline void createGeneratorDatabase(const QString &path)
{
    QFile::remove(path);
    CreateFirebirdDatabase(path, QStringLiteral("WIN1252"));
    SqlConnection connection;
    prepareFirebird(connection, path);
    connection.open();
    for (const QString &statement : generatorStatements())
        connection.executeDirect(statement);
    connection.close();
}

} // namespace GeneratorTestSupport
