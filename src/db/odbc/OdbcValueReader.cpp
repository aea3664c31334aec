/*
 * Reads one column of the current row with SQLGetData, choosing the C type by the column's kind.
 * Fixed-size kinds are read into a local variable through readFixed. Text, binary, decimal,
 * unsigned 64-bit and time values go through readPieces, which refills the member m_buffer and
 * appends each piece to the output. m_buffer is kept between calls, so later long values reuse its
 * size. Decimal and time texts are parsed by OdbcValueText. Text that does not parse raises a
 * DbError naming the value and the column. NULL becomes an invalid QVariant.
 */
#include "db/odbc/OdbcValueReader.h"

#include "db/DbValue.h"
#include "db/odbc/OdbcApi.h"
#include "db/odbc/OdbcStatementHandle.h"
#include "db/odbc/OdbcValueText.h"

#include <QCoreApplication>
#include <QDateTime>
#include <charconv>
#include <sqlext.h>

namespace {

// The first piece of every long value; a driver that tells the full length
// gets a buffer for the rest in one further call.
constexpr qsizetype FirstPieceBytes = 8192;

DbError invalidValue(const OdbcColumn &column, const QString &text)
{
    return DbError(QCoreApplication::translate("OdbcValueReader",
                                               "Der Wert „%1“ der Spalte „%2“ kann nicht gelesen werden.")
                       .arg(text, column.desc.name));
}

QVariant dateValue(int year, int month, int day)
{
    // A zero date (MySQL's "0000-00-00") stands for no calendar date.
    const QDate date(year, month, day);
    // A month or day of 0 makes QDate invalid, so such a date reads as NULL.
    return date.isValid() ? QVariant(date) : QVariant();
}

} // namespace

bool OdbcValueReader::readFixed(const OdbcStatementHandle &statement, SQLUSMALLINT number, SQLSMALLINT cType,
                                void *target, SQLLEN size)
{
    SQLLEN indicator = 0;
    const SQLRETURN rc = statement.api().getData(statement.get(), number, cType, target, size, &indicator);
    // The return code goes to the statement's check before the indicator is trusted.
    statement.check(rc);
    return indicator != SQL_NULL_DATA;
}

bool OdbcValueReader::readPieces(const OdbcStatementHandle &statement, SQLUSMALLINT number, SQLSMALLINT cType,
                                 qsizetype terminatorBytes, QByteArray &value)
{
    // Clearing first means a NULL value leaves no text from an earlier column.
    value.clear();
    if (m_buffer.size() < FirstPieceBytes)
        m_buffer.resize(FirstPieceBytes);
    const OdbcApi &api = statement.api();
    SQLHSTMT handle = statement.get();
    // Each value starts with a first piece of 8192 bytes, even when m_buffer has grown larger for
    // an earlier value.
    qsizetype bufferBytes = FirstPieceBytes;
    for (;;) {
        SQLLEN indicator = 0;
        const SQLRETURN rc = api.getData(handle, number, cType, m_buffer.data(), SQLLEN(bufferBytes), &indicator);
        // On a later call, SQL_NO_DATA means everything was already appended in the pieces before.
        if (rc == SQL_NO_DATA)
            return true; // the value ended with the previous piece (or is empty)
        statement.check(rc);
        if (indicator == SQL_NULL_DATA)
            return false;
        // Character data is null-terminated inside the buffer, so a full piece carries fewer data
        // bytes than the buffer holds. For SQL_C_WCHAR, 8192 bytes give 8190.
        const qsizetype room = bufferBytes - terminatorBytes;
        // Without truncation the indicator is the length of what was written.
        if (indicator != SQL_NO_TOTAL && indicator <= room) {
            value.append(m_buffer.constData(), qsizetype(indicator));
            return true;
        }
        value.append(m_buffer.constData(), room);
        // The rest in one piece when its length is known, else in pieces of
        // the same size.
        if (indicator != SQL_NO_TOTAL) {
            // On truncation the indicator is the length that was left before this call. For a
            // value of 20000 bytes with a room of 8190, 11810 bytes remain, so the buffer becomes
            // 11812 bytes and the next call returns the rest whole. With SQL_NO_TOTAL, bufferBytes
            // stays as it was.
            const qsizetype rest = qsizetype(indicator) - room;
            bufferBytes = rest + terminatorBytes;
        }
        // The buffer only grows and never shrinks.
        if (m_buffer.size() < bufferBytes)
            m_buffer.resize(bufferBytes);
    }
}

