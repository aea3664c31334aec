#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class OdbcSession;

// The table list of a connection through SQLTablesW.
class OdbcTableList
{
public:
    // `schema`: the schema the list is restricted to; empty for any.
    OdbcTableList(std::shared_ptr<OdbcSession> session, QString schema);

    // The tables and views, or the system tables, of the current catalog
    // (no names when the driver knows catalogs but none is current), sorted
    // by name. Only rows of the asked types count, also when a driver's
    // type filter lets others through.
    QStringList names(bool systemTables);

private:
    // The current catalog; empty when the driver has no catalogs.
    std::optional<QString> currentCatalog() const;
    // The schema as a search pattern, its "_" and "%" escaped.
    QString schemaPattern() const;

    std::shared_ptr<OdbcSession> m_session;
    QString m_schema;
};
