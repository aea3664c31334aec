#pragma once

#include "db/SqlParams.h"
#include "db/mariadb/MariaDbClient.h"

#include <memory>
#include <vector>

// The parameter values of one execution, converted into the buffers of the
// prepared-statement protocol in the order of the "?" markers. The buffers
// live as long as the binding.
//   NULL -> NULL; bool and integers -> 64-bit integer; double -> double;
//   decimal text (parameter type ftBCD, ftFMTBcd, ftCurrency) -> a decimal,
//   sent as text so that no digit is lost; other text -> UTF-8;
//   QByteArray -> bytes; QDate, QTime, QDateTime -> date and time parts
//   with microseconds (the QDateTime's own wall clock, no zone conversion).
class MariaDbParamBinding
{
public:
    // Throws DbError when a marker names a parameter that does not exist.
    MariaDbParamBinding(const SqlParams &params, const std::vector<int> &markerParams);
    ~MariaDbParamBinding();
    MariaDbParamBinding(const MariaDbParamBinding &) = delete;
    MariaDbParamBinding &operator=(const MariaDbParamBinding &) = delete;

    // The array for mysql_stmt_bind_param (nullptr without markers).
    st_mysql_bind *binds();

private:
    struct Private;
    std::unique_ptr<Private> d;
};
