#pragma once

#include "db/FieldType.h"
#include "db/SqlQuery.h"

#include <QString>
#include <QStringList>
#include <functional>

class SqlConnection;

// The counts of one table import.
struct TImportResult {
    qint32 Imported = 0;
    qint32 OtherErrors = 0;
    qint32 DuplicateKeyErrors = 0;
    qint32 ForeignKeyErrors = 0;
    // The file exists but could not be read: nothing was imported.
    bool FileUnreadable = false;
    // What the user must know beyond the counts (header columns the table
    // lacks, a quote left open at the end of the file), also in the log file.
    QStringList Notes;
};

// The program's small data-access object on the database connection: opens a
// query and walks its rows, counts and executes, exports tables and results to
// CSV or XML and imports tables from CSV. At most one result is open at a time.
class TCustomDataAccess
{
public:
    // Without a connection the default connection is used.
    explicit TCustomDataAccess(SqlConnection *connection = nullptr);
    ~TCustomDataAccess();
    TCustomDataAccess(const TCustomDataAccess &) = delete;
    TCustomDataAccess &operator=(const TCustomDataAccess &) = delete;

    // Message of the last failed Open; emptied at the start of every Open.
    QString LastError;

    // Reading
    void CloseQuery();
    bool Open(const QString &statement);   // true when the query returned a row
    bool Next();
    bool IsEmpty() const;
    int FieldCount() const;
    QString FieldName(int index) const;    // out of range: throws QuendraError
    QString FieldAsString(int index) const;
    bool FieldIsNull(int index) const;
    TFieldType FieldType(int index, bool simplified) const;
    TFieldType FieldTypeByName(const QString &name, bool simplified) const;
    int FieldSize(int index) const;
    bool HasField(const QString &name) const;

    // Writing and counting
    qint64 ExecSQL(const QString &statement);
    qint64 CountRecords(const QString &table);

    // Transfer. `folder` may or may not end with "/". A table name holding a
    // path separator or ".." is refused with a QuendraError.
    void ExportQueryToCSV(const QString &fileName, int maxRows, const QString &separator, bool withHeader,
                          QString &errorText);
    // An empty table writes no file and removes an older file of the table
    // (false when that fails).
    bool ExportTableToCSV(const QString &folder, const QString &table, const QString &orderBy, bool withHeader);
    // The same for a table whose statements need another spelling than its
    // file: `sqlTable` stands in the statements as it is (the catalogue's
    // spelling, quoted where the server needs it), `table` names the file.
    bool ExportTableToCSV(const QString &folder, const QString &table, const QString &sqlTable,
                          const QString &orderBy, bool withHeader);
    // A missing file leaves the counts 0; a file that exists but cannot be
    // read sets FileUnreadable. Older error and log files of the table are
    // removed first; when new ones could not be written nothing is inserted
    // and a QuendraError naming the file is thrown.
    void ImportTableFromCSV(const QString &folder, const QString &table, bool withHeader, TImportResult &result);
    // The same with the table's statement spelling apart from its file name.
    void ImportTableFromCSV(const QString &folder, const QString &table, const QString &sqlTable, bool withHeader,
                            TImportResult &result);
    void ExportQueryToXML(const QString &fileName, int maxRows, QString &errorText);

    SqlConnection &connection() { return m_connection; }

    // Asked between the records of a table export or import: true ends it
    // with a QuendraError (Ctrl+C in quendra-batch). The export then leaves
    // no file; the import keeps the records committed before and says in
    // which line it stopped.
    void setStopCheck(std::function<bool()> check) { m_stopRequested = std::move(check); }
    // Records per commit of an import (tests use small groups).
    void setImportCommitGroupSize(int size) { m_importGroupSize = size; }
    // Records per insert statement on MySQL tables that get several (tests
    // use small ones); 0: as many as the server leaves room for, up to 100.
    void setImportRecordsPerStatement(int records) { m_importRecordsPerStatement = records; }

    // "Der Export der Tabelle „KUNDEN“ wurde abgebrochen; …"
    static QString exportStoppedText(const QString &table);

private:
    SqlConnection &m_connection;
    SqlQuery Query;
    SqlQuery Command;
    std::function<bool()> m_stopRequested;
    int m_importGroupSize = 0;   // 0: the import's own default
    int m_importRecordsPerStatement = 0;
};
