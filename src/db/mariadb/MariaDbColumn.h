#pragma once

#include "db/Driver.h"

#include <QString>

// How the values of a result column are read into the driver layer's forms.
enum class MariaDbValueKind {
    Null,       // the column of a bare NULL: every value is NULL
    Int,        // int
    Int64,      // qlonglong
    UInt64Text, // BIGINT UNSIGNED: exact decimal text
    Bits,       // BIT(1..63): qlonglong
    BitsText,   // BIT(64): exact decimal text
    Float,      // FLOAT: double with the value's shortest digits
    Double,     // double
    Decimal,    // exact decimal text with the column's scale
    Date,       // QDate
    Time,       // QTime
    DateTime,   // QDateTime (Qt::UTC as wall clock)
    Text,       // QString from UTF-8
    Bytes,      // QByteArray
};

// What the client library reports about a result column, in plain terms.
struct MariaDbFieldInfo {
    QString name;
    int type = 0;                   // the protocol's type code
    unsigned int flags = 0;         // NOT_NULL, UNSIGNED, ENUM, SET, ...
    unsigned long length = 0;       // in bytes of the result's character set; decimals count sign and point
    unsigned int decimals = 0;
    unsigned int charsetNumber = 0; // 63 is binary
    unsigned int bytesPerChar = 1;  // the most bytes one character takes in that character set
};

// A result column: its description for the program and how its values are read.
struct MariaDbColumn {
    TFieldDesc desc;
    MariaDbValueKind kind = MariaDbValueKind::Text;
    unsigned long maxBytes = 0; // the longest value in bytes the server announces

    static constexpr unsigned int BinaryCharset = 63;

    // The mapping of the server's column types onto the program's field types:
    //   TINYINT, SMALLINT, YEAR -> ftSmallint (SMALLINT UNSIGNED -> ftWord)
    //   MEDIUMINT, INT -> ftInteger (INT UNSIGNED -> ftLargeint)
    //   BIGINT -> ftLargeint (BIGINT UNSIGNED -> ftFMTBcd, precision 20, since
    //     values above 2^63-1 do not fit a qlonglong)
    //   DECIMAL -> ftBCD up to 18 digits, else ftFMTBcd
    //   FLOAT, DOUBLE -> ftFloat
    //   DATE -> ftDate, TIME -> ftTime, DATETIME -> ftDateTime, TIMESTAMP -> ftTimeStamp
    //   BIT(1..63) -> ftLargeint, BIT(64) -> ftFMTBcd
    //   CHAR, VARCHAR, ENUM, SET -> ftString (size in characters);
    //     BINARY -> ftBytes, VARBINARY -> ftVarBytes (size in bytes)
    //   TEXT, JSON -> ftMemo; BLOB, GEOMETRY -> ftBlob
    static MariaDbColumn describe(const MariaDbFieldInfo &info);
};
