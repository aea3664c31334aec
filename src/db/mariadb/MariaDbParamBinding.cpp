/*
 * Turns a statement's parameters into MYSQL_BIND entries for a prepared statement, one per
 * parameter marker in marker order. Each bind points into a buffer owned by the same object, so
 * the binds stay usable while the binding lives. bindValue picks the protocol type from the
 * value's Qt type, with NULL for invalid values and the value's text as the fallback.
 */
#include "db/mariadb/MariaDbParamBinding.h"

#include "db/DbError.h"
#include "db/mariadb/MariaDbBindBuffer.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QRegularExpression>

namespace {

// Only a plain decimal number goes to the server as a decimal; any other
// text stays text, so the server's own conversion and error apply.
bool looksLikeDecimal(const QString &text)
{
    // " -12.50 ", "5." and ".5" match; "1e5", "1,5" and "." do not.
    static const QRegularExpression pattern(QStringLiteral("^\\s*[+-]?(\\d+\\.?\\d*|\\.\\d+)\\s*$"));
    return pattern.match(text).hasMatch();
}

void setDate(MYSQL_TIME &time, const QDate &date)
{
    time.year = unsigned(date.year());
    time.month = unsigned(date.month());
    time.day = unsigned(date.day());
}

void setClock(MYSQL_TIME &time, const QTime &clock)
{
    time.hour = unsigned(clock.hour());
    time.minute = unsigned(clock.minute());
    time.second = unsigned(clock.second());
    // second_part is in microseconds, so 250 ms gives 250000.
    time.second_part = static_cast<unsigned long>(clock.msec()) * 1000ul;
}

void bindBytes(MYSQL_BIND &bind, MariaDbBindBuffer &buffer, enum_field_types type, QByteArray bytes)
{
    buffer.bytes = std::move(bytes);
    // The length lives in the buffer because the bind keeps a pointer to it.
    buffer.length = static_cast<unsigned long>(buffer.bytes.size());
    bind.buffer_type = type;
    // A non-null pointer also for an empty value, which is not NULL.
    bind.buffer = buffer.bytes.isEmpty() ? static_cast<void *>(&buffer.integer) : buffer.bytes.data();
    bind.buffer_length = buffer.length;
    bind.length = &buffer.length;
}

void bindValue(MYSQL_BIND &bind, MariaDbBindBuffer &buffer, const TParam &param)
{
    // Every bind gets the buffer's null flag, whichever type follows.
    bind.is_null = &buffer.isNull;
    const QVariant &value = param.value;
    if (!value.isValid()) {
        buffer.isNull = 1;
        bind.buffer_type = MYSQL_TYPE_NULL;
        return;
    }
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        // true and false go as the integers 1 and 0.
        buffer.integer = value.toBool() ? 1 : 0;
        bind.buffer_type = MYSQL_TYPE_LONGLONG;
        bind.buffer = &buffer.integer;
        return;
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::SChar:
    case QMetaType::Char:
        buffer.integer = value.toLongLong();
        bind.buffer_type = MYSQL_TYPE_LONGLONG;
        bind.buffer = &buffer.integer;
        return;
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UChar:
        // The bits are kept as they are, and is_unsigned tells the server to read them as
        // unsigned: 18446744073709551615 is stored as -1 and arrives unchanged.
        buffer.integer = static_cast<long long>(value.toULongLong());
        bind.buffer_type = MYSQL_TYPE_LONGLONG;
        bind.buffer = &buffer.integer;
        bind.is_unsigned = 1;
        return;
    case QMetaType::Double:
        buffer.floating = value.toDouble();
        bind.buffer_type = MYSQL_TYPE_DOUBLE;
        bind.buffer = &buffer.floating;
        return;
    case QMetaType::Float:
        // Compared with a FLOAT column, a single-precision value finds what
        // the column holds; the same number as a double would not.
        buffer.single = value.toFloat();
        bind.buffer_type = MYSQL_TYPE_FLOAT;
        bind.buffer = &buffer.single;
        return;
    case QMetaType::QByteArray:
        bindBytes(bind, buffer, MYSQL_TYPE_BLOB, value.toByteArray());
        return;
    case QMetaType::QDate: {
        const QDate date = value.toDate();
        if (!date.isValid())
            break;
        setDate(buffer.temporal, date);
        buffer.temporal.time_type = MYSQL_TIMESTAMP_DATE;
        bind.buffer_type = MYSQL_TYPE_DATE;
        bind.buffer = &buffer.temporal;
        return;
    }
    case QMetaType::QTime: {
        const QTime clock = value.toTime();
        if (!clock.isValid())
            break;
        setClock(buffer.temporal, clock);
        buffer.temporal.time_type = MYSQL_TIMESTAMP_TIME;
        bind.buffer_type = MYSQL_TYPE_TIME;
        bind.buffer = &buffer.temporal;
        return;
    }
    case QMetaType::QDateTime: {
        const QDateTime moment = value.toDateTime();
        if (!moment.isValid())
            break;
        setDate(buffer.temporal, moment.date());
        setClock(buffer.temporal, moment.time());
        buffer.temporal.time_type = MYSQL_TIMESTAMP_DATETIME;
        bind.buffer_type = MYSQL_TYPE_DATETIME;
        bind.buffer = &buffer.temporal;
        return;
    }
    case QMetaType::QString: {
        const QString text = value.toString();
        // A decimal parameter with plain number text goes as an exact decimal, trimmed and in
        // Latin-1, since it holds only digits, a sign and a point. Any other text, for example
        // "12,5", goes as a UTF-8 string.
        if (IsDecimal(param.type) && looksLikeDecimal(text))
            bindBytes(bind, buffer, MYSQL_TYPE_NEWDECIMAL, text.trimmed().toLatin1());
        else
            bindBytes(bind, buffer, MYSQL_TYPE_STRING, text.toUtf8());
        return;
    }
    default:
        // Any other type goes as its QVariant text.
        bindBytes(bind, buffer, MYSQL_TYPE_STRING, value.toString().toUtf8());
        return;
    }
    // An invalid date or time inside the value: NULL.
    buffer.isNull = 1;
    bind.buffer_type = MYSQL_TYPE_NULL;
}

} // namespace

