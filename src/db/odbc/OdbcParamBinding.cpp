/*
 * Turns each parameter value into the ODBC C type, SQL type, size, scale and buffer that
 * SQLBindParameter needs. It also keeps those buffers alive while the driver points at them. The
 * constructor walks the marker list, takes the parameter each marker names, and fills one Slot per
 * marker through setValue. setValue dispatches on the QVariant's runtime type and falls back to
 * setNull, setText or setDecimal. bind() then hands each slot's fields to the driver in marker
 * order, and first asks the driver for the type of a NULL whose type is unknown. The slot vector
 * is sized only in the constructor, so the addresses handed to the driver stay fixed until
 * unbind() resets the handle's parameters.
 */
#include "db/odbc/OdbcParamBinding.h"

#include "db/DbError.h"
#include "db/odbc/OdbcApi.h"
#include "db/odbc/OdbcDiagnostics.h"
#include "db/odbc/OdbcStatementHandle.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QRegularExpression>
#include <algorithm>
#include <limits>

namespace {

// Longer values go as the long types, which every driver accepts at any
// length (SQL Server's plain types end at 4000 characters and 8000 bytes).
constexpr qsizetype MaxShortText = 4000;
constexpr qsizetype MaxShortBytes = 8000;

// Only a plain decimal number goes to the server as a decimal; any other
// text stays text, so the server's own conversion and error apply.
bool looksLikeDecimal(const QString &text)
{
    // Compiled once and shared by every call. It accepts " 12.5 ", "-.5", "+7." and "42". It
    // rejects "1e5", "1,5", "." and an empty string, since at least one digit must stand before or
    // after the point.
    static const QRegularExpression pattern(QStringLiteral("^\\s*[+-]?(\\d+\\.?\\d*|\\.\\d+)\\s*$"));
    return pattern.match(text).hasMatch();
}

} // namespace

// One marker's binding: the types and sizes for SQLBindParameter, plus storage for every C type it
// can use. buffer() picks the storage that cType names. indicator holds the byte length of text
// and binaries, SQL_NULL_DATA for NULL, or 0 for fixed-size values.
struct OdbcParamBinding::Slot {
    SQLSMALLINT cType = SQL_C_WCHAR;
    SQLSMALLINT sqlType = SQL_WVARCHAR;
    // Each setter leaves this at 1 or more, including for empty texts and binaries.
    SQLULEN columnSize = 1;
    SQLSMALLINT decimalDigits = 0;
    SQLLEN indicator = 0;
    bool describeWhenNull = false; // a NULL of unknown type: ask the driver

    // The value's storage; `bytes` holds text, digits and binaries.
    SQLINTEGER integer = 0;
    SQLBIGINT bigInteger = 0;
    SQLDOUBLE floating = 0;
    unsigned char bit = 0;
    SQL_DATE_STRUCT date{};
    SQL_TIME_STRUCT time{};
    SQL_TIMESTAMP_STRUCT timestamp{};
    QByteArray bytes;

    void *buffer();
    SQLLEN bufferLength() const;

    void setNull(TFieldType type);
    void setText(const QString &text, TFieldType type);
    void setDecimal(const QString &text);
    void setValue(const TParam &param);
};

// Only the variable-length C types report a length, the size of bytes. ODBC takes the size of
// fixed-size C types from the type itself, so 0 goes there.
SQLLEN OdbcParamBinding::Slot::bufferLength() const
{
    switch (cType) {
    case SQL_C_WCHAR:
    case SQL_C_CHAR:
    case SQL_C_BINARY:
        return SQLLEN(bytes.size());
    default:
        return 0;
    }
}

// Returns the member that matches cType, so cType must be final before bind() asks. Text, decimal
// digits and binaries all live in bytes.
void *OdbcParamBinding::Slot::buffer()
{
    switch (cType) {
    case SQL_C_SLONG:
        return &integer;
    case SQL_C_SBIGINT:
        return &bigInteger;
    case SQL_C_DOUBLE:
        return &floating;
    case SQL_C_BIT:
        return &bit;
    case SQL_C_TYPE_DATE:
        return &date;
    case SQL_C_TYPE_TIME:
        return &time;
    case SQL_C_TYPE_TIMESTAMP:
        return &timestamp;
    default:
        // A pointer also for an empty value, which is not NULL.
        return bytes.isEmpty() ? static_cast<void *>(&bigInteger) : static_cast<void *>(bytes.data());
    }
}

