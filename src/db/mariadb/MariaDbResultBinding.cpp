/*
 * Allocates one fetch buffer per result column and turns each fetched row into QVariant values.
 * The constructor picks a C buffer type for each column kind and points its MYSQL_BIND at the
 * matching member of a MariaDbBindBuffer, so the library writes the value, length, null flag and
 * error flag straight into that storage. After each fetch, readRow converts column by column. A
 * text or byte column whose reported length is larger than its bound buffer is fetched a second
 * time, whole. The binds point into the buffers vector and its byte arrays, so neither may be
 * resized once constructed.
 */
#include "db/mariadb/MariaDbResultBinding.h"

#include "db/DbValue.h"
#include "db/mariadb/MariaDbBindBuffer.h"
#include "db/mariadb/MariaDbValueDecoder.h"

#include <QByteArray>
#include <QCoreApplication>
#include <algorithm>

namespace {

// Short values fit the first buffer; longer ones are fetched in a second step.
constexpr unsigned long InitialTextBuffer = 4096;
constexpr unsigned long DecimalBuffer = 96; // 65 digits, sign and point

// Every integer width, the unsigned 64-bit kind included, is fetched as a 64-bit integer, and bit
// and byte kinds as blobs. Null, Decimal and Text fall out of the switch to the string type, so
// decimals arrive as their digits in text.
enum_field_types bufferTypeFor(MariaDbValueKind kind)
{
    switch (kind) {
    case MariaDbValueKind::Int:
    case MariaDbValueKind::Int64:
    case MariaDbValueKind::UInt64Text:
        return MYSQL_TYPE_LONGLONG;
    case MariaDbValueKind::Float:
        return MYSQL_TYPE_FLOAT;
    case MariaDbValueKind::Double:
        return MYSQL_TYPE_DOUBLE;
    case MariaDbValueKind::Date:
        return MYSQL_TYPE_DATE;
    case MariaDbValueKind::Time:
        return MYSQL_TYPE_TIME;
    case MariaDbValueKind::DateTime:
        return MYSQL_TYPE_DATETIME;
    case MariaDbValueKind::Bits:
    case MariaDbValueKind::BitsText:
    case MariaDbValueKind::Bytes:
        return MYSQL_TYPE_BLOB;
    case MariaDbValueKind::Null:
    case MariaDbValueKind::Decimal:
    case MariaDbValueKind::Text:
        break;
    }
    return MYSQL_TYPE_STRING;
}

// Decimals always get the fixed decimal size. Other columns get their declared maximum byte length
// clamped to 1..4096: maxBytes 0 gives 1, 200 gives 200, and a column with a huge maximum gives
// 4096. Every bound byte buffer therefore holds at least one byte.
unsigned long initialBufferSize(const MariaDbColumn &column)
{
    if (column.kind == MariaDbValueKind::Decimal)
        return DecimalBuffer;
    return std::clamp<unsigned long>(column.maxBytes, 1, InitialTextBuffer);
}

} // namespace

// Three parallel vectors indexed by column: the column description, the storage the library writes
// into, and the MYSQL_BIND entries that point at that storage.
struct MariaDbResultBinding::Private {
    std::vector<MariaDbColumn> columns;
    std::vector<MariaDbBindBuffer> buffers;
    std::vector<MYSQL_BIND> binds;

    // The whole value of a text or byte column whose first buffer was too short.
    QByteArray fetchWhole(const MariaDbClient &client, st_mysql_stmt *statement, size_t index)
    {
        MariaDbBindBuffer &buffer = buffers[index];
        // buffer.length is the full length the fetch reported, not what fit, so this array is
        // sized to the whole value. A 10000-byte text that came through a 4096-byte buffer gets
        // 10000 bytes here.
        QByteArray whole(qsizetype(buffer.length), Qt::Uninitialized);
        unsigned long length = 0;
        my_bool isNull = 0;
        my_bool truncated = 0;
        // A separate bind with its own length, null and error slots leaves the row's bind array
        // and first buffer untouched for the next fetch.
        MYSQL_BIND bind{};
        bind.buffer_type = binds[index].buffer_type;
        bind.buffer = whole.data();
        bind.buffer_length = buffer.length;
        bind.length = &length;
        bind.is_null = &isNull;
        bind.error = &truncated;
        // Offset 0 fetches the value from its first byte, so the result does not have to be joined
        // with what the first buffer held.
        if (client.stmt_fetch_column(statement, &bind, unsigned(index), 0) != 0) {
            QString message = QString::fromUtf8(client.stmt_error(statement));
            if (message.isEmpty())
                message = QCoreApplication::translate("MariaDbResultBinding",
                                                      "Der Wert der Spalte „%1“ konnte nicht gelesen werden.")
                              .arg(columns[index].desc.name);
            throw DbError(message, int(client.stmt_errno(statement)),
                          QString::fromLatin1(client.stmt_sqlstate(statement)));
        }
        // Cutting to the smaller of the new and the expected length keeps uninitialized bytes out
        // of the result and never grows the array.
        whole.truncate(qsizetype(std::min(length, buffer.length)));
        return whole;
    }

