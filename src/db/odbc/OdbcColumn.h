#pragma once

#include "db/Driver.h"

#include <QString>

// How the values of a result column are fetched with SQLGetData and which
// form they take in the driver layer.
enum class OdbcValueKind {
    Int,        // SQL_C_SLONG -> int
    Int64,      // SQL_C_SBIGINT -> qlonglong
    UInt64Text, // BIGINT UNSIGNED: SQL_C_CHAR -> exact decimal text
    Boolean,    // SQL_C_BIT -> bool
    Real,       // SQL_C_FLOAT -> double with the float's shortest digits
    Double,     // SQL_C_DOUBLE -> double
    Decimal,    // SQL_C_CHAR -> exact decimal text with the column's scale
    Date,       // SQL_C_TYPE_DATE -> QDate
    Time,       // SQL_C_CHAR "hh:mm:ss.fff" -> QTime (the time structure has no fractions)
    TimeStamp,  // SQL_C_TYPE_TIMESTAMP -> QDateTime (Qt::UTC as wall clock)
    Text,       // SQL_C_WCHAR -> QString
    Bytes,      // SQL_C_BINARY -> QByteArray
};

// What SQLDescribeColW and SQLColAttributeW report about a result column.
struct OdbcColumnInfo {
    QString name;
    int sqlType = 0;          // SQL_VARCHAR, SQL_DECIMAL, ...
    quint64 columnSize = 0;   // characters of text, digits of decimals, bytes of binaries
    int decimalDigits = 0;
    bool nullable = true;
    bool isUnsigned = false;
};

// A result column: its description for the program and how its values are read.
struct OdbcColumn {
    TFieldDesc desc;
    OdbcValueKind kind = OdbcValueKind::Text;

    // The column types of SQL Server's drivers that the ODBC headers lack.
    static constexpr int SqlServerVariant = -150;
    static constexpr int SqlServerXml = -152;
    static constexpr int SqlServerTime2 = -154;
    static constexpr int SqlServerTimestampOffset = -155;

    // The mapping of the ODBC column types onto the program's field types:
    //   CHAR, VARCHAR, WCHAR, WVARCHAR -> ftString (size in characters)
    //   LONGVARCHAR, WLONGVARCHAR, SQL Server's XML, text of unlimited size -> ftMemo
    //   TINYINT, SMALLINT -> ftSmallint (SMALLINT UNSIGNED -> ftWord)
    //   INTEGER -> ftInteger (INTEGER UNSIGNED -> ftLargeint)
    //   BIGINT -> ftLargeint (BIGINT UNSIGNED -> ftFMTBcd, precision 20,
    //     since values above 2^63-1 do not fit a qlonglong)
    //   DECIMAL, NUMERIC -> ftBCD up to 18 digits, else ftFMTBcd
    //   REAL, FLOAT, DOUBLE -> ftFloat; BIT -> ftBoolean
    //   TYPE_DATE -> ftDate; TYPE_TIME and SQL Server's TIME -> ftTime;
    //   TYPE_TIMESTAMP -> ftTimeStamp (the SQL standard's TIMESTAMP, which
    //     ODBC reports for every date-and-time type of the servers)
    //   BINARY -> ftBytes, VARBINARY -> ftVarBytes (size in bytes);
    //     LONGVARBINARY, binaries of unlimited size -> ftBlob
    //   GUID -> ftString (36 characters); any other type -> its text, ftString
    static OdbcColumn describe(const OdbcColumnInfo &info);
};
