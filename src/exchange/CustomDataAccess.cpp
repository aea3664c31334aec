#include "exchange/CustomDataAccess.h"

#include "common/Error.h"
#include "common/Windows1252.h"
#include "console/IdentifierQuoting.h"
#include "db/ConnectionSetup.h"
#include "db/DefaultConnection.h"
#include "db/LobKind.h"
#include "db/SqlConnection.h"
#include "db/SqlQuery.h"
#include "db/SqlTransformer.h"
#include "db/TableNameResolver.h"
#include "exchange/CsvField.h"
#include "exchange/MultiRowInsert.h"
#include "exchange/TableCsvFormat.h"
#include "exchange/TableCsvImport.h"
#include "exchange/TransferFile.h"
#include "exchange/XmlDataPacket.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <optional>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("TCustomDataAccess", text);
}

SqlConnection &connectionOrDefault(SqlConnection *connection)
{
    if (connection)
        return *connection;
    if (SqlConnection *fallback = DefaultConnection())
        return *fallback;
    throw QuendraError(tr("Es ist keine Datenbankverbindung vorhanden."));
}

// A table export the caller stopped between two records; passed on as it is.
class ExportStopped : public QuendraError
{
public:
    using QuendraError::QuendraError;
};

QString csvWriteFailure()
{
    return tr("Die CSV-Datei konnte nicht geschrieben werden.");
}

QString xmlWriteFailure()
{
    return tr("Die XML-Datei konnte nicht geschrieben werden.");
}

// A field of a query export. The quoting rules look for ";" only; a caller's
// other separator inside a value must not split the field either.
QString queryField(const QString &value, const QString &separator)
{
    QString field = QuoteCsvField(value);
    if (separator != QLatin1String(";") && !separator.isEmpty() && !field.startsWith(u'"') && value.contains(separator))
        field = u'"' + field + u'"';
    return field;
}

// The parameter of an import column: named after its column, as the large
// objects' returning clause needs, when the name is a plain identifier;
// otherwise after its position.
QString importParameterName(const QString &column, int position)
{
    bool plain = !column.isEmpty() && column.front().isLetter();
    for (const QChar c : column)
        plain = plain && c.unicode() < 128 && (c.isLetterOrNumber() || c == u'_' || c == u'$');
    return plain ? column : QStringLiteral("P%1").arg(position + 1);
}

// The multi-row insert of the import into a MySQL table, or none. Only an
// engine that undoes a failing statement whole (InnoDB) gets one: MyISAM
// and the like keep the rows a multi-row insert stored before its error, so
// that a refused record would take rows with it or leave them twice. And
// only in a strict SQL mode: without one the server stores a NULL for a
// NOT NULL column as the column's implicit default in a multi-row insert,
// where it refuses the single record.
std::unique_ptr<MultiRowInsert> mySqlMultiRowInsert(SqlConnection &connection, const QString &table,
                                                    const QString &head, int columns, int wantedRows)
{
    QString engine;
    qint64 maxPacket = 0;
    QString sqlMode;
    try {
        SqlQuery query(connection);
        query.setSql(QStringLiteral("SELECT ENGINE, @@max_allowed_packet, @@SESSION.sql_mode FROM information_schema.TABLES "
                                    "WHERE TABLE_SCHEMA = DATABASE() AND TABLE_NAME = :TableName"));
        TParam &name = query.params().byName(QStringLiteral("TableName"));
        name.type = ftString;
        name.value = table;
        query.open();
        if (!query.eof() && query.fieldCount() >= 3) {
            engine = query.value(0).toString();
            maxPacket = query.value(1).toLongLong();
            sqlMode = query.value(2).toString();
        }
        query.close();
    } catch (const QuendraError &) {
        // Without the catalogue's answer the records go one per statement.
        return nullptr;
    }
    if (engine.compare(QLatin1String("InnoDB"), Qt::CaseInsensitive) != 0)
        return nullptr;
    const QStringList modes = sqlMode.toUpper().split(u',');
    if (!modes.contains(QLatin1String("STRICT_TRANS_TABLES")) && !modes.contains(QLatin1String("STRICT_ALL_TABLES")))
        return nullptr;
    const int rows = MultiRowInsert::rowsFor(columns, maxPacket,
                                             wantedRows > 0 ? wantedRows : MultiRowInsert::DefaultRows);
    if (rows < 2)
        return nullptr;
    return std::make_unique<MultiRowInsert>(connection, head, columns, rows);
}

