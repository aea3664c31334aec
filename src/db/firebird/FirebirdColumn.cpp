/*
 * Maps a variable described by the server to the program's field description. The base SQL type
 * picks the field type; the scale and sub type decide between integer, float and decimal. The
 * metadata supplies character widths, codecs and the declared decimal precision. Column names are
 * cut to 31 bytes and decoded with the name codec.
 */
#include "db/firebird/FirebirdColumn.h"

namespace {

// Firebird's charset id of a text OCTETS column.
constexpr int OctetsCharsetId = 1;

// The most digits each integer storage holds.
int storagePrecision(short sqlType)
{
    // Used when the catalog gives no declared precision; the default case covers SQL_INT64.
    switch (sqlType) {
    case SQL_SHORT:
        return 4;
    case SQL_LONG:
        return 9;
    case SQL_DOUBLE:
        return 15;
    default:
        return 18;
    }
}

QByteArray nameBytes(const char *name, short length)
{
    // Bounds the reported length to 0..31, so a negative or oversized length cannot read past the
    // 32-byte name fields.
    return QByteArray(name, qBound(0, int(length), 31));
}

} // namespace

FirebirdColumn FirebirdColumn::describe(const XSQLVAR &var, FirebirdMetadata &metadata, isc_tr_handle *transaction,
                                        const FirebirdTextCodec &nameCodec)
{
    FirebirdColumn column;
    column.sqlType = short(var.sqltype & ~1);
    column.desc.name = nameCodec.decode(nameBytes(var.aliasname, var.aliasname_length));
    column.desc.nullable = (var.sqltype & 1) != 0;

    // NUMERIC and DECIMAL: a scale, or sub type 1/2 for a declared scale of 0.
    const auto scaledDecimal = [&](short sqlType) {
        column.desc.type = ftBCD;
        // sqlscale is negative for scaled values: -2 gives 2 decimals and a scale of 2.
        column.decimals = -var.sqlscale;
        column.desc.scale = column.decimals;
        const auto declared = metadata.declaredPrecision(nameBytes(var.relname, var.relname_length),
                                                         nameBytes(var.sqlname, var.sqlname_length), transaction);
        column.desc.precision = declared.value_or(storagePrecision(sqlType));
        // The precision never falls below the scale: a looked-up precision of 1 with a scale of 2
        // becomes 2.
        if (column.desc.precision < column.desc.scale)
            column.desc.precision = column.desc.scale;
    };

    switch (column.sqlType) {
    case SQL_TEXT:
    case SQL_VARYING: {
        // The low byte of the sub type is the character set id.
        const int charsetId = var.sqlsubtype & 0xFF;
        if (charsetId == OctetsCharsetId) {
            column.desc.type = column.sqlType == SQL_TEXT ? ftBytes : ftVarBytes;
            column.desc.size = var.sqllen;
            column.characters = var.sqllen;
        } else {
            column.desc.type = ftString;
            // sqllen counts bytes, so it is divided by the character set's widest character. For
            // example, 40 bytes at 4 bytes per character give 10 characters, which also becomes
            // the field size.
            column.characters = var.sqllen / metadata.bytesPerCharacter(charsetId, transaction);
            column.desc.size = column.characters;
            column.codec = metadata.codec(charsetId, transaction);
        }
        break;
    }
    case SQL_SHORT:
    case SQL_LONG:
    case SQL_INT64:
        // An INTEGER with sqlscale -2 and no declared precision becomes a BCD field with precision
        // 9 and scale 2.
        if (var.sqlscale < 0 || var.sqlsubtype == 1 || var.sqlsubtype == 2)
            scaledDecimal(column.sqlType);
        else
            column.desc.type = column.sqlType == SQL_SHORT ? ftSmallint
                               : column.sqlType == SQL_LONG ? ftInteger
                                                            : ftLargeint;
        break;
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        // A dialect 1 database stores NUMERIC(15,2) as a double with a scale.
        if (var.sqlscale < 0)
            scaledDecimal(SQL_DOUBLE);
        else
            column.desc.type = ftFloat;
        break;
    case SQL_TYPE_DATE:
        column.desc.type = ftDate;
        break;
    case SQL_TYPE_TIME:
        column.desc.type = ftTime;
        break;
    case SQL_TIMESTAMP:
        column.desc.type = ftTimeStamp;
        break;
    case SQL_BLOB:
        if (var.sqlsubtype == 1) {
            column.desc.type = ftMemo;
            // A text blob carries its character set in the scale.
            column.codec = metadata.codec(var.sqlscale & 0xFF, transaction);
        } else {
            column.desc.type = ftBlob;
        }
        break;
    case SQL_BOOLEAN:
        column.desc.type = ftBoolean;
        break;
    default:
        // SQL_NULL, arrays and types of newer servers.
        column.desc.type = ftUnknown;
        break;
    }
    return column;
}
