#pragma once

// The two databases the result-model tests write back to: an embedded
// Firebird file in a temporary folder, and a database of its own on the
// private MariaDB test server (QUENDRA_TEST_MYSQL_*). Each test gets a fresh
// database and as many connections as it needs.

#include "db/BackendNames.h"
#include "db/DbError.h"
#include "db/SqlConnection.h"
#include "db/firebird/FirebirdBackend.h"
#include "support/FirebirdTestFolder.h"
#include "support/MariaDbTestServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTest>
#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

namespace ResultSetTest {

enum class Backend { Firebird, MariaDb };

// The rows of a test case's global data: every test runs on both databases.
inline void addBackendRows()
{
    QTest::addColumn<Backend>("backend");
    QTest::newRow("firebird") << Backend::Firebird;
    QTest::newRow("mariadb") << Backend::MariaDb;
}

inline TConnectionSettings firebirdSettings(const QString &path)
{
    TConnectionSettings settings;
    settings.driverName = QStringLiteral("Interbase");
    settings.libraryName = BackendNames::FirebirdLibrary;
    settings.vendorLib = BackendNames::FirebirdClient;
    settings.params.setValue(QStringLiteral("Database"), path);
    settings.params.setValue(QStringLiteral("User_Name"), QStringLiteral("SYSDBA"));
    settings.params.setValue(QStringLiteral("Password"), QStringLiteral("masterkey"));
    settings.params.setValue(QStringLiteral("ServerCharSet"), QStringLiteral("WIN1252"));
    settings.params.setValue(QStringLiteral("Interbase TransIsolation"), QStringLiteral("readcommited"));
    return settings;
}

inline TConnectionSettings mariaDbSettings(const QString &database)
{
    return MariaDbTestServer::settings(database);
}

// One fresh database of a backend.
class TestDatabase
{
public:
    // `folder` holds the Firebird files; `number` makes names unique.
    TestDatabase(Backend backend, const QString &folder, int number) : m_backend(backend)
    {
        if (backend == Backend::Firebird) {
            const QString path = QDir(folder).filePath(QStringLiteral("rs%1.fdb").arg(number));
            CreateFirebirdDatabase(path, QStringLiteral("WIN1252"));
            m_settings = firebirdSettings(path);
            return;
        }
        m_scratch = std::make_unique<MariaDbTestServer::ScratchDatabase>(QStringLiteral("rs"), number);
        m_settings = mariaDbSettings(m_scratch->name());
    }

    Backend backend() const { return m_backend; }

    std::unique_ptr<SqlConnection> connect() const
    {
        auto connection = std::make_unique<SqlConnection>();
        connection->settings() = m_settings;
        connection->open();
        return connection;
    }

    // A name quoted for this backend's definition statements.
    QString quoted(const QString &name) const
    {
        return m_backend == Backend::Firebird ? u'"' + name + u'"' : u'`' + name + u'`';
    }
    QString textBlobType() const
    {
        return m_backend == Backend::Firebird ? QStringLiteral("blob sub_type text") : QStringLiteral("text");
    }
    // Fills a table with `count` rows numbered from 1: ID and NAME "Name <ID>".
    void fillNumbered(SqlConnection &connection, const QString &table, int count) const
    {
        if (m_backend == Backend::Firebird) {
            connection.executeDirect(QStringLiteral("execute block as declare i integer = 1; begin "
                                                    "while (i <= %1) do begin insert into %2 (ID, NAME) "
                                                    "values (:i, 'Name ' || :i); i = i + 1; end end")
                                         .arg(count)
                                         .arg(table));
            return;
        }
        connection.executeDirect(QStringLiteral("INSERT INTO %2 (ID, NAME) WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL "
                                                "SELECT i + 1 FROM n WHERE i < %1) SELECT i, CONCAT('Name ', i) FROM n")
                                     .arg(count)
                                     .arg(table));
    }

private:
    Backend m_backend;
    TConnectionSettings m_settings;
    std::unique_ptr<MariaDbTestServer::ScratchDatabase> m_scratch;   // MariaDB only
};

// The first column of every row of a query, in order.
inline std::vector<QVariant> columnValues(SqlConnection &connection, const QString &query)
{
    std::vector<QVariant> values;
    std::unique_ptr<DriverCursor> cursor = connection.openDirect(query);
    while (cursor->next())
        values.push_back(cursor->value(0));
    cursor->close();
    return values;
}

inline QVariant scalar(SqlConnection &connection, const QString &query)
{
    const std::vector<QVariant> values = columnValues(connection, query);
    return values.empty() ? QVariant() : values.front();
}

} // namespace ResultSetTest

Q_DECLARE_METATYPE(ResultSetTest::Backend)
