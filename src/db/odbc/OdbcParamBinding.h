#pragma once

#include "db/SqlParams.h"

#include <memory>
#include <vector>

class OdbcStatementHandle;

// The values of a statement's parameters in the buffers SQLBindParameter
// points at, in marker order. The binding must live until the statement has
// been executed; unbind() removes the pointers from the handle.
//   text -> SQL_C_WCHAR (WVARCHAR, or WLONGVARCHAR for memos and long texts)
//   decimals (ftBCD, ftFMTBcd, ftCurrency given as text) -> the digits as
//     SQL_C_CHAR with SQL_DECIMAL of their precision and scale, nothing lost
//   integers -> SQL_C_SLONG or SQL_C_SBIGINT; bool -> SQL_C_BIT; double -> SQL_C_DOUBLE
//   QDate, QDateTime -> SQL_C_TYPE_DATE, SQL_C_TYPE_TIMESTAMP with milliseconds
//   QTime -> SQL_C_TYPE_TIME, or with milliseconds the text "hh:mm:ss.zzz"
//     for the server to convert, since ODBC's time structure has no fractions
//   QByteArray -> SQL_C_BINARY (VARBINARY, LONGVARBINARY beyond 8000 bytes)
//   NULL -> SQL_NULL_DATA with the SQL type of the parameter's field type
class OdbcParamBinding
{
public:
    // Throws a German DbError when a marker names no parameter.
    OdbcParamBinding(const SqlParams &params, const std::vector<int> &markerParams);
    ~OdbcParamBinding();

    // Binds every marker on the handle; throws the driver's error.
    void bind(const OdbcStatementHandle &statement);
    // Removes the bindings from the handle, ignoring errors.
    static void unbind(const OdbcStatementHandle &statement) noexcept;

private:
    struct Slot;
    std::vector<Slot> m_slots;
};
