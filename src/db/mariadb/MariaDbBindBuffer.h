#pragma once

#include <QByteArray>
#include <mysql.h>

// The memory one MYSQL_BIND points into, for a parameter or a result
// column: the member that fits the value's type holds it. Only the
// backend's .cpp files include this (it needs the Connector/C header).
struct MariaDbBindBuffer {
    long long integer = 0;
    double floating = 0;
    float single = 0;
    MYSQL_TIME temporal{};
    QByteArray bytes;
    unsigned long length = 0;
    my_bool isNull = 0;
    my_bool truncated = 0; // results: the value did not fit the bytes
};
