/*
 * Maps what a driver reports about a result column onto the program's field type and the way its
 * values are fetched. describe fills in the name and nullability itself, then switches on the SQL
 * type. Text, binary and decimal columns go through helpers that also set size, or precision and
 * scale. Any type not listed is read as text.
 */
#include "db/odbc/OdbcColumn.h"

#include <algorithm>
#include <climits>
#include <sql.h>
#include <sqlext.h>

namespace {

int clampedSize(quint64 size)
{
    // Sizes above INT_MAX are cut to it: 4294967295 becomes 2147483647.
    return int(std::min<quint64>(size, INT_MAX));
}

void setKind(OdbcColumn &column, TFieldType type, OdbcValueKind kind)
{
    column.desc.type = type;
    column.kind = kind;
}

// Drivers report the "max" types (VARCHAR(MAX), VARBINARY(MAX)) as their
// plain type with a size of 0 or of the 2 GB limit.
bool unlimited(quint64 size)
{
    return size == 0 || size >= quint64(INT_MAX);
}

void describeText(OdbcColumn &column, const OdbcColumnInfo &info)
{
    if (unlimited(info.columnSize)) {
        // desc.size is left untouched for an unlimited column.
        setKind(column, ftMemo, OdbcValueKind::Text);
        return;
    }
    setKind(column, ftString, OdbcValueKind::Text);
    column.desc.size = clampedSize(info.columnSize);
}

void describeBinary(OdbcColumn &column, const OdbcColumnInfo &info, TFieldType type)
{
    if (unlimited(info.columnSize)) {
        setKind(column, ftBlob, OdbcValueKind::Bytes);
        return;
    }
    setKind(column, type, OdbcValueKind::Bytes);
    column.desc.size = clampedSize(info.columnSize);
}

void describeDecimal(OdbcColumn &column, const OdbcColumnInfo &info)
{
    // A precision of 0 (a number without declared precision) holds up to 38 digits.
    const int precision = info.columnSize == 0 ? 38 : clampedSize(info.columnSize);
    const int scale = std::max(0, info.decimalDigits);
    column.desc.precision = std::max(precision, scale);
    column.desc.scale = scale;
    setKind(column, column.desc.precision <= 18 ? ftBCD : ftFMTBcd, OdbcValueKind::Decimal);
}

} // namespace

OdbcColumn OdbcColumn::describe(const OdbcColumnInfo &info)
{
    OdbcColumn column;
    column.desc.name = info.name;
    column.desc.nullable = info.nullable;

    switch (info.sqlType) {
    case SQL_CHAR:
    case SQL_VARCHAR:
    case SQL_WCHAR:
    case SQL_WVARCHAR:
        describeText(column, info);
        break;
    case SQL_LONGVARCHAR:
    case SQL_WLONGVARCHAR:
    case SqlServerXml:
        setKind(column, ftMemo, OdbcValueKind::Text);
        break;
    case SQL_TINYINT:
        // TINYINT stays ftSmallint whether signed or not, since both -128..127 and 0..255 fit.
        setKind(column, ftSmallint, OdbcValueKind::Int);
        break;
    case SQL_SMALLINT:
        // Unsigned SMALLINT reaches 65535, which still fits an int, so only the field type
        // changes.
        setKind(column, info.isUnsigned ? ftWord : ftSmallint, OdbcValueKind::Int);
        break;
    case SQL_INTEGER:
        // Unsigned INTEGER reaches 4294967295, beyond an int, so it is read as a 64-bit value.
        if (info.isUnsigned)
            setKind(column, ftLargeint, OdbcValueKind::Int64);
        else
            setKind(column, ftInteger, OdbcValueKind::Int);
        break;
    case SQL_BIGINT:
        if (info.isUnsigned) {
            setKind(column, ftFMTBcd, OdbcValueKind::UInt64Text);
            // 20 digits hold the largest unsigned 64-bit value, 18446744073709551615.
            column.desc.precision = 20;
        } else {
            setKind(column, ftLargeint, OdbcValueKind::Int64);
        }
        break;
    case SQL_DECIMAL:
    case SQL_NUMERIC:
        describeDecimal(column, info);
        break;
    case SQL_REAL:
        setKind(column, ftFloat, OdbcValueKind::Real);
        break;
    case SQL_FLOAT:
    case SQL_DOUBLE:
        setKind(column, ftFloat, OdbcValueKind::Double);
        break;
    case SQL_BIT:
        setKind(column, ftBoolean, OdbcValueKind::Boolean);
        break;
    case SQL_TYPE_DATE:
    case SQL_DATE:
        setKind(column, ftDate, OdbcValueKind::Date);
        break;
    case SQL_TYPE_TIME:
    case SQL_TIME:
    case SqlServerTime2:
        setKind(column, ftTime, OdbcValueKind::Time);
        break;
    case SQL_TYPE_TIMESTAMP:
    case SQL_TIMESTAMP:
        setKind(column, ftTimeStamp, OdbcValueKind::TimeStamp);
        break;
    case SQL_BINARY:
        describeBinary(column, info, ftBytes);
        break;
    case SQL_VARBINARY:
        describeBinary(column, info, ftVarBytes);
        break;
    case SQL_LONGVARBINARY:
        setKind(column, ftBlob, OdbcValueKind::Bytes);
        break;
    case SQL_GUID:
        setKind(column, ftString, OdbcValueKind::Text);
        // 36 characters: the 32 hex digits and 4 hyphens of the usual GUID text.
        column.desc.size = 36;
        break;
    default:
        // Intervals, SQL Server's DATETIMEOFFSET and SQL_VARIANT, and types
        // of drivers we do not know: their text, which the driver always gives.
        describeText(column, info);
        break;
    }
    return column;
}
