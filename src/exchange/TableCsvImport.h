#pragma once

#include "common/Error.h"
#include "db/FieldType.h"
#include "exchange/CustomDataAccess.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class CsvByteReader;
class ImportCommitGroup;
class ImportConnectionLost;
class MultiRowInsert;
struct ImportRecord;
class SqlQuery;
class TransferFile;
struct TParam;

// One column of the import's insert statement, with the types of the
// table's field of that name.
struct ImportColumn {
    QString name;                       // as the table's catalogue spells it
    QString parameter;                  // the name of its parameter marker
    TFieldType type = ftString;         // as the driver layer reports it
    TFieldType simplified = ftString;   // SimplifiedFieldType of it
};

// How the record loop binds a text large object: as the kind's large
// object, or as text (MySQL over a UTF-8 connection, where the
// Windows-1252 bytes of a large object would not read as the column's text).
enum class MemoBinding { LargeObject, Text };

// A value of the file that the column cannot take as it is: the record is
// refused with this German reason instead of storing another value.
class ImportValueRefused : public QuendraError
{
public:
    using QuendraError::QuendraError;
};

// Binds one value of the file to the parameter of its column by the column's
// type (the empty field text is handled by the caller: it binds NULL).
// Decimal columns take the exact decimal; a time column the time of day.
// A whole number beyond 64 bits, a floating-point number beyond the range of
// a double, "nan" and "inf", and a date whose year has not four digits throw
// ImportValueRefused. The date rule's QuendraError for an impossible date
// reaches the caller.
void BindImportValue(TParam &param, const ImportColumn &column, const QString &value, MemoBinding memoBinding);

// The record loop of the table import: reads the lines after the header,
// binds each field to the parameter of its column, executes the prepared
// insert once per line, counts refused records by error class, and writes
// the error file and the log. Every record stands alone, as with a commit
// per record, but the commits are made for groups of records
// (ImportCommitGroup): a record is counted once its group is committed.
class TableCsvImport
{
public:
    // `command` holds the prepared insert. `headerColumns` maps each header
    // position to its index in `columns`, or -1 when the column is dropped.
    // `firstLine` is the line of the file where the records begin; `notes`
    // open the log (and are handed on in the result).
    TableCsvImport(SqlQuery &command, std::vector<ImportColumn> columns, std::vector<int> headerColumns,
                   QString errorFilePath, QString logFilePath, MemoBinding memoBinding, int firstLine = 2,
                   QStringList notes = {});
    ~TableCsvImport();
    TableCsvImport(const TableCsvImport &) = delete;
    TableCsvImport &operator=(const TableCsvImport &) = delete;

    // Removes older error and log files of the table and makes sure that
    // new ones can be written, before a record is inserted; throws a
    // QuendraError naming the file otherwise. run() calls it first.
    void prepareOutputFiles();

    // Asked before each record and when a record's insert failed: true
    // stops the import there (Ctrl+C in quendra-batch). Every record before
    // it is committed, the record itself is not (an insert the server
    // stopped is not refused either), and run() throws a QuendraError that
    // says in which line of the file it stopped.
    void setStopCheck(std::function<bool()> check) { m_stopRequested = std::move(check); }
    // "Der Import wurde in Zeile 7 abgebrochen; 5 Sätze sind importiert, …"
    static QString stoppedText(int line, qint32 imported);
    // "Die Verbindung zur Datenbank ist abgebrochen. 5 Sätze importiert;
    // Abbruch in Zeile 7." (when the reply to a commit was lost: which
    // records may or may not be stored), with the server's message.
    static QString connectionLostText(const ImportConnectionLost &lost, qint32 imported);

    // Records per commit (tests use small groups).
    void setCommitGroupSize(int size) { m_groupSize = size; }
    // The server's packet limit (0: none): a record whose values would not
    // fit in one packet is refused with a German reason that names its
    // line, instead of making the server close the connection.
    void setMaxRecordBytes(qint64 bytes) { m_maxRecordBytes = bytes; }
    // Sends the records several per statement (only for tables whose engine
    // undoes a failing statement whole).
    void setMultiRowInsert(std::unique_ptr<MultiRowInsert> insert);

    // Runs to the end of the file. A quote still open at the end of the file
    // refuses the record that holds it. A date of the fixed form that makes no
    // valid date ends the import with a QuendraError: the records inserted
    // before stay, the error file keeps the records refused so far, and the
    // log is not written. A lost connection ends the import at once with a
    // QuendraError (connectionLostText); the error file and the log are
    // written.
    void run(CsvByteReader &reader, TImportResult &result);

private:
    void readRecords(CsvByteReader &reader, TImportResult &result);
    // Executes the record whose field values (of the statement's columns)
    // are `lineValues`; a refused record goes to the error file.
    void execute(const std::vector<QString> &lineValues, int line, TImportResult &result);
    // Why the record's values do not fit in one packet of the server, or
    // an empty text.
    QString packetProblem(const std::vector<QString> &lineValues) const;
    // Refuses a record one of whose values the column cannot take as it is.
    void refuse(const std::vector<QString> &lineValues, int line, const QString &reason, TImportResult &result);
    bool stopRequested() const { return m_stopRequested && m_stopRequested(); }
    void settle(const ImportRecord &record, TImportResult &result);
    // Commits the records that wait for it, then ends the import there, or
    // at the first record a stop dropped with its statement.
    [[noreturn]] void stopAt(int line, TImportResult &result);
    // Commits the records that wait for it; a stop that cancelled their
    // last statement ends the import there.
    void commitGroup(TImportResult &result);
    void writeErrorLine(const std::vector<QString> &lineValues);
    void countFailure(const QString &message);
    bool writeLog();

    SqlQuery &m_command;
    std::vector<ImportColumn> m_columns;
    std::vector<int> m_headerColumns;
    std::vector<int> m_paramIndex;
    QString m_errorFilePath;
    QString m_logFilePath;
    MemoBinding m_memoBinding;
    QStringList m_log;
    std::unique_ptr<TransferFile> m_errorFile;
    std::unique_ptr<TransferFile> m_logFile;
    bool m_errorHeaderWritten = false;
    int m_firstLine;
    QStringList m_notes;
    int m_failures = 0;
    std::function<bool()> m_stopRequested;
    int m_groupSize;
    qint64 m_maxRecordBytes = 0;
    std::unique_ptr<MultiRowInsert> m_multiRow;
    std::unique_ptr<ImportCommitGroup> m_group;
};