// A column whose values may be far larger than a row of the table's other
// columns: several records of it could outgrow the server's packet limit.
bool isLargeObjectColumn(const ImportColumn &column)
{
    return IsLargeObject(column.type);
}

// Closes the query when an export leaves early by an exception.
class QueryCloser
{
public:
    explicit QueryCloser(TCustomDataAccess &access) : m_access(access) {}
    ~QueryCloser() { m_access.CloseQuery(); }
    QueryCloser(const QueryCloser &) = delete;
    QueryCloser &operator=(const QueryCloser &) = delete;

private:
    TCustomDataAccess &m_access;
};

// Unprepares the import's statement however the import ends.
// A MySQL server that is not in strict mode cuts a text longer than its
// column and clamps a number to its column's range, with a warning only.
// The import's session runs in strict mode, so that such a record is
// refused; the session's own mode comes back afterwards.
class StrictSqlModeScope
{
public:
    explicit StrictSqlModeScope(SqlConnection &connection) : m_connection(connection)
    {
        SqlQuery query(connection);
        query.setSql(QStringLiteral("select @@SESSION.sql_mode"));
        query.open();
        m_previous = query.eof() ? QString() : query.value(0).toString();
        query.close();
        const QString strict = m_previous.isEmpty() ? StrictMode : m_previous + u',' + StrictMode;
        connection.executeDirect(QStringLiteral("SET SESSION sql_mode = ") + quoted(strict));
    }
    ~StrictSqlModeScope()
    {
        try {
            m_connection.executeDirect(QStringLiteral("SET SESSION sql_mode = ") + quoted(m_previous));
        } catch (const QuendraError &) {
            // The connection is gone; so is its session.
        }
    }
    StrictSqlModeScope(const StrictSqlModeScope &) = delete;
    StrictSqlModeScope &operator=(const StrictSqlModeScope &) = delete;

private:
    // The mode is the server's own list of words; quoted all the same.
    static QString quoted(QString text)
    {
        text.replace(u'\\', QStringLiteral("\\\\")).replace(u'\'', QStringLiteral("''"));
        return u'\'' + text + u'\'';
    }

    static inline const QString StrictMode = QStringLiteral("STRICT_ALL_TABLES");
    SqlConnection &m_connection;
    QString m_previous;
};

// The largest packet the MySQL server takes (max_allowed_packet), 0 when
// unknown. A larger record would make the server close the connection.
qint64 serverPacketLimit(SqlConnection &connection)
{
    try {
        SqlQuery query(connection);
        query.setSql(QStringLiteral("select @@max_allowed_packet"));
        query.open();
        const qint64 limit = query.eof() ? 0 : query.value(0).toLongLong();
        query.close();
        return limit;
    } catch (const QuendraError &) {
        return 0;
    }
}

class CommandUnpreparer
{
public:
    explicit CommandUnpreparer(SqlQuery &command) : m_command(command) {}
    ~CommandUnpreparer() { m_command.unprepare(); }
    CommandUnpreparer(const CommandUnpreparer &) = delete;
    CommandUnpreparer &operator=(const CommandUnpreparer &) = delete;

private:
    SqlQuery &m_command;
};

} // namespace

TCustomDataAccess::TCustomDataAccess(SqlConnection *connection)
    : m_connection(connectionOrDefault(connection)), Query(m_connection), Command(m_connection)
{
}

