/*
 * Builds the console's field list for a table. Load quotes the catalogue name for the connection's
 * server and picks the database kind. It then opens the statement from ProbeStatement, which asks
 * for at most one row, and hands the probe's field descriptions to Rows. Rows names each type
 * through TypeName. ProbeStatement, TypeName and Rows only work on their arguments; Load is the
 * one step that runs a statement on the connection.
 */
#include "console/FieldList.h"

#include "common/TextUtils.h"
#include "console/IdentifierQuoting.h"
#include "db/ConnectionSetup.h"
#include "db/Driver.h"
#include "db/SqlConnection.h"
#include "db/SqlQuery.h"

QString FieldList::ProbeStatement(DatabaseKind kind, const QString &table)
{
    const QString crlf = QStringLiteral("\r\n");
    // The switch works on what ResolveDatabaseKind returns; every kind other than SQL Server,
    // Oracle and MySQL gets the plain select with no row limit. Example: Oracle and "KUNDEN" give
    // "Select\r\n * from KUNDEN\r\nwhere rownum = 1".
    switch (ResolveDatabaseKind(kind)) {
    case dkMSSQL:
        return QStringLiteral("Select top 1") + crlf + QStringLiteral(" * from ") + table;
    case dkOracle:
        return QStringLiteral("Select") + crlf + QStringLiteral(" * from ") + table + crlf
            + QStringLiteral("where rownum = 1");
    case dkMySQL:
        // The MariaDB client reads a result to its end when it is closed:
        // the server sends one row only.
        return QStringLiteral("Select") + crlf + QStringLiteral(" * from ") + table + crlf + QStringLiteral("limit 1");
    default:
        return QStringLiteral("Select") + crlf + QStringLiteral(" * from ") + table;
    }
}

QString FieldList::TypeName(TFieldType type, int precision)
{
    switch (type) {
    case ftString: return QStringLiteral("String");
    case ftSmallint: return QStringLiteral("SmallInt");
    case ftInteger: return QStringLiteral("Integer");
    case ftWord: return QStringLiteral("Word");
    case ftBoolean: return QStringLiteral("Boolean");
    case ftFloat:
    case ftFMTBcd: return QStringLiteral("Float");
    // Example: a BCD field of precision 10 is listed as "Integer", one of precision 12 as "Float".
    case ftBCD: return precision <= 10 ? QStringLiteral("Integer") : QStringLiteral("Float");
    case ftCurrency: return QStringLiteral("Currency");
    case ftDate: return QStringLiteral("Date");
    case ftTime: return QStringLiteral("Time");
    case ftDateTime:
    case ftTimeStamp: return QStringLiteral("DateTime");
    case ftBytes: return QStringLiteral("Bytes");
    case ftVarBytes: return QStringLiteral("VarBytes");
    case ftAutoInc: return QStringLiteral("AutoInc");
    case ftBlob: return QStringLiteral("BLOB");
    case ftMemo: return QStringLiteral("Memo");
    case ftGraphic: return QStringLiteral("Graphic");
    // The list has always spelt it this way.
    case ftFmtMemo: return QStringLiteral("FmtMeno");
    case ftParadoxOle: return QStringLiteral("ParadoxOLE");
    case ftDBaseOle: return QStringLiteral("dBASEOLE");
    case ftTypedBinary: return QStringLiteral("TypedBinary");
    case ftOraBlob: return QStringLiteral("Blob");
    case ftOraClob: return QStringLiteral("Clob");
    // These types, like any type the switch does not name, end as "Unbekannt".
    case ftUnknown:
    case ftFixedChar:
    case ftWideString:
    case ftLargeint:
        break;
    }
    return QStringLiteral("Unbekannt");
}

QList<ListedField> FieldList::Rows(const std::vector<TFieldDesc> &fields)
{
    QList<ListedField> rows;
    // The extra slot holds the leading "*" row.
    rows.reserve(qsizetype(fields.size()) + 1);
    rows.append({0, QStringLiteral("*"), QStringLiteral("*")});
    // Field rows are numbered from 1 by the pre-increment below, so a row's number is its field's
    // position.
    int number = 0;
    for (const TFieldDesc &field : fields) {
        const QString name = CapitalizeName(field.name);
        QString text = name + u' ' + TypeName(field.type, field.precision);
        // Floating-point and decimal fields report no size here.
        const bool sized = field.size != 0 && field.type != ftFloat && !IsDecimal(field.type);
        if (sized)
            text += QStringLiteral(" (") + QString::number(field.size) + u')';
        rows.append({++number, text, name});
    }
    return rows;
}

QList<ListedField> FieldList::Load(SqlConnection &connection, const QString &catalogueName)
{
    const IdentifierQuoting quoting = IdentifierQuoting::forConnection(connection);
    const QString table = quoting.quote(catalogueName);
    // The kind detection counts MySQL as Interbase; its backend tells it apart.
    const DatabaseKind kind
        = quoting.style() == IdentifierQuoting::Backticks ? dkMySQL : DetectDatabaseKind(connection);
    SqlQuery probe(connection);
    // A table name never holds parameters; a ":" in a quoted name stays as it is.
    probe.setParamCheck(false);
    probe.setSql(ProbeStatement(kind, table));
    probe.open();
    // The fields are read while the probe is still open, before close.
    const QList<ListedField> rows = Rows(probe.fields());
    probe.close();
    return rows;
}
