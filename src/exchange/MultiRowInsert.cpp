/*
 * Runs the import's inserts several records per statement: rowsFor sizes the batch, statementText
 * writes one marker group per record, and execute binds a slice of records into a statement
 * prepared once per record count and kept for reuse.
 */
#include "exchange/MultiRowInsert.h"

#include "common/Error.h"
#include "db/SqlQuery.h"
#include "exchange/ImportCommitGroup.h"

#include <QCoreApplication>
#include <QStringList>
#include <algorithm>

namespace {

constexpr qint64 MaxMarkers = 65535;            // of one prepared statement
constexpr qint64 MaxRecordBytes = 65536;        // a record's values without large objects
constexpr qint64 DefaultPacket = 16 * 1024 * 1024;

} // namespace

MultiRowInsert::MultiRowInsert(SqlConnection &connection, QString head, int columns, int rows)
    : m_connection(connection),
      m_head(std::move(head)),
      m_columns(std::max(columns, 1)),
      m_rows(std::max(rows, 1))
{
}

MultiRowInsert::~MultiRowInsert() = default;

QString MultiRowInsert::statementText(const QString &head, int columns, int rows)
{
    QString text = head;
    for (int row = 1; row <= rows; ++row) {
        QStringList markers;
        for (int column = 1; column <= columns; ++column)
            markers.append(QStringLiteral(":R%1C%2").arg(row).arg(column));
        if (row > 1)
            text += QStringLiteral(", ");
        text += u'(' + markers.join(QStringLiteral(", ")) + u')';
    }
    return text;
}

int MultiRowInsert::rowsFor(int columns, qint64 maxPacket, int wanted)
{
    if (columns <= 0)
        return 1;
    const qint64 packet = maxPacket > 0 ? maxPacket : DefaultPacket;
    const qint64 byMarkers = MaxMarkers / columns;
    // With the default 16 MiB this gives 8 MiB / 64 KiB = 128 records; 10 columns allow 6553 by
    // markers, so a wanted 100 stands.
    const qint64 byPacket = packet / 2 / MaxRecordBytes;
    return int(std::max<qint64>(1, std::min({qint64(wanted), byMarkers, byPacket})));
}

SqlQuery &MultiRowInsert::statementFor(int rows)
{
    // The prepared statement is stored only after prepare returns, so a prepare that throws leaves
    // the slot empty and the next call prepares again.
    std::unique_ptr<SqlQuery> &statement = m_statements[rows];
    if (!statement) {
        auto prepared = std::make_unique<SqlQuery>(m_connection);
        prepared->setSql(statementText(m_head, m_columns, rows));
        prepared->prepare();
        statement = std::move(prepared);
    }
    return *statement;
}

void MultiRowInsert::execute(const ImportRecord *records, int count)
{
    if (count < 1 || count > m_rows)
        throw QuendraError(QCoreApplication::translate("MultiRowInsert",
                                                       "Es können höchstens %1 Sätze in einer Anweisung eingefügt werden.")
                               .arg(m_rows));
    SqlQuery &statement = statementFor(count);
    SqlParams &params = statement.params();
    for (int row = 0; row < count; ++row) {
        const SqlParams &values = records[row].params;
        for (int column = 0; column < m_columns; ++column) {
            // Markers run row after row, so with 3 columns the second record's first value is
            // index 3; missing values are cleared so a reused statement keeps none from its last
            // run.
            TParam &param = params[row * m_columns + column];
            if (column < values.count()) {
                param.type = values[column].type;
                param.value = values[column].value;
            } else {
                param.clear();
            }
        }
    }
    statement.execSql();
}
