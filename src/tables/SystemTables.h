#pragma once

#include "tables/ListedTable.h"

#include <QString>

class SqlConnection;

// Which listed tables belong to the server itself. Their records are the
// server's own state (Firebird's RDB$, MON$ and SEC$ tables, the MySQL
// schemas mysql, sys, information_schema and performance_schema, Oracle's
// and SQL Server's system schemas): deleting from MON$ATTACHMENTS, say,
// disconnects every other user. Emptying and importing pass them over.
class SystemTables
{
public:
    // Reads what the rule needs from the open connection once (on MySQL the
    // current database, which a statement in the console may have changed).
    static SystemTables forConnection(SqlConnection &connection);

    // The catalogue listed the table as a system table, or its name or the
    // schema it lives in is one of the server's own.
    bool isSystem(const ListedTable &table) const;

    // "RDB$PAGES: Systemtabelle, nicht geleert"
    static QString notEmptiedText(const QString &fileTableName);
    // "RDB$PAGES: Systemtabelle, nicht importiert"
    static QString notImportedText(const QString &fileTableName);

private:
    enum class Server { Firebird, MySql, Oracle, SqlServer };
    SystemTables(Server server, QString schema) : m_server(server), m_schema(std::move(schema)) {}

    bool isSystemName(const QString &catalogueName) const;

    Server m_server;
    // The schema unqualified names live in: MySQL's current database, the
    // Oracle user; empty when unknown.
    QString m_schema;
};