// Both vectors are sized once in the constructor and never resized, so the pointers the binds hold
// into the buffers stay valid.
struct MariaDbParamBinding::Private {
    std::vector<MariaDbBindBuffer> buffers;
    std::vector<MYSQL_BIND> binds;
};

MariaDbParamBinding::MariaDbParamBinding(const SqlParams &params, const std::vector<int> &markerParams)
    : d(std::make_unique<Private>())
{
    d->buffers.resize(markerParams.size());
    d->binds.resize(markerParams.size());
    for (size_t marker = 0; marker < markerParams.size(); ++marker) {
        // markerParams maps each marker to a parameter index; the same index may appear for
        // several markers, and each marker gets its own buffer.
        const int index = markerParams[marker];
        // An index outside the list raises DbError naming the marker, counted from 1.
        if (index < 0 || index >= params.count())
            throw DbError(QCoreApplication::translate("MariaDbParamBinding",
                                                      "Für die Parameterstelle Nr. %1 gibt es keinen Parameter.")
                              .arg(marker + 1));
        // The bind is zeroed first, so fields bindValue leaves unset, such as is_unsigned and
        // length, start cleared.
        d->binds[marker] = MYSQL_BIND{};
        bindValue(d->binds[marker], d->buffers[marker], params[index]);
    }
}

MariaDbParamBinding::~MariaDbParamBinding() = default;

st_mysql_bind *MariaDbParamBinding::binds()
{
    // With no markers the library gets nullptr rather than a pointer into an empty vector.
    return d->binds.empty() ? nullptr : d->binds.data();
}
