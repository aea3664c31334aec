#pragma once

#include "db/mariadb/MariaDbColumn.h"

#include <QVariant>

// Turns the server's values into the driver layer's exact forms. The text
// protocol hands every value over as text; the prepared-statement protocol
// hands over numbers and date parts, which meet the same rules here.
class MariaDbValueDecoder
{
public:
    // A non-NULL value of the text protocol. The server writes FLOAT values
    // there with six significant digits (1234567 as "1234570"); prepared
    // statements receive the stored float itself.
    static QVariant fromText(const MariaDbColumn &column, const char *data, unsigned long length);

    // A date with a zero year, month or day (the server's "0000-00-00" and
    // its relatives) is NULL: no calendar date stands for it.
    static QVariant date(int year, int month, int day);
    // Milliseconds are kept, smaller parts dropped. A time outside one day
    // (TIME holds durations from -838 to 838 hours) raises DbError instead
    // of being lost: it has no QTime form.
    static QVariant time(const MariaDbColumn &column, bool negative, unsigned long hours, unsigned int minutes,
                         unsigned int seconds, unsigned long microseconds);
    static QVariant dateTime(int year, int month, int day, unsigned int hours, unsigned int minutes,
                             unsigned int seconds, unsigned long microseconds);
    // A BIT value: the bytes in network order.
    static QVariant bits(const MariaDbColumn &column, const char *data, unsigned long length);
    // The decimal text with at least the column's scale of decimals.
    static QString decimalText(const char *data, unsigned long length, int scale);
};
