#pragma once

#include "db/Driver.h"

#include <memory>
#include <sql.h>
#include <vector>

class OdbcSession;
class OdbcStatementHandle;

// A statement prepared with SQLPrepareW and executed with the current
// parameter values bound by SQLBindParameter.
class OdbcStatement : public DriverStatement
{
public:
    // Prepares the text; throws the driver's error, or a German one when the
    // driver counts other markers than the text's parameter list names.
    OdbcStatement(std::shared_ptr<OdbcSession> session, const ParsedStatement &statement);

    qint64 execute(const SqlParams &params) override;
    std::unique_ptr<DriverCursor> executeQuery(const SqlParams &params) override;
    bool returnsRows() const override { return m_returnsRows; }

private:
    SQLRETURN run(const SqlParams &params);

    std::shared_ptr<OdbcSession> m_session;
    std::shared_ptr<OdbcStatementHandle> m_handle;
    std::vector<int> m_markerParams;
    bool m_returnsRows = false;
};
