#pragma once

#include "db/FieldType.h"
#include "tables/ListedTable.h"

#include <QList>
#include <QString>

class BlockingWork;
class SqlConnection;
class TCustomDataAccess;

// One row of the structure report: the table as the list shows it, the
// capitalised field name followed by one blank, and the type text with the
// field size in brackets when it is not 0.
struct StructureRow {
    QString Tabelle;
    QString Feldname;
    QString Typ;

    bool operator==(const StructureRow &) const = default;
};

// The fields of the marked tables with their types, as the structure report
// prints them and `quendra-batch structure` writes them.
class TableStructure
{
public:
    // The type text of a field's simplified type ("Integer", "String", …,
    // "Unbekannt").
    static QString TypeText(TFieldType simplifiedType);
    // The type text, followed by " (size)" when the size is not 0.
    static QString TypeCell(TFieldType simplifiedType, int size);
    // "Select * from " and the table's catalogue spelling, quoted where the
    // connection's server needs it.
    static QString SelectStatement(const SqlConnection &connection, const ListedTable &table);

    struct Result {
        QList<StructureRow> rows;
        int done = 0;          // tables read (or left out because their select failed)
        int total = 0;
        bool stopped = false;  // the user stopped the loading before its end
        QStringList skipped;   // shown names of tables whose select failed
    };
    // Reads the fields of `tables` in their order through `access`, inside
    // `work` (a window runs it on a worker thread, with "Abbrechen"). A table
    // whose select fails is left out silently. A stop ends the loading before
    // the next table; the rows read so far are kept.
    static Result Load(TCustomDataAccess &access, const QList<ListedTable> &tables, BlockingWork &work);
    static Result Load(TCustomDataAccess &access, const QList<ListedTable> &tables);

    // "Struktur: Tabelle 3 von 10: Kunden"
    static QString progressText(int index, int total, const QString &table);
    // "Die Struktur wurde nach 3 von 10 Tabellen abgebrochen."
    static QString stoppedText(int done, int total);
};
