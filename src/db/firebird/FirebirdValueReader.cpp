/*
 * Reads one fetched column from its XSQLVAR buffer by SQL type and shapes the result by the
 * column's field type. Strings are decoded with the column's codec, integers become decimal text
 * or integers, and blobs are fetched in full through the reader's database and transaction
 * handles. A set NULL indicator yields an empty QVariant before any data byte is read.
 */
#include "db/firebird/FirebirdValueReader.h"

#include "db/firebird/FirebirdBlob.h"
#include "db/firebird/FirebirdDateTime.h"
#include "db/firebird/FirebirdDecimal.h"

#include <cstring>

namespace {

// memcpy reads the value from the raw buffer without depending on its alignment or on a pointer of
// another type.
template <typename T>
T load(const char *data)
{
    T value;
    std::memcpy(&value, data, sizeof value);
    return value;
}

// A CHAR column of a multi-byte character set arrives padded to its full
// byte length; the stored value has the declared number of characters.
QString cutPadding(QString text, int characters)
{
    // A surrogate pair counts as one code point, via its low half. A UTF8 CHAR(3) holding "ab"
    // decodes with more spaces than the column holds, and chopping stops at "ab ", three code
    // points.
    qsizetype codePoints = text.size();
    for (const QChar c : std::as_const(text)) {
        if (c.isLowSurrogate())
            --codePoints;
    }
    while (codePoints > characters && text.endsWith(QLatin1Char(' '))) {
        text.chop(1);
        --codePoints;
    }
    return text;
}

QVariant integerValue(qint64 value, const FirebirdColumn &column)
{
    // A BCD column holds the scaled integer, and toText turns it into exact text using
    // column.decimals. Other integers become qlonglong for ftLargeint and int otherwise.
    if (column.desc.type == ftBCD)
        return FirebirdDecimal::toText(value, column.decimals);
    if (column.desc.type == ftLargeint)
        return QVariant(qlonglong(value));
    return QVariant(int(value));
}

} // namespace

QVariant FirebirdValueReader::read(const XSQLVAR &var, const FirebirdColumn &column) const
{
    // Bit 0 of sqltype marks a nullable column; only then is sqlind read.
    if ((var.sqltype & 1) && *var.sqlind < 0)
        return {};
    const char *data = var.sqldata;

    switch (column.sqlType) {
    case SQL_TEXT:
    case SQL_VARYING: {
        QByteArrayView bytes(data, var.sqllen);
        // A VARYING value starts with its byte length as an unsigned short, followed by the bytes;
        // sqllen is only the buffer's capacity.
        if (column.sqlType == SQL_VARYING)
            bytes = QByteArrayView(data + sizeof(unsigned short), load<unsigned short>(data));
        // Fields that are not strings get the raw bytes, without decoding.
        if (column.desc.type != ftString)
            return QByteArray(bytes.data(), bytes.size());
        QString text = column.codec.decode(bytes);
        if (column.sqlType == SQL_TEXT)
            text = cutPadding(std::move(text), column.characters);
        return text;
    }
    case SQL_SHORT:
        return integerValue(load<qint16>(data), column);
    case SQL_LONG:
        return integerValue(load<qint32>(data), column);
    case SQL_INT64:
        return integerValue(load<qint64>(data), column);
    case SQL_FLOAT:
        return double(load<float>(data));
    case SQL_DOUBLE:
    case SQL_D_FLOAT: {
        const double value = load<double>(data);
        // A double in a decimal column is formatted with its scale, e.g. 2 decimals turn 1.5 into
        // "1.50".
        if (column.desc.type == ftBCD)
            return QString::number(value, 'f', column.decimals);
        return value;
    }
    case SQL_TYPE_DATE:
        return FirebirdDateTime::toDate(load<ISC_DATE>(data));
    case SQL_TYPE_TIME:
        return FirebirdDateTime::toTime(load<ISC_TIME>(data));
    case SQL_TIMESTAMP:
        return FirebirdDateTime::toDateTime(load<ISC_TIMESTAMP>(data));
    case SQL_BLOB: {
        const QByteArray bytes = FirebirdBlob::read(m_api, m_database, m_transaction, load<ISC_QUAD>(data));
        if (column.desc.type == ftMemo)
            return column.codec.decode(bytes);
        return bytes;
    }
    case SQL_BOOLEAN:
        return load<FB_BOOLEAN>(data) != FB_FALSE;
    default:
        return {};
    }
}
