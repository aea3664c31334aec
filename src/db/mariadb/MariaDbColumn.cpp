/*
 * Turns the client library's report on one result column into the program's field description and
 * the way the column's values are read. describe copies name, nullability and the announced byte
 * length, then picks a field type and value kind from the protocol's type code. The unsigned flag,
 * the binary character set and the length then choose between a narrow form and a wider or
 * text-based one.
 */
#include "db/mariadb/MariaDbColumn.h"

#include <algorithm>
#include <climits>
#include <mysql.h>

namespace {

bool isUnsigned(const MariaDbFieldInfo &info) { return (info.flags & UNSIGNED_FLAG) != 0; }
bool isBinary(const MariaDbFieldInfo &info) { return info.charsetNumber == MariaDbColumn::BinaryCharset; }

// Sets the field type the program sees and the way the cursor reads the values in one step.
void setKind(MariaDbColumn &column, TFieldType type, MariaDbValueKind kind)
{
    column.desc.type = type;
    column.kind = kind;
}

// The metadata length of a decimal counts the digits, one place for the sign
// (unless unsigned) and one for the point (when there are decimals).
int decimalPrecision(const MariaDbFieldInfo &info)
{
    // DECIMAL(10,2) signed reports length 12: minus the point gives 11, minus the sign gives 10.
    // DECIMAL(5) unsigned reports 5 and stays 5.
    long precision = long(info.length);
    if (info.decimals > 0)
        --precision;
    if (!isUnsigned(info))
        --precision;
    // The result is never below the scale, and never below 1 when there are no decimals, even if
    // the reported length is short.
    return int(std::max(precision, long(info.decimals > 0 ? info.decimals : 1)));
}

void describeText(MariaDbColumn &column, const MariaDbFieldInfo &info)
{
    // Charset 63 marks binary strings, whose size stays in bytes: fixed-length STRING becomes
    // ftBytes and the variable-length types become ftVarBytes.
    if (isBinary(info)) {
        setKind(column, info.type == MYSQL_TYPE_STRING ? ftBytes : ftVarBytes, MariaDbValueKind::Bytes);
        column.desc.size = int(std::min<unsigned long>(info.length, INT_MAX));
        return;
    }
    setKind(column, ftString, MariaDbValueKind::Text);
    // The size is in characters: a VARCHAR(50) in a 4-byte character set reports 200 bytes and
    // gives 50. A reported 0 bytes per character counts as 1 so the division cannot fail, and the
    // size is capped at INT_MAX.
    const unsigned int bytesPerChar = std::max(1u, info.bytesPerChar);
    column.desc.size = int(std::min<unsigned long>(info.length / bytesPerChar, INT_MAX));
}

} // namespace

