/*
 * Reads what an executed statement left on its handle: either the row count of the first result,
 * with the remaining results drained, or a cursor on the first result that has columns. Both entry
 * points take the execution's return code and treat SQL_NO_DATA as an empty outcome. On any error
 * they close the handle's cursor before rethrowing, so the handle carries no open result into its
 * next execution. Column metadata comes from the driver's description of each column, numbered
 * from 1, plus its unsigned attribute.
 */
#include "db/odbc/OdbcResult.h"

#include "db/odbc/OdbcApi.h"
#include "db/odbc/OdbcDiagnostics.h"
#include "db/odbc/OdbcCursor.h"
#include "db/odbc/OdbcStatementHandle.h"
#include "db/odbc/OdbcText.h"

#include <algorithm>
#include <sqlext.h>

namespace {

SQLSMALLINT columnCount(const OdbcStatementHandle &statement)
{
    SQLSMALLINT count = 0;
    statement.check(statement.api().numResultCols(statement.get(), &count));
    return count;
}

OdbcColumnInfo describeColumn(const OdbcStatementHandle &statement, SQLUSMALLINT number)
{
    const OdbcApi &api = statement.api();
    SQLHSTMT handle = statement.get();
    // Room for 255 name characters plus the terminator. A longer name is reported through
    // nameLength and read again into a fitting buffer.
    std::vector<SQLWCHAR> name(256);
    SQLSMALLINT nameLength = 0;
    SQLSMALLINT sqlType = 0;
    SQLULEN columnSize = 0;
    SQLSMALLINT decimalDigits = 0;
    SQLSMALLINT nullable = SQL_NULLABLE_UNKNOWN;
    auto describe = [&] {
        return api.describeCol(handle, number, name.data(), SQLSMALLINT(name.size()), &nameLength, &sqlType,
                               &columnSize, &decimalDigits, &nullable);
    };
    SQLRETURN rc = describe();
    statement.check(rc);
    // nameLength counts characters without the terminator, so 256 or more means the name was cut:
    // a 300-character name resizes the buffer to 301 and describes again.
    if (nameLength >= SQLSMALLINT(name.size())) {
        name.resize(size_t(nameLength) + 1);
        statement.check(describe());
    }
    SQLLEN isUnsigned = SQL_FALSE;
    // A driver that cannot report the attribute leaves the column signed.
    if (!OdbcDiagnostics::succeeded(api.colAttribute(handle, number, SQL_DESC_UNSIGNED, nullptr, 0, nullptr, &isUnsigned)))
        isUnsigned = SQL_FALSE;

    OdbcColumnInfo info;
    // The clamp keeps the length inside the buffer, short of the terminator, and turns a negative
    // length into 0.
    info.name = OdbcText::fromWide(name.data(), std::clamp<qsizetype>(nameLength, 0, qsizetype(name.size()) - 1));
    info.sqlType = sqlType;
    info.columnSize = columnSize;
    info.decimalDigits = decimalDigits;
    // Unknown nullability counts as nullable.
    info.nullable = nullable != SQL_NO_NULLS;
    info.isUnsigned = isUnsigned == SQL_TRUE;
    return info;
}

} // namespace

std::vector<OdbcColumn> OdbcResult::columns(const OdbcStatementHandle &statement)
{
    const SQLSMALLINT count = columnCount(statement);
    std::vector<OdbcColumn> result;
    // A negative count reserves nothing, and the loop below then runs zero times.
    result.reserve(size_t(std::max<SQLSMALLINT>(count, 0)));
    for (SQLSMALLINT number = 1; number <= count; ++number)
        result.push_back(OdbcColumn::describe(describeColumn(statement, SQLUSMALLINT(number))));
    return result;
}

bool OdbcResult::moveToRows(const OdbcStatementHandle &statement)
{
    const OdbcApi &api = statement.api();
    // Each result without columns is passed over until one with columns appears or the results run
    // out.
    while (columnCount(statement) == 0) {
        const SQLRETURN rc = api.moreResults(statement.get());
        if (rc == SQL_NO_DATA)
            return false;
        statement.check(rc);
    }
    return true;
}

void OdbcResult::skipRemainingResults(const OdbcStatementHandle &statement)
{
    const OdbcApi &api = statement.api();
    for (;;) {
        const SQLRETURN rc = api.moreResults(statement.get());
        if (rc == SQL_NO_DATA)
            break;
        statement.check(rc);
    }
    // SQL_CLOSE closes the last result so the handle can be executed again.
    statement.check(api.freeStmt(statement.get(), SQL_CLOSE));
}

qint64 OdbcResult::affectedRows(OdbcStatementHandle &statement, SQLRETURN rc)
{
    if (rc == SQL_NO_DATA) {
        statement.closeCursor();
        return 0;
    }
    statement.check(rc);
    qint64 affected = 0;
    // A first result with columns reports 0 instead of asking for a row count.
    if (columnCount(statement) == 0) {
        SQLLEN count = 0;
        statement.check(statement.api().rowCount(statement.get(), &count));
        // -1: the driver does not know (a definition statement, for example).
        affected = count < 0 ? 0 : qint64(count);
    }
    // An error raised by a later result still closes the cursor before it propagates.
    try {
        skipRemainingResults(statement);
    } catch (...) {
        statement.closeCursor();
        throw;
    }
    return affected;
}

std::unique_ptr<DriverCursor> OdbcResult::cursor(const std::shared_ptr<OdbcSession> &session,
                                                 const std::shared_ptr<OdbcStatementHandle> &statement, SQLRETURN rc)
{
    if (rc == SQL_NO_DATA) {
        statement->closeCursor();
        // A statement that returned no data still yields a cursor, one without columns or rows.
        return std::make_unique<OdbcCursor>();
    }
    statement->check(rc);
    try {
        if (!moveToRows(*statement)) {
            statement->closeCursor();
            return std::make_unique<OdbcCursor>();
        }
        // The cursor holds shared pointers to the session and the handle, keeping both alive while
        // rows are read.
        return std::make_unique<OdbcCursor>(session, statement, columns(*statement));
    } catch (...) {
        statement->closeCursor();
        throw;
    }
}