// A NULL carries no value, so the declared field type alone picks the types. For example,
// ftLargeint gives SQL_C_SBIGINT with SQL_BIGINT and size 19, and any decimal field gives
// SQL_DECIMAL of precision 18 and scale 0.
void OdbcParamBinding::Slot::setNull(TFieldType type)
{
    // With SQL_NULL_DATA the driver reads no value from the buffer; only the types and sizes set
    // below matter.
    indicator = SQL_NULL_DATA;
    columnSize = 1;
    decimalDigits = 0;
    if (IsByteString(type) || IsBinaryLargeObject(type)) {
        cType = SQL_C_BINARY;
        sqlType = IsByteString(type) ? SQL_VARBINARY : SQL_LONGVARBINARY;
        return;
    }
    if (IsTextLargeObject(type)) {
        cType = SQL_C_WCHAR;
        sqlType = SQL_WLONGVARCHAR;
        return;
    }
    if (IsDecimal(type)) {
        cType = SQL_C_CHAR;
        sqlType = SQL_DECIMAL;
        columnSize = 18;
        return;
    }
    switch (type) {
    case ftSmallint:
    case ftWord:
    case ftInteger:
    case ftAutoInc:
        cType = SQL_C_SLONG;
        sqlType = SQL_INTEGER;
        columnSize = 10;
        break;
    case ftLargeint:
        cType = SQL_C_SBIGINT;
        sqlType = SQL_BIGINT;
        columnSize = 19;
        break;
    case ftBoolean:
        cType = SQL_C_BIT;
        sqlType = SQL_BIT;
        break;
    case ftFloat:
        cType = SQL_C_DOUBLE;
        sqlType = SQL_DOUBLE;
        columnSize = 15;
        break;
    case ftDate:
        cType = SQL_C_TYPE_DATE;
        sqlType = SQL_TYPE_DATE;
        columnSize = 10;
        break;
    case ftTime:
        cType = SQL_C_TYPE_TIME;
        sqlType = SQL_TYPE_TIME;
        columnSize = 8;
        break;
    case ftDateTime:
    case ftTimeStamp:
        cType = SQL_C_TYPE_TIMESTAMP;
        sqlType = SQL_TYPE_TIMESTAMP;
        columnSize = 23;
        decimalDigits = 3;
        break;
    // bind() replaces these types with what the driver describes for the marker, when that
    // description succeeds.
    case ftUnknown:
        cType = SQL_C_WCHAR;
        sqlType = SQL_WVARCHAR;
        describeWhenNull = true;
        break;
    // Every other field type, plain strings included, binds as a wide-character NULL.
    default:
        cType = SQL_C_WCHAR;
        sqlType = SQL_WVARCHAR;
        break;
    }
}

// Stores the UTF-16 code units without a terminator, so the indicator carries the byte length.
// "abc" gives 6 bytes, indicator 6 and column size 3, counted in code units. An empty text keeps
// column size 1 and indicator 0, which is an empty value rather than NULL.
void OdbcParamBinding::Slot::setText(const QString &text, TFieldType type)
{
    cType = SQL_C_WCHAR;
    bytes = QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * qsizetype(sizeof(char16_t)));
    indicator = SQLLEN(bytes.size());
    sqlType = IsTextLargeObject(type) || text.size() > MaxShortText ? SQL_WLONGVARCHAR : SQL_WVARCHAR;
    columnSize = SQLULEN(std::max<qsizetype>(text.size(), 1));
}

// Precision counts the integer digits without sign and leading zeros, plus the fraction digits;
// scale counts the fraction digits alone. For " -0012.340 " the integer part "0012" has 2
// significant digits and the fraction "340" gives scale 3, so precision is 5. The text "-0012.340"
// is sent as it stands.
void OdbcParamBinding::Slot::setDecimal(const QString &text)
{
    QString digits = text.trimmed();
    // A leading plus is dropped from the sent text; a minus stays in bytes but is removed from the
    // digit count below.
    if (digits.startsWith(QLatin1Char('+')))
        digits.remove(0, 1);
    const qsizetype point = digits.indexOf(QLatin1Char('.'));
    const QString integerPart = (point < 0 ? digits : digits.left(point)).remove(QLatin1Char('-'));
    const QString fractionPart = point < 0 ? QString() : digits.mid(point + 1);
    qsizetype significant = integerPart.size();
    for (const QChar c : integerPart) {
        // Leading zeros do not count, but the last integer digit always does: "0.5" gets precision
        // 2 and "000" precision 1.
        if (c != QLatin1Char('0') || significant == 1)
            break;
        --significant;
    }
    cType = SQL_C_CHAR;
    sqlType = SQL_DECIMAL;
    // The text here holds only ASCII digits, an optional minus and a point, so Latin-1 keeps every
    // character.
    bytes = digits.toLatin1();
    indicator = SQLLEN(bytes.size());
    // Capped at the largest SQLSMALLINT, so a very long fraction cannot wrap to a negative scale.
    decimalDigits = SQLSMALLINT(std::min<qsizetype>(fractionPart.size(), std::numeric_limits<SQLSMALLINT>::max()));
    columnSize = SQLULEN(std::max<qsizetype>(significant + fractionPart.size(), 1));
}

