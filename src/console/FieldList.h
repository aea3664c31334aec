#pragma once

#include "db/DatabaseKind.h"
#include "db/Driver.h"

#include <QList>
#include <QString>

class SqlConnection;

// One row of the console's field list: its number (0 for "*", then the
// field's position from 1), the text shown ("Kunden_nr Integer") and the
// value a double click or a drag inserts ("Kunden_nr").
struct ListedField
{
    int number = 0;
    QString text;
    QString value;

    bool operator==(const ListedField &) const = default;
};

// How the field list learns a table's fields: a query that returns at most
// one row, so that a large table costs no more than a small one.
class FieldList
{
public:
    // "Select top 1" / " * from T" on SQL Server, "Select" / " * from T" /
    // "where rownum = 1" on Oracle, "Select" / " * from T" / "limit 1" on
    // MySQL, "Select" / " * from T" on Interbase; the lines joined with CR LF. `table` stands in the statement as given.
    static QString ProbeStatement(DatabaseKind kind, const QString &table);

    // The list's name of a driver type ("String", "Integer", ... "Unbekannt").
    // A fixed decimal of precision 10 or less is listed as "Integer".
    static QString TypeName(TFieldType type, int precision);

    // The "*" row and one row per field of `catalogueName`'s table, probed on
    // the open connection (the name quoted for its server where it must be).
    // Errors of the probe reach the caller.
    static QList<ListedField> Load(SqlConnection &connection, const QString &catalogueName);

    // The rows for fields already described (what Load makes of the probe).
    static QList<ListedField> Rows(const std::vector<TFieldDesc> &fields);
};
