#pragma once

#include <QString>

// The data type of a result field or parameter as the driver layer reports
// it. Backends map their native column descriptions onto these.
enum TFieldType {
    ftUnknown,
    ftString,      // character string (CHAR/VARCHAR); size = declared length in characters
    ftSmallint,    // 16-bit integer
    ftInteger,     // 32-bit integer
    ftWord,        // unsigned 16-bit integer
    ftBoolean,
    ftFloat,       // floating point (double)
    ftCurrency,
    ftBCD,         // fixed decimal with precision <= 18 (exact)
    ftDate,
    ftTime,
    ftDateTime,
    ftBytes,       // fixed-length bytes
    ftVarBytes,    // variable-length bytes
    ftAutoInc,     // auto-increment integer
    ftBlob,        // binary large object
    ftMemo,        // text large object
    ftGraphic,
    ftFmtMemo,
    ftParadoxOle,
    ftDBaseOle,
    ftTypedBinary,
    ftFixedChar,   // fixed-character type reported apart from the string type
    ftWideString,
    ftLargeint,    // 64-bit integer
    ftOraBlob,     // Oracle binary large object
    ftOraClob,     // Oracle character large object
    ftTimeStamp,
    ftFMTBcd,      // high-precision decimal (exact, any precision)
};

// The simplification the overview and the import use: floating point and
// high-precision decimal -> ftFloat; a fixed decimal of precision <= 10 ->
// ftInteger, otherwise ftFloat; every other type unchanged.
TFieldType SimplifiedFieldType(TFieldType type, int precision);

// The families of types the backends bind and read alike.
// ftBCD, ftFMTBcd, ftCurrency: exact decimals, carried as decimal text.
bool IsDecimal(TFieldType type);
// ftBytes, ftVarBytes: bytes of a declared length.
bool IsByteString(TFieldType type);
// ftBlob, ftOraBlob, ftGraphic, ftTypedBinary, ftParadoxOle, ftDBaseOle:
// binary large objects.
bool IsBinaryLargeObject(TFieldType type);
// ftMemo, ftFmtMemo, ftOraClob: character large objects.
bool IsTextLargeObject(TFieldType type);
// A binary or character large object.
bool IsLargeObject(TFieldType type);

// The name of a type for messages and tests ("ftString", ...).
QString FieldTypeName(TFieldType type);
