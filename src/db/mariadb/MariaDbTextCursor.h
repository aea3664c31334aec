#pragma once

#include "db/mariadb/MariaDbCursor.h"
#include "db/mariadb/MariaDbSession.h"

// A cursor on the text protocol: the result of mysql_use_result, whose rows
// the server sends as the cursor reads them.
class MariaDbTextCursor : public MariaDbCursor
{
public:
    // Takes the streaming result of the statement just sent; nullptr makes
    // a cursor without columns and rows (the statement returned no rows).
    MariaDbTextCursor(std::shared_ptr<MariaDbSession> session, st_mysql_res *result);
    ~MariaDbTextCursor() override;

protected:
    bool fetchRow(std::vector<QVariant> &row) override;
    void releaseResult() override;
    void dropResult() noexcept override;

private:
    st_mysql_res *m_result;
};