    // A null column returns an invalid QVariant before its kind is looked at. Fixed-size kinds are
    // read from their typed slot; the others need the bytes and go through the second switch
    // below.
    QVariant value(const MariaDbClient &client, st_mysql_stmt *statement, size_t index)
    {
        const MariaDbColumn &column = columns[index];
        MariaDbBindBuffer &buffer = buffers[index];
        if (buffer.isNull)
            return QVariant();
        switch (column.kind) {
        case MariaDbValueKind::Null:
            return QVariant();
        case MariaDbValueKind::Int:
            return int(buffer.integer);
        case MariaDbValueKind::Int64:
            return qlonglong(buffer.integer);
        case MariaDbValueKind::UInt64Text:
            // The slot was bound unsigned, so reinterpreting it as qulonglong recovers values
            // above the signed range, which go out as decimal text: the maximum stays
            // 18446744073709551615 rather than turning negative.
            return QString::number(static_cast<qulonglong>(buffer.integer));
        case MariaDbValueKind::Float:
            return DbValue::floatToDouble(buffer.single);
        case MariaDbValueKind::Double:
            return buffer.floating;
        case MariaDbValueKind::Date:
            return MariaDbValueDecoder::date(int(buffer.temporal.year), int(buffer.temporal.month),
                                             int(buffer.temporal.day));
        case MariaDbValueKind::Time:
            // day * 24 + hour gives the total hours of a TIME, which can exceed a day: a day part
            // of 1 and hour 10 become 34 hours.
            return MariaDbValueDecoder::time(column, buffer.temporal.neg != 0,
                                             buffer.temporal.day * 24ul + buffer.temporal.hour, buffer.temporal.minute,
                                             buffer.temporal.second, buffer.temporal.second_part);
        case MariaDbValueKind::DateTime:
            return MariaDbValueDecoder::dateTime(int(buffer.temporal.year), int(buffer.temporal.month),
                                                 int(buffer.temporal.day), buffer.temporal.hour,
                                                 buffer.temporal.minute, buffer.temporal.second,
                                                 buffer.temporal.second_part);
        case MariaDbValueKind::Decimal:
        case MariaDbValueKind::Text:
        case MariaDbValueKind::Bits:
        case MariaDbValueKind::BitsText:
        case MariaDbValueKind::Bytes:
            break;
        }
        // The first buffer held the whole value only when the reported length fits its
        // buffer_length; a 5000-byte text against 4096 bytes goes to fetchWhole.
        const bool complete = buffer.length <= binds[index].buffer_length;
        // fromRawData wraps the first buffer without copying; each branch below converts or copies
        // the bytes before the next fetch overwrites them.
        const QByteArray data = complete ? QByteArray::fromRawData(buffer.bytes.constData(), qsizetype(buffer.length))
                                         : fetchWhole(client, statement, index);
        switch (column.kind) {
        case MariaDbValueKind::Decimal:
            return MariaDbValueDecoder::decimalText(data.constData(), static_cast<unsigned long>(data.size()),
                                                    column.desc.scale);
        case MariaDbValueKind::Text:
            return QString::fromUtf8(data);
        case MariaDbValueKind::Bits:
        case MariaDbValueKind::BitsText:
            return MariaDbValueDecoder::bits(column, data.constData(), static_cast<unsigned long>(data.size()));
        default:
            // A copy: the first buffer is reused by the next row.
            return QByteArray(data.constData(), data.size());
        }
    }
};

MariaDbResultBinding::MariaDbResultBinding(const std::vector<MariaDbColumn> &columns) : d(std::make_unique<Private>())
{
    d->columns = columns;
    d->buffers.resize(columns.size());
    d->binds.resize(columns.size());
    for (size_t i = 0; i < columns.size(); ++i) {
        MariaDbBindBuffer &buffer = d->buffers[i];
        MYSQL_BIND &bind = d->binds[i];
        // Zeroing first leaves unused fields, such as is_unsigned and buffer_length for fixed
        // types, at zero.
        bind = MYSQL_BIND{};
        bind.buffer_type = bufferTypeFor(columns[i].kind);
        // length, is_null and error point into this column's own buffer, which the library fills
        // on every fetch and value() reads afterwards.
        bind.length = &buffer.length;
        bind.is_null = &buffer.isNull;
        bind.error = &buffer.truncated;
        switch (bind.buffer_type) {
        case MYSQL_TYPE_LONGLONG:
            bind.buffer = &buffer.integer;
            // Only the unsigned kind is marked unsigned, so its slot is filled from an unsigned
            // 64-bit value.
            bind.is_unsigned = columns[i].kind == MariaDbValueKind::UInt64Text;
            break;
        case MYSQL_TYPE_FLOAT:
            bind.buffer = &buffer.single;
            break;
        case MYSQL_TYPE_DOUBLE:
            bind.buffer = &buffer.floating;
            break;
        case MYSQL_TYPE_DATE:
        case MYSQL_TYPE_TIME:
        case MYSQL_TYPE_DATETIME:
            bind.buffer = &buffer.temporal;
            bind.buffer_length = sizeof(MYSQL_TIME);
            break;
        default:
            // Text, byte, bit and decimal columns get a byte array of the initial size.
            // bind.buffer points into it, so the array must not reallocate while bound.
            buffer.bytes = QByteArray(qsizetype(initialBufferSize(columns[i])), Qt::Uninitialized);
            bind.buffer = buffer.bytes.data();
            bind.buffer_length = static_cast<unsigned long>(buffer.bytes.size());
            break;
        }
    }
}

MariaDbResultBinding::~MariaDbResultBinding() = default;

st_mysql_bind *MariaDbResultBinding::binds()
{
    // With no columns this returns nullptr rather than the data pointer of an empty vector.
    return d->binds.empty() ? nullptr : d->binds.data();
}

// Resizes the caller's row to the column count and fills it in column order. If a column throws,
// the columns before it have already been overwritten.
void MariaDbResultBinding::readRow(const MariaDbClient &client, st_mysql_stmt *statement, std::vector<QVariant> &row)
{
    row.resize(d->columns.size());
    for (size_t i = 0; i < d->columns.size(); ++i)
        row[i] = d->value(client, statement, i);
}