// Dispatches on the value's runtime type, not on the declared field type. The field type only
// picks between short and long SQL types, decides whether text goes as a decimal, and gives the
// type of a NULL. Each slot is filled once from a fresh Slot, so cases that set no size, such as
// Bool, keep column size 1 and scale 0.
void OdbcParamBinding::Slot::setValue(const TParam &param)
{
    const QVariant &value = param.value;
    if (!value.isValid()) {
        setNull(param.type);
        return;
    }
    // Every non-null value starts with indicator 0; the variable-length cases then overwrite it
    // with their byte count.
    indicator = 0;
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        cType = SQL_C_BIT;
        sqlType = SQL_BIT;
        bit = value.toBool() ? 1 : 0;
        return;
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::SChar:
    case QMetaType::Char:
    case QMetaType::UChar:
        cType = SQL_C_SLONG;
        sqlType = SQL_INTEGER;
        columnSize = 10;
        integer = SQLINTEGER(value.toInt());
        return;
    case QMetaType::Long:
    case QMetaType::LongLong:
    // UInt goes with the 64-bit types because values above 2147483647 do not fit SQLINTEGER.
    case QMetaType::UInt:
        cType = SQL_C_SBIGINT;
        sqlType = SQL_BIGINT;
        columnSize = 19;
        bigInteger = SQLBIGINT(value.toLongLong());
        return;
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        const qulonglong number = value.toULongLong();
        // SQL_BIGINT is signed, so a larger value, for example 18446744073709551615, goes as
        // decimal text with precision 20 and scale 0.
        if (number > qulonglong(std::numeric_limits<qint64>::max())) {
            setDecimal(QString::number(number));
            return;
        }
        cType = SQL_C_SBIGINT;
        sqlType = SQL_BIGINT;
        columnSize = 19;
        bigInteger = SQLBIGINT(number);
        return;
    }
    case QMetaType::Double:
    case QMetaType::Float:
        cType = SQL_C_DOUBLE;
        sqlType = SQL_DOUBLE;
        columnSize = 15;
        floating = value.toDouble();
        return;
    case QMetaType::QByteArray:
        cType = SQL_C_BINARY;
        bytes = value.toByteArray();
        indicator = SQLLEN(bytes.size());
        // A byte array becomes a long binary beyond 8000 bytes, or for ftBlob and ftOraBlob fields
        // at any length. Exactly 8000 bytes stays VARBINARY.
        sqlType = bytes.size() > MaxShortBytes || param.type == ftBlob || param.type == ftOraBlob ? SQL_LONGVARBINARY
                                                                                                  : SQL_VARBINARY;
        columnSize = SQLULEN(std::max<qsizetype>(bytes.size(), 1));
        return;
    case QMetaType::QDate: {
        const QDate day = value.toDate();
        // An invalid date leaves the switch and ends as a NULL of the field type below, as do an
        // invalid time and date-time.
        if (!day.isValid())
            break;
        cType = SQL_C_TYPE_DATE;
        sqlType = SQL_TYPE_DATE;
        columnSize = 10;
        date = {SQLSMALLINT(day.year()), SQLUSMALLINT(day.month()), SQLUSMALLINT(day.day())};
        return;
    }
    case QMetaType::QTime: {
        const QTime clock = value.toTime();
        if (!clock.isValid())
            break;
        // 13:05:09.250, for example, goes as the 12-byte text "13:05:09.250"; a whole second goes
        // as a time structure.
        if (clock.msec() != 0) {
            cType = SQL_C_CHAR;
            sqlType = SQL_VARCHAR;
            bytes = clock.toString(QStringLiteral("HH:mm:ss.zzz")).toLatin1();
            indicator = SQLLEN(bytes.size());
            columnSize = SQLULEN(bytes.size());
            return;
        }
        cType = SQL_C_TYPE_TIME;
        sqlType = SQL_TYPE_TIME;
        columnSize = 8;
        time = {SQLUSMALLINT(clock.hour()), SQLUSMALLINT(clock.minute()), SQLUSMALLINT(clock.second())};
        return;
    }
    case QMetaType::QDateTime: {
        const QDateTime moment = value.toDateTime();
        if (!moment.isValid())
            break;
        // The wall clock as it is given, without a time zone conversion.
        const QDate day = moment.date();
        const QTime clock = moment.time();
        cType = SQL_C_TYPE_TIMESTAMP;
        sqlType = SQL_TYPE_TIMESTAMP;
        columnSize = 23;
        decimalDigits = 3;
        // The fraction field counts nanoseconds, so 250 milliseconds become 250000000.
        timestamp = {SQLSMALLINT(day.year()), SQLUSMALLINT(day.month()), SQLUSMALLINT(day.day()),
                     SQLUSMALLINT(clock.hour()), SQLUSMALLINT(clock.minute()), SQLUSMALLINT(clock.second()),
                     SQLUINTEGER(clock.msec()) * 1000000u};
        return;
    }
    case QMetaType::QString: {
        const QString text = value.toString();
        if (IsDecimal(param.type) && looksLikeDecimal(text))
            setDecimal(text);
        else
            setText(text, param.type);
        return;
    }
    default:
        // Any other type goes as its toString() text. A type QVariant cannot convert yields an
        // empty text, which binds as an empty value, not NULL.
        setText(value.toString(), param.type);
        return;
    }
    // An invalid date or time inside the value: NULL.
    setNull(param.type);
}