TCustomDataAccess::~TCustomDataAccess()
{
    Query.close();
}

// ---- Reading -----------------------------------------------------------------

void TCustomDataAccess::CloseQuery()
{
    if (Query.isOpen())
        Query.close();
}

bool TCustomDataAccess::Open(const QString &statement)
{
    CloseQuery();
    LastError.clear();
    // The rewrite's own errors reach the caller; the server's become LastError.
    const QString text = TransformSQL(statement, DetectDatabaseKind(m_connection));
    try {
        Query.setSql(text);
        Query.open();
    } catch (const QuendraError &error) {
        CloseQuery();
        LastError = error.message();
        return false;
    }
    return !Query.isEmpty();
}

bool TCustomDataAccess::Next()
{
    if (!Query.isOpen() || Query.eof())
        return false;
    Query.next();
    return !Query.eof();
}

bool TCustomDataAccess::IsEmpty() const
{
    return Query.isEmpty();
}

int TCustomDataAccess::FieldCount() const
{
    return Query.fieldCount();
}

QString TCustomDataAccess::FieldName(int index) const
{
    if (index < 0 || index >= Query.fieldCount())
        throw QuendraError(tr("Listenindex überschreitet das Maximum (%1).").arg(index));
    return Query.fields()[std::size_t(index)].name;
}

QString TCustomDataAccess::FieldAsString(int index) const
{
    if (!Query.isOpen() || index < 0 || index >= Query.fieldCount())
        return QString();
    try {
        return TableCsvFormat::FieldText(Query.value(index), Query.fields()[std::size_t(index)].type);
    } catch (const QuendraError &) {
        return QString();
    }
}

bool TCustomDataAccess::FieldIsNull(int index) const
{
    try {
        return Query.isNull(index);
    } catch (const QuendraError &) {
        return true;
    }
}

TFieldType TCustomDataAccess::FieldType(int index, bool simplified) const
{
    if (index < 0 || index >= Query.fieldCount())
        return ftString;
    const TFieldDesc &field = Query.fields()[std::size_t(index)];
    return simplified ? SimplifiedFieldType(field.type, field.precision) : field.type;
}

TFieldType TCustomDataAccess::FieldTypeByName(const QString &name, bool simplified) const
{
    return FieldType(Query.fieldIndex(name), simplified);
}

int TCustomDataAccess::FieldSize(int index) const
{
    if (index < 0 || index >= Query.fieldCount())
        return 0;
    const TFieldDesc &field = Query.fields()[std::size_t(index)];
    if (field.type == ftFloat || field.type == ftBCD || field.type == ftFMTBcd)
        return 0;
    return field.size;
}

bool TCustomDataAccess::HasField(const QString &name) const
{
    return Query.fieldIndex(name) >= 0;
}

// ---- Writing and counting ------------------------------------------------------

qint64 TCustomDataAccess::ExecSQL(const QString &statement)
{
    if (statement.isEmpty())
        return 0;
    CloseQuery();
    try {
        Query.setSql(TransformSQL(statement, DetectDatabaseKind(m_connection)));
        return Query.execSql();
    } catch (const QuendraError &) {
        return 0;
    }
}

qint64 TCustomDataAccess::CountRecords(const QString &table)
{
    if (table.isEmpty())
        return 0;
    CloseQuery();
    // Not rewritten: the statement is the same on every server.
    Query.setSql(QStringLiteral("Select count(*) from ") + ResolveTableName(m_connection, table));
    QueryCloser closer(*this);
    Query.open();
    return Query.value(0).toLongLong();
}

// ---- Transfer -------------------------------------------------------------------

