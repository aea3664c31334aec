#pragma once

// What the console session tests set up for every test: a fresh database of
// the row's backend, a connection to it, the transfer object and the session
// over both.

#include "console/ConsoleSession.h"
#include "exchange/CustomDataAccess.h"
#include "tst_resultsetmodel_backends.h"

#include <QTemporaryDir>

#include <memory>

class ConsoleSessionFixture
{
protected:
    void openSession(ResultSetTest::Backend backend)
    {
        m_db = std::make_unique<ResultSetTest::TestDatabase>(backend, m_dir.path(), ++m_number);
        m_connection = m_db->connect();
        m_access = std::make_unique<TCustomDataAccess>(m_connection.get());
        m_session = std::make_unique<ConsoleSession>(*m_connection, *m_access);
    }

    QTemporaryDir m_dir;
    int m_number = 0;
    std::unique_ptr<ResultSetTest::TestDatabase> m_db;
    std::unique_ptr<SqlConnection> m_connection;
    std::unique_ptr<TCustomDataAccess> m_access;
    std::unique_ptr<ConsoleSession> m_session;
};
