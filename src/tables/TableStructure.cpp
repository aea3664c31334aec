/*
 * Turns the marked tables into structure report rows. Load opens a "Select * from" query for each
 * table through one data access. It reads each result field's name, simplified type and size, and
 * appends a row built with TypeCell. Tables whose select fails go into skipped. Progress and
 * stopping go through the given BlockingWork, which is checked before each table and again after a
 * failed select. TypeText, progressText and stoppedText supply the texts that the report, the
 * progress display and the stop message show.
 */
#include "tables/TableStructure.h"

#include "common/TextUtils.h"
#include "console/BlockingWork.h"
#include "console/IdentifierQuoting.h"
#include "exchange/CustomDataAccess.h"

#include <QCoreApplication>

namespace {

// Translates in the "TableStructure" context, so the file's texts share one context although the
// class is not a QObject.
QString tr(const char *text)
{
    return QCoreApplication::translate("TableStructure", text);
}

} // namespace

QString TableStructure::TypeText(TFieldType simplifiedType)
{
    // Both ftDateTime and ftTimeStamp print as "DateTime"; any type not listed falls to the
    // translated "Unbekannt".
    switch (simplifiedType) {
    case ftString:
        return QStringLiteral("String");
    case ftSmallint:
        return QStringLiteral("SmallInt");
    case ftInteger:
        return QStringLiteral("Integer");
    case ftWord:
        return QStringLiteral("Word");
    case ftBoolean:
        return QStringLiteral("Boolean");
    case ftFloat:
        return QStringLiteral("Float");
    case ftCurrency:
        return QStringLiteral("Currency");
    case ftDate:
        return QStringLiteral("Date");
    case ftTime:
        return QStringLiteral("Time");
    case ftDateTime:
    case ftTimeStamp:
        return QStringLiteral("DateTime");
    case ftBytes:
        return QStringLiteral("Bytes");
    case ftVarBytes:
        return QStringLiteral("VarBytes");
    case ftAutoInc:
        return QStringLiteral("AutoInc");
    case ftBlob:
        return QStringLiteral("BLOB");
    case ftMemo:
        return QStringLiteral("Memo");
    case ftGraphic:
        return QStringLiteral("Graphic");
    case ftFmtMemo:
        // The established report text, kept as users know it.
        return QStringLiteral("FmtMeno");
    case ftParadoxOle:
        return QStringLiteral("ParadoxOLE");
    case ftDBaseOle:
        return QStringLiteral("dBASEOLE");
    case ftTypedBinary:
        return QStringLiteral("TypedBinary");
    default:
        return tr("Unbekannt");
    }
}

QString TableStructure::TypeCell(TFieldType simplifiedType, int size)
{
    QString text = TypeText(simplifiedType);
    // A size of 0 adds nothing: TypeCell(ftString, 30) gives "String (30)", while
    // TypeCell(ftInteger, 0) gives just "Integer".
    if (size != 0)
        text += QStringLiteral(" (") + QString::number(size) + u')';
    return text;
}

QString TableStructure::SelectStatement(const SqlConnection &connection, const ListedTable &table)
{
    // A table without a catalogue spelling is selected by its shown name; whether and how the name
    // is quoted depends on the connection's server.
    const QString name = table.catalogueName.isEmpty() ? table.name : table.catalogueName;
    return QStringLiteral("Select * from ") + IdentifierQuoting::forConnection(connection).quote(name);
}

TableStructure::Result TableStructure::Load(TCustomDataAccess &access, const QList<ListedTable> &tables)
{
    return Load(access, tables, BlockingWork::direct());
}

TableStructure::Result TableStructure::Load(TCustomDataAccess &access, const QList<ListedTable> &tables,
                                            BlockingWork &work)
{
    Result result;
    result.total = int(tables.size());
    // The progress range is the table count, and each table, read or skipped, advances it by one.
    work.setProgressRange(result.total);
    // Runs on the worker's thread: only `result` and `access` are touched.
    work.run(access.connection(), [&] {
        for (const ListedTable &table : tables) {
            // The text names the table about to be read, so the first one reads "Tabelle 1 von N";
            // a stop requested by now still ends the loop before that table is opened.
            work.showProgress(progressText(result.done + 1, result.total, table.name));
            if (work.cancelled()) {
                result.stopped = true;
                return;
            }
            // A table whose select fails is left out of the report.
            access.Open(SelectStatement(access.connection(), table));
            // Failure is read from a non-empty LastError after Open.
            if (!access.LastError.isEmpty()) {
                // A select the user stopped says nothing about the table.
                if (work.cancelled()) {
                    result.stopped = true;
                    return;
                }
                result.skipped.append(table.name);
            } else {
                for (int i = 0; i < access.FieldCount(); ++i) {
                    // Each field becomes one row: the shown table name, the capitalised field name
                    // with one trailing blank, and the type text of the field's simplified type
                    // and size.
                    result.rows.append({table.name, CapitalizeName(access.FieldName(i)) + u' ',
                                        TypeCell(access.FieldType(i, true), access.FieldSize(i))});
                }
            }
            // The query is closed after a skipped table too, before the next Open; done therefore
            // counts tables read or skipped, which stoppedText later reports.
            access.CloseQuery();
            ++result.done;
            work.advanceProgress(1);
        }
    });
    return result;
}

QString TableStructure::progressText(int index, int total, const QString &table)
{
    return tr("Struktur: Tabelle %1 von %2: %3").arg(index).arg(total).arg(table);
}

QString TableStructure::stoppedText(int done, int total)
{
    return tr("Die Struktur wurde nach %1 von %2 Tabellen abgebrochen.").arg(done).arg(total);
}