MariaDbColumn MariaDbColumn::describe(const MariaDbFieldInfo &info)
{
    MariaDbColumn column;
    column.desc.name = info.name;
    // A column without NOT_NULL_FLAG may hold NULL.
    column.desc.nullable = (info.flags & NOT_NULL_FLAG) == 0;
    // This is the raw byte length, kept before any conversion to characters.
    column.maxBytes = info.length;

    switch (info.type) {
    case MYSQL_TYPE_NULL:
        setKind(column, ftString, MariaDbValueKind::Null);
        break;
    case MYSQL_TYPE_TINY:
    // TINYINT of either sign (at most 255) and YEAR both fit a smallint.
    case MYSQL_TYPE_YEAR:
        setKind(column, ftSmallint, MariaDbValueKind::Int);
        break;
    case MYSQL_TYPE_SHORT:
        // SMALLINT UNSIGNED reaches 65535, above the signed 16-bit range.
        setKind(column, isUnsigned(info) ? ftWord : ftSmallint, MariaDbValueKind::Int);
        break;
    case MYSQL_TYPE_INT24:
        setKind(column, ftInteger, MariaDbValueKind::Int);
        break;
    case MYSQL_TYPE_LONG:
        // INT UNSIGNED reaches 4294967295, beyond int, so its values are read as 64-bit.
        if (isUnsigned(info))
            setKind(column, ftLargeint, MariaDbValueKind::Int64);
        else
            setKind(column, ftInteger, MariaDbValueKind::Int);
        break;
    case MYSQL_TYPE_LONGLONG:
        // Precision 20 holds all 20 digits of the largest value, 18446744073709551615.
        if (isUnsigned(info)) {
            setKind(column, ftFMTBcd, MariaDbValueKind::UInt64Text);
            column.desc.precision = 20;
        } else {
            setKind(column, ftLargeint, MariaDbValueKind::Int64);
        }
        break;
    case MYSQL_TYPE_DECIMAL:
    case MYSQL_TYPE_NEWDECIMAL:
        column.desc.precision = decimalPrecision(info);
        column.desc.scale = int(info.decimals);
        // DECIMAL(10,2) gives precision 10 and ftBCD; DECIMAL(30,4) gives ftFMTBcd.
        setKind(column, column.desc.precision <= 18 ? ftBCD : ftFMTBcd, MariaDbValueKind::Decimal);
        break;
    case MYSQL_TYPE_FLOAT:
        setKind(column, ftFloat, MariaDbValueKind::Float);
        column.desc.size = 4; // single precision: its text "1.1" is not the double 1.1 the column holds
        break;
    case MYSQL_TYPE_DOUBLE:
        setKind(column, ftFloat, MariaDbValueKind::Double);
        break;
    case MYSQL_TYPE_DATE:
    case MYSQL_TYPE_NEWDATE:
        setKind(column, ftDate, MariaDbValueKind::Date);
        break;
    case MYSQL_TYPE_TIME:
        setKind(column, ftTime, MariaDbValueKind::Time);
        break;
    case MYSQL_TYPE_DATETIME:
        setKind(column, ftDateTime, MariaDbValueKind::DateTime);
        break;
    case MYSQL_TYPE_TIMESTAMP:
        setKind(column, ftTimeStamp, MariaDbValueKind::DateTime);
        break;
    case MYSQL_TYPE_BIT:
        // For BIT the length is the bit count, so BIT(64) is the only width read as decimal text.
        if (info.length >= 64) {
            setKind(column, ftFMTBcd, MariaDbValueKind::BitsText);
            column.desc.precision = 20;
        } else {
            setKind(column, ftLargeint, MariaDbValueKind::Bits);
        }
        break;
    case MYSQL_TYPE_TINY_BLOB:
    case MYSQL_TYPE_MEDIUM_BLOB:
    case MYSQL_TYPE_LONG_BLOB:
    case MYSQL_TYPE_BLOB:
        // TEXT and BLOB share type codes; only the character set separates them.
        if (isBinary(info))
            setKind(column, ftBlob, MariaDbValueKind::Bytes);
        else
            setKind(column, ftMemo, MariaDbValueKind::Text);
        break;
    case MYSQL_TYPE_JSON:
        setKind(column, ftMemo, MariaDbValueKind::Text);
        break;
    case MYSQL_TYPE_GEOMETRY:
        setKind(column, ftBlob, MariaDbValueKind::Bytes);
        break;
    case MYSQL_TYPE_ENUM:
    case MYSQL_TYPE_SET:
        setKind(column, ftString, MariaDbValueKind::Text);
        // ENUM and SET reported under their own codes get the same character size as text, but
        // never take the binary path.
        column.desc.size = int(std::min<unsigned long>(info.length / std::max(1u, info.bytesPerChar), INT_MAX));
        break;
    case MYSQL_TYPE_STRING:
    case MYSQL_TYPE_VAR_STRING:
    case MYSQL_TYPE_VARCHAR:
    default:
        // ENUM and SET arrive as strings with a flag; the text charset decides.
        describeText(column, info);
        break;
    }
    return column;
}
