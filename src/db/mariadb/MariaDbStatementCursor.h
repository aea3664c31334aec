#pragma once

#include "db/mariadb/MariaDbCursor.h"
#include "db/mariadb/MariaDbResultBinding.h"
#include "db/mariadb/MariaDbStatementHandle.h"

// A cursor on the result of an executed prepared statement, fetched row by
// row from the server (the result is never stored in full first).
class MariaDbStatementCursor : public MariaDbCursor
{
public:
    // Binds the result of the statement just executed; a statement without
    // a result gives a cursor without columns and rows.
    MariaDbStatementCursor(std::shared_ptr<MariaDbSession> session, std::shared_ptr<MariaDbStatementHandle> statement);
    ~MariaDbStatementCursor() override;

protected:
    bool fetchRow(std::vector<QVariant> &row) override;
    void releaseResult() override;
    void dropResult() noexcept override;

private:
    std::shared_ptr<MariaDbStatementHandle> m_statement;
    std::unique_ptr<MariaDbResultBinding> m_binding;
    bool m_resultOpen = false;
};