void TCustomDataAccess::ExportQueryToCSV(const QString &fileName, int maxRows, const QString &separator,
                                         bool withHeader, QString &errorText)
{
    errorText.clear();
    QString path = fileName;
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".csv");
    TransferFile file(path);
    if (!file.open()) {
        errorText = csvWriteFailure();
        return;
    }
    const std::vector<TFieldDesc> &fields = Query.fields();
    int row = 0;
    std::size_t column = 0;
    try {
        if (withHeader) {
            QStringList names;
            for (const TFieldDesc &field : fields)
                names.append(queryField(field.name, separator));
            file.appendText(names.join(separator));
            file.endLine();
        }
        if (!Query.isEmpty()) {
            const int limit = maxRows < 0 ? -1 : std::max(maxRows, 1);
            while (!Query.eof() && (limit < 0 || row < limit)) {
                ++row;
                for (column = 0; column < fields.size(); ++column) {
                    if (column > 0)
                        file.appendText(separator);
                    file.appendText(queryField(FieldAsString(int(column)), separator));
                }
                file.endLine();
                if (limit < 0 || row < limit)
                    Query.next();
            }
        }
    } catch (const QuendraError &error) {
        file.discard();
        if (row == 0)
            errorText = tr("%1 Kopfzeile: %2").arg(csvWriteFailure(), error.message());
        else
            errorText = tr("%1 Spalte „%2“, Datensatz %3: %4")
                            .arg(csvWriteFailure(), column < fields.size() ? fields[column].name : QString())
                            .arg(row)
                            .arg(error.message());
        return;
    }
    if (!file.commit())
        errorText = csvWriteFailure();
}

QString TCustomDataAccess::exportStoppedText(const QString &table)
{
    return tr("Der Export der Tabelle „%1“ wurde abgebrochen; ihre Datei wurde nicht geschrieben.").arg(table);
}

bool TCustomDataAccess::ExportTableToCSV(const QString &folder, const QString &table, const QString &orderBy,
                                         bool withHeader)
{
    // Checked before the catalogue is asked.
    TransferFilePath(folder, table, QStringLiteral(".csv"));
    return ExportTableToCSV(folder, table, ResolveTableName(m_connection, table), orderBy, withHeader);
}

bool TCustomDataAccess::ExportTableToCSV(const QString &folder, const QString &table, const QString &sqlTable,
                                         const QString &orderBy, bool withHeader)
{
    const QString path = TransferFilePath(folder, table, QStringLiteral(".csv"));
    QString statement = QStringLiteral("select * from ") + sqlTable;
    if (!orderBy.isEmpty())
        statement += QStringLiteral(" order by ") + orderBy;
    if (!Open(statement)) {
        if (CountRecords(sqlTable) != 0)
            return false;
        // No rows, no file; an older export of the table must not stay in
        // its place, or importing the folder would bring its rows back.
        // A device node, a pipe or a folder in its place is left alone.
        const QFileInfo older(path);
        if (!MayReplaceWithFile(path))
            return false;
        return !older.exists() || QFile::remove(path);
    }

    QueryCloser closer(*this);
    TransferFile file(path);
    if (!file.open())
        return false;
    const std::vector<TFieldDesc> &fields = Query.fields();
    qint64 row = 0;
    std::size_t column = 0;
    try {
        if (withHeader) {
            for (column = 0; column < fields.size(); ++column) {
                if (column > 0)
                    file.appendText(u";");
                file.appendText(QuoteCsvField(fields[column].name));
            }
            file.endLine();
        }
        // Numbers and dates go to the file as bytes, without a text between.
        char ascii[TableCsvFormat::AsciiFieldCapacity];
        while (!Query.eof()) {
            if (m_stopRequested && m_stopRequested())
                throw ExportStopped(exportStoppedText(table));
            ++row;
            for (column = 0; column < fields.size(); ++column) {
                if (column > 0)
                    file.appendByte(';');
                const TFieldType type = fields[column].type;
                const QVariant value = Query.value(int(column));
                if (const qsizetype length = TableCsvFormat::AsciiFieldText(value, type, ascii); length >= 0)
                    file.appendBytes(QByteArrayView(ascii, length));
                else if (value.isValid())
                    file.appendText(TableCsvFormat::FormatValue(value, type));
            }
            file.endLine();
            Query.next();
        }
    } catch (const QuendraError &error) {
        file.discard();
        if (dynamic_cast<const DbError *>(&error) || dynamic_cast<const ExportStopped *>(&error))
            throw;
        const QString columnName = column < fields.size() ? fields[column].name : QString();
        if (row == 0)
            throw QuendraError(tr("Die Tabelle „%1“ kann nicht exportiert werden: Kopfzeile, Spalte „%2“: %3")
                                   .arg(table, columnName, error.message()));
        throw QuendraError(tr("Die Tabelle „%1“ kann nicht exportiert werden: Spalte „%2“, Datensatz %3: %4")
                               .arg(table, columnName)
                               .arg(row)
                               .arg(error.message()));
    }
    CloseQuery();
    return file.commit();
}

