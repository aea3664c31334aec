#pragma once

#include "db/mariadb/MariaDbClient.h"
#include "db/mariadb/MariaDbColumn.h"

#include <QVariant>
#include <memory>
#include <vector>

// The buffers a prepared statement's result is fetched into, one per
// column, and their conversion into the driver layer's value forms. Text
// and byte columns start with a modest buffer; a longer value is then
// fetched whole with mysql_stmt_fetch_column, so values of any size arrive complete.
class MariaDbResultBinding
{
public:
    explicit MariaDbResultBinding(const std::vector<MariaDbColumn> &columns);
    ~MariaDbResultBinding();
    MariaDbResultBinding(const MariaDbResultBinding &) = delete;
    MariaDbResultBinding &operator=(const MariaDbResultBinding &) = delete;

    // The array for mysql_stmt_bind_result.
    st_mysql_bind *binds();

    // The current row after a successful mysql_stmt_fetch.
    void readRow(const MariaDbClient &client, st_mysql_stmt *statement, std::vector<QVariant> &row);

private:
    struct Private;
    std::unique_ptr<Private> d;
};
