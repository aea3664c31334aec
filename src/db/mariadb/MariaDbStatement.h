#pragma once

#include "db/Driver.h"
#include "db/mariadb/MariaDbStatementHandle.h"

#include <memory>
#include <vector>

class MariaDbSession;

// A statement prepared on the server and executed with the current parameter values.
class MariaDbStatement : public DriverStatement
{
public:
    // Prepares the text; throws the server's error, or a German one when the
    // server counts other markers than the text's parameter list names.
    MariaDbStatement(std::shared_ptr<MariaDbSession> session, const ParsedStatement &statement);

    qint64 execute(const SqlParams &params) override;
    std::unique_ptr<DriverCursor> executeQuery(const SqlParams &params) override;
    bool returnsRows() const override { return m_returnsRows; }

private:
    void run(const SqlParams &params);

    std::shared_ptr<MariaDbSession> m_session;
    std::shared_ptr<MariaDbStatementHandle> m_handle;
    std::vector<int> m_markerParams;
    bool m_returnsRows = false;
};