void TCustomDataAccess::ImportTableFromCSV(const QString &folder, const QString &table, bool withHeader,
                                           TImportResult &result)
{
    ImportTableFromCSV(folder, table, QString(), withHeader, result);
}

void TCustomDataAccess::ImportTableFromCSV(const QString &folder, const QString &table, const QString &sqlTableName,
                                           bool withHeader, TImportResult &result)
{
    // The first line always holds the column names.
    Q_UNUSED(withHeader);
    result = TImportResult();
    const QString path = TransferFilePath(folder, table, QStringLiteral(".csv"));
    QFile input(path);
    if (!QFileInfo::exists(path))
        return;
    // A folder of that name, a pipe or a device (opening a pipe would wait
    // for a writer), or a file this user may not read.
    if (!QFileInfo(path).isFile() || !input.open(QIODevice::ReadOnly)) {
        result.FileUnreadable = true;
        return;
    }
    CsvByteReader reader(input);

    const QString sqlTable = sqlTableName.isEmpty() ? ResolveTableName(m_connection, table) : sqlTableName;
    Open(QStringLiteral("Select * from ") + sqlTable);
    if (!Query.isOpen())
        throw DbError(LastError.isEmpty() ? tr("Die Tabelle „%1“ kann nicht gelesen werden.").arg(table) : LastError);

    // Header: the column names of the first line.
    QStringList header;
    CsvFieldRead field;
    int firstRecordLine = 2;
    do {
        ReadCsvField(reader, ';', field);
        header.append(UnquoteCsvField(Windows1252::decode(field.fieldText)));
        firstRecordLine += int(field.fieldText.count('\n'));
    } while (!field.endOfLine);
    if (header.size() == 1 && header.front().isEmpty() && field.endOfFile) {
        CloseQuery();
        return;   // an empty file
    }

    // The first column must be a field of the table; the others are left
    // out when the table lacks them. The statement gets the catalogue's
    // spelling of each name, never the file's text.
    const IdentifierQuoting quoting = IdentifierQuoting::forConnection(m_connection);
    std::vector<ImportColumn> columns;
    std::vector<int> headerColumns;
    QStringList lobParams;
    QStringList notes;
    for (qsizetype i = 0; i < header.size(); ++i) {
        const int fieldIndex = Query.fieldIndex(header.at(i));
        if (fieldIndex < 0) {
            if (i == 0) {
                CloseQuery();
                throw QuendraError(tr("Die Datei „%1“ wird nicht importiert: Die Spalte „%2“ gibt es in der "
                                      "Tabelle „%3“ nicht.")
                                       .arg(QDir::toNativeSeparators(path), header.at(i), table));
            }
            headerColumns.push_back(-1);
            notes.append(tr("Spalte %1 gibt es in der Tabelle nicht; ihre Werte wurden übergangen.").arg(header.at(i)));
            continue;
        }
        ImportColumn column;
        column.name = Query.fields()[std::size_t(fieldIndex)].name;
        column.parameter = importParameterName(column.name, int(columns.size()));
        column.type = FieldType(fieldIndex, false);
        column.simplified = FieldType(fieldIndex, true);
        if (i > 0 && (column.type == ftBlob || column.type == ftOraBlob))
            lobParams.append(column.parameter + u'=' + LobTypeName(lkBinary));
        else if (i > 0 && (column.type == ftMemo || column.type == ftOraClob))
            lobParams.append(column.parameter + u'=' + LobTypeName(lkCharacter));
        headerColumns.push_back(int(columns.size()));
        columns.push_back(column);
    }
    CloseQuery();

    QStringList names;
    QStringList markers;
    for (const ImportColumn &column : columns) {
        names.append(quoting.quote(column.name));
        markers.append(u':' + column.parameter);
    }
    const QString head = QStringLiteral("insert into ") + sqlTable + QStringLiteral(" (") + names.join(QStringLiteral(", "))
        + QStringLiteral(") values ");
    const QString statement = head + u'(' + markers.join(QStringLiteral(", ")) + u')';
    std::optional<StrictSqlModeScope> strictMode;
    qint64 maxPacket = 0;
    if (IsMySqlConnection(m_connection)) {
        strictMode.emplace(m_connection);
        maxPacket = serverPacketLimit(m_connection);
    }
    Command.setSql(TransformSQL(statement, DetectDatabaseKind(Command.connection()), lobParams));
    CommandUnpreparer unpreparer(Command);
    Command.prepare();
    // On MySQL several records go in one statement, saving a round trip
    // each; the embedded Firebird engine has none to save.
    std::unique_ptr<MultiRowInsert> multiRow;
    if (IsMySqlConnection(m_connection) && Command.params().count() == int(columns.size())
        && std::none_of(columns.begin(), columns.end(), isLargeObjectColumn))
        multiRow = mySqlMultiRowInsert(m_connection, sqlTable, head, int(columns.size()), m_importRecordsPerStatement);

    const MemoBinding memoBinding = IsMySqlConnection(m_connection) ? MemoBinding::Text : MemoBinding::LargeObject;
    TableCsvImport import(Command, std::move(columns), std::move(headerColumns),
                          TransferFilePath(folder, table, QStringLiteral("_Error.csv")),
                          TransferFilePath(folder, table, QStringLiteral(".Log")), memoBinding, firstRecordLine,
                          std::move(notes));
    import.setStopCheck(m_stopRequested);
    import.setMultiRowInsert(std::move(multiRow));
    if (m_importGroupSize > 0)
        import.setCommitGroupSize(m_importGroupSize);
    import.setMaxRecordBytes(maxPacket);
    import.run(reader, result);
}

void TCustomDataAccess::ExportQueryToXML(const QString &fileName, int maxRows, QString &errorText)
{
    errorText.clear();
    QueryCloser closer(*this);
    TransferFile file(fileName);
    if (!file.open()) {
        errorText = xmlWriteFailure();
        return;
    }
    const std::vector<TFieldDesc> fields = Query.fields();
    XmlDataPacketWriter writer(file.device(), fields);
    int written = 0;
    try {
        writer.begin();
        if (!Query.isEmpty()) {
            std::vector<QVariant> values(fields.size());
            while (!Query.eof()) {
                for (std::size_t i = 0; i < fields.size(); ++i)
                    values[i] = Query.value(int(i));
                writer.writeRow(values);
                ++written;
                if (maxRows >= 0 && written >= maxRows)
                    break;
                Query.next();
            }
        }
    } catch (const QuendraError &error) {
        file.discard();
        errorText = written == 0 && Query.isEmpty()
            ? tr("%1 %2").arg(xmlWriteFailure(), error.message())
            : tr("%1 Datensatz %2: %3").arg(xmlWriteFailure()).arg(written + 1).arg(error.message());
        return;
    }
    CloseQuery();
    if (!writer.finish() || !file.commit())
        errorText = xmlWriteFailure();
}
