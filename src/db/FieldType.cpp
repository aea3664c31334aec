/*
 * Sorts TFieldType values into families and names them. SimplifiedFieldType folds the numeric
 * types into ftFloat or ftInteger, and the Is* predicates group decimals, byte strings and large
 * objects. FieldTypeName spells each enumerator for messages.
 */
#include "db/FieldType.h"

TFieldType SimplifiedFieldType(TFieldType type, int precision)
{
    switch (type) {
    // ftCurrency is not folded here and comes back unchanged through the default label.
    case ftFloat:
    case ftFMTBcd:
        return ftFloat;
    // Precision 10 (NUMERIC(10,2), say) gives ftInteger and precision 11 gives ftFloat; a
    // precision of 0 also ends up as ftInteger.
    case ftBCD:
        // Small fixed decimals count as integers whatever their scale.
        return precision <= 10 ? ftInteger : ftFloat;
    default:
        return type;
    }
}

bool IsDecimal(TFieldType type)
{
    // This is the same set of three types as the private isDecimalType in DbValue.cpp, which does
    // not call this function.
    return type == ftBCD || type == ftFMTBcd || type == ftCurrency;
}

bool IsByteString(TFieldType type)
{
    return type == ftBytes || type == ftVarBytes;
}

bool IsBinaryLargeObject(TFieldType type)
{
    // These six types plus the three of IsTextLargeObject are every type that IsLargeObject
    // accepts.
    switch (type) {
    case ftBlob:
    case ftOraBlob:
    case ftGraphic:
    case ftTypedBinary:
    case ftParadoxOle:
    case ftDBaseOle:
        return true;
    default:
        return false;
    }
}

bool IsTextLargeObject(TFieldType type)
{
    return type == ftMemo || type == ftFmtMemo || type == ftOraClob;
}

bool IsLargeObject(TFieldType type)
{
    return IsBinaryLargeObject(type) || IsTextLargeObject(type);
}

QString FieldTypeName(TFieldType type)
{
    // With no default label, a value outside the listed enumerators falls through to the return
    // after the switch; TFieldType(99) gives "ftUnknown(99)".
    switch (type) {
    case ftUnknown: return QStringLiteral("ftUnknown");
    case ftString: return QStringLiteral("ftString");
    case ftSmallint: return QStringLiteral("ftSmallint");
    case ftInteger: return QStringLiteral("ftInteger");
    case ftWord: return QStringLiteral("ftWord");
    case ftBoolean: return QStringLiteral("ftBoolean");
    case ftFloat: return QStringLiteral("ftFloat");
    case ftCurrency: return QStringLiteral("ftCurrency");
    case ftBCD: return QStringLiteral("ftBCD");
    case ftDate: return QStringLiteral("ftDate");
    case ftTime: return QStringLiteral("ftTime");
    case ftDateTime: return QStringLiteral("ftDateTime");
    case ftBytes: return QStringLiteral("ftBytes");
    case ftVarBytes: return QStringLiteral("ftVarBytes");
    case ftAutoInc: return QStringLiteral("ftAutoInc");
    case ftBlob: return QStringLiteral("ftBlob");
    case ftMemo: return QStringLiteral("ftMemo");
    case ftGraphic: return QStringLiteral("ftGraphic");
    case ftFmtMemo: return QStringLiteral("ftFmtMemo");
    case ftParadoxOle: return QStringLiteral("ftParadoxOle");
    case ftDBaseOle: return QStringLiteral("ftDBaseOle");
    case ftTypedBinary: return QStringLiteral("ftTypedBinary");
    case ftFixedChar: return QStringLiteral("ftFixedChar");
    case ftWideString: return QStringLiteral("ftWideString");
    case ftLargeint: return QStringLiteral("ftLargeint");
    case ftOraBlob: return QStringLiteral("ftOraBlob");
    case ftOraClob: return QStringLiteral("ftOraClob");
    case ftTimeStamp: return QStringLiteral("ftTimeStamp");
    case ftFMTBcd: return QStringLiteral("ftFMTBcd");
    }
    // A value outside the enumeration (read from somewhere untrusted).
    return QStringLiteral("ftUnknown(%1)").arg(int(type));
}