QVariant OdbcValueReader::read(const OdbcStatementHandle &statement, SQLUSMALLINT number, const OdbcColumn &column)
{
    switch (column.kind) {
    case OdbcValueKind::Int: {
        SQLINTEGER value = 0;
        return readFixed(statement, number, SQL_C_SLONG, &value, sizeof value) ? QVariant(int(value)) : QVariant();
    }
    case OdbcValueKind::Int64: {
        SQLBIGINT value = 0;
        return readFixed(statement, number, SQL_C_SBIGINT, &value, sizeof value) ? QVariant(qlonglong(value))
                                                                                  : QVariant();
    }
    case OdbcValueKind::Boolean: {
        unsigned char value = 0;
        // Any nonzero bit value is true.
        return readFixed(statement, number, SQL_C_BIT, &value, sizeof value) ? QVariant(value != 0) : QVariant();
    }
    case OdbcValueKind::Real: {
        SQLREAL value = 0;
        return readFixed(statement, number, SQL_C_FLOAT, &value, sizeof value)
            ? QVariant(DbValue::floatToDouble(value))
            : QVariant();
    }
    case OdbcValueKind::Double: {
        SQLDOUBLE value = 0;
        return readFixed(statement, number, SQL_C_DOUBLE, &value, sizeof value) ? QVariant(double(value)) : QVariant();
    }
    case OdbcValueKind::Date: {
        SQL_DATE_STRUCT value{};
        if (!readFixed(statement, number, SQL_C_TYPE_DATE, &value, sizeof value))
            return QVariant();
        return dateValue(value.year, value.month, value.day);
    }
    case OdbcValueKind::TimeStamp: {
        SQL_TIMESTAMP_STRUCT value{};
        if (!readFixed(statement, number, SQL_C_TYPE_TIMESTAMP, &value, sizeof value))
            return QVariant();
        const QVariant day = dateValue(value.year, value.month, value.day);
        // The fraction is in nanoseconds; dividing it keeps whole milliseconds, so 123456789
        // becomes 123.
        const QTime clock(value.hour, value.minute, value.second, int(value.fraction / 1000000u));
        // A zero date or an out-of-range clock gives NULL rather than a partial value.
        if (!day.isValid() || !clock.isValid())
            return QVariant();
        return QDateTime(day.toDate(), clock, Qt::UTC);
    }
    // The value is read as text and returned as a QString, which carries the full unsigned 64-bit
    // range.
    case OdbcValueKind::UInt64Text: {
        QByteArray text;
        if (!readPieces(statement, number, SQL_C_CHAR, 1, text))
            return QVariant();
        unsigned long long value = 0;
        const QByteArray digits = text.trimmed();
        const auto [next, error] = std::from_chars(digits.constData(), digits.constData() + digits.size(), value);
        // An overflow, a sign or any character left after the digits rejects the value: "12a" and
        // "99999999999999999999" both throw.
        if (error != std::errc() || next != digits.constData() + digits.size())
            throw invalidValue(column, QString::fromLatin1(text));
        return QString::number(value);
    }
    case OdbcValueKind::Decimal: {
        QByteArray text;
        if (!readPieces(statement, number, SQL_C_CHAR, 1, text))
            return QVariant();
        // The column's scale sets the minimum number of decimals in the returned text.
        const std::optional<QString> decimal = OdbcValueText::decimal(text, column.desc.scale);
        if (!decimal)
            throw invalidValue(column, QString::fromLatin1(text));
        return *decimal;
    }
    case OdbcValueKind::Time: {
        QByteArray text;
        if (!readPieces(statement, number, SQL_C_CHAR, 1, text))
            return QVariant();
        const std::optional<OdbcValueText::TimeParts> parts = OdbcValueText::time(text);
        if (!parts)
            throw invalidValue(column, QString::fromLatin1(text));
        const bool zero = parts->hours == 0 && parts->minutes == 0 && parts->seconds == 0 && parts->milliseconds == 0;
        // A negative zero like "-00:00:00" is accepted as midnight. "-01:00:00" or "25:00:00"
        // cannot be a clock time and throws.
        if ((parts->negative && !zero) || parts->hours > 23) {
            throw DbError(QCoreApplication::translate(
                              "OdbcValueReader",
                              "Der Zeitwert „%1“ der Spalte „%2“ liegt nicht zwischen 00:00:00 und 23:59:59 und kann "
                              "nicht als Uhrzeit gelesen werden; CAST(… AS CHAR) liefert ihn als Text.")
                              .arg(QString::fromLatin1(text.trimmed()), column.desc.name));
        }
        return QTime(int(parts->hours), int(parts->minutes), int(parts->seconds), int(parts->milliseconds));
    }
    case OdbcValueKind::Text: {
        QByteArray units;
        // Wide text ends in a two-byte terminator, and the byte count is halved to get UTF-16
        // units.
        if (!readPieces(statement, number, SQL_C_WCHAR, qsizetype(sizeof(SQLWCHAR)), units))
            return QVariant();
        return QString::fromUtf16(reinterpret_cast<const char16_t *>(units.constData()),
                                  units.size() / qsizetype(sizeof(SQLWCHAR)));
    }
    case OdbcValueKind::Bytes: {
        QByteArray bytes;
        // Binary data has no terminator, so each piece uses the whole buffer.
        if (!readPieces(statement, number, SQL_C_BINARY, 0, bytes))
            return QVariant();
        return bytes;
    }
    }
    // A kind the switch does not handle reads as NULL.
    return QVariant();
}