// Marker i takes the parameter at markerParams[i], so one parameter may feed several markers. An
// index outside the list throws, naming the marker counted from 1, before anything is bound.
OdbcParamBinding::OdbcParamBinding(const SqlParams &params, const std::vector<int> &markerParams)
{
    // Sized once here and never grown later, so each slot's address stays put for bind().
    m_slots.resize(markerParams.size());
    for (size_t marker = 0; marker < markerParams.size(); ++marker) {
        const int index = markerParams[marker];
        if (index < 0 || index >= params.count())
            throw DbError(QCoreApplication::translate("OdbcParamBinding",
                                                      "Für die Parameterstelle Nr. %1 gibt es keinen Parameter.")
                              .arg(marker + 1));
        m_slots[marker].setValue(params[index]);
    }
}

OdbcParamBinding::~OdbcParamBinding() = default;

// Passes the address of each slot's buffer and indicator, so this object must outlive the
// execution. A failing bind throws the handle's error and leaves the earlier markers bound.
void OdbcParamBinding::bind(const OdbcStatementHandle &statement)
{
    const OdbcApi &api = statement.api();
    SQLHSTMT handle = statement.get();
    for (size_t marker = 0; marker < m_slots.size(); ++marker) {
        Slot &slot = m_slots[marker];
        // ODBC numbers parameter markers from 1.
        const auto number = SQLUSMALLINT(marker + 1);
        if (slot.describeWhenNull) {
            // A NULL without a type takes the type the server expects there,
            // since some servers refuse to convert a text NULL (into binaries).
            SQLSMALLINT sqlType = 0;
            SQLULEN size = 0;
            SQLSMALLINT digits = 0;
            SQLSMALLINT nullable = 0;
            // When the description fails, the slot keeps its wide-character NULL type.
            if (OdbcDiagnostics::succeeded(api.describeParam(handle, number, &sqlType, &size, &digits, &nullable))) {
                slot.sqlType = sqlType;
                // A reported size of 0 is raised to 1.
                slot.columnSize = std::max<SQLULEN>(size, 1);
                slot.decimalDigits = digits;
                // Only a binary SQL type changes the C type; every other described type keeps
                // SQL_C_WCHAR.
                if (sqlType == SQL_BINARY || sqlType == SQL_VARBINARY || sqlType == SQL_LONGVARBINARY)
                    slot.cType = SQL_C_BINARY;
            }
        }
        statement.check(api.bindParameter(handle, number, SQL_PARAM_INPUT, slot.cType, slot.sqlType, slot.columnSize,
                                          slot.decimalDigits, slot.buffer(), slot.bufferLength(), &slot.indicator));
    }
}

// Static, so it can reset a handle whatever was bound on it. After release(), get() throws, and
// the catch keeps the function noexcept.
void OdbcParamBinding::unbind(const OdbcStatementHandle &statement) noexcept
{
    try {
        statement.api().freeStmt(statement.get(), SQL_RESET_PARAMS);
    } catch (...) {
        // The handle is gone with its session: nothing is bound any more.
    }
}
